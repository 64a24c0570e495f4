#pragma once
// The field types of MAVLink messages and the field record, kept apart from
// the generic JSON decoding so that the frame check and decoder build
// without the JSON layer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tesmir_mavlink::dialect {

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

}  // namespace tesmir_mavlink::dialect
