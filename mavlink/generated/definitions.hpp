#pragma once
// The built-in MAVLink message definitions (common and ardupilotmega with the
// dialects it includes), generated from a pinned reference package by
// scripts/gen-mavlink-tables.js so that the build needs no Node.

#include <cstdint>
#include <span>
#include <string_view>

#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::definitions {

struct FieldDef {
  std::string_view name;
  dialect::Kind kind;
  std::uint8_t length;  // array length; 0 for a single value
  bool extension;
  std::string_view units;  // empty when the definition gives none
};

struct MessageDef {
  std::uint32_t id;
  std::string_view name;
  std::uint8_t origin;  // 0: common (with minimal); 1: the other built-in dialects
  std::uint8_t crc_extra;
  std::string_view description;  // "name:type[len] ... | ext:type", declaration order
  std::span<const FieldDef> fields;  // declaration order
};

struct EnumEntryDef {
  std::uint64_t value;
  std::string_view name;
};

// Enumerations as the reference package names them: type names in UpperCamel
// (MavCmd), entry names without the enumeration's prefix (NAV_WAYPOINT).
struct EnumDef {
  std::string_view name;
  std::span<const EnumEntryDef> entries;  // ascending value
};

// Sorted by message id, ascending.
std::span<const MessageDef> messages();
// Sorted by name.
std::span<const EnumDef> enums();
// Name and version of the package the tables were generated from.
extern const std::string_view package_version;

}  // namespace tesmir_mavlink::definitions
