#!/bin/sh
# Builds tools/synth and regenerates assets/Sound/*.wav from it. Same bytes on every run.
#   tools/make-sounds.sh [BUILD_DIR]    (default: build-tools/synth under the repository)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-tools/synth"}
cmake -S "$root/tools/synth" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
mkdir -p "$root/assets/Sound"
"$build/synth" "$root/assets/Sound"
ls -l "$root/assets/Sound"/*.wav | awk '{ print $5, $NF }'
