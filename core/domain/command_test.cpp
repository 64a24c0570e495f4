// The vehicle command record: JSON form of every kind, defaults, read errors
// and the fixed raw commands.

#include "core/domain/command.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::command;
namespace camera = tesmir_core::domain::camera;
namespace gimbal = tesmir_core::domain::gimbal;
using tesmir_core::domain::telemetry::AltitudeFrame;

namespace {

std::string read_error(std::string_view text) {
  auto r = json::from_string<Command>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string() : r.error().message;
}

Command read_ok(std::string_view text) {
  auto r = json::from_string<Command>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : Command{};
}

TEST(CommandJson, EveryKindWrittenAndReadBack) {
  struct Case {
    Command command;
    const char* text;
  };
  const Case cases[] = {
      {Arm{}, R"({"type":"arm"})"},
      {Disarm{}, R"({"type":"disarm"})"},
      {ArmToggle{}, R"({"type":"arm-toggle"})"},
      {SetMode{"AUTO.RTL"}, R"({"type":"set-mode","mode":"AUTO.RTL"})"},
      {Rtl{}, R"({"type":"rtl"})"},
      {Land{}, R"({"type":"land"})"},
      {Reboot{}, R"({"type":"reboot"})"},
      {GoTo{47.5, 8.5, 30, AltitudeFrame::Amsl, -50, GoToHeading{heading::Set{270}}},
       R"({"type":"go-to","latitudeDeg":47.5,"longitudeDeg":8.5,"altitudeM":30.0,"altitudeFrame":"amsl",)"
       R"("loiterRadiusM":-50.0,"heading":{"mode":"set","degrees":270.0}})"},
      {GoTo{1, 2, 3, AltitudeFrame::AboveGround, std::nullopt, GoToHeading{heading::KeepCurrent{}}},
       R"({"type":"go-to","latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeM":3.0,"altitudeFrame":"above-ground",)"
       R"("heading":{"mode":"keep-current"}})"},
      {SetHome{}, R"({"type":"set-home"})"},
      {SetHome{PlaceAmsl{1, 2, 410}},
       R"({"type":"set-home","place":{"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeAmslM":410.0}})"},
      {SetEkfOrigin{PlaceAmsl{1, 2, 3}},
       R"({"type":"set-ekf-origin","place":{"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeAmslM":3.0}})"},
      {Long{209, {1, 0, 15.5f, 0.1f}}, R"({"type":"long","command":209,"params":[1.0,0.0,15.5,0.1]})"},
      {Long{65535, {}}, R"({"type":"long","command":65535,"params":[]})"},
      {Camera{std::nullopt, std::nullopt, camera::CameraAction{camera::TakePhoto{}}},
       R"({"type":"camera","action":{"type":"take-photo"}})"},
      {Camera{100, 2, camera::CameraAction{camera::Format{1}}},
       R"({"type":"camera","componentId":100,"deviceId":2,"action":{"type":"format","storageId":1}})"},
      {Gimbal{154, std::nullopt, gimbal::GimbalAction{gimbal::Centre{}}},
       R"({"type":"gimbal","componentId":154,"action":{"type":"centre"}})"},
      {PauseOrContinue{}, R"({"type":"pause-or-continue"})"},
      {MissionStep{-32768}, R"({"type":"mission-step","steps":-32768})"},
      {SpeedStep{-1.5}, R"({"type":"speed-step","byMps":-1.5})"},
      {ModeCycle{{"LOITER", "AUTO"}}, R"({"type":"mode-cycle","modes":["LOITER","AUTO"]})"},
      {ModeCycle{}, R"({"type":"mode-cycle","modes":[]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_string(c.command), c.text);
    EXPECT_EQ(read_ok(c.text), c.command) << c.text;
  }
}

TEST(CommandJson, GoToDefaults) {
  const Command c = read_ok(R"({"latitudeDeg":1,"type":"go-to","longitudeDeg":2,"altitudeM":3})");
  const auto& go = std::get<GoTo>(static_cast<const Command::Variant&>(c));
  EXPECT_EQ(go.altitudeFrame, AltitudeFrame::AboveHome);
  EXPECT_EQ(go.loiterRadiusM, std::nullopt);
  EXPECT_EQ(go.heading, std::nullopt);
  EXPECT_EQ(json::to_string(c),
            R"({"type":"go-to","latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeM":3.0,"altitudeFrame":"above-home"})");
}

TEST(CommandJson, ToleratedForms) {
  // Extra members are ignored, also on a heading that takes none.
  EXPECT_EQ(read_ok(R"({"type":"arm","force":true})"), Command{Arm{}});
  EXPECT_EQ(read_ok(R"({"type":"go-to","latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,)"
                    R"("heading":{"degrees":90,"mode":"face-destination"}})"),
            (Command{GoTo{1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, GoToHeading{heading::FaceDestination{}}}}));
  // The array form: the kind word, then the members in order.
  EXPECT_EQ(read_ok(R"(["set-mode","LOITER"])"), Command{SetMode{"LOITER"}});
  EXPECT_EQ(read_ok(R"(["long",400,[0,21196]])"), (Command{Long{400, {0, 21196}}}));
  // Single-precision parameters keep their shortest text.
  EXPECT_EQ(json::to_string(Command{Long{16, {0.3f, 1e-7f, 16777217.0f}}}),
            R"({"type":"long","command":16,"params":[0.3,1e-7,16777216.0]})");
}

TEST(CommandJson, ReadErrors) {
  struct Case {
    const char* what;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"no type", R"({"mode":"RTL"})", "missing field `type`"},
      {"unknown kind", R"({"type":"takeoff"})",
       "unknown variant `takeoff`, expected one of `arm`, `disarm`, `arm-toggle`, `set-mode`, `rtl`, `land`, "
       "`reboot`, `go-to`, `set-home`, `set-ekf-origin`, `long`, `camera`, `gimbal`, `pause-or-continue`, "
       "`mission-step`, `speed-step`, `mode-cycle`"},
      {"not an object", "5", "invalid type: integer `5`, expected internally tagged enum Command"},
      {"set-mode without mode", R"({"type":"set-mode"})", "missing field `mode`"},
      {"ekf origin without place", R"({"type":"set-ekf-origin"})", "missing field `place`"},
      {"long without params", R"({"type":"long","command":16})", "missing field `params`"},
      {"long command above 16 bits", R"({"type":"long","command":65536,"params":[]})",
       "invalid value: integer `65536`, expected u16"},
      {"null parameter", R"({"type":"long","command":16,"params":[null]})", "invalid type: null, expected f32"},
      {"steps beyond 16 bits", R"({"type":"mission-step","steps":32768})",
       "invalid value: integer `32768`, expected i16"},
      {"steps below 16 bits", R"({"type":"mission-step","steps":-32769})",
       "invalid value: integer `-32769`, expected i16"},
      {"component id above 8 bits", R"({"type":"camera","componentId":256,"action":{"type":"take-photo"}})",
       "invalid value: integer `256`, expected u8"},
      {"camera without action", R"({"type":"gimbal","deviceId":1})", "missing field `action`"},
      {"heading set without degrees",
       R"({"type":"go-to","latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"heading":{"mode":"set"}})",
       "missing field `degrees`"},
      {"heading word", R"({"type":"go-to","latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"heading":{"mode":"north"}})",
       "unknown variant `north`, expected one of `face-destination`, `keep-current`, `set`"},
      {"heading as text", R"({"type":"go-to","latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"heading":"set"})",
       "invalid type: string \"set\", expected internally tagged enum GoToHeading"},
      {"altitude frame word",
       R"({"type":"go-to","latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"altitudeFrame":"agl"})",
       "unknown variant `agl`, expected one of `amsl`, `ellipsoid`, `above-home`, `above-ground`"},
      {"place as a number", R"({"type":"set-home","place":7})", "invalid type: integer `7`, expected struct PlaceAmsl"},
      {"place without height", R"({"type":"set-home","place":{"latitudeDeg":1,"longitudeDeg":2}})",
       "missing field `altitudeAmslM`"},
      {"duplicate member", R"({"type":"set-mode","mode":"A","mode":"B"})", "duplicate field `mode`"},
      {"short array form", R"(["set-mode"])",
       "invalid length 0, expected struct variant Command::SetMode with 1 element"},
      {"non-finite go-to written as null", R"({"type":"go-to","latitudeDeg":null,"longitudeDeg":2,"altitudeM":3})",
       "invalid type: null, expected f64"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.expected) << c.what;
}

TEST(CommandBuilders, FixedRawCommands) {
  struct Case {
    Command built;
    Long expected;
  };
  const Case cases[] = {
      {Command::transition(true), Long{3000, {4}}},
      {Command::transition(false), Long{3000, {3}}},
      {Command::pause_mission(), Long{193, {0}}},
      {Command::continue_mission(), Long{193, {1}}},
      {Command::restart_scripts(), Long{42701, {3}}},
      {Command::go_to_mission_item(7), Long{224, {7, 0}}},
      {Command::go_to_mission_item(65535), Long{224, {65535, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, Command{c.expected}) << json::to_string(c.built);
  EXPECT_EQ(json::to_string(Command::go_to_mission_item(65535)),
            R"({"type":"long","command":224,"params":[65535.0,0.0]})");
}

}  // namespace
