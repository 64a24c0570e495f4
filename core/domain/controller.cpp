#include "core/domain/controller.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::controller {

namespace utf8 = tesmir_core::encoding::utf8;

bool is_app_action(HeldAction a) {
  switch (a) {
    case HeldAction::Talk:
    case HeldAction::NextVehicle:
    case HeldAction::PreviousVehicle:
    case HeldAction::CockpitTab:
    case HeldAction::CameraTab:
    case HeldAction::MapTab:
    case HeldAction::NextCamera:
    case HeldAction::CameraFullWindow:
    case HeldAction::ShowOnMap:
    case HeldAction::Navigate: return true;
    default: return false;
  }
}

std::optional<PowerLevel> power_level(const ControllerPower& power) {
  const auto* d = std::get_if<PowerDischarging>(&power);
  if (!d) return std::nullopt;
  if (d->percent < 6) return PowerLevel::Critical;
  if (d->percent < 21) return PowerLevel::Low;
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Sharing an input.

namespace {

bool shares(GamepadAxis axis_a, std::optional<std::uint32_t> code_a, GamepadAxis axis_b,
            std::optional<std::uint32_t> code_b, std::span<const InputCode> codes) {
  if (code_a && code_b) return *code_a == *code_b;
  if (!code_a && !code_b) return axis_a == axis_b;
  const std::uint32_t c = code_a ? *code_a : *code_b;
  const GamepadAxis other = code_a ? axis_b : axis_a;
  return std::any_of(codes.begin(), codes.end(),
                     [&](const InputCode& e) { return e.code == c && e.axis && *e.axis == other; });
}

bool shares(const AxisBinding& a, const AxisBinding& b, std::span<const InputCode> codes) {
  return shares(a.axis, a.code, b.axis, b.code, codes);
}

AxisBinding input_of(const PositionBinding& p) { return AxisBinding{p.axis, p.code, false, std::nullopt}; }

}  // namespace

bool AxisBinding::shares_input(const AxisBinding& other, std::span<const InputCode> codes) const {
  return shares(*this, other, codes);
}

// ---------------------------------------------------------------------------
// Built-in mappings.

namespace {

AxisBinding named(GamepadAxis axis) { return AxisBinding{axis, std::nullopt, false, std::nullopt}; }
AxisBinding coded(std::uint32_t code, GamepadAxis axis) { return AxisBinding{axis, code, false, std::nullopt}; }

ButtonBinding press(GamepadButton button, Command command) {
  ButtonBinding b;
  b.button = button;
  b.command = std::move(command);
  return b;
}

// Generic Desktop X, Y, Z, Rx, Ry and Rz of a HID joystick.
constexpr std::uint32_t kX = 0x10030, kY = 0x10031, kZ = 0x10032, kRx = 0x10033, kRy = 0x10034, kRz = 0x10035;

}  // namespace

InputMapping InputMapping::mode_2() {
  InputMapping m;
  m.id = "mode-2";
  m.name = "Mode 2";
  m.roll = named(GamepadAxis::RightStickX);
  m.pitch = named(GamepadAxis::RightStickY);
  m.yaw = named(GamepadAxis::LeftStickX);
  m.throttle = named(GamepadAxis::LeftStickY);
  m.stickMode = StickMode::Mode2;
  m.deadzone = 0.05;
  m.buttons = {press(GamepadButton::East, command::Rtl{}), press(GamepadButton::North, command::SetMode{"LOITER"})};
  m.version = 1;
  return m;
}

InputMapping InputMapping::mode_1() {
  InputMapping m = mode_2();
  m.id = "mode-1";
  m.name = "Mode 1";
  m.roll = named(GamepadAxis::RightStickX);
  m.pitch = named(GamepadAxis::LeftStickY);
  m.yaw = named(GamepadAxis::LeftStickX);
  m.throttle = named(GamepadAxis::RightStickY);
  m.stickMode = StickMode::Mode1;
  return m;
}

InputMapping InputMapping::radio() {
  InputMapping m = mode_2();
  m.id = "radio";
  m.name = "Radio (AETR)";
  m.roll = coded(kX, GamepadAxis::LeftStickX);
  m.pitch = coded(kY, GamepadAxis::LeftStickY);
  m.yaw = coded(kRx, GamepadAxis::RightStickY);
  m.throttle = coded(kZ, GamepadAxis::RightStickX);
  m.stickMode.reset();
  m.buttons.clear();
  return m;
}

InputMapping InputMapping::radio_taer() {
  InputMapping m = radio();
  m.id = "radio-taer";
  m.name = "Radio (TAER)";
  m.roll.code = kY;
  m.pitch.code = kZ;
  m.throttle.code = kX;
  return m;
}

InputMapping InputMapping::expresslrs_bluetooth() {
  InputMapping m = radio();
  m.id = "expresslrs-bluetooth";
  m.name = "ExpressLRS 3.x Bluetooth";
  m.yaw.code = kRy;
  m.throttle.code = kRx;
  return m;
}

InputMapping InputMapping::expresslrs_4_bluetooth() {
  InputMapping m = radio();
  m.id = "expresslrs-4-bluetooth";
  m.name = "ExpressLRS 4.x Bluetooth";
  m.yaw.code = kRz;
  m.throttle.code = kRy;
  return m;
}

InputMapping InputMapping::with_gimbal_pad(InputMapping m) {
  static constexpr std::pair<GamepadButton, HeldAction> kPad[] = {
      {GamepadButton::DpadUp, HeldAction::GimbalUp},
      {GamepadButton::DpadDown, HeldAction::GimbalDown},
      {GamepadButton::DpadLeft, HeldAction::GimbalLeft},
      {GamepadButton::DpadRight, HeldAction::GimbalRight},
  };
  for (const auto& [button, action] : kPad) {
    const bool taken =
        std::any_of(m.buttons.begin(), m.buttons.end(),
                    [&](const ButtonBinding& b) { return b.button == button && !b.code; }) ||
        std::any_of(m.actions.begin(), m.actions.end(),
                    [&](const ActionBinding& a) { return a.button == button && !a.code; });
    if (!taken) m.actions.push_back(ActionBinding{button, std::nullopt, action, std::nullopt});
  }
  return m;
}

InputMapping InputMapping::for_radio(std::string_view device_name) {
  // Lower case as Unicode has it, as far as it can matter here: no character
  // outside ASCII lowers into one of these ASCII names but the Kelvin sign.
  std::string name;
  const std::string_view trimmed = utf8::trim(device_name);
  for (std::size_t at = 0; at < trimmed.size();) {
    char32_t c = utf8::next(trimmed, at);
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c == 0x212A) c = 'k';
    utf8::append(name, c);
  }
  if (name == "elrs joystick") return expresslrs_4_bluetooth();
  if (name.find("expresslrs") != std::string::npos) return expresslrs_bluetooth();
  return radio();
}

// ---------------------------------------------------------------------------
// Checks.

std::string input_label(GamepadButton button, std::optional<std::uint32_t> code) {
  if (code) return fmt::format("Button {:x}", *code);
  static constexpr std::string_view kLabels[] = {
      "A / Cross (bottom)",  "B / Circle (right)", "Y / Triangle (top)",    "X / Square (left)",
      "LB / L1",             "RB / R1",            "LT / L2",               "RT / R2",
      "Back / Share",        "Start / Options",    "Home",                  "Left stick press (L3)",
      "Right stick press (R3)", "D-pad up",        "D-pad down",            "D-pad left",
      "D-pad right",
  };
  return std::string(kLabels[static_cast<std::size_t>(button)]);
}

bool is_step(const Command& c) {
  const auto* cam = std::get_if<command::Camera>(&c);
  return cam && (std::holds_alternative<camera::ZoomStep>(cam->action) ||
                 std::holds_alternative<camera::FocusStep>(cam->action));
}

std::vector<ShiftButton> InputMapping::shifts() const {
  std::vector<ShiftButton> out;
  for (const auto& a : actions)
    if (a.action == HeldAction::Shift && !a.shift) out.push_back(ShiftButton{a.button, a.code});
  return out;
}

namespace {

// Whether an entry is on the input of a button binding: the same code when the
// binding has one (whatever the button), else no code and the same button.
template <class E>
bool on_input(const ButtonBinding& b, const E& e) {
  if (b.code) return e.code == b.code;
  return !e.code && e.button == b.button;
}

bool contains(const std::vector<ShiftButton>& shifts, GamepadButton button, std::optional<std::uint32_t> code) {
  return std::any_of(shifts.begin(), shifts.end(),
                     [&](const ShiftButton& s) { return s.button == button && s.code == code; });
}

}  // namespace

std::optional<std::string> InputMapping::button_problem() const {
  const std::vector<ShiftButton> shift_list = shifts();
  for (const auto& b : buttons) {
    const std::string label = input_label(b.button, b.code);
    if (!shift_list.empty() && contains(shift_list, b.button, b.code))
      return fmt::format("{} is a Shift, so it sends nothing of its own. Remove its other actions.", label);
    if (b.shift && !contains(shift_list, b.shift->button, b.shift->code))
      return fmt::format("{} has an action for {}, which is not a Shift.", label,
                         input_label(b.shift->button, b.shift->code));
    if (b.gesture == ButtonGesture::DoublePress && b.holdMs)
      return fmt::format("{}'s double press can't also be held.", label);
    const auto same_press = std::count_if(buttons.begin(), buttons.end(), [&](const ButtonBinding& e) {
      return on_input(b, e) && e.shift == b.shift && e.gesture == b.gesture && e.holdMs.has_value() == b.holdMs.has_value();
    });
    if (same_press >= 2) return fmt::format("{} has two actions for the same press.", label);
    if (std::any_of(actions.begin(), actions.end(),
                    [&](const ActionBinding& a) { return on_input(b, a) && a.shift == b.shift; }))
      return fmt::format("{} either sends a command or is held for an action, on each layer.", label);
    if (b.repeatMs) {
      if (!is_step(b.command))
        return fmt::format("{} repeats {}, which is not a step. Only steps, such as a zoom step, repeat.", label,
                           b.command.label());
      const auto on_layer = std::count_if(buttons.begin(), buttons.end(),
                                          [&](const ButtonBinding& e) { return on_input(b, e) && e.shift == b.shift; });
      if (b.holdMs || b.gesture == ButtonGesture::DoublePress || on_layer >= 2)
        return fmt::format(
            "{} repeats while held, so it goes on the press and can't also have a long or double press.", label);
      if (*b.repeatMs < 40)
        return fmt::format("{} repeats every {} ms. Tesmir repeats at most every {} ms, 25 times a second.", label,
                           *b.repeatMs, 40);
    }
  }
  for (const auto& a : actions) {
    const std::string label = input_label(a.button, a.code);
    if (a.action == HeldAction::Shift && a.shift)
      return fmt::format("{} is a Shift, so it can't be on another Shift.", label);
    if (is_app_action(a.action) && a.shift)
      return fmt::format("{0} has Talk or an app action on a Shift's layer. The window does those only with no Shift "
                         "held, so bind it to {0} without a Shift.",
                         label);
    if (a.shift && !contains(shift_list, a.shift->button, a.shift->code))
      return fmt::format("{} has an action for {}, which is not a Shift.", label,
                         input_label(a.shift->button, a.shift->code));
    const bool bare_shift = a.action == HeldAction::Shift && !a.shift;
    const auto count = std::count_if(actions.begin(), actions.end(), [&](const ActionBinding& e) {
      if (e.button != a.button || e.code != a.code) return false;
      return bare_shift || e.shift == a.shift || e.action == HeldAction::Shift;
    });
    if (count >= 2) {
      if (!shift_list.empty() && contains(shift_list, a.button, a.code))
        return fmt::format("{} is a Shift, so it does nothing else.", label);
      return fmt::format("{} is held for two actions on one layer.", label);
    }
  }
  return std::nullopt;
}

bool InputMapping::is_unused(StickControl c) const { return std::find(unused.begin(), unused.end(), c) != unused.end(); }

StickBindings InputMapping::stick_bindings() const {
  StickBindings out;
  const std::pair<StickControl, const AxisBinding*> sticks[] = {
      {StickControl::Roll, &roll}, {StickControl::Pitch, &pitch}, {StickControl::Yaw, &yaw}};
  for (const auto& [control, binding] : sticks)
    if (!is_unused(control)) out.entries[out.count++] = {control, binding};
  out.entries[out.count++] = {std::nullopt, &throttle};
  return out;
}

namespace {

bool shares_stick_rc(const InputMapping& m, const AxisBinding& input, std::span<const InputCode> codes) {
  for (const auto& [control, binding] : m.stick_bindings())
    if (shares(input, *binding, codes)) return true;
  return std::any_of(m.rcChannels.begin(), m.rcChannels.end(),
                     [&](const RcAxisBinding& rc) { return shares(input, rc.input, codes); });
}

bool shares_position(const InputMapping& m, const AxisBinding& input, std::span<const InputCode> codes) {
  return std::any_of(m.positions.begin(), m.positions.end(),
                     [&](const PositionBinding& p) { return shares(input, input_of(p), codes); });
}

bool shares_gimbal(const InputMapping& m, const AxisBinding& input, std::span<const InputCode> codes) {
  return std::any_of(m.gimbal.begin(), m.gimbal.end(),
                     [&](const GimbalAxisBinding& g) { return shares(input, g.input, codes); });
}

bool shares_camera(const InputMapping& m, const AxisBinding& input, std::span<const InputCode> codes) {
  return std::any_of(m.camera.begin(), m.camera.end(),
                     [&](const CameraAxisBinding& c) { return shares(input, c.input, codes); });
}

}  // namespace

bool InputMapping::camera_conflicts(const AxisBinding& input, std::span<const InputCode> codes) const {
  return camera.size() > 1 || shares_stick_rc(*this, input, codes) || shares_gimbal(*this, input, codes) ||
         shares_position(*this, input, codes);
}

bool InputMapping::gimbal_conflicts(const GimbalAxisBinding& g, std::span<const InputCode> codes) const {
  const auto same_control =
      std::count_if(gimbal.begin(), gimbal.end(), [&](const GimbalAxisBinding& e) { return e.control == g.control; });
  if (same_control >= 2) return true;
  if (shares_stick_rc(*this, g.input, codes) || shares_position(*this, g.input, codes)) return true;
  const auto same_input = std::count_if(gimbal.begin(), gimbal.end(),
                                        [&](const GimbalAxisBinding& e) { return shares(g.input, e.input, codes); });
  if (same_input >= 2) return true;
  return shares_camera(*this, g.input, codes);
}

bool InputMapping::position_conflicts(const PositionBinding& p, std::span<const InputCode> codes) const {
  if (!(std::fabs(p.at) <= 1)) return true;
  const AxisBinding input = input_of(p);
  if (shares_stick_rc(*this, input, codes) || shares_gimbal(*this, input, codes) || shares_camera(*this, input, codes))
    return true;
  const auto near = std::count_if(positions.begin(), positions.end(), [&](const PositionBinding& e) {
    return shares(input, input_of(e), codes) && std::fabs(e.at - p.at) <= 0.2;
  });
  return near > 1;
}

// ---------------------------------------------------------------------------
// Evaluation.

double InputMapping::past_deadzone(const AxisBinding& binding, std::optional<double> raw) const {
  // A reading that is not a number counts as centred, so that no broken
  // reading ever reaches a vehicle as a control.
  double v = raw && std::isfinite(*raw) ? std::clamp(*raw, -1.0, 1.0) : 0.0;
  if (const auto& c = binding.calibration) {
    const auto in_range = [](double x) { return std::isfinite(x) && x >= -1 && x <= 1; };
    if (in_range(c->min) && in_range(c->centre) && in_range(c->max) && c->centre - c->min >= 0.05 &&
        c->max - c->centre >= 0.05) {
      v = v >= c->centre ? (v - c->centre) / (c->max - c->centre) : (v - c->centre) / (c->centre - c->min);
      v = std::clamp(v, -1.0, 1.0);
    }
  }
  const double d = deadzone;
  if (std::fabs(v) <= d) {
    v = 0;
  } else {
    v = std::copysign((std::fabs(v) - d) / (1 - d), v);
    // A deadzone outside 0..1 would give values past full travel, or none.
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -1.0, 1.0);
  }
  return binding.inverted ? -v : v;
}

double InputMapping::shaped(FeelAxis axis, double v) const {
  for (const auto& f : feel) {
    if (f.axis != axis) continue;
    const bool sound = f.expo >= 0 && f.expo <= 1 && f.rate > 0 && f.rate <= 1 &&
                       (axis != FeelAxis::Throttle || f.rate == 1);
    if (sound) v = (f.expo * v * v * v + (1 - f.expo) * v) * f.rate;
    return v;
  }
  return v;
}

double InputMapping::throttle_of(double v) const {
  if (throttleRange == ThrottleRange::CentreToTop) return 2 * std::max(v, 0.0) - 1;
  return v;
}

const ActionBinding* InputMapping::action_in(std::optional<GamepadButton> button, std::optional<std::uint32_t> code,
                                             const std::optional<ShiftButton>& layer) const {
  for (const auto& a : actions) {
    bool input = false;
    if (code)
      input = a.code ? *a.code == *code : (button && a.button == *button);
    else
      input = !a.code && button && a.button == *button;
    if (!input) continue;
    const bool on_layer = a.action == HeldAction::Shift || (layer ? a.shift == layer : !a.shift);
    if (on_layer) return &a;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Rover throttle.

std::expected<RoverThrottle, std::string> RoverThrottle::from_params(const ParamLookup& param) {
  const auto map = param("RCMAP_THROTTLE");
  if (!map) return std::unexpected(std::string("RCMAP_THROTTLE is missing"));
  const float n = *map;
  if (!(n >= 1 && n <= 16 && n == std::floor(n)))
    return std::unexpected(fmt::format("RCMAP_THROTTLE {} is not a channel", n));
  const int ch = static_cast<int>(n);
  float values[3] = {};
  static constexpr std::string_view kSuffix[] = {"MIN", "TRIM", "MAX"};
  for (int i = 0; i < 3; ++i) {
    const std::string name = fmt::format("RC{}_{}", ch, kSuffix[i]);
    const auto v = param(name);
    if (!v || !std::isfinite(*v)) return std::unexpected(fmt::format("{} is missing", name));
    values[i] = *v;
  }
  const float min = values[0], trim = values[1], max = values[2];
  if (!(min >= 800 && min <= 2200 && max >= 800 && max <= 2200 && max > min))
    return std::unexpected(fmt::format("RC{0}_MIN {1} to RC{0}_MAX {2} is not a PWM range", ch, min, max));
  if (!(trim >= min && trim <= max))
    return std::unexpected(fmt::format("RC{0}_TRIM {1} is outside RC{0}_MIN to RC{0}_MAX", ch, trim));
  return RoverThrottle{min, trim, max, static_cast<std::uint8_t>(ch)};
}

}  // namespace tesmir_core::domain::controller
