#!/usr/bin/env bash
# No header opens an unnamed namespace: each file that included it would get a type or function
# of its own under one name. GCC says so only for a file compiled alone, and the build compiles
# files in batches, so this check says it for every header.
set -euo pipefail
root=${1:?usage: header-namespaces.sh REPOSITORY}
cd "$root"
found=$(git ls-files '*.h' | xargs -r grep -nE '^\s*namespace\s*\{' || true)
if [[ -n $found ]]; then
    echo "an unnamed namespace in a header:"
    echo "$found"
    exit 1
fi
echo "$(git ls-files '*.h' | wc -l) headers, none with an unnamed namespace"
