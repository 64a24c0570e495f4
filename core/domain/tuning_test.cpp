#include "core/domain/tuning.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace tesmir_core::domain::tuning;
namespace json = tesmir_core::encoding::json;

namespace {

tesmir_core::domain::ParamReader reader(const std::map<std::string, double, std::less<>>& values) {
  return [&values](std::string_view name) -> std::optional<double> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

std::string text(const std::expected<Controllers, Refusal>& got) {
  if (!got) return "refused " + json::to_string(got.error());
  std::string out = got->px4 ? "px4" : "ardupilot";
  for (auto c : got->list) out += " " + json::to_string(c);
  return out;
}

TEST(Controllers, ByAutopilotAndVehicleType) {
  const struct {
    const char* autopilot;
    const char* type;
    const char* want;
  } cases[] = {
      {"Ardupilotmega", "Quadrotor", R"(ardupilot "copter")"},
      {"Px4", "Hexarotor", R"(px4 "copter")"},
      {"Ardupilotmega", "FixedWing", R"(ardupilot "hover" "plane")"},
      {"Px4", "FixedWing", R"(px4 "plane")"},
      {"Px4", "VtolTailsitterQuadrotor", R"(px4 "hover" "plane")"},
      {"Ardupilotmega", "VtolTiltrotor", R"(ardupilot "hover" "plane")"},
      {"Ardupilotmega", "Helicopter", R"(refused "helicopter")"},
      {"Px4", "Helicopter", R"(refused "helicopter")"},
      {"Ardupilotmega", "GroundRover", R"(refused "vehicle-type")"},
      {"Ardupilotmega", "Submarine", R"(refused "vehicle-type")"},
      {"Px4", "Airship", R"(refused "vehicle-type")"},
      {"Ardupilotmega", "Generic", R"(refused "vehicle-type")"},
      // The word is the vehicle record's, letter for letter.
      {"ArdupilotMega", "Quadrotor", R"(refused "autopilot")"},
      {"ArduPilotMega", "Quadrotor", R"(refused "autopilot")"},
      {"PX4", "Helicopter", R"(refused "autopilot")"},
      {"Generic", "Quadrotor", R"(refused "autopilot")"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(controllers(c.autopilot, c.type)), c.want) << c.autopilot << " " << c.type;
}

TEST(Controllers, RateAndAngleNames) {
  const struct {
    Controller c;
    bool px4;
    Axis axis;
    Term term;
    const char* want;  // nullptr: no such parameter
  } rates[] = {
      {Controller::Copter, false, Axis::Roll, Term::P, "ATC_RAT_RLL_P"},
      {Controller::Copter, false, Axis::Yaw, Term::FLTE, "ATC_RAT_YAW_FLTE"},
      {Controller::Hover, false, Axis::Pitch, Term::FLTD, "Q_A_RAT_PIT_FLTD"},
      {Controller::Plane, false, Axis::Pitch, Term::FF, "PTCH_RATE_FF"},
      {Controller::Plane, false, Axis::Roll, Term::IMAX, "RLL_RATE_IMAX"},
      {Controller::Plane, false, Axis::Yaw, Term::FLTT, "YAW_RATE_FLTT"},
      {Controller::Copter, true, Axis::Yaw, Term::FF, "MC_YAWRATE_FF"},
      {Controller::Hover, true, Axis::Pitch, Term::D, "MC_PITCHRATE_D"},
      {Controller::Copter, true, Axis::Roll, Term::IMAX, "MC_RR_INT_LIM"},
      {Controller::Copter, true, Axis::Roll, Term::FLTT, nullptr},
      {Controller::Hover, true, Axis::Roll, Term::FLTD, nullptr},
      {Controller::Copter, true, Axis::Roll, Term::FLTE, nullptr},
      {Controller::Plane, true, Axis::Roll, Term::IMAX, "FW_RR_IMAX"},
      {Controller::Plane, true, Axis::Yaw, Term::P, "FW_YR_P"},
      {Controller::Plane, true, Axis::Roll, Term::FLTT, nullptr},
      {Controller::Plane, true, Axis::Roll, Term::FLTE, nullptr},
  };
  for (const auto& r : rates) {
    auto got = rate(r.c, r.px4, r.axis, r.term);
    EXPECT_EQ(got, r.want ? std::optional<std::string>(r.want) : std::nullopt) << (r.want ? r.want : "none");
  }
  EXPECT_EQ(angle(Controller::Copter, false, Axis::Roll), "ATC_ANG_RLL_P");
  EXPECT_EQ(angle(Controller::Hover, false, Axis::Yaw), "Q_A_ANG_YAW_P");
  EXPECT_EQ(angle(Controller::Plane, false, Axis::Roll), std::nullopt);
  EXPECT_EQ(angle(Controller::Copter, true, Axis::Pitch), "MC_PITCH_P");
  EXPECT_EQ(angle(Controller::Hover, true, Axis::Roll), "MC_ROLL_P");
  EXPECT_EQ(angle(Controller::Plane, true, Axis::Roll), std::nullopt);
  EXPECT_EQ(feel_names(Controller::Hover, false, Feel::ClimbSpeed),
            (std::vector<std::string_view>{"Q_PILOT_SPD_UP", "Q_VELZ_MAX"}));
  EXPECT_TRUE(feel_names(Controller::Copter, false, Feel::RollLimit).empty());
  EXPECT_EQ(feel_names(Controller::Plane, true, Feel::PitchResponse), (std::vector<std::string_view>{"FW_P_TC"}));
}

TEST(Resolve, FeelRatesAndAnglesTheVehicleHas) {
  const std::map<std::string, double, std::less<>> values = {
      {"ANGLE_MAX", 3000}, {"ATC_RAT_RLL_P", 0.1}, {"ATC_RAT_RLL_FLTE", 0}, {"ATC_RAT_YAW_I", 0.02},
      {"ATC_ANG_PIT_P", 4.5}, {"PILOT_SPEED_UP", 250}, {"PILOT_SPD_UP", 300},
  };
  auto got = resolve(Controller::Copter, false, reader(values));
  ASSERT_TRUE(got);
  const Resolved want{
      {{"ANGLE_MAX", Feel::MaxLean}, {"PILOT_SPD_UP", Feel::ClimbSpeed}},
      {Rate{{{"ATC_RAT_RLL_P", Term::P}, {"ATC_RAT_RLL_FLTE", Term::FLTE}}, Axis::Roll},
       Rate{{{"ATC_RAT_YAW_I", Term::I}}, Axis::Yaw}},
      {{"ATC_ANG_PIT_P", Axis::Pitch}},
      false,
      Controller::Copter,
  };
  EXPECT_EQ(*got, want);
  EXPECT_EQ(got->names(), (std::vector<std::string_view>{"ANGLE_MAX", "PILOT_SPD_UP", "ATC_RAT_RLL_P",
                                                         "ATC_RAT_RLL_FLTE", "ATC_RAT_YAW_I", "ATC_ANG_PIT_P"}));

  auto with_both = values;
  with_both["ATC_ANGLE_MAX"] = 30;
  EXPECT_EQ(resolve(Controller::Copter, false, reader(with_both))->feel.front().name, "ATC_ANGLE_MAX");

  // A plane without QuadPlane parameters has no hover controller.
  const std::map<std::string, double, std::less<>> plane = {{"RLL_RATE_P", 1}, {"ROLL_LIMIT_DEG", 45},
                                                            {"Q_ENABLE", 0}};
  EXPECT_FALSE(resolve(Controller::Hover, false, reader(plane)));
  auto fixed_wing = resolve(Controller::Plane, false, reader(plane));
  ASSERT_TRUE(fixed_wing);
  EXPECT_EQ(fixed_wing->names(), (std::vector<std::string_view>{"ROLL_LIMIT_DEG", "RLL_RATE_P"}));
  EXPECT_TRUE(fixed_wing->angles.empty());
}

}  // namespace
