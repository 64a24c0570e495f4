#pragma once
// The vocabulary of tuning: which attitude controllers a vehicle's firmware
// has, which parameters hold each controller's gains, and which set how the
// vehicle feels to the pilot.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/param_reader.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::tuning {

namespace json = tesmir_core::encoding::json;

enum class Controller : std::uint8_t {
  Copter,  // the multicopter attitude controller
  Hover,   // a VTOL plane's multicopter controller (QuadPlane "Q_A_", PX4 "MC_")
  Plane,   // the fixed-wing attitude controller
};

constexpr auto json_describe(const Controller*) {
  using W = json::Word<Controller>;
  return json::enumeration<Controller>(
      "Controller", {W{Controller::Copter, "copter"}, W{Controller::Hover, "hover"}, W{Controller::Plane, "plane"}});
}

enum class Axis : std::uint8_t { Roll, Pitch, Yaw };

constexpr auto json_describe(const Axis*) {
  using W = json::Word<Axis>;
  return json::enumeration<Axis>("Axis", {W{Axis::Roll, "roll"}, W{Axis::Pitch, "pitch"}, W{Axis::Yaw, "yaw"}});
}

inline constexpr Axis kAxes[] = {Axis::Roll, Axis::Pitch, Axis::Yaw};

// The gains of a rate loop.
enum class Term : std::uint8_t {
  P,
  I,
  D,
  FF,    // feed-forward
  IMAX,  // integrator limit
  FLTT,  // target filter
  FLTD,  // derivative filter
  FLTE,  // error filter
};

constexpr auto json_describe(const Term*) {
  using W = json::Word<Term>;
  return json::enumeration<Term>("Term", {W{Term::P, "p"}, W{Term::I, "i"}, W{Term::D, "d"}, W{Term::FF, "ff"},
                                          W{Term::IMAX, "imax"}, W{Term::FLTT, "fltt"}, W{Term::FLTD, "fltd"},
                                          W{Term::FLTE, "flte"}});
}

inline constexpr Term kTerms[] = {Term::P,    Term::I,    Term::D,    Term::FF,
                                  Term::IMAX, Term::FLTT, Term::FLTD, Term::FLTE};

// Pilot-feel settings: the first seven belong to multicopter controllers,
// the rest to fixed-wing ones.
enum class Feel : std::uint8_t {
  Responsiveness,  // how quickly the attitude follows the sticks
  MaxLean,
  MaxRollRate,
  MaxPitchRate,
  MaxYawRate,
  ClimbSpeed,
  DescentSpeed,
  RollLimit,       // bank angle limit
  PitchUpLimit,
  PitchDownLimit,
  RollResponse,    // roll time constant
  PitchResponse,   // pitch time constant
};

constexpr auto json_describe(const Feel*) {
  using F = Feel;
  using W = json::Word<F>;
  return json::enumeration<F>(
      "Feel", {W{F::Responsiveness, "responsiveness"}, W{F::MaxLean, "max-lean"},
               W{F::MaxRollRate, "max-roll-rate"}, W{F::MaxPitchRate, "max-pitch-rate"},
               W{F::MaxYawRate, "max-yaw-rate"}, W{F::ClimbSpeed, "climb-speed"},
               W{F::DescentSpeed, "descent-speed"}, W{F::RollLimit, "roll-limit"},
               W{F::PitchUpLimit, "pitch-up-limit"}, W{F::PitchDownLimit, "pitch-down-limit"},
               W{F::RollResponse, "roll-response"}, W{F::PitchResponse, "pitch-response"}});
}

// Why a vehicle cannot be tuned; `controllers` gives the first three, the
// engine the last when it has no parameter values yet.
enum class Refusal : std::uint8_t { Autopilot, Helicopter, VehicleType, NotRead };

constexpr auto json_describe(const Refusal*) {
  using R = Refusal;
  using W = json::Word<R>;
  return json::enumeration<R>("Refusal", {W{R::Autopilot, "autopilot"}, W{R::Helicopter, "helicopter"},
                                          W{R::VehicleType, "vehicle-type"}, W{R::NotRead, "not-read"}});
}

// One element of a controller the vehicle really has, with the parameter
// name found on the vehicle.
template <class T>
struct Filled {
  std::string name;
  T item{};
  bool operator==(const Filled&) const = default;
};

// One axis's rate loop as the vehicle has it: only terms whose parameter exists.
struct Rate {
  std::vector<Filled<Term>> terms;  // in term order
  Axis axis = Axis::Roll;
  bool operator==(const Rate&) const = default;
};

// One controller resolved against a vehicle's parameters; never empty.
struct Resolved {
  std::vector<Filled<Feel>> feel;   // in feel-table order
  std::vector<Rate> rates;          // roll, pitch, yaw; axes without terms left out
  std::vector<Filled<Axis>> angles;  // angle-loop P, in axis order
  bool px4 = false;
  Controller controller = Controller::Copter;
  bool operator==(const Resolved&) const = default;

  // Every parameter name it holds: the feel names, each rate's terms, then
  // the angle names.
  std::vector<std::string_view> names() const;
};

// The controllers of a vehicle and its autopilot family.
struct Controllers {
  bool px4 = false;
  std::vector<Controller> list;
  bool operator==(const Controllers&) const = default;
};

// The controllers of a vehicle from its autopilot word as the vehicle record
// holds it ("Ardupilotmega", "Px4") and its vehicle-type word ("Quadrotor",
// "VtolTiltrotor"...), both compared exactly.
std::expected<Controllers, Refusal> controllers(std::string_view autopilot, std::string_view vehicle_type);

// The rate-loop parameter name of one gain, or nothing where the firmware
// has no such parameter.
std::optional<std::string> rate(Controller c, bool px4, Axis axis, Term term);

// The angle-loop P parameter name of one axis, or nothing.
std::optional<std::string> angle(Controller c, bool px4, Axis axis);

// The candidate names of one feel setting for a controller, the preferred
// first; empty where the controller has no such setting.
std::vector<std::string_view> feel_names(Controller c, bool px4, Feel feel);

// The controller as the vehicle has it (a name counts when `values` gives a
// value for it); nothing when it has none of its parameters.
std::optional<Resolved> resolve(Controller c, bool px4, const ParamReader& values);

}  // namespace tesmir_core::domain::tuning
