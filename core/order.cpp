#include "core/order.hpp"

#include <array>

namespace tesmir_core::order {
namespace {

constexpr std::string_view alphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
static_assert(alphabet.size() == 62);

constexpr std::array<std::uint8_t, 256> values = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t n = 0; n < alphabet.size(); ++n)
    table[static_cast<unsigned char>(alphabet[n])] = static_cast<std::uint8_t>(n);
  return table;
}();

constexpr char digit(unsigned n) { return alphabet[n]; }

// The byte of `key` at position `i`, a missing byte reading as "0".
constexpr char byte_at(std::string_view key, std::size_t i) { return i < key.size() ? key[i] : '0'; }

// What follows the first `n` bytes of `key`; empty when the key is not longer.
constexpr std::string_view rest(std::string_view key, std::size_t n) {
  return key.size() > n ? key.substr(n) : std::string_view{};
}

}  // namespace

std::uint8_t value(char byte) { return values[static_cast<unsigned char>(byte)]; }

// Each step either appends a prefix and narrows the problem to the remaining
// bytes, or appends the final character and stops. Written as a loop rather
// than by recursion so that a long run of "z"s cannot exhaust the stack.
std::string midpoint(std::string_view lower, std::optional<std::string_view> upper) {
  std::string out;
  if (upper && upper->empty()) upper.reset();
  for (;;) {
    if (!upper) {
      if (lower.empty()) {
        out += 'V';
        return out;
      }
      const unsigned v = value(lower[0]);
      if (v <= 60) {
        out += digit((v + 62) / 2);
        return out;
      }
      out += 'z';
      lower = rest(lower, 1);
      continue;
    }

    const std::string_view up = *upper;
    const std::size_t n = up.size();
    std::size_t i = 0;
    while (i < n && byte_at(lower, i) == up[i]) ++i;

    if (i == n) {
      // The lower key, padded with "0", agrees with the whole upper key.
      out += up;
      lower = rest(lower, n);
      upper.reset();
      continue;
    }
    if (i > 0) {
      out += up.substr(0, i);
      lower = rest(lower, i);
      upper = up.substr(i);
      continue;
    }
    const unsigned a = lower.empty() ? 0 : value(lower[0]);
    const unsigned b = value(up[0]);
    if (b == a || b == a + 1) {
      if (n == 1) {
        out += digit(a);
        lower = rest(lower, 1);
        upper.reset();
        continue;
      }
      out += up[0];
      return out;
    }
    out += digit((a + b) / 2);
    return out;
  }
}

std::string key_after(std::string_view key) {
  std::string out;
  for (;;) {
    if (key.empty()) {
      out += 'V';
      return out;
    }
    const unsigned v = value(key[0]);
    if (v < 61) {
      out += digit(v + 1);
      return out;
    }
    out += 'z';
    key = rest(key, 1);
  }
}

}  // namespace tesmir_core::order
