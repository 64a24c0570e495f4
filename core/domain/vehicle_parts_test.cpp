#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/domain/vehicle.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::vehicle;

namespace {

VehicleRoute plain_route() {
  VehicleRoute r;
  r.linkId = "li1";
  r.peer = "127.0.0.1:14550";
  r.systemId = 1;
  r.priority = 1;
  r.reachable = true;
  r.writable = true;
  r.selected = true;
  r.telemetry = true;
  r.lastHeartbeatUs = 42;
  r.reason = "In use";
  return r;
}

template <class T>
T read_ok(std::string_view text) {
  auto got = json::from_string<T>(text);
  EXPECT_TRUE(got) << text << ": " << got.error().text();
  return got ? *got : T{};
}

template <class T>
std::string read_error(std::string_view text) {
  auto got = json::from_string<T>(text);
  EXPECT_FALSE(got) << text;
  return got ? std::string() : got.error().message;
}

}  // namespace

TEST(VehicleRoute, UnmeasuredRouteWritesNullMeasurementsAndRoundTrips) {
  const VehicleRoute r = plain_route();
  const std::string text = json::to_string(r);
  EXPECT_EQ(text,
            R"({"linkId":"li1","peer":"127.0.0.1:14550","systemId":1,"priority":1,"reachable":true,)"
            R"("writable":true,"selected":true,"telemetry":true,"lastHeartbeatUs":42,"roundTripUs":null,)"
            R"("lossPerMille":null,"lastReceiveAgeMs":null,"reason":"In use"})");
  EXPECT_EQ(read_ok<VehicleRoute>(text), r);
}

TEST(VehicleRoute, MeasuredAndRememberedRouteRoundTrips) {
  VehicleRoute r = plain_route();
  r.roundTripUs = 0;
  r.lossPerMille = 1000;
  r.lastReceiveAgeMs = 12;
  r.remembered = true;
  const std::string text = json::to_string(r);
  EXPECT_NE(text.find(R"("roundTripUs":0,"lossPerMille":1000,"lastReceiveAgeMs":12,"reason":"In use","remembered":true})"),
            std::string::npos)
      << text;
  EXPECT_EQ(read_ok<VehicleRoute>(text), r);
}

TEST(VehicleRoute, MissingMeasurementsAndRememberedReadAsAbsent) {
  const auto r = read_ok<VehicleRoute>(
      R"({"reason":"Available","peer":"p","linkId":"l","systemId":3,"priority":2,"reachable":true,)"
      R"("writable":true,"selected":false,"telemetry":false,"lastHeartbeatUs":7,"extra":[1,2]})");
  EXPECT_FALSE(r.roundTripUs);
  EXPECT_FALSE(r.lossPerMille);
  EXPECT_FALSE(r.lastReceiveAgeMs);
  EXPECT_FALSE(r.remembered);
  EXPECT_EQ(r.priority, 2u);
}

TEST(VehicleRoute, RefusesMissingOutOfRangeAndDuplicateMembers) {
  const std::string base =
      R"("linkId":"l","peer":"p","reachable":true,"writable":true,"selected":false,"telemetry":false,)"
      R"("lastHeartbeatUs":7,"reason":"Available")";
  EXPECT_EQ(read_error<VehicleRoute>("{" + base + R"(,"systemId":1})"), "missing field `priority`");
  EXPECT_EQ(read_error<VehicleRoute>("{" + base + R"(,"systemId":1,"priority":-1})"),
            "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(read_error<VehicleRoute>("{" + base + R"(,"systemId":1,"priority":4294967296})"),
            "invalid value: integer `4294967296`, expected u32");
  EXPECT_EQ(read_error<VehicleRoute>("{" + base + R"(,"systemId":256,"priority":1})"),
            "invalid value: integer `256`, expected u8");
  EXPECT_EQ(read_error<VehicleRoute>("{" + base + R"(,"systemId":1,"priority":1,"peer":"q"})"),
            "duplicate field `peer`");
}

TEST(VehicleRoute, ListsCompareInOrder) {
  VehicleRoute a = plain_route();
  VehicleRoute b = plain_route();
  b.linkId = "li2";
  EXPECT_EQ((std::vector{a, b}), (std::vector{a, b}));
  EXPECT_NE((std::vector{a, b}), (std::vector{b, a}));
  VehicleRoute c = a;
  c.remembered = true;
  EXPECT_NE(a, c);
}

TEST(VehicleConnections, LeavesOutEmptyHoldsAndAbsentLinks) {
  VehicleConnections c;
  c.commandAvailable = false;
  c.reason = "No connection answers";
  EXPECT_EQ(json::to_string(c), R"({"routes":[],"commandAvailable":false,"reason":"No connection answers","epoch":0})");
  EXPECT_EQ(read_ok<VehicleConnections>(json::to_string(c)), c);
  EXPECT_EQ(read_error<VehicleConnections>(R"({"commandAvailable":false,"reason":"","epoch":0})"),
            "missing field `routes`");
}

TEST(VehicleConnections, FullRecordRoundTrips) {
  VehicleConnections c;
  c.routes = {plain_route()};
  c.commandAvailable = true;
  c.reason = "A person switched to it";
  c.epoch = 3;
  c.holds = {RouteHold::Armed, RouteHold::Plan};
  c.chosen = "li1";
  c.returnsTo = "li0";
  const std::string text = json::to_string(c);
  EXPECT_NE(text.find(R"("epoch":3,"holds":["armed","plan"],"chosen":"li1","returnsTo":"li0"})"), std::string::npos)
      << text;
  EXPECT_EQ(read_ok<VehicleConnections>(text), c);
}

TEST(RouteHold, SortsInDeclarationOrderAndReadsListsUnchanged) {
  std::vector<RouteHold> holds{RouteHold::Files, RouteHold::Plan, RouteHold::Parameters, RouteHold::Command,
                               RouteHold::Armed};
  std::sort(holds.begin(), holds.end());
  EXPECT_EQ(json::to_string(holds), R"(["armed","command","parameters","plan","files"])");

  const std::set<RouteHold> gathered{RouteHold::Plan, RouteHold::Armed};
  EXPECT_EQ((std::vector<RouteHold>(gathered.begin(), gathered.end())),
            (std::vector{RouteHold::Armed, RouteHold::Plan}));

  // The reader neither sorts nor removes repeats.
  EXPECT_EQ(read_ok<std::vector<RouteHold>>(R"(["plan","armed","plan",{"files":null}])"),
            (std::vector{RouteHold::Plan, RouteHold::Armed, RouteHold::Plan, RouteHold::Files}));
  EXPECT_EQ(read_error<RouteHold>(R"("mission")"),
            "unknown variant `mission`, expected one of `armed`, `command`, `parameters`, `plan`, `files`");
}

TEST(VehicleWords, ReadExactWordsOnly) {
  EXPECT_EQ(read_ok<Presence>(R"({"stale":null})"), Presence::Stale);
  EXPECT_EQ(read_ok<Presence>(R"("offline")"), Presence::Offline);
  EXPECT_EQ(read_error<Presence>(R"("Offline")"),
            "unknown variant `Offline`, expected one of `online`, `stale`, `offline`");
  EXPECT_EQ(read_error<VehicleColour>(R"("green")"),
            "unknown variant `green`, expected one of `blue`, `pink`, `teal`, `purple`, `lilac`, `orchid`, "
            "`violet`, `sky`, `magenta`");
  EXPECT_EQ(read_ok<VehicleLook>(R"("multicopter")"), VehicleLook::Multicopter);
  EXPECT_EQ(json::to_string(VehicleLook::Jet), R"("jet")");
  EXPECT_EQ(json::to_string(VehicleColour::Magenta), R"("magenta")");
}

TEST(OwnModel, WritesWarningLastOnlyWhenPresent) {
  OwnModel m{"ab12", "skywalker.glb", 1024, 90, std::nullopt};
  EXPECT_EQ(json::to_string(m), R"({"file":"ab12","name":"skywalker.glb","bytes":1024,"turnDeg":90})");
  m.warning = "Too many triangles";
  EXPECT_EQ(json::to_string(m),
            R"({"file":"ab12","name":"skywalker.glb","bytes":1024,"turnDeg":90,"warning":"Too many triangles"})");
  EXPECT_EQ(read_ok<OwnModel>(json::to_string(m)), m);
}

TEST(OwnModel, RefusesBadValues) {
  EXPECT_EQ(read_error<OwnModel>(R"({"file":"a","name":"n","bytes":1,"turnDeg":65536})"),
            "invalid value: integer `65536`, expected u16");
  EXPECT_EQ(read_error<OwnModel>(R"({"file":"a","name":"n","bytes":-1,"turnDeg":0})"),
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_error<OwnModel>(R"({"file":"a","name":"n","turnDeg":0})"), "missing field `bytes`");
}

TEST(Bookmark, ListsCompareByPlaceAndExtraMembersDrop) {
  const Bookmark radio{"Radio", "http://192.168.4.1"};
  const Bookmark camera{"Camera", "http://192.168.4.2"};
  EXPECT_NE((std::vector{radio, camera}), (std::vector{camera, radio}));
  EXPECT_NE((std::vector{radio}), (std::vector{Bookmark{"Radio", "https://192.168.4.1"}}));

  const auto b = read_ok<Bookmark>(R"({"url":"http://x","name":"X","icon":"y"})");
  EXPECT_EQ(b, (Bookmark{"X", "http://x"}));
  EXPECT_EQ(json::to_string(b), R"({"name":"X","url":"http://x"})");
  EXPECT_EQ(read_error<Bookmark>(R"({"name":"X"})"), "missing field `url`");
}
