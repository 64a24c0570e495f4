#include "mavlink/commands.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "mavlink/camera_control.hpp"
#include "mavlink/gimbal.hpp"

namespace tesmir_mavlink::commands {

namespace cmd = tesmir_core::domain::command;
namespace cam = tesmir_core::domain::camera;
using tesmir_core::domain::modes::AvailableMode;
using tesmir_core::domain::modes::Family;
using tesmir_core::domain::telemetry::AltitudeFrame;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr std::uint16_t NAV_RETURN_TO_LAUNCH = 20;
constexpr std::uint16_t DO_ORBIT = 34;
constexpr std::uint16_t DO_SET_MODE = 176;
constexpr std::uint16_t DO_SET_HOME = 179;
constexpr std::uint16_t DO_REPOSITION = 192;
constexpr std::uint16_t PREFLIGHT_REBOOT_SHUTDOWN = 246;
constexpr std::uint16_t COMPONENT_ARM_DISARM = 400;
constexpr std::uint16_t DO_SET_GLOBAL_ORIGIN = 611;

constexpr std::uint8_t MAV_FRAME_GLOBAL_INT = 5;
constexpr std::uint8_t MAV_FRAME_GLOBAL_RELATIVE_ALT_INT = 6;
constexpr std::uint8_t MAV_FRAME_GLOBAL_TERRAIN_ALT_INT = 11;

// Arms or disarms past the autopilot's own checks.
constexpr float FORCE_MAGIC = 21196;

constexpr const char* kToggle = "a toggle goes as Arm or Disarm";
constexpr const char* kOrbitMode = "PX4 orbits a place it is given. Use Go to and choose to circle there";
constexpr const char* kCannotLand = "this vehicle cannot land on command";
constexpr const char* kLongParams = "a command has at most seven numeric parameters";
constexpr const char* kCameraToggle = "a camera's toggle goes as what the camera needs";
constexpr const char* kCameraSetting = "a camera's setting goes as an extended parameter";
constexpr const char* kControllerAction = "a controller's flight action goes as the command it comes to";
constexpr const char* kPlaceInt = "a place goes as a COMMAND_INT";
constexpr const char* kLoiterRadius =
    "loiter radius needs an ArduPlane or a PX4 and a magnitude from 1 to 65535 metres";
constexpr const char* kHeadingSub = "heading options are supported only by ArduSub";
constexpr const char* kHeadingRange = "heading must be from 0 to 360 degrees true";
constexpr const char* kPlace = "a place needs a latitude within 90°, a longitude within 180° and a height";
constexpr const char* kEllipsoid = "a destination cannot be given as a height above the ellipsoid";
constexpr const char* kZeroZero = "0, 0 is where a missing position reads. Choose the place again";

bool is(std::optional<Family> family, Family::Value v) { return family && family->value() == v; }

EncodedCommand long_command(std::uint16_t command, std::array<float, 7> params) {
  return {command, Long{params}};
}

// DO_SET_MODE by name: the family's own table first, then the vehicle's list.
Encoded set_mode(std::optional<Family> family, std::span<const AvailableMode> listed, std::string_view name) {
  std::optional<std::uint32_t> number;
  if (family) number = family->number(name);
  if (!number) number = Family::listed_number(listed, name);
  if (!number) return std::unexpected(fmt::format("{} is not a mode of this vehicle", name));
  if (is(family, Family::Px4)) {
    const float main = static_cast<float>((*number >> 16) & 0xFF);
    const float sub = static_cast<float>((*number >> 24) & 0xFF);
    return long_command(DO_SET_MODE, {1, main, sub, 0, 0, 0, 0});
  }
  return long_command(DO_SET_MODE, {1, static_cast<float>(*number), 0, 0, 0, 0, 0});
}

bool place_ok(double latitude, double longitude, double height) {
  return std::fabs(latitude) <= 90 && longitude >= -180 && longitude <= 180 && std::isfinite(height);
}

Encoded go_to(const cmd::GoTo& g, std::optional<Family> family) {
  const bool px4 = is(family, Family::Px4);
  if (g.loiterRadiusM) {
    const double magnitude = std::fabs(*g.loiterRadiusM);
    if (!(px4 || is(family, Family::Plane)) || !(magnitude >= 1 && magnitude <= 65535))
      return std::unexpected(kLoiterRadius);
  }
  if (g.heading) {
    if (!is(family, Family::Sub)) return std::unexpected(kHeadingSub);
    if (const auto* set = std::get_if<cmd::heading::Set>(&*g.heading))
      if (!(set->degrees >= 0 && set->degrees <= 360)) return std::unexpected(kHeadingRange);
  }
  if (!place_ok(g.latitudeDeg, g.longitudeDeg, g.altitudeM)) return std::unexpected(kPlace);
  std::uint8_t frame = MAV_FRAME_GLOBAL_INT;
  switch (g.altitudeFrame) {
    case AltitudeFrame::Amsl: frame = MAV_FRAME_GLOBAL_INT; break;
    case AltitudeFrame::AboveHome: frame = MAV_FRAME_GLOBAL_RELATIVE_ALT_INT; break;
    case AltitudeFrame::AboveGround: frame = MAV_FRAME_GLOBAL_TERRAIN_ALT_INT; break;
    case AltitudeFrame::Ellipsoid: return std::unexpected(kEllipsoid);
  }
  Int out{frame, degrees_e7(g.latitudeDeg), degrees_e7(g.longitudeDeg), static_cast<float>(g.altitudeM), {}};
  if (px4 && g.loiterRadiusM) {
    // The sign of the radius chooses the direction; NaN keeps the vehicle's
    // defaults for speed, yaw behaviour and orbit count.
    out.params = {static_cast<float>(*g.loiterRadiusM), kNaN, kNaN, kNaN};
    return EncodedCommand{DO_ORBIT, out};
  }
  // Default speed, switch to guided, then the circle: its radius and
  // direction (1 counterclockwise), or NaN for no preference.
  if (g.loiterRadiusM)
    out.params = {-1, 1, static_cast<float>(std::fabs(*g.loiterRadiusM)), *g.loiterRadiusM < 0 ? 1.0f : 0.0f};
  else
    out.params = {-1, 1, 0, kNaN};
  return EncodedCommand{DO_REPOSITION, out};
}

Encoded at_place(std::uint16_t command, const cmd::PlaceAmsl& p) {
  if (!place_ok(p.latitudeDeg, p.longitudeDeg, p.altitudeAmslM)) return std::unexpected(kPlace);
  if (p.latitudeDeg == 0 && p.longitudeDeg == 0) return std::unexpected(kZeroZero);
  return EncodedCommand{command, Int{MAV_FRAME_GLOBAL_INT, degrees_e7(p.latitudeDeg), degrees_e7(p.longitudeDeg),
                                     static_cast<float>(p.altitudeAmslM), {0, 0, 0, 0}}};
}

Encoded camera_command(const cmd::Camera& c) {
  const auto& action = c.action;
  if (std::holds_alternative<cam::ToggleRecording>(action) || std::holds_alternative<cam::ToggleMode>(action) ||
      std::holds_alternative<cam::ToggleSource>(action))
    return std::unexpected(kCameraToggle);
  if (auto why = action.invalid()) return std::unexpected(std::move(*why));
  const auto encoded = camera_control::encode(action, c.deviceId.value_or(0), 0);
  if (!encoded) return std::unexpected(kCameraSetting);
  return long_command(encoded->command, encoded->params);
}

}  // namespace

std::int32_t degrees_e7(double degrees) {
  if (std::isnan(degrees)) return 0;
  const double v = std::round(degrees * 1e7);
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

Encoded encode_long(const cmd::Command& command, std::optional<Family> family, std::span<const AvailableMode> listed,
                    bool force) {
  const float forced = force ? FORCE_MAGIC : 0;
  return std::visit(
      [&](const auto& c) -> Encoded {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, cmd::Arm>) {
          return long_command(COMPONENT_ARM_DISARM, {1, forced, 0, 0, 0, 0, 0});
        } else if constexpr (std::is_same_v<C, cmd::Disarm>) {
          return long_command(COMPONENT_ARM_DISARM, {0, forced, 0, 0, 0, 0, 0});
        } else if constexpr (std::is_same_v<C, cmd::ArmToggle>) {
          return std::unexpected(kToggle);
        } else if constexpr (std::is_same_v<C, cmd::SetMode>) {
          if (is(family, Family::Px4)) {
            const Family px4{Family::Px4};
            const auto number = px4.number(c.mode);
            if (number && number == px4.number("Orbit")) return std::unexpected(kOrbitMode);
          }
          return set_mode(family, listed, c.mode);
        } else if constexpr (std::is_same_v<C, cmd::Rtl>) {
          if (is(family, Family::Blimp)) return set_mode(family, listed, "RTL");
          return long_command(NAV_RETURN_TO_LAUNCH, {});
        } else if constexpr (std::is_same_v<C, cmd::Land>) {
          if (!family) return std::unexpected(kCannotLand);
          switch (family->value()) {
            case Family::Copter: return set_mode(family, listed, "LAND");
            case Family::Plane: return set_mode(family, listed, "QLAND");
            case Family::Sub: return set_mode(family, listed, "SURFACE");
            case Family::Blimp: return set_mode(family, listed, "LAND");
            case Family::Px4: return set_mode(family, listed, "Land");
            case Family::Rover: break;
          }
          return std::unexpected(kCannotLand);
        } else if constexpr (std::is_same_v<C, cmd::Reboot>) {
          return long_command(PREFLIGHT_REBOOT_SHUTDOWN, {1, 0, 0, 0, 0, 0, 0});
        } else if constexpr (std::is_same_v<C, cmd::GoTo> || std::is_same_v<C, cmd::SetHome> ||
                             std::is_same_v<C, cmd::SetEkfOrigin>) {
          return std::unexpected(kPlaceInt);
        } else if constexpr (std::is_same_v<C, cmd::Long>) {
          if (c.params.size() > 7) return std::unexpected(kLongParams);
          std::array<float, 7> params{};
          for (std::size_t i = 0; i < c.params.size(); ++i) {
            if (!std::isfinite(c.params[i])) return std::unexpected(kLongParams);
            params[i] = c.params[i];
          }
          return long_command(c.command, params);
        } else if constexpr (std::is_same_v<C, cmd::Camera>) {
          return camera_command(c);
        } else if constexpr (std::is_same_v<C, cmd::Gimbal>) {
          return gimbal::encode(c.action, c.deviceId.value_or(0));
        } else {
          static_assert(std::is_same_v<C, cmd::PauseOrContinue> || std::is_same_v<C, cmd::MissionStep> ||
                        std::is_same_v<C, cmd::SpeedStep> || std::is_same_v<C, cmd::ModeCycle>);
          return std::unexpected(kControllerAction);
        }
      },
      static_cast<const cmd::CommandVariant&>(command));
}

Encoded encode_listed(const cmd::Command& command, std::optional<Family> family,
                      std::span<const AvailableMode> listed, bool force) {
  if (const auto* g = std::get_if<cmd::GoTo>(&command)) return go_to(*g, family);
  if (const auto* h = std::get_if<cmd::SetHome>(&command)) {
    if (!h->place)  // home where the vehicle is now
      return EncodedCommand{DO_SET_HOME, Int{MAV_FRAME_GLOBAL_INT, 0, 0, 0, {1, 0, 0, 0}}};
    return at_place(DO_SET_HOME, *h->place);
  }
  if (const auto* o = std::get_if<cmd::SetEkfOrigin>(&command)) return at_place(DO_SET_GLOBAL_ORIGIN, o->place);
  return encode_long(command, family, listed, force);
}

}  // namespace tesmir_mavlink::commands
