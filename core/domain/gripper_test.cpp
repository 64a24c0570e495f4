#include "core/domain/gripper.hpp"

#include <gtest/gtest.h>

#include <map>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::gripper;

namespace {

using Params = std::map<std::string, double, std::less<>>;

// A vehicle's parameters; records what was asked.
struct FakeParams {
  Params values;
  std::vector<std::string> asked;
  ParamReader reader() {
    return [this](std::string_view name) -> std::optional<double> {
      asked.emplace_back(name);
      auto it = values.find(name);
      if (it == values.end()) return std::nullopt;
      return it->second;
    };
  }
};

// Actuator 1 wired to SERVO9 with open at max on slot 5 and close on slot 2.
Params wired_actuator_1() {
  return {{"ACTUATOR1_INC", 0.01}, {"SERVO9_FUNCTION", 184}, {"BTN5_FUNCTION", 77}, {"BTN2_FUNCTION", 76},
          {"SERVO9_MIN", 1100},    {"SERVO9_MAX", 1900}};
}

std::vector<GripperProblem> problems_of(const GripperSetup& setup, Params values) {
  FakeParams p{std::move(values), {}};
  auto got = wiring(setup, p.reader());
  EXPECT_FALSE(got);
  return got ? std::vector<GripperProblem>{} : got.error();
}

}  // namespace

TEST(GripperWiring, FindsOutputButtonsAndLimits) {
  FakeParams p{wired_actuator_1(), {}};
  auto got = wiring(GripperSetup{1, GripperEnd::Max}, p.reader());
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, (GripperWiring{1100, 1900, 1, 9, 5, 2, GripperEnd::Max}));

  // Opening at the other end swaps the slots.
  got = wiring(GripperSetup{1, GripperEnd::Min}, p.reader());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->openButton, 2);
  EXPECT_EQ(got->closeButton, 5);
}

TEST(GripperWiring, LowerSlotWinsAndWholeFunctionsMatch) {
  Params values = wired_actuator_1();
  values["BTN7_FUNCTION"] = 77;
  values["BTN3_FUNCTION"] = 77.0;
  FakeParams p{values, {}};
  auto got = wiring(GripperSetup{1, GripperEnd::Max}, p.reader());
  ASSERT_TRUE(got);
  EXPECT_EQ(got->openButton, 3);

  values["SERVO9_FUNCTION"] = 184.5;  // matches nothing
  EXPECT_EQ(problems_of({1, GripperEnd::Max}, values), (std::vector<GripperProblem>{NoOutput{}}));
}

TEST(GripperWiring, ActuatorOutOfRangeIsTheOnlyProblem) {
  for (std::uint8_t actuator : {0, 7, 255}) {
    FakeParams p{wired_actuator_1(), {}};
    auto got = wiring(GripperSetup{actuator, GripperEnd::Max}, p.reader());
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), (std::vector<GripperProblem>{NoActuatorChosen{}}));
    EXPECT_TRUE(p.asked.empty());
  }
}

TEST(GripperWiring, NoActuatorFunctionsStopsTheCheck) {
  Params values = wired_actuator_1();
  values.erase("ACTUATOR1_INC");
  EXPECT_EQ(problems_of({1, GripperEnd::Max}, values), (std::vector<GripperProblem>{NoActuatorFunctions{}}));
}

TEST(GripperWiring, ReportsEveryProblemInOrder) {
  // Nothing wired: no output, then the open end's button, then the other's.
  EXPECT_EQ(problems_of({4, GripperEnd::Min}, {{"ACTUATOR1_INC", 0}}),
            (std::vector<GripperProblem>{NoOutput{}, NoButton{GripperEnd::Min}, NoButton{GripperEnd::Max}}));

  // Two outputs: listed, and no limits are looked at.
  FakeParams p{{{"ACTUATOR1_INC", 0}, {"SERVO9_FUNCTION", 185}, {"SERVO11_FUNCTION", 185}, {"BTN0_FUNCTION", 80},
                {"BTN1_FUNCTION", 81}},
               {}};
  auto got = wiring(GripperSetup{2, GripperEnd::Max}, p.reader());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), (std::vector<GripperProblem>{SeveralOutputs{{9, 11}}}));
  for (const auto& name : p.asked) EXPECT_EQ(name.find("_MIN"), std::string::npos) << name;
  EXPECT_EQ(got.error()[0].message(GripperSetup{2, GripperEnd::Max}),
            "Actuator 2 is on more than one output (SERVO9, SERVO11). Keep one");
}

TEST(GripperWiring, LimitsMustBeInRangeBeforeRoundingAndInOrder) {
  struct Case {
    std::optional<double> min;
    std::optional<double> max;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> want;  // absent: bad limits
  };
  const Case cases[] = {
      {1100, 1100, std::nullopt},
      {499.6, 1900, std::nullopt},
      {1100, 2500.4, std::nullopt},
      {1100.5, 1900, std::pair<std::uint16_t, std::uint16_t>{1101, 1900}},
      {500, 2500, std::pair<std::uint16_t, std::uint16_t>{500, 2500}},
      {1900, 1100, std::nullopt},
      {1100.2, 1100.4, std::nullopt},  // in order before rounding, equal after
      {std::nullopt, 1900, std::nullopt},
      {1100, std::numeric_limits<double>::quiet_NaN(), std::nullopt},
      {1100, std::numeric_limits<double>::infinity(), std::nullopt},
  };
  for (const Case& c : cases) {
    Params values = wired_actuator_1();
    values.erase("SERVO9_MIN");
    values.erase("SERVO9_MAX");
    if (c.min) values["SERVO9_MIN"] = *c.min;
    if (c.max) values["SERVO9_MAX"] = *c.max;
    FakeParams p{values, {}};
    auto got = wiring(GripperSetup{1, GripperEnd::Max}, p.reader());
    if (c.want) {
      ASSERT_TRUE(got) << c.min.value_or(-1) << " " << c.max.value_or(-1);
      EXPECT_EQ(got->minUs, c.want->first);
      EXPECT_EQ(got->maxUs, c.want->second);
    } else {
      ASSERT_FALSE(got) << c.min.value_or(-1) << " " << c.max.value_or(-1);
      EXPECT_EQ(got.error(), (std::vector<GripperProblem>{BadLimits{}}));
    }
  }
}

TEST(GripperProblem, Sentences) {
  const std::optional<GripperSetup> four = GripperSetup{4, GripperEnd::Max};
  const std::optional<GripperSetup> none;
  const std::optional<GripperSetup> seven = GripperSetup{7, GripperEnd::Max};
  struct Case {
    GripperProblem problem;
    std::optional<GripperSetup> setup;
    std::string_view text;
  };
  const Case cases[] = {
      {NotASubmarine{}, none, "Gripper control is for ArduSub vehicles"},
      {ParametersNotRead{}, none, "Read the vehicle's parameters first"},
      {NoActuatorFunctions{}, none,
       "This ArduSub has no actuator functions (no ACTUATOR1_INC). Update ArduSub to 4.7 or later. Tesmir does not "
       "drive the older fixed servo buttons"},
      {NoActuatorChosen{}, seven, "Choose Actuator 1 to 6"},
      {NoOutput{}, four, "No output is set to Actuator 4 (SERVOn_FUNCTION 187)"},
      {NoOutput{}, none, "No output is set to Actuator 1 (SERVOn_FUNCTION 184)"},
      {NoButton{GripperEnd::Min}, four, "No joystick button slot is set to Actuator 4's momentary minimum (BTNn_FUNCTION 117)"},
      {NoButton{GripperEnd::Max}, none, "No joystick button slot is set to Actuator 1's momentary maximum (BTNn_FUNCTION 77)"},
      {NoButton{GripperEnd::Max}, seven, "No joystick button slot is set to Actuator 7's momentary maximum (BTNn_FUNCTION 0)"},
      {SeveralOutputs{{3}}, four, "Actuator 4 is on more than one output (SERVO3). Keep one"},
      {BadLimits{}, four, "The output's SERVOn_MIN and SERVOn_MAX are missing or out of order"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.problem.message(c.setup), c.text);
}

TEST(GripperSetup, JsonForms) {
  auto got = json::from_string<GripperSetup>(R"({ "opensAt" : "min", "actuator" : 3, "note": 1 })");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, (GripperSetup{3, GripperEnd::Min}));
  EXPECT_EQ(json::to_string(*got), R"({"actuator":3,"opensAt":"min"})");

  got = json::from_string<GripperSetup>(R"([5,{"max":null}])");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, (GripperSetup{5, GripperEnd::Max}));

  // Stored as given; the check refuses it.
  got = json::from_string<GripperSetup>(R"({"actuator":9,"opensAt":"max"})");
  ASSERT_TRUE(got);

  auto bad = json::from_string<GripperSetup>(R"({"actuator":3})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "missing field `opensAt`");
  bad = json::from_string<GripperSetup>(R"({"actuator":3,"actuator":4,"opensAt":"max"})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "duplicate field `actuator`");
  bad = json::from_string<GripperSetup>(R"({"actuator":3,"opensAt":"middle"})");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "unknown variant `middle`, expected `max` or `min`");
}
