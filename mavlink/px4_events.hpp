#pragma once
// PX4 tells why it can or cannot arm through the events protocol: EVENT
// messages that carry only an id and packed argument bytes. Their meaning is
// in PX4's events metadata, carried here as a built-in catalogue of the
// arming-check and health events. `Events` collects one vehicle's events,
// assembles each complete arming-check report (asking again for events it
// missed) and `Report::for_mode` picks the checks that matter in a flight mode.

#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::px4_events {

// An enumeration of the events metadata.
struct Enum {
  std::string type;                              // the underlying integer type, as "uint32_t"
  std::map<std::uint64_t, std::string> entries;  // value -> text, ascending
  bool bitfield = false;                         // the value is a set of flag bits
  bool operator==(const Enum&) const = default;
};

// What one event id means.
struct Definition {
  std::string message;                 // template with {N} and {N:.P unit} placeholders
  std::string description;             // may be empty
  std::vector<std::string> arguments;  // basic type names or enum names
  bool operator==(const Definition&) const = default;
};

struct Catalogue {
  std::unordered_map<std::string, Enum> enums;
  std::unordered_map<std::uint32_t, Definition> events;
  bool operator==(const Catalogue&) const = default;
};

// Reads a catalogue document: {"enums": {name: {type, bitfield, entries}},
// "events": {id: {message, description, arguments}}}; other members are
// skipped. The error is a sentence naming what is wrong.
std::expected<Catalogue, std::string> parse_catalogue(std::string_view document);

// The built-in catalogue document and the name it is known by in messages.
extern const std::string_view CATALOGUE_DOCUMENT;
extern const std::string_view CATALOGUE_FILE;

// The built-in catalogue, parsed once on first use and read-only afterwards.
// A built-in catalogue that does not parse is a build fault: the program stops
// with a message naming the file and the error.
struct BuiltInCatalogue {
  const Catalogue& operator*() const;
  const Catalogue* operator->() const { return &**this; }
};
inline constexpr BuiltInCatalogue CATALOGUE{};

// Event ids with a fixed role.
inline constexpr std::uint32_t HEALTH_SUMMARY = 18691879;        // commander_health_summary
inline constexpr std::uint32_t ARMING_CHECK_SUMMARY = 27825120;  // commander_arming_check_summary

// One decoded argument value.
struct Value : std::variant<std::int64_t, float> {
  using Variant = std::variant<std::int64_t, float>;
  using Variant::Variant;
  bool operator==(const Value&) const = default;
};

struct Argument {
  std::optional<Value> value;      // absent for an unknown type or one past the 40 bytes
  const Enum* enumeration = nullptr;  // into the catalogue, for display
  bool operator==(const Argument&) const = default;
};

// The definition's arguments read back to back, little-endian, from the
// argument bytes.
std::vector<Argument> values(const Catalogue& catalogue, const Definition& definition,
                             std::span<const std::uint8_t, 40> bytes);

// The message template with its placeholders replaced by argument texts.
std::string fill(std::string_view message, std::span<const Argument> arguments);

// The value, a space and the unit; the value alone when the unit is empty.
std::string with_unit(std::string_view value, std::string_view unit);

struct Check {
  std::string message;
  std::string description;
  std::uint32_t modes = 0;  // navigation mode groups the check applies to
  bool blocks = false;
  std::uint8_t level = 0;   // 0 emergency ... 3 error, 4 warning ... 7 debug
  bool operator==(const Check&) const = default;
};

// A check read from one event through the catalogue.
Check check(const Catalogue& catalogue, const decode::Event& event);

enum class CanArm : std::uint8_t { No, Yes, Unknown };

struct ArmingChecks {
  std::vector<Check> checks;
  std::optional<std::string> mode;
  CanArm can_arm = CanArm::Unknown;
  bool operator==(const ArmingChecks&) const = default;
};

struct Report {
  std::vector<Check> checks;  // in sending order
  std::uint32_t can_arm = 0;  // navigation mode groups in which the vehicle can arm

  // The checks that matter in a PX4 custom mode (main mode in bits 16-23,
  // sub mode in bits 24-31), most severe first.
  ArmingChecks for_mode(std::uint32_t custom_mode, std::optional<std::string> mode_name) const;

  bool operator==(const Report&) const = default;
};

// The navigation mode group bit of a PX4 custom mode; nothing for a mode
// without one.
std::optional<std::uint8_t> mode_group(std::uint32_t custom_mode);

// A range of sequence numbers to ask for again with REQUEST_EVENT.
struct Missing {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  bool operator==(const Missing&) const = default;
};

struct Nothing {
  bool operator==(const Nothing&) const = default;
};

struct EventResult : std::variant<Nothing, Report, Missing> {
  using Variant = std::variant<Nothing, Report, Missing>;
  using Variant::Variant;
  bool operator==(const EventResult&) const = default;
};

// One PX4 vehicle's events.
struct Events {
  static constexpr std::size_t kept = 64;

  std::deque<decode::Event> recent;     // oldest first, at most `kept`
  std::optional<std::uint16_t> pending;  // a health summary whose report is not complete yet

  EventResult event(std::uint16_t sequence, std::uint32_t id, std::uint8_t log_levels,
                    std::span<const std::uint8_t, 40> arguments);

  // The report that ends at the health summary with this sequence number, or
  // the range of events to ask for before it can be assembled.
  std::variant<Report, Missing> report(std::uint16_t sequence) const;

  bool operator==(const Events&) const = default;
};

}  // namespace tesmir_mavlink::px4_events
