#pragma once
// An ArduSub gripper: what the operator said about it, and the check of the
// vehicle's parameters that tells how it is wired or what to change.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::gripper {

namespace json = tesmir_core::encoding::json;

// The end of the output's range that opens the claw.
enum class GripperEnd : std::uint8_t { Max, Min };

constexpr auto json_describe(const GripperEnd*) {
  using W = json::Word<GripperEnd>;
  return json::enumeration<GripperEnd>("GripperEnd", {W{GripperEnd::Max, "max"}, W{GripperEnd::Min, "min"}});
}

// What the operator said: the actuator (1 to 6) and which end opens. Other
// actuator numbers are stored as given; the wiring check refuses them.
struct GripperSetup {
  std::uint8_t actuator = 0;
  GripperEnd opensAt = GripperEnd::Max;
  bool operator==(const GripperSetup&) const = default;
};

constexpr auto json_describe(const GripperSetup*) {
  using json::member;
  return json::record<GripperSetup>("GripperSetup", member("actuator", &GripperSetup::actuator),
                                    member("opensAt", &GripperSetup::opensAt));
}

// The gripper as the vehicle's parameters wire it now.
struct GripperWiring {
  std::uint16_t minUs = 0;  // SERVOn_MIN, rounded
  std::uint16_t maxUs = 0;  // SERVOn_MAX, rounded
  std::uint8_t actuator = 0;
  std::uint8_t output = 0;       // servo output 1..16
  std::uint8_t openButton = 0;   // BTNn_FUNCTION slot 0..31
  std::uint8_t closeButton = 0;  // BTNn_FUNCTION slot 0..31
  GripperEnd opensAt = GripperEnd::Max;
  bool operator==(const GripperWiring&) const = default;
};

// The reasons a gripper cannot be used.
struct NotASubmarine {
  bool operator==(const NotASubmarine&) const = default;
};
struct ParametersNotRead {
  bool operator==(const ParametersNotRead&) const = default;
};
struct NoActuatorFunctions {
  bool operator==(const NoActuatorFunctions&) const = default;
};
struct NoActuatorChosen {
  bool operator==(const NoActuatorChosen&) const = default;
};
struct NoOutput {
  bool operator==(const NoOutput&) const = default;
};
struct SeveralOutputs {
  std::vector<std::uint8_t> outputs;
  bool operator==(const SeveralOutputs&) const = default;
};
struct NoButton {
  GripperEnd end = GripperEnd::Max;
  bool operator==(const NoButton&) const = default;
};
struct BadLimits {
  bool operator==(const BadLimits&) const = default;
};

struct GripperProblem : std::variant<NotASubmarine, ParametersNotRead, NoActuatorFunctions, NoActuatorChosen, NoOutput,
                                     SeveralOutputs, NoButton, BadLimits> {
  using Variant = std::variant<NotASubmarine, ParametersNotRead, NoActuatorFunctions, NoActuatorChosen, NoOutput,
                               SeveralOutputs, NoButton, BadLimits>;
  using Variant::Variant;
  bool operator==(const GripperProblem&) const = default;

  // The operator's sentence, without a closing full stop. Sentences that name
  // the actuator take it from the setup, actuator 1 without one.
  std::string message(const std::optional<GripperSetup>& setup) const;
};

// The vehicle's current value of a parameter, absent when it has not reported it.
using ParamReader = std::function<std::optional<double>(std::string_view name)>;

// Checks the vehicle's parameters against the setup: the wiring, or the
// problems (never empty) in the order found.
std::expected<GripperWiring, std::vector<GripperProblem>> wiring(const GripperSetup& setup, const ParamReader& param);

}  // namespace tesmir_core::domain::gripper
