// What derives from a vehicle command: its label, risk, class, offline
// behaviour and controller hold reason.

#include <gtest/gtest.h>

#include <limits>

#include "core/domain/command.hpp"

using namespace tesmir_core::domain::command;
namespace camera = tesmir_core::domain::camera;
namespace gimbal = tesmir_core::domain::gimbal;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const std::string kForcedArm = "Forcing skips the pre-arm checks that stop a vehicle arming when something is wrong.";
const std::string kForcedDisarm =
    "Forcing disarms even while it moves: the motors stop at once, and in the air it falls.";
const std::string kDisarmInFlight = "Disarming in flight stops the motors, and the vehicle falls.";
const std::string kRebootInFlight = "Rebooting in flight stops the flight controller, and the vehicle falls.";
const std::string kHomeInFlight =
    "Moving home in flight changes where it returns to and lands, and what its height is measured from.";
const std::string kEkfInFlight = "Setting the EKF origin in flight moves every position it reports from then on.";
const std::string kTermination = "Flight termination stops the vehicle at once, and it falls.";
const std::string kRestartMission =
    "Restarting the mission in flight sends it back to the first step, and the steps flown so far are flown again.";
const std::string kRestartScripts = "Restarting scripts in flight stops whatever they control until they start again.";
const std::string kFormat =
    "Formatting erases every photo and video on the camera's card, and they cannot be brought back.";

Command lng(std::uint16_t command, std::vector<float> params) { return Long{command, std::move(params)}; }

TEST(CommandLabel, Kinds) {
  struct Case {
    Command command;
    const char* label;
  };
  const Case cases[] = {
      {Arm{}, "Arm"},
      {Disarm{}, "Disarm"},
      {ArmToggle{}, "Arm or disarm"},
      {SetMode{"LOITER"}, "Set mode LOITER"},
      {Rtl{}, "Return to launch"},
      {Land{}, "Land"},
      {Reboot{}, "Reboot"},
      {GoTo{}, "Go to"},
      {SetHome{}, "Set home"},
      {SetEkfOrigin{}, "Set the EKF origin"},
      {Camera{std::nullopt, std::nullopt, camera::CameraAction{camera::TakePhoto{}}}, "Take a photo"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::TakeControl{}}}, "Take control of the gimbal"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::ReleaseControl{}}},
       "Give back control of the gimbal"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::Point{}}}, "Point the gimbal"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::Centre{}}}, "Centre the gimbal"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::Follow{}}}, "Have the gimbal follow the nose"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::HoldNorth{}}}, "Have the gimbal hold north"},
      {Gimbal{std::nullopt, std::nullopt, gimbal::GimbalAction{gimbal::LookAt{}}}, "Point the gimbal at a place"},
      {PauseOrContinue{}, "Pause or continue the mission"},
      {MissionStep{1}, "Next waypoint"},
      {MissionStep{-1}, "Previous waypoint"},
      {MissionStep{0}, "On 0 waypoints"},
      {MissionStep{3}, "On 3 waypoints"},
      {MissionStep{-4}, "Back 4 waypoints"},
      {MissionStep{-32768}, "Back 32768 waypoints"},
      {SpeedStep{0}, "Faster by 0 m/s"},
      {SpeedStep{2.0}, "Faster by 2 m/s"},
      {SpeedStep{0.25}, "Faster by 0.25 m/s"},
      {SpeedStep{-1.5}, "Slower by 1.5 m/s"},
      {SpeedStep{1e-7}, "Faster by 0.0000001 m/s"},
      {ModeCycle{{"LOITER", "AUTO", "RTL"}}, "Cycle modes LOITER, AUTO, RTL"},
      {ModeCycle{}, "Cycle modes "},
  };
  for (const auto& c : cases) EXPECT_EQ(c.command.label(), c.label);
}

TEST(CommandLabel, LongCommands) {
  struct Case {
    std::uint16_t command;
    std::vector<float> params;
    const char* label;
  };
  const Case cases[] = {
      {400, {0, 21196}, "Emergency motor stop"},
      {400, {0.4f, 21195.6f}, "Emergency motor stop"},
      {400, {1, 0}, "Command 400"},
      {400, {1, 21196}, "Command 400"},
      {400, {0}, "Command 400"},
      {22, {}, "Take off"},
      {185, {1}, "Terminate the flight"},
      {186, {}, "Change height"},
      {3000, {4}, "Transition to forward flight"},
      {3000, {3}, "Transition to hover"},
      {3000, {}, "Transition to hover"},
      {193, {}, "Pause the mission"},
      {193, {0}, "Pause the mission"},
      {193, {1}, "Continue the mission"},
      {193, {kNaN}, "Continue the mission"},
      {189, {}, "Land via the mission"},
      {300, {0.5f}, "Fly the mission from item 1"},
      {300, {65535}, "Fly the mission from item 65535"},
      {300, {0.4f}, "Start the mission"},
      {300, {70000}, "Start the mission"},
      {300, {}, "Start the mission"},
      {300, {kNaN}, "Start the mission"},
      {209, {1, 0, 15, 2}, "Spin motor A at 15%"},
      {209, {26, 0, 0, 1}, "Spin motor Z at 0%"},
      {209, {27.4f, 0, 12.5f}, "Spin motor 27 at 13%"},
      {209, {300, 0, 5}, "Spin motor 255 at 5%"},
      {209, {-3, 0, 5}, "Spin motor 0 at 5%"},
      {209, {1, 0, 0, 0}, "Stop the motor test"},
      {209, {1, 0}, "Stop the motor test"},
      {224, {3}, "Go to mission item 3"},
      {224, {3, 1}, "Restart the mission"},
      {224, {3, 0.4f}, "Go to mission item 3"},
      {224, {}, "Go to mission item 0"},
      {241, {0, 0, 0, 0, 2}, "Level"},
      {241, {0, 0, 1}, "Zero the airspeed sensor"},
      {241, {0, 1}, "Calibrate the compasses"},
      {241, {0, 0, 0, 1}, "Start the radio calibration"},
      {241, {0, 0, 0, 0, 0, 2}, "Calibrate the airspeed sensor"},
      {241, {0, 0, 0, 0, 0, 0, -0.4f}, "Stop the calibration"},
      {241, {}, "Stop the calibration"},
      {241, {1}, "Calibrate the accelerometers"},
      {241, {kNaN}, "Calibrate the accelerometers"},
      {246, {3}, "Restart into the bootloader"},
      {246, {1}, "Command 246"},
      {310, {0.5f, 1, 0, 0, 2}, "Spin motor 2 at 50%"},
      {310, {0.155f, 1}, "Spin motor 0 at 16%"},
      {310, {0.5f, 0}, "Stop the motor test"},
      {310, {0.5f}, "Stop the motor test"},
      {511, {65, 20000}, "Send the radio's channels"},
      {511, {65, -1}, "Send the radio's channels at their usual rate"},
      {511, {65}, "Send the radio's channels at their usual rate"},
      {511, {33, 1000}, "Command 511"},
      {178, {}, "Change airspeed"},
      {178, {0, 12}, "Change airspeed"},
      {178, {1, 5}, "Change speed"},
      {2000, {}, "Take a photo"},
      {2500, {}, "Start recording"},
      {2501, {}, "Stop recording"},
      {42006, {}, "Calibrate the compasses from a heading"},
      {42424, {}, "Calibrate the compasses"},
      {42426, {}, "Cancel the compass calibration"},
      {42429, {}, "Confirm the vehicle's position"},
      {42701, {3}, "Restart scripts"},
      {42701, {2}, "Command 42701"},
      {16, {}, "Command 16"},
      {0, {}, "Command 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(lng(c.command, c.params).label(), c.label) << c.command;
}

TEST(CommandSafetyModes, AsciiCaseOnly) {
  for (auto mode :
       {"loiter", "Loiter", "LOITER", "Precision Land", "PRECISION LAND", "auto.rtl", "return", "smart_rtl"})
    EXPECT_TRUE(is_safety_mode(mode)) << mode;
  for (auto mode : {"LOITER ", " RTL", "Precision_Land", "AUTO", "", "GUIDED"})
    EXPECT_FALSE(is_safety_mode(mode)) << mode;
  EXPECT_FALSE(is_safety_mode(std::string_view("RTL\0", 4)));
}

void expect_risk(const Command& c, bool flying, bool forced, Risk level, const std::optional<std::string>& reason) {
  const CommandRisk r = c.risk(flying, forced);
  EXPECT_EQ(r.level, level) << c.label() << " flying " << flying << " forced " << forced;
  EXPECT_EQ(r.reason, reason) << c.label() << " flying " << flying << " forced " << forced;
}

TEST(CommandRiskTable, GroundFlightAndForced) {
  using std::nullopt;
  struct Case {
    Command command;
    // On the ground, in flight, on the ground forced, in flight forced.
    CommandRisk ground, flight, forced_ground, forced_flight;
  };
  const CommandRisk none{Risk::None, nullopt};
  const CommandRisk confirm{Risk::Confirm, nullopt};
  auto danger = [](const std::string& s) { return CommandRisk{Risk::Dangerous, s}; };
  const Case cases[] = {
      {Arm{}, confirm, confirm, danger(kForcedArm), danger(kForcedArm)},
      {Disarm{}, none, danger(kDisarmInFlight), danger(kForcedDisarm), danger(kForcedDisarm)},
      {ArmToggle{}, confirm, danger(kDisarmInFlight), danger(kForcedArm), danger(kForcedDisarm)},
      {SetMode{"Loiter"}, none, none, none, none},
      {SetMode{"LOITER "}, confirm, confirm, confirm, confirm},
      {Rtl{}, none, none, none, none},
      {Land{}, none, none, none, none},
      {Reboot{}, confirm, danger(kRebootInFlight), confirm, danger(kRebootInFlight)},
      {GoTo{}, confirm, confirm, confirm, confirm},
      {SetHome{}, confirm, danger(kHomeInFlight), confirm, danger(kHomeInFlight)},
      {SetEkfOrigin{}, confirm, danger(kEkfInFlight), confirm, danger(kEkfInFlight)},
      {lng(185, {}), danger(kTermination), danger(kTermination), danger(kTermination), danger(kTermination)},
      {lng(189, {}), none, none, none, none},
      {lng(193, {}), none, none, none, none},
      {lng(193, {1}), confirm, confirm, confirm, confirm},
      {lng(224, {3, 1}), confirm, danger(kRestartMission), confirm, danger(kRestartMission)},
      {lng(224, {3}), confirm, confirm, confirm, confirm},
      {lng(400, {0, 21196}), danger(kForcedDisarm), danger(kForcedDisarm), danger(kForcedDisarm),
       danger(kForcedDisarm)},
      {lng(400, {1, 0}), confirm, confirm, danger(kForcedArm), danger(kForcedArm)},
      {lng(400, {1, 21196}), danger(kForcedArm), danger(kForcedArm), danger(kForcedArm), danger(kForcedArm)},
      {lng(400, {0}), none, danger(kDisarmInFlight), danger(kForcedDisarm), danger(kForcedDisarm)},
      {lng(400, {}), none, danger(kDisarmInFlight), danger(kForcedDisarm), danger(kForcedDisarm)},
      {lng(42701, {3}), confirm, danger(kRestartScripts), confirm, danger(kRestartScripts)},
      {lng(22, {}), confirm, confirm, confirm, confirm},
      {Camera{nullopt, nullopt, camera::CameraAction{camera::Format{}}}, danger(kFormat), danger(kFormat),
       danger(kFormat), danger(kFormat)},
      {Camera{nullopt, nullopt, camera::CameraAction{camera::TakePhoto{}}}, none, none, none, none},
      {Gimbal{nullopt, nullopt, gimbal::GimbalAction{gimbal::Centre{}}}, none, none, none, none},
      {PauseOrContinue{}, confirm, confirm, confirm, confirm},
      {MissionStep{1}, confirm, confirm, confirm, confirm},
      {SpeedStep{1}, confirm, confirm, confirm, confirm},
      {ModeCycle{}, confirm, confirm, confirm, confirm},
  };
  for (const auto& c : cases) {
    expect_risk(c.command, false, false, c.ground.level, c.ground.reason);
    expect_risk(c.command, true, false, c.flight.level, c.flight.reason);
    expect_risk(c.command, false, true, c.forced_ground.level, c.forced_ground.reason);
    expect_risk(c.command, true, true, c.forced_flight.level, c.forced_flight.reason);
  }
}

TEST(CommandClassTable, ClassAndOfflineBehaviour) {
  using std::nullopt;
  struct Case {
    Command command;
    CommandClass klass;
    OfflineBehaviour offline;
  };
  using C = CommandClass;
  using O = OfflineBehaviour;
  const Case cases[] = {
      {Arm{}, C::Critical, O::Block},
      {Disarm{}, C::Critical, O::Allow},
      {ArmToggle{}, C::Critical, O::Block},
      {Reboot{}, C::Critical, O::Block},
      {Rtl{}, C::Safety, O::Allow},
      {Land{}, C::Safety, O::Allow},
      {SetMode{"loiter"}, C::Safety, O::Allow},
      {SetMode{"LOITER "}, C::Mission, O::Warn},
      {SetMode{"AUTO"}, C::Mission, O::Warn},
      {GoTo{}, C::Mission, O::Warn},
      {SetHome{}, C::Mission, O::Warn},
      {SetEkfOrigin{}, C::Mission, O::Warn},
      {PauseOrContinue{}, C::Mission, O::Warn},
      {MissionStep{2}, C::Mission, O::Warn},
      {SpeedStep{1}, C::Mission, O::Warn},
      {ModeCycle{}, C::Mission, O::Warn},
      {Camera{nullopt, nullopt, camera::CameraAction{camera::Format{}}}, C::Payload, O::Warn},
      {Gimbal{nullopt, nullopt, gimbal::GimbalAction{gimbal::Follow{}}}, C::Payload, O::Warn},
      {lng(193, {}), C::Safety, O::Allow},
      {lng(193, {0.2f}), C::Safety, O::Allow},
      {lng(193, {1}), C::Mission, O::Warn},
      {lng(193, {kNaN}), C::Mission, O::Warn},
      {lng(189, {}), C::Safety, O::Allow},
      {lng(400, {0, 21196}), C::Critical, O::Warn},
      {lng(22, {}), C::Critical, O::Warn},
      {lng(185, {}), C::Critical, O::Warn},
      {lng(241, {}), C::Critical, O::Warn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.command.command_class(), c.klass) << c.command.label();
    EXPECT_EQ(c.command.offline_behaviour(), c.offline) << c.command.label();
  }
  for (std::uint16_t n : {16, 176, 178, 186, 192, 224, 300, 3000})
    EXPECT_EQ(lng(n, {}).command_class(), C::Mission) << n;
  for (std::uint16_t n : {195, 197, 203, 205, 531, 532, 1000, 1001, 2000, 2001, 2500, 2501})
    EXPECT_EQ(lng(n, {}).command_class(), C::Payload) << n;
}

TEST(CommandHoldReason, OnlyDangerousCommandsAreHeld) {
  using std::nullopt;
  struct Case {
    Command command;
    std::optional<std::string> reason;
  };
  const Case cases[] = {
      {Arm{}, nullopt},
      {Disarm{}, nullopt},
      {ArmToggle{}, nullopt},
      {Rtl{}, nullopt},
      {Reboot{}, kRebootInFlight},
      {SetHome{}, kHomeInFlight},
      {SetEkfOrigin{}, kEkfInFlight},
      {lng(400, {0, 21196}), kForcedDisarm},
      {lng(400, {1, 21196}), kForcedArm},
      {lng(400, {1, 0}), nullopt},
      {lng(400, {0}), nullopt},  // a plain disarm, held back elsewhere
      {lng(185, {}), kTermination},
      {lng(224, {1, 1}), kRestartMission},
      {lng(224, {1}), nullopt},
      {lng(42701, {3}), kRestartScripts},
      {Camera{nullopt, nullopt, camera::CameraAction{camera::Format{}}}, kFormat},
      {GoTo{}, nullopt},
      {SetMode{"AUTO"}, nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.command.controller_hold_reason(), c.reason) << c.command.label();
}

}  // namespace
