#!/usr/bin/env bash
# Sets up, builds and runs the tesmir program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/build/app/tesmir" "$@"
