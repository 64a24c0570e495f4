#pragma once
// The operator's MAVLink dialect XML files: read, checked and compared with
// the built-in ArduPilot dialect, so that only what the files add is kept —
// new or changed messages, the enumerations they use and unknown commands.
// Every refusal is one sentence for the operator naming the file, the message
// and the field concerned. Nothing here keeps state between calls.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/dialect.hpp"

namespace tesmir_mavlink::custom {

using tesmir_core::domain::dialect::CustomCommand;
using tesmir_core::domain::dialect::CustomEnum;
using tesmir_core::domain::dialect::CustomMessage;
using tesmir_core::domain::dialect::EnumEntry;
using tesmir_core::domain::dialect::MessageChange;

struct DialectFile {
  std::string name;  // used only in refusals
  std::string text;
  bool operator==(const DialectFile&) const = default;
};

// What one file holds, each list in the order its elements close.
struct Parsed {
  std::vector<CustomMessage> messages;
  std::vector<CustomEnum> enums;
  std::vector<CustomCommand> commands;
  bool operator==(const Parsed&) const = default;
};

// What a set of files adds to the built-in dialect.
struct DialectContent {
  std::vector<CustomMessage> messages;  // by id
  std::vector<CustomEnum> enums;        // by name
  std::vector<CustomCommand> commands;  // by value
  std::uint32_t unchanged = 0;          // messages left out as equal to the built-in ones
  bool operator==(const DialectContent&) const = default;
};

// Reads a set of files; the refusal names the file it concerns.
std::expected<DialectContent, std::string> read(std::span<const DialectFile> files);

// Reads one file; the refusal does not name the file.
std::expected<Parsed, std::string> parse(std::string_view text);

// A text in double quotes with backslash escapes, so that empty names and
// stray white space show in a refusal.
std::string quoted(std::string_view text);

// A field's type attribute: a type word, or one with an array length of 1 to
// 255 in square brackets ("char[16]").
struct FieldType {
  tesmir_core::domain::dialect::FieldKind kind = tesmir_core::domain::dialect::FieldKind::Uint8;
  std::uint8_t length = 0;  // 0 for a single value
  bool operator==(const FieldType&) const = default;
};
std::optional<FieldType> field_type(std::string_view type);

// The text with every run of white space made one space, trimmed; nothing
// when nothing is left.
std::optional<std::string> description(std::string_view text);

// The refusal for a name over 64 characters; `what` names its owner ("a message's").
std::optional<std::string> too_long(std::string_view what, std::string_view name);

// The entries without every one whose value (with `names_too`, whose value or
// name) occurs again in a later entry.
std::vector<EnumEntry> last_wins(std::vector<EnumEntry> entries, bool names_too);

// How a message differs from the built-in one of its id; nothing when it is the same.
std::optional<MessageChange> compare(const CustomMessage& message);

// The command's name in the built-in form: "MAV_CMD_NAV_WAYPOINT" gives "NavWaypoint".
std::string built_in_command(std::string_view name);

// The commands, ascending by value, that the built-in dialect lacks or names
// otherwise, with `noLocation` kept only where it is meaningful.
std::vector<CustomCommand> new_commands(const std::map<std::uint16_t, CustomCommand>& commands);

}  // namespace tesmir_mavlink::custom
