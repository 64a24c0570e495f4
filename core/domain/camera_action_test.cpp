#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/camera.hpp"
#include "core/domain/record_json_test_util.hpp"

namespace tesmir_core::domain::camera {
namespace {

using testing::check_cases;
using testing::JsonCase;
using testing::rewrite;
using testing::rewrite_from_value;
namespace json = encoding::json;

CameraAction read(std::string_view text) {
  auto a = json::from_string<CameraAction>(text);
  EXPECT_TRUE(a) << text << ": " << (a ? "" : a.error().text());
  return a ? *a : CameraAction{};
}

TEST(CameraActionJson, ReadsAndWritesEveryKind) {
  const JsonCase cases[] = {
      {"set-mode", rewrite<CameraAction>, R"({"type":"set-mode","mode":"video"})", nullptr},
      {"take-photo", rewrite<CameraAction>, R"({"type":"take-photo"})", nullptr},
      {"start-interval", rewrite<CameraAction>, R"({"count":5,"intervalS":2,"type":"start-interval"})",
       R"({"type":"start-interval","intervalS":2.0,"count":5})"},
      {"start-interval without count", rewrite<CameraAction>, R"({"type":"start-interval","intervalS":0.1})", nullptr},
      {"zoom-step", rewrite<CameraAction>, R"({"type":"zoom-step","steps":-3})", nullptr},
      {"zoom-step beyond 8 bits", rewrite<CameraAction>, R"({"type":"zoom-step","steps":128})",
       "error: invalid value: integer `128`, expected i8"},
      {"zoom-to", rewrite<CameraAction>, R"({"type":"zoom-to","percent":50})", R"({"type":"zoom-to","percent":50.0})"},
      {"format", rewrite<CameraAction>, R"({"type":"format"})", nullptr},
      {"format card 2", rewrite<CameraAction>, R"({"type":"format","storageId":2})", nullptr},
      {"set-setting", rewrite<CameraAction>, R"({"type":"set-setting","name":"ISO","value":100,"kind":"uint16"})",
       R"({"type":"set-setting","name":"ISO","value":100.0,"kind":"uint16"})"},
      {"set-setting without value", rewrite<CameraAction>, R"({"type":"set-setting","name":"ISO"})",
       "error: missing field `value`"},
      {"set-source", rewrite<CameraAction>, R"({"type":"set-source","source":"thermal"})", nullptr},
      {"track-rectangle", rewrite<CameraAction>,
       R"({"type":"track-rectangle","left":0.2,"top":0.2,"right":0.8,"bottom":0.8})", nullptr},
      {"focus-rate", rewrite<CameraAction>, R"({"type":"focus-rate","rate":-0.5})", nullptr},
      {"index in place of the type", rewrite<CameraAction>, R"({"type":1})", R"({"type":"take-photo"})"},
      {"last index", rewrite<CameraAction>, R"({"type":22,"rate":1})", R"({"type":"focus-rate","rate":1.0})"},
      {"index out of range", rewrite<CameraAction>, R"({"type":23})",
       "error: invalid value: integer `23`, expected variant index 0 <= i < 23"},
      {"unknown type", rewrite<CameraAction>, R"({"type":"zoom"})",
       "error: unknown variant `zoom`, expected one of `set-mode`, `take-photo`, `start-interval`, `stop-interval`, "
       "`start-recording`, `stop-recording`, `zoom-step`, `zoom-to`, `focus-step`, `focus-to`, `focus-auto`, "
       "`format`, `reset`, `set-setting`, `set-source`, `track-point`, `track-rectangle`, `stop-tracking`, "
       "`toggle-recording`, `toggle-mode`, `toggle-source`, `zoom-rate`, `focus-rate`"},
      {"members a kind does not have are ignored", rewrite<CameraAction>, R"({"type":"reset","x":1})",
       R"({"type":"reset"})"},
      {"the type may come last", rewrite<CameraAction>, R"({"mode":"photo","type":"set-mode"})",
       R"({"type":"set-mode","mode":"photo"})"},
      {"a member given twice", rewrite<CameraAction>, R"({"type":"track-point","x":0.5,"x":0.5,"y":0})",
       "error: duplicate field `x`"},
      {"toggles", rewrite<CameraAction>, R"({"type":"toggle-source"})", nullptr},
      {"from a parsed value alike", rewrite_from_value<CameraAction>, R"({"type":"set-mode"})",
       "error: missing field `mode`"},
  };
  check_cases(cases);
}

TEST(CameraActionJson, NonFiniteNumbersAreWrittenAsNullAndDoNotReadBack) {
  const CameraAction a = ZoomRate{std::numeric_limits<float>::infinity()};
  const std::string text = json::to_string(a);
  EXPECT_EQ(text, R"({"type":"zoom-rate","rate":null})");
  EXPECT_FALSE(json::from_string<CameraAction>(text).has_value());
}

TEST(CameraAction, InvalidGivesTheFirstFailingRule) {
  const std::string name16(16, 'a');
  const std::string name17(17, 'a');
  struct Case {
    std::string json;
    std::optional<std::string> want;
  };
  const std::string interval = "an interval is a number of seconds above 0";
  const std::string count = "a count of photos is at least 1. Leave it out to go on until stopped";
  const std::string name = "a setting's name is 1 to 16 plain characters";
  const std::string number = "a setting's value is a number";
  const std::string custom = "a setting of a custom type is read only by its maker's own software";
  const std::string whole = "this setting takes whole numbers";
  const std::string outside = "the value is outside what this setting's type holds";
  const std::string place = "a place in the range is from 0 to 100";
  const std::string box =
      "a box in the picture has its sides from 0 to 1, its left before its right and its top before its bottom";
  const std::string rate = "a rate is from -1 to 1, and 0 stops";
  const Case cases[] = {
      {R"({"type":"take-photo"})", std::nullopt},
      {R"({"type":"start-interval","intervalS":2})", std::nullopt},
      {R"({"type":"start-interval","intervalS":1e-45})", std::nullopt},
      {R"({"type":"start-interval","intervalS":2,"count":5})", std::nullopt},
      {R"({"type":"start-interval","intervalS":2,"count":0})", count},
      {R"({"type":"start-interval","intervalS":0,"count":0})", interval},
      {R"({"type":"start-interval","intervalS":-0.0})", interval},
      {R"({"type":"start-interval","intervalS":-1})", interval},
      {R"({"type":"start-interval","intervalS":1e40})", interval},  // infinite as a float
      {R"({"type":"set-setting","name":"ISO","value":100,"kind":"uint16"})", std::nullopt},
      {R"({"type":"set-setting","name":"ISO","value":100.5,"kind":"uint16"})", whole},
      {R"({"type":"set-setting","name":"ISO","value":70000,"kind":"uint16"})", outside},
      {R"({"type":"set-setting","name":"ISO","value":256.5,"kind":"uint8"})", whole},
      {R"({"type":"set-setting","name":")" + name17 + R"(","value":1})", name},
      {R"({"type":"set-setting","name":")" + name16 + R"(","value":1})", std::nullopt},
      {R"({"type":"set-setting","name":"","value":1})", name},
      {R"({"type":"set-setting","name":"caf\u00e9","value":1})", name},
      {R"({"type":"set-setting","name":"\u0001","value":1})", std::nullopt},
      {R"({"type":"set-setting","name":"B","value":0,"kind":"bool"})", std::nullopt},
      {R"({"type":"set-setting","name":"B","value":1,"kind":"bool"})", std::nullopt},
      {R"({"type":"set-setting","name":"B","value":2,"kind":"bool"})", outside},
      {R"({"type":"set-setting","name":"B","value":0.5,"kind":"bool"})", whole},
      {R"({"type":"set-setting","name":"F","value":1e30,"kind":"float"})", std::nullopt},
      {R"({"type":"set-setting","name":"C","value":1,"kind":"custom"})", custom},
      {R"({"type":"set-setting","name":"N","value":123456.5})", std::nullopt},
      {R"({"type":"set-setting","name":"U","value":18446744073709551616,"kind":"uint64"})", outside},
      {R"({"type":"set-setting","name":"U","value":-1,"kind":"uint64"})", outside},
      {R"({"type":"set-setting","name":"I","value":9223372036854775808,"kind":"int64"})", outside},
      {R"({"type":"set-setting","name":"I","value":-9223372036854775808,"kind":"int64"})", std::nullopt},
      {R"({"type":"set-setting","name":"I","value":-2147483648,"kind":"int32"})", std::nullopt},
      {R"({"type":"set-setting","name":"I","value":2147483648,"kind":"int32"})", outside},
      {R"({"type":"zoom-step","steps":0})", "a step is in one direction: not 0"},
      {R"({"type":"focus-step","steps":-1})", std::nullopt},
      {R"({"type":"zoom-to","percent":0})", std::nullopt},
      {R"({"type":"zoom-to","percent":100})", std::nullopt},
      {R"({"type":"zoom-to","percent":-0.0})", std::nullopt},
      {R"({"type":"zoom-to","percent":100.5})", place},
      {R"({"type":"focus-to","percent":-1})", place},
      {R"({"type":"format"})", std::nullopt},
      {R"({"type":"format","storageId":0})", "cards are numbered from 1"},
      {R"({"type":"track-point","x":1,"y":0})", std::nullopt},
      {R"({"type":"track-point","x":1.01,"y":0})", "a point in the picture is from 0 to 1 across it and down it"},
      {R"({"type":"track-rectangle","left":0.2,"top":0.2,"right":0.8,"bottom":0.8})", std::nullopt},
      {R"({"type":"track-rectangle","left":0.5,"top":0.2,"right":0.5,"bottom":0.8})", box},
      {R"({"type":"track-rectangle","left":0,"top":0.9,"right":1,"bottom":0.8})", box},
      {R"({"type":"track-rectangle","left":-0.1,"top":0,"right":1,"bottom":1})", box},
      {R"({"type":"zoom-rate","rate":-1})", std::nullopt},
      {R"({"type":"zoom-rate","rate":1})", std::nullopt},
      {R"({"type":"zoom-rate","rate":1.5})", rate},
      {R"({"type":"focus-rate","rate":-1.01})", rate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(read(c.json).invalid(), c.want);
  }
  // A NaN fails every range test.
  EXPECT_EQ(CameraAction(ZoomTo{std::nanf("")}).invalid(), place);
  EXPECT_EQ(CameraAction(ZoomRate{std::nanf("")}).invalid(), rate);
  EXPECT_EQ(CameraAction(StartInterval{std::nanf(""), std::nullopt}).invalid(), interval);
  EXPECT_EQ(CameraAction(SetSetting{"X", std::nan(""), CameraSettingKind::Custom}).invalid(), number);
  // The name is checked before the value.
  EXPECT_EQ(CameraAction(SetSetting{name17, std::nan(""), std::nullopt}).invalid(), name);
  EXPECT_EQ(CameraAction(TrackPoint{std::nanf(""), 0.5f}).invalid(),
            "a point in the picture is from 0 to 1 across it and down it");
}

TEST(CameraAction, Labels) {
  const std::pair<CameraAction, const char*> cases[] = {
      {SetMode{CameraMode::Photo}, "Switch the camera to photo mode"},
      {SetMode{CameraMode::Video}, "Switch the camera to video mode"},
      {SetMode{CameraMode::Survey}, "Switch the camera to survey mode"},
      {TakePhoto{}, "Take a photo"},
      {StartInterval{2.0f, std::nullopt}, "Take a photo every 2 s"},
      {StartInterval{2.0f, 5u}, "Take 5 photos, one every 2 s"},
      {StartInterval{0.1f, std::nullopt}, "Take a photo every 0.1 s"},
      {StartInterval{2.5f, 0u}, "Take 0 photos, one every 2.5 s"},
      {StopInterval{}, "Stop taking photos"},
      {StartRecording{}, "Start recording"},
      {StopRecording{}, "Stop recording"},
      {ZoomStep{-3}, "Zoom out"},
      {ZoomStep{3}, "Zoom in"},
      {ZoomStep{0}, "Zoom in"},
      {ZoomTo{250.0f}, "Zoom to 250%"},
      {ZoomTo{-0.0f}, "Zoom to -0%"},
      {ZoomTo{1e-7f}, "Zoom to 0.0000001%"},
      {ZoomTo{1e20f}, "Zoom to 100000000000000000000%"},
      {ZoomTo{std::nanf("")}, "Zoom to NaN%"},
      {ZoomTo{-std::numeric_limits<float>::infinity()}, "Zoom to -inf%"},
      {FocusStep{-1}, "Focus nearer"},
      {FocusStep{1}, "Focus farther"},
      {FocusTo{33.3f}, "Focus at 33.3%"},
      {FocusAuto{}, "Focus automatically"},
      {Format{2}, "Format the camera's card"},
      {Reset{}, "Reset the camera's settings"},
      {SetSetting{"ISO", 100.0, CameraSettingKind::Uint16}, "Set the camera's ISO to 100"},
      {SetSetting{"EV", -0.7, std::nullopt}, "Set the camera's EV to -0.7"},
      {SetSetting{"X", std::numeric_limits<double>::infinity(), std::nullopt}, "Set the camera's X to inf"},
      {SetSource{CameraSource::Daylight}, "Switch the camera to its daylight picture"},
      {SetSource{CameraSource::Thermal}, "Switch the camera to its thermal picture"},
      {TrackPoint{0.5f, 0.5f}, "Track a point in the camera's picture"},
      {TrackRectangle{}, "Track a box in the camera's picture"},
      {StopTracking{}, "Stop the camera's tracking"},
      {ToggleRecording{}, "Record or stop"},
      {ToggleMode{}, "Swap photo and video"},
      {ToggleSource{}, "Swap Daylight and Thermal"},
      {ZoomRate{0.0f}, "Stop zooming"},
      {ZoomRate{-0.3f}, "Zoom out"},
      {ZoomRate{0.3f}, "Zoom in"},
      {ZoomRate{std::nanf("")}, "Stop zooming"},
      {FocusRate{0.2f}, "Focus farther"},
      {FocusRate{-0.2f}, "Focus nearer"},
      {FocusRate{-0.0f}, "Stop focusing"},
  };
  for (const auto& [action, want] : cases) EXPECT_EQ(action.label(), want);
}

}  // namespace
}  // namespace tesmir_core::domain::camera
