#include "mavlink/gimbal.hpp"

#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace tesmir_mavlink::gimbal {

namespace g = tesmir_core::domain::gimbal;
using commands::EncodedCommand;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr std::uint16_t SET_ROI_LOCATION = 195;
constexpr std::uint16_t GIMBAL_MANAGER_PITCHYAW = 1000;
constexpr std::uint16_t GIMBAL_MANAGER_CONFIGURE = 1001;
constexpr float YAW_LOCK = 16;  // GIMBAL_MANAGER_FLAGS_YAW_LOCK: yaw held from north
constexpr std::uint8_t MAV_FRAME_GLOBAL = 0;

// CONFIGURE: -2 puts the sender in primary control, -3 drops its control;
// -1 leaves the secondary controller as it is.
constexpr float SENDER_TAKES = -2;
constexpr float SENDER_RELEASES = -3;
constexpr float UNCHANGED = -1;

constexpr const char* kAngles = "a gimbal's pitch is within 180° and its yaw within 360°";
constexpr const char* kPlace = "a place needs a latitude within 90° and a longitude within 180°";
constexpr const char* kHeight = "a place to look at needs its height above sea level";

// A yaw beyond ±180 as the same direction within it; ±180 stays.
float wrap_yaw(float yaw) {
  if (std::fabs(yaw) <= 180) return yaw;
  float r = std::fmod(yaw + 180.0f, 360.0f);
  if (r < 0) r += 360.0f;
  return r - 180.0f;
}

EncodedCommand pitchyaw(float pitch, float yaw, float flags, float dev) {
  return {GIMBAL_MANAGER_PITCHYAW, commands::Long{{pitch, yaw, kNaN, kNaN, flags, 0, dev}}};
}

}  // namespace

commands::Encoded encode(const g::GimbalAction& action, std::uint8_t device) {
  const float dev = device;
  return std::visit(
      [&](const auto& a) -> commands::Encoded {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, g::TakeControl>) {
          return EncodedCommand{GIMBAL_MANAGER_CONFIGURE,
                                commands::Long{{SENDER_TAKES, SENDER_TAKES, UNCHANGED, UNCHANGED, 0, 0, dev}}};
        } else if constexpr (std::is_same_v<A, g::ReleaseControl>) {
          return EncodedCommand{GIMBAL_MANAGER_CONFIGURE,
                                commands::Long{{SENDER_RELEASES, SENDER_RELEASES, UNCHANGED, UNCHANGED, 0, 0, dev}}};
        } else if constexpr (std::is_same_v<A, g::Point>) {
          if (!(std::fabs(a.pitchDeg) <= 180) || !(std::fabs(a.yawDeg) <= 360)) return std::unexpected(kAngles);
          return pitchyaw(a.pitchDeg, wrap_yaw(a.yawDeg), a.lock ? YAW_LOCK : 0, dev);
        } else if constexpr (std::is_same_v<A, g::Centre>) {
          return pitchyaw(0, 0, 0, dev);
        } else if constexpr (std::is_same_v<A, g::Follow>) {
          return pitchyaw(kNaN, kNaN, 0, dev);
        } else if constexpr (std::is_same_v<A, g::HoldNorth>) {
          return pitchyaw(kNaN, kNaN, YAW_LOCK, dev);
        } else {
          static_assert(std::is_same_v<A, g::LookAt>);
          if (!(std::fabs(a.latitudeDeg) <= 90) || !(std::fabs(a.longitudeDeg) <= 180))
            return std::unexpected(kPlace);
          if (!a.altitudeAmslM) return std::unexpected(kHeight);
          if (!std::isfinite(*a.altitudeAmslM)) return std::unexpected(kPlace);
          return EncodedCommand{SET_ROI_LOCATION,
                                commands::Int{MAV_FRAME_GLOBAL, commands::degrees_e7(a.latitudeDeg),
                                              commands::degrees_e7(a.longitudeDeg),
                                              static_cast<float>(*a.altitudeAmslM), {dev, 0, 0, 0}}};
        }
      },
      static_cast<const g::GimbalActionVariant&>(action));
}

}  // namespace tesmir_mavlink::gimbal
