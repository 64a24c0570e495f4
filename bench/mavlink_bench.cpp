// MAVLink receive path on one core, over the frames of the flight capture
// shipped with node-mavlink (vtol.tlog, stamps removed): split + checksum
// alone, split + check + decode, and stream reassembly with the check.
// The capture's path comes from TESMIR_VTOL_TLOG or the test peers' folder.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "mavlink/decode.hpp"
#include "mavlink/framing.hpp"

namespace {

using namespace tesmir_mavlink;

struct Capture {
  std::vector<std::uint8_t> stream;  // the frames back to back
  std::size_t frames = 0;
};

const Capture& capture() {
  static const Capture c = [] {
    const char* env = std::getenv("TESMIR_VTOL_TLOG");
    const std::string path = env ? env : std::string(TESMIR_SOURCE_DIR) + "/build/npm-peers/node_modules/node-mavlink/examples/vtol.tlog";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path + " (run scripts/setup.sh)");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Capture out;
    std::size_t at = 0;
    while (at + 8 < bytes.size()) {
      const auto rest = std::span(bytes).subspan(at + 8);
      const std::size_t n = framing::frame_length(rest);
      if (n == 0 || n > rest.size()) break;
      out.stream.insert(out.stream.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(n));
      ++out.frames;
      at += 8 + n;
    }
    return out;
  }();
  return c;
}

void SplitChecksum(benchmark::State& state) {
  const Capture& c = capture();
  std::size_t valid = 0;
  for (auto _ : state) {
    const auto split = framing::split(c.stream);
    for (const auto frame : split.frames) valid += decode::check(frame) == decode::FrameCheck::Valid;
    benchmark::DoNotOptimize(valid);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.frames));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.stream.size()));
}
BENCHMARK(SplitChecksum)->Unit(benchmark::kMillisecond);

void SplitCheckDecode(benchmark::State& state) {
  const Capture& c = capture();
  std::size_t decoded = 0;
  for (auto _ : state) {
    const auto split = framing::split(c.stream);
    for (const auto frame : split.frames) {
      if (decode::check(frame) != decode::FrameCheck::Valid) continue;
      auto d = decode::decode(frame);
      decoded += d.has_value();
      benchmark::DoNotOptimize(d);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.frames));
}
BENCHMARK(SplitCheckDecode)->Unit(benchmark::kMillisecond);

void ReassembleCheckDecode(benchmark::State& state) {
  const Capture& c = capture();
  for (auto _ : state) {
    framing::Reassembler r;
    // Reads of 1 KiB, as a serial or TCP link would deliver them.
    for (std::size_t at = 0; at < c.stream.size(); at += 1024) {
      const auto piece = std::span(c.stream).subspan(at, std::min<std::size_t>(1024, c.stream.size() - at));
      for (const auto& frame : r.push(piece, decode::check)) {
        auto d = decode::decode(frame);
        benchmark::DoNotOptimize(d);
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.frames));
}
BENCHMARK(ReassembleCheckDecode)->Unit(benchmark::kMillisecond);

}  // namespace
