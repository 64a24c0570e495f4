#pragma once
// MAVLink messages by name for plugins: the messages of the built-in
// ArduPilot dialect and of every dialect a plugin registered, encoded from and
// decoded into JSON field values. One registry for the whole process: the
// plugin host writes it, the data plane, the session, the inspector and the
// recorded-telemetry decoder read it from their own threads.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/dialect.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_mavlink::named {

namespace json = tesmir_core::encoding::json;
using tesmir_core::domain::dialect::CustomField;

// One message definition.
struct Definition {
  std::string name;
  std::uint32_t id = 0;
  std::vector<CustomField> fields;  // declaration order, extension fields marked
  std::uint8_t crc_extra = 0;
  std::optional<std::string> description;
  std::string dialect;  // "ardupilotmega" for the built-in messages, "vendor" for a plugin's
  bool operator==(const Definition&) const = default;
};

// A message's payload at its full length, ready for `frame`.
struct Encoded {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> payload;
  std::uint8_t crc_extra = 0;
  bool operator==(const Encoded&) const = default;
};

struct NamedMessage {
  std::string name;
  json::Object fields;  // by field name
  bool operator==(const NamedMessage&) const = default;
};

// The messages of a plugin's dialect XML, or the refusal.
std::expected<std::vector<Definition>, std::string> parse_dialect(std::string_view xml);

// Whether a plugin may register these messages: no id or name of the built-in
// dialect or of another plugin's, none twice.
std::expected<void, std::string> check(std::string_view plugin_id, std::span<const Definition> definitions);

// Checks the dialect and, when it passes, replaces whatever the plugin
// registered before; nothing changes when it does not.
std::expected<void, std::string> register_dialect(const std::string& plugin_id, std::vector<Definition> definitions);

// Removes every message the plugin registered.
void unregister(std::string_view plugin_id);

// A message's id, built-in messages first.
std::optional<std::uint32_t> id_of(std::string_view name);

// A message's payload from JSON field values; a field the values leave out is zero.
std::expected<Encoded, std::string> encode(std::string_view name, const json::Object& values);

// One unsigned MAVLink 2 frame of an encoded message.
std::vector<std::uint8_t> frame(const Encoded& message, std::uint8_t system_id, std::uint8_t component_id,
                                std::uint8_t sequence);

// A payload's name and field values; nothing when no dialect knows the id.
std::optional<NamedMessage> decode(std::uint32_t id, std::span<const std::uint8_t> payload);

// One field's value from its bytes, and one field's bytes (appended to `out`)
// from its value; `write_scalar` writes one element. The refusals name the
// reason only.
json::Value read(const CustomField& field, std::span<const std::uint8_t> bytes);
std::expected<void, std::string> write(std::vector<std::uint8_t>& out, const CustomField& field, const json::Value& value);
std::expected<void, std::string> write_scalar(std::vector<std::uint8_t>& out,
                                              tesmir_core::domain::dialect::FieldKind kind, const json::Value& value);

}  // namespace tesmir_mavlink::named
