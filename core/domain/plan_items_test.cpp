// Plan items and patterns: positions, command words and their JSON form.

#include <gtest/gtest.h>

#include <limits>

#include "core/domain/plan.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::plan;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

PlanItem item(std::uint16_t command, std::uint8_t frame, double lat, double lon) {
  PlanItem i;
  i.command = command;
  i.frame = frame;
  i.latitudeDeg = lat;
  i.longitudeDeg = lon;
  i.altitudeM = 50;
  return i;
}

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

TEST(PlanItemPosition, CommandFrameAndCoordinates) {
  struct Case {
    std::uint16_t command;
    std::uint8_t frame;
    double lat, lon;
    bool has;
  };
  const Case cases[] = {
      {16, 3, 47.1, 8.5, true},     // waypoint above home
      {16, 1, 47.1, 8.5, false},    // local frame
      {16, 3, 0, 0, false},         // the null island of unset items
      {16, 3, 0, 8.5, true},        // one zero coordinate is a real place
      {16, 3, kNaN, 8.5, false},    //
      {16, 3, 47.1, kInf, false},   //
      {20, 3, 47.1, 8.5, false},    // return to launch has no place of its own
      {5100, 0, 47.1, 8.5, true},   // rally point
      {5001, 5, 47.1, 8.5, true},   // fence polygon vertex, integer frame
      {5004, 11, 47.1, 8.5, true},  // fence exclusion circle above terrain
      {201, 10, 47.1, 8.5, true},   // look at a location
      {178, 3, 47.1, 8.5, false},   // change speed
      {16, 2, 47.1, 8.5, false},    // mission frame
      {16, 4, 47.1, 8.5, false},    // local frame
  };
  for (const auto& c : cases)
    EXPECT_EQ(has_position(item(c.command, c.frame, c.lat, c.lon)), c.has)
        << c.command << " frame " << int(c.frame) << " at " << c.lat << "," << c.lon;
}

TEST(PlanItemLabel, WordsAndGaps) {
  EXPECT_EQ(command_label(16), "Waypoint");
  EXPECT_EQ(command_label(20), "Return to launch");
  EXPECT_EQ(command_label(3000), "VTOL transition");
  EXPECT_EQ(command_label(42600), "Winch");
  EXPECT_EQ(command_label(42703), "Hold an attitude");
  for (std::uint16_t none : {0, 15, 300, 5100, 42701, 65535}) EXPECT_EQ(command_label(none), std::nullopt) << none;
  int worded = 0;
  for (std::uint32_t c = 0; c <= 65535; ++c) worded += command_label(static_cast<std::uint16_t>(c)).has_value();
  EXPECT_EQ(worded, 66);
}

TEST(PlanItemJson, MemberOrderNullParamsAndPattern) {
  PlanItem i = item(16, 3, 47.1, 8.5);
  i.params = {0.0, std::nullopt, 2.5, kNaN};
  i.autocontinue = true;
  const std::string text = json::to_string(i);
  EXPECT_EQ(text, R"({"command":16,"frame":3,"params":[0.0,null,2.5,null],"latitudeDeg":47.1,"longitudeDeg":8.5,)"
                  R"("altitudeM":50.0,"autocontinue":true})");
  PlanItem expected = i;
  expected.params[3] = std::nullopt;  // a NaN parameter is carried as null
  EXPECT_EQ(read_ok<PlanItem>(text), expected);

  i.pattern = "p1";
  EXPECT_TRUE(json::to_string(i).ends_with(R"("autocontinue":true,"pattern":"p1"})"));
  EXPECT_EQ(read_ok<PlanItem>(json::to_string(i)).pattern, "p1");
}

TEST(PlanItemJson, ReadErrors) {
  const std::string base = R"("frame":3,"latitudeDeg":1,"longitudeDeg":2,"altitudeM":3,"autocontinue":false)";
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"three params", R"({"command":16,"params":[1,2,3],)" + base + "}",
       "invalid length 3, expected a tuple of size 4"},
      {"five params", R"({"command":16,"params":[1,2,3,4,5],)" + base + "}", "trailing characters"},
      {"params not a list", R"({"command":16,"params":{},)" + base + "}",
       "invalid type: map, expected a tuple of size 4"},
      {"param as text", R"({"command":16,"params":[1,"2",3,4],)" + base + "}",
       "invalid type: string \"2\", expected f64"},
      {"command above 16 bits", R"({"command":65536,"params":[1,2,3,4],)" + base + "}",
       "invalid value: integer `65536`, expected u16"},
      {"negative frame",
       R"({"command":16,"params":[1,2,3,4],"frame":-1,"latitudeDeg":1,"longitudeDeg":2,)"
       R"("altitudeM":3,"autocontinue":false})",
       "invalid value: integer `-1`, expected u8"},
      {"no params", R"({"command":16,)" + base + "}", "missing field `params`"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<PlanItem>(c.text), c.expected) << c.what;

  // Read from a value, the too-long list has no position to stop at.
  auto value = json::parse(R"({"command":16,"params":[1,2,3,4,5],)" + base + "}");
  ASSERT_TRUE(value);
  auto r = json::from_value<PlanItem>(*value);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "invalid length 5, expected fewer elements in array");
}

TEST(PlanPatternJson, SurveyDefaultsAndWrittenForm) {
  const auto p = read_ok<PlanPattern>(R"({"shape":{"spacingM":20,"angleDeg":90,"turnaroundM":10,"altitudeM":50,)"
                                      R"("area":[{"latitudeDeg":1,"longitudeDeg":2}],"kind":"survey"},"id":"p1"})");
  const auto* s = std::get_if<Survey>(&static_cast<const PatternShape::Variant&>(p.shape));
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->crosshatch);
  EXPECT_EQ(s->marginM, 0);
  EXPECT_EQ(s->start, std::nullopt);
  EXPECT_FALSE(s->shortest);
  EXPECT_EQ(
      json::to_string(p),
      R"({"id":"p1","shape":{"kind":"survey","area":[{"latitudeDeg":1.0,"longitudeDeg":2.0}],"spacingM":20.0,)"
      R"("angleDeg":90.0,"turnaroundM":10.0,"altitudeM":50.0,"crosshatch":false,"marginM":0.0,"shortest":false}})");

  Survey with_start = *s;
  with_start.start = SurveyStart::SouthWest;
  with_start.crosshatch = true;
  const PatternShape shape = with_start;
  EXPECT_EQ(read_ok<PatternShape>(json::to_string(shape)), shape);
  EXPECT_NE(json::to_string(shape).find(R"("marginM":0.0,"start":"south-west","shortest":false)"), std::string::npos);
}

TEST(PlanPatternJson, EveryShapeRoundTrips) {
  const PatternShape shapes[] = {
      Survey{{{1, 2}, {1.5, 2}, {1.5, 2.5}}, 25, 33.5, 12, 60, true, 5, SurveyStart::Home, true},
      Corridor{{{1, 2}, {1.1, 2.1}}, 80, 20, 10, 45},
      Orbit{{47, 8}, 60, 1.5, {30, 50, 70}, true},
      Landing{{47, 8}, {47.01, 8.01}, 80},
  };
  for (const auto& shape : shapes) EXPECT_EQ(read_ok<PatternShape>(json::to_string(shape)), shape);

  EXPECT_EQ(json::to_string(PatternShape{Landing{{1, 2}, {3, 4}, 80}}),
            R"({"kind":"landing","touchdown":{"latitudeDeg":1.0,"longitudeDeg":2.0},)"
            R"("approachFrom":{"latitudeDeg":3.0,"longitudeDeg":4.0},"approachAltitudeM":80.0})");
}

TEST(PlanPatternJson, OrbitWithoutDirectionIsClockwise) {
  const auto shape = read_ok<PatternShape>(
      R"({"kind":"orbit","center":{"latitudeDeg":1,"longitudeDeg":2},"radiusM":30,"turns":2,"heightsM":[40]})");
  const auto& orbit = std::get<Orbit>(static_cast<const PatternShape::Variant&>(shape));
  EXPECT_FALSE(orbit.counterClockwise);
  EXPECT_TRUE(json::to_string(shape).ends_with(R"("heightsM":[40.0],"counterClockwise":false})"));
}

TEST(PlanPatternJson, ReadErrors) {
  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  const Case cases[] = {
      {"spiral", read_error<PatternShape>(R"({"kind":"spiral"})"),
       "unknown variant `spiral`, expected one of `survey`, `corridor`, `orbit`, `landing`"},
      {"no kind", read_error<PatternShape>(R"({"radiusM":1})"), "missing field `kind`"},
      {"survey without angle",
       read_error<PatternShape>(R"({"kind":"survey","area":[],"spacingM":1,"turnaroundM":1,"altitudeM":1})"),
       "missing field `angleDeg`"},
      {"shape as text", read_error<PlanPattern>(R"({"id":"p","shape":"survey"})"),
       "invalid type: string \"survey\", expected internally tagged enum PatternShape"},
      {"landing as a number", read_error<PatternShape>(R"({"kind":"landing","touchdown":5})"),
       "invalid type: integer `5`, expected struct LatLon"},
      {"bad start word",
       read_error<PatternShape>(
           R"({"kind":"survey","area":[],"spacingM":1,"angleDeg":0,"turnaroundM":1,"altitudeM":1,"start":"north"})"),
       "unknown variant `north`, expected one of `north-west`, `north-east`, `south-east`, `south-west`, `home`"},
      {"pattern without shape", read_error<PlanPattern>(R"({"id":"p"})"), "missing field `shape`"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
}

}  // namespace
