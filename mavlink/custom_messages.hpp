#pragma once
// The operator's dialects as a vehicle uses them: one immutable message set
// per list of dialects, which decodes frames of custom messages into named
// values with enumeration labels and units, and the process-wide binding of
// each vehicle to its set. Kept apart from custom.hpp, which the frame check
// includes, so that the receive path builds without the JSON layer.
//
// The engine task builds the sets and is the only writer of the bindings; the
// inspector and the plugin host read them from their own threads. A set never
// changes after it is built, so a reader uses a fetched set without a lock.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/domain/dialect.hpp"
#include "core/encoding/json.hpp"
#include "mavlink/custom.hpp"

namespace tesmir_mavlink::custom {

namespace json = tesmir_core::encoding::json;
using tesmir_core::domain::dialect::CustomEnum;
using tesmir_core::domain::dialect::CustomField;
using tesmir_core::domain::dialect::CustomMessage;
using tesmir_core::domain::dialect::Dialect;
using tesmir_core::domain::dialect::FieldKind;
using tesmir_core::domain::dialect::MessageChange;

// The decoder's kind of a stored field kind (both list the same eleven kinds
// in the same order).
dialect::Kind kind_of(FieldKind kind);

// Wire order and CRC_EXTRA of a stored message's fields, by the same rules as
// the built-in definitions.
std::vector<const CustomField*> wire(std::span<const CustomField> fields);
std::uint8_t crc_extra(std::string_view name, std::span<const CustomField> fields);

// Bytes a message's payload takes with all its fields, extensions included.
std::size_t payload_size(std::span<const CustomField> fields);

// Makes a stored dialect's CRC_EXTRA values known to the frame check (as
// stored, never recomputed), replacing what the same dialect id contributed
// before.
void publish_checksums(const Dialect& dialect);

// One frame of a custom message, decoded.
struct CustomDecoded {
  std::string name;
  std::string dialect;  // the label of the dialect that defines it
  std::map<std::string, json::Value> fields;
  std::map<std::string, std::string> labels;  // enumeration label of a field's value
  std::map<std::string, std::string> units;
  MessageChange change = MessageChange::New;
  bool operator==(const CustomDecoded&) const = default;
};

// The custom messages and enumerations of a list of dialects, later dialects
// winning by message id, by message name and by enumeration name.
struct Messages {
  // Message id -> (message as stored, label of the dialect that supplied it).
  std::unordered_map<std::uint32_t, std::pair<CustomMessage, std::string>> messages;
  std::unordered_map<std::string, CustomEnum> enums;
  bool operator==(const Messages&) const = default;

  static Messages of(std::vector<Dialect> dialects);

  // Decodes a payload as long as the frame gave it; nothing when the set has
  // no message of that id.
  std::optional<CustomDecoded> decode(std::uint32_t id, std::span<const std::uint8_t> payload) const;
};

// The field values of a payload read with one definition. Missing bytes (cut
// trailing zeros, a sender without the extension fields) read as zero; bytes
// beyond the definition are ignored.
std::map<std::string, json::Value> decode_with(const CustomMessage& message, std::span<const std::uint8_t> payload);

// Binds a vehicle to its message set; a set without messages removes the
// binding instead.
void publish_shared(const std::string& vehicle_id, std::shared_ptr<const Messages> set);

// The set bound to the first of the ids that has one; null when none has.
std::shared_ptr<const Messages> for_vehicle(std::span<const std::string> vehicle_ids);

}  // namespace tesmir_mavlink::custom
