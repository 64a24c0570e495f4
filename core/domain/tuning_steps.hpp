#pragma once
// The guided tuning checklist of ArduPilot controllers: where each step
// stands from the vehicle's parameters, and the starting values proposed from
// the operator's prop size and battery.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/param_reader.hpp"
#include "core/domain/tuning.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::tuning_steps {

namespace json = tesmir_core::encoding::json;
using tuning::Controller;

enum class StepKind : std::uint8_t {
  Prepare,      // starting values before the first flight
  FirstFlight,  // the hover throttle found in the first flight
  Filters,      // the harmonic notch filter
  Tune,         // the rate-loop gains
  Feel,         // the pilot-feel settings
};

constexpr auto json_describe(const StepKind*) {
  using K = StepKind;
  using W = json::Word<K>;
  return json::enumeration<K>("StepKind", {W{K::Prepare, "prepare"}, W{K::FirstFlight, "first-flight"},
                                           W{K::Filters, "filters"}, W{K::Tune, "tune"}, W{K::Feel, "feel"}});
}

// One checklist step's state.
struct Reading {
  std::string why;                 // the sentence shown for the step
  std::vector<std::string> names;  // the parameters it is about
  bool done = false;
  StepKind step = StepKind::Prepare;
  bool operator==(const Reading&) const = default;
};

// One proposed starting value.
struct Proposal {
  std::string name;
  std::string why;  // how the value was found
  double value = 0;
  bool operator==(const Proposal&) const = default;
};

enum class Chemistry : std::uint8_t { Lipo, LipoHv, LiIon };

constexpr auto json_describe(const Chemistry*) {
  using C = Chemistry;
  using W = json::Word<C>;
  return json::enumeration<C>("Chemistry", {W{C::Lipo, "lipo"}, W{C::LipoHv, "lipo-hv"}, W{C::LiIon, "li-ion"}});
}

// The operator's answers.
struct Answers {
  double propInches = 10;
  std::uint32_t cells = 4;
  Chemistry chemistry = Chemistry::Lipo;
};

// The checklist of a controller: empty for PX4; for a plane airspeed, tune
// and feel; for a multicopter prepare, first flight, filters, tune and feel.
// `values` gives the vehicle's current values, `defaults` the known defaults.
std::vector<Reading> steps(const tuning::Resolved& controller, const ParamReader& values,
                           const ParamReader& defaults);

// The starting values for an ArduPilot multicopter controller, only of the
// parameters `has` says the vehicle has; nothing for a plane.
std::vector<Proposal> prepare(Controller c, const Answers& answers, const std::function<bool(std::string_view)>& has);

}  // namespace tesmir_core::domain::tuning_steps
