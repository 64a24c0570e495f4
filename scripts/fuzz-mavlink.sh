#!/usr/bin/env bash
# Builds the MAVLink fuzz targets (framing and decoding; the FTP client with
# the files it reads) with clang's libFuzzer (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
# Usage: scripts/fuzz-mavlink.sh [seconds per target, default 60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
out="$root/build/fuzz"
mkdir -p "$out/corpus" "$out/files-corpus"
cxx=${CXX_FUZZ:-clang++-16}
# libstdc++ 12 offers std::expected only to compilers that announce the whole of
# C++20's concepts; clang 16 implements what <expected> needs of them.
flags=(-std=c++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -g -fno-omit-frame-pointer
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
sources=(
  mavlink/fuzz/framing_fuzz.cpp mavlink/framing.cpp mavlink/decode.cpp mavlink/custom.cpp
  mavlink/field_kind.cpp mavlink/computer.cpp mavlink/camera_params_value.cpp mavlink/camera_tracking.cpp
  mavlink/generated/definitions.cpp
)
(cd "$root" && "$cxx" "${flags[@]}" \
  -I"$root" "${sources[@]}" -lfmt -o "$out/framing_fuzz")
(cd "$root" && "$cxx" "${flags[@]}" \
  -I"$root" mavlink/fuzz/files_fuzz.cpp mavlink/files.cpp mavlink/transfers.cpp mavlink/field_kind.cpp \
  -lfmt -o "$out/files_fuzz")
# Seed with frames of the shipped flight capture when the test peers are installed.
tlog="$root/build/npm-peers/node_modules/node-mavlink/examples/vtol.tlog"
if [ -f "$tlog" ] && [ -z "$(ls -A "$out/corpus")" ]; then
  python3 - "$tlog" "$out/corpus" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
at, n = 0, 0
while at + 10 < len(data) and n < 200:
    start = data[at + 8]
    length = data[at + 9] + (12 + (13 if data[at + 10] & 1 else 0) if start == 0xFD else 8)
    frame = data[at + 8: at + 8 + length]
    if n % 10 == 0:
        open(f"{sys.argv[2]}/tlog-{n:04d}", 'wb').write(frame)
    n += 1
    at += 8 + length
PY
fi
"$out/framing_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -print_final_stats=1 "$out/corpus"
"$out/files_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 "$out/files-corpus"
