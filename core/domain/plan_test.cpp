// The plan record: new bodies, points, the counted size, and the JSON form of
// the plan with its flattened body.

#include "core/domain/plan.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::plan;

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

PlanItem waypoint(double lat, double lon) {
  PlanItem i;
  i.command = 16;
  i.frame = 3;
  i.latitudeDeg = lat;
  i.longitudeDeg = lon;
  i.altitudeM = 40;
  return i;
}

Plan sample_plan() {
  Plan p;
  p.id = "pl1";
  p.body = PlanBody::create("Field", PlanVehicleType::Multicopter, PlanAutopilot::Px4);
  p.madeBy = PlanAuthor::Agent;
  p.createdAtUs = 1000;
  p.changedAtUs = 2000;
  p.undo = 3;
  p.redo = 1;
  p.version = 7;
  return p;
}

TEST(PlanBodyCreate, FrameAndHeightsByVehicleType) {
  struct Case {
    PlanVehicleType type;
    PlanFrame frame;
    double next;
  };
  const Case cases[] = {
      {PlanVehicleType::Multicopter, PlanFrame::AboveTerrain, 40},
      {PlanVehicleType::Plane, PlanFrame::AboveTerrain, 40},
      {PlanVehicleType::Vtol, PlanFrame::AboveTerrain, 40},
      {PlanVehicleType::Rover, PlanFrame::AboveHome, 0},
      {PlanVehicleType::Boat, PlanFrame::AboveHome, 0},
      {PlanVehicleType::Submarine, PlanFrame::AboveHome, 0},
      {PlanVehicleType::Blimp, PlanFrame::AboveHome, 40},
  };
  for (const auto& c : cases) {
    const PlanBody b = PlanBody::create("Survey", c.type, PlanAutopilot::Ardupilot);
    EXPECT_EQ(b.frame, c.frame) << json::to_string(c.type);
    EXPECT_EQ(b.nextAltitudeM, c.next) << json::to_string(c.type);
    EXPECT_EQ(b.minClearanceM, 10);
    EXPECT_EQ(b.name, "Survey");
    EXPECT_EQ(b.vehicleType, c.type);
    EXPECT_EQ(b.autopilot, PlanAutopilot::Ardupilot);
    EXPECT_TRUE(b.items.empty() && b.rally.empty() && b.patterns.empty() && b.labels.empty() && b.dialects.empty());
    EXPECT_EQ(b.fence, Fence{});
    EXPECT_EQ(b.plannedHome, std::nullopt);
    EXPECT_EQ(b.notes, "");
  }
}

TEST(PlanBodyJson, NewBodyLeavesOutEmptyPatternsHomeAndDialects) {
  const PlanBody b = PlanBody::create("Survey", PlanVehicleType::Rover, PlanAutopilot::Ardupilot);
  const std::string text = json::to_string(b);
  EXPECT_EQ(text, R"({"name":"Survey","vehicleType":"rover","autopilot":"ardupilot","frame":"above-home","items":[],)"
                  R"("fence":{"polygons":[],"circles":[],"settings":{}},"rally":[],"nextAltitudeM":0.0,)"
                  R"("minClearanceM":10.0,"labels":[],"notes":""})");
  EXPECT_EQ(read_ok<PlanBody>(text), b);
}

TEST(PlanBodyJson, MissingMembersTakeDefaultsOrFail) {
  const PlanBody b = read_ok<PlanBody>(
      R"({"name":"n","vehicleType":"plane","autopilot":"px4","frame":"above-sea-level","nextAltitudeM":1,)"
      R"("minClearanceM":2})");
  EXPECT_TRUE(b.items.empty() && b.rally.empty() && b.labels.empty());
  EXPECT_EQ(b.fence, Fence{});
  EXPECT_EQ(b.notes, "");

  EXPECT_EQ(read_error<PlanBody>(R"({"name":"n","vehicleType":"plane","autopilot":"px4","frame":"above-home",)"
                                 R"("minClearanceM":2})"),
            "missing field `nextAltitudeM`");
  EXPECT_EQ(read_error<PlanBody>("[]"), "invalid length 0, expected struct PlanBody with 14 elements");
  EXPECT_EQ(read_error<PlanBody>("true"), "invalid type: boolean `true`, expected struct PlanBody");
}

TEST(PlanJson, IdThenBodyThenOwnMembers) {
  Plan p = sample_plan();
  EXPECT_EQ(json::to_string(p),
            R"({"id":"pl1","name":"Field","vehicleType":"multicopter","autopilot":"px4","frame":"above-terrain",)"
            R"("items":[],"fence":{"polygons":[],"circles":[],"settings":{}},"rally":[],"nextAltitudeM":40.0,)"
            R"("minClearanceM":10.0,"labels":[],"notes":"","madeBy":"agent","createdAtUs":1000,"changedAtUs":2000,)"
            R"("uploads":[],"undo":3,"redo":1,"version":7})");

  p.body.dialects = {"ardupilotmega"};
  p.body.plannedHome = PlannedHome{47, 8, std::nullopt};
  p.body.patterns = {PlanPattern{"p1", Landing{{1, 2}, {3, 4}, 50}}};
  p.placeName = "Zurich";
  p.placeAt = LatLon{47, 8};
  p.bounds = Bounds{46, 7, 48, 9};
  p.deletedAtUs = 3000;
  p.uploads = {PlanUpload{"v1", 6, 2500, true, 4}};
  p.vehicleCopy = VehicleCopy{"v1", 4, "pl0"};
  p.acknowledged = {PlanAcknowledgement{"below-ground", 2, "d1"}, PlanAcknowledgement{"low-clearance", {}, "d2"}};
  const std::string text = json::to_string(p);
  EXPECT_EQ(text,
            R"({"id":"pl1","name":"Field","vehicleType":"multicopter","autopilot":"px4","frame":"above-terrain",)"
            R"("items":[],"fence":{"polygons":[],"circles":[],"settings":{}},"rally":[],)"
            R"("patterns":[{"id":"p1","shape":{"kind":"landing","touchdown":{"latitudeDeg":1.0,"longitudeDeg":2.0},)"
            R"("approachFrom":{"latitudeDeg":3.0,"longitudeDeg":4.0},"approachAltitudeM":50.0}}],)"
            R"("plannedHome":{"latitudeDeg":47.0,"longitudeDeg":8.0},"nextAltitudeM":40.0,"minClearanceM":10.0,)"
            R"("labels":[],"notes":"","dialects":["ardupilotmega"],"placeName":"Zurich",)"
            R"("placeAt":{"latitudeDeg":47.0,"longitudeDeg":8.0},)"
            R"("bounds":{"southDeg":46.0,"westDeg":7.0,"northDeg":48.0,"eastDeg":9.0},"madeBy":"agent",)"
            R"("createdAtUs":1000,"changedAtUs":2000,"deletedAtUs":3000,)"
            R"("uploads":[{"vehicleId":"v1","planVersion":6,"atUs":2500,"verified":true,"missionVersion":4}],)"
            R"("undo":3,"redo":1,"version":7,"vehicleCopy":{"vehicleId":"v1","missionVersion":4,"planId":"pl0"},)"
            R"("acknowledged":[{"code":"below-ground","item":2,"about":"d1"},{"code":"low-clearance","about":"d2"}]})");
  EXPECT_EQ(read_ok<Plan>(text), p);
}

TEST(PlanJson, ReadingDefaultsUnknownsAndErrors) {
  const std::string body_members =
      R"("name":"n","vehicleType":"boat","autopilot":"ardupilot","frame":"above-home","nextAltitudeM":0,)"
      R"("minClearanceM":10)";
  const std::string own = R"("madeBy":"person","createdAtUs":1,"changedAtUs":2,"undo":0,"redo":0)";

  // Members in any order; unknown members dropped; uploads default to empty.
  const Plan p = read_ok<Plan>(R"({"version":3,"colour":"red",)" + own + "," + body_members + R"(,"id":"x"})");
  EXPECT_TRUE(p.uploads.empty());
  EXPECT_EQ(p.version, 3u);
  EXPECT_EQ(json::to_string(p).find("colour"), std::string::npos);

  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"no version", "{" + std::string(R"("id":"x",)") + body_members + "," + own + "}", "missing field `version`"},
      {"no body member",
       "{" + std::string(R"("id":"x","vehicleType":"boat","autopilot":"ardupilot",)") +
           R"("frame":"above-home","nextAltitudeM":0,"minClearanceM":10,)" + own + R"(,"version":1})",
       "missing field `name`"},
      {"duplicate body member",
       "{" + std::string(R"("id":"x","name":"again",)") + body_members + "," + own + R"(,"version":1})",
       "duplicate field `name`"},
      {"undo above 32 bits",
       "{" + std::string(R"("id":"x",)") + body_members +
           R"(,"madeBy":"person","createdAtUs":1,"changedAtUs":2,"undo":4294967296,"redo":0,)"
           R"("version":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {"negative time",
       "{" + std::string(R"("id":"x",)") + body_members +
           R"(,"madeBy":"person","createdAtUs":-1,"changedAtUs":2,"undo":0,"redo":0,"version":1})",
       "invalid value: integer `-1`, expected u64"},
      {"author word",
       "{" + std::string(R"("id":"x",)") + body_members +
           R"(,"madeBy":"robot","createdAtUs":1,"changedAtUs":2,"undo":0,"redo":0,"version":1})",
       "unknown variant `robot`, expected `person` or `agent`"},
      {"not an object", "\"plan\"", "invalid type: string \"plan\", expected struct Plan"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error<Plan>(c.text), c.expected) << c.what;
}

TEST(PlanSmallRecordsJson, DefaultsAndErrors) {
  EXPECT_EQ(read_ok<PlanUpload>(R"({"vehicleId":"v","planVersion":1,"atUs":2,"verified":false})").missionVersion, 0u);
  EXPECT_EQ(read_error<PlanUpload>(R"({"vehicleId":"v","planVersion":1,"atUs":2})"), "missing field `verified`");
  EXPECT_EQ(read_error<PlanUpload>("[]"), "invalid length 0, expected struct PlanUpload with 5 elements");
  EXPECT_EQ(json::to_string(VehicleCopy{"v", 2, std::nullopt}), R"({"vehicleId":"v","missionVersion":2})");
  EXPECT_EQ(read_error<VehicleCopy>(R"({"vehicleId":"v"})"), "missing field `missionVersion`");
  EXPECT_EQ(read_error<PlanAcknowledgement>(R"({"code":"c","item":-1,"about":"a"})"),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_error<PlanAcknowledgement>(R"({"code":"c"})"), "missing field `about`");
}

TEST(PlanBodyPoints, OrderAndThePlannedHomeFallback) {
  PlanBody b = PlanBody::create("p", PlanVehicleType::Plane, PlanAutopilot::Ardupilot);
  b.plannedHome = PlannedHome{9, 9, 100};
  EXPECT_EQ(b.points(), (std::vector<LatLon>{{9, 9}}));

  b.rally = {RallyPoint{5, 5, 30, std::nullopt}};
  EXPECT_EQ(b.points(), (std::vector<LatLon>{{5, 5}}));

  b.items = {waypoint(1, 1), waypoint(0, 0), waypoint(2, 2)};
  b.items[1].pattern = "none";
  PlanItem rtl = waypoint(7, 7);
  rtl.command = 20;
  b.items.push_back(rtl);
  b.fence.polygons = {FencePolygon{true, {{3, 3}, {3, 4}}, std::nullopt}, FencePolygon{false, {{3, 5}}, "x"}};
  b.fence.circles = {FenceCircle{false, {4, 4}, 10, std::nullopt}};
  b.fence.returnPoint = LatLon{8, 8};
  b.patterns = {PlanPattern{"s", Survey{{{6, 6}, {6, 7}, {7, 7}}, 10, 0, 5, 40, false, 0, std::nullopt, false}}};
  EXPECT_EQ(b.points(), (std::vector<LatLon>{{1, 1}, {2, 2}, {3, 3}, {3, 4}, {3, 5}, {4, 4}, {5, 5}}));
}

TEST(PlanBodyPoints, UnplacedItemsAloneGiveNothing) {
  PlanBody b = PlanBody::create("p", PlanVehicleType::Plane, PlanAutopilot::Ardupilot);
  PlanItem local = waypoint(1, 1);
  local.frame = 1;
  PlanItem nan = waypoint(std::numeric_limits<double>::quiet_NaN(), 1);
  b.items = {waypoint(0, 0), local, nan};
  EXPECT_TRUE(b.points().empty());
}

TEST(PlanBodyHeldBytes, CountsFromLengthsOnly) {
  PlanBody b = PlanBody::create("abc", PlanVehicleType::Multicopter, PlanAutopilot::Ardupilot);
  EXPECT_EQ(b.held_bytes(), 323u);

  b.items.push_back(waypoint(1, 1));
  EXPECT_EQ(b.held_bytes(), 323u + 152);

  // An item's pattern id and parameters are not counted.
  b.items[0].pattern = std::string(1000, 'x');
  EXPECT_EQ(b.held_bytes(), 323u + 152);

  b.patterns.push_back({"p1", Survey{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}, 10, 0, 5, 40, false, 0, std::nullopt, false}});
  std::uint64_t expected = 323 + 152 + 96 + 2 + 64;
  EXPECT_EQ(b.held_bytes(), expected);

  b.patterns.push_back({"c", Corridor{{{1, 1}, {1, 2}}, 10, 5, 5, 40}});
  b.patterns.push_back({"o", Orbit{{1, 1}, 10, 1, {10, 20, 30}, false}});
  b.patterns.push_back({"l", Landing{{1, 1}, {2, 2}, 40}});
  expected += (96 + 1 + 32) + (96 + 1 + 24) + (96 + 1);
  EXPECT_EQ(b.held_bytes(), expected);

  b.notes = "hello";
  b.labels = {"a", "bc"};
  b.dialects = {"ardupilotmega"};
  expected += 5 + (24 + 1) + (24 + 2) + (24 + 13);
  EXPECT_EQ(b.held_bytes(), expected);

  b.fence.polygons = {FencePolygon{true, {{1, 1}, {1, 2}, {2, 2}}, "zone"}, FencePolygon{false, {}, std::nullopt}};
  b.fence.circles = {FenceCircle{true, {1, 1}, 5, "c1"}};
  b.rally = {RallyPoint{1, 1, 1, "r"}, RallyPoint{1, 1, 1, std::nullopt}};
  expected += (56 + 48 + 4) + 56 + (56 + 2) + (48 + 1) + 48;
  EXPECT_EQ(b.held_bytes(), expected);

  // Not the planned home, the return point or the fence settings.
  b.plannedHome = PlannedHome{1, 1, 1};
  b.fence.returnPoint = LatLon{1, 1};
  b.fence.settings = FenceSettings{100, FenceAction::Land};
  EXPECT_EQ(b.held_bytes(), expected);

  // Lengths are UTF-8 bytes.
  b.name = "Zürich";
  EXPECT_EQ(b.held_bytes(), expected - 3 + 7);
}

TEST(PlanBodyEquality, FloatsCompareByValue) {
  PlanBody a = PlanBody::create("a", PlanVehicleType::Plane, PlanAutopilot::Ardupilot);
  PlanBody b = a;
  b.nextAltitudeM = -0.0;
  a.nextAltitudeM = 0.0;
  EXPECT_EQ(a, b);
  a.nextAltitudeM = b.nextAltitudeM = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(a, b);
}

}  // namespace
