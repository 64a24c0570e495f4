#!/usr/bin/env bash
# Installs what Tesmir needs on Debian 12: the Debian packages listed in
# scripts/debian-packages.txt and, where a test peer needs them, npm packages.
# Safe to run again: it only installs what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

mapfile -t wanted < <(grep -v '^\s*#' "$here/debian-packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js runs the outside test peers; Debian's nodejs and npm are used when none is present.
if [ -f "$here/npm-packages.txt" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm
  fi
  peers="$here/../build/npm-peers"
  mkdir -p "$peers"
  if [ ! -f "$peers/.installed" ] || ! cmp -s "$here/npm-packages.txt" "$peers/.installed"; then
    (cd "$peers" && [ -f package.json ] || echo '{"private":true}' > package.json)
    mapfile -t npm_wanted < <(grep -v '^\s*#' "$here/npm-packages.txt" | sed '/^\s*$/d')
    (cd "$peers" && npm install --no-audit --no-fund --silent "${npm_wanted[@]}")
    cp "$here/npm-packages.txt" "$peers/.installed"
  fi
fi
