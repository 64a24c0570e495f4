#pragma once
// MAVLink gimbal records: what the system knows of one gimbal of a vehicle,
// and the actions a gimbal can be given. Plain values with their JSON forms;
// what an action does belongs to the gimbal protocol.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::gimbal {

namespace json = encoding::json;

// Angle limits the gimbal reports, in degrees; a limit it did not report is absent.
struct GimbalLimits {
  std::optional<float> rollMinDeg;
  std::optional<float> rollMaxDeg;
  std::optional<float> pitchMinDeg;
  std::optional<float> pitchMaxDeg;
  std::optional<float> yawMinDeg;
  std::optional<float> yawMaxDeg;
  bool operator==(const GimbalLimits&) const = default;
};
constexpr auto json_describe(const GimbalLimits*) {
  using json::member;
  using L = GimbalLimits;
  return json::record<L>("GimbalLimits", member("rollMinDeg", &L::rollMinDeg), member("rollMaxDeg", &L::rollMaxDeg),
                         member("pitchMinDeg", &L::pitchMinDeg), member("pitchMaxDeg", &L::pitchMaxDeg),
                         member("yawMinDeg", &L::yawMinDeg), member("yawMaxDeg", &L::yawMaxDeg));
}

// A MAVLink system and component in control of a gimbal.
struct GimbalController {
  std::uint8_t systemId = 0;
  std::uint8_t componentId = 0;
  bool operator==(const GimbalController&) const = default;
};
constexpr auto json_describe(const GimbalController*) {
  using json::member;
  return json::record<GimbalController>("GimbalController", member("systemId", &GimbalController::systemId),
                                        member("componentId", &GimbalController::componentId));
}

// Who holds a gimbal, as the engine judges it.
enum class GimbalHolder : std::uint8_t { Unknown, NoOne, Tesmir, Autopilot, Mission, Other };
constexpr auto json_describe(const GimbalHolder*) {
  using H = GimbalHolder;
  using W = json::Word<H>;
  return json::enumeration<H>("GimbalHolder", {W{H::Unknown, "unknown"}, W{H::NoOne, "no-one"}, W{H::Tesmir, "tesmir"},
                                               W{H::Autopilot, "autopilot"}, W{H::Mission, "mission"},
                                               W{H::Other, "other"}});
}

// One gimbal of one vehicle.
struct Gimbal {
  std::string id;  // "{vehicleId}/{componentId}/{deviceId}"
  std::string vehicleId;
  std::uint8_t componentId = 0;  // the gimbal manager that announced it
  std::uint8_t deviceId = 0;
  std::optional<std::uint8_t> deviceComponentId;
  std::optional<std::uint64_t> deviceSilentSinceUs;
  bool present = false;
  std::uint32_t capabilities = 0;
  GimbalLimits limits;
  std::optional<GimbalController> primary;
  std::optional<GimbalController> secondary;
  GimbalHolder holder = GimbalHolder::Unknown;
  std::optional<bool> yawLocked;
  bool retracted = false;
  bool neutral = false;
  std::uint32_t failureFlags = 0;
  std::uint64_t version = 0;
  bool operator==(const Gimbal&) const = default;
};
constexpr auto json_describe(const Gimbal*) {
  using json::member;
  using G = Gimbal;
  return json::record<G>(
      "Gimbal", member("id", &G::id), member("vehicleId", &G::vehicleId), member("componentId", &G::componentId),
      member("deviceId", &G::deviceId), member("deviceComponentId", &G::deviceComponentId),
      member("deviceSilentSinceUs", &G::deviceSilentSinceUs), member("present", &G::present),
      member("capabilities", &G::capabilities), member("limits", &G::limits), member("primary", &G::primary),
      member("secondary", &G::secondary), member("holder", &G::holder), member("yawLocked", &G::yawLocked),
      member("retracted", &G::retracted, json::defaulted), member("neutral", &G::neutral, json::defaulted),
      member("failureFlags", &G::failureFlags, json::defaulted), member("version", &G::version));
}

// ---------------------------------------------------------------------------
// Actions.

// Make this ground station the primary controller.
struct TakeControl {
  bool operator==(const TakeControl&) const = default;
};
// Give up control if this ground station holds it.
struct ReleaseControl {
  bool operator==(const ReleaseControl&) const = default;
};
// Turn to a pitch (up positive) and yaw (right positive); the yaw is relative
// to the nose, or to north with `lock`.
struct Point {
  float pitchDeg = 0;
  float yawDeg = 0;
  bool lock = false;
  bool operator==(const Point&) const = default;
};
// Pitch 0 and yaw 0, relative to the nose.
struct Centre {
  bool operator==(const Centre&) const = default;
};
// The yaw follows the nose.
struct Follow {
  bool operator==(const Follow&) const = default;
};
// The yaw keeps its direction relative to north.
struct HoldNorth {
  bool operator==(const HoldNorth&) const = default;
};
// Point at a place.
struct LookAt {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::optional<double> altitudeAmslM;
  bool operator==(const LookAt&) const = default;
};

constexpr auto json_describe(const TakeControl*) { return json::record<TakeControl>("TakeControl"); }
constexpr auto json_describe(const ReleaseControl*) { return json::record<ReleaseControl>("ReleaseControl"); }
constexpr auto json_describe(const Point*) {
  return json::record<Point>("Point", json::member("pitchDeg", &Point::pitchDeg),
                             json::member("yawDeg", &Point::yawDeg),
                             json::member("lock", &Point::lock, json::optional_default));
}
constexpr auto json_describe(const Centre*) { return json::record<Centre>("Centre"); }
constexpr auto json_describe(const Follow*) { return json::record<Follow>("Follow"); }
constexpr auto json_describe(const HoldNorth*) { return json::record<HoldNorth>("HoldNorth"); }
constexpr auto json_describe(const LookAt*) {
  return json::record<LookAt>("LookAt", json::member("latitudeDeg", &LookAt::latitudeDeg),
                              json::member("longitudeDeg", &LookAt::longitudeDeg),
                              json::member("altitudeAmslM", &LookAt::altitudeAmslM));
}

using GimbalActionVariant = std::variant<TakeControl, ReleaseControl, Point, Centre, Follow, HoldNorth, LookAt>;

// One thing asked of a gimbal.
struct GimbalAction : GimbalActionVariant {
  using Variant = GimbalActionVariant;
  using Variant::Variant;
  bool operator==(const GimbalAction&) const = default;
};
constexpr auto json_describe(const GimbalAction*) {
  return json::tagged<GimbalAction>(
      "GimbalAction", "type",
      {"take-control", "release-control", "point", "centre", "follow", "hold-north", "look-at"});
}

}  // namespace tesmir_core::domain::gimbal
