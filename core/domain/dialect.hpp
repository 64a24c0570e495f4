#pragma once
// Custom MAVLink dialects a person added: what was read out of their XML
// files, ready for decoding and encoding, and the per-vehicle choice of them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::dialect {

namespace json = tesmir_core::encoding::json;

// MAVLink's type of a field's value, or of each item of an array field.
enum class FieldKind : std::uint8_t { Uint8, Int8, Uint16, Int16, Uint32, Int32, Uint64, Int64, Float, Double, Char };

constexpr auto json_describe(const FieldKind*) {
  using K = FieldKind;
  using W = json::Word<K>;
  return json::enumeration<K>("FieldKind",
                              {W{K::Uint8, "uint8_t"}, W{K::Int8, "int8_t"}, W{K::Uint16, "uint16_t"},
                               W{K::Int16, "int16_t"}, W{K::Uint32, "uint32_t"}, W{K::Int32, "int32_t"},
                               W{K::Uint64, "uint64_t"}, W{K::Int64, "int64_t"}, W{K::Float, "float"},
                               W{K::Double, "double"}, W{K::Char, "char"}});
}

// The kind a type word of the XML names, exactly; "uint8_t_mavlink_version"
// (HEARTBEAT's mavlink_version) is uint8_t. The caller removes an array
// suffix and white space first.
std::optional<FieldKind> field_kind_parse(std::string_view word);

// How a dialect's message differs from the built-in dialect.
enum class MessageChange : std::uint8_t {
  New,         // an id the built-in dialect does not have
  Layout,      // its name or the fields before <extensions/> differ: another checksum
  Extensions,  // only the fields after <extensions/> differ
};

constexpr auto json_describe(const MessageChange*) {
  using C = MessageChange;
  using W = json::Word<C>;
  return json::enumeration<C>("MessageChange",
                              {W{C::New, "new"}, W{C::Layout, "layout"}, W{C::Extensions, "extensions"}});
}

struct CustomField {
  std::string name;
  FieldKind kind = FieldKind::Uint8;
  std::optional<std::uint8_t> length;  // items of an array field
  bool extension = false;              // after <extensions/>
  std::optional<std::string> units;
  std::optional<std::string> enum_;  // the enum naming its values
  std::optional<std::string> description;
  bool operator==(const CustomField&) const = default;
};

constexpr auto json_describe(const CustomField*) {
  using json::member;
  using F = CustomField;
  return json::record<F>("CustomField", member("name", &F::name), member("kind", &F::kind),
                         member("length", &F::length), member("extension", &F::extension, json::optional_default),
                         member("units", &F::units), member("enum", &F::enum_),
                         member("description", &F::description));
}

// One new or changed message.
struct CustomMessage {
  std::uint32_t id = 0;
  std::string name;
  MessageChange change = MessageChange::New;
  std::uint8_t crcExtra = 0;  // the seed of the frame checksum for this definition
  std::optional<std::string> description;
  std::vector<CustomField> fields;  // in declared order, extensions last
  bool operator==(const CustomMessage&) const = default;
};

constexpr auto json_describe(const CustomMessage*) {
  using json::member;
  using M = CustomMessage;
  return json::record<M>("CustomMessage", member("id", &M::id), member("name", &M::name),
                         member("change", &M::change), member("crcExtra", &M::crcExtra),
                         member("description", &M::description), member("fields", &M::fields));
}

// One parameter of a command.
struct CommandParam {
  std::uint8_t index = 0;  // 1 to 7
  std::optional<std::string> label;
  std::optional<std::string> units;
  std::optional<std::string> description;
  bool operator==(const CommandParam&) const = default;
};

constexpr auto json_describe(const CommandParam*) {
  using json::member;
  using P = CommandParam;
  return json::record<P>("CommandParam", member("index", &P::index), member("label", &P::label),
                         member("units", &P::units), member("description", &P::description));
}

// A MAV_CMD entry the built-in dialect does not have.
struct CustomCommand {
  std::uint16_t value = 0;
  std::string name;  // such as "MAV_CMD_ACME_DROP"
  std::optional<std::string> description;
  bool hasLocation = false;  // parameters 5 to 7 are a place
  // It never has a place, so a mission read back is not checked for its frame.
  bool noLocation = false;
  std::vector<CommandParam> params;  // reserved ones left out
  bool operator==(const CustomCommand&) const = default;
};

constexpr auto json_describe(const CustomCommand*) {
  using json::member;
  using C = CustomCommand;
  return json::record<C>("CustomCommand", member("value", &C::value), member("name", &C::name),
                         member("description", &C::description),
                         member("hasLocation", &C::hasLocation, json::optional_default),
                         member("noLocation", &C::noLocation, json::optional_default),
                         member("params", &C::params, json::optional_default));
}

// One named value of an enum.
struct EnumEntry {
  std::uint64_t value = 0;
  std::string name;
  bool operator==(const EnumEntry&) const = default;
};

constexpr auto json_describe(const EnumEntry*) {
  using json::member;
  return json::record<EnumEntry>("EnumEntry", member("value", &EnumEntry::value), member("name", &EnumEntry::name));
}

// An enum that the messages' fields name.
struct CustomEnum {
  std::string name;
  bool bitmask = false;  // the values are bits that combine
  std::vector<EnumEntry> entries;  // in declared order
  bool operator==(const CustomEnum&) const = default;

  // The text of a value: the entry's name; for a bitmask the names of the
  // entries whose bits are all set, joined by " | ". Absent when none names it.
  std::optional<std::string> label(std::uint64_t value) const;
};

constexpr auto json_describe(const CustomEnum*) {
  using json::member;
  return json::record<CustomEnum>("CustomEnum", member("name", &CustomEnum::name),
                                  member("bitmask", &CustomEnum::bitmask, json::optional_default),
                                  member("entries", &CustomEnum::entries));
}

// Firmware commits whose vehicles use a dialect. Read leniently: null, one
// text or a list of texts; always written as a list.
struct Commits : std::vector<std::string> {
  using std::vector<std::string>::vector;
  bool operator==(const Commits&) const = default;
};

// The dialects whose commits match the commit the vehicle's firmware reports.
struct AutomaticDialects {
  bool operator==(const AutomaticDialects&) const = default;
};
constexpr auto json_describe(const AutomaticDialects*) { return json::record<AutomaticDialects>("Automatic"); }

// These dialects, by id, whatever the vehicle runs; none when empty.
struct ChosenDialects {
  std::vector<std::string> ids;
  bool operator==(const ChosenDialects&) const = default;
};
constexpr auto json_describe(const ChosenDialects*) {
  return json::record<ChosenDialects>("Chosen", json::member("ids", &ChosenDialects::ids));
}

// Which custom dialects apply to a vehicle (those for every vehicle always do);
// automatic by default.
struct DialectChoice : std::variant<AutomaticDialects, ChosenDialects> {
  using Variant = std::variant<AutomaticDialects, ChosenDialects>;
  using Variant::Variant;
  bool operator==(const DialectChoice&) const = default;
};
constexpr auto json_describe(const DialectChoice*) {
  return json::tagged<DialectChoice>("DialectChoice", "type", {"automatic", "chosen"});
}

// A dialect a person added.
struct Dialect {
  std::string id;
  std::string label;
  std::vector<std::string> files;  // the files it was read from
  // Vehicles built from any of these commits use it, unless a person chose
  // other dialects for them.
  Commits commits;
  bool everyVehicle = false;  // every vehicle uses it, whatever was chosen; it only adds messages
  std::vector<CustomMessage> messages;
  std::vector<CustomEnum> enums;
  std::vector<CustomCommand> commands;
  std::uint32_t unchanged = 0;  // messages of the files equal to the built-in ArduPilot dialect, not kept
  std::uint64_t addedAtUs = 0;
  std::uint64_t updatedAtUs = 0;
  std::optional<std::string> profileId;  // removed with that firmware profile, not on its own
  // The commands' place flags were read when it was stored; until then every
  // command's frame is checked when a mission is read back.
  bool placesRead = false;
  bool operator==(const Dialect&) const = default;

  // Whether the dialect applies to a vehicle with that choice and firmware commit.
  bool describes(const DialectChoice& choice, const std::optional<std::string>& commit) const;
};

constexpr auto json_describe(const Dialect*) {
  using json::member;
  using D = Dialect;
  return json::record<D>(
      "Dialect", member("id", &D::id), member("label", &D::label), member("files", &D::files),
      member("commits", &D::commits, json::optional_default),
      member("everyVehicle", &D::everyVehicle, json::optional_default), member("messages", &D::messages),
      member("enums", &D::enums, json::optional_default), member("commands", &D::commands, json::optional_default),
      member("unchanged", &D::unchanged, json::defaulted), member("addedAtUs", &D::addedAtUs),
      member("updatedAtUs", &D::updatedAtUs, json::defaulted), member("profileId", &D::profileId),
      member("placesRead", &D::placesRead, json::optional_default));
}

}  // namespace tesmir_core::domain::dialect

namespace tesmir_core::encoding::json {

template <>
struct Codec<domain::dialect::Commits> {
  static void write(std::string& out, const domain::dialect::Commits& v);
  static bool read(Reader& r, std::uint32_t n, domain::dialect::Commits& v);
  static Value schema(SchemaGen& g);
};

}  // namespace tesmir_core::encoding::json
