#!/usr/bin/env bash
# man-pages-follow-help.sh PAGE_FOLDER PROGRAM...: each program's page, PAGE_FOLDER/<name>.1.gz,
# renders with man without a warning, and names every option the program's --help names, and the
# other way round. Every mismatch is reported; the exit status is 0 only when all held.
set -uo pipefail
pages=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

for program in "$@"; do
  name=$(basename "$program")
  page=$pages/$name.1.gz
  text=$scratch/$name.txt
  if [ ! -f "$page" ]; then
    fail "$name has no manual page $page"
    continue
  fi
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$text")
  [ -z "$warnings" ] || fail "man -l $name warns: $warnings"
  { grep -q "^NAME" "$text" && grep -q "$name" "$text"; } || fail "man -l $name renders no NAME"
  help=$(QT_QPA_PLATFORM=offscreen "$program" --help 2>&1) || fail "$name --help failed"
  while IFS= read -r option; do
    grep -q -- "$option" "$text" || fail "$name's --help has $option, its manual page not"
  done < <(grep -oE '(^|[[:space:]])--[a-z][a-z-]*' <<<"$help" | sed 's/^[[:space:]]*//' | sort -u)
  # The options the page describes: the items of its OPTIONS section.
  while IFS= read -r option; do
    grep -q -- "$option" <<<"$help" || fail "$name's manual page has $option, its --help not"
  done < <(sed -n '/^OPTIONS/,/^[A-Z]/p' "$text" | grep -oE '^ +--[a-z][a-z-]*|^ +-[a-z], --[a-z-]+' |
    grep -oE -- '--[a-z][a-z-]*' | sort -u)
done
[ "$failures" -eq 0 ] || exit 1
echo "manual pages follow --help: $*"
