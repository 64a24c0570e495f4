#include "mavlink/framing.hpp"

namespace tesmir_mavlink::framing {

std::size_t frame_length(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  if (bytes[0] == 0xFD) {
    if (bytes.size() < 3) return 0;
    return std::size_t{bytes[1]} + 12 + ((bytes[2] & 0x01) ? 13 : 0);
  }
  if (bytes[0] == 0xFE) {
    if (bytes.size() < 2) return 0;
    return std::size_t{bytes[1]} + 8;
  }
  return 0;
}

Split split(std::span<const std::uint8_t> datagram) {
  Split out;
  const std::size_t n = datagram.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t length = frame_length(datagram.subspan(i));
    if (length == 0) {
      ++out.skipped;
      ++i;
      continue;
    }
    if (length > n - i) {
      out.skipped += n - i;
      break;
    }
    out.frames.push_back(datagram.subspan(i, length));
    i += length;
  }
  return out;
}

void Reassembler::consume(std::size_t consumed) {
  const std::size_t rest = pending_.size() - consumed;
  if (rest > max_pending) {
    skipped_ += rest;
    pending_.clear();
  } else {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(consumed));
  }
}

}  // namespace tesmir_mavlink::framing
