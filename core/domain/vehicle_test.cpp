#include "core/domain/vehicle.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain;
using namespace tesmir_core::domain::vehicle;

namespace {

// The 13 required members, in write order.
constexpr std::string_view kRequiredOnly =
    R"({"id":"v1","name":"Alpha","linkId":"li1","peer":"127.0.0.1:14550","systemId":1,"componentIds":[1,191],)"
    R"("autopilot":"Ardupilotmega","vehicleType":"Quadrotor","presence":"online","lastHeartbeatUs":5,)"
    R"("saved":false,"dismissed":false,"version":1})";

Vehicle read_ok(std::string_view text) {
  auto got = json::from_string<Vehicle>(text);
  EXPECT_TRUE(got) << got.error().text();
  return got ? *got : Vehicle{};
}

std::string read_error(std::string_view text) {
  auto got = json::from_string<Vehicle>(text);
  EXPECT_FALSE(got) << text;
  return got ? std::string() : got.error().message;
}

// `kRequiredOnly` with one member's text replaced or added at the end.
std::string with(std::string_view member_text) {
  std::string s(kRequiredOnly);
  s.insert(s.size() - 1, ",");
  s.insert(s.size() - 1, member_text);
  return s;
}

Vehicle everything_set() {
  Vehicle v = read_ok(kRequiredOnly);
  v.aliases = {"prov-1"};
  VehicleConnections c;
  c.reason = "It is the most preferred available one";
  c.commandAvailable = true;
  c.routes.push_back(VehicleRoute{"li1", "p", 1, 1, true, true, true, true, 5, 100, 3, 7, "In use", false});
  v.connections = c;
  v.addedLinks = {"li9"};
  v.uid = "0123";
  v.firmware = "4.5.7";
  v.firmwareCommit = "abcdef12";
  v.armed = true;
  v.mode = "LOITER";
  v.saved = true;
  v.dismissed = true;
  v.hidden = true;
  v.seenInLog = true;
  v.localOnly = true;
  v.labels = {"Survey"};
  v.bookmarks = {Bookmark{"Radio", "http://192.168.4.1"}};
  v.sizeCm = 120;
  v.gripper = gripper::GripperSetup{2, gripper::GripperEnd::Min};
  companion::CompanionComputer cc;
  cc.id = "cc1";
  cc.name = "Pi";
  cc.host = "pi.local";
  cc.componentId = 191;
  v.companions = {cc};
  v.traffic = true;
  v.look = VehicleLook::Boat;
  v.ownModel = OwnModel{"ff", "boat.glb", 10, 180, std::nullopt};
  v.colour = VehicleColour::Teal;
  v.preflight.groupOrder = {"Battery"};
  v.definitions.own = param_definitions::NoSet{};
  v.dialects = dialect::ChosenDialects{{"d1"}};
  v.replay = true;
  v.replayOf = "v0";
  v.replayAtUs = 99;
  v.simEvidence = true;
  v.simulated = false;
  v.version = 7;
  return v;
}

}  // namespace

TEST(Vehicle, RequiredMembersAloneReadWithDefaultsAndWriteBackInOrder) {
  const Vehicle v = read_ok(kRequiredOnly);
  EXPECT_TRUE(v.aliases.empty());
  EXPECT_TRUE(v.addedLinks.empty());
  EXPECT_TRUE(v.labels.empty());
  EXPECT_TRUE(v.bookmarks.empty());
  EXPECT_TRUE(v.companions.empty());
  EXPECT_FALSE(v.armed || v.hidden || v.seenInLog || v.localOnly || v.traffic || v.replay || v.simEvidence);
  EXPECT_FALSE(v.connections || v.uid || v.firmware || v.firmwareCommit || v.mode || v.sizeCm || v.gripper ||
               v.look || v.ownModel || v.colour || v.replayOf || v.replayAtUs || v.simulated);
  EXPECT_EQ(v.preflight, preflight::PreflightSettings{});
  EXPECT_EQ(v.definitions, param_definitions::DefinitionsChoice{});
  EXPECT_TRUE(std::holds_alternative<dialect::AutomaticDialects>(v.dialects));
  EXPECT_EQ(v.componentIds, (std::vector<std::uint8_t>{1, 191}));

  EXPECT_EQ(json::to_string(v),
            R"({"id":"v1","name":"Alpha","aliases":[],"linkId":"li1","peer":"127.0.0.1:14550","systemId":1,)"
            R"("componentIds":[1,191],"autopilot":"Ardupilotmega","vehicleType":"Quadrotor","presence":"online",)"
            R"("lastHeartbeatUs":5,"armed":false,"saved":false,"dismissed":false,"version":1})");
}

TEST(Vehicle, EveryMemberSetWritesInTableOrderAndRoundTrips) {
  const Vehicle v = everything_set();
  const std::string text = json::to_string(v);
  EXPECT_EQ(text,
            R"({"id":"v1","name":"Alpha","aliases":["prov-1"],"connections":{"routes":[{"linkId":"li1","peer":"p",)"
            R"("systemId":1,"priority":1,"reachable":true,"writable":true,"selected":true,"telemetry":true,)"
            R"("lastHeartbeatUs":5,"roundTripUs":100,"lossPerMille":3,"lastReceiveAgeMs":7,"reason":"In use"}],)"
            R"("commandAvailable":true,"reason":"It is the most preferred available one","epoch":0},)"
            R"("addedLinks":["li9"],"linkId":"li1","peer":"127.0.0.1:14550","systemId":1,"componentIds":[1,191],)"
            R"("autopilot":"Ardupilotmega","vehicleType":"Quadrotor","uid":"0123","firmware":"4.5.7",)"
            R"("firmwareCommit":"abcdef12","presence":"online","lastHeartbeatUs":5,"armed":true,"mode":"LOITER",)"
            R"("saved":true,"dismissed":true,"hidden":true,"seenInLog":true,"localOnly":true,"labels":["Survey"],)"
            R"("bookmarks":[{"name":"Radio","url":"http://192.168.4.1"}],"sizeCm":120,)"
            R"("gripper":{"actuator":2,"opensAt":"min"},"companions":[{"id":"cc1","name":"Pi","host":"pi.local",)"
            R"("role":"report","componentId":191}],"traffic":true,"look":"boat",)"
            R"("ownModel":{"file":"ff","name":"boat.glb","bytes":10,"turnDeg":180},"colour":"teal",)"
            R"("preflight":{"groupOrder":["Battery"]},"definitions":{"own":{"type":"none"}},)"
            R"("dialects":{"type":"chosen","ids":["d1"]},"replay":true,"replayOf":"v0","replayAtUs":99,)"
            R"("simEvidence":true,"simulated":false,"version":7})");
  EXPECT_EQ(read_ok(text), v);

  // The generic value lists the members by name.
  const json::Value value = json::to_value(v);
  ASSERT_TRUE(value.is_object());
  const auto& members = value.as_object();
  EXPECT_EQ(members.front().first, "addedLinks");
  EXPECT_EQ(members.back().first, "version");
}

TEST(Vehicle, EmptyChoicesAndSettingsAreLeftOutAndReadBackTheSame) {
  Vehicle v = read_ok(kRequiredOnly);
  v.definitions.ardupilot = param_definitions::AutomaticSet{};
  v.dialects = dialect::AutomaticDialects{};
  v.simulated = true;
  const std::string text = json::to_string(v);
  EXPECT_EQ(text.find("preflight"), std::string::npos);
  EXPECT_EQ(text.find("definitions"), std::string::npos);
  EXPECT_EQ(text.find("dialects"), std::string::npos);
  EXPECT_NE(text.find(R"("simulated":true)"), std::string::npos);
  EXPECT_EQ(read_ok(text), v);

  // A chosen but empty dialect list is a choice and is written.
  v.dialects = dialect::ChosenDialects{};
  EXPECT_NE(json::to_string(v).find(R"("dialects":{"type":"chosen","ids":[]})"), std::string::npos);
}

TEST(Vehicle, ReadingSkipsUnknownMembersAndTakesNullOptionalsAsAbsent) {
  const Vehicle plain = read_ok(kRequiredOnly);
  const Vehicle extra = read_ok(with(R"("heartbeatAgeMs":12,"waitingLinks":[{"id":"x"}])"));
  EXPECT_EQ(extra, plain);
  EXPECT_EQ(json::to_string(extra).find("heartbeatAgeMs"), std::string::npos);
  EXPECT_EQ(read_ok(with(R"("sizeCm":null)")), plain);
  EXPECT_EQ(read_ok(with(R"("connections":null,"colour":null,"simulated":null)")), plain);
}

TEST(Vehicle, RefusesBadInput) {
  struct Case {
    std::string text;
    std::string_view error;
  };
  std::string without_version(kRequiredOnly);
  without_version.replace(without_version.find(R"(,"version":1)"), 12, "");
  const Case cases[] = {
      {without_version, "missing field `version`"},
      {with(R"("name":"Bravo")"), "duplicate field `name`"},
      {with(R"("systemId":256)").replace(std::string(kRequiredOnly).find(R"("systemId":1,)"), 13, ""),
       "invalid value: integer `256`, expected u8"},
      {with(R"("colour":"green")"),
       "unknown variant `green`, expected one of `blue`, `pink`, `teal`, `purple`, `lilac`, `orchid`, `violet`, "
       "`sky`, `magenta`"},
      {with(R"("armed":null)"), "invalid type: null, expected a boolean"},
      {with(R"("sizeCm":1.5)"), "invalid type: floating point `1.5`, expected u32"},
      {with(R"("connections":{"routes":[{"linkId":"l"}],"commandAvailable":true,"reason":"","epoch":0})"),
       "missing field `peer`"},
      {with(R"("dialects":{"type":"some"})"), "unknown variant `some`, expected `automatic` or `chosen`"},
      {R"(["v1","Alpha"])", "invalid type: sequence, expected struct Vehicle"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.text), c.error) << c.text;

  std::string negative(kRequiredOnly);
  negative.replace(negative.find(R"("lastHeartbeatUs":5)"), 19, R"("lastHeartbeatUs":-5)");
  EXPECT_EQ(read_error(negative), "invalid value: integer `-5`, expected u64");
}

TEST(Vehicle, EqualityCoversEveryMember) {
  const Vehicle a = everything_set();
  Vehicle b = a;
  EXPECT_EQ(a, b);
  b.version = 8;
  EXPECT_NE(a, b);
  b = a;
  b.bookmarks.push_back(Bookmark{"Camera", "http://x"});
  EXPECT_NE(a, b);
  b = a;
  b.connections->routes[0].remembered = true;
  EXPECT_NE(a, b);
  b = a;
  b.preflight.groupOrder.clear();
  EXPECT_NE(a, b);
}
