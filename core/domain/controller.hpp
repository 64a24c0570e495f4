#pragma once
// Game controllers and their input mappings: the durable controller record
// with its claim and target, the gamepad input vocabulary, the input mapping
// with every binding, the built-in mappings, the checks that refuse
// contradictory bindings, and the evaluation of sticks, held actions and a
// rover's throttle channel.
//
// Raw input codes are the platform's codes of HID inputs: the usage page
// times 65536 plus the usage (65584 is Generic Desktop X).

#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/domain/command.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::controller {

namespace json = tesmir_core::encoding::json;
using command::Command;

// ---------------------------------------------------------------------------
// Gamepad input vocabulary, named by position on a standard gamepad.

enum class GamepadAxis : std::uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftZ, RightZ };
constexpr auto json_describe(const GamepadAxis*) {
  using W = json::Word<GamepadAxis>;
  using enum GamepadAxis;
  return json::enumeration<GamepadAxis>(
      "GamepadAxis", {W{LeftStickX, "left-stick-x"}, W{LeftStickY, "left-stick-y"}, W{RightStickX, "right-stick-x"},
                      W{RightStickY, "right-stick-y"}, W{LeftZ, "left-z"}, W{RightZ, "right-z"}});
}

enum class GamepadButton : std::uint8_t {
  South,
  East,
  North,
  West,
  LeftTrigger,
  RightTrigger,
  LeftTrigger2,
  RightTrigger2,
  Select,
  Start,
  Mode,
  LeftThumb,
  RightThumb,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
};
constexpr auto json_describe(const GamepadButton*) {
  using W = json::Word<GamepadButton>;
  using enum GamepadButton;
  return json::enumeration<GamepadButton>(
      "GamepadButton",
      {W{South, "south"}, W{East, "east"}, W{North, "north"}, W{West, "west"}, W{LeftTrigger, "left-trigger"},
       W{RightTrigger, "right-trigger"}, W{LeftTrigger2, "left-trigger-2"}, W{RightTrigger2, "right-trigger-2"},
       W{Select, "select"}, W{Start, "start"}, W{Mode, "mode"}, W{LeftThumb, "left-thumb"},
       W{RightThumb, "right-thumb"}, W{DpadUp, "dpad-up"}, W{DpadDown, "dpad-down"}, W{DpadLeft, "dpad-left"},
       W{DpadRight, "dpad-right"}});
}

// How a button is pressed for a binding; a press with a hold is a long press.
enum class ButtonGesture : std::uint8_t { Press, DoublePress };
constexpr auto json_describe(const ButtonGesture*) {
  using W = json::Word<ButtonGesture>;
  return json::enumeration<ButtonGesture>(
      "ButtonGesture", {W{ButtonGesture::Press, "press"}, W{ButtonGesture::DoublePress, "double-press"}});
}

// ---------------------------------------------------------------------------
// The controller record.

// The client that holds a controller.
struct Claim {
  std::string clientId;
  std::string clientName;
  std::optional<std::string> operatorId;
  bool operator==(const Claim&) const = default;
};
constexpr auto json_describe(const Claim*) {
  using json::member;
  return json::record<Claim>("Claim", member("clientId", &Claim::clientId), member("clientName", &Claim::clientName),
                             member("operatorId", &Claim::operatorId));
}

// How a controller chooses the vehicle it steers.
enum class TargetMode : std::uint8_t { Pinned, FollowsSelection };
constexpr auto json_describe(const TargetMode*) {
  using W = json::Word<TargetMode>;
  return json::enumeration<TargetMode>(
      "TargetMode", {W{TargetMode::Pinned, "pinned"}, W{TargetMode::FollowsSelection, "follows-selection"}});
}

// A target as asked for: a vehicle for "pinned", none for "follows-selection".
struct TargetBinding {
  TargetMode mode = TargetMode::Pinned;
  std::optional<std::string> vehicleId;
  bool operator==(const TargetBinding&) const = default;
};
constexpr auto json_describe(const TargetBinding*) {
  using json::member;
  return json::record<TargetBinding>("TargetBinding", member("mode", &TargetBinding::mode),
                                     member("vehicleId", &TargetBinding::vehicleId));
}

// What a button held for an action does; never a vehicle command.
enum class HeldAction : std::uint8_t {
  Open,
  Close,
  Talk,
  GimbalUp,
  GimbalDown,
  GimbalLeft,
  GimbalRight,
  ZoomIn,
  ZoomOut,
  FocusNear,
  FocusFar,
  NextVehicle,
  PreviousVehicle,
  CockpitTab,
  CameraTab,
  MapTab,
  NextCamera,
  CameraFullWindow,
  ShowOnMap,
  Navigate,
  Shift,
};
constexpr auto json_describe(const HeldAction*) {
  using W = json::Word<HeldAction>;
  using enum HeldAction;
  return json::enumeration<HeldAction>(
      "HeldAction",
      {W{Open, "open"}, W{Close, "close"}, W{Talk, "talk"}, W{GimbalUp, "gimbal-up"}, W{GimbalDown, "gimbal-down"},
       W{GimbalLeft, "gimbal-left"}, W{GimbalRight, "gimbal-right"}, W{ZoomIn, "zoom-in"}, W{ZoomOut, "zoom-out"},
       W{FocusNear, "focus-near"}, W{FocusFar, "focus-far"}, W{NextVehicle, "next-vehicle"},
       W{PreviousVehicle, "previous-vehicle"}, W{CockpitTab, "cockpit-tab"}, W{CameraTab, "camera-tab"},
       W{MapTab, "map-tab"}, W{NextCamera, "next-camera"}, W{CameraFullWindow, "camera-full-window"},
       W{ShowOnMap, "show-on-map"}, W{Navigate, "navigate"}, W{Shift, "shift"}});
}

// Talk and the actions of the window that claimed the controller.
bool is_app_action(HeldAction a);

// A controller's battery state, tagged by `state`.
struct PowerUnknown {
  bool operator==(const PowerUnknown&) const = default;
};
struct PowerUnavailable {
  bool operator==(const PowerUnavailable&) const = default;
};
struct PowerWired {
  bool operator==(const PowerWired&) const = default;
};
struct PowerDischarging {
  std::uint8_t percent = 0;
  bool operator==(const PowerDischarging&) const = default;
};
struct PowerCharging {
  std::uint8_t percent = 0;
  bool operator==(const PowerCharging&) const = default;
};
struct PowerCharged {
  bool operator==(const PowerCharged&) const = default;
};
constexpr auto json_describe(const PowerUnknown*) { return json::record<PowerUnknown>("PowerUnknown"); }
constexpr auto json_describe(const PowerUnavailable*) { return json::record<PowerUnavailable>("PowerUnavailable"); }
constexpr auto json_describe(const PowerWired*) { return json::record<PowerWired>("PowerWired"); }
constexpr auto json_describe(const PowerDischarging*) {
  return json::record<PowerDischarging>("PowerDischarging", json::member("percent", &PowerDischarging::percent));
}
constexpr auto json_describe(const PowerCharging*) {
  return json::record<PowerCharging>("PowerCharging", json::member("percent", &PowerCharging::percent));
}
constexpr auto json_describe(const PowerCharged*) { return json::record<PowerCharged>("PowerCharged"); }

struct ControllerPower
    : std::variant<PowerUnknown, PowerUnavailable, PowerWired, PowerDischarging, PowerCharging, PowerCharged> {
  using Variant =
      std::variant<PowerUnknown, PowerUnavailable, PowerWired, PowerDischarging, PowerCharging, PowerCharged>;
  using Variant::Variant;
  bool operator==(const ControllerPower&) const = default;
};
constexpr auto json_describe(const ControllerPower*) {
  return json::tagged<ControllerPower>("ControllerPower", "state",
                                       {"unknown", "unavailable", "wired", "discharging", "charging", "charged"});
}

// The battery warning a controller's power calls for; none is no warning.
enum class PowerLevel : std::uint8_t { Low, Critical };
constexpr auto json_describe(const PowerLevel*) {
  using W = json::Word<PowerLevel>;
  return json::enumeration<PowerLevel>("PowerLevel", {W{PowerLevel::Low, "low"}, W{PowerLevel::Critical, "critical"}});
}

// Critical when discharging at 5 percent or less, low at 6 to 20, else none.
std::optional<PowerLevel> power_level(const ControllerPower& power);

// The answer to the last photo taken through a controller.
struct ControllerPhoto {
  std::string vehicleId;
  std::string cameraId;
  std::uint32_t index = 0;
  bool ok = false;
  std::uint64_t heardAtUs = 0;
  bool operator==(const ControllerPhoto&) const = default;
};

// A vibration pattern played on a controller.
enum class Rumble : std::uint8_t { Done, Refused, Lost };
constexpr auto json_describe(const Rumble*) {
  using W = json::Word<Rumble>;
  return json::enumeration<Rumble>("Rumble",
                                   {W{Rumble::Done, "done"}, W{Rumble::Refused, "refused"}, W{Rumble::Lost, "lost"}});
}

// The command a button is being held for.
struct Holding {
  Command command;
  std::uint32_t holdMs = 0;
  bool operator==(const Holding&) const = default;
};

struct Controller {
  std::string id;
  std::string name;
  bool connected = false;
  std::optional<Claim> claim;
  TargetMode mode = TargetMode::Pinned;
  std::optional<TargetBinding> lastTarget;
  std::optional<std::string> target;
  std::optional<std::string> pendingTarget;
  std::string mappingId;
  // Why the controller's input is held back, as a sentence; none while it flows.
  std::optional<std::string> inputPause;
  std::uint64_t version = 0;
  // In memory only: never written, and absent or unknown after reading.
  std::optional<Holding> holding;
  std::optional<ControllerPhoto> photo;
  ControllerPower power;
  bool operator==(const Controller&) const = default;
};
constexpr auto json_describe(const Controller*) {
  using json::member;
  return json::record<Controller>(
      "Controller", member("id", &Controller::id), member("name", &Controller::name),
      member("connected", &Controller::connected), member("claim", &Controller::claim),
      member("mode", &Controller::mode), member("lastTarget", &Controller::lastTarget),
      member("target", &Controller::target), member("pendingTarget", &Controller::pendingTarget),
      member("mappingId", &Controller::mappingId), member("inputPause", &Controller::inputPause),
      member("version", &Controller::version));
}

// ---------------------------------------------------------------------------
// Input mapping enumerations.

// Which part of the throttle axis gives the throttle's 0 to 100%.
enum class ThrottleRange : std::uint8_t { FullTravel, CentreToTop };
constexpr auto json_describe(const ThrottleRange*) {
  using W = json::Word<ThrottleRange>;
  return json::enumeration<ThrottleRange>(
      "ThrottleRange", {W{ThrottleRange::FullTravel, "full-travel"}, W{ThrottleRange::CentreToTop, "centre-to-top"}});
}

enum class StickMode : std::uint8_t { Mode1, Mode2, Mode3, Mode4 };
constexpr auto json_describe(const StickMode*) {
  using W = json::Word<StickMode>;
  return json::enumeration<StickMode>("StickMode", {W{StickMode::Mode1, "mode-1"}, W{StickMode::Mode2, "mode-2"},
                                                    W{StickMode::Mode3, "mode-3"}, W{StickMode::Mode4, "mode-4"}});
}

// A stick control a mapping may leave unused (the throttle is always read).
enum class StickControl : std::uint8_t { Roll, Pitch, Yaw };
constexpr auto json_describe(const StickControl*) {
  using W = json::Word<StickControl>;
  return json::enumeration<StickControl>(
      "StickControl", {W{StickControl::Roll, "roll"}, W{StickControl::Pitch, "pitch"}, W{StickControl::Yaw, "yaw"}});
}

enum class FeelAxis : std::uint8_t { Roll, Pitch, Yaw, Throttle, GimbalPitch, GimbalYaw };
constexpr auto json_describe(const FeelAxis*) {
  using W = json::Word<FeelAxis>;
  using enum FeelAxis;
  return json::enumeration<FeelAxis>("FeelAxis", {W{Roll, "roll"}, W{Pitch, "pitch"}, W{Yaw, "yaw"},
                                                  W{Throttle, "throttle"}, W{GimbalPitch, "gimbal-pitch"},
                                                  W{GimbalYaw, "gimbal-yaw"}});
}

enum class GimbalAxis : std::uint8_t { Pitch, Yaw };
constexpr auto json_describe(const GimbalAxis*) {
  using W = json::Word<GimbalAxis>;
  return json::enumeration<GimbalAxis>("GimbalAxis", {W{GimbalAxis::Pitch, "pitch"}, W{GimbalAxis::Yaw, "yaw"}});
}

enum class CameraAxis : std::uint8_t { Zoom };
constexpr auto json_describe(const CameraAxis*) {
  using W = json::Word<CameraAxis>;
  return json::enumeration<CameraAxis>("CameraAxis", {W{CameraAxis::Zoom, "zoom"}});
}

// ---------------------------------------------------------------------------
// Bindings.

// One input a device reports: its raw code and the named axis it stands for.
struct InputCode {
  std::optional<std::uint32_t> code;
  std::optional<GamepadAxis> axis;
  bool operator==(const InputCode&) const = default;
};

// An axis's raw readings at its ends and at rest.
struct AxisCalibration {
  double min = -1;
  double centre = 0;
  double max = 1;
  bool operator==(const AxisCalibration&) const = default;
};
constexpr auto json_describe(const AxisCalibration*) {
  using json::member;
  return json::record<AxisCalibration>("AxisCalibration", member("min", &AxisCalibration::min),
                                       member("centre", &AxisCalibration::centre),
                                       member("max", &AxisCalibration::max));
}

// The input behind one axis: the raw code, when present, is read instead of the axis.
struct AxisBinding {
  GamepadAxis axis = GamepadAxis::LeftStickX;
  std::optional<std::uint32_t> code;
  bool inverted = false;
  std::optional<AxisCalibration> calibration;
  bool operator==(const AxisBinding&) const = default;

  // Whether the two bindings read the same physical input on a device that
  // reports `codes`.
  bool shares_input(const AxisBinding& other, std::span<const InputCode> codes) const;
};
constexpr auto json_describe(const AxisBinding*) {
  using json::member;
  return json::record<AxisBinding>("AxisBinding", member("axis", &AxisBinding::axis),
                                   member("code", &AxisBinding::code), member("inverted", &AxisBinding::inverted),
                                   member("calibration", &AxisBinding::calibration));
}

// An additional RC input channel (5 to 16) driven by an axis.
struct RcAxisBinding {
  std::uint8_t channel = 0;
  AxisBinding input;
  bool operator==(const RcAxisBinding&) const = default;
};
constexpr auto json_describe(const RcAxisBinding*) {
  using json::member;
  return json::record<RcAxisBinding>("RcAxisBinding", member("channel", &RcAxisBinding::channel),
                                     member("input", &RcAxisBinding::input));
}

// An axis that turns the target vehicle's gimbal.
struct GimbalAxisBinding {
  GimbalAxis control = GimbalAxis::Pitch;
  AxisBinding input;
  bool operator==(const GimbalAxisBinding&) const = default;
};
constexpr auto json_describe(const GimbalAxisBinding*) {
  using json::member;
  return json::record<GimbalAxisBinding>("GimbalAxisBinding", member("control", &GimbalAxisBinding::control),
                                         member("input", &GimbalAxisBinding::input));
}

// An axis that zooms the target vehicle's camera.
struct CameraAxisBinding {
  CameraAxis control = CameraAxis::Zoom;
  AxisBinding input;
  bool operator==(const CameraAxisBinding&) const = default;
};
constexpr auto json_describe(const CameraAxisBinding*) {
  using json::member;
  return json::record<CameraAxisBinding>("CameraAxisBinding", member("control", &CameraAxisBinding::control),
                                         member("input", &CameraAxisBinding::input));
}

// The Shift a binding's layer requires, named by its button.
struct ShiftButton {
  GamepadButton button = GamepadButton::South;
  std::optional<std::uint32_t> code;
  bool operator==(const ShiftButton&) const = default;
};
constexpr auto json_describe(const ShiftButton*) {
  using json::member;
  return json::record<ShiftButton>("ShiftButton", member("button", &ShiftButton::button),
                                   member("code", &ShiftButton::code));
}

// A button that sends a vehicle command.
struct ButtonBinding {
  GamepadButton button = GamepadButton::South;
  std::optional<std::uint32_t> code;
  Command command;
  std::optional<std::uint32_t> holdMs;
  ButtonGesture gesture = ButtonGesture::Press;
  std::optional<ShiftButton> shift;
  std::optional<std::uint32_t> repeatMs;
  bool operator==(const ButtonBinding&) const = default;
};
constexpr auto json_describe(const ButtonBinding*) {
  using json::member;
  return json::record<ButtonBinding>(
      "ButtonBinding", member("button", &ButtonBinding::button), member("code", &ButtonBinding::code),
      member("command", &ButtonBinding::command), member("holdMs", &ButtonBinding::holdMs),
      member("gesture", &ButtonBinding::gesture, json::optional_default), member("shift", &ButtonBinding::shift),
      member("repeatMs", &ButtonBinding::repeatMs));
}

// A button held for an action.
struct ActionBinding {
  GamepadButton button = GamepadButton::South;
  std::optional<std::uint32_t> code;
  HeldAction action = HeldAction::Open;
  std::optional<ShiftButton> shift;
  bool operator==(const ActionBinding&) const = default;
};
constexpr auto json_describe(const ActionBinding*) {
  using json::member;
  return json::record<ActionBinding>("ActionBinding", member("button", &ActionBinding::button),
                                     member("code", &ActionBinding::code), member("action", &ActionBinding::action),
                                     member("shift", &ActionBinding::shift));
}

// A position of an axis (a switch's) that sends a command when the axis moves into it.
struct PositionBinding {
  GamepadAxis axis = GamepadAxis::LeftStickX;
  std::optional<std::uint32_t> code;
  double at = 0;
  Command command;
  std::optional<std::uint32_t> holdMs;
  bool operator==(const PositionBinding&) const = default;
};
constexpr auto json_describe(const PositionBinding*) {
  using json::member;
  return json::record<PositionBinding>("PositionBinding", member("axis", &PositionBinding::axis),
                                       member("code", &PositionBinding::code), member("at", &PositionBinding::at),
                                       member("command", &PositionBinding::command),
                                       member("holdMs", &PositionBinding::holdMs));
}

// How an axis feels: a reading x sends ((1 - expo) * x + expo * x^3) * rate.
struct AxisFeel {
  FeelAxis axis = FeelAxis::Roll;
  double expo = 0;
  double rate = 1;
  bool operator==(const AxisFeel&) const = default;
};
constexpr auto json_describe(const AxisFeel*) {
  using json::member;
  return json::record<AxisFeel>("AxisFeel", member("axis", &AxisFeel::axis),
                                member("expo", &AxisFeel::expo, json::defaulted),
                                member("rate", &AxisFeel::rate, json::defaulted));
}

// Roll, pitch, yaw and throttle, each -1 to 1, 0 at rest.
struct Sticks {
  double roll = 0;
  double pitch = 0;
  double yaw = 0;
  double throttle = 0;
  bool operator==(const Sticks&) const = default;
};

// The stick bindings in use: (control, binding) for roll, pitch, yaw and throttle.
struct StickBindings {
  std::array<std::pair<std::optional<StickControl>, const AxisBinding*>, 4> entries{};
  std::size_t count = 0;
  const auto* begin() const { return entries.data(); }
  const auto* end() const { return entries.data() + count; }
  std::size_t size() const { return count; }
};

// ---------------------------------------------------------------------------
// The input mapping.

struct InputMapping {
  std::string id;
  std::string name;
  AxisBinding roll;
  AxisBinding pitch;
  AxisBinding yaw;
  AxisBinding throttle;
  ThrottleRange throttleRange = ThrottleRange::FullTravel;
  std::optional<StickMode> stickMode;
  // The dead band around each stick's centre, as a fraction of its half travel.
  double deadzone = 0;
  std::vector<ButtonBinding> buttons;
  std::vector<PositionBinding> positions;
  std::vector<RcAxisBinding> rcChannels;
  std::vector<StickControl> unused;
  std::vector<ActionBinding> actions;
  std::vector<GimbalAxisBinding> gimbal;
  std::vector<CameraAxisBinding> camera;
  std::vector<AxisFeel> feel;
  std::uint64_t version = 0;
  bool operator==(const InputMapping&) const = default;

  // Built-in mappings.
  static InputMapping mode_2();
  static InputMapping mode_1();
  static InputMapping radio();
  static InputMapping radio_taer();
  static InputMapping expresslrs_bluetooth();
  static InputMapping expresslrs_4_bluetooth();
  // Adds d-pad gimbal actions for the d-pad buttons the mapping leaves free.
  static InputMapping with_gimbal_pad(InputMapping mapping);
  // The built-in mapping of a radio, by the name the device reports.
  static InputMapping for_radio(std::string_view device_name);

  // The Shift buttons: the "shift" actions that are on no layer, in order.
  std::vector<ShiftButton> shifts() const;
  // The first contradiction among the buttons and actions, as a sentence.
  std::optional<std::string> button_problem() const;
  // Whether a camera binding with this input may not be used.
  bool camera_conflicts(const AxisBinding& input, std::span<const InputCode> codes) const;
  // Whether one of the mapping's gimbal bindings may not be used.
  bool gimbal_conflicts(const GimbalAxisBinding& binding, std::span<const InputCode> codes) const;
  // Whether a position binding may not be used.
  bool position_conflicts(const PositionBinding& position, std::span<const InputCode> codes) const;

  // One axis's value from its raw reading (0 when absent): calibration,
  // deadzone and inversion.
  double past_deadzone(const AxisBinding& binding, std::optional<double> raw) const;
  // The stick bindings, less the controls named in `unused`.
  StickBindings stick_bindings() const;
  // The four sticks; `read` gives the raw value of a binding's input on the
  // device (0 when the device has no such input).
  template <class Reader>
  Sticks sticks(Reader&& read) const {
    Sticks s;
    if (!is_unused(StickControl::Roll)) s.roll = shaped(FeelAxis::Roll, past_deadzone(roll, read(roll)));
    if (!is_unused(StickControl::Pitch)) s.pitch = shaped(FeelAxis::Pitch, past_deadzone(pitch, read(pitch)));
    if (!is_unused(StickControl::Yaw)) s.yaw = shaped(FeelAxis::Yaw, past_deadzone(yaw, read(yaw)));
    s.throttle = throttle_of(shaped(FeelAxis::Throttle, past_deadzone(throttle, read(throttle))));
    return s;
  }
  // The first action binding for the pressed input on the current layer.
  const ActionBinding* action_in(std::optional<GamepadButton> button, std::optional<std::uint32_t> code,
                                 const std::optional<ShiftButton>& layer) const;

  bool is_unused(StickControl c) const;
  // The value after the first feel entry of the axis, when that entry is sound.
  double shaped(FeelAxis axis, double v) const;
  // The throttle after the throttle range.
  double throttle_of(double v) const;
};
constexpr auto json_describe(const InputMapping*) {
  using json::member;
  using M = InputMapping;
  return json::record<M>(
      "InputMapping", member("id", &M::id), member("name", &M::name), member("roll", &M::roll),
      member("pitch", &M::pitch), member("yaw", &M::yaw), member("throttle", &M::throttle),
      member("throttleRange", &M::throttleRange, json::optional_default), member("stickMode", &M::stickMode),
      member("deadzone", &M::deadzone), member("buttons", &M::buttons),
      member("positions", &M::positions, json::optional_default),
      member("rcChannels", &M::rcChannels, json::optional_default),
      member("unused", &M::unused, json::optional_default), member("actions", &M::actions, json::optional_default),
      member("gimbal", &M::gimbal, json::optional_default), member("camera", &M::camera, json::optional_default),
      member("feel", &M::feel, json::optional_default), member("version", &M::version));
}

// The label sentences use for an input: "Button" and the code in lower-case
// hexadecimal, or the button's printed names.
std::string input_label(GamepadButton button, std::optional<std::uint32_t> code);

// Whether a command is a step (a camera zoom or focus step), the only kind a
// button may repeat.
bool is_step(const Command& command);

// ---------------------------------------------------------------------------
// A rover's throttle channel, from its parameters.

struct RoverThrottle {
  float min = 0;
  float trim = 0;
  float max = 0;
  std::uint8_t channel = 0;
  bool operator==(const RoverThrottle&) const = default;

  using ParamLookup = std::function<std::optional<float>(std::string_view name)>;
  static std::expected<RoverThrottle, std::string> from_params(const ParamLookup& param);
};

}  // namespace tesmir_core::domain::controller
