#pragma once
// The MAVLink checksum: CRC-16/MCRF4XX (MAVLink's "X.25"), reflected polynomial
// 0x8408, starting from 0xFFFF, no final XOR. Frame checks run it over every
// received frame, so the byte loop is table-driven and inline.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tesmir_mavlink::crc {

inline constexpr std::uint16_t start = 0xFFFF;

// One byte, the bit-wise way MAVLink describes it.
constexpr std::uint16_t step(std::uint16_t crc, std::uint8_t byte) {
  std::uint8_t tmp = static_cast<std::uint8_t>(byte ^ (crc & 0xFF));
  tmp = static_cast<std::uint8_t>(tmp ^ (tmp << 4));
  return static_cast<std::uint16_t>((crc >> 8) ^ (tmp << 8) ^ (tmp << 3) ^ (tmp >> 4));
}

namespace detail {
// The update depends on the low byte of (crc ^ byte) only, so the step from a
// zero register gives the table entry.
inline constexpr std::array<std::uint16_t, 256> table = [] {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) t[i] = step(0, static_cast<std::uint8_t>(i));
  return t;
}();
}  // namespace detail

// Continues a checksum over more bytes.
constexpr std::uint16_t accumulate(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc >> 8) ^ detail::table[(crc ^ b) & 0xFF]);
  return crc;
}

constexpr std::uint16_t accumulate(std::uint16_t crc, std::string_view text) {
  for (char c : text)
    crc = static_cast<std::uint16_t>((crc >> 8) ^ detail::table[(crc ^ static_cast<std::uint8_t>(c)) & 0xFF]);
  return crc;
}

constexpr std::uint16_t accumulate(std::uint16_t crc, std::uint8_t byte) {
  return static_cast<std::uint16_t>((crc >> 8) ^ detail::table[(crc ^ byte) & 0xFF]);
}

// The checksum of a whole byte run, from the start value.
constexpr std::uint16_t x25(std::span<const std::uint8_t> bytes) { return accumulate(start, bytes); }

}  // namespace tesmir_mavlink::crc
