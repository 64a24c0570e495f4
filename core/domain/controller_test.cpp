#include "core/domain/controller.hpp"

#include <gtest/gtest.h>

#include <map>

// Records are built with designated initialisers that name only what a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tesmir_core::domain::controller {
namespace {

namespace json = tesmir_core::encoding::json;

template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_string<T>(text);
  EXPECT_FALSE(r.has_value()) << text;
  return r ? std::string() : r.error().message;
}

// ---------------------------------------------------------------------------
// Controller record.

TEST(ControllerJson, MinimalRecordWritesSixMembers) {
  Controller c{.id = "gp-1", .name = "Pad", .connected = true, .mappingId = "mode-2", .version = 3};
  c.power = PowerDischarging{40};
  c.holding = Holding{command::Rtl{}, 500};
  const std::string text = json::to_string(c);
  EXPECT_EQ(text, R"({"id":"gp-1","name":"Pad","connected":true,"mode":"pinned","mappingId":"mode-2","version":3})");
  auto back = json::from_string<Controller>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->power, ControllerPower{PowerUnknown{}});
  EXPECT_FALSE(back->holding);
  EXPECT_FALSE(back->claim || back->lastTarget || back->target || back->pendingTarget || back->inputPause);
}

TEST(ControllerJson, FullRecordRoundTrips) {
  Controller c{.id = "gp-1",
               .name = "Pad",
               .connected = false,
               .claim = Claim{"c1", "Browser", "op-1"},
               .mode = TargetMode::FollowsSelection,
               .lastTarget = TargetBinding{TargetMode::Pinned, "v1"},
               .target = "v1",
               .pendingTarget = "v2",
               .mappingId = "radio",
               .inputPause = "Controller paused until sim has started.",
               .version = 9};
  const std::string text = json::to_string(c);
  EXPECT_EQ(text,
            R"({"id":"gp-1","name":"Pad","connected":false,"claim":{"clientId":"c1","clientName":"Browser",)"
            R"("operatorId":"op-1"},"mode":"follows-selection","lastTarget":{"mode":"pinned","vehicleId":"v1"},)"
            R"("target":"v1","pendingTarget":"v2","mappingId":"radio",)"
            R"("inputPause":"Controller paused until sim has started.","version":9})");
  EXPECT_EQ(json::from_string<Controller>(text), c);
  EXPECT_EQ(json::to_string(Claim{"c1", "Browser", std::nullopt}), R"({"clientId":"c1","clientName":"Browser"})");
}

TEST(ControllerJson, ReadingFailures) {
  EXPECT_EQ(read_error<Controller>(R"({"id":"a","name":"b","connected":true,"mode":"pinned","version":1})"),
            "missing field `mappingId`");
  EXPECT_NE(read_error<TargetMode>(R"("Pinned")").find("unknown variant `Pinned`, expected `pinned` or "
                                                        "`follows-selection`"),
            std::string::npos);
  EXPECT_NE(read_error<TargetMode>(R"("follows_selection")").find("unknown variant"), std::string::npos);
  EXPECT_NE(read_error<Controller>(
                R"({"id":"a","id":"a","name":"b","connected":true,"mode":"pinned","mappingId":"m","version":1})")
                .find("duplicate field `id`"),
            std::string::npos);
}

TEST(ControllerPowerJson, ReadsByState) {
  EXPECT_EQ(json::from_string<ControllerPower>(R"({"state":"discharging","percent":42})"),
            ControllerPower{PowerDischarging{42}});
  EXPECT_EQ(json::from_string<ControllerPower>(R"({"percent":10,"state":"wired"})"), ControllerPower{PowerWired{}});
  EXPECT_NE(read_error<ControllerPower>(R"({"state":"charging"})").find("missing field `percent`"), std::string::npos);
  EXPECT_NE(read_error<ControllerPower>(R"({"state":"charging","percent":256})").find("invalid value"),
            std::string::npos);
  EXPECT_NE(read_error<ControllerPower>(R"({"percent":10})").find("missing field `state`"), std::string::npos);
}

TEST(ControllerPower, Level) {
  struct Case {
    ControllerPower power;
    std::optional<PowerLevel> level;
  };
  const Case cases[] = {
      {PowerDischarging{0}, PowerLevel::Critical}, {PowerDischarging{5}, PowerLevel::Critical},
      {PowerDischarging{6}, PowerLevel::Low},      {PowerDischarging{20}, PowerLevel::Low},
      {PowerDischarging{21}, std::nullopt},        {PowerCharging{3}, std::nullopt},
      {PowerUnknown{}, std::nullopt},              {PowerWired{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(power_level(c.power), c.level) << json::to_string(c.power);
  EXPECT_EQ(json::to_string(Rumble::Refused), R"("refused")");
}

// ---------------------------------------------------------------------------
// Vocabulary.

TEST(GamepadWords, ExactWordsOnly) {
  EXPECT_EQ(json::from_string<GamepadButton>(R"("left-trigger")"), GamepadButton::LeftTrigger);
  EXPECT_EQ(json::from_string<GamepadButton>(R"("left-trigger-2")"), GamepadButton::LeftTrigger2);
  EXPECT_EQ(json::from_string<GamepadButton>(R"("dpad-down")"), GamepadButton::DpadDown);
  EXPECT_EQ(json::from_string<GamepadButton>(R"("dpad-left")"), GamepadButton::DpadLeft);
  EXPECT_EQ(json::from_string<GamepadButton>(R"({"start":null})"), GamepadButton::Start);
  EXPECT_FALSE(json::from_string<GamepadButton>(R"({"start":true})"));
  for (const char* bad : {R"("South")", R"("dpad_up")", R"("dpadUp")", R"("L1")", R"(" south")", "4"})
    EXPECT_FALSE(json::from_string<GamepadButton>(bad)) << bad;
  EXPECT_EQ(json::from_string<GamepadAxis>(R"("right-z")"), GamepadAxis::RightZ);
  auto e = json::from_value<GamepadAxis>(json::Value("left-stick"));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().message,
            "unknown variant `left-stick`, expected one of `left-stick-x`, `left-stick-y`, `right-stick-x`, "
            "`right-stick-y`, `left-z`, `right-z`");
}

// ---------------------------------------------------------------------------
// Input mapping record.

InputMapping bare() {
  InputMapping m;
  m.id = "m";
  m.name = "M";
  m.roll = AxisBinding{GamepadAxis::RightStickX};
  m.pitch = AxisBinding{GamepadAxis::RightStickY};
  m.yaw = AxisBinding{GamepadAxis::LeftStickX};
  m.throttle = AxisBinding{GamepadAxis::LeftStickY};
  m.deadzone = 0.05;
  m.version = 1;
  return m;
}

TEST(InputMappingJson, OmissionRules) {
  InputMapping m = bare();
  const std::string axis = R"({"axis":"%","inverted":false})";
  auto ax = [&](const char* w) {
    std::string s = axis;
    s.replace(s.find('%'), 1, w);
    return s;
  };
  EXPECT_EQ(json::to_string(m), R"({"id":"m","name":"M","roll":)" + ax("right-stick-x") + R"(,"pitch":)" +
                                    ax("right-stick-y") + R"(,"yaw":)" + ax("left-stick-x") + R"(,"throttle":)" +
                                    ax("left-stick-y") + R"(,"deadzone":0.05,"buttons":[],"version":1})");
  m.throttleRange = ThrottleRange::CentreToTop;
  m.stickMode = StickMode::Mode2;
  const std::string text = json::to_string(m);
  EXPECT_NE(text.find(R"("throttle":)" + ax("left-stick-y") + R"(,"throttleRange":"centre-to-top","stickMode":"mode-2")"),
            std::string::npos);
  EXPECT_EQ(json::from_string<InputMapping>(text), m);
}

TEST(InputMappingJson, RequiredAndDefaultedMembers) {
  const InputMapping m = bare();
  auto without = [&](std::string_view member) {
    json::Value v = json::to_value(m);
    auto& o = v.as_object();
    std::erase_if(o, [&](const auto& kv) { return kv.first == member; });
    return json::from_value<InputMapping>(v);
  };
  EXPECT_EQ(without("deadzone").error().message, "missing field `deadzone`");
  EXPECT_EQ(without("buttons").error().message, "missing field `buttons`");
  EXPECT_EQ(without("roll").error().message, "missing field `roll`");
  auto with_lists = json::from_string<InputMapping>(json::to_string(m));
  ASSERT_TRUE(with_lists);
  EXPECT_TRUE(with_lists->positions.empty() && with_lists->feel.empty() && with_lists->camera.empty());

  auto feel = json::from_string<AxisFeel>(R"({"axis":"yaw"})");
  ASSERT_TRUE(feel);
  EXPECT_EQ(*feel, (AxisFeel{FeelAxis::Yaw, 0, 1}));
  EXPECT_EQ(json::to_string(*feel), R"({"axis":"yaw","expo":0.0,"rate":1.0})");
  EXPECT_NE(read_error<AxisBinding>(R"({"axis":"left-z"})").find("missing field `inverted`"), std::string::npos);
}

TEST(InputMappingJson, ButtonBindings) {
  ButtonBinding b{.button = GamepadButton::South, .command = command::Rtl{}};
  EXPECT_EQ(json::to_string(b), R"({"button":"south","command":{"type":"rtl"}})");
  b.holdMs = 800;
  b.gesture = ButtonGesture::DoublePress;
  b.shift = ShiftButton{GamepadButton::LeftTrigger, std::nullopt};
  b.repeatMs = 100;
  b.code = 65584;
  EXPECT_EQ(json::to_string(b),
            R"({"button":"south","code":65584,"command":{"type":"rtl"},"holdMs":800,"gesture":"double-press",)"
            R"("shift":{"button":"left-trigger"},"repeatMs":100})");
  EXPECT_EQ(json::from_string<ButtonBinding>(json::to_string(b)), b);
  EXPECT_EQ(json::from_string<ButtonBinding>(R"({"button":"east","command":{"type":"set-mode","mode":"LOITER"}})")
                ->gesture,
            ButtonGesture::Press);
  EXPECT_NE(read_error<ButtonBinding>(R"({"button":"east"})").find("missing field `command`"), std::string::npos);
  EXPECT_NE(read_error<ButtonBinding>(R"({"button":"east","command":{"type":"set-mode"}})").find("missing field `mode`"),
            std::string::npos);
  ButtonBinding zoom{.button = GamepadButton::North,
                     .command = command::Camera{std::nullopt, 1, camera::ZoomStep{-2}}};
  EXPECT_EQ(json::to_string(zoom),
            R"({"button":"north","command":{"type":"camera","deviceId":1,"action":{"type":"zoom-step","steps":-2}}})");
  EXPECT_EQ(json::from_string<ButtonBinding>(json::to_string(zoom)), zoom);
}

TEST(AxisBinding, SharesInput) {
  const AxisBinding x{GamepadAxis::LeftStickX};
  const AxisBinding y{GamepadAxis::LeftStickY};
  const AxisBinding coded_x{GamepadAxis::RightZ, 65584};
  const AxisBinding coded_y{GamepadAxis::LeftStickY, 65584};
  const std::vector<InputCode> table = {{65584, GamepadAxis::LeftStickX}};
  const std::vector<InputCode> no_axis = {{65584, std::nullopt}};
  EXPECT_TRUE(coded_x.shares_input(coded_y, {}));
  EXPECT_TRUE(x.shares_input(x, {}));
  EXPECT_FALSE(x.shares_input(y, table));
  EXPECT_TRUE(coded_x.shares_input(x, table));
  EXPECT_TRUE(x.shares_input(coded_x, table));
  EXPECT_FALSE(coded_x.shares_input(x, {}));
  EXPECT_FALSE(coded_x.shares_input(x, no_axis));
  EXPECT_FALSE(coded_x.shares_input(y, table));
}

// ---------------------------------------------------------------------------
// Built-in mappings.

TEST(BuiltInMappings, Sticks) {
  const InputMapping m2 = InputMapping::mode_2();
  EXPECT_EQ(m2.id, "mode-2");
  EXPECT_EQ(m2.stickMode, StickMode::Mode2);
  EXPECT_EQ(m2.buttons.size(), 2u);
  EXPECT_EQ(m2.buttons[0].button, GamepadButton::East);
  EXPECT_EQ(m2.buttons[0].command, Command{command::Rtl{}});
  EXPECT_EQ(m2.buttons[1].command, Command{command::SetMode{"LOITER"}});
  EXPECT_EQ(m2.version, 1u);

  const InputMapping m1 = InputMapping::mode_1();
  EXPECT_EQ(m1.name, "Mode 1");
  EXPECT_EQ(m1.pitch.axis, GamepadAxis::LeftStickY);
  EXPECT_EQ(m1.throttle.axis, GamepadAxis::RightStickY);
  EXPECT_EQ(m1.buttons, m2.buttons);
  EXPECT_EQ(m1.deadzone, 0.05);

  struct Row {
    InputMapping m;
    const char* id;
    std::uint32_t roll, pitch, yaw, throttle;
  };
  const Row rows[] = {
      {InputMapping::radio(), "radio", 65584, 65585, 65587, 65586},
      {InputMapping::radio_taer(), "radio-taer", 65585, 65586, 65587, 65584},
      {InputMapping::expresslrs_bluetooth(), "expresslrs-bluetooth", 65584, 65585, 65588, 65587},
      {InputMapping::expresslrs_4_bluetooth(), "expresslrs-4-bluetooth", 65584, 65585, 65589, 65588},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.m.id, r.id);
    EXPECT_EQ(r.m.roll, (AxisBinding{GamepadAxis::LeftStickX, r.roll}));
    EXPECT_EQ(r.m.pitch, (AxisBinding{GamepadAxis::LeftStickY, r.pitch}));
    EXPECT_EQ(r.m.yaw, (AxisBinding{GamepadAxis::RightStickY, r.yaw}));
    EXPECT_EQ(r.m.throttle, (AxisBinding{GamepadAxis::RightStickX, r.throttle}));
    EXPECT_TRUE(r.m.buttons.empty());
    EXPECT_FALSE(r.m.stickMode);
    EXPECT_EQ(r.m.button_problem(), std::nullopt);
  }
}

TEST(BuiltInMappings, ForRadio) {
  const std::pair<const char*, const char*> cases[] = {
      {"  ELRS Joystick \t", "expresslrs-4-bluetooth"},
      {"ELRS Joystick 2", "radio"},
      {"ExpressLRS TX", "expresslrs-bluetooth"},
      {"USB Joystick", "radio"},
      {"", "radio"},
      {"ELRS JOYSTIC\u212a", "expresslrs-4-bluetooth"},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(InputMapping::for_radio(name).id, id) << name;
}

TEST(BuiltInMappings, GimbalPad) {
  const InputMapping once = InputMapping::with_gimbal_pad(InputMapping::mode_2());
  ASSERT_EQ(once.actions.size(), 4u);
  EXPECT_EQ(once.actions[0], (ActionBinding{GamepadButton::DpadUp, std::nullopt, HeldAction::GimbalUp}));
  EXPECT_EQ(once.actions[3], (ActionBinding{GamepadButton::DpadRight, std::nullopt, HeldAction::GimbalRight}));
  EXPECT_EQ(InputMapping::with_gimbal_pad(once), once);
  EXPECT_EQ(once.button_problem(), std::nullopt);

  InputMapping taken = InputMapping::mode_2();
  taken.buttons.push_back(ButtonBinding{.button = GamepadButton::DpadUp, .command = command::Rtl{}});
  EXPECT_EQ(InputMapping::with_gimbal_pad(taken).actions.size(), 3u);
  InputMapping coded = InputMapping::mode_2();
  coded.buttons.push_back(ButtonBinding{.button = GamepadButton::DpadUp, .code = 5, .command = command::Rtl{}});
  EXPECT_EQ(InputMapping::with_gimbal_pad(coded).actions.front().action, HeldAction::GimbalUp);
}

// ---------------------------------------------------------------------------
// Checks.

ButtonBinding button(GamepadButton b, Command c = command::Rtl{}) { return ButtonBinding{.button = b, .command = c}; }
ActionBinding action(GamepadButton b, HeldAction a, std::optional<ShiftButton> shift = std::nullopt) {
  return ActionBinding{b, std::nullopt, a, shift};
}
const ShiftButton kLb{GamepadButton::LeftTrigger, std::nullopt};
const Command kZoom = command::Camera{std::nullopt, std::nullopt, camera::ZoomStep{1}};

TEST(ButtonProblem, Sentences) {
  struct Case {
    const char* name;
    std::vector<ButtonBinding> buttons;
    std::vector<ActionBinding> actions;
    std::optional<std::string> problem;
  };
  auto with = [](ButtonBinding b, auto f) {
    f(b);
    return b;
  };
  const auto hold = [](ButtonBinding& b) { b.holdMs = 600; };
  const Case cases[] = {
      {"shift unknown", {with(button(GamepadButton::South), [](auto& b) { b.shift = kLb; })}, {},
       "A / Cross (bottom) has an action for LB / L1, which is not a Shift."},
      {"press and long press", {button(GamepadButton::South), with(button(GamepadButton::South), hold)}, {},
       std::nullopt},
      {"two presses", {button(GamepadButton::South), button(GamepadButton::South)}, {},
       "A / Cross (bottom) has two actions for the same press."},
      {"same code, other button",
       {with(button(GamepadButton::South), [](auto& b) { b.code = 65584; }),
        with(button(GamepadButton::East), [](auto& b) { b.code = 65584; })},
       {},
       "Button 10030 has two actions for the same press."},
      {"two actions same code other buttons", {},
       {ActionBinding{GamepadButton::South, 65584, HeldAction::ZoomIn},
        ActionBinding{GamepadButton::East, 65584, HeldAction::ZoomOut}},
       std::nullopt},
      {"zoom repeat 40", {with(button(GamepadButton::North, kZoom), [](auto& b) { b.repeatMs = 40; })}, {},
       std::nullopt},
      {"zoom repeat 39", {with(button(GamepadButton::North, kZoom), [](auto& b) { b.repeatMs = 39; })}, {},
       "Y / Triangle (top) repeats every 39 ms. Tesmir repeats at most every 40 ms, 25 times a second."},
      {"rtl repeats", {with(button(GamepadButton::North), [](auto& b) { b.repeatMs = 100; })}, {},
       "Y / Triangle (top) repeats Return to launch, which is not a step. Only steps, such as a zoom step, repeat."},
      {"repeat with hold", {with(button(GamepadButton::North, kZoom), [](auto& b) { b.repeatMs = 100, b.holdMs = 5; })},
       {},
       "Y / Triangle (top) repeats while held, so it goes on the press and can't also have a long or double press."},
      {"repeat beside a long press",
       {with(button(GamepadButton::North, kZoom), [](auto& b) { b.repeatMs = 100; }),
        with(button(GamepadButton::North), hold)},
       {},
       "Y / Triangle (top) repeats while held, so it goes on the press and can't also have a long or double press."},
      {"double press held",
       {with(button(GamepadButton::South), [](auto& b) { b.gesture = ButtonGesture::DoublePress, b.holdMs = 1; })},
       {},
       "A / Cross (bottom)'s double press can't also be held."},
      {"shift with another action", {},
       {action(GamepadButton::LeftTrigger, HeldAction::Shift), action(GamepadButton::LeftTrigger, HeldAction::Talk)},
       "LB / L1 is a Shift, so it does nothing else."},
      {"shift with a button", {button(GamepadButton::LeftTrigger)},
       {action(GamepadButton::LeftTrigger, HeldAction::Shift)},
       "LB / L1 is a Shift, so it sends nothing of its own. Remove its other actions."},
      {"talk on a shift layer", {},
       {action(GamepadButton::LeftTrigger, HeldAction::Shift), action(GamepadButton::South, HeldAction::Talk, kLb)},
       "A / Cross (bottom) has Talk or an app action on a Shift's layer. The window does those only with no Shift "
       "held, so bind it to A / Cross (bottom) without a Shift."},
      {"gimbal on a shift layer", {},
       {action(GamepadButton::LeftTrigger, HeldAction::Shift),
        action(GamepadButton::South, HeldAction::GimbalUp, kLb), action(GamepadButton::South, HeldAction::Talk)},
       std::nullopt},
      {"shift on a shift", {},
       {action(GamepadButton::LeftTrigger, HeldAction::Shift),
        action(GamepadButton::RightTrigger, HeldAction::Shift, kLb)},
       "RB / R1 is a Shift, so it can't be on another Shift."},
      {"button and action on a layer", {button(GamepadButton::West)}, {action(GamepadButton::West, HeldAction::Open)},
       "X / Square (left) either sends a command or is held for an action, on each layer."},
      {"two actions one layer", {},
       {action(GamepadButton::West, HeldAction::Open), action(GamepadButton::West, HeldAction::Close)},
       "X / Square (left) is held for two actions on one layer."},
      {"action for an unknown shift", {}, {action(GamepadButton::West, HeldAction::Open, kLb)},
       "X / Square (left) has an action for LB / L1, which is not a Shift."},
  };
  for (const auto& c : cases) {
    InputMapping m = bare();
    m.buttons = c.buttons;
    m.actions = c.actions;
    EXPECT_EQ(m.button_problem(), c.problem) << c.name;
  }
}

TEST(Conflicts, CameraGimbalPosition) {
  InputMapping m = bare();
  const AxisBinding rz{GamepadAxis::RightZ};
  EXPECT_FALSE(m.camera_conflicts(rz, {}));
  EXPECT_TRUE(m.camera_conflicts(AxisBinding{GamepadAxis::LeftStickY}, {}));  // the throttle
  m.camera = {CameraAxisBinding{CameraAxis::Zoom, rz}, CameraAxisBinding{CameraAxis::Zoom, AxisBinding{GamepadAxis::LeftZ}}};
  EXPECT_TRUE(m.camera_conflicts(AxisBinding{GamepadAxis::LeftZ}, {}));
  m.camera.clear();

  const GimbalAxisBinding g{GimbalAxis::Pitch, AxisBinding{GamepadAxis::RightStickY}};
  m.gimbal = {g};
  EXPECT_TRUE(m.gimbal_conflicts(g, {}));
  m.unused = {StickControl::Pitch};
  EXPECT_FALSE(m.gimbal_conflicts(g, {}));
  m.gimbal.push_back(GimbalAxisBinding{GimbalAxis::Pitch, rz});
  EXPECT_TRUE(m.gimbal_conflicts(g, {}));  // two pitch bindings
  m.gimbal = {g, GimbalAxisBinding{GimbalAxis::Yaw, AxisBinding{GamepadAxis::RightStickY}}};
  EXPECT_TRUE(m.gimbal_conflicts(g, {}));  // two on one input
  m.gimbal = {g};
  m.camera = {CameraAxisBinding{CameraAxis::Zoom, AxisBinding{GamepadAxis::RightStickY}}};
  EXPECT_TRUE(m.gimbal_conflicts(g, {}));

  InputMapping p = bare();
  const PositionBinding at1{GamepadAxis::LeftZ, std::nullopt, 1.0, command::Rtl{}};
  const PositionBinding past{GamepadAxis::LeftZ, std::nullopt, 1.01, command::Rtl{}};
  const PositionBinding nan{GamepadAxis::LeftZ, std::nullopt, std::nan(""), command::Rtl{}};
  EXPECT_FALSE(p.position_conflicts(at1, {}));
  EXPECT_TRUE(p.position_conflicts(past, {}));
  EXPECT_TRUE(p.position_conflicts(nan, {}));
  const PositionBinding a{GamepadAxis::LeftZ, std::nullopt, 0.5, command::Rtl{}};
  const PositionBinding b{GamepadAxis::LeftZ, std::nullopt, 0.7, command::SetMode{"AUTO"}};
  const PositionBinding c{GamepadAxis::LeftZ, std::nullopt, 0.75, command::SetMode{"AUTO"}};
  p.positions = {a, b};
  EXPECT_TRUE(p.position_conflicts(a, {}));
  p.positions = {a, c};
  EXPECT_FALSE(p.position_conflicts(a, {}));
  const PositionBinding on_stick{GamepadAxis::LeftStickX, std::nullopt, 0.5, command::Rtl{}};
  EXPECT_TRUE(p.position_conflicts(on_stick, {}));
}

// ---------------------------------------------------------------------------
// Evaluation.

TEST(StickEvaluation, OneAxis) {
  const InputMapping m = bare();
  const AxisBinding plain{GamepadAxis::LeftStickX};
  const AxisBinding inverted{GamepadAxis::LeftStickX, std::nullopt, true};
  const AxisBinding calibrated{GamepadAxis::LeftStickX, std::nullopt, false, AxisCalibration{-0.9, 0.1, 0.9}};
  const AxisBinding ignored{GamepadAxis::LeftStickX, std::nullopt, false, AxisCalibration{-0.9, 0.87, 0.9}};
  struct Case {
    const AxisBinding& binding;
    std::optional<double> raw;
    double value;
  };
  const Case cases[] = {
      {plain, 0.05, 0},         {plain, 1.0, 1.0},          {plain, 0.525, 0.5},
      {plain, -2, -1},          {plain, std::nullopt, 0},   {plain, std::nan(""), 0},
      {inverted, 0.525, -0.5},  {calibrated, 0.5, 0.5 * (1 - 0.05 / 0.5) / 0.95 * 0.5 / 0.5 * 1},
      {ignored, 0.525, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(m.past_deadzone(c.binding, c.raw), c.value, 1e-12) << c.raw.value_or(-99);
  // Calibration alone, with no deadzone: 0.5 reads 0.5 and -0.4 reads -0.5.
  InputMapping no_dz = bare();
  no_dz.deadzone = 0;
  EXPECT_NEAR(no_dz.past_deadzone(calibrated, 0.5), 0.5, 1e-12);
  EXPECT_NEAR(no_dz.past_deadzone(calibrated, -0.4), -0.5, 1e-12);
  EXPECT_NEAR(no_dz.past_deadzone(ignored, -0.4), -0.4, 1e-12);
}

TEST(StickEvaluation, SticksFeelAndThrottleRange) {
  InputMapping m = bare();
  m.deadzone = 0;
  std::map<GamepadAxis, double> raw = {{GamepadAxis::RightStickX, 0.5},
                                       {GamepadAxis::RightStickY, -0.5},
                                       {GamepadAxis::LeftStickX, 0.8},
                                       {GamepadAxis::LeftStickY, -0.3}};
  auto read = [&](const AxisBinding& b) { return raw.count(b.axis) ? raw[b.axis] : 0.0; };
  m.feel = {AxisFeel{FeelAxis::Roll, 1, 0.5}, AxisFeel{FeelAxis::Roll, 0, 0.1}, AxisFeel{FeelAxis::Throttle, 0, 0.8}};
  m.unused = {StickControl::Yaw};
  Sticks s = m.sticks(read);
  EXPECT_NEAR(s.roll, 0.0625, 1e-12);
  EXPECT_NEAR(s.pitch, -0.5, 1e-12);
  EXPECT_EQ(s.yaw, 0);
  EXPECT_NEAR(s.throttle, -0.3, 1e-12);  // a throttle rate other than 1 is ignored
  m.feel = {AxisFeel{FeelAxis::Throttle, 0.5, 1}};
  EXPECT_NEAR(m.sticks(read).throttle, 0.5 * -0.027 + 0.5 * -0.3, 1e-12);
  m.feel.clear();
  m.throttleRange = ThrottleRange::CentreToTop;
  EXPECT_EQ(m.sticks(read).throttle, -1);
  raw[GamepadAxis::LeftStickY] = 0.5;
  EXPECT_NEAR(m.sticks(read).throttle, 0, 1e-12);

  const StickBindings sb = m.stick_bindings();
  ASSERT_EQ(sb.size(), 3u);
  EXPECT_EQ(sb.entries[1].first, StickControl::Pitch);
  EXPECT_EQ(sb.entries[2].first, std::nullopt);
  EXPECT_EQ(sb.entries[2].second, &m.throttle);
}

TEST(StickEvaluation, ActionIn) {
  InputMapping m = bare();
  m.actions = {action(GamepadButton::LeftTrigger, HeldAction::Shift),
               action(GamepadButton::South, HeldAction::GimbalUp, kLb),
               action(GamepadButton::South, HeldAction::Open),
               ActionBinding{GamepadButton::East, 0x90001, HeldAction::Close}};
  EXPECT_EQ(m.action_in(GamepadButton::LeftTrigger, std::nullopt, kLb), &m.actions[0]);
  EXPECT_EQ(m.action_in(GamepadButton::South, std::nullopt, kLb), &m.actions[1]);
  EXPECT_EQ(m.action_in(GamepadButton::South, std::nullopt, std::nullopt), &m.actions[2]);
  EXPECT_EQ(m.action_in(GamepadButton::East, std::nullopt, std::nullopt), nullptr);
  EXPECT_EQ(m.action_in(std::nullopt, 0x90001, std::nullopt), &m.actions[3]);
  EXPECT_EQ(m.action_in(GamepadButton::South, 0x90009, std::nullopt), &m.actions[2]);
  EXPECT_EQ(m.action_in(std::nullopt, 0x90009, std::nullopt), nullptr);
}

TEST(RoverThrottle, FromParams) {
  struct Case {
    std::map<std::string, float> params;
    std::string result;  // the sentence, or "ok"
  };
  const std::map<std::string, float> good = {
      {"RCMAP_THROTTLE", 3}, {"RC3_MIN", 1100}, {"RC3_TRIM", 1500}, {"RC3_MAX", 1900}};
  auto with = [&](std::string k, float v) {
    auto p = good;
    p[k] = v;
    return p;
  };
  auto without = [&](std::string k) {
    auto p = good;
    p.erase(k);
    return p;
  };
  const Case cases[] = {
      {good, "ok"},
      {without("RCMAP_THROTTLE"), "RCMAP_THROTTLE is missing"},
      {with("RCMAP_THROTTLE", 3.5f), "RCMAP_THROTTLE 3.5 is not a channel"},
      {with("RCMAP_THROTTLE", 0), "RCMAP_THROTTLE 0 is not a channel"},
      {with("RCMAP_THROTTLE", 17), "RCMAP_THROTTLE 17 is not a channel"},
      {without("RC3_TRIM"), "RC3_TRIM is missing"},
      {with("RC3_MAX", std::nanf("")), "RC3_MAX is missing"},
      {with("RC3_MIN", 1900), "RC3_MIN 1900 to RC3_MAX 1900 is not a PWM range"},
      {with("RC3_MAX", 1100), "RC3_MIN 1100 to RC3_MAX 1100 is not a PWM range"},
      {with("RC3_MAX", 2201), "RC3_MIN 1100 to RC3_MAX 2201 is not a PWM range"},
      {with("RC3_TRIM", 1000), "RC3_TRIM 1000 is outside RC3_MIN to RC3_MAX"},
  };
  for (const auto& c : cases) {
    auto r = RoverThrottle::from_params([&](std::string_view n) -> std::optional<float> {
      auto it = c.params.find(std::string(n));
      return it == c.params.end() ? std::nullopt : std::optional(it->second);
    });
    EXPECT_EQ(r ? std::string("ok") : r.error(), c.result);
    if (r) {
      EXPECT_EQ(*r, (RoverThrottle{1100, 1500, 1900, 3}));
    }
  }
}

}  // namespace
}  // namespace tesmir_core::domain::controller
