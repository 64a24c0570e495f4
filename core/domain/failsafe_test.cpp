#include "core/domain/failsafe.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>

namespace tesmir_core::domain::failsafe {
namespace {

using modes::Family;
using Params = std::map<std::string, double, std::less<>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view kLead = "If you lose connection and nobody is at the ground station, ";

struct Recorder {
  Params params;
  std::vector<std::string> asked;
  ParamReader reader() {
    return [this](std::string_view name) -> std::optional<double> {
      asked.emplace_back(name);
      const auto it = params.find(name);
      if (it == params.end()) return std::nullopt;
      return it->second;
    };
  }
};

Explanation run(std::optional<Family> family, Params params, std::uint32_t grace = 30, std::uint8_t own = 255) {
  Recorder r{std::move(params), {}};
  return describe(family, "Alpha", grace, own, r.reader());
}

std::string will(std::string_view action, std::string_view delay) {
  return std::string(kLead) + "Alpha will " + std::string(action) + " about " + std::string(delay) + " later.";
}

std::string keeps_going() {
  return std::string(kLead) +
         "Alpha will keep doing what it's doing, because its failsafe for losing the ground station is off.";
}

std::string off_warning(std::string_view param) {
  return "Alpha has no failsafe for losing its ground station. Set " + std::string(param) + " to choose what it does";
}

TEST(Failsafe, UnknownFamily) {
  Recorder r{{{"FS_GCS_ENABLE", 1}}, {}};
  const auto got = describe(std::nullopt, "Alpha", 30, 255, r.reader());
  EXPECT_EQ(got.plan, std::string(kLead) +
                          "Tesmir can't tell what Alpha will do, because it can't read its failsafe settings.");
  EXPECT_EQ(got.warning, "Tesmir cannot read Alpha's lost ground station failsafe");
  EXPECT_TRUE(r.asked.empty());
}

TEST(Failsafe, ActionsAndDelays) {
  struct Case {
    std::string_view what;
    Family family;
    Params params;
    std::uint32_t grace;
    std::string action, delay;
  };
  const Case cases[] = {
      {"copter RTL", Family::Copter, {{"FS_GCS_ENABLE", 1}, {"FS_GCS_TIMEOUT", 5}, {"SYSID_MYGCS", 255}}, 30,
       "return to launch", "35 s"},
      {"copter 1.4 rounds to 1", Family::Copter, {{"FS_GCS_ENABLE", 1.4}}, 0, "return to launch", "5 s"},
      {"copter 1.5 rounds to 2", Family::Copter, {{"FS_GCS_ENABLE", 1.5}}, 0, "return to launch", "5 s"},
      {"copter 3", Family::Copter, {{"FS_GCS_ENABLE", 3}}, 0, "return along its path, or to launch", "5 s"},
      {"copter 4", Family::Copter, {{"FS_GCS_ENABLE", 4}}, 0, "return along its path, or land", "5 s"},
      {"copter 5", Family::Copter, {{"FS_GCS_ENABLE", 5}}, 0, "land", "5 s"},
      {"copter 6", Family::Copter, {{"FS_GCS_ENABLE", 6}}, 0, "start its landing sequence, or return to launch",
       "5 s"},
      {"copter 7", Family::Copter, {{"FS_GCS_ENABLE", 7}, {"FS_GCS_TIMEOUT", 2.4}}, 1, "brake, or land", "3 s"},
      {"plane default action and timeout", Family::Plane, {{"FS_GCS_ENABL", 1}}, 0, "return to launch", "5 s"},
      {"plane glide", Family::Plane, {{"FS_GCS_ENABL", 2}, {"FS_LONG_ACTN", 2}, {"FS_LONG_TIMEOUT", 20}}, 10,
       "glide", "30 s"},
      {"plane parachute", Family::Plane, {{"FS_GCS_ENABL", 1.2}, {"FS_LONG_ACTN", 2.5}}, 0, "deploy its parachute",
       "5 s"},
      {"plane landing sequence", Family::Plane, {{"FS_GCS_ENABL", 1}, {"FS_LONG_ACTN", 4}}, 0,
       "start its landing sequence", "5 s"},
      {"plane other action", Family::Plane, {{"FS_GCS_ENABL", 1}, {"FS_LONG_ACTN", 9}}, 0, "return to launch", "5 s"},
      {"plane action NaN", Family::Plane, {{"FS_GCS_ENABL", 1}, {"FS_LONG_ACTN", kNaN}}, 0, "return to launch",
       "5 s"},
      {"rover defaults: 1.5 s is 2 s", Family::Rover, {{"FS_GCS_ENABLE", 1}}, 0, "return to launch", "2 s"},
      {"rover hold", Family::Rover, {{"FS_GCS_ENABLE", 2}, {"FS_ACTION", 2}, {"FS_TIMEOUT", 3}}, 0, "hold", "3 s"},
      {"rover 3", Family::Rover, {{"FS_GCS_ENABLE", 1}, {"FS_ACTION", 3}}, 0, "return along its path, or to launch",
       "2 s"},
      {"rover 4", Family::Rover, {{"FS_GCS_ENABLE", 1}, {"FS_ACTION", 4}}, 0, "return along its path, or hold", "2 s"},
      {"rover stop", Family::Rover, {{"FS_GCS_ENABLE", 1}, {"FS_ACTION", 5}}, 0, "stop", "2 s"},
      {"sub 1.5 rounds to 2", Family::Sub, {{"FS_GCS_ENABLE", 1.5}}, 0, "disarm", "5 s"},
      {"sub depth", Family::Sub, {{"FS_GCS_ENABLE", 3}}, 0, "hold its depth", "5 s"},
      {"sub surface", Family::Sub, {{"FS_GCS_ENABLE", 4}, {"FS_GCS_TIMEOUT", 8}}, 2, "surface", "10 s"},
      {"blimp any positive value", Family::Blimp, {{"FS_GCS_ENABLE", 0.1}}, 0, "disarm", "5 s"},
      {"px4 lock down", Family::Px4, {{"NAV_DLL_ACT", 6}}, 0, "lock down", "10 s"},
      {"px4 hold", Family::Px4, {{"NAV_DLL_ACT", 1}}, 0, "hold", "10 s"},
      {"px4 return", Family::Px4, {{"NAV_DLL_ACT", 2}}, 0, "return to launch", "10 s"},
      {"px4 land", Family::Px4, {{"NAV_DLL_ACT", 3}, {"COM_DL_LOSS_T", 4}}, 1, "land", "5 s"},
      {"px4 terminate", Family::Px4, {{"NAV_DLL_ACT", 5}}, 0, "terminate its flight", "10 s"},
      {"negative timeout beyond the grace", Family::Px4, {{"NAV_DLL_ACT", 3}, {"COM_DL_LOSS_T", -40}}, 30, "land",
       "0 s"},
      {"timeout not a number", Family::Px4, {{"NAV_DLL_ACT", 3}, {"COM_DL_LOSS_T", kNaN}}, 1, "land", "11 s"},
      {"large grace", Family::Copter, {{"FS_GCS_ENABLE", 5}}, 4294967295u, "land", "4294967300 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = run(c.family, c.params, c.grace);
    EXPECT_EQ(got.plan, will(c.action, c.delay));
    EXPECT_EQ(got.warning, std::nullopt);
  }
}

TEST(Failsafe, Off) {
  struct Case {
    std::string_view what;
    Family family;
    Params params;
    std::string_view param;
  };
  const Case cases[] = {
      {"copter 0", Family::Copter, {{"FS_GCS_ENABLE", 0}, {"SYSID_MYGCS", 1}}, "FS_GCS_ENABLE"},
      {"copter 8", Family::Copter, {{"FS_GCS_ENABLE", 8}}, "FS_GCS_ENABLE"},
      {"copter missing", Family::Copter, {}, "FS_GCS_ENABLE"},
      {"copter NaN", Family::Copter, {{"FS_GCS_ENABLE", kNaN}}, "FS_GCS_ENABLE"},
      {"copter huge", Family::Copter, {{"FS_GCS_ENABLE", 1e300}}, "FS_GCS_ENABLE"},
      {"plane below 1", Family::Plane, {{"FS_GCS_ENABL", 0.5}, {"FS_LONG_ACTN", 2}}, "FS_GCS_ENABL"},
      {"plane missing", Family::Plane, {}, "FS_GCS_ENABL"},
      {"rover action 0", Family::Rover, {{"FS_GCS_ENABLE", 1}, {"FS_ACTION", 0}}, "FS_GCS_ENABLE and FS_ACTION"},
      {"rover enable below 1", Family::Rover, {{"FS_GCS_ENABLE", 0.9}, {"FS_ACTION", 1}},
       "FS_GCS_ENABLE and FS_ACTION"},
      {"rover enable missing", Family::Rover, {{"FS_ACTION", 1}}, "FS_GCS_ENABLE and FS_ACTION"},
      {"rover action NaN", Family::Rover, {{"FS_GCS_ENABLE", 1}, {"FS_ACTION", kNaN}}, "FS_GCS_ENABLE and FS_ACTION"},
      {"sub 1.4 rounds to 1", Family::Sub, {{"FS_GCS_ENABLE", 1.4}}, "FS_GCS_ENABLE"},
      {"sub 5", Family::Sub, {{"FS_GCS_ENABLE", 5}}, "FS_GCS_ENABLE"},
      {"blimp 0", Family::Blimp, {{"FS_GCS_ENABLE", 0}}, "FS_GCS_ENABLE"},
      {"blimp negative", Family::Blimp, {{"FS_GCS_ENABLE", -1}}, "FS_GCS_ENABLE"},
      {"px4 4", Family::Px4, {{"NAV_DLL_ACT", 4}}, "NAV_DLL_ACT"},
      {"px4 0", Family::Px4, {{"NAV_DLL_ACT", 0}}, "NAV_DLL_ACT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = run(c.family, c.params);
    EXPECT_EQ(got.plan, keeps_going());
    EXPECT_EQ(got.warning, off_warning(c.param));
  }
}

TEST(Failsafe, DifferentGroundStation) {
  const std::string one = "Alpha follows a different ground station, so it won't notice if Tesmir stops. Set ";
  struct Case {
    std::string_view what;
    Family family;
    Params ids;
    std::uint8_t own;
    std::optional<std::string> warning;
  };
  const Case cases[] = {
      {"own id", Family::Copter, {{"SYSID_MYGCS", 255}}, 255, std::nullopt},
      {"other id", Family::Copter, {{"SYSID_MYGCS", 250}}, 255, one + "SYSID_MYGCS to 255"},
      {"other id, own id not 255", Family::Sub, {{"SYSID_MYGCS", 250}}, 7, one + "SYSID_MYGCS to 7"},
      {"range without own id", Family::Copter, {{"MAV_GCS_SYSID", 1}, {"MAV_GCS_SYSID_HI", 200}}, 255,
       one + "MAV_GCS_SYSID and MAV_GCS_SYSID_HI so 255 is from one to the other"},
      {"range holding own id", Family::Plane, {{"MAV_GCS_SYSID", 1}, {"MAV_GCS_SYSID_HI", 255}}, 255, std::nullopt},
      {"range starting at own id", Family::Rover, {{"MAV_GCS_SYSID", 200}, {"MAV_GCS_SYSID_HI", 210}}, 200,
       std::nullopt},
      {"new single id", Family::Blimp, {{"MAV_GCS_SYSID", 3}, {"MAV_GCS_SYSID_HI", 0}}, 255,
       one + "MAV_GCS_SYSID to 255"},
      {"ids unreadable", Family::Copter, {{"MAV_GCS_SYSID", 250}}, 255, std::nullopt},
      {"no ids at all", Family::Copter, {}, 255, std::nullopt},
      {"px4 never checks", Family::Px4, {{"SYSID_MYGCS", 250}}, 255, std::nullopt},
  };
  const std::map<int, Params> on = {
      {Family::Copter, {{"FS_GCS_ENABLE", 1}}}, {Family::Plane, {{"FS_GCS_ENABL", 1}}},
      {Family::Rover, {{"FS_GCS_ENABLE", 1}}},  {Family::Sub, {{"FS_GCS_ENABLE", 2}}},
      {Family::Blimp, {{"FS_GCS_ENABLE", 1}}},  {Family::Px4, {{"NAV_DLL_ACT", 1}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Params params = on.at(c.family.value());
    params.insert(c.ids.begin(), c.ids.end());
    const auto got = run(c.family, params, 30, c.own);
    EXPECT_TRUE(got.plan.starts_with(std::string(kLead) + "Alpha will ")) << got.plan;
    EXPECT_EQ(got.warning, c.warning);
  }
}

TEST(Failsafe, OffSkipsTheGroundStationCheck) {
  Recorder r{{{"FS_GCS_ENABLE", 0}, {"SYSID_MYGCS", 250}}, {}};
  const auto got = describe(Family::Copter, "Alpha", 30, 255, r.reader());
  EXPECT_EQ(got.warning, off_warning("FS_GCS_ENABLE"));
  EXPECT_EQ(r.asked, (std::vector<std::string>{"FS_GCS_ENABLE"}));
}

TEST(Failsafe, ReadsParametersInOrder) {
  struct Case {
    Family family;
    Params params;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {Family::Plane, {{"FS_GCS_ENABL", 0}}, {"FS_GCS_ENABL"}},
      {Family::Plane,
       {{"FS_GCS_ENABL", 1}},
       {"FS_GCS_ENABL", "FS_LONG_ACTN", "FS_LONG_TIMEOUT", "MAV_GCS_SYSID", "SYSID_MYGCS"}},
      {Family::Rover, {}, {"FS_ACTION", "FS_GCS_ENABLE"}},
      {Family::Px4, {{"NAV_DLL_ACT", 2}}, {"NAV_DLL_ACT", "COM_DL_LOSS_T"}},
  };
  for (const auto& c : cases) {
    Recorder r{c.params, {}};
    describe(c.family, "Alpha", 0, 255, r.reader());
    EXPECT_EQ(r.asked, c.asked) << c.family.key();
  }
}

}  // namespace
}  // namespace tesmir_core::domain::failsafe
