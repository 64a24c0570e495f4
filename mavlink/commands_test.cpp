#include "mavlink/commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tesmir_mavlink::commands {
namespace {

namespace cmd = tesmir_core::domain::command;
namespace cam = tesmir_core::domain::camera;
namespace gim = tesmir_core::domain::gimbal;
using tesmir_core::domain::modes::AvailableMode;
using tesmir_core::domain::modes::Family;
using tesmir_core::domain::telemetry::AltitudeFrame;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
using P7 = std::array<float, 7>;
using P4 = std::array<float, 4>;

// Parameters compare by value, with NaN equal to NaN (NaN means "vehicle's
// default" on the wire, so it is an expected value here).
bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }
template <std::size_t N>
bool same(const std::array<float, N>& a, const std::array<float, N>& b) {
  for (std::size_t i = 0; i < N; ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}
bool same(const EncodedCommand& a, const EncodedCommand& b) {
  if (a.command != b.command || a.form.index() != b.form.index()) return false;
  if (const auto* l = std::get_if<Long>(&a.form)) return same(l->params, std::get<Long>(b.form).params);
  const auto& x = std::get<Int>(a.form);
  const auto& y = std::get<Int>(b.form);
  return x.frame == y.frame && x.x == y.x && x.y == y.y && same(x.z, y.z) && same(x.params, y.params);
}

std::string show(const EncodedCommand& e) {
  std::string s = std::to_string(e.command) + " ";
  auto list = [&](auto& params) {
    for (float p : params) s += std::to_string(p) + ",";
  };
  if (const auto* l = std::get_if<Long>(&e.form)) {
    s += "long ";
    list(l->params);
  } else {
    const auto& i = std::get<Int>(e.form);
    s += "int frame " + std::to_string(i.frame) + " x " + std::to_string(i.x) + " y " + std::to_string(i.y) + " z " +
         std::to_string(i.z) + " ";
    list(i.params);
  }
  return s;
}

std::optional<Family> F(Family::Value v) { return Family{v}; }
constexpr std::optional<Family> NONE = std::nullopt;

EncodedCommand L(std::uint16_t command, P7 p) { return {command, Long{p}}; }
EncodedCommand I(std::uint16_t command, std::uint8_t frame, std::int32_t x, std::int32_t y, float z, P4 p) {
  return {command, Int{frame, x, y, z, p}};
}

cmd::GoTo go_to(double lat, double lon, double alt, AltitudeFrame frame = AltitudeFrame::AboveHome,
                std::optional<double> radius = std::nullopt, std::optional<cmd::GoToHeading> heading = std::nullopt) {
  return cmd::GoTo{lat, lon, alt, frame, radius, heading};
}

cmd::Camera camera(cam::CameraAction action, std::optional<std::uint8_t> component = std::nullopt,
                   std::optional<std::uint8_t> device = std::nullopt) {
  return cmd::Camera{component, device, std::move(action)};
}

cmd::Gimbal gimbal(gim::GimbalAction action, std::optional<std::uint8_t> device = std::nullopt) {
  return cmd::Gimbal{std::nullopt, device, std::move(action)};
}

// A PX4 custom mode number: main mode in bits 16-23, sub mode in 24-31.
constexpr std::uint32_t px4_mode(std::uint32_t main, std::uint32_t sub) { return main << 16 | sub << 24; }

struct Encodes {
  const char* what;
  cmd::Command command;
  std::optional<Family> family;
  std::vector<AvailableMode> listed;
  bool force;
  EncodedCommand expected;
};

TEST(EncodeListed, EncodesEveryKindItSends) {
  const std::vector<AvailableMode> listed = {{"Cruise", 7}, {"My Mode", 42}};
  const std::vector<Encodes> cases = {
      {"forced arm", cmd::Arm{}, F(Family::Copter), {}, true, L(400, {1, 21196, 0, 0, 0, 0, 0})},
      {"arm", cmd::Arm{}, NONE, {}, false, L(400, {1, 0, 0, 0, 0, 0, 0})},
      {"disarm", cmd::Disarm{}, F(Family::Plane), {}, false, L(400, {0, 0, 0, 0, 0, 0, 0})},
      {"forced disarm", cmd::Disarm{}, F(Family::Plane), {}, true, L(400, {0, 21196, 0, 0, 0, 0, 0})},
      {"copter mode, any case", cmd::SetMode{"loiter"}, F(Family::Copter), {}, false, L(176, {1, 5, 0, 0, 0, 0, 0})},
      {"PX4 mode split into main and sub", cmd::SetMode{"Hold"}, F(Family::Px4), {}, false,
       L(176, {1, 4, 3, 0, 0, 0, 0})},
      {"PX4's own name", cmd::SetMode{"AUTO.RTL"}, F(Family::Px4), {}, false, L(176, {1, 4, 5, 0, 0, 0, 0})},
      {"listed mode the table lacks", cmd::SetMode{"my mode"}, F(Family::Copter), listed, false,
       L(176, {1, 42, 0, 0, 0, 0, 0})},
      {"family table before the list", cmd::SetMode{"CRUISE"}, F(Family::Plane), listed, false,
       L(176, {1, 7, 0, 0, 0, 0, 0})},
      {"no family: the list only", cmd::SetMode{"cruise"}, NONE, listed, false, L(176, {1, 7, 0, 0, 0, 0, 0})},
      {"listed PX4 mode split", cmd::SetMode{"Ext"}, F(Family::Px4), {{"Ext", px4_mode(4, 11)}}, false,
       L(176, {1, 4, 11, 0, 0, 0, 0})},
      {"blimp rtl is its RTL mode", cmd::Rtl{}, F(Family::Blimp), {}, false, L(176, {1, 4, 0, 0, 0, 0, 0})},
      {"rtl", cmd::Rtl{}, F(Family::Copter), {}, false, L(20, {})},
      {"rtl, no family", cmd::Rtl{}, NONE, {}, false, L(20, {})},
      {"copter land", cmd::Land{}, F(Family::Copter), {}, false, L(176, {1, 9, 0, 0, 0, 0, 0})},
      {"plane land is QLAND", cmd::Land{}, F(Family::Plane), {}, false, L(176, {1, 20, 0, 0, 0, 0, 0})},
      {"sub land is SURFACE", cmd::Land{}, F(Family::Sub), {}, false, L(176, {1, 9, 0, 0, 0, 0, 0})},
      {"blimp land", cmd::Land{}, F(Family::Blimp), {}, false, L(176, {1, 0, 0, 0, 0, 0, 0})},
      {"PX4 land", cmd::Land{}, F(Family::Px4), {}, false, L(176, {1, 4, 6, 0, 0, 0, 0})},
      {"reboot", cmd::Reboot{}, F(Family::Rover), {}, false, L(246, {1, 0, 0, 0, 0, 0, 0})},
      {"long with two parameters", cmd::Long{183, {9, 1500}}, NONE, {}, false, L(183, {9, 1500, 0, 0, 0, 0, 0})},
      {"long with seven parameters", cmd::Long{31000, {1, 2, 3, 4, 5, 6, -7}}, NONE, {}, false,
       L(31000, {1, 2, 3, 4, 5, 6, -7})},
      {"photo from a camera the autopilot speaks for", camera(cam::TakePhoto{}, 1, 2), F(Family::Copter), {}, false,
       L(2000, {2, 0, 1, 0, 0, 0, 0})},
      {"photo from a camera component", camera(cam::TakePhoto{}, 100), F(Family::Copter), {}, false,
       L(2000, {0, 0, 1, 0, 0, 0, 0})},
      {"camera to video", camera(cam::SetMode{cam::CameraMode::Video}, std::nullopt, 1), NONE, {}, false,
       L(530, {1, 1, NaN, NaN, NaN, NaN, NaN})},
      {"interval without count", camera(cam::StartInterval{2.5f, std::nullopt}, std::nullopt, 3), NONE, {}, false,
       L(2000, {3, 2.5f, 0, 0, 0, 0, 0})},
      {"interval with count", camera(cam::StartInterval{2.5f, 10}), NONE, {}, false,
       L(2000, {0, 2.5f, 10, 0, 0, 0, 0})},
      {"stop interval", camera(cam::StopInterval{}, std::nullopt, 1), NONE, {}, false, L(2001, {1, 0, 0, 0, 0, 0, 0})},
      {"start recording", camera(cam::StartRecording{}, std::nullopt, 2), NONE, {}, false,
       L(2500, {0, 1, 2, 0, 0, 0, 0})},
      {"stop recording", camera(cam::StopRecording{}, std::nullopt, 2), NONE, {}, false,
       L(2501, {0, 2, 0, 0, 0, 0, 0})},
      {"zoom step", camera(cam::ZoomStep{-3}, std::nullopt, 1), NONE, {}, false, L(531, {0, -3, 1, 0, 0, 0, 0})},
      {"zoom to", camera(cam::ZoomTo{40}), NONE, {}, false, L(531, {2, 40, 0, 0, 0, 0, 0})},
      {"zoom rate", camera(cam::ZoomRate{-1}), NONE, {}, false, L(531, {1, -1, 0, 0, 0, 0, 0})},
      {"focus step", camera(cam::FocusStep{2}), NONE, {}, false, L(532, {0, 2, 0, 0, 0, 0, 0})},
      {"focus to", camera(cam::FocusTo{55}, std::nullopt, 4), NONE, {}, false, L(532, {2, 55, 4, 0, 0, 0, 0})},
      {"focus rate", camera(cam::FocusRate{0.5f}), NONE, {}, false, L(532, {1, 0.5f, 0, 0, 0, 0, 0})},
      {"auto focus", camera(cam::FocusAuto{}, std::nullopt, 1), NONE, {}, false, L(532, {4, 0, 1, 0, 0, 0, 0})},
      {"format names a card, not a camera", camera(cam::Format{}, std::nullopt, 5), NONE, {}, false,
       L(526, {1, 1, 1, 0, 0, 0, 0})},
      {"format card 2", camera(cam::Format{2}), NONE, {}, false, L(526, {2, 1, 1, 0, 0, 0, 0})},
      {"reset", camera(cam::Reset{}, std::nullopt, 1), NONE, {}, false, L(529, {1, 1, 0, 0, 0, 0, 0})},
      {"thermal source", camera(cam::SetSource{cam::CameraSource::Thermal}), NONE, {}, false,
       L(534, {0, 2, 0, 0, 0, 0, 0})},
      {"daylight source", camera(cam::SetSource{cam::CameraSource::Daylight}), NONE, {}, false,
       L(534, {0, 1, 0, 0, 0, 0, 0})},
      {"track point", camera(cam::TrackPoint{0.25f, 0.75f}, std::nullopt, 1), NONE, {}, false,
       L(2004, {0.25f, 0.75f, 0, 1, 0, 0, 0})},
      {"track rectangle", camera(cam::TrackRectangle{0.1f, 0.2f, 0.3f, 0.4f}, std::nullopt, 1), NONE, {}, false,
       L(2005, {0.1f, 0.2f, 0.3f, 0.4f, 1, 0, 0})},
      {"stop tracking", camera(cam::StopTracking{}, std::nullopt, 1), NONE, {}, false,
       L(2010, {1, 0, 0, 0, 0, 0, 0})},
      {"gimbal take control", gimbal(gim::TakeControl{}), NONE, {}, false, L(1001, {-2, -2, -1, -1, 0, 0, 0})},
      {"gimbal release control", gimbal(gim::ReleaseControl{}, 2), NONE, {}, false,
       L(1001, {-3, -3, -1, -1, 0, 0, 2})},
      {"gimbal point, yaw wrapped", gimbal(gim::Point{-90, 200, true}, 1), NONE, {}, false,
       L(1000, {-90, -160, NaN, NaN, 16, 0, 1})},
      {"gimbal point at yaw 360", gimbal(gim::Point{0, 360, false}), NONE, {}, false,
       L(1000, {0, 0, NaN, NaN, 0, 0, 0})},
      {"gimbal point at yaw -270", gimbal(gim::Point{10, -270, false}), NONE, {}, false,
       L(1000, {10, 90, NaN, NaN, 0, 0, 0})},
      {"gimbal point at yaw -180 stays", gimbal(gim::Point{10, -180, false}), NONE, {}, false,
       L(1000, {10, -180, NaN, NaN, 0, 0, 0})},
      {"gimbal centre", gimbal(gim::Centre{}), NONE, {}, false, L(1000, {0, 0, NaN, NaN, 0, 0, 0})},
      {"gimbal follow", gimbal(gim::Follow{}), NONE, {}, false, L(1000, {NaN, NaN, NaN, NaN, 0, 0, 0})},
      {"gimbal hold north", gimbal(gim::HoldNorth{}, 1), NONE, {}, false, L(1000, {NaN, NaN, NaN, NaN, 16, 0, 1})},
      {"gimbal look at", gimbal(gim::LookAt{47.3977419, 8.5455938, 488.5}, 1), NONE, {}, false,
       I(195, 0, 473977419, 85455938, 488.5f, {1, 0, 0, 0})},
      {"go-to above home", go_to(47.3977419, 8.5455938, 30), F(Family::Copter), {}, false,
       I(192, 6, 473977419, 85455938, 30, {-1, 1, 0, NaN})},
      {"go-to above sea level", go_to(-35.3632621, 149.1652374, 600, AltitudeFrame::Amsl), F(Family::Copter), {},
       false, I(192, 5, -353632621, 1491652374, 600, {-1, 1, 0, NaN})},
      {"go-to above ground", go_to(1, 2, 12.5, AltitudeFrame::AboveGround), NONE, {}, false,
       I(192, 11, 10000000, 20000000, 12.5f, {-1, 1, 0, NaN})},
      {"plane circles counterclockwise", go_to(1, 2, 100, AltitudeFrame::AboveHome, -50), F(Family::Plane), {}, false,
       I(192, 6, 10000000, 20000000, 100, {-1, 1, 50, 1})},
      {"plane circles clockwise", go_to(1, 2, 100, AltitudeFrame::AboveHome, 65535), F(Family::Plane), {}, false,
       I(192, 6, 10000000, 20000000, 100, {-1, 1, 65535, 0})},
      {"PX4 orbits", go_to(1, 2, 100, AltitudeFrame::AboveHome, 50), F(Family::Px4), {}, false,
       I(34, 6, 10000000, 20000000, 100, {50, NaN, NaN, NaN})},
      {"PX4 orbits the other way", go_to(1, 2, 100, AltitudeFrame::AboveHome, -1), F(Family::Px4), {}, false,
       I(34, 6, 10000000, 20000000, 100, {-1, NaN, NaN, NaN})},
      {"PX4 go-to without radius repositions", go_to(1, 2, 100), F(Family::Px4), {}, false,
       I(192, 6, 10000000, 20000000, 100, {-1, 1, 0, NaN})},
      {"sub with heading 360", go_to(1, 2, -5, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::Set{360}),
       F(Family::Sub), {}, false, I(192, 6, 10000000, 20000000, -5, {-1, 1, 0, NaN})},
      {"sub keeping its heading", go_to(1, 2, -5, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::KeepCurrent{}),
       F(Family::Sub), {}, false, I(192, 6, 10000000, 20000000, -5, {-1, 1, 0, NaN})},
      {"go-to at the edges", go_to(90, -180, 0), F(Family::Copter), {}, false,
       I(192, 6, 900000000, -1800000000, 0, {-1, 1, 0, NaN})},
      {"go-to at 0, 0", go_to(0, 0, 10), F(Family::Copter), {}, false, I(192, 6, 0, 0, 10, {-1, 1, 0, NaN})},
      {"home where the vehicle is", cmd::SetHome{}, F(Family::Copter), {}, false, I(179, 5, 0, 0, 0, {1, 0, 0, 0})},
      {"home at a place", cmd::SetHome{cmd::PlaceAmsl{-35.3632621, 149.1652374, 584.25}}, F(Family::Copter), {},
       false, I(179, 5, -353632621, 1491652374, 584.25f, {0, 0, 0, 0})},
      {"EKF origin", cmd::SetEkfOrigin{cmd::PlaceAmsl{51.5, -0.125, 11}}, NONE, {}, false,
       I(611, 5, 515000000, -1250000, 11, {0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    const auto got = encode_listed(c.command, c.family, c.listed, c.force);
    ASSERT_TRUE(got.has_value()) << c.what << ": " << got.error();
    EXPECT_TRUE(same(*got, c.expected)) << c.what << ": got " << show(*got) << ", want " << show(c.expected);
  }
}

struct Refuses {
  cmd::Command command;
  std::optional<Family> family;
  std::vector<AvailableMode> listed;
  std::string sentence;
};

TEST(EncodeListed, RefusesWithItsSentence) {
  const std::string place = "a place needs a latitude within 90°, a longitude within 180° and a height";
  const std::string radius = "loiter radius needs an ArduPlane or a PX4 and a magnitude from 1 to 65535 metres";
  const std::string params = "a command has at most seven numeric parameters";
  const std::string flight = "a controller's flight action goes as the command it comes to";
  const std::string toggle = "a camera's toggle goes as what the camera needs";
  const std::string orbit = "PX4 orbits a place it is given. Use Go to and choose to circle there";
  const std::string zero = "0, 0 is where a missing position reads. Choose the place again";
  const double inf = std::numeric_limits<double>::infinity();
  const auto sub = F(Family::Sub);
  const std::vector<Refuses> cases = {
      {cmd::ArmToggle{}, F(Family::Copter), {}, "a toggle goes as Arm or Disarm"},
      {cmd::SetMode{"Orbit"}, F(Family::Px4), {}, orbit},
      {cmd::SetMode{"orbit"}, F(Family::Px4), {{"Orbit", px4_mode(4, 3)}}, orbit},
      {cmd::SetMode{"Wobble"}, F(Family::Copter), {}, "Wobble is not a mode of this vehicle"},
      {cmd::SetMode{"Cruise"}, NONE, {}, "Cruise is not a mode of this vehicle"},
      {cmd::SetMode{"Hold"}, F(Family::Copter), {{"Loiter", 5}}, "Hold is not a mode of this vehicle"},
      {cmd::Land{}, F(Family::Rover), {}, "this vehicle cannot land on command"},
      {cmd::Land{}, NONE, {{"LAND", 9}}, "this vehicle cannot land on command"},
      {cmd::Long{183, {1, 2, 3, 4, 5, 6, 7, 8}}, NONE, {}, params},
      {cmd::Long{183, {1, NaN}}, NONE, {}, params},
      {cmd::Long{183, {std::numeric_limits<float>::infinity()}}, NONE, {}, params},
      {camera(cam::ToggleRecording{}), NONE, {}, toggle},
      {camera(cam::ToggleMode{}), NONE, {}, toggle},
      {camera(cam::ToggleSource{}), NONE, {}, toggle},
      {camera(cam::ZoomTo{150}), NONE, {}, "a place in the range is from 0 to 100"},
      {camera(cam::SetSetting{"EXPOSURE", 2, std::nullopt}), NONE, {},
       "a camera's setting goes as an extended parameter"},
      {gimbal(gim::Point{NaN, 0, false}), NONE, {}, "a gimbal's pitch is within 180° and its yaw within 360°"},
      {gimbal(gim::Point{0, 360.5f, false}), NONE, {}, "a gimbal's pitch is within 180° and its yaw within 360°"},
      {gimbal(gim::LookAt{-90.0000001, 0, 10}), NONE, {}, "a place needs a latitude within 90° and a longitude within 180°"},
      {gimbal(gim::LookAt{10, 10, inf}), NONE, {}, "a place needs a latitude within 90° and a longitude within 180°"},
      {gimbal(gim::LookAt{10, 10, std::nullopt}), NONE, {}, "a place to look at needs its height above sea level"},
      {cmd::PauseOrContinue{}, F(Family::Copter), {}, flight},
      {cmd::MissionStep{1}, F(Family::Copter), {}, flight},
      {cmd::SpeedStep{1.5}, F(Family::Copter), {}, flight},
      {cmd::ModeCycle{{"AUTO", "LOITER"}}, F(Family::Copter), {}, flight},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, 0.5), F(Family::Plane), {}, radius},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, 70000), F(Family::Px4), {}, radius},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, NaN), F(Family::Px4), {}, radius},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, 50), F(Family::Copter), {}, radius},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, 50, cmd::heading::FaceDestination{}), F(Family::Copter), {}, radius},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::Set{90}), F(Family::Copter), {},
       "heading options are supported only by ArduSub"},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::KeepCurrent{}), NONE, {},
       "heading options are supported only by ArduSub"},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::Set{360.5}), sub, {},
       "heading must be from 0 to 360 degrees true"},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::Set{-1}), sub, {},
       "heading must be from 0 to 360 degrees true"},
      {go_to(1, 2, 3, AltitudeFrame::AboveHome, std::nullopt, cmd::heading::Set{NaN}), sub, {},
       "heading must be from 0 to 360 degrees true"},
      {go_to(90.0001, 2, 3), F(Family::Copter), {}, place},
      {go_to(1, 180.5, 3), F(Family::Copter), {}, place},
      {go_to(NaN, 2, 3), F(Family::Copter), {}, place},
      {go_to(1, 2, inf), F(Family::Copter), {}, place},
      {go_to(1, 2, 3, AltitudeFrame::Ellipsoid), F(Family::Copter), {},
       "a destination cannot be given as a height above the ellipsoid"},
      {go_to(91, 2, 3, AltitudeFrame::Ellipsoid), F(Family::Copter), {}, place},
      {cmd::SetHome{cmd::PlaceAmsl{0, 0, 10}}, F(Family::Copter), {}, zero},
      {cmd::SetHome{cmd::PlaceAmsl{-91, 0, 10}}, F(Family::Copter), {}, place},
      {cmd::SetEkfOrigin{cmd::PlaceAmsl{0, 0, 0}}, NONE, {}, zero},
      {cmd::SetEkfOrigin{cmd::PlaceAmsl{1, 2, NaN}}, NONE, {}, place},
  };
  for (const auto& c : cases) {
    const auto got = encode_listed(c.command, c.family, c.listed, false);
    ASSERT_FALSE(got.has_value()) << c.sentence << ": got " << show(*got);
    EXPECT_EQ(got.error(), c.sentence);
  }
}

TEST(DegreesE7, RoundsHalfAwayFromZeroAndSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<double, std::int32_t>> cases = {
      {0.0000001, 1},        {-0.0000001, -1},           {0.00000025, 3},
      {-0.00000025, -3},     {12.34567895, 123456790},   {-12.34567895, -123456790},
      {nan, 0},              {215, 2147483647},           {-215, -2147483647 - 1},
      {214.7483647, 2147483647}, {-180, -1800000000},
  };
  for (const auto& [degrees, want] : cases) EXPECT_EQ(degrees_e7(degrees), want) << degrees;
}

}  // namespace
}  // namespace tesmir_mavlink::commands
