#pragma once
// Camera settings as MAVLink's extended parameters carry them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tesmir_mavlink::camera_params {

// A setting's value, one alternative per PARAM_EXT type (1 UINT8 ... 11 CUSTOM).
struct Value : std::variant<std::uint8_t, std::int8_t, std::uint16_t, std::int16_t, std::uint32_t, std::int32_t,
                            std::uint64_t, std::int64_t, float, double, std::vector<std::uint8_t>> {
  using Variant = std::variant<std::uint8_t, std::int8_t, std::uint16_t, std::int16_t, std::uint32_t, std::int32_t,
                               std::uint64_t, std::int64_t, float, double, std::vector<std::uint8_t>>;
  using Variant::Variant;

  // The value of a received 128-byte value field for a PARAM_EXT type number;
  // none for a type outside 1..11. Numbers sit little-endian at the start;
  // CUSTOM keeps the bytes without the zero bytes at their end.
  static std::optional<Value> read(std::uint8_t type, std::span<const std::uint8_t> field);
  // The PARAM_EXT type number of the value (1..11).
  std::uint8_t type() const { return static_cast<std::uint8_t>(index() + 1); }
  bool operator==(const Value&) const = default;
};

// What a camera said of one setting: PARAM_EXT_VALUE (count and index) or
// PARAM_EXT_ACK (result).
struct Said {
  std::string param_id;
  Value value;
  std::uint16_t param_count = 0;
  std::uint16_t param_index = 0;
  std::uint8_t param_result = 0;
  bool operator==(const Said&) const = default;
};

// What a settings exchange tells when it ends or answers.
struct Told {
  bool operator==(const Told&) const = default;
};

// The extended-parameter exchanges with cameras.
class Params {
 public:
  // An answer is awaited.
  bool waiting() const { return false; }
  template <class Pred>
  std::vector<Told> forget(Pred&&) { return {}; }
};

}  // namespace tesmir_mavlink::camera_params
