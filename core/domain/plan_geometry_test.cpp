// Plan kinds and geometry: words, member order, omission and reading rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/plan.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::plan;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class T>
std::string read_error(std::string_view text) {
  auto r = json::from_string<T>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string() : r.error().message;
}

template <class T>
T read_ok(std::string_view text) {
  auto r = json::from_string<T>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : T{};
}

TEST(PlanKinds, EveryWordReadsAndWritesBackUnchanged) {
  for (auto w : {"multicopter", "plane", "vtol", "rover", "boat", "submarine", "blimp"}) {
    const std::string text = std::string("\"") + w + "\"";
    EXPECT_EQ(json::to_string(read_ok<PlanVehicleType>(text)), text);
  }
  for (auto w : {"ardupilot", "px4"}) {
    const std::string text = std::string("\"") + w + "\"";
    EXPECT_EQ(json::to_string(read_ok<PlanAutopilot>(text)), text);
  }
  for (auto w : {"above-terrain", "above-home", "above-sea-level"}) {
    const std::string text = std::string("\"") + w + "\"";
    EXPECT_EQ(json::to_string(read_ok<PlanFrame>(text)), text);
  }
  EXPECT_EQ(json::to_string(PlanVehicleType::Blimp), "\"blimp\"");
  EXPECT_EQ(json::to_string(PlanFrame::AboveSeaLevel), "\"above-sea-level\"");
}

TEST(PlanKinds, OtherSpellingsFailListingTheWords) {
  EXPECT_EQ(read_error<PlanVehicleType>("\"helicopter\""),
            "unknown variant `helicopter`, expected one of `multicopter`, `plane`, `vtol`, `rover`, `boat`, "
            "`submarine`, `blimp`");
  EXPECT_EQ(read_error<PlanAutopilot>("\"PX4\""), "unknown variant `PX4`, expected `ardupilot` or `px4`");
  EXPECT_EQ(read_error<PlanAutopilot>("\"ArduPilot\""), "unknown variant `ArduPilot`, expected `ardupilot` or `px4`");
  EXPECT_EQ(read_error<PlanFrame>("\"above_home\""),
            "unknown variant `above_home`, expected one of `above-terrain`, `above-home`, `above-sea-level`");
  EXPECT_FALSE(json::from_string<PlanFrame>("1"));
}

TEST(PlanGeometryJson, WrittenFormsAndOmissions) {
  struct Case {
    const char* what;
    std::string written;
    const char* expected;
  };
  FencePolygon unnamed{true, {{47.1, 8.5}, {47.2, 8.6}}, std::nullopt};
  FencePolygon named{false, {}, "Pond"};
  FenceCircle circle{true, {1.5, -2}, 30, std::nullopt};
  Fence full;
  full.polygons = {unnamed};
  full.circles = {circle};
  full.returnPoint = LatLon{1, 2};
  full.settings = {120.5, FenceAction::ReturnToLaunch};
  const Case cases[] = {
      {"latlon", json::to_string(LatLon{47.1, -8.25}), R"({"latitudeDeg":47.1,"longitudeDeg":-8.25})"},
      {"bounds", json::to_string(Bounds{1, 2, 3, 4}), R"({"southDeg":1.0,"westDeg":2.0,"northDeg":3.0,"eastDeg":4.0})"},
      {"polygon without name", json::to_string(unnamed),
       R"({"inclusion":true,"points":[{"latitudeDeg":47.1,"longitudeDeg":8.5},{"latitudeDeg":47.2,"longitudeDeg":8.6}]})"},
      {"polygon with name", json::to_string(named), R"({"inclusion":false,"points":[],"name":"Pond"})"},
      {"circle", json::to_string(circle),
       R"({"inclusion":true,"center":{"latitudeDeg":1.5,"longitudeDeg":-2.0},"radiusM":30.0})"},
      {"empty settings", json::to_string(FenceSettings{}), "{}"},
      {"action only", json::to_string(FenceSettings{std::nullopt, FenceAction::Brake}), R"({"action":"brake"})"},
      {"empty fence", json::to_string(Fence{}), R"({"polygons":[],"circles":[],"settings":{}})"},
      {"full fence", json::to_string(full),
       R"({"polygons":[{"inclusion":true,"points":[{"latitudeDeg":47.1,"longitudeDeg":8.5},)"
       R"({"latitudeDeg":47.2,"longitudeDeg":8.6}]}],"circles":[{"inclusion":true,"center":{"latitudeDeg":1.5,)"
       R"("longitudeDeg":-2.0},"radiusM":30.0}],"returnPoint":{"latitudeDeg":1.0,"longitudeDeg":2.0},)"
       R"("settings":{"ceilingM":120.5,"action":"return-to-launch"}})"},
      {"rally", json::to_string(RallyPoint{1, 2, 3, "R1"}),
       R"({"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeM":3.0,"name":"R1"})"},
      {"home without height", json::to_string(PlannedHome{1, 2, std::nullopt}),
       R"({"latitudeDeg":1.0,"longitudeDeg":2.0})"},
      {"home with height", json::to_string(PlannedHome{1, 2, 410.5}),
       R"({"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeM":410.5})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected) << c.what;

  EXPECT_EQ(read_ok<Fence>(json::to_string(full)), full);
  EXPECT_EQ(read_ok<FencePolygon>(json::to_string(named)), named);
}

TEST(PlanGeometryJson, EmptyObjectIsTheEmptyFence) {
  const Fence f = read_ok<Fence>("{}");
  EXPECT_EQ(f, Fence{});
  EXPECT_EQ(json::to_string(f), R"({"polygons":[],"circles":[],"settings":{}})");
}

TEST(PlanGeometryJson, ReadingIgnoresOrderAndUnknownMembers) {
  EXPECT_EQ(
      read_ok<RallyPoint>(R"({"name":null,"x":{"deep":[1,{"a":2}]},"altitudeM":5,"longitudeDeg":2,"latitudeDeg":1})"),
      (RallyPoint{1, 2, 5, std::nullopt}));
  EXPECT_EQ(read_ok<FenceSettings>(R"({"ceilingM":null,"action":"land"})"),
            (FenceSettings{std::nullopt, FenceAction::Land}));
}

TEST(PlanGeometryJson, ReadErrors) {
  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  const Case cases[] = {
      {"bounds without east", read_error<Bounds>(R"({"southDeg":1,"westDeg":2,"northDeg":3})"),
       "missing field `eastDeg`"},
      {"first missing in order", read_error<RallyPoint>(R"({"altitudeM":1})"), "missing field `latitudeDeg`"},
      {"duplicate", read_error<LatLon>(R"({"latitudeDeg":1,"latitudeDeg":2,"longitudeDeg":3})"),
       "duplicate field `latitudeDeg`"},
      {"centre as text", read_error<FenceCircle>(R"({"inclusion":true,"center":"here","radiusM":1})"),
       "invalid type: string \"here\", expected struct LatLon"},
      {"fence not an object", read_error<Fence>("5"), "invalid type: integer `5`, expected struct Fence"},
      {"action capitalised", read_error<FenceAction>("\"Land\""),
       "unknown variant `Land`, expected one of `report`, `return-to-launch`, `land`, `brake`"},
      {"null in required number", read_error<LatLon>(R"({"latitudeDeg":null,"longitudeDeg":1})"),
       "invalid type: null, expected f64"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;

  auto positioned = json::from_string<Bounds>(R"({"southDeg":1,"westDeg":2,"northDeg":3})");
  ASSERT_FALSE(positioned);
  EXPECT_EQ(positioned.error().text(), "missing field `eastDeg` at line 1 column 39");
}

TEST(PlanGeometryJson, NonFiniteNumbersWriteNullAndOnlyOptionalsReadBack) {
  const std::string home = json::to_string(PlannedHome{1, 2, kNaN});
  EXPECT_EQ(home, R"({"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeM":null})");
  EXPECT_EQ(read_ok<PlannedHome>(home), (PlannedHome{1, 2, std::nullopt}));

  const std::string ceiling = json::to_string(FenceSettings{std::numeric_limits<double>::infinity(), std::nullopt});
  EXPECT_EQ(ceiling, R"({"ceilingM":null})");
  EXPECT_EQ(read_ok<FenceSettings>(ceiling), FenceSettings{});

  const std::string rally = json::to_string(RallyPoint{kNaN, 2, 3, std::nullopt});
  EXPECT_EQ(rally, R"({"latitudeDeg":null,"longitudeDeg":2.0,"altitudeM":3.0})");
  EXPECT_EQ(read_error<RallyPoint>(rally), "invalid type: null, expected f64");
}

TEST(PlanGeometryEquality, NamesAndNaNsMatter) {
  EXPECT_NE((RallyPoint{1, 2, 3, "A"}), (RallyPoint{1, 2, 3, std::nullopt}));
  EXPECT_NE((RallyPoint{1, 2, kNaN, std::nullopt}), (RallyPoint{1, 2, kNaN, std::nullopt}));
  EXPECT_EQ((LatLon{0.0, 1}), (LatLon{-0.0, 1}));
  EXPECT_NE((FencePolygon{true, {{1, 2}}, std::nullopt}), (FencePolygon{true, {{1, 2}, {1, 2}}, std::nullopt}));
}

}  // namespace
