#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::dialect {

namespace {

struct KindInfo {
  std::string_view word;
  std::size_t size;
};

constexpr KindInfo kinds[] = {
    {"u8", 1}, {"i8", 1}, {"u16", 2}, {"i16", 2}, {"u32", 4}, {"i32", 4},
    {"u64", 8}, {"i64", 8}, {"f32", 4}, {"f64", 8}, {"char", 1},
};

}  // namespace

// Text of a byte run with every maximal invalid UTF-8 subsequence replaced by
// one U+FFFD, the usual lossy conversion.
std::string utf8_lossy(std::span<const std::uint8_t> s) {
  constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    std::size_t need = 0;
    std::uint8_t lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += replacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      const std::uint8_t lo_k = k == 0 ? lo : 0x80, hi_k = k == 0 ? hi : 0xBF;
      if (j >= s.size() || s[j] < lo_k || s[j] > hi_k) {
        ok = false;
        break;
      }
    }
    if (ok) {
      out.append(reinterpret_cast<const char*>(s.data() + i), j - i);
    } else {
      out += replacement;
    }
    i = j;
  }
  return out;
}

std::optional<Kind> parse(std::string_view w) {
  for (std::size_t i = 0; i < std::size(kinds); ++i)
    if (kinds[i].word == w) return static_cast<Kind>(i);
  return std::nullopt;
}

std::string_view word(Kind kind) { return kinds[static_cast<std::size_t>(kind)].word; }

std::size_t size(Kind kind) { return kinds[static_cast<std::size_t>(kind)].size; }

}  // namespace tesmir_mavlink::dialect
