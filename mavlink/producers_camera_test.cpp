#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mavlink/producers.hpp"
#include "mavlink/producers_test_util.hpp"

namespace tesmir_mavlink::producers {
namespace {

using testing::lines;
namespace d = decode;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs every producer, so the table also shows that no other one answers.
Produced run(const d::Message& message) {
  Produced out;
  for (const auto& p : in_run_order()) p->consume(154, message, 10, out);
  return out;
}

struct Case {
  std::string name;
  d::Message message;
  std::vector<std::string> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CameraItems : public ::testing::TestWithParam<Case> {};

TEST_P(CameraItems, MessageGivesItems) { EXPECT_EQ(lines(run(GetParam().message)), GetParam().expected); }

d::TrackingImage image(bool point, bool radius, bool rectangle) {
  d::TrackingImage m{.point_known = point,
                     .point_x = 0.5f,
                     .point_y = 0.25f,
                     .radius_known = radius,
                     .radius = 0.125f,
                     .rectangle_known = rectangle,
                     .rec_top_x = 0.1875f,
                     .rec_top_y = 0.375f,
                     .rec_bottom_x = 0.75f,
                     .rec_bottom_y = 0.875f,
                     .tracking_status = 1,
                     .tracking_mode = 2};
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, CameraItems,
    ::testing::Values(
        Case{"mount_status",
             d::MountStatus{.pointing_a = -4500, .pointing_c = 18050},
             {R"-(gimbal.pitch_deg "Gimbal pitch" degree = -45)-", R"-(gimbal.yaw_deg "Gimbal yaw" degree = 180.5)-"}},
        Case{"gimbal_level_relative",
             d::GimbalAttitude{.q = {1, 0, 0, 0}, .flags = 0},
             {R"-(gimbal.pitch_deg "Gimbal pitch" degree = 0)-", R"-(gimbal.yaw_deg "Gimbal yaw" degree = 0)-"}},
        Case{
            "gimbal_yaw_locked",
            d::GimbalAttitude{.q = {1, 0, 0, 0}, .flags = 0x10},
            {R"-(gimbal.pitch_deg "Gimbal pitch" degree = 0)-", R"-(gimbal.heading_deg "Gimbal heading" degree = 0)-"}},
        Case{"gimbal_locked_in_vehicle_frame",
             d::GimbalAttitude{.q = {1, 0, 0, 0}, .flags = 0x30},
             {R"-(gimbal.pitch_deg "Gimbal pitch" degree = 0)-", R"-(gimbal.yaw_deg "Gimbal yaw" degree = 0)-"}},
        Case{
            "gimbal_earth_frame",
            d::GimbalAttitude{.q = {1, 0, 0, 0}, .flags = 0x40},
            {R"-(gimbal.pitch_deg "Gimbal pitch" degree = 0)-", R"-(gimbal.heading_deg "Gimbal heading" degree = 0)-"}},
        Case{"gimbal_nan_component", d::GimbalAttitude{.q = {1, 0, kNaN, 0}, .flags = 0x40}, {}},
        Case{"tracking_box_only",
             image(false, false, true),
             {R"-(camera.tracking "Camera tracking status" none = 1)-",
              R"-(camera.tracking_mode "Camera tracking mode" none = 2)-",
              R"-(camera.tracking_left "Tracked box left" none = 0.1875)-",
              R"-(camera.tracking_top "Tracked box top" none = 0.375)-",
              R"-(camera.tracking_right "Tracked box right" none = 0.75)-",
              R"-(camera.tracking_bottom "Tracked box bottom" none = 0.875)-"}},
        Case{"tracking_point",
             image(true, true, false),
             {R"-(camera.tracking "Camera tracking status" none = 1)-",
              R"-(camera.tracking_mode "Camera tracking mode" none = 2)-",
              R"-(camera.tracking_x "Tracked point across" none = 0.5)-",
              R"-(camera.tracking_y "Tracked point down" none = 0.25)-",
              R"-(camera.tracking_radius "Tracked point radius" none = 0.125)-"}},
        Case{"geo_target_at_zero",
             d::TrackingGeo{.lat = 0, .lon = 0, .tracking_status = 0},
             {R"-(camera.target "Camera target status" none = 0)-",
              R"-(camera.target_latitude_deg "Camera target latitude" degree = 0)-",
              R"-(camera.target_longitude_deg "Camera target longitude" degree = 0)-"}},
        Case{"geo_target",
             d::TrackingGeo{.alt_known = true,
                            .alt = 512.5f,
                            .dist_known = true,
                            .dist = 80.25f,
                            .lat = -12.5,
                            .lon = 130.75,
                            .tracking_status = 2},
             {R"-(camera.target "Camera target status" none = 2)-",
              R"-(camera.target_latitude_deg "Camera target latitude" degree = -12.5)-",
              R"-(camera.target_longitude_deg "Camera target longitude" degree = 130.75)-",
              R"-(camera.target_altitude_msl_m "Camera target altitude" meter = 512.5)-",
              R"-(camera.target_distance_m "Camera target distance" meter = 80.25)-"}},
        Case{"thermal_without_points",
             d::ThermalRange{.min = -4.5f, .max = 61.25f},
             {R"-(camera.thermal_min_degc "Thermal coldest" degree-celsius = -4.5)-",
              R"-(camera.thermal_max_degc "Thermal warmest" degree-celsius = 61.25)-"}},
        Case{"thermal_points",
             d::ThermalRange{.min_point_known = true,
                             .max_point_known = true,
                             .min_point_x = 0.125f,
                             .min_point_y = 0.25f,
                             .max_point_x = 0.625f,
                             .max_point_y = 0.75f,
                             .min = kNaN,
                             .max = 30},
             {R"-(camera.thermal_max_degc "Thermal warmest" degree-celsius = 30)-",
              R"-(camera.thermal_min_x "Thermal coldest across" none = 0.125)-",
              R"-(camera.thermal_min_y "Thermal coldest down" none = 0.25)-",
              R"-(camera.thermal_max_x "Thermal warmest across" none = 0.625)-",
              R"-(camera.thermal_max_y "Thermal warmest down" none = 0.75)-"}}),
    [](const auto& info) { return info.param.name; });

// A gimbal turned by `yaw` degrees about the vertical and tilted by `pitch`.
d::GimbalAttitude pointing(double pitch_deg, double yaw_deg, std::uint16_t flags) {
  const double p = pitch_deg * std::numbers::pi / 360, y = yaw_deg * std::numbers::pi / 360;
  return {.q = {static_cast<float>(std::cos(p) * std::cos(y)), static_cast<float>(-std::sin(p) * std::sin(y)),
                static_cast<float>(std::sin(p) * std::cos(y)), static_cast<float>(std::cos(p) * std::sin(y))},
          .flags = flags};
}

TEST(CameraItems, GimbalAnglesFromQuaternion) {
  struct Case {
    double pitch, yaw;
    std::uint16_t flags;
    std::string yaw_key;
    double expected_yaw;
  };
  for (const auto& c : std::vector<Case>{{0, -90, 0x40, "gimbal.heading_deg", 270},
                                         {0, -90, 0, "gimbal.yaw_deg", -90},
                                         {-30, 135, 0x10, "gimbal.heading_deg", 135},
                                         {20, -170, 0x20, "gimbal.yaw_deg", -170},
                                         {-60, 0, 0, "gimbal.yaw_deg", 0}}) {
    const auto items = run(pointing(c.pitch, c.yaw, c.flags)).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(*items[0].value, c.pitch, 1e-3) << c.pitch << " " << c.yaw;
    EXPECT_EQ(items[1].key, c.yaw_key);
    EXPECT_NEAR(*items[1].value, c.expected_yaw, 1e-3) << c.pitch << " " << c.yaw;
    for (const auto& it : items) {
      EXPECT_EQ(it.source, "gimbal");
      EXPECT_EQ(it.componentId, 154);
    }
  }
}

TEST(CameraItems, PitchBeyondStraightDownIsClamped) {
  // A slightly denormalised quaternion for straight down would ask asin of more than 1.
  const auto items = run(d::GimbalAttitude{.q = {0.7072f, 0, -0.7072f, 0}}).items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].value, -90);
}

}  // namespace
}  // namespace tesmir_mavlink::producers
