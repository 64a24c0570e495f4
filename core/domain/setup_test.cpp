#include "core/domain/setup.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <algorithm>

#include "core/domain/record_json_test_util.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::setup;
// gtest fixtures have a member named Setup, so the record is named in full.
using SetupRecord = tesmir_core::domain::setup::Setup;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;

namespace {

constexpr const char* kMinimalSetup =
    R"({"vehicleId":"alpha","kind":"compass","step":"running","progress":40,"startedAtUs":1,"updatedAtUs":2,"version":3})";

TEST(SetupRecord, IdNamesTheRowOfTheKind) {
  const std::pair<SetupKind, const char*> table[] = {
      {SetupKind::Compass, "alpha/compass"},         {SetupKind::CompassHeading, "alpha/compass"},
      {SetupKind::Accelerometer, "alpha/accelerometer"}, {SetupKind::Level, "alpha/accelerometer"},
      {SetupKind::Radio, "alpha/radio"},             {SetupKind::Motors, "alpha/motors"},
      {SetupKind::Firmware, "alpha/firmware"},       {SetupKind::AirspeedZero, "alpha/airspeed"},
      {SetupKind::AirspeedCheck, "alpha/airspeed"},  {SetupKind::AirspeedRatio, "alpha/airspeed"},
      {SetupKind::Escs, "alpha/escs"},
  };
  for (auto [kind, id] : table) {
    SetupRecord s;
    s.vehicleId = "alpha";
    s.kind = kind;
    EXPECT_EQ(s.id(), id);
  }
}

TEST(SetupRecord, Json) {
  const JsonCase cases[] = {
      {"minimal record", rewrite<SetupRecord>, kMinimalSetup, nullptr},
      {"finishedAtUs stands before version", rewrite<SetupRecord>,
       R"({"vehicleId":"alpha","kind":"level","step":"succeeded","progress":100,"startedAtUs":1,"updatedAtUs":2,)"
       R"("finishedAtUs":2,"version":3})",
       nullptr},
      {"unknown member skipped, any order", rewrite<SetupRecord>,
       R"({"version":3,"later":[1],"progress":40,"step":"running","kind":"compass","vehicleId":"alpha",)"
       R"("updatedAtUs":2,"startedAtUs":1})",
       kMinimalSetup},
      {"flags given false and optionals given null", rewrite<SetupRecord>,
       R"({"vehicleId":"alpha","kind":"compass","step":"running","progress":40,"restartNeeded":false,"placed":false,)"
       R"("detail":null,"radio":null,"startedAtUs":1,"updatedAtUs":2,"version":3})",
       kMinimalSetup},
      {"without progress", rewrite<SetupRecord>,
       R"({"vehicleId":"alpha","kind":"compass","step":"running","startedAtUs":1,"updatedAtUs":2,"version":3})",
       "error: missing field `progress`"},
      {"progress above 255", rewrite<SetupRecord>,
       R"({"vehicleId":"a","kind":"compass","step":"running","progress":256,"startedAtUs":1,"updatedAtUs":2,"version":3})",
       "error: invalid value: integer `256`, expected u8"},
      {"sensors null", rewrite<SetupRecord>,
       R"({"vehicleId":"a","kind":"compass","step":"running","progress":1,"sensors":null,"startedAtUs":1,"updatedAtUs":2,"version":3})",
       "error: invalid type: null, expected a sequence"},
      {"placed null", rewrite<SetupRecord>,
       R"({"vehicleId":"a","kind":"compass","step":"running","progress":1,"placed":null,"startedAtUs":1,"updatedAtUs":2,"version":3})",
       "error: invalid type: null, expected a boolean"},
      {"kind with an underscore", rewrite<SetupRecord>,
       R"({"vehicleId":"a","kind":"compass_heading","step":"running","progress":1,"startedAtUs":1,"updatedAtUs":2,"version":3})",
       "error: unknown variant `compass_heading`, expected one of `compass`, `compass-heading`, `accelerometer`, "
       "`level`, `radio`, `motors`, `firmware`, `airspeed-zero`, `airspeed-check`, `airspeed-ratio`, `escs`"},
      {"kind with a capital", rewrite<SetupKind>, R"("Compass")",
       "error: unknown variant `Compass`, expected one of `compass`, `compass-heading`, `accelerometer`, `level`, "
       "`radio`, `motors`, `firmware`, `airspeed-zero`, `airspeed-check`, `airspeed-ratio`, `escs`"},
      {"row", rewrite<SetupRow>, R"("restart")", nullptr},
      {"step", rewrite<SetupStep>, R"("cancelled")", nullptr},
  };
  check_cases(cases);
}

TEST(SetupRecord, NestedRecordsSurviveTheRecord) {
  SetupRecord s;
  s.vehicleId = "v1";
  s.kind = SetupKind::Firmware;
  s.step = SetupStep::Running;
  s.sensors = {SensorProgress{.index = 1, .state = SensorState::Running, .progress = 30, .sections = {0, 32}}};
  s.instruction = Instruction::KeepPlugged;
  s.restartNeeded = true;
  s.heading = KnownHeading{90.5, HeadingFrom::Marker, "gate", std::nullopt, std::nullopt};
  s.position = VehiclePosition::NoseDown;
  s.placed = true;
  s.sides = Sides{{VehiclePosition::Level}, {}};
  s.radio = Radio{.step = RadioStep::Sticks, .asked = Stick::Pitch};
  s.motor = MotorTest{2, "B", 12.5f};
  s.firmware = FirmwareInstall{.stage = FirmwareStage::Writing, .done = 10, .total = 20, .source = FileSource{"a.apj"}};
  s.airspeed = AirspeedRun{.readingMps = 0.3};
  s.startedBy = tesmir_core::domain::history::Author{"CLI", std::nullopt, "op1", "Ana"};
  s.receiptId = "rc1";
  s.finishedAtUs = 9;
  const std::string text = json::to_string(s);
  EXPECT_EQ(text,
            R"({"vehicleId":"v1","kind":"firmware","step":"running","progress":0,"sensors":[{"index":1,)"
            R"("state":"running","progress":30,"sections":[0,32],"attempt":0}],"instruction":"keep-plugged",)"
            R"("restartNeeded":true,"heading":{"degrees":90.5,"from":"marker","marker":"gate"},)"
            R"("position":"nose-down","placed":true,"sides":{"needed":["level"]},"radio":{"step":"sticks",)"
            R"("asked":"pitch"},"motor":{"order":2,"label":"B","throttle":12.5},"firmware":{"stage":"writing",)"
            R"("done":10,"total":20,"source":{"type":"file","name":"a.apj"}},"airspeed":{"readingMps":0.3,)"
            R"("gatheredS":0},"startedBy":{"clientName":"CLI","operatorId":"op1","operatorName":"Ana"},)"
            R"("receiptId":"rc1","startedAtUs":0,"updatedAtUs":0,"finishedAtUs":9,"version":0})");
  auto back = json::from_string<SetupRecord>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, s);
}

TEST(SensorRecords, Json) {
  const JsonCase cases[] = {
      {"waiting sensor", rewrite<SensorProgress>, R"({"index":0,"state":"waiting","progress":0,"attempt":0})",
       nullptr},
      {"without attempt or sections, autosaved false", rewrite<SensorProgress>,
       R"({"index":2,"state":"running","progress":5,"autosaved":false})",
       R"({"index":2,"state":"running","progress":5,"attempt":0})"},
      {"whole sensor, single precision written shortest", rewrite<SensorProgress>,
       R"({"index":0,"state":"succeeded","progress":100,"sections":[255,1],"direction":[0.1,-1.0,0.0],"attempt":2,)"
       R"("fitness":7.3,"quality":"good","offsets":[12.5,-3.25,100.0],"autosaved":true})",
       nullptr},
      {"failed sensor", rewrite<SensorProgress>,
       R"({"index":1,"state":"failed","progress":40,"attempt":1,"failure":"bad-orientation"})", nullptr},
      {"direction of two numbers", rewrite<SensorProgress>,
       R"({"index":0,"state":"running","progress":0,"direction":[1,2]})",
       "error: invalid length 2, expected a tuple of size 3"},
      {"offsets of four numbers", rewrite<SensorProgress>,
       R"({"index":0,"state":"running","progress":0,"offsets":[1,2,3,4]})",
       "error: trailing characters"},
      {"attempt null", rewrite<SensorProgress>, R"({"index":0,"state":"running","progress":0,"attempt":null})",
       "error: invalid type: null, expected u8"},
      {"without state", rewrite<SensorProgress>, R"({"index":0,"progress":0})",
       "error: missing field `state`"},
      {"heading typed, own position", rewrite<KnownHeading>, R"({"degrees":359.5,"from":"typed"})", nullptr},
      {"heading on the map", rewrite<KnownHeading>,
       R"({"degrees":10.0,"from":"map","latitudeDeg":47.1,"longitudeDeg":8.5})", nullptr},
      {"heading without degrees", rewrite<KnownHeading>, R"({"from":"map"})",
       "error: missing field `degrees`"},
      {"instruction", rewrite<Instruction>, R"("turn-on-this-side")", nullptr},
      {"unknown fitness", rewrite<Fitness>, R"("fine")",
       "error: unknown variant `fine`, expected one of `good`, `acceptable`, `poor`"},
  };
  check_cases(cases);
}

TEST(SensorRecords, PositionsSortInTheirOrder) {
  std::vector<VehiclePosition> p = {VehiclePosition::Back, VehiclePosition::Level, VehiclePosition::NoseUp,
                                    VehiclePosition::Left};
  std::sort(p.begin(), p.end());
  EXPECT_EQ(p, (std::vector<VehiclePosition>{VehiclePosition::Level, VehiclePosition::Left, VehiclePosition::NoseUp,
                                             VehiclePosition::Back}));
}

TEST(FirmwareRecords, Json) {
  const JsonCase cases[] = {
      {"new release install", rewrite<FirmwareInstall>,
       R"({"stage":"restarting","done":0,"total":0,"source":{"type":"release","vehicleType":"copter","release":"stable"}})",
       nullptr},
      {"file source", rewrite<FirmwareSource>, R"({"type":"file","name":"arducopter.apj"})", nullptr},
      {"tag after the members", rewrite<FirmwareSource>, R"({"name":"x.px4","type":"file","size":3})",
       R"({"type":"file","name":"x.px4"})"},
      {"release with platform", rewrite<FirmwareSource>,
       R"({"type":"release","vehicleType":"plane","release":"4.5.1","platform":"CubeOrange-bdshot"})", nullptr},
      {"unknown source", rewrite<FirmwareSource>, R"({"type":"url","name":"x"})",
       "error: unknown variant `url`, expected `release` or `file`"},
      {"source without its tag", rewrite<FirmwareSource>, R"({"name":"x"})",
       "error: missing field `type`"},
      {"without done and total", rewrite<FirmwareInstall>, R"({"stage":"erasing","source":{"type":"file","name":"f"}})",
       R"({"stage":"erasing","done":0,"total":0,"source":{"type":"file","name":"f"}})"},
      {"done null", rewrite<FirmwareInstall>, R"({"stage":"erasing","done":null,"source":{"type":"file","name":"f"}})",
       "error: invalid type: null, expected u64"},
      {"without source", rewrite<FirmwareInstall>, R"({"stage":"erasing"})",
       "error: missing field `source`"},
      {"whole install", rewrite<FirmwareInstall>,
       R"({"stage":"reconnecting","done":1,"total":2,"source":{"type":"file","name":"f"},"before":"4.4.0",)"
       R"("beforeType":"copter","board":{"boardId":140,"boardRev":0,"bootloader":5,"flashSize":1966080},)"
       R"("fileBoardId":9,"platform":"CubeOrange","version":"4.5.1","url":"https://x","parameters":"p.param",)"
       R"("failure":"board-mismatch","after":"4.5.1","afterType":"copter"})",
       nullptr},
      {"negative board id", rewrite<FirmwareBoard>, R"({"boardId":-1,"boardRev":0,"bootloader":5,"flashSize":1})",
       "error: invalid value: integer `-1`, expected u32"},
      {"board id above u32", rewrite<FirmwareBoard>,
       R"({"boardId":4294967296,"boardRev":0,"bootloader":5,"flashSize":1})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {"board without flashSize", rewrite<FirmwareBoard>, R"({"boardId":1,"boardRev":0,"bootloader":5})",
       "error: missing field `flashSize`"},
  };
  check_cases(cases);
}

TEST(RadioRecords, Json) {
  const JsonCase cases[] = {
      {"nothing seen yet", rewrite<Radio>, R"({"step":"centre"})", nullptr},
      {"asked pitch, unknown member skipped", rewrite<Radio>, R"({"step":"sticks","asked":"pitch","hint":1})",
       R"({"step":"sticks","asked":"pitch"})"},
      {"without step", rewrite<Radio>, R"({"asked":"pitch"})", "error: missing field `step`"},
      {"capital step", rewrite<Radio>, R"({"step":"Centre"})",
       "error: unknown variant `Centre`, expected one of `centre`, `ends`, `sticks`, `review`, `writing`"},
      {"every list", rewrite<Radio>,
       R"({"step":"writing","channels":[{"channel":3,"value":1000,"min":1000,"max":2000,"centre":1000}],)"
       R"("sticks":[{"stick":"throttle","channel":3,"lowers":false}],)"
       R"("fixes":[{"name":"RC2_REVERSED","stick":"pitch","from":0.0,"to":1.0}],)"
       R"("writes":[{"name":"RC3_MIN","from":1100.0,"to":1000.0,"state":"refused"}]})",
       nullptr},
      {"channel without centre", rewrite<RadioChannel>, R"({"channel":3,"value":1,"min":1,"max":1})",
       "error: missing field `centre`"},
      {"write state outside the three", rewrite<RadioWrite>, R"({"name":"X","from":1,"to":2,"state":"done"})",
       "error: unknown variant `done`, expected one of `writing`, `written`, `refused`"},
  };
  check_cases(cases);
}

TEST(MotorAndAirspeedRecords, Json) {
  const JsonCase cases[] = {
      {"motor", rewrite<MotorTest>, R"({"order":1,"label":"A","throttle":12.5})", nullptr},
      {"motor throttle of single precision", rewrite<MotorTest>, R"({"order":1,"label":"A","throttle":0.1})",
       nullptr},
      {"motor without throttle", rewrite<MotorTest>, R"({"order":1,"label":"A"})",
       "error: missing field `throttle`"},
      {"zero", rewrite<AirspeedRun>, R"({"readingMps":0.3,"gatheredS":0})", nullptr},
      {"empty run", rewrite<AirspeedRun>, R"({})", R"({"gatheredS":0})"},
      {"flags false are left out", rewrite<AirspeedRun>, R"({"settled":false,"autocalOn":false,"gatheredS":4})",
       R"({"gatheredS":4})"},
      {"ratio calibration", rewrite<AirspeedRun>,
       R"({"ratioParam":"ARSPD_RATIO","autocalParam":"ARSPD_AUTOCAL","ratioBefore":2.0,"ratio":1.95,)"
       R"("spreadPct":1.25,"gatheredS":59,"settled":true,"autocalOn":true,"writes":[{"name":"ARSPD_AUTOCAL",)"
       R"("from":0.0,"to":1.0,"state":"written"}]})",
       nullptr},
      {"pitot check", rewrite<AirspeedRun>,
       R"({"startMps":12.0,"readingMps":13.0,"peakMps":14.9,"riseMps":3.0,"untilUs":15000000,"gatheredS":0})",
       nullptr},
      {"sides with nothing needed", rewrite<Sides>, R"({"needed":[]})", nullptr},
      {"sides done", rewrite<Sides>, R"({"needed":["level","back"],"done":["level"]})", nullptr},
      {"sides without needed", rewrite<Sides>, R"({"done":["level"]})",
       "error: missing field `needed`"},
      {"unknown side", rewrite<Sides>, R"({"needed":["top"]})",
       "error: unknown variant `top`, expected one of `level`, `left`, `right`, `nose-down`, `nose-up`, `back`"},
  };
  check_cases(cases);
}

TEST(AutopilotWords, Px4AndSetUp) {
  const struct {
    const char* word;
    bool px4;
    bool served;
  } table[] = {
      {"Px4", true, true},           {"PX4", true, true},          {"px4", true, true},
      {"pX4", true, true},           {" Px4", false, false},       {"Px4 ", false, false},
      {"Px", false, false},          {"Px44", false, false},       {"", false, false},
      {"Ardupilotmega", false, true}, {"ARDUPILOTMEGA", false, false}, {"ardupilotmega", false, false},
      {"ArduPilotMega", false, false}, {"Generic", false, false},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(is_px4(row.word), row.px4);
    EXPECT_EQ(set_up(row.word), row.served);
  }
}

TEST(FixFor, RecognisesTheTextsSetupFixes) {
  using R = std::optional<std::pair<SetupRow, Fix>>;
  const R compass_cal = std::pair{SetupRow::Compass, Fix::Calibrate};
  const R compass_restart = std::pair{SetupRow::Compass, Fix::Restart};
  const R accel_cal = std::pair{SetupRow::Accelerometer, Fix::Calibrate};
  const R accel_restart = std::pair{SetupRow::Accelerometer, Fix::Restart};
  const R radio_cal = std::pair{SetupRow::Radio, Fix::Calibrate};
  const struct {
    const char* autopilot;
    const char* text;
    R want;
  } table[] = {
      {"Ardupilotmega", "PreArm: Compass not calibrated", compass_cal},
      {"Ardupilotmega", "PreArm: Compass calibrated requires reboot", compass_restart},
      {"Ardupilotmega", "PreArm: Compass offsets too high", compass_cal},
      {"Ardupilotmega", "PreArm: Compass 2 offsets too high, check wiring", compass_cal},
      {"Ardupilotmega", "PreArm: Accels calibrated requires reboot", accel_restart},
      {"Ardupilotmega", "PreArm: 3D Accel calibration needed", accel_cal},
      {"Ardupilotmega", "PreArm: RC not calibrated", radio_cal},
      {"Ardupilotmega", "Arm: RC not calibrated", radio_cal},
      {"Ardupilotmega", "RC not calibrated", radio_cal},
      {"Ardupilotmega", "PreArm: RC NOT CALIBRATED", radio_cal},
      {"Ardupilotmega", "PreArm:  RC not calibrated  ", radio_cal},
      {"Ardupilotmega", "Preflight Fail: 3D Accel calibration needed", accel_cal},
      {"Ardupilotmega", "prearm: RC not calibrated", std::nullopt},
      {"Ardupilotmega", "PreArm:RC not calibrated", std::nullopt},
      {"Ardupilotmega", " PreArm: RC not calibrated", std::nullopt},
      {"Ardupilotmega", "PreArm: Compass offsets too high requires reboot", compass_restart},
      {"Ardupilotmega", "PreArm: Compass not healthy", std::nullopt},
      {"Ardupilotmega", "Preflight Fail: Mag #0 uncalibrated", std::nullopt},
      {"Ardupilotmega", "", std::nullopt},
      {"Ardupilotmega", "   ", std::nullopt},
      {"Px4", "Preflight Fail: Mag #0 uncalibrated", compass_cal},
      {"PX4", "Preflight Fail: Compass #1 uncalibrated", compass_cal},
      {"Px4", "Preflight Fail: Accel Sensors inconsistent - Check Cal", accel_cal},
      {"Px4", "Preflight Fail: Gyro #1 uncalibrated", accel_cal},
      {"Px4", "Preflight Fail: Baro #0 uncalibrated", std::nullopt},
      {"Px4", "Preflight Fail: RC error: no signal", radio_cal},
      {"Px4", "Preflight Fail: found RC error: no signal", std::nullopt},
      {"Px4", "RC error: no signal", radio_cal},
      {"Px4", "PreArm: RC not calibrated", std::nullopt},
      {"Generic", "PreArm: RC not calibrated", radio_cal},
      {"", "PreArm: Compass not calibrated", compass_cal},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(std::string(row.autopilot) + " / " + row.text);
    EXPECT_EQ(fix_for(row.autopilot, row.text), row.want);
  }
}

TEST(FixFor, LowerCasesBeyondAscii) {
  // The whole message is lower-cased as Unicode text before the tests.
  EXPECT_EQ(fix_for("Ardupilotmega", "PreArm: COMPASS 2 NOT CALIBRATED"),
            (std::optional{std::pair{SetupRow::Compass, Fix::Calibrate}}));
  EXPECT_EQ(fix_for("Ardupilotmega", "PreArm: Compass Ä not calibrated"),
            (std::optional{std::pair{SetupRow::Compass, Fix::Calibrate}}));
}

}  // namespace
