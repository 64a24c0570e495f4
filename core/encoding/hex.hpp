#pragma once
// Bytes as lower-case hexadecimal text: the text form of digests and random
// tokens. `Hex` borrows the bytes and owns nothing; it is written with the
// lower-case hexadecimal presentation:
//
//   fmt::format("{:x}", Hex{digest})   // "000f10ff" for the bytes 0, 15, 16, 255
//
// Each byte becomes exactly two digits, with no separator, prefix or line break;
// no bytes write nothing. Writing goes straight to the output, so an output
// that refuses a write (throws) stops it at once.

#include <cstdint>
#include <span>

#include <fmt/core.h>

namespace tesmir_core::encoding {

struct Hex {
  std::span<const std::uint8_t> bytes;
};

}  // namespace tesmir_core::encoding

template <>
struct fmt::formatter<tesmir_core::encoding::Hex> {
  constexpr auto parse(format_parse_context& ctx) -> format_parse_context::iterator {
    auto it = ctx.begin();
    if (it == ctx.end() || *it != 'x') ctx.on_error("Hex is written with the lower-case hexadecimal format {:x}");
    ++it;
    if (it != ctx.end() && *it != '}') ctx.on_error("Hex takes no format options besides x");
    return it;
  }

  template <typename Context>
  auto format(const tesmir_core::encoding::Hex& hex, Context& ctx) const -> decltype(ctx.out()) {
    constexpr char digits[] = "0123456789abcdef";
    auto out = ctx.out();
    for (const std::uint8_t byte : hex.bytes) {
      *out++ = digits[byte >> 4];
      *out++ = digits[byte & 0x0f];
    }
    return out;
  }
};
