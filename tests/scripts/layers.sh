#!/usr/bin/env bash
# Every quoted include of a layered folder (the engine, the emulator, the command line, the service) names a header of its own
# layer or of one listed before it in the folder's CMakeLists.txt, and never one of the tools built
# on top of it. A header found in no layer (the engine's, seen from the emulator, or a system one)
# is not this check's business.
set -euo pipefail
root=${1:?usage: layers.sh REPOSITORY}
failed=0

check() { # component-folder cmake-variable forbidden-folder...
    local component=$1 folder=$root/$1 variable=$2
    shift 2
    local layers
    layers=$(sed -n "s/^set($variable \(.*\))$/\1/p" "$folder/CMakeLists.txt")
    if [[ -z $layers ]]; then
        echo "$component/CMakeLists.txt does not set $variable"
        failed=1
        return
    fi
    read -r -a order <<<"$layers"
    declare -A rank=()
    local i header
    for i in "${!order[@]}"; do
        for header in "$folder/${order[$i]}"/*.h; do
            [[ -e $header ]] && rank[$(basename "$header")]=$i
        done
    done
    local above=()
    for forbidden in "$@"; do
        for header in "$root/$forbidden"/*.h; do
            [[ -e $header ]] && above+=("$(basename "$header")")
        done
    done
    local file name
    for i in "${!order[@]}"; do
        for file in "$folder/${order[$i]}"/*.h "$folder/${order[$i]}"/*.cpp; do
            [[ -e $file ]] || continue
            while read -r name; do
                if [[ -n ${rank[$name]+set} && ${rank[$name]} -gt $i ]]; then
                    echo "${file#"$root"/} (${order[$i]}) includes $name of the later layer ${order[${rank[$name]}]}"
                    failed=1
                fi
                if [[ " ${above[*]} " == *" $name "* ]]; then
                    echo "${file#"$root"/} includes $name of a tool built on top of $component"
                    failed=1
                fi
            done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
        done
    done
    local stray
    for stray in "$folder"/*.h "$folder"/*.cpp; do
        [[ -e $stray ]] && { echo "${stray#"$root"/} stands in no layer"; failed=1; }
    done
    echo "$component: ${order[*]}"
}

check engine DRAVLIN_ENGINE_LAYERS engine/trace simulator/memory simulator/printer simulator/model \
    simulator/line simulator/front shared serve/plan serve/journal serve/register serve/http
check simulator DRAVLIN_SIMULATOR_LAYERS
check cli DRAVLIN_CLI_LAYERS
check serve DRAVLIN_SERVE_LAYERS
exit $failed
