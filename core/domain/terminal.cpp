#include "core/domain/terminal.hpp"

#include <cstdint>

#include <fmt/format.h>

namespace tesmir_core::domain::terminal {

namespace {

// Characters that would not show what they are: controls, blanks of other
// widths, joiners and direction marks, private use, tags and the marks this
// form itself uses, so that an escape in the command cannot pass for ours.
bool hidden(char32_t c) {
  struct Range {
    char32_t from, to;
  };
  static constexpr Range kRanges[] = {
      {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F},
      {0x061C, 0x061C}, {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5}, {0x180B, 0x180F},
      {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x21E5, 0x21E5}, {0x23CE, 0x23CE},
      {0x27E8, 0x27E9}, {0x3000, 0x3000}, {0x3164, 0x3164}, {0xE000, 0xF8FF}, {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFF}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
      {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
  };
  for (const auto& r : kRanges)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

// Decodes one UTF-8 character at s[i]; an invalid sequence gives U+FFFD and
// consumes one byte.
char32_t next(std::string_view s, std::size_t& i, std::size_t& len) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  if (b0 < 0x80) {
    len = 1;
    return b0;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
    len = 2;
    return (static_cast<char32_t>(b0 & 0x1F) << 6) | byte(1);
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x0F) << 12) | (byte(1) << 6) | byte(2);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      len = 3;
      return c;
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    char32_t c = (static_cast<char32_t>(b0 & 0x07) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      len = 4;
      return c;
    }
  }
  len = 1;
  return 0xFFFD;
}

}  // namespace

std::string shown(std::string_view command) {
  std::string out;
  out.reserve(command.size());
  for (std::size_t i = 0; i < command.size();) {
    std::size_t len = 1;
    const char32_t c = next(command, i, len);
    if (c == '\t') {
      out += "\xE2\x87\xA5";  // ⇥
    } else if (c == '\n') {
      out += "\xE2\x8F\x8E\n";  // ⏎ and the line feed
    } else if (hidden(c)) {
      out += fmt::format("\xE2\x9F\xA8U+{:04X}\xE2\x9F\xA9", static_cast<std::uint32_t>(c));
    } else {
      out.append(command.substr(i, len));
    }
    i += len;
  }
  return out;
}

}  // namespace tesmir_core::domain::terminal
