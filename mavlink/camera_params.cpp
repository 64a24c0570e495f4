#include "mavlink/camera_params.hpp"

#include <bit>
#include <cstring>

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

}  // namespace tesmir_mavlink::camera_params
