#pragma once
// Calculated telemetry values: items an operator works out from other
// telemetry with a formula, added under their key to every vehicle's
// telemetry; and the check every operator update runs over a new list.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/telemetry.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::calculated {

namespace json = tesmir_core::encoding::json;
using telemetry::Unit;

struct CalculatedItem {
  // "custom." and 1 to 40 of [a-z0-9_], ending as the unit's keys end.
  std::string key;
  std::string label;
  std::string formula;
  Unit unit = Unit::None;
  // A unit of the operator's own, shown as written; only with none or count.
  std::optional<std::string> unitText;
  std::optional<std::uint8_t> decimals;
  bool operator==(const CalculatedItem&) const = default;
};
constexpr auto json_describe(const CalculatedItem*) {
  using json::member;
  using C = CalculatedItem;
  return json::record<C>("CalculatedItem", member("key", &C::key), member("label", &C::label),
                         member("formula", &C::formula), member("unit", &C::unit), member("unitText", &C::unitText),
                         member("decimals", &C::decimals));
}

// The cleaned list (labels, formulas and unit texts trimmed), or the
// sentence of the first fault.
std::expected<std::vector<CalculatedItem>, std::string> clean_calculated(const std::vector<CalculatedItem>& items);

}  // namespace tesmir_core::domain::calculated
