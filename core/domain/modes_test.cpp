#include "core/domain/modes.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace tesmir_core::domain::modes {
namespace {

using Names = std::vector<std::string>;

std::vector<OfferedMode> offer(const Names& basic, const Names& advanced) {
  std::vector<OfferedMode> out;
  for (const auto& n : basic) out.push_back({n, false});
  for (const auto& n : advanced) out.push_back({n, true});
  return out;
}

TEST(Family, KeysAndTitlesInOrder) {
  std::vector<std::pair<std::string_view, std::string_view>> got;
  for (Family f : Family::all) got.emplace_back(f.key(), f.title());
  const std::vector<std::pair<std::string_view, std::string_view>> want = {
      {"copter", "Multicopters"}, {"plane", "Planes"}, {"rover", "Rovers and boats"},
      {"sub", "Submarines"},      {"blimp", "Blimps"}, {"px4", "PX4"}};
  EXPECT_EQ(got, want);
}

TEST(Family, OfVehicleTypeAndAutopilot) {
  struct Case {
    std::string_view autopilot, type;
    std::optional<Family> want;
  };
  const Case cases[] = {
      {"Ardupilotmega", "Quadrotor", Family::Copter},
      {"Ardupilotmega", "Coaxial", Family::Copter},
      {"Ardupilotmega", "Helicopter", Family::Copter},
      {"PX4", "Quadrotor", Family::Px4},
      {"px4", "Submarine", Family::Px4},
      {"Px4", "", Family::Px4},
      {"Ardupilotmega", "quadrotor", std::nullopt},  // vehicle-type words are case-sensitive
      {"Ardupilotmega", "FixedWing", Family::Plane},
      {"Ardupilotmega", "Vtol", Family::Plane},
      {"Ardupilotmega", "VtolTiltrotor", Family::Plane},
      {"Ardupilotmega", "Vto", std::nullopt},
      {"Ardupilotmega", "VTOL", std::nullopt},
      {"Ardupilotmega", "GroundRover", Family::Rover},
      {"Ardupilotmega", "SurfaceBoat", Family::Rover},
      {"Ardupilotmega", "Submarine", Family::Sub},
      {"Ardupilotmega", "Airship", Family::Blimp},
      {"Ardupilotmega", "Gimbal", std::nullopt},
      {"PX4x", "Gimbal", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Family::for_vehicle(c.autopilot, c.type), c.want) << c.autopilot << " " << c.type;
}

TEST(Family, NumberOfName) {
  struct Case {
    Family family;
    std::string_view name;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {
      {Family::Copter, "LOITER", 5},
      {Family::Copter, "loiter", 5},
      {Family::Copter, "LoItEr", 5},
      {Family::Copter, "LOITER ", std::nullopt},
      {Family::Copter, "TURTLE", 28},
      {Family::Plane, "LOITER", 12},
      {Family::Plane, "loiter_alt_qland", 25},
      {Family::Rover, "INITIALISING", 16},
      {Family::Sub, "SURFTRAK", 21},
      {Family::Blimp, "LAND", 0},
      {Family::Px4, "Position", 196608},
      {Family::Px4, "POSCTL", 196608},
      {Family::Px4, "position slow", 33751040},
      {Family::Px4, "MANUAL", 65536},
      {Family::Px4, "auto.rtl", 84148224},
      {Family::Px4, "AUTO.VTOL_TAKEOFF", 168034304},
      {Family::Copter, "AUTO.RTL", std::nullopt},
      {Family::Plane, "AUTO.RTL", std::nullopt},
      {Family::Sub, "POSCTL", std::nullopt},
      // Case folding is ASCII only: a non-ASCII byte must match exactly.
      {Family::Copter, "LOİTER", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.family.number(c.name), c.want) << c.family.key() << " " << c.name;
}

TEST(Family, CopterGapsHaveNoName) {
  // Numbers 8, 10 and 12 are not copter modes, so no name may produce them.
  for (std::string_view name : {"AUTO", "RTL", "GUIDED", "LAND", "DRIFT", "SPORT", "FLIP"})
    for (std::uint32_t gap : {8u, 10u, 12u}) EXPECT_NE(Family(Family::Copter).number(name), gap) << name;
  for (const OfferedMode& m : Family(Family::Copter).offered(std::nullopt)) {
    const auto n = Family(Family::Copter).number(m.name);
    ASSERT_TRUE(n) << m.name;
    EXPECT_TRUE(*n != 8 && *n != 10 && *n != 12) << m.name;
  }
}

TEST(Family, KindGpsAndDescriptionFollowTheCanonicalMode) {
  struct Case {
    Family family;
    std::string_view name;
    std::optional<ModeKind> kind;
    bool without_gps;
    std::optional<std::string_view> description;
  };
  const Case cases[] = {
      {Family::Copter, "stabilize", ModeKind::Manual, true,
       "The sticks control roll and pitch. Releasing the sticks levels the vehicle. You control throttle."},
      {Family::Copter, "POSHOLD", ModeKind::Assisted, false,
       "The sticks control the vehicle\u2019s tilt directly. Releasing the sticks brakes the vehicle and holds its "
       "position."},
      {Family::Copter, "LAND", ModeKind::Automatic, true, "Lands straight down where it is"},
      {Family::Plane, "CRUISE", ModeKind::Assisted, false,
       "Uses FBWB\u2019s height and speed controls, and holds a GPS ground track when you release the roll and "
       "rudder sticks."},
      {Family::Plane, "qland", ModeKind::Automatic, true, "Lands straight down where it is"},
      {Family::Blimp, "LAND", ModeKind::Automatic, false, "Stops actuators. The blimp may drift"},
      {Family::Sub, "MANUAL", ModeKind::Manual, true, "You control the thrusters directly, without stabilization."},
      {Family::Px4, "AUTO.RTL", ModeKind::Automatic, false, "Goes home"},
      {Family::Px4, "altctl", ModeKind::Assisted, true,
       "The vehicle holds altitude but can drift with the wind. GPS is not required."},
      {Family::Px4, "Altctl", ModeKind::Assisted, true,
       "The vehicle holds altitude but can drift with the wind. GPS is not required."},
      {Family::Px4, "MANUAL", ModeKind::Manual, true, "You control the vehicle directly."},
      {Family::Px4, "AUTO.PRECLAND", ModeKind::Automatic, false, "Lands on a marker it can see"},
      {Family::Copter, "WARP", std::nullopt, false, std::nullopt},
      {Family::Copter, "AUTO.RTL", std::nullopt, false, std::nullopt},
      {Family::Px4, "Warp", std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.family.key()) + " " + std::string(c.name));
    EXPECT_EQ(c.family.kind(c.name), c.kind);
    EXPECT_EQ(c.family.without_gps(c.name), c.without_gps);
    EXPECT_EQ(c.family.describe(c.name), c.description);
  }
}

TEST(Family, ReturnDescriptionDependsOnVehicleType) {
  struct Case {
    std::string_view name;
    std::optional<std::string_view> type;
    std::string_view want;
  };
  const Case cases[] = {
      {"AUTO.RTL", "Hexarotor", "Goes home and lands"},
      {"Return", "Quadrotor", "Goes home and lands"},
      {"return", "VtolTiltrotor", "Goes home and lands"},
      {"AUTO.RTL", "GroundRover", "Goes home"},
      {"Return", "FixedWing", "Goes home"},
      {"Return", "quadrotor", "Goes home"},
      {"Return", std::nullopt, "Goes home"},
      {"Hold", "Quadrotor", "Stops and stays where it is"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Family(Family::Px4).describe_for(c.name, c.type), c.want) << c.name << " " << c.type.value_or("-");
  // Only PX4 words its return differently.
  EXPECT_EQ(Family(Family::Copter).describe_for("RTL", "Quadrotor"), "Climbs, flies straight home and lands");
  EXPECT_EQ(Family(Family::Copter).describe_for("NOPE", "Quadrotor"), std::nullopt);
}

TEST(Family, HasRule) {
  struct Case {
    Family family;
    std::optional<std::string_view> type;
    std::string_view name;
    bool want;
  };
  const Case cases[] = {
      {Family::Copter, "Helicopter", "AUTOROTATE", true},
      {Family::Copter, "Quadrotor", "autorotate", false},
      {Family::Copter, std::nullopt, "AUTOROTATE", true},
      {Family::Copter, "Quadrotor", "LOITER", true},
      {Family::Plane, "FixedWing", "QLOITER", false},
      {Family::Plane, "VtolTiltrotor", "QLOITER", true},
      {Family::Plane, "FixedWing", "LOITER_ALT_QLAND", false},
      {Family::Plane, "FixedWing", "loiter_alt_qland", false},
      {Family::Plane, "Vtol", "loiter_alt_qland", true},
      // The Q of a quad-plane mode is compared exactly: lower case is not one.
      {Family::Plane, "FixedWing", "qloiter", true},
      {Family::Px4, "VtolTiltrotor", "vtol takeoff", true},
      {Family::Px4, "Quadrotor", "VTOL Takeoff", false},
      {Family::Px4, "GroundRover", "Land", false},
      {Family::Px4, "SurfaceBoat", "land", false},
      {Family::Px4, "Submarine", "Precision Land", false},
      {Family::Px4, "GroundRover", "Orbit", false},
      {Family::Px4, "GroundRover", "Takeoff", false},
      {Family::Px4, "GroundRover", "ALTITUDE", false},
      {Family::Px4, "GroundRover", "Position", true},
      {Family::Px4, "Quadrotor", "Land", true},
      {Family::Px4, std::nullopt, "Land", true},
      // A blimp is classed as an airship before any ground word is looked at.
      {Family::Px4, "GroundBlimp", "Land", true},
      {Family::Px4, "Airship", "Land", true},
      {Family::Rover, "Quadrotor", "QLOITER", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.family.has(c.type, c.name), c.want) << c.family.key() << " " << c.type.value_or("-") << " " << c.name;
}

TEST(Family, OfferLists) {
  struct Case {
    Family family;
    std::optional<std::string_view> type;
    std::vector<OfferedMode> want;
  };
  const Case cases[] = {
      {Family::Copter, "Quadrotor",
       offer({"LOITER", "ALT_HOLD", "POSHOLD", "STABILIZE", "GUIDED", "AUTO", "BRAKE", "RTL", "SMART_RTL", "LAND"},
             {"ACRO", "CIRCLE", "DRIFT", "SPORT", "FLIP", "AUTOTUNE", "THROW", "GUIDED_NOGPS", "FLOWHOLD", "FOLLOW",
              "ZIGZAG", "SYSTEMID", "TURTLE"})},
      {Family::Copter, "Helicopter",
       offer({"LOITER", "ALT_HOLD", "POSHOLD", "STABILIZE", "GUIDED", "AUTO", "BRAKE", "RTL", "SMART_RTL", "LAND"},
             {"ACRO", "CIRCLE", "DRIFT", "SPORT", "FLIP", "AUTOTUNE", "THROW", "GUIDED_NOGPS", "FLOWHOLD", "FOLLOW",
              "ZIGZAG", "SYSTEMID", "AUTOROTATE", "TURTLE"})},
      {Family::Plane, "FixedWing",
       offer({"FBWA", "FBWB", "CRUISE", "STABILIZE", "MANUAL", "LOITER", "GUIDED", "AUTO", "RTL"},
             {"CIRCLE", "TRAINING", "ACRO", "AUTOTUNE", "TAKEOFF", "THERMAL", "AUTOLAND"})},
      {Family::Plane, std::nullopt,
       offer({"FBWA", "FBWB", "CRUISE", "QLOITER", "QHOVER", "LOITER", "GUIDED", "AUTO", "RTL", "QRTL", "QLAND"},
             {"MANUAL", "CIRCLE", "STABILIZE", "TRAINING", "ACRO", "AUTOTUNE", "TAKEOFF", "QSTABILIZE", "QAUTOTUNE",
              "QACRO", "THERMAL", "LOITER_ALT_QLAND", "AUTOLAND"})},
      // A short known type is not VTOL: the not-VTOL list, and no Q modes.
      {Family::Plane, "Vt",
       offer({"FBWA", "FBWB", "CRUISE", "STABILIZE", "MANUAL", "LOITER", "GUIDED", "AUTO", "RTL"},
             {"CIRCLE", "TRAINING", "ACRO", "AUTOTUNE", "TAKEOFF", "THERMAL", "AUTOLAND"})},
      {Family::Rover, "GroundRover",
       offer({"MANUAL", "STEERING", "HOLD", "LOITER", "GUIDED", "AUTO", "RTL", "SMART_RTL"},
             {"ACRO", "FOLLOW", "SIMPLE", "DOCK", "CIRCLE"})},
      {Family::Sub, "Submarine",
       offer({"MANUAL", "STABILIZE", "ALT_HOLD", "POSHOLD", "SURFACE", "AUTO"},
             {"ACRO", "GUIDED", "CIRCLE", "MOTOR_DETECT", "SURFTRAK"})},
      {Family::Blimp, "Airship", offer({"MANUAL", "VELOCITY", "LOITER", "RTL", "AUTO", "HOLD", "LAND"}, {})},
      {Family::Px4, "GroundRover",
       offer({"Position", "Stabilized", "Hold", "Mission", "Return"}, {"Manual", "Position Slow", "Acro", "Offboard"})},
      {Family::Px4, std::nullopt,
       offer({"Position", "Altitude", "Stabilized", "Hold", "Mission", "Return", "Land"},
             {"Manual", "Position Slow", "Takeoff", "Precision Land", "VTOL Takeoff", "Acro", "Offboard"})},
      {Family::Px4, "Quadrotor",
       offer({"Position", "Altitude", "Stabilized", "Hold", "Mission", "Return", "Land"},
             {"Manual", "Position Slow", "Takeoff", "Precision Land", "Acro", "Offboard"})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.family.offered(c.type), c.want) << c.family.key() << " " << c.type.value_or("-");
}

TEST(Family, OfferListFromVehicleList) {
  const Family copter = Family::Copter;
  EXPECT_TRUE(copter.offered_from("Quadrotor", {}).empty());

  const std::vector<AvailableMode> available = {
      {"Special", 100, false, true},    // unknown to the family: offered last, advanced, under its own name
      {"avoid", 19, false, true},       // AVOID_ADSB is never offered, under any name
      {"hidden", 101, false, false},    // not selectable: never offered
      {"Stab", 0, true, true},          // the vehicle marks it advanced
      {"loiter-hidden", 5, false, false},
      {"loiter", 5, false, true},       // the first selectable entry with the number decides
      {"loiter-again", 5, true, true},
      {"acro", 1, false, true},
      {"Rotate", 26, false, true},      // AUTOROTATE: refused for a quadrotor, so not offered at all
      {"Extra", 200, false, true},
  };
  const std::vector<OfferedMode> want = {
      {"LOITER", false}, {"STABILIZE", true}, {"ACRO", true}, {"Special", true}, {"Extra", true}};
  EXPECT_EQ(copter.offered_from("Quadrotor", available), want);

  // PX4 names stay the family's names even when the vehicle words them differently.
  const std::vector<AvailableMode> px4 = {{"POSCTL", 196608, false, true}, {"RTL", 84148224, false, true}};
  const std::vector<OfferedMode> px4_want = {{"Position", false}, {"Return", false}};
  EXPECT_EQ(Family(Family::Px4).offered_from("Quadrotor", px4), px4_want);
}

TEST(Family, ListedNumberIgnoresSelectable) {
  const std::vector<AvailableMode> available = {
      {"Cruise", 7, false, false}, {"CRUISE", 8, false, true}, {"Loiter", 12, true, true}};
  EXPECT_EQ(Family::listed_number(available, "cruise"), 7u);
  EXPECT_EQ(Family::listed_number(available, "LOITER"), 12u);
  EXPECT_EQ(Family::listed_number(available, "AUTO"), std::nullopt);
}

TEST(AvailableMode, ListEqualityComparesEveryMember) {
  const std::vector<AvailableMode> base = {{"Hold", 1, false, true}, {"Land", 2, true, false}};
  auto changed = [&](auto edit) {
    auto copy = base;
    edit(copy);
    return copy != base;
  };
  EXPECT_FALSE(changed([](auto&) {}));
  EXPECT_TRUE(changed([](auto& l) { l[1].name = "land"; }));  // names compare byte for byte
  EXPECT_TRUE(changed([](auto& l) { l[0].number = 9; }));
  EXPECT_TRUE(changed([](auto& l) { l[0].advanced = true; }));
  EXPECT_TRUE(changed([](auto& l) { l[1].selectable = true; }));
  EXPECT_TRUE(changed([](auto& l) { std::swap(l[0], l[1]); }));
  EXPECT_TRUE(changed([](auto& l) { l.pop_back(); }));
}

TEST(ModeKind, Words) {
  namespace json = tesmir_core::encoding::json;
  EXPECT_EQ(json::to_string(ModeKind::Automatic), "\"automatic\"");
  EXPECT_EQ(json::to_string(ModeKind::Assisted), "\"assisted\"");
  EXPECT_EQ(json::to_string(ModeKind::Manual), "\"manual\"");
}

}  // namespace
}  // namespace tesmir_core::domain::modes
