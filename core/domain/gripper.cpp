#include "core/domain/gripper.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace tesmir_core::domain::gripper {

namespace {

struct Momentaries {
  std::uint32_t min;
  std::uint32_t max;
};

// BTNn_FUNCTION values of each actuator's momentary minimum and maximum.
constexpr std::array<Momentaries, 6> kMomentaries{{{76, 77}, {80, 81}, {84, 85}, {117, 118}, {126, 127}, {135, 136}}};

// ArduSub's output function for an actuator is 183 + actuator.
constexpr std::uint32_t kActuatorOutputBase = 183;
constexpr int kOutputs = 16;
constexpr int kButtonSlots = 32;

GripperEnd other(GripperEnd e) { return e == GripperEnd::Max ? GripperEnd::Min : GripperEnd::Max; }

bool equals(const std::optional<double>& v, std::uint32_t wanted) {
  return v.has_value() && *v == static_cast<double>(wanted);
}

std::optional<std::uint8_t> first_slot(const ParamReader& param, std::uint32_t function) {
  for (int n = 0; n < kButtonSlots; ++n)
    if (equals(param(fmt::format("BTN{}_FUNCTION", n)), function)) return static_cast<std::uint8_t>(n);
  return std::nullopt;
}

// A servo limit in microseconds: finite and 500..2500 before rounding.
std::optional<std::uint16_t> servo_limit(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v) || *v < 500.0 || *v > 2500.0) return std::nullopt;
  return static_cast<std::uint16_t>(std::round(*v));
}

// The BTNn_FUNCTION value of an actuator's momentary at one end; 0 when the
// actuator is not 1 to 6.
std::uint32_t momentary_function(unsigned actuator, GripperEnd end) {
  if (actuator < 1 || actuator > 6) return 0;
  const Momentaries& m = kMomentaries[actuator - 1];
  return end == GripperEnd::Min ? m.min : m.max;
}

}  // namespace

std::expected<GripperWiring, std::vector<GripperProblem>> wiring(const GripperSetup& setup, const ParamReader& param) {
  const std::uint8_t n = setup.actuator;
  if (n < 1 || n > 6) return std::unexpected(std::vector<GripperProblem>{NoActuatorChosen{}});
  if (!param("ACTUATOR1_INC")) return std::unexpected(std::vector<GripperProblem>{NoActuatorFunctions{}});

  std::vector<GripperProblem> problems;

  std::vector<std::uint8_t> outputs;
  for (int o = 1; o <= kOutputs; ++o)
    if (equals(param(fmt::format("SERVO{}_FUNCTION", o)), kActuatorOutputBase + n))
      outputs.push_back(static_cast<std::uint8_t>(o));
  if (outputs.empty())
    problems.emplace_back(NoOutput{});
  else if (outputs.size() > 1)
    problems.emplace_back(SeveralOutputs{outputs});

  const auto open = first_slot(param, momentary_function(n, setup.opensAt));
  const auto close = first_slot(param, momentary_function(n, other(setup.opensAt)));
  if (!open) problems.emplace_back(NoButton{setup.opensAt});
  if (!close) problems.emplace_back(NoButton{other(setup.opensAt)});

  std::optional<std::uint16_t> min_us;
  std::optional<std::uint16_t> max_us;
  if (outputs.size() == 1) {
    min_us = servo_limit(param(fmt::format("SERVO{}_MIN", outputs[0])));
    max_us = servo_limit(param(fmt::format("SERVO{}_MAX", outputs[0])));
    if (!min_us || !max_us || *min_us >= *max_us) problems.emplace_back(BadLimits{});
  }

  if (!problems.empty()) return std::unexpected(std::move(problems));
  return GripperWiring{*min_us, *max_us, n, outputs[0], *open, *close, setup.opensAt};
}

std::string GripperProblem::message(const std::optional<GripperSetup>& setup) const {
  const unsigned n = setup ? setup->actuator : 1;
  struct Say {
    unsigned n;
    std::string operator()(const NotASubmarine&) const { return "Gripper control is for ArduSub vehicles"; }
    std::string operator()(const ParametersNotRead&) const { return "Read the vehicle's parameters first"; }
    std::string operator()(const NoActuatorFunctions&) const {
      return "This ArduSub has no actuator functions (no ACTUATOR1_INC). Update ArduSub to 4.7 or later. Tesmir "
             "does not drive the older fixed servo buttons";
    }
    std::string operator()(const NoActuatorChosen&) const { return "Choose Actuator 1 to 6"; }
    std::string operator()(const NoOutput&) const {
      return fmt::format("No output is set to Actuator {} (SERVOn_FUNCTION {})", n, kActuatorOutputBase + n);
    }
    std::string operator()(const SeveralOutputs& p) const {
      std::string list;
      for (auto o : p.outputs) {
        if (!list.empty()) list += ", ";
        list += fmt::format("SERVO{}", o);
      }
      return fmt::format("Actuator {} is on more than one output ({}). Keep one", n, list);
    }
    std::string operator()(const NoButton& p) const {
      return fmt::format("No joystick button slot is set to Actuator {}'s momentary {} (BTNn_FUNCTION {})", n,
                         p.end == GripperEnd::Min ? "minimum" : "maximum", momentary_function(n, p.end));
    }
    std::string operator()(const BadLimits&) const {
      return "The output's SERVOn_MIN and SERVOn_MAX are missing or out of order";
    }
  };
  return std::visit(Say{n}, static_cast<const Variant&>(*this));
}

}  // namespace tesmir_core::domain::gripper
