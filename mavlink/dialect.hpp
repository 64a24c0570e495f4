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

namespace tesmir_mavlink::dialect {

namespace json = tesmir_core::encoding::json;

// The type of a field; its word in a field description is given in comments.
enum class Kind : std::uint8_t {
  U8,   // "u8"
  I8,   // "i8"
  U16,  // "u16"
  I16,  // "i16"
  U32,  // "u32"
  I32,  // "i32"
  U64,  // "u64"
  I64,  // "i64"
  F32,  // "f32"
  F64,  // "f64"
  Char  // "char"
};

// Text of a byte run with every maximal invalid UTF-8 subsequence replaced by
// one U+FFFD, the usual lossy conversion.
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// The kind of a type word; nothing for any other word.
std::optional<Kind> parse(std::string_view word);
// The type word of a kind ("u8", ..., "char").
std::string_view word(Kind kind);
// Element size in bytes.
std::size_t size(Kind kind);

struct Field {
  std::string name;
  Kind kind = Kind::U8;
  std::optional<std::uint32_t> length;  // array length; absent for a single value
  bool extension = false;
  bool operator==(const Field&) const = default;
};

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
