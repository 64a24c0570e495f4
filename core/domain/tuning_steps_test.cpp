#include "core/domain/tuning_steps.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace tesmir_core::domain::tuning_steps;
using tesmir_core::domain::ParamReader;
using tesmir_core::domain::tuning::Axis;
using tesmir_core::domain::tuning::Feel;
using tesmir_core::domain::tuning::Rate;
using tesmir_core::domain::tuning::Resolved;
using tesmir_core::domain::tuning::Term;

namespace {

using Values = std::map<std::string, double, std::less<>>;

ParamReader reader(const Values& values) {
  return [&values](std::string_view name) -> std::optional<double> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// Every parameter but the older acceleration limits.
bool everything(std::string_view name) {
  return !name.starts_with("ATC_ACCEL_") && !name.starts_with("Q_A_ACCEL_");
}

const Proposal* find(const std::vector<Proposal>& list, std::string_view name) {
  for (const auto& p : list)
    if (p.name == name) return &p;
  return nullptr;
}

TEST(Prepare, StartingValuesByPropSize) {
  const struct {
    double prop;
    double gyro, expo, roll_accel, yaw_accel, rate_filter;
  } cases[] = {
      {5, 80, 0.55, 1100, 200, 40},   {10, 40, 0.65, 1100, 200, 20}, {20, 20, 0.75, 500, 100, 10},
      {30, 20, 0.75, 200, 90, 10},    {40, 20, 0.75, 200, 90, 10},   {7, 61, 0.6, 1100, 200, 30.5},
      {15, 28, 0.71, 750, 140, 14},   {25, 20, 0.75, 330, 90, 10},   {3, 80, 0.55, 1100, 200, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prop);
    const auto got = prepare(Controller::Copter, Answers{c.prop, 4, Chemistry::Lipo}, everything);
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(find(got, "INS_GYRO_FILTER")->value, c.gyro);
    EXPECT_DOUBLE_EQ(find(got, "MOT_THST_EXPO")->value, c.expo);
    EXPECT_EQ(find(got, "ATC_ACC_R_MAX")->value, c.roll_accel);
    EXPECT_EQ(find(got, "ATC_ACC_P_MAX")->value, c.roll_accel);
    EXPECT_EQ(find(got, "ATC_ACC_Y_MAX")->value, c.yaw_accel);
    EXPECT_EQ(find(got, "ATC_RAT_PIT_FLTT")->value, c.rate_filter);
  }
}

TEST(Prepare, ProposalsInOrderWithTheirTexts) {
  const auto got = prepare(Controller::Copter, Answers{10, 4, Chemistry::Lipo}, everything);
  const std::vector<Proposal> want = {
      {"MOT_BAT_VOLT_MAX", "4 cells × 4.2 V: a full LiPo", 16.8},
      {"MOT_BAT_VOLT_MIN", "4 cells × 3.3 V: an empty LiPo", 13.2},
      {"MOT_THST_EXPO", "About this for 10 inch props, from ArduPilot's tuning setup. A thrust stand measures it better",
       0.65},
      {"INS_GYRO_FILTER", "40 Hz for 10 inch props, from ArduPilot's tuning setup", 40},
      {"INS_ACCEL_FILTER", "10 Hz, from ArduPilot's tuning setup", 10},
      {"ATC_ACC_R_MAX", "1100 deg/s² for 10 inch props: how fast it may start a roll, from ArduPilot's tuning setup",
       1100},
      {"ATC_ACC_P_MAX", "1100 deg/s² for 10 inch props: how fast it may start a pitch, from ArduPilot's tuning setup",
       1100},
      {"ATC_ACC_Y_MAX", "200 deg/s² for 10 inch props: how fast it may start a turn, from ArduPilot's tuning setup",
       200},
      {"ATC_RAT_RLL_FLTD", "Half the gyro filter, 20 Hz", 20},
      {"ATC_RAT_RLL_FLTT", "Half the gyro filter, 20 Hz", 20},
      {"ATC_RAT_PIT_FLTD", "Half the gyro filter, 20 Hz", 20},
      {"ATC_RAT_PIT_FLTT", "Half the gyro filter, 20 Hz", 20},
      {"ATC_RAT_YAW_FLTT", "Half the gyro filter, 20 Hz", 20},
      {"ATC_RAT_YAW_FLTE", "2 Hz, from ArduPilot's tuning setup", 2},
  };
  EXPECT_EQ(got, want);

  const auto hv = prepare(Controller::Hover, Answers{7.5, 6, Chemistry::LipoHv}, everything);
  EXPECT_EQ(hv[0], (Proposal{"Q_M_BAT_VOLT_MAX", "6 cells × 4.35 V: a full LiPo HV", 26.1}));
  EXPECT_EQ(hv[1], (Proposal{"Q_M_BAT_VOLT_MIN", "6 cells × 3.3 V: an empty LiPo HV", 19.8}));
  EXPECT_EQ(hv[3].why, "57 Hz for 7.5 inch props, from ArduPilot's tuning setup");
  EXPECT_EQ(hv[8], (Proposal{"Q_A_RAT_RLL_FLTD", "Half the gyro filter, 28.5 Hz", 28.5}));

  const auto ion = prepare(Controller::Copter, Answers{7.04, 3, Chemistry::LiIon}, everything);
  EXPECT_EQ(ion[0].why, "3 cells × 4.1 V: a full Li-ion");
  EXPECT_EQ(ion[1].why, "3 cells × 2.8 V: an empty Li-ion");
  EXPECT_EQ(ion[1].value, 8.4);
  EXPECT_EQ(ion[3].why, "60 Hz for 7 inch props, from ArduPilot's tuning setup");

  EXPECT_TRUE(prepare(Controller::Plane, Answers{}, everything).empty());
}

TEST(Prepare, OnlyParametersTheVehicleHasAndOlderAccelerationNames) {
  auto older = [](std::string_view n) { return n == "ATC_ACCEL_R_MAX" || n == "MOT_THST_EXPO"; };
  const auto got = prepare(Controller::Copter, Answers{}, older);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "MOT_THST_EXPO");
  EXPECT_EQ(got[1].name, "ATC_ACCEL_R_MAX");
  EXPECT_EQ(got[1].value, 110000);
  EXPECT_EQ(got[1].why,
            "1100 deg/s² for 10 inch props: how fast it may start a roll, from ArduPilot's tuning setup");

  auto both = [](std::string_view n) { return n == "ATC_ACCEL_R_MAX" || n == "ATC_ACC_R_MAX"; };
  const auto one = prepare(Controller::Copter, Answers{}, both);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].name, "ATC_ACC_R_MAX");
  EXPECT_EQ(one[0].value, 1100);
}

Resolved copter() {
  Resolved r;
  r.controller = Controller::Copter;
  r.feel = {{"ATC_INPUT_TC", Feel::Responsiveness}};
  r.rates = {Rate{{{"ATC_RAT_RLL_P", Term::P}, {"ATC_RAT_RLL_IMAX", Term::IMAX}, {"ATC_RAT_RLL_FF", Term::FF}},
                  Axis::Roll}};
  return r;
}

TEST(Steps, CopterChecklist) {
  const Values values = {{"ATC_INPUT_TC", 0.15},      {"ATC_RAT_RLL_P", 0.135},     {"ATC_RAT_RLL_IMAX", 0.6},
                         {"ATC_RAT_RLL_FF", 0},       {"MOT_BAT_VOLT_MAX", 16.8},   {"MOT_BAT_VOLT_MIN", 13.2},
                         {"MOT_THST_HOVER", 0.42},   {"INS_HNTCH_ENABLE", 1},      {"INS_GYRO_FILTER", 20},
                         {"ATC_ACC_R_MAX", 110000}};
  const Values defaults = {{"ATC_INPUT_TC", 0.15}, {"ATC_RAT_RLL_P", 0.135}, {"ATC_RAT_RLL_IMAX", 0.5},
                           {"ATC_RAT_RLL_FF", 0},  {"MOT_BAT_VOLT_MAX", 0},  {"MOT_THST_HOVER", 0.35}};
  const auto got = steps(copter(), reader(values), reader(defaults));
  const std::vector<Reading> want = {
      {"Its battery voltages for thrust are set",
       {"MOT_BAT_VOLT_MAX", "MOT_BAT_VOLT_MIN", "INS_GYRO_FILTER", "ATC_ACC_R_MAX"},
       true,
       StepKind::Prepare},
      {"It has learned to hover at 42% throttle", {"MOT_THST_HOVER"}, true, StepKind::FirstFlight},
      {"The harmonic notch is on", {"INS_HNTCH_ENABLE"}, true, StepKind::Filters},
      // IMAX was changed but is not one of the gains the step looks at.
      {"The gains are their defaults: AutoTune, or tune them by hand",
       {"ATC_RAT_RLL_P", "ATC_RAT_RLL_FF"},
       false,
       StepKind::Tune},
      {"At the defaults: set it to how you like to fly", {"ATC_INPUT_TC"}, false, StepKind::Feel},
  };
  EXPECT_EQ(got, want);
}

TEST(Steps, NothingSetYet) {
  Resolved hover;
  hover.controller = Controller::Hover;
  hover.feel = {{"Q_A_INPUT_TC", Feel::Responsiveness}};
  const Values values = {{"Q_M_BAT_VOLT_MAX", 0}, {"Q_M_BAT_VOLT_MIN", 11}, {"INS_HNTCH_ENABLE", 0},
                         {"Q_A_INPUT_TC", 0.2}};
  const Values defaults = {{"Q_A_INPUT_TC", 0.15}};
  const auto got = steps(hover, reader(values), reader(defaults));
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], (Reading{"Its battery voltages for thrust are not set yet",
                             {"Q_M_BAT_VOLT_MAX", "Q_M_BAT_VOLT_MIN"}, false, StepKind::Prepare}));
  EXPECT_EQ(got[1], (Reading{"Hover in AltHold for a minute: it learns its hover throttle", {"Q_M_THST_HOVER"}, false,
                             StepKind::FirstFlight}));
  EXPECT_EQ(got[2].why, "The harmonic notch is off: it filters out the motors' noise");
  EXPECT_FALSE(got[2].done);
  EXPECT_EQ(got[3], (Reading{"The gains are their defaults: AutoTune, or tune them by hand", {}, false,
                             StepKind::Tune}));
  EXPECT_EQ(got[4], (Reading{"Changed from the defaults", {"Q_A_INPUT_TC"}, true, StepKind::Feel}));
}

TEST(Steps, ChangedFromDefaultThreshold) {
  Resolved r;
  r.controller = Controller::Plane;
  r.feel = {{"X", Feel::RollLimit}};
  const struct {
    double value;
    std::optional<double> def;
    bool changed;
  } cases[] = {
      {1000.0009, 1000, false},       // less than a millionth of the default
      {1000.0011, 1000, true},
      {0.0000000009, 0, false},       // below a millionth of 0.001
      {0.0000000011, 0, true},
      {5, std::nullopt, false},       // no known default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Values values = {{"X", c.value}};
    Values defaults;
    if (c.def) defaults["X"] = *c.def;
    EXPECT_EQ(steps(r, reader(values), reader(defaults)).back().done, c.changed);
  }
}

TEST(Steps, PlaneAndPx4) {
  Resolved plane;
  plane.controller = Controller::Plane;
  plane.rates = {Rate{{{"RLL_RATE_P", Term::P}}, Axis::Roll}};
  const Values values = {{"AIRSPEED_MIN", 12}, {"SCALING_SPEED", 15}, {"RLL_RATE_P", 0.08}};
  const Values defaults = {{"AIRSPEED_MIN", 9}, {"SCALING_SPEED", 15}, {"RLL_RATE_P", 0.08}};
  const auto got = steps(plane, reader(values), reader(defaults));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (Reading{"Its airspeed limits are set", {"AIRSPEED_MIN", "SCALING_SPEED"}, true,
                             StepKind::Prepare}));
  EXPECT_EQ(got[1].step, StepKind::Tune);
  EXPECT_EQ(got[2].step, StepKind::Feel);
  const auto plain = steps(plane, reader(Values{}), reader(Values{}));
  EXPECT_EQ(plain[0].why,
            "Its airspeed limits are the defaults: set its stall and top speeds, and check its control surfaces move "
            "the right way");

  Resolved px4 = copter();
  px4.px4 = true;
  EXPECT_TRUE(steps(px4, reader(values), reader(defaults)).empty());
}

}  // namespace
