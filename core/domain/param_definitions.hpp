#pragma once
// The per-vehicle choice of parameter-definition sets, as the vehicle record
// stores it.

#include <string>
#include <variant>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::param_definitions {

namespace json = tesmir_core::encoding::json;

// Chosen from what the vehicle runs.
struct AutomaticSet {
  bool operator==(const AutomaticSet&) const = default;
};
constexpr auto json_describe(const AutomaticSet*) { return json::record<AutomaticSet>("Automatic"); }

// This set, by id, whatever the vehicle runs.
struct SetById {
  std::string id;
  bool operator==(const SetById&) const = default;
};
constexpr auto json_describe(const SetById*) {
  return json::record<SetById>("Set", json::member("id", &SetById::id));
}

// No set of this kind.
struct NoSet {
  bool operator==(const NoSet&) const = default;
};
constexpr auto json_describe(const NoSet*) { return json::record<NoSet>("None"); }

// Which set of one kind describes a vehicle; automatic by default.
struct SetChoice : std::variant<AutomaticSet, SetById, NoSet> {
  using Variant = std::variant<AutomaticSet, SetById, NoSet>;
  using Variant::Variant;
  bool operator==(const SetChoice&) const = default;
};
constexpr auto json_describe(const SetChoice*) {
  return json::tagged<SetChoice>("SetChoice", "type", {"automatic", "set", "none"});
}

// The sets chosen for one vehicle; a kind left out is automatic.
struct DefinitionsChoice {
  SetChoice ardupilot;
  SetChoice own;
  bool operator==(const DefinitionsChoice&) const = default;
};
constexpr auto json_describe(const DefinitionsChoice*) {
  using json::member;
  return json::record<DefinitionsChoice>("DefinitionsChoice",
                                         member("ardupilot", &DefinitionsChoice::ardupilot, json::optional_default),
                                         member("own", &DefinitionsChoice::own, json::optional_default));
}

}  // namespace tesmir_core::domain::param_definitions
