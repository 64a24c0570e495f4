#include "core/domain/command.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/domain/frames.hpp"

namespace tesmir_core::domain::command {

namespace {

// The sentences that say why a command is dangerous.
constexpr std::string_view kForcedArm =
    "Forcing skips the pre-arm checks that stop a vehicle arming when something is wrong.";
constexpr std::string_view kForcedDisarm =
    "Forcing disarms even while it moves: the motors stop at once, and in the air it falls.";
constexpr std::string_view kDisarmInFlight = "Disarming in flight stops the motors, and the vehicle falls.";
constexpr std::string_view kRebootInFlight = "Rebooting in flight stops the flight controller, and the vehicle falls.";
constexpr std::string_view kHomeInFlight =
    "Moving home in flight changes where it returns to and lands, and what its height is measured from.";
constexpr std::string_view kEkfOriginInFlight =
    "Setting the EKF origin in flight moves every position it reports from then on.";
constexpr std::string_view kTermination = "Flight termination stops the vehicle at once, and it falls.";
constexpr std::string_view kRestartMissionInFlight =
    "Restarting the mission in flight sends it back to the first step, and the steps flown so far are flown again.";
constexpr std::string_view kRestartScriptsInFlight =
    "Restarting scripts in flight stops whatever they control until they start again.";
constexpr std::string_view kFormat =
    "Formatting erases every photo and video on the camera's card, and they cannot be brought back.";

// MAV_CMD numbers the derived words look at.
constexpr std::uint16_t kNavTakeoff = 22;
constexpr std::uint16_t kDoChangeSpeed = 178;
constexpr std::uint16_t kDoFlightTermination = 185;
constexpr std::uint16_t kDoChangeAltitude = 186;
constexpr std::uint16_t kDoLandStart = 189;
constexpr std::uint16_t kDoPauseContinue = 193;
constexpr std::uint16_t kDoMotorTest = 209;
constexpr std::uint16_t kDoSetMissionCurrent = 224;
constexpr std::uint16_t kPreflightCalibration = 241;
constexpr std::uint16_t kPreflightRebootShutdown = 246;
constexpr std::uint16_t kMissionStart = 300;
constexpr std::uint16_t kActuatorTest = 310;
constexpr std::uint16_t kComponentArmDisarm = 400;
constexpr std::uint16_t kSetMessageInterval = 511;
constexpr std::uint16_t kImageStartCapture = 2000;
constexpr std::uint16_t kVideoStartCapture = 2500;
constexpr std::uint16_t kVideoStopCapture = 2501;
constexpr std::uint16_t kDoVtolTransition = 3000;
constexpr std::uint16_t kFixedMagCalYaw = 42006;
constexpr std::uint16_t kDoStartMagCal = 42424;
constexpr std::uint16_t kDoCancelMagCal = 42426;
constexpr std::uint16_t kAccelcalVehiclePos = 42429;
constexpr std::uint16_t kScripting = 42701;

// The magic second parameter of COMPONENT_ARM_DISARM that forces it.
constexpr float kForceMagic = 21196;
// RC_CHANNELS, the message whose interval SET_MESSAGE_INTERVAL may set.
constexpr float kRcChannels = 65;

CommandRisk dangerous(std::string_view reason) { return {Risk::Dangerous, std::string(reason)}; }
constexpr CommandRisk kNoRisk{Risk::None, std::nullopt};

// Parameters of a long command as the derived words read them: a condition
// on a parameter the list does not have is false.
class Params {
 public:
  explicit Params(const std::vector<float>& p) : p_(p) {}
  std::size_t size() const { return p_.size(); }
  bool empty() const { return p_.empty(); }
  std::optional<float> at(std::size_t n) const {
    return n >= 1 && n <= p_.size() ? std::optional<float>(p_[n - 1]) : std::nullopt;
  }
  // Within 0.5 of v, in single precision; never for NaN.
  bool matches(std::size_t n, float v) const {
    auto p = at(n);
    return p && std::fabs(*p - v) < 0.5f;
  }
  bool below_half(std::size_t n) const {
    auto p = at(n);
    return p && *p < 0.5f;
  }
  // The opposite of below_half for a parameter that is there: true for NaN.
  bool at_least_half(std::size_t n) const {
    auto p = at(n);
    return p && !(*p < 0.5f);
  }
  bool above_zero(std::size_t n) const {
    auto p = at(n);
    return p && *p > 0;
  }
  // Rounded to the nearest whole number, halves away from zero; `fallback`
  // when the list does not have it.
  double rounded(std::size_t n, double fallback = 0) const {
    auto p = at(n);
    return p ? std::round(static_cast<double>(*p)) : fallback;
  }
  const std::vector<float>& all() const { return p_; }

 private:
  const std::vector<float>& p_;
};

// Plain decimal: whole numbers without a fraction, never an exponent.
std::string number(double v) { return encoding::json::plain_float_text(v == 0 ? 0.0 : v); }

std::string generic_label(std::uint16_t command) { return fmt::format("Command {}", command); }

std::string long_label(const Long& c) {
  const Params p(c.params);
  switch (c.command) {
    case kComponentArmDisarm:
      if (p.size() >= 2 && p.below_half(1) && p.matches(2, kForceMagic)) return "Emergency motor stop";
      return generic_label(c.command);
    case kNavTakeoff:
      return "Take off";
    case kDoFlightTermination:
      return "Terminate the flight";
    case kDoChangeAltitude:
      return "Change height";
    case kDoVtolTransition:
      return p.matches(1, 4) ? "Transition to forward flight" : "Transition to hover";
    case kDoPauseContinue:
      return p.empty() || p.below_half(1) ? "Pause the mission" : "Continue the mission";
    case kDoLandStart:
      return "Land via the mission";
    case kMissionStart: {
      const double r = p.rounded(1);
      if (r >= 1 && r <= 65535) return fmt::format("Fly the mission from item {}", number(r));
      return "Start the mission";
    }
    case kDoMotorTest: {
      if (p.size() >= 3 && (p.above_zero(3) || p.above_zero(4))) {
        const double motor = p.rounded(1);
        const auto index = static_cast<std::uint8_t>(std::isnan(motor) ? 0 : std::clamp(motor, 0.0, 255.0));
        return fmt::format("Spin motor {} at {}%", frames::letter(index), number(p.rounded(3)));
      }
      return "Stop the motor test";
    }
    case kDoSetMissionCurrent:
      if (p.size() >= 2 && p.at_least_half(2)) return "Restart the mission";
      return fmt::format("Go to mission item {}", number(p.rounded(1)));
    case kPreflightCalibration: {
      if (p.matches(5, 2)) return "Level";
      if (p.matches(3, 1)) return "Zero the airspeed sensor";
      if (p.matches(2, 1)) return "Calibrate the compasses";
      if (p.matches(4, 1)) return "Start the radio calibration";
      if (p.matches(6, 2)) return "Calibrate the airspeed sensor";
      const bool all_off = std::all_of(p.all().begin(), p.all().end(), [](float v) { return std::fabs(v) < 0.5f; });
      return all_off ? "Stop the calibration" : "Calibrate the accelerometers";
    }
    case kPreflightRebootShutdown:
      return p.matches(1, 3) ? "Restart into the bootloader" : generic_label(c.command);
    case kActuatorTest: {
      if (p.size() >= 2 && p.above_zero(2)) {
        auto p1 = p.at(1);
        return fmt::format("Spin motor {} at {}%", number(p.rounded(5)),
                           number(std::round(static_cast<double>(*p1) * 100)));
      }
      return "Stop the motor test";
    }
    case kSetMessageInterval:
      if (!p.matches(1, kRcChannels)) return generic_label(c.command);
      return p.above_zero(2) ? "Send the radio's channels" : "Send the radio's channels at their usual rate";
    case kDoChangeSpeed:
      return p.empty() || p.below_half(1) ? "Change airspeed" : "Change speed";
    case kImageStartCapture:
      return "Take a photo";
    case kVideoStartCapture:
      return "Start recording";
    case kVideoStopCapture:
      return "Stop recording";
    case kFixedMagCalYaw:
      return "Calibrate the compasses from a heading";
    case kDoStartMagCal:
      return "Calibrate the compasses";
    case kDoCancelMagCal:
      return "Cancel the compass calibration";
    case kAccelcalVehiclePos:
      return "Confirm the vehicle's position";
    case kScripting:
      return p.matches(1, 3) ? "Restart scripts" : generic_label(c.command);
    default:
      return generic_label(c.command);
  }
}

std::string gimbal_label(const gimbal::GimbalAction& action) {
  static constexpr std::string_view kLabels[] = {
      "Take control of the gimbal",  "Give back control of the gimbal", "Point the gimbal",
      "Centre the gimbal",           "Have the gimbal follow the nose", "Have the gimbal hold north",
      "Point the gimbal at a place",
  };
  static_assert(std::size(kLabels) == std::variant_size_v<gimbal::GimbalAction::Variant>);
  return std::string(kLabels[static_cast<const gimbal::GimbalAction::Variant&>(action).index()]);
}

CommandRisk arm_risk(bool forced) { return forced ? dangerous(kForcedArm) : CommandRisk{Risk::Confirm, std::nullopt}; }

CommandRisk disarm_risk(bool flying, bool forced) {
  if (forced) return dangerous(kForcedDisarm);
  if (flying) return dangerous(kDisarmInFlight);
  return kNoRisk;
}

// Mission pause (MAV_CMD_DO_PAUSE_CONTINUE with no params or param1 below 0.5).
bool is_pause(const Params& p) { return p.empty() || p.below_half(1); }

CommandRisk long_risk(const Long& c, bool flying, bool forced) {
  const Params p(c.params);
  const CommandRisk confirm{Risk::Confirm, std::nullopt};
  switch (c.command) {
    case kDoFlightTermination:
      return dangerous(kTermination);
    case kDoLandStart:
      return kNoRisk;
    case kDoPauseContinue:
      return is_pause(p) ? kNoRisk : confirm;
    case kDoSetMissionCurrent:
      return flying && p.size() >= 2 && p.at_least_half(2) ? dangerous(kRestartMissionInFlight) : confirm;
    case kComponentArmDisarm: {
      const bool arming = p.at_least_half(1);
      const bool forcing = forced || p.matches(2, kForceMagic);
      return arming ? arm_risk(forcing) : disarm_risk(flying, forcing);
    }
    case kScripting:
      return flying ? dangerous(kRestartScriptsInFlight) : confirm;
    default:
      return confirm;
  }
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

bool listed(std::uint16_t command, std::initializer_list<std::uint16_t> list) {
  return std::find(list.begin(), list.end(), command) != list.end();
}

}  // namespace

bool is_safety_mode(std::string_view mode) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::any_of(SAFETY_MODES.begin(), SAFETY_MODES.end(), [&](std::string_view entry) {
    return entry.size() == mode.size() &&
           std::equal(entry.begin(), entry.end(), mode.begin(), [&](char a, char b) { return fold(a) == fold(b); });
  });
}

Command Command::transition(bool forward) { return Long{kDoVtolTransition, {forward ? 4.0f : 3.0f}}; }
Command Command::pause_mission() { return Long{kDoPauseContinue, {0.0f}}; }
Command Command::continue_mission() { return Long{kDoPauseContinue, {1.0f}}; }
Command Command::restart_scripts() { return Long{kScripting, {3.0f}}; }
Command Command::go_to_mission_item(std::uint16_t item) {
  return Long{kDoSetMissionCurrent, {static_cast<float>(item), 0.0f}};
}

std::string Command::label() const {
  return std::visit(Overloaded{
                        [](const Arm&) -> std::string { return "Arm"; },
                        [](const Disarm&) -> std::string { return "Disarm"; },
                        [](const ArmToggle&) -> std::string { return "Arm or disarm"; },
                        [](const SetMode& c) -> std::string { return fmt::format("Set mode {}", c.mode); },
                        [](const Rtl&) -> std::string { return "Return to launch"; },
                        [](const Land&) -> std::string { return "Land"; },
                        [](const Reboot&) -> std::string { return "Reboot"; },
                        [](const GoTo&) -> std::string { return "Go to"; },
                        [](const SetHome&) -> std::string { return "Set home"; },
                        [](const SetEkfOrigin&) -> std::string { return "Set the EKF origin"; },
                        [](const Long& c) { return long_label(c); },
                        [](const Camera& c) { return c.action.label(); },
                        [](const Gimbal& c) { return gimbal_label(c.action); },
                        [](const PauseOrContinue&) -> std::string { return "Pause or continue the mission"; },
                        [](const MissionStep& c) -> std::string {
                          if (c.steps == 1) return "Next waypoint";
                          if (c.steps == -1) return "Previous waypoint";
                          if (c.steps >= 0) return fmt::format("On {} waypoints", c.steps);
                          // The magnitude as unsigned 16-bit, so -32768 reads 32768.
                          return fmt::format("Back {} waypoints",
                                             static_cast<std::uint16_t>(-static_cast<std::int32_t>(c.steps)));
                        },
                        [](const SpeedStep& c) -> std::string {
                          if (c.byMps < 0) return fmt::format("Slower by {} m/s", number(-c.byMps));
                          return fmt::format("Faster by {} m/s", number(c.byMps));
                        },
                        [](const ModeCycle& c) -> std::string {
                          std::string out = "Cycle modes ";
                          for (std::size_t i = 0; i < c.modes.size(); ++i) {
                            if (i) out += ", ";
                            out += c.modes[i];
                          }
                          return out;
                        },
                    },
                    static_cast<const Variant&>(*this));
}

CommandRisk Command::risk(bool flying, bool forced) const {
  const CommandRisk confirm{Risk::Confirm, std::nullopt};
  return std::visit(Overloaded{
                        [&](const Arm&) { return arm_risk(forced); },
                        [&](const Disarm&) { return disarm_risk(flying, forced); },
                        [&](const ArmToggle&) { return flying ? disarm_risk(flying, forced) : arm_risk(forced); },
                        [&](const SetMode& c) { return is_safety_mode(c.mode) ? kNoRisk : confirm; },
                        [&](const Rtl&) { return kNoRisk; },
                        [&](const Land&) { return kNoRisk; },
                        [&](const Reboot&) { return flying ? dangerous(kRebootInFlight) : confirm; },
                        [&](const GoTo&) { return confirm; },
                        [&](const SetHome&) { return flying ? dangerous(kHomeInFlight) : confirm; },
                        [&](const SetEkfOrigin&) { return flying ? dangerous(kEkfOriginInFlight) : confirm; },
                        [&](const Long& c) { return long_risk(c, flying, forced); },
                        [&](const Camera& c) {
                          const auto& action = static_cast<const camera::CameraAction::Variant&>(c.action);
                          return std::holds_alternative<camera::Format>(action) ? dangerous(kFormat) : kNoRisk;
                        },
                        [&](const Gimbal&) { return kNoRisk; },
                        [&](const PauseOrContinue&) { return confirm; },
                        [&](const MissionStep&) { return confirm; },
                        [&](const SpeedStep&) { return confirm; },
                        [&](const ModeCycle&) { return confirm; },
                    },
                    static_cast<const Variant&>(*this));
}

CommandClass Command::command_class() const {
  return std::visit(
      Overloaded{
          [](const Arm&) { return CommandClass::Critical; },
          [](const Disarm&) { return CommandClass::Critical; },
          [](const ArmToggle&) { return CommandClass::Critical; },
          [](const Reboot&) { return CommandClass::Critical; },
          [](const Rtl&) { return CommandClass::Safety; },
          [](const Land&) { return CommandClass::Safety; },
          [](const SetMode& c) { return is_safety_mode(c.mode) ? CommandClass::Safety : CommandClass::Mission; },
          [](const Camera&) { return CommandClass::Payload; },
          [](const Gimbal&) { return CommandClass::Payload; },
          [](const Long& c) {
            if (c.command == kDoLandStart) return CommandClass::Safety;
            if (c.command == kDoPauseContinue)
              return is_pause(Params(c.params)) ? CommandClass::Safety : CommandClass::Mission;
            if (listed(c.command, {16, 176, 178, 186, 192, 224, 300, 3000})) return CommandClass::Mission;
            if (listed(c.command, {195, 197, 203, 205, 531, 532, 1000, 1001, 2000, 2001, 2500, 2501}))
              return CommandClass::Payload;
            return CommandClass::Critical;
          },
          // Going somewhere, moving home or the origin, and stepping through missions.
          [](const auto&) { return CommandClass::Mission; },
      },
      static_cast<const Variant&>(*this));
}

OfflineBehaviour Command::offline_behaviour() const {
  return std::visit(
      Overloaded{
          [](const Disarm&) { return OfflineBehaviour::Allow; },
          [](const Rtl&) { return OfflineBehaviour::Allow; },
          [](const Land&) { return OfflineBehaviour::Allow; },
          [](const SetMode& c) { return is_safety_mode(c.mode) ? OfflineBehaviour::Allow : OfflineBehaviour::Warn; },
          [](const Long& c) {
            if (c.command == kDoLandStart) return OfflineBehaviour::Allow;
            if (c.command == kDoPauseContinue && is_pause(Params(c.params))) return OfflineBehaviour::Allow;
            return OfflineBehaviour::Warn;
          },
          [](const Arm&) { return OfflineBehaviour::Block; },
          [](const ArmToggle&) { return OfflineBehaviour::Block; },
          [](const Reboot&) { return OfflineBehaviour::Block; },
          [](const auto&) { return OfflineBehaviour::Warn; },
      },
      static_cast<const Variant&>(*this));
}

std::optional<std::string> Command::controller_hold_reason() const {
  const Variant& v = *this;
  // Arming and disarming buttons are guarded elsewhere.
  if (std::holds_alternative<Arm>(v) || std::holds_alternative<Disarm>(v) || std::holds_alternative<ArmToggle>(v))
    return std::nullopt;
  if (const auto* c = std::get_if<Long>(&v); c && c->command == kComponentArmDisarm) {
    const Params p(c->params);
    if (p.size() < 2 || !p.matches(2, kForceMagic)) return std::nullopt;
  }
  CommandRisk ground = risk(false, false);
  if (ground.level == Risk::Dangerous) return std::move(ground.reason);
  CommandRisk flight = risk(true, false);
  if (flight.level == Risk::Dangerous) return std::move(flight.reason);
  return std::nullopt;
}

}  // namespace tesmir_core::domain::command
