#pragma once
// Generic decoding of the built-in MAVLink messages into named JSON values,
// driven by a compact text description of each message: the inspector and
// the packet diagnostics show any message this way without a hand-written
// reader, and single fields of custom messages go through `read_value`.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"
#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::dialect {

namespace json = tesmir_core::encoding::json;

// One entry of the built-in definition table.
struct Message {
  std::string_view name;         // upper case, e.g. "HEARTBEAT"
  std::string_view description;  // "severity:u8 text:char[50] | id:u16 chunk_seq:u8"
  std::uint32_t id = 0;
  std::uint8_t origin = 0;  // 0: common (with minimal); 1: every other built-in message
  // The fields in declaration order, parsed from the description.
  std::vector<Field> fields() const;
  bool operator==(const Message&) const = default;
};

// The built-in messages, ascending by id.
std::span<const Message> table();

// The built-in message with that id, or null.
const Message* find(std::uint32_t id);

struct FieldValues {
  std::string name;
  std::uint8_t origin = 0;
  std::map<std::string, json::Value> values;  // by field name
  bool operator==(const FieldValues&) const = default;
};

// Decodes a payload of a built-in message field by field; absent when the id
// is not built in. A short payload (MAVLink 2 cuts trailing zeros) reads as
// zero-filled; bytes beyond the known fields are ignored.
std::optional<FieldValues> decode(std::uint32_t id, std::span<const std::uint8_t> payload);

// One field's value from its bytes: a char array is text up to the first zero
// byte (invalid UTF-8 replaced by U+FFFD), another array a JSON array of
// `scalar` values, a single value `scalar` of it.
json::Value read_value(Kind kind, bool is_array, std::span<const std::uint8_t> bytes);

// One element, little-endian: integers exactly, a single char as the number
// of its byte, reals widened to double and null when not finite. Missing
// bytes read as zero.
json::Value scalar(Kind kind, std::span<const std::uint8_t> bytes);

}  // namespace tesmir_mavlink::dialect
