#!/usr/bin/env bash
# The Windows stage's plan for each answer of the 32-bit probe: where 32-bit programs run, both
# architectures run under Wine and 32-bit Wine is installed; where they do not, the 32-bit library
# is still built and checked, nothing 32-bit is installed, and the stage says why.
set -uo pipefail
root=$1
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Each case: forced answer | architectures | expected lines (regular expressions, ';'-separated,
# '!' before one that must not appear).
cases=(
  "yes|x86_64 i686|^install: wine wine64 python3 wine32:i386;^build and check: x86_64 i686$;^run under Wine: x86_64 i686$;!no run under Wine"
  "no|x86_64 i686|^install: wine wine64 python3$;^build and check: x86_64 i686$;^run under Wine: x86_64$;^i686: no run under Wine on this machine: DRAVLIN_RUN_32BIT=no[.];!wine32"
  "yes|x86_64|^install: wine wine64 python3$;^run under Wine: x86_64$;!wine32"
  "no|i686|^install: wine wine64 python3$;^build and check: i686$;^run under Wine: none$;^i686: no run under Wine"
)
for case in "${cases[@]}"; do
  IFS='|' read -r answer archs expected <<<"$case"
  out=$(DRAVLIN_RUN_32BIT=$answer DRAVLIN_WINDOWS_ARCHS=$archs "$root/scripts/test-windows.sh" --plan 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "answer $answer, archs '$archs': exit $status: $out"
  IFS=';' read -ra patterns <<<"$expected"
  for pattern in "${patterns[@]}"; do
    if [[ $pattern == '!'* ]]; then
      grep -qE -- "${pattern#!}" <<<"$out" && fail "answer $answer, archs '$archs': '${pattern#!}' in: $out"
    else
      grep -qE -- "$pattern" <<<"$out" || fail "answer $answer, archs '$archs': no '$pattern' in: $out"
    fi
  done
done

# A mistyped forcing is an error, not an answer.
DRAVLIN_RUN_32BIT=maybe "$root/scripts/probe-32bit.sh" >/dev/null 2>&1
[ $? -eq 2 ] || fail "DRAVLIN_RUN_32BIT=maybe was taken"
DRAVLIN_WINDOWS_ARCHS=arm64 "$root/scripts/test-windows.sh" --plan >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown architecture was taken"

# Unforced, the probe asks this machine's kernel and answers one of its two forms.
answer=$(env -u DRAVLIN_RUN_32BIT "$root/scripts/probe-32bit.sh")
[[ $answer == yes || $answer == "no: the kernel does not run 32-bit programs"* ]] ||
  fail "the probe answered '$answer'"
echo "probe on this machine: $answer"

[ $failures -eq 0 ] || exit 1
echo "windows stage plan: all cases passed"
