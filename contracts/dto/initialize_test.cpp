#include "contracts/dto/initialize.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::initialize;
using tesmir_contracts::version::ReleaseStage;

constexpr const char* kKinds =
    "one of `operator-ui`, `operator-cli`, `shell`, `agent`, `third-party`, `exporter`, `remote-operator`, "
    "`plugin`, `network-ui`";

std::string value_text(const json::Value& v) {
  std::string out;
  json::write_value(out, v);
  return out;
}

const json::Value& definition(const json::Value& schema, std::string_view name) {
  const json::Value* d = schema.find("definitions")->find(name);
  EXPECT_NE(d, nullptr) << name;
  static const json::Value none;
  return d ? *d : none;
}

TEST(InitializeParams, CapabilitiesWithOnlyTheProtocolTakeTheirDefaults) {
  auto p = json::from_string<InitializeParams>(
      R"({"capabilities":{"protocolVersion":1},"clientInfo":{"name":"tesmir-cli","version":"0.20.0","kind":"operator-cli"},"extra":1})");
  ASSERT_TRUE(p) << p.error().text();
  InitializeParams want;
  want.clientInfo = {"tesmir-cli", "0.20.0", ClientKind::OperatorCli};
  want.capabilities.protocolVersion = 1;
  EXPECT_EQ(*p, want);
}

TEST(InitializeParams, ReadsEveryMemberAndTheArrayForm) {
  auto p = json::from_string<InitializeParams>(
      R"({"clientInfo":{"name":"tesmir-web","version":"1.0.0","kind":"operator-ui"},)"
      R"("capabilities":{"protocolVersion":2,"missionReadFloatBits":true,"supportedProtocols":[2,1,0],)"
      R"("binaryChannels":true,"approvals":true,"optOutNotifications":["tray/menuChanged"],"markerShapes":true,)"
      R"("replayStepMarks":true,"shellCommands":true}})");
  ASSERT_TRUE(p) << p.error().text();
  const ClientCapabilities& c = p->capabilities;
  EXPECT_EQ(c.protocolVersion, 2u);
  EXPECT_EQ(c.supportedProtocols, (std::vector<std::uint32_t>{2, 1, 0}));
  EXPECT_EQ(c.optOutNotifications, std::vector<std::string>{"tray/menuChanged"});
  EXPECT_TRUE(c.missionReadFloatBits && c.binaryChannels && c.approvals && c.markerShapes && c.replayStepMarks &&
              c.shellCommands);
  // Written and read back, and read again from the positional form.
  auto back = json::from_string<InitializeParams>(json::to_string(*p));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *p);
  auto arr = json::from_string<InitializeParams>(R"([["tesmir-web","1.0.0","operator-ui"],[1]])");
  ASSERT_TRUE(arr) << arr.error().text();
  EXPECT_EQ(arr->clientInfo.kind, ClientKind::OperatorUi);
  EXPECT_EQ(arr->capabilities.protocolVersion, 1u);
}

TEST(InitializeParams, ReadingFailures) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {R"({"clientInfo":{"name":"a","version":"1.0.0","kind":"agent"},"capabilities":{}})",
       "missing field `protocolVersion`"},
      {R"({"capabilities":{"protocolVersion":1}})", "missing field `clientInfo`"},
      {R"({"clientInfo":{"name":"a","kind":"agent"},"capabilities":{"protocolVersion":1}})",
       "missing field `version`"},
      {R"({"clientInfo":{"name":"a","version":"1.0.0","kind":"OPERATOR-UI"},"capabilities":{"protocolVersion":1}})",
       std::string("unknown variant `OPERATOR-UI`, expected ") + kKinds},
      {R"({"clientInfo":{"name":"a","version":"1.0.0","kind":"browser"},"capabilities":{"protocolVersion":1}})",
       std::string("unknown variant `browser`, expected ") + kKinds},
      {R"({"clientInfo":{"name":"a","version":"1.0.0","kind":"agent"},"capabilities":{"protocolVersion":-1}})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"clientInfo":{"name":"a","version":"1.0.0","kind":"agent"},"capabilities":{"protocolVersion":1,"approvals":null}})",
       "invalid type: null, expected a boolean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = json::parse(c.text);
    ASSERT_TRUE(v);
    auto p = json::from_value<InitializeParams>(*v);
    ASSERT_FALSE(p);
    EXPECT_EQ(p.error().message, c.error);
  }
  auto dup = json::from_string<ClientInfo>(R"({"name":"a","name":"b","version":"1.0.0","kind":"agent"})");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().message, "duplicate field `name`");
  auto cap = json::from_string<Capability>(R"("Read")");
  ASSERT_FALSE(cap);
  EXPECT_EQ(cap.error().message,
            "unknown variant `Read`, expected one of `read`, `control`, `config`, `approve`, `location`, `terminal`");
}

TEST(ClientCapabilities, WritesTheFlagsAlwaysWrittenAndLeavesOutTheRest) {
  ClientCapabilities c;
  c.protocolVersion = 1;
  EXPECT_EQ(json::to_string(c),
            R"({"protocolVersion":1,"binaryChannels":false,"approvals":false,"markerShapes":false,)"
            R"("replayStepMarks":false,"shellCommands":false})");
  c.missionReadFloatBits = true;
  c.supportedProtocols = {1};
  c.optOutNotifications = {"x/y"};
  EXPECT_EQ(json::to_string(c),
            R"({"protocolVersion":1,"missionReadFloatBits":true,"supportedProtocols":[1],"binaryChannels":false,)"
            R"("approvals":false,"optOutNotifications":["x/y"],"markerShapes":false,"replayStepMarks":false,)"
            R"("shellCommands":false})");
}

TEST(InitializeResult, WritesTheValuesThisDaemonAlwaysSends) {
  InitializeResult r;
  r.daemonVersion = "0.20.0";
  r.capabilities.video = true;
  r.capabilities.runsIn = RunsIn::Browser;
  r.clientId = "c0123456789abcdef";
  r.granted = {Capability::Read, Capability::Terminal};
  EXPECT_EQ(json::to_string(r),
            R"({"daemonVersion":"0.20.0","protocolVersion":1,"minClientVersion":"0.1.0","capabilities":{)"
            R"("video":true,"mcp":false,"missionReadFloatBits":true,"runsIn":"browser","simulator":false,)"
            R"("unusedControls":true,"terms":true,"surveyPlanning":true,"terrainPolygons":true,"markerShapes":true,)"
            R"("rawMissionNumbers":true},"clientId":"c0123456789abcdef","granted":["read","terminal"],)"
            R"("releaseStage":"flight"})");
  EXPECT_EQ(r.releaseStage, ReleaseStage::Flight);
}

TEST(DaemonCapabilities, MissionReadFloatBitsIsLeftOutOnlyWhenFalse) {
  DaemonCapabilities d;
  d.missionReadFloatBits = false;
  EXPECT_EQ(json::to_string(d).find("missionReadFloatBits"), std::string::npos);
  d.missionReadFloatBits = true;
  EXPECT_NE(json::to_string(d).find(R"("mcp":false,"missionReadFloatBits":true,"runsIn")"), std::string::npos);
}

TEST(InitializeSchemas, PublishDescriptionsRequiredMembersAndDefaults) {
  const json::Value s = json::schema<InitializeParams>();
  EXPECT_EQ(s.find("title")->as_string(), "InitializeParams");
  EXPECT_EQ(s.find("description")->as_string(), "Parameters of `initialize`.");
  EXPECT_EQ(value_text(*s.find("required")), R"(["clientInfo","capabilities"])");

  const json::Value& info = definition(s, "ClientInfo");
  EXPECT_EQ(info.find("description")->as_string(), "Who is connecting.");
  EXPECT_EQ(value_text(*info.find("required")), R"(["name","version","kind"])");
  const json::Value& info_props = *info.find("properties");
  EXPECT_EQ(info_props.find("name")->find("description")->as_string(),
            "A stable name, for example `tesmir-web` or the MCP client's own name.");
  EXPECT_EQ(info_props.find("version")->find("description")->as_string(), "The client's semantic version.");

  const json::Value& caps = definition(s, "ClientCapabilities");
  EXPECT_EQ(caps.find("description")->as_string(), "What the client supports.");
  EXPECT_EQ(value_text(*caps.find("required")), R"(["protocolVersion"])");
  const json::Value& props = *caps.find("properties");
  for (const char* flag : {"binaryChannels", "approvals", "markerShapes", "replayStepMarks", "shellCommands"}) {
    ASSERT_NE(props.find(flag)->find("default"), nullptr) << flag;
    EXPECT_EQ(*props.find(flag)->find("default"), json::Value(false)) << flag;
  }
  for (const char* left_out : {"missionReadFloatBits", "supportedProtocols", "optOutNotifications"})
    EXPECT_EQ(props.find(left_out)->find("default"), nullptr) << left_out;
  EXPECT_EQ(props.find("binaryChannels")->find("description")->as_string(),
            "Whether the client accepts binary frames on the same connection.");
  EXPECT_EQ(props.find("approvals")->find("description")->as_string(),
            "Whether the client can show approval prompts.");
  EXPECT_EQ(props.find("optOutNotifications")->find("description")->as_string(),
            "Notification methods the client does not render.");

  const json::Value& kind = definition(s, "ClientKind");
  EXPECT_EQ(kind.find("description")->as_string(), "What a client declares itself to be.");
  // Every word is listed; the described ones carry their own description.
  std::string all = value_text(*kind.find("oneOf"));
  for (const char* word : {"operator-ui", "operator-cli", "shell", "agent", "third-party", "exporter",
                           "remote-operator", "plugin", "network-ui"})
    EXPECT_NE(all.find(std::string("\"") + word + "\""), std::string::npos) << word;
  EXPECT_NE(all.find("A plugin the daemon runs, never a socket client."), std::string::npos);
}

TEST(InitializeSchemas, EnumerationsCarryTheirDescriptions) {
  const json::Value cap = json::schema<Capability>();
  EXPECT_EQ(cap.find("description")->as_string(), "What a client may do.");
  const auto& alts = cap.find("oneOf")->as_array();
  ASSERT_EQ(alts.size(), 3u);
  EXPECT_EQ(value_text(*alts[0].find("enum")), R"(["read","control","config","approve"])");
  EXPECT_EQ(value_text(*alts[1].find("enum")), R"(["location"])");
  EXPECT_EQ(value_text(*alts[2].find("enum")), R"(["terminal"])");

  const json::Value runs = json::schema<RunsIn>();
  EXPECT_EQ(runs.find("description")->as_string(), "Where a daemon runs");
  const auto& r = runs.find("oneOf")->as_array();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].find("description")->as_string(), "The installed program.");
  EXPECT_EQ(r[1].find("description")->as_string(),
            "A reduced daemon in the page's own Web Worker, for simulation only.");
}

}  // namespace
