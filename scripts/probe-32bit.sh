#!/usr/bin/env bash
# Says whether this machine can run 32-bit x86 programs: "yes", or "no: <why>" (exit 0 either way).
# Some kernels are built without 32-bit support; there, 32-bit Wine cannot start any program, and
# once installed it also breaks Debian's `wine` launcher for 64-bit ones. The probe runs a 96-byte
# 32-bit program that needs no library (it only exits with 42), so it asks the kernel itself and
# installs nothing. DRAVLIN_RUN_32BIT=yes|no forces the answer (for tests of the stages using it).
set -euo pipefail

case "${DRAVLIN_RUN_32BIT:-}" in
  yes) echo "yes"; exit 0 ;;
  no) echo "no: DRAVLIN_RUN_32BIT=no"; exit 0 ;;
  "") ;;
  *) echo "DRAVLIN_RUN_32BIT must be yes, no or unset, not '$DRAVLIN_RUN_32BIT'" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# ELF header, one loadable segment, then: mov eax, 1; mov ebx, 42; int 0x80 (exit(42)).
printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00'\
'\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'\
'\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x60\x00\x00\x00'\
'\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80' \
  >"$work/probe"
chmod +x "$work/probe"

status=0
said=$("$work/probe" 2>&1) || status=$?
if [ "$status" -eq 42 ]; then
  echo "yes"
else
  # bash says "cannot execute binary file: Exec format error" where the kernel refuses it.
  why=$(sed -n 's/.*: \([^:]*\)$/\1/p' <<<"$said" | tail -n 1)
  echo "no: the kernel does not run 32-bit programs, a 32-bit test program ended with status $status${why:+ ($why)}"
fi
