#include "core/encoding/hex.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace tesmir_core::encoding {
namespace {

TEST(Hex, WritesTwoLowerCaseDigitsPerByte) {
  const std::array<std::uint8_t, 4> bytes{0, 15, 16, 255};
  EXPECT_EQ(fmt::format("{:x}", Hex{bytes}), "000f10ff");
  EXPECT_EQ(fmt::format("{:x}", Hex{}), "");

  std::vector<std::uint8_t> all(256);
  for (std::size_t n = 0; n < all.size(); ++n) all[n] = static_cast<std::uint8_t>(n);
  const std::string text = fmt::format("{:x}", Hex{all});
  ASSERT_EQ(text.size(), 512u);
  EXPECT_EQ(text.substr(0, 8), "00010203");
  EXPECT_EQ(text.substr(20, 4), "0a0b");
  EXPECT_EQ(text.substr(504), "fcfdfeff");
}

TEST(Hex, AppendsToExistingOutputInPlace) {
  const std::array<std::uint8_t, 2> bytes{0xde, 0xad};
  std::string out = "id=";
  fmt::format_to(std::back_inserter(out), "{:x}!", Hex{bytes});
  EXPECT_EQ(out, "id=dead!");
}

// An output that accepts a fixed number of characters and then refuses.
struct RefusingOutput {
  using iterator_category = std::output_iterator_tag;
  using value_type = void;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = void;

  std::string* written;
  std::size_t room;

  RefusingOutput& operator*() { return *this; }
  RefusingOutput& operator++() { return *this; }
  RefusingOutput operator++(int) { return *this; }
  RefusingOutput& operator=(char c) {
    if (written->size() == room) throw std::runtime_error("output full");
    written->push_back(c);
    return *this;
  }
};

TEST(Hex, StopsAtTheFirstRefusedWrite) {
  const std::array<std::uint8_t, 3> bytes{0xab, 0xcd, 0xef};
  std::string written;
  EXPECT_THROW(fmt::format_to(RefusingOutput{&written, 3}, "{:x}", Hex{bytes}), std::runtime_error);
  EXPECT_EQ(written, "abc");
}

}  // namespace
}  // namespace tesmir_core::encoding
