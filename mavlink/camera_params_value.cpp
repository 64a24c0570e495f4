#include "mavlink/camera_params.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

// The values of settings alone, apart from the exchanges, so that the
// decoder needs nothing else of this module.

namespace tesmir_mavlink::camera_params {

namespace {

template <class T>
T little(std::span<const std::uint8_t> field) {
  std::uint8_t bytes[sizeof(T)] = {};
  std::memcpy(bytes, field.data(), std::min(field.size(), sizeof(T)));
  static_assert(std::endian::native == std::endian::little);
  T v;
  std::memcpy(&v, bytes, sizeof(T));
  return v;
}

template <class T>
std::optional<Value> whole_in(double number) {
  if (number != std::trunc(number)) return std::nullopt;
  if (number < static_cast<double>(std::numeric_limits<T>::min()) ||
      number > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return Value{static_cast<T>(number)};
}

}  // namespace

std::optional<Value> Value::read(std::uint8_t type, std::span<const std::uint8_t> field) {
  switch (type) {
    case 1: return Value{little<std::uint8_t>(field)};
    case 2: return Value{little<std::int8_t>(field)};
    case 3: return Value{little<std::uint16_t>(field)};
    case 4: return Value{little<std::int16_t>(field)};
    case 5: return Value{little<std::uint32_t>(field)};
    case 6: return Value{little<std::int32_t>(field)};
    case 7: return Value{little<std::uint64_t>(field)};
    case 8: return Value{little<std::int64_t>(field)};
    case 9: return Value{little<float>(field)};
    case 10: return Value{little<double>(field)};
    case 11: {
      std::size_t n = std::min<std::size_t>(field.size(), 128);
      while (n > 0 && field[n - 1] == 0) --n;
      return Value{std::vector<std::uint8_t>(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(n))};
    }
    default: return std::nullopt;
  }
}

std::optional<Value> Value::of(std::uint8_t type, double number) {
  if (type == 11 || !std::isfinite(number)) return std::nullopt;
  constexpr double two_63 = 9223372036854775808.0;
  constexpr double two_64 = 18446744073709551616.0;
  switch (type) {
    case 1: return whole_in<std::uint8_t>(number);
    case 2: return whole_in<std::int8_t>(number);
    case 3: return whole_in<std::uint16_t>(number);
    case 4: return whole_in<std::int16_t>(number);
    case 5: return whole_in<std::uint32_t>(number);
    case 6: return whole_in<std::int32_t>(number);
    case 7:
      if (number != std::trunc(number) || number < 0 || number > two_64) return std::nullopt;
      if (number == two_64) return Value{std::numeric_limits<std::uint64_t>::max()};
      return Value{static_cast<std::uint64_t>(number)};
    case 8:
      if (number != std::trunc(number) || number < -two_63 || number > two_63) return std::nullopt;
      if (number == two_63) return Value{std::numeric_limits<std::int64_t>::max()};
      return Value{static_cast<std::int64_t>(number)};
    case 9: {
      // A number beyond single precision would go out as infinity.
      const auto f = static_cast<float>(number);
      if (!std::isfinite(f)) return std::nullopt;
      return Value{f};
    }
    case 10: return Value{number};
    default:
      if (number == 0 || number == 1) return Value{static_cast<std::uint8_t>(number)};
      return std::nullopt;
  }
}

std::optional<double> Value::number() const {
  return std::visit(
      [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<T, float>) {
          if (!std::isfinite(v)) return static_cast<double>(v);
          const std::string text = fmt::format("{}", v);
          return std::strtod(text.c_str(), nullptr);
        } else {
          return static_cast<double>(v);
        }
      },
      static_cast<const Variant&>(*this));
}

std::array<std::uint8_t, 128> Value::field() const {
  std::array<std::uint8_t, 128> out{};
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
          std::copy_n(v.begin(), std::min<std::size_t>(v.size(), out.size()), out.begin());
        } else {
          std::memcpy(out.data(), &v, sizeof(T));
        }
      },
      static_cast<const Variant&>(*this));
  return out;
}

}  // namespace tesmir_mavlink::camera_params
