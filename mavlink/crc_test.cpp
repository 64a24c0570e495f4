#include "mavlink/crc.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace crc = tesmir_mavlink::crc;

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Crc, KnownChecksums) {
  struct Case {
    std::string_view input;
    std::uint16_t expected;
  };
  const Case cases[] = {
      {"", 0xFFFF},           // nothing accumulated: the start value
      {"123456789", 0x6F91},  // the CRC-16/MCRF4XX check value
      {"A", 0x5C0A},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crc::x25(bytes_of(c.input)), c.expected) << c.input;
    EXPECT_EQ(crc::accumulate(crc::start, c.input), c.expected) << c.input;
  }
  static_assert(crc::accumulate(crc::start, std::string_view("123456789")) == 0x6F91);
}

TEST(Crc, TableMatchesBitwiseStepAndSplitsFreely) {
  std::vector<std::uint8_t> data(1000);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  std::uint16_t bitwise = crc::start;
  for (auto b : data) bitwise = crc::step(bitwise, b);
  EXPECT_EQ(crc::x25(data), bitwise);

  const std::span<const std::uint8_t> all(data);
  for (std::size_t cut : {0u, 1u, 7u, 500u, 999u, 1000u}) {
    std::uint16_t split = crc::accumulate(crc::start, all.first(cut));
    split = crc::accumulate(split, all.subspan(cut));
    EXPECT_EQ(split, bitwise) << cut;
  }
  std::uint16_t bytewise = crc::start;
  for (auto b : data) bytewise = crc::accumulate(bytewise, b);
  EXPECT_EQ(bytewise, bitwise);
}

}  // namespace
