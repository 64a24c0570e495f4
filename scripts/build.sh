#!/usr/bin/env bash
# Configures and builds Tesmir in build/ with Ninja. Uses every core, but no
# more compile jobs than the memory holds: the record headers are template-heavy
# and one compiler can take most of a gigabyte.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cores=$(nproc)
mem_kb=$(awk '/MemTotal/ {print $2}' /proc/meminfo)
by_mem=$(( mem_kb / (1200 * 1024) ))
jobs=$(( by_mem < cores ? by_mem : cores ))
[ "$jobs" -ge 1 ] || jobs=1
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$root/build" -j "$jobs"
