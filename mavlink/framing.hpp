#pragma once
// Cutting received bytes into MAVLink frames by the start bytes 0xFD
// (MAVLink 2) and 0xFE (MAVLink 1): `split` for self-contained datagrams,
// `Reassembler` for byte streams where a read may hold half a frame, several
// frames and line noise.

#include <cstdint>
#include <span>
#include <vector>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::framing {

// The length of the frame starting at `bytes[0]`, by the MAVLink length rule;
// 0 when the first byte is no start byte or too few bytes are there to read
// the length (3 for MAVLink 2, 2 for MAVLink 1).
std::size_t frame_length(std::span<const std::uint8_t> bytes);

struct Split {
  std::vector<std::span<const std::uint8_t>> frames;  // views into the caller's input
  std::uint64_t skipped = 0;                          // input bytes in no returned frame
};

// The candidate frames of one datagram. Checksums are not tested.
Split split(std::span<const std::uint8_t> datagram);

class Reassembler {
 public:
  // The largest amount of unconsumed bytes kept between calls.
  static constexpr std::size_t max_pending = 65536;

  // Appends the bytes and returns, in stream order, every complete frame that
  // `check` (bytes of one candidate -> decode::FrameCheck; normally
  // decode::check) accepts. Resynchronises byte by byte after garbage.
  template <class Check>
  std::vector<std::vector<std::uint8_t>> push(std::span<const std::uint8_t> bytes, Check&& check);

  // Bytes discarded since the reassembler was made.
  std::uint64_t skipped() const { return skipped_; }
  // Bytes kept for a frame that is not complete yet.
  std::span<const std::uint8_t> pending() const { return pending_; }

 private:
  // Drops the first `consumed` pending bytes, or all of them (counted as
  // skipped) when the rest would exceed max_pending.
  void consume(std::size_t consumed);

  std::vector<std::uint8_t> pending_;
  std::uint64_t skipped_ = 0;
};

template <class Check>
std::vector<std::vector<std::uint8_t>> Reassembler::push(std::span<const std::uint8_t> bytes, Check&& check) {
  std::vector<std::vector<std::uint8_t>> frames;
  if (bytes.empty() && pending_.empty()) return frames;
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  const std::span<const std::uint8_t> all(pending_);
  const std::size_t n = all.size();
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t b = all[i];
    if (b != 0xFD && b != 0xFE) {
      ++skipped_;
      ++i;
      continue;
    }
    const std::size_t length = frame_length(all.subspan(i));
    if (length == 0 || length > n - i) break;  // the rest of this frame has not arrived yet
    const auto candidate = all.subspan(i, length);
    bool accept = false;
    switch (check(candidate)) {
      case decode::FrameCheck::Valid: accept = true; break;
      case decode::FrameCheck::Invalid: break;
      case decode::FrameCheck::UnknownMessage: {
        // A frame no table knows passes when the framing around it is consistent.
        const std::size_t next = i + length;
        accept = next == n || all[next] == 0xFD || all[next] == 0xFE;
        break;
      }
    }
    if (accept) {
      frames.emplace_back(candidate.begin(), candidate.end());
      i += length;
    } else {
      ++skipped_;
      ++i;
    }
  }
  consume(i);
  return frames;
}

}  // namespace tesmir_mavlink::framing
