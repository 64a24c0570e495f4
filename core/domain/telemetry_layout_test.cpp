#include "core/domain/telemetry_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

// Records are built with aggregate initialisers that name only what a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tesmir_core::domain::telemetry_layout {
namespace {

namespace json = tesmir_core::encoding::json;

TEST(VehicleClass, Of) {
  const std::pair<const char*, VehicleClass::Value> cases[] = {
      {"Quadrotor", VehicleClass::Copter},       {"Hexarotor", VehicleClass::Copter},
      {"Octorotor", VehicleClass::Copter},       {"Tricopter", VehicleClass::Copter},
      {"Helicopter", VehicleClass::Copter},      {"Coaxial", VehicleClass::Copter},
      {"COAXIAL", VehicleClass::Copter},         {" Coaxial", VehicleClass::Other},
      {"FixedWing", VehicleClass::Plane},        {"FlappingWing", VehicleClass::Plane},
      {"VtolTiltrotor", VehicleClass::Plane},    {"VtolTailsitterQuadrotor", VehicleClass::Plane},
      {"VtolTiltwing", VehicleClass::Plane},     {"Airship", VehicleClass::Airship},
      {"GroundRover", VehicleClass::Rover},      {"SurfaceBoat", VehicleClass::Boat},
      {"Submarine", VehicleClass::Sub},          {"FreeBalloon", VehicleClass::Other},
      {"Rocket", VehicleClass::Other},           {"AntennaTracker", VehicleClass::Other},
      {"Generic", VehicleClass::Other},          {"", VehicleClass::Other},
      {"roverboat", VehicleClass::Boat},         {"BLIMP", VehicleClass::Airship},
  };
  for (const auto& [word, cls] : cases) EXPECT_EQ(VehicleClass::of(word), VehicleClass(cls)) << word;
  EXPECT_TRUE(VehicleClass(VehicleClass::Airship).flies());
  EXPECT_FALSE(VehicleClass(VehicleClass::Rover).flies());
  EXPECT_TRUE(VehicleClass(VehicleClass::Sub).moves_on_surface());
  EXPECT_FALSE(VehicleClass(VehicleClass::Other).moves_on_surface());
}

TEST(TelemetryLayoutJson, FormAndOmissions) {
  TelemetryLayout l{"t1", "Flight", VehicleClass::Copter,
                    {Tile{"battery.remaining_pct", std::nullopt, std::nullopt, {}},
                     Tile{"gps.sats", "Sats", 0, {ColourRule{RuleTest::AtLeast, 10, RuleColour::Green}}}}};
  const std::string text = json::to_string(l);
  EXPECT_EQ(text,
            R"({"id":"t1","name":"Flight","class":"copter","tiles":[{"item":"battery.remaining_pct"},)"
            R"({"item":"gps.sats","label":"Sats","decimals":0,"rules":[{"test":"at-least","value":10.0,"colour":"green"}]}]})");
  EXPECT_EQ(json::from_string<TelemetryLayout>(text), l);
  l.vehicleClass.reset();
  l.tiles.clear();
  EXPECT_EQ(json::to_string(l), R"({"id":"t1","name":"Flight","tiles":[]})");
  EXPECT_EQ(json::from_string<TelemetryLayout>(R"({"id":"a","name":"b","class":null,"tiles":[],"x":1})")->vehicleClass,
            std::nullopt);
  EXPECT_FALSE(json::from_string<TelemetryLayout>(R"({"id":"a","name":"b"})"));
  EXPECT_FALSE(json::from_string<TelemetryLayout>(R"({"id":"a","name":"b","class":"Copter","tiles":[]})"));
  EXPECT_FALSE(json::from_string<ColourRule>(R"({"test":"above","value":1,"colour":"red"})"));
}

TelemetryLayout layout(std::string id, std::string name, std::optional<VehicleClass> cls = std::nullopt,
                       std::vector<Tile> tiles = {}) {
  return TelemetryLayout{std::move(id), std::move(name), cls, std::move(tiles)};
}

TEST(TelemetryLayoutCleaned, Sentences) {
  const std::string n64(64, 'n');
  std::string wide64;
  for (int i = 0; i < 64; ++i) wide64 += "\u00e9";
  struct Case {
    const char* name;
    std::vector<TelemetryLayout> layouts;
    std::string sentence;  // empty: accepted
  };
  const Case cases[] = {
      {"spaces only", {layout("a", "   ")}, "Name each tile set."},
      {"64 after trimming", {layout("a", "  " + n64 + "  ")}, ""},
      {"65", {layout("a", n64 + "x")},
       "A tile set's name is at most 64 characters, and \u201c" + n64 + "x\u201d is 65."},
      {"64 wide characters", {layout("a", wide64)}, ""},
      {"empty id", {layout("", "Flight")}, "Flight's id must be 1 to 64 characters."},
      {"65-byte id", {layout(std::string(65, 'i'), "Flight")}, "Flight's id must be 1 to 64 characters."},
      {"same id", {layout("a", "One"), layout("a", "Two", VehicleClass::Rover)}, "Two tile sets have the id a."},
      {"two without class", {layout("a", "One"), layout("b", "Two")}, ""},
      {"same class", {layout("a", "One", VehicleClass::Boat), layout("b", " Two ", VehicleClass::Boat)},
       "Two is a second tile set for the same type of vehicle. A type has one of its own."},
      {"empty item", {layout("a", "One", std::nullopt, {Tile{""}})},
       "Each tile in One shows a telemetry item, by a key of 1 to 64 characters."},
      {"decimals 7", {layout("a", "One", std::nullopt, {Tile{"x.y", std::nullopt, 7}})},
       "A tile shows at most 6 decimals, and x.y in One asks for more."},
      {"decimals 6", {layout("a", "One", std::nullopt, {Tile{"x.y", std::nullopt, 6}})}, ""},
      {"rule not finite",
       {layout("a", "One", std::nullopt,
               {Tile{"x.y", std::nullopt, std::nullopt, {ColourRule{RuleTest::Below, INFINITY, RuleColour::Red}}}})},
       "A colour rule on x.y in One needs a number to compare with."},
      {"first failure wins", {layout("a", ""), layout("a", "Two")}, "Name each tile set."},
  };
  for (const auto& c : cases) {
    auto r = cleaned(c.layouts, {});
    EXPECT_EQ(r ? std::string() : r.error(), c.sentence) << c.name;
  }
}

TEST(TelemetryLayoutCleaned, TidiesAndFiltersChoices) {
  std::vector<TelemetryLayout> in = {
      layout(" id ", "  Flight  ", std::nullopt,
             {Tile{"x.y", "  ", std::nullopt, {}}, Tile{"a.b", " Long label kept whole ", 2, {}}})};
  std::map<std::string, std::string> choices = {
      {"v1", " id "}, {"v2", "gone"}, {std::string(65, 'v'), " id "}, {std::string(64, 'v'), " id "}};
  auto r = cleaned(in, choices);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->layouts.size(), 1u);
  EXPECT_EQ(r->layouts[0].id, " id ");
  EXPECT_EQ(r->layouts[0].name, "Flight");
  EXPECT_EQ(r->layouts[0].tiles[0].label, std::nullopt);
  EXPECT_EQ(r->layouts[0].tiles[1].label, "Long label kept whole");
  EXPECT_EQ(r->choices, (std::map<std::string, std::string>{{"v1", " id "}, {std::string(64, 'v'), " id "}}));
  auto empty = cleaned({}, {{"v1", "a"}});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->layouts.empty() && empty->choices.empty());
}

}  // namespace
}  // namespace tesmir_core::domain::telemetry_layout
