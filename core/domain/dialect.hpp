#pragma once
// The per-vehicle choice of custom MAVLink dialects, as the vehicle record
// stores it.

#include <string>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::dialect {

namespace json = tesmir_core::encoding::json;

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

}  // namespace tesmir_core::domain::dialect
