#!/usr/bin/env bash
# Times Tesmir's MAVLink receive path and node-mavlink on the same bytes (the
# frames of vtol.tlog), one after the other in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/build/bench/mavlink_bench" --benchmark_min_time=1
NODE_PATH="$root/build/npm-peers/node_modules" node "$root/bench/mavlink_node_bench.js" 5
