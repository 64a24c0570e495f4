// The records of other areas that a vehicle record carries: their stored forms.

#include <gtest/gtest.h>

#include "core/domain/companion.hpp"
#include "core/domain/dialect.hpp"
#include "core/domain/param_definitions.hpp"
#include "core/domain/preflight.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain;

namespace {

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

TEST(PreflightSettings, MapsAreKeyedByCheckSpellingInCheckOrder) {
  using namespace preflight;
  EXPECT_EQ(json::to_string(PreflightSettings{}), "{}");

  PreflightSettings s;
  s.checks[OwnCheck::Home] = CheckSetting{true, CheckSeverity::Block, 100.0, std::nullopt};
  s.checks[OwnCheck::RcReceiver] = CheckSetting{true, CheckSeverity::Warn, std::nullopt, InputPath::Rc};
  s.plan = ChosenPlan{std::nullopt, 5};
  s.groups[OwnCheck::Finished] = "Launch";
  s.groupOrder = {"Battery", "Plan"};
  const std::string text = json::to_string(s);
  EXPECT_EQ(text,
            R"({"checks":{"rc-receiver":{"on":true,"severity":"warn","input":"rc"},)"
            R"("home":{"on":true,"severity":"block","threshold":100.0}},"plan":{"atUs":5},)"
            R"("groups":{"finished":"Launch"},"groupOrder":["Battery","Plan"]})");
  EXPECT_EQ(read_ok<PreflightSettings>(text), s);

  EXPECT_EQ(read_error<PreflightSettings>(R"({"checks":{"preflight-finished":{"on":true,"severity":"warn"}}})"),
            "unknown variant `preflight-finished`, expected one of `setup`, `restart`, `link`, `rc-receiver`, "
            "`controller`, `plan`, `terrain`, `recording`, `home`, `finished`, `battery-warning`");
  EXPECT_EQ(read_error<PreflightSettings>(R"({"checks":{"link":{"on":true}}})"), "missing field `severity`");
  EXPECT_EQ(read_error<PreflightSettings>(R"({"plan":{"planId":"p"}})"), "missing field `atUs`");
}

TEST(DefinitionsChoice, AutomaticKindsAreLeftOut) {
  using namespace param_definitions;
  EXPECT_EQ(json::to_string(DefinitionsChoice{}), "{}");
  DefinitionsChoice c{SetById{"copter-4.5.7"}, NoSet{}};
  const std::string text = json::to_string(c);
  EXPECT_EQ(text, R"({"ardupilot":{"type":"set","id":"copter-4.5.7"},"own":{"type":"none"}})");
  EXPECT_EQ(read_ok<DefinitionsChoice>(text), c);
  EXPECT_EQ(read_ok<DefinitionsChoice>(R"({"ardupilot":{"id":"x","type":"automatic"}})"), DefinitionsChoice{});
  EXPECT_EQ(read_error<SetChoice>(R"({"type":"set"})"), "missing field `id`");
  EXPECT_EQ(read_error<SetChoice>(R"({"type":"some"})"),
            "unknown variant `some`, expected one of `automatic`, `set`, `none`");
}

TEST(DialectChoice, TagMayStandAnywhere) {
  using namespace dialect;
  EXPECT_EQ(read_ok<DialectChoice>(R"({"ids":["a","b"],"type":"chosen"})"),
            (DialectChoice{ChosenDialects{{"a", "b"}}}));
  EXPECT_EQ(json::to_string(DialectChoice{}), R"({"type":"automatic"})");
  EXPECT_EQ(read_error<DialectChoice>(R"({"type":"chosen"})"), "missing field `ids`");
}

TEST(CompanionComputer, PlainComputerWritesOnlyItsRequiredMembers) {
  using namespace companion;
  const auto c = read_ok<CompanionComputer>(R"({"id":"cc1","name":"Pi","host":"pi.local","componentId":191})");
  EXPECT_EQ(c.role, CompanionRole::Report);
  EXPECT_FALSE(c.key);
  EXPECT_EQ(json::to_string(c), R"({"id":"cc1","name":"Pi","host":"pi.local","role":"report","componentId":191})");
  EXPECT_EQ(read_error<CompanionComputer>(R"({"id":"cc1","name":"Pi","host":"h"})"), "missing field `componentId`");
  EXPECT_EQ(read_error<CompanionComputer>(R"({"id":"cc1","name":"Pi","host":"h","componentId":191,"port":65536})"),
            "invalid value: integer `65536`, expected u16");
}

TEST(CompanionComputer, CheckedGatewayRoundTrips) {
  using namespace companion;
  CompanionComputer c;
  c.connectivity = VehicleConnectivity{CellularVideoPolicy::LowData};
  c.id = "cc2";
  c.name = "Gateway";
  c.host = "10.0.0.2";
  c.user = "pi";
  c.port = 2222;
  c.otherHosts = {"gw.local"};
  c.through = "cc1";
  c.role = CompanionRole::Forward;
  c.componentId = 192;
  c.key = true;
  CompanionCheck check;
  check.state = CheckState::Failed;
  check.atUs = 10;
  check.problemKind = CheckProblem::HostKey;
  check.clock = CompanionClock{-250, 20, true, std::nullopt, "chrony"};
  check.reportsAs = 193;
  CompanionNetwork net;
  net.wifi = {WifiNetwork{"w1", "field", true, false}};
  net.connectivity = "full";
  net.checkUri = "http://check";
  net.connections = {NetworkConnection{"n1", "lte", "gsm", std::nullopt, "none", "none"}};
  net.preference = NetworkPreference{"w1", "n1"};
  check.network = net;
  companion_cameras::CompanionCameras cams;
  companion_cameras::CompanionCameraPath path;
  path.name = "cam";
  path.source = "rpiCamera";
  path.settings = companion_cameras::PictureSettings{1536, 864, 50, "2304:1296:10:P", 50, 2000000};
  path.ready = true;
  cams.paths = {path};
  cams.watchdog.restarts = {companion_cameras::WatchdogRestart{3, "cam"}};
  cams.applied = companion_cameras::PictureApplied{"cam", companion_cameras::PictureOutcome::RolledBack, "cam", {}};
  check.cameras = cams;
  c.check = check;

  const std::string text = json::to_string(c);
  EXPECT_NE(text.find(R"("connections":[{"id":"n1","name":"lte","kind":"gsm","device":null,)"), std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("watchdog":{"restarts":[{"atUs":3,"path":"cam"}]})"), std::string::npos) << text;
  EXPECT_EQ(read_ok<CompanionComputer>(text), c);

  const auto empty = read_ok<companion_cameras::CompanionCameras>("{}");
  EXPECT_EQ(json::to_string(empty), R"({"paths":[],"watchdog":{}})");
}
