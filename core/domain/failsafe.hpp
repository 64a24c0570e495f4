#pragma once

// Explains to the operator what a vehicle will do when Tesmir stops its
// ground-station heartbeat after supervision is lost, and warns when that
// failsafe is off or will never fire.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/domain/modes.hpp"
#include "core/domain/param_reader.hpp"

namespace tesmir_core::domain::failsafe {

struct Explanation {
  std::string plan;                    // always given, a whole sentence
  std::optional<std::string> warning;  // without a closing full stop
  bool operator==(const Explanation&) const = default;
};

// `family` is px4 for a PX4 autopilot, otherwise the family of the vehicle
// type; `grace_s` is how long Tesmir keeps its heartbeat going after
// supervision is lost; `own_system_id` is Tesmir's ground-station system id.
// Parameters are read only through `param`.
Explanation describe(std::optional<modes::Family> family, std::string_view vehicle_name, std::uint32_t grace_s,
                     std::uint8_t own_system_id, const ParamReader& param);

}  // namespace tesmir_core::domain::failsafe
