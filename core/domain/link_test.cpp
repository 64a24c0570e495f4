#include "core/domain/link.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tesmir_core::domain::link;
namespace json = tesmir_core::encoding::json;

TEST(SimFaultJson, WritesCommandOnlyWhenPresent) {
  EXPECT_EQ(json::to_string(SimFault{SimFaultKind::CardFull, std::nullopt}), R"({"kind":"card-full"})");
  EXPECT_EQ(json::to_string(SimFault{SimFaultKind::CommandRefused, 2000}), R"({"kind":"command-refused","command":2000})");

  auto null_command = json::from_string<SimFault>(R"({"command":null,"kind":"gimbal-error"})");
  ASSERT_TRUE(null_command) << null_command.error().text();
  EXPECT_EQ(*null_command, (SimFault{SimFaultKind::GimbalError, std::nullopt}));

  auto no_kind = json::from_string<SimFault>(R"({"command":2000})");
  ASSERT_FALSE(no_kind);
  EXPECT_EQ(no_kind.error().message, "missing field `kind`");
  EXPECT_FALSE(json::from_string<SimFault>(R"({"kind":"command-refused","command":65536})"));
}

TEST(SimFaultJson, ListsCompareByKindAndCommand) {
  const std::vector<SimFault> a{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2000}};
  EXPECT_EQ(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2000}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandRefused, 2001}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, 0}, {SimFaultKind::CommandRefused, 2000}}));
  EXPECT_NE(a, (std::vector<SimFault>{{SimFaultKind::CardFull, std::nullopt}}));
}

TEST(LaunchJson, DetailOnlyWhenPresent) {
  EXPECT_EQ(json::to_string(Launch{LaunchStage::Climbing, std::nullopt}), R"({"stage":"climbing"})");
  EXPECT_EQ(json::to_string(Launch{LaunchStage::Failed, "no GPS lock"}), R"({"stage":"failed","detail":"no GPS lock"})");
  auto back = json::from_string<Launch>(R"({"detail":"x","stage":"failed"})");
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, (Launch{LaunchStage::Failed, "x"}));
}

TEST(SceneryHitJson, SignedWholeNumbers) {
  EXPECT_EQ(json::to_string(SceneryHit{-338688000, -701234567}), R"({"latitudeE7":-338688000,"longitudeE7":-701234567})");
  auto back = json::from_string<SceneryHit>(R"({"latitudeE7":-2147483648,"longitudeE7":2147483647})");
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, (SceneryHit{-2147483648, 2147483647}));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":2147483648,"longitudeE7":0})"));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":-2147483649,"longitudeE7":0})"));
  EXPECT_FALSE(json::from_string<SceneryHit>(R"({"latitudeE7":1.5,"longitudeE7":0})"));
}

TEST(SimulationWords, ReadExactly) {
  EXPECT_EQ(json::from_string<SimAutopilot>(R"("px4")"), SimAutopilot::Px4);
  EXPECT_EQ(json::from_string<SimVehicle>(R"("plane")"), SimVehicle::Plane);
  EXPECT_EQ(json::from_string<ArdupilotGimbal>(R"("avt-cm62")"), ArdupilotGimbal::AvtCm62);
  EXPECT_EQ(json::from_string<PayloadProfile>(R"("thermal-tracking")"), PayloadProfile::ThermalTracking);
  EXPECT_EQ(json::from_string<SimFaultKind>(R"("autopilot-holds")"), SimFaultKind::AutopilotHolds);
  EXPECT_FALSE(json::from_string<SimAutopilot>(R"("PX4")"));
  auto plane = json::from_string<SimVehicle>(R"("Plane")");
  ASSERT_FALSE(plane);
  EXPECT_EQ(plane.error().message,
            "unknown variant `Plane`, expected one of `plane`, `multicopter`, `vtol`, `rover`, `boat`, `submarine`, "
            "`airship`, `jet`");
}

namespace {

Simulator plain_simulator() {
  Simulator s;
  s.vehicle = SimVehicle::Multicopter;
  s.latitudeDeg = 47.397742;
  s.longitudeDeg = 8.545594;
  s.altitudeM = 488.0;
  s.headingDeg = 90.0;
  return s;
}

Simulator full_simulator() {
  Simulator s = plain_simulator();
  s.autopilot = SimAutopilot::Px4;
  s.frame = "quadplane-tilt";
  s.speedup = 4;
  s.inAirM = 30.5;
  s.snapshotId = "sn1";
  s.binary = "/opt/sim/arducopter";
  s.allowNetwork = s.wipe = s.withMission = s.traffic = s.camera = s.gimbal = true;
  s.ardupilotGimbal = ArdupilotGimbal::Viewpro;
  s.payloadProfile = PayloadProfile::Integrated;
  s.instance = 2;
  return s;
}

}  // namespace

TEST(LinkKindJson, WritesTypeFirstAndLeavesOutOmittedMembers) {
  struct Case {
    LinkKind kind;
    const char* text;
  };
  const Case cases[] = {
      {UdpListen{"0.0.0.0", 14550}, R"({"type":"udp-listen","host":"0.0.0.0","port":14550})"},
      {Serial{"/dev/ttyACM0", 115200, std::nullopt}, R"({"type":"serial","device":"/dev/ttyACM0","baud":115200})"},
      {Serial{"/dev/ttyUSB0", 57600, UsbId{0x0403, 0x6015, "D30A"}},
       R"({"type":"serial","device":"/dev/ttyUSB0","baud":57600,"usb":{"vendorId":1027,"productId":24597,"serialNumber":"D30A"}})"},
      {Serial{"/dev/ttyUSB1", 57600, UsbId{1, 2, std::nullopt}},
       R"({"type":"serial","device":"/dev/ttyUSB1","baud":57600,"usb":{"vendorId":1,"productId":2}})"},
      {TcpClient{"127.0.0.1", 5760}, R"({"type":"tcp-client","host":"127.0.0.1","port":5760})"},
      {TcpServer{"::", 5761}, R"({"type":"tcp-server","host":"::","port":5761})"},
      {UdpClient{"bridge.local", 14555}, R"({"type":"udp-client","host":"bridge.local","port":14555})"},
      {UdpForward{"127.0.0.1", 14551}, R"({"type":"udp-forward","host":"127.0.0.1","port":14551})"},
      {UsbReceiver{}, R"({"type":"usb-receiver"})"},
      {plain_simulator(),
       R"({"type":"simulator","vehicle":"multicopter","latitudeDeg":47.397742,"longitudeDeg":8.545594,"altitudeM":488.0,"headingDeg":90.0})"},
      {full_simulator(),
       R"({"type":"simulator","vehicle":"multicopter","autopilot":"px4","latitudeDeg":47.397742,"longitudeDeg":8.545594,)"
       R"("altitudeM":488.0,"headingDeg":90.0,"frame":"quadplane-tilt","speedup":4,"inAirM":30.5,"snapshotId":"sn1",)"
       R"("binary":"/opt/sim/arducopter","allowNetwork":true,"wipe":true,"withMission":true,"traffic":true,)"
       R"("camera":true,"gimbal":true,"ardupilotGimbal":"viewpro","payloadProfile":"integrated","instance":2})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json::to_string(c.kind), c.text);
    auto back = json::from_string<LinkKind>(c.text);
    ASSERT_TRUE(back) << c.text << ": " << back.error().text();
    EXPECT_EQ(*back, c.kind) << c.text;
  }
}

TEST(LinkKindJson, ReadsMembersInAnyOrderAndSkipsStrangers) {
  auto receiver = json::from_string<LinkKind>(R"({"type":"usb-receiver","port":14550})");
  ASSERT_TRUE(receiver) << receiver.error().text();
  EXPECT_TRUE(std::holds_alternative<UsbReceiver>(*receiver));

  auto late_type = json::from_string<LinkKind>(R"({"port":5760,"device":"x","host":"h","type":"tcp-client"})");
  ASSERT_TRUE(late_type) << late_type.error().text();
  EXPECT_EQ(*late_type, LinkKind(TcpClient{"h", 5760}));

  // Integers are numbers too for the double members; a missing autopilot is ArduPilot.
  auto sim = json::from_string<LinkKind>(
      R"({"type":"simulator","vehicle":"plane","latitudeDeg":1,"longitudeDeg":-2,"altitudeM":0,"headingDeg":359,"frame":null})");
  ASSERT_TRUE(sim) << sim.error().text();
  const auto& s = std::get<Simulator>(*sim);
  EXPECT_EQ(s.autopilot, SimAutopilot::Ardupilot);
  EXPECT_EQ(s.longitudeDeg, -2.0);
  EXPECT_FALSE(s.frame);
  EXPECT_FALSE(s.camera);
}

TEST(LinkKindJson, RefusesWhatDoesNotFit) {
  struct Case {
    const char* text;
    const char* message;  // empty: any error
  };
  const Case cases[] = {
      {R"({"host":"h","port":1})", "missing field `type`"},
      {R"({"type":"udp","host":"h","port":1})",
       "unknown variant `udp`, expected one of `udp-listen`, `serial`, `tcp-client`, `tcp-server`, `udp-client`, "
       "`udp-forward`, `usb-receiver`, `simulator`"},
      {R"({"type":"udp-listen","port":14550})", "missing field `host`"},
      {R"({"type":"udp-listen","host":"h","port":70000})", ""},
      {R"({"type":"serial","device":"d","baud":-1})", ""},
      {R"({"type":"tcp-server","host":"h","port":1,"port":2})", "duplicate field `port`"},
      {R"({"type":"simulator","vehicle":"plane","latitudeDeg":1,"longitudeDeg":2,"altitudeM":0})",
       "missing field `headingDeg`"},
      {R"({"type":"simulator","vehicle":"Plane","latitudeDeg":1,"longitudeDeg":2,"altitudeM":0,"headingDeg":0})", ""},
      {R"({"type":"simulator","vehicle":"plane","latitudeDeg":1,"longitudeDeg":2,"altitudeM":0,"headingDeg":0,"speedup":256})",
       ""},
      {R"({"type":"serial","device":"d","baud":9600,"usb":{"productId":1}})", "missing field `vendorId`"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<LinkKind>(c.text);
    ASSERT_FALSE(got) << c.text;
    if (*c.message) {
      EXPECT_EQ(got.error().message, c.message) << c.text;
    }
  }
}

TEST(LinkKindEquality, NumbersAndIdentities) {
  Simulator nan = plain_simulator();
  nan.headingDeg = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(LinkKind(nan), LinkKind(nan));
  EXPECT_NE(LinkKind(UdpListen{"h", 1}), LinkKind(UdpForward{"h", 1}));

  const std::vector<UsbId> seen{{0x0403, 0x6015, "A"}, {0x1209, 0x5741, std::nullopt}};
  EXPECT_EQ(seen, (std::vector<UsbId>{{0x0403, 0x6015, "A"}, {0x1209, 0x5741, std::nullopt}}));
  EXPECT_NE(seen, (std::vector<UsbId>{{0x0403, 0x6015, "A"}, {0x1209, 0x5741, ""}}));
  EXPECT_NE(seen, (std::vector<UsbId>{{0x0403, 0x6015, "A"}}));
}

namespace {

using tesmir_core::domain::link_failure::LinkFailure;
using tesmir_core::domain::link_failure::LinkFailureKind;
using tesmir_core::domain::link_failure::LinkOperation;

Link plain_link() {
  Link l;
  l.id = "li0123456789abcdef";
  l.name = "UDP 15010";
  l.kind = UdpListen{"0.0.0.0", 15010};
  l.policy = LinkPolicy::ReadWrite;
  l.topology = Topology::Multi;
  l.status = LinkStatus::Configured;
  l.createdAtUs = 1700000000000000;
  l.version = 1;
  return l;
}

constexpr const char* kPlainText =
    R"({"id":"li0123456789abcdef","name":"UDP 15010","kind":{"type":"udp-listen","host":"0.0.0.0","port":15010},)"
    R"("policy":"read-write","topology":"multi","status":"configured","keepAlive":false,"createdAtUs":1700000000000000,"version":1})";

}  // namespace

TEST(LinkJson, PlainLinkWritesOnlyItsAlwaysMembers) {
  EXPECT_EQ(json::to_string(plain_link()), kPlainText);
  auto back = json::from_string<Link>(kPlainText);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, plain_link());
  EXPECT_EQ(back->carries, LinkCarries::Mavlink);
  EXPECT_TRUE(back->vehicleFilter.empty());
  EXPECT_TRUE(back->faults.empty());
}

TEST(LinkJson, EveryMemberInDeclarationOrder) {
  Link l = plain_link();
  l.kind = full_simulator();
  l.status = LinkStatus::Down;
  l.statusDetail = "127.0.0.1:5760 refused the connection. Nothing is listening there.";
  l.statusError = LinkFailure{LinkFailureKind::Refused, LinkOperation::Connect, 111, "Connection refused (os error 111)"};
  l.vehicleFilter = {"v1", "v2"};
  l.fromLink = "li00000000000000aa";
  l.keepAlive = true;
  l.carries = LinkCarries::Sbs;
  l.launch = Launch{LaunchStage::Failed, "no GPS"};
  l.paused = true;
  l.sceneryHit = SceneryHit{-1, 2};
  l.faults = {{SimFaultKind::CardFull, std::nullopt}, {SimFaultKind::CommandInProgress, 2000}};
  l.version = 18446744073709551615ull;

  const std::string text = json::to_string(l);
  std::vector<std::string> order;
  auto generic = json::parse(text);
  ASSERT_TRUE(generic);
  for (const auto& [key, value] : generic->as_object()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"id", "name", "kind", "policy", "topology", "status", "statusDetail",
                                             "statusError", "vehicleFilter", "fromLink", "keepAlive", "carries",
                                             "launch", "paused", "sceneryHit", "faults", "createdAtUs", "version"}));
  auto back = json::from_string<Link>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, l);

  // The array form of the members in declaration order reads as the object does.
  std::string array = "[";
  bool first = true;
  for (const auto& [key, value] : generic->as_object()) {
    if (!first) array += ',';
    first = false;
    json::write_value(array, value);
  }
  array += ']';
  auto from_array = json::from_string<Link>(array);
  ASSERT_TRUE(from_array) << from_array.error().text();
  EXPECT_EQ(*from_array, l);
}

TEST(LinkJson, ReadsDefaultsNullsAndUnknownMembers) {
  auto text = std::string(kPlainText);
  text.insert(1, R"("statusDetail":null,"statusError":null,"launch":null,"future":{"a":[1]},)");
  auto back = json::from_string<Link>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, plain_link());

  auto without_keep_alive = std::string(kPlainText);
  without_keep_alive.erase(without_keep_alive.find(R"("keepAlive":false,)"), std::string_view(R"("keepAlive":false,)").size());
  auto old = json::from_string<Link>(without_keep_alive);
  ASSERT_TRUE(old) << old.error().text();
  EXPECT_FALSE(old->keepAlive);
}

TEST(LinkJson, RefusesMissingRequiredMembersAndWrongWords) {
  const std::pair<const char*, const char*> removals[] = {
      {R"(,"createdAtUs":1700000000000000)", "missing field `createdAtUs`"},
      {R"(,"version":1)", "missing field `version`"},
      {R"("policy":"read-write",)", "missing field `policy`"},
      {R"("topology":"multi",)", "missing field `topology`"},
      {R"("status":"configured",)", "missing field `status`"},
      {R"(,"kind":{"type":"udp-listen","host":"0.0.0.0","port":15010})", "missing field `kind`"},
  };
  for (const auto& [cut, message] : removals) {
    std::string text = kPlainText;
    auto at = text.find(cut);
    ASSERT_NE(at, std::string::npos) << cut;
    text.erase(at, std::string_view(cut).size());
    auto got = json::from_string<Link>(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error().message, message);
  }

  auto replace = [](std::string_view from, std::string_view to) {
    std::string text = kPlainText;
    text.replace(text.find(from), from.size(), to);
    return json::from_string<Link>(text);
  };
  auto up = replace(R"("status":"configured")", R"("status":"Up")");
  ASSERT_FALSE(up);
  EXPECT_TRUE(up.error().message.starts_with("unknown variant `Up`, expected one of `configured`, `up`"));
  EXPECT_FALSE(replace(R"("version":1)", R"("version":-1)"));
  EXPECT_FALSE(replace(R"("version":1)", R"("version":18446744073709551616)"));
  EXPECT_FALSE(replace(R"("keepAlive":false)", R"("keepAlive":null)"));
  auto twice = replace(R"("version":1)", R"("version":1,"name":"again")");
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "duplicate field `name`");
}

TEST(LinkJson, CarriesAfterKeepAliveWhenNotMavlink) {
  Link l = plain_link();
  l.kind = TcpClient{"127.0.0.1", 30003};
  l.carries = LinkCarries::Sbs;
  l.policy = LinkPolicy::Read;
  const std::string text = json::to_string(l);
  EXPECT_NE(text.find(R"("keepAlive":false,"carries":"sbs","createdAtUs")"), std::string::npos) << text;
  EXPECT_EQ(text.find("paused"), std::string::npos);
}
