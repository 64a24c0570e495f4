// Map markers and saved places: written members, defaults and read errors.

#include "core/domain/marker.hpp"

#include <gtest/gtest.h>

#include "core/domain/place.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::marker;
using tesmir_core::domain::place::SavedPlace;

namespace {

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

Marker plain() {
  Marker m;
  m.id = "mk1";
  m.name = "Base";
  m.latitudeDeg = 47.5;
  m.longitudeDeg = 8.25;
  m.createdAtUs = 1700000000000000;
  m.version = 2;
  return m;
}

constexpr const char* kPlainText = R"({"id":"mk1","name":"Base","look":"pin","latitudeDeg":47.5,"longitudeDeg":8.25,)"
                                   R"("createdAtUs":1700000000000000,"version":2})";

TEST(MarkerJson, DefaultMarkerWritesSevenMembers) {
  EXPECT_EQ(json::to_string(plain()), kPlainText);
  EXPECT_EQ(read_ok<Marker>(kPlainText), plain());
}

TEST(MarkerJson, EveryMemberInOrder) {
  Marker m = plain();
  m.look = MarkerLook::Building;
  m.headingDeg = 90;
  m.source = MarkerSource{source::Serial{"/dev/ttyUSB0", 4800}};
  m.watchLinks = false;
  m.outline = MarkerOutline{outline::Corners{{{-5, -4}, {5, -4}, {5, 4.5}}}};
  m.heightM = 12;
  m.shape = MarkerShape{shape::Circle{30}};
  m.colour = MarkerColour::Teal;
  m.dashed = true;
  m.outlineOnly = true;
  const std::string text = json::to_string(m);
  EXPECT_EQ(text,
            R"({"id":"mk1","name":"Base","look":"building","latitudeDeg":47.5,"longitudeDeg":8.25,"headingDeg":90.0,)"
            R"("source":{"type":"serial","port":"/dev/ttyUSB0","baud":4800},"watchLinks":false,)"
            R"("outline":{"type":"corners","cornersM":[[-5.0,-4.0],[5.0,-4.0],[5.0,4.5]]},"heightM":12.0,)"
            R"("shape":{"type":"circle","radiusM":30.0},"colour":"teal","dashed":true,"outlineOnly":true,)"
            R"("createdAtUs":1700000000000000,"version":2})");
  EXPECT_EQ(read_ok<Marker>(text), m);
}

TEST(MarkerJson, ReadDefaults) {
  const Marker m = read_ok<Marker>(
      R"({"version":2,"createdAtUs":1700000000000000,"longitudeDeg":8.25,"latitudeDeg":47.5,"name":"Base",)"
      R"("id":"mk1","headingDeg":null,"source":null,"extra":[1,2]})");
  EXPECT_EQ(m, plain());
  EXPECT_EQ(m.look, MarkerLook::Pin);
  EXPECT_TRUE(m.watchLinks);
  EXPECT_FALSE(m.dashed);
  EXPECT_FALSE(m.outlineOnly);
  EXPECT_TRUE(read_ok<Marker>(R"({"id":"a","name":"b","latitudeDeg":1,"longitudeDeg":2,"createdAtUs":1,)"
                              R"("version":1,"watchLinks":true})")
                  .watchLinks);
}

TEST(MarkerJson, UnionsRoundTrip) {
  const MarkerSource sources[] = {
      source::Manual{},   source::Computer{}, source::Serial{"COM3", std::nullopt}, source::Serial{"COM3", 115200},
      source::Udp{10110}, source::Device{}};
  for (const auto& s : sources) EXPECT_EQ(read_ok<MarkerSource>(json::to_string(s)), s) << json::to_string(s);
  const MarkerOutline outlines[] = {outline::Rectangle{10, 20}, outline::Corners{{{1, 2}, {3, 4}}}, outline::Corners{},
                                    outline::Round{3}};
  for (const auto& o : outlines) EXPECT_EQ(read_ok<MarkerOutline>(json::to_string(o)), o) << json::to_string(o);
  const MarkerShape shapes[] = {shape::Line{{{1, 2}, {3, 4}}}, shape::Area{{{1, 2}, {3, 4}, {5, 6}}},
                                shape::Circle{50}};
  for (const auto& s : shapes) EXPECT_EQ(read_ok<MarkerShape>(json::to_string(s)), s) << json::to_string(s);

  struct Case {
    std::string written;
    const char* expected;
  };
  const Case cases[] = {
      {json::to_string(MarkerSource{source::Serial{"COM3", std::nullopt}}), R"({"type":"serial","port":"COM3"})"},
      {json::to_string(MarkerSource{source::Manual{}}), R"({"type":"manual"})"},
      {json::to_string(MarkerSource{source::Udp{10110}}), R"({"type":"udp","port":10110})"},
      {json::to_string(MarkerOutline{outline::Rectangle{10, 20}}),
       R"({"type":"rectangle","widthM":10.0,"depthM":20.0})"},
      {json::to_string(MarkerShape{shape::Line{{{1, 2}}}}),
       R"({"type":"line","points":[{"latitudeDeg":1.0,"longitudeDeg":2.0}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);

  // The tag may stand anywhere; members of a variant without members are skipped.
  EXPECT_EQ(read_ok<MarkerSource>(R"({"baud":9600,"port":"x","type":"computer"})"), MarkerSource{source::Computer{}});
  EXPECT_EQ(read_ok<MarkerShape>(R"({"radiusM":5,"type":"circle"})"), MarkerShape{shape::Circle{5}});
}

TEST(MarkerJson, ReadErrors) {
  struct Case {
    const char* what;
    std::string error;
    const char* expected;
  };
  const Case cases[] = {
      {"no createdAtUs", read_error<Marker>(R"({"id":"a","name":"b","latitudeDeg":1,"longitudeDeg":2,"version":1})"),
       "missing field `createdAtUs`"},
      {"first missing in order", read_error<Marker>(R"({"version":1})"), "missing field `id`"},
      {"duplicate", read_error<Marker>(R"({"id":"a","id":"b"})"), "duplicate field `id`"},
      {"not an object", read_error<Marker>("\"m\""), "invalid type: string \"m\", expected struct Marker"},
      {"udp port beyond 16 bits", read_error<MarkerSource>(R"({"type":"udp","port":70000})"),
       "invalid value: integer `70000`, expected u16"},
      {"negative baud", read_error<MarkerSource>(R"({"type":"serial","port":"p","baud":-1})"),
       "invalid value: integer `-1`, expected u32"},
      {"serial without port", read_error<MarkerSource>(R"({"type":"serial"})"), "missing field `port`"},
      {"round without radius", read_error<MarkerOutline>(R"({"type":"round"})"), "missing field `radiusM`"},
      {"rectangle without width", read_error<MarkerOutline>(R"({"type":"rectangle","depthM":1})"),
       "missing field `widthM`"},
      {"polygon shape", read_error<MarkerShape>(R"({"type":"polygon"})"),
       "unknown variant `polygon`, expected one of `line`, `area`, `circle`"},
      {"shape without type", read_error<MarkerShape>(R"({"points":[]})"), "missing field `type`"},
      {"source as text", read_error<MarkerSource>("\"manual\""),
       "invalid type: string \"manual\", expected internally tagged enum MarkerSource"},
      {"outline as number", read_error<MarkerOutline>("1"),
       "invalid type: integer `1`, expected internally tagged enum MarkerOutline"},
      {"corner of three numbers", read_error<MarkerOutline>(R"({"type":"corners","cornersM":[[1,2,3]]})"),
       "trailing characters"},
      {"corner of one number", read_error<MarkerOutline>(R"({"type":"corners","cornersM":[[1]]})"),
       "invalid length 1, expected a tuple of size 2"},
      {"look word", read_error<MarkerLook>("\"tree\""),
       "unknown variant `tree`, expected one of `person`, `ground-station`, `boat`, `car`, `flag`, `pin`, "
       "`building`"},
      {"colour word", read_error<MarkerColour>("\"Blue\""),
       "unknown variant `Blue`, expected one of `blue`, `red`, `orange`, `yellow`, `green`, `teal`, `purple`, "
       "`pink`, `grey`, `black`"},
      {"line points as text", read_error<MarkerShape>(R"({"type":"line","points":"x"})"),
       "invalid type: string \"x\", expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected) << c.what;
}

TEST(SavedPlaceJson, OperatorComesSecondWhenSet) {
  SavedPlace p{"pc1", std::nullopt, "Field", 47.5, 8.5, 10, 1};
  const std::string without = json::to_string(p);
  EXPECT_EQ(without,
            R"({"id":"pc1","name":"Field","latitudeDeg":47.5,"longitudeDeg":8.5,"createdAtUs":10,"version":1})");
  EXPECT_EQ(read_ok<SavedPlace>(without), p);
  p.operatorId = "op7";
  const std::string with = json::to_string(p);
  EXPECT_EQ(with, R"({"id":"pc1","operatorId":"op7","name":"Field","latitudeDeg":47.5,"longitudeDeg":8.5,)"
                  R"("createdAtUs":10,"version":1})");
  EXPECT_EQ(read_ok<SavedPlace>(with), p);

  EXPECT_EQ(read_error<SavedPlace>(R"({"id":"pc1","name":"Field","latitudeDeg":47.5,"longitudeDeg":8.5,"version":1})"),
            "missing field `createdAtUs`");
  EXPECT_EQ(read_error<SavedPlace>("null"), "invalid type: null, expected struct SavedPlace");
}

}  // namespace
