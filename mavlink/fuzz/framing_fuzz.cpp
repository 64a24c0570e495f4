// libFuzzer target: any bytes a radio may deliver go through the datagram
// splitter, the stream reassembler (in pieces of varying size), the frame
// check and the decoder. Nothing may crash, hang or break the byte counts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mavlink/decode.hpp"
#include "mavlink/framing.hpp"

using namespace tesmir_mavlink;

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void take(std::span<const std::uint8_t> frame) {
  const auto outcome = decode::check(frame);
  const auto d = decode::decode(frame);
  // A decoded frame is always one the check accepts.
  if (d) require(outcome == decode::FrameCheck::Valid);
  (void)decode::time_boot_ms(frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);

  const auto split = framing::split(input);
  std::size_t in_frames = 0;
  for (const auto frame : split.frames) {
    in_frames += frame.size();
    take(frame);
  }
  require(in_frames + split.skipped == size);

  // The whole input as one candidate too: the checks must refuse what does not fit.
  take(input);

  // As a stream, cut into pieces whose sizes come from the input itself.
  framing::Reassembler r;
  std::size_t at = 0, out = 0, step = 0;
  while (at < size) {
    const std::size_t n = std::min<std::size_t>(size - at, 1 + data[step++ % size] % 64);
    for (const auto& frame : r.push(input.subspan(at, n), decode::check)) {
      out += frame.size();
      require(decode::check(frame) != decode::FrameCheck::Invalid);
      take(frame);
    }
    at += n;
  }
  require(out + r.skipped() + r.pending().size() == size);
  require(r.pending().size() < 280);
  return 0;
}
