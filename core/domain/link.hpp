#pragma once
// Configured links: the transport each one opens (or the simulated vehicle it
// runs), its policy, topology and status, and the state of a simulated
// vehicle's take-off, pause, scenery contact and injected faults.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/link_failure.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::link {

namespace json = encoding::json;

// ---------------------------------------------------------------------------
// Simulated vehicles: what they are and carry, their faults, take-off and
// scenery contact.

enum class SimVehicle : std::uint8_t { Plane, Multicopter, Vtol, Rover, Boat, Submarine, Airship, Jet };

constexpr auto json_describe(const SimVehicle*) {
  using V = SimVehicle;
  using W = json::Word<V>;
  return json::enumeration<V>("SimVehicle", {W{V::Plane, "plane"}, W{V::Multicopter, "multicopter"},
                                             W{V::Vtol, "vtol"}, W{V::Rover, "rover"}, W{V::Boat, "boat"},
                                             W{V::Submarine, "submarine"}, W{V::Airship, "airship"},
                                             W{V::Jet, "jet"}});
}

enum class SimAutopilot : std::uint8_t { Ardupilot, Px4 };

constexpr auto json_describe(const SimAutopilot*) {
  using W = json::Word<SimAutopilot>;
  return json::enumeration<SimAutopilot>("SimAutopilot",
                                         {W{SimAutopilot::Ardupilot, "ardupilot"}, W{SimAutopilot::Px4, "px4"}});
}

// A gimbal (with its camera) that the ArduPilot simulator plays itself.
enum class ArdupilotGimbal : std::uint8_t { Viewpro, AvtCm62 };

constexpr auto json_describe(const ArdupilotGimbal*) {
  using W = json::Word<ArdupilotGimbal>;
  return json::enumeration<ArdupilotGimbal>(
      "ArdupilotGimbal", {W{ArdupilotGimbal::Viewpro, "viewpro"}, W{ArdupilotGimbal::AvtCm62, "avt-cm62"}});
}

// What kind of camera and gimbal a simulation's payload is.
enum class PayloadProfile : std::uint8_t { StreamOnly, PhotoVideo, Integrated, ThermalTracking };

constexpr auto json_describe(const PayloadProfile*) {
  using P = PayloadProfile;
  using W = json::Word<P>;
  return json::enumeration<P>("PayloadProfile",
                              {W{P::StreamOnly, "stream-only"}, W{P::PhotoVideo, "photo-video"},
                               W{P::Integrated, "integrated"}, W{P::ThermalTracking, "thermal-tracking"}});
}

// Declaration order is the order in which a link keeps its faults.
enum class SimFaultKind : std::uint8_t {
  CameraSilent,
  GimbalSilent,
  CardFull,
  CommandRefused,
  CommandInProgress,
  GimbalError,
  AutopilotHolds,
};

constexpr auto json_describe(const SimFaultKind*) {
  using F = SimFaultKind;
  using W = json::Word<F>;
  return json::enumeration<F>(
      "SimFaultKind", {W{F::CameraSilent, "camera-silent"}, W{F::GimbalSilent, "gimbal-silent"},
                       W{F::CardFull, "card-full"}, W{F::CommandRefused, "command-refused"},
                       W{F::CommandInProgress, "command-in-progress"}, W{F::GimbalError, "gimbal-error"},
                       W{F::AutopilotHolds, "autopilot-holds"}});
}

// One fault switched on in a simulated vehicle's camera or gimbal.
struct SimFault {
  SimFaultKind kind = SimFaultKind::CameraSilent;
  // The MAV_CMD number a command-refused or command-in-progress fault is about.
  std::optional<std::uint16_t> command;
  bool operator==(const SimFault&) const = default;
};

constexpr auto json_describe(const SimFault*) {
  using json::member;
  return json::record<SimFault>("SimFault", member("kind", &SimFault::kind), member("command", &SimFault::command));
}

enum class LaunchStage : std::uint8_t { Restoring, Climbing, Flying, Failed };

constexpr auto json_describe(const LaunchStage*) {
  using S = LaunchStage;
  using W = json::Word<S>;
  return json::enumeration<S>("LaunchStage", {W{S::Restoring, "restoring"}, W{S::Climbing, "climbing"},
                                              W{S::Flying, "flying"}, W{S::Failed, "failed"}});
}

// The take-off that a simulation start runs for a vehicle started in the air.
struct Launch {
  LaunchStage stage = LaunchStage::Restoring;
  std::optional<std::string> detail;  // why it failed
  bool operator==(const Launch&) const = default;
};

constexpr auto json_describe(const Launch*) {
  using json::member;
  return json::record<Launch>("Launch", member("stage", &Launch::stage), member("detail", &Launch::detail));
}

// Where a simulated vehicle touched the 3D scenery, in degrees times 10^7.
struct SceneryHit {
  std::int32_t latitudeE7 = 0;
  std::int32_t longitudeE7 = 0;
  bool operator==(const SceneryHit&) const = default;
};

constexpr auto json_describe(const SceneryHit*) {
  using json::member;
  return json::record<SceneryHit>("SceneryHit", member("latitudeE7", &SceneryHit::latitudeE7),
                                  member("longitudeE7", &SceneryHit::longitudeE7));
}

}  // namespace tesmir_core::domain::link
