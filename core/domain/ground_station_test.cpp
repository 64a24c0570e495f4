#include "core/domain/ground_station.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace tesmir_core::domain::ground_station {
namespace {

using Params = std::map<std::string, double, std::less<>>;

ParamReader reader(const Params& params) {
  return [&params](std::string_view name) -> std::optional<double> {
    const auto it = params.find(name);
    if (it == params.end()) return std::nullopt;
    return it->second;
  };
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(GroundStationIds, Read) {
  struct Case {
    std::string_view what;
    Params params;
    std::optional<GroundStationIds> want;
  };
  const Case cases[] = {
      {"older firmware", {{"SYSID_MYGCS", 255}}, OneId{"SYSID_MYGCS", 255}},
      {"older firmware keeps the low eight bits", {{"SYSID_MYGCS", 256 + 7}}, OneId{"SYSID_MYGCS", 7}},
      {"negative old id wraps", {{"SYSID_MYGCS", -1}}, OneId{"SYSID_MYGCS", 255}},
      {"old id must be whole", {{"SYSID_MYGCS", 254.9}}, std::nullopt},
      {"old id out of range", {{"SYSID_MYGCS", 4294967296.0}}, std::nullopt},
      {"old id at the 32-bit limit", {{"SYSID_MYGCS", 4294967295.0}}, OneId{"SYSID_MYGCS", 255}},
      {"old id NaN", {{"SYSID_MYGCS", kNaN}}, std::nullopt},
      {"high not above low", {{"MAV_GCS_SYSID", 255}, {"MAV_GCS_SYSID_HI", 0}}, OneId{"MAV_GCS_SYSID", 255}},
      {"equal ends", {{"MAV_GCS_SYSID", 0}, {"MAV_GCS_SYSID_HI", 0}}, OneId{"MAV_GCS_SYSID", 0}},
      {"full range", {{"MAV_GCS_SYSID", 0}, {"MAV_GCS_SYSID_HI", 255}}, IdRange{"MAV_GCS_SYSID", 0, 255}},
      {"range past 255", {{"MAV_GCS_SYSID", 1}, {"MAV_GCS_SYSID_HI", 300}}, IdRange{"MAV_GCS_SYSID", 1, 300}},
      {"new ids win over the old one",
       {{"MAV_GCS_SYSID", 9}, {"MAV_GCS_SYSID_HI", 9}, {"SYSID_MYGCS", 255}},
       OneId{"MAV_GCS_SYSID", 9}},
      {"new id without its upper end", {{"MAV_GCS_SYSID", 255}, {"SYSID_MYGCS", 255}}, std::nullopt},
      {"new id not whole", {{"MAV_GCS_SYSID", 2.5}, {"MAV_GCS_SYSID_HI", 9}, {"SYSID_MYGCS", 255}}, std::nullopt},
      {"new id infinite", {{"MAV_GCS_SYSID", kInf}, {"MAV_GCS_SYSID_HI", 9}}, std::nullopt},
      {"upper end not whole", {{"MAV_GCS_SYSID", 1}, {"MAV_GCS_SYSID_HI", 9.5}}, std::nullopt},
      {"new id reported as NaN", {{"MAV_GCS_SYSID", kNaN}, {"SYSID_MYGCS", 255}}, std::nullopt},
      {"nothing reported", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(GroundStationIds::read(reader(c.params)), c.want) << c.what;
}

TEST(GroundStationIds, WouldTake) {
  const std::pair<GroundStationIds, std::optional<std::string>> cases[] = {
      {OneId{"SYSID_MYGCS", 255}, "255"},
      {OneId{"MAV_GCS_SYSID", 1}, "1"},
      {OneId{"MAV_GCS_SYSID", 0}, std::nullopt},
      {OneId{"MAV_GCS_SYSID", 256}, std::nullopt},
      {OneId{"MAV_GCS_SYSID", -3}, std::nullopt},
      {IdRange{"MAV_GCS_SYSID", 0, 255}, "one from 1 to 255"},
      {IdRange{"MAV_GCS_SYSID", 1, 300}, "one from 1 to 255"},
      {IdRange{"MAV_GCS_SYSID", 10, 20}, "one from 10 to 20"},
      {IdRange{"MAV_GCS_SYSID", -5, 1}, "one from 1 to 1"},
      {IdRange{"MAV_GCS_SYSID", 255, 4000}, "one from 255 to 255"},
      {IdRange{"MAV_GCS_SYSID", 300, 400}, std::nullopt},
      {IdRange{"MAV_GCS_SYSID", 256, 400}, std::nullopt},
      {IdRange{"MAV_GCS_SYSID", -10, 0}, std::nullopt},
  };
  for (const auto& [ids, want] : cases) EXPECT_EQ(ids.would_take(), want) << ids.param();
}

TEST(GroundStationIds, ParamNamesTheSettingToChange) {
  EXPECT_EQ(GroundStationIds(OneId{"SYSID_MYGCS", 1}).param(), "SYSID_MYGCS");
  EXPECT_EQ(GroundStationIds(IdRange{"MAV_GCS_SYSID", 1, 2}).param(), "MAV_GCS_SYSID");
}

}  // namespace
}  // namespace tesmir_core::domain::ground_station
