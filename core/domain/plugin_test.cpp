#include "core/domain/plugin.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

namespace {

using namespace tesmir_core::domain::plugin;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;
namespace json = tesmir_core::encoding::json;

// The nine members a stored plugin cannot do without.
constexpr const char* kRequired =
    R"({"id":"spray","name":"Spray","version":"1.0.0","path":"/p/spray","wasm":"spray.wasm",)"
    R"("capabilities":["read"],"status":"running","panels":[],"revision":3})";

TEST(PluginRecord, RequiredMembersOnly) {
  auto p = json::from_string<Plugin>(kRequired);
  ASSERT_TRUE(p.has_value()) << p.error().text();
  EXPECT_FALSE(p->description || p->script || p->dialect || p->writtenBy || p->origin || p->detail);
  EXPECT_EQ(p->abi, 1u);
  EXPECT_EQ(p->subscribe, Subscriptions{});
  EXPECT_TRUE(p->sends.empty() && p->commands.empty() && p->waiting.empty() && p->hosts.empty() &&
              p->checks.empty());
  EXPECT_TRUE(p->enabled);
  EXPECT_FALSE(p->included || p->trafficSource);
  EXPECT_FALSE(p->checksBlock.has_value());
  EXPECT_EQ(json::to_string(*p),
            R"({"id":"spray","name":"Spray","version":"1.0.0","path":"/p/spray","wasm":"spray.wasm",)"
            R"("capabilities":["read"],"abi":1,"subscribe":{},"sends":[],"commands":[],"status":"running",)"
            R"("panels":[],"revision":3})");
}

TEST(PluginRecord, EachRequiredMemberIsRequired) {
  for (const char* name : {"id", "name", "version", "path", "wasm", "capabilities", "status", "panels", "revision"}) {
    auto value = json::parse(kRequired);
    ASSERT_TRUE(value.has_value());
    auto& members = value->as_object();
    std::erase_if(members, [&](const auto& m) { return m.first == name; });
    auto p = json::from_value<Plugin>(*value);
    ASSERT_FALSE(p.has_value()) << name;
    EXPECT_EQ(p.error().message, std::string("missing field `") + name + "`");
  }
}

TEST(PluginRecord, FlagsAreWrittenOnlyAwayFromTheirDefaults) {
  auto p = json::from_string<Plugin>(kRequired);
  ASSERT_TRUE(p.has_value());
  p->enabled = false;
  p->included = true;
  p->trafficSource = true;
  p->checksBlock = false;
  EXPECT_EQ(json::to_string(*p),
            R"({"id":"spray","name":"Spray","version":"1.0.0","path":"/p/spray","wasm":"spray.wasm",)"
            R"("capabilities":["read"],"abi":1,"subscribe":{},"sends":[],"commands":[],"status":"running",)"
            R"("panels":[],"revision":3,"enabled":false,"included":true,"trafficSource":true,"checksBlock":false})");
  auto back = json::from_string<Plugin>(json::to_string(*p));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, *p);
}

TEST(PluginRecord, EveryMemberRoundTrips) {
  const char* text =
      R"({"id":"wind","name":"Wind","version":"2.1","description":"Wind checks","path":"/p/wind","wasm":"",)"
      R"("script":"main.ts","dialect":"wind.xml","capabilities":["read","control"],"abi":2,)"
      R"("subscribe":{"items":{"to":["battery.*"],"cadenceMs":1000},"messages":{"to":["GLOBAL_POSITION_INT"],)"
      R"("cadenceMs":200},"frames":{"to":[12920],"cadenceMs":100},"tickMs":500},"sends":["COMMAND_LONG"],)"
      R"("commands":[{"name":"photo","title":"Take a photo","description":"","parameters":"{\"type\":\"object\"}",)"
      R"("risk":"confirm","shortcut":"Alt+C"}],"writtenBy":{"agent":"Tesmir agent","threadId":"th1"},)"
      R"("waiting":["terminal"],"origin":{"type":"shared","sharedBy":"ana@example.com","token":"tok"},)"
      R"("status":"failed","detail":"It trapped.","panels":[{"id":"main","title":"Wind","widgets":)"
      R"([{"type":"value","item":"wind.speed","label":"Wind"}],"tab":true}],"revision":9,"enabled":false,)"
      R"("included":true,"hosts":["api.example.com"],"trafficSource":true,"checks":[{"id":"wind",)"
      R"("title":"Wind under 8 m/s","severity":"block","staleMs":60000}],"checksBlock":true})";
  EXPECT_EQ(rewrite<Plugin>(text), text);
}

TEST(PluginRecord, PartsReadAndWrite) {
  const JsonCase cases[] = {
      {"unknown member skipped",
       rewrite<Plugin>,
       R"({"id":"spray","clientId":"c1","name":"Spray","version":"1.0.0","path":"/p/spray","wasm":"spray.wasm",)"
       R"("capabilities":["read"],"status":"running","panels":[],"revision":3})",
       R"({"id":"spray","name":"Spray","version":"1.0.0","path":"/p/spray","wasm":"spray.wasm",)"
       R"("capabilities":["read"],"abi":1,"subscribe":{},"sends":[],"commands":[],"status":"running",)"
       R"("panels":[],"revision":3})"},
      {"unknown status",
       rewrite_from_value<Plugin>,
       R"({"id":"s","name":"S","version":"1","path":"/","wasm":"","capabilities":[],"status":"paused",)"
       R"("panels":[],"revision":1})",
       "error: unknown variant `paused`, expected one of `starting`, `running`, `failed`, `off`"},
      {"unknown capability",
       rewrite_from_value<Plugin>,
       R"({"id":"s","name":"S","version":"1","path":"/","wasm":"","capabilities":["fly"],"status":"off",)"
       R"("panels":[],"revision":1})",
       "error: unknown variant `fly`, expected one of `read`, `control`, `config`, `approve`, `location`, "
       "`terminal`"},
      {"synced origin", rewrite<PluginOrigin>, R"({"digest":"ab12","type":"synced"})",
       R"({"type":"synced","digest":"ab12"})"},
      {"shared origin without token",
       rewrite_from_value<PluginOrigin>,
       R"({"type":"shared","sharedBy":"ana"})",
       "error: missing field `token`"},
      {"origin without type", rewrite_from_value<PluginOrigin>, R"({"digest":"ab12"})",
       "error: missing field `type`"},
      {"origin of an unknown type",
       rewrite_from_value<PluginOrigin>,
       R"({"type":"mailed","digest":"ab12"})",
       "error: unknown variant `mailed`, expected `synced` or `shared`"},
      {"written by without thread", rewrite<WrittenBy>, R"({"agent":"Claude Code"})", nullptr},
      {"command without description",
       rewrite<DeclaredCommand>,
       R"({"name":"photo","title":"Take a photo","risk":"none"})",
       R"({"name":"photo","title":"Take a photo","description":"","risk":"none"})"},
      {"command with an unknown risk",
       rewrite_from_value<DeclaredCommand>,
       R"({"name":"photo","title":"Take a photo","risk":"low"})",
       "error: unknown variant `low`, expected one of `none`, `confirm`, `dangerous`"},
      {"check without staleness",
       rewrite_from_value<DeclaredCheck>,
       R"({"id":"wind","title":"Wind under 8 m/s","severity":"warn"})",
       "error: missing field `staleMs`"},
      {"subscription without cadence",
       rewrite_from_value<Subscriptions>,
       R"({"items":{"to":["a"]}})",
       "error: missing field `cadenceMs`"},
      {"frames are message ids",
       rewrite_from_value<Subscriptions>,
       R"({"frames":{"to":["HEARTBEAT"],"cadenceMs":1}})",
       "error: invalid type: string \"HEARTBEAT\", expected u32"},
      {"published plugin", rewrite<PublishedPlugin>,
       R"({"id":"s","name":"S","version":"1","digest":"d","capabilities":["read","terminal"],"atUs":5})", nullptr},
      {"published plugin removed", rewrite<PublishedPlugin>,
       R"({"id":"s","name":"S","version":"1","digest":"d","capabilities":[],"atUs":5,"removed":true})", nullptr},
      {"published plugin not removed", rewrite<PublishedPlugin>,
       R"({"id":"s","name":"S","version":"1","digest":"d","capabilities":[],"atUs":5,"removed":false})",
       R"({"id":"s","name":"S","version":"1","digest":"d","capabilities":[],"atUs":5})"},
      {"published plugin without digest",
       rewrite_from_value<PublishedPlugin>,
       R"({"id":"s","name":"S","version":"1","capabilities":[],"atUs":5})",
       "error: missing field `digest`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

TEST(PluginWidgets, ReadAndWrite) {
  const JsonCase cases[] = {
      {"note", rewrite<Widget>, R"({"type":"text","text":"Hold on","heading":false})",
       R"({"type":"text","text":"Hold on"})"},
      {"heading", rewrite<Widget>, R"({"type":"text","text":"Wind","heading":true})", nullptr},
      {"value with tone and help", rewrite<Widget>,
       R"({"type":"value","item":"wind.speed","label":"Wind","tone":"warning","help":"From the anemometer"})",
       nullptr},
      {"gauge without warnings", rewrite<Widget>,
       R"({"type":"gauge","item":"tank","label":"Tank","min":0.0,"max":10.5})", nullptr},
      {"gauge with warnings", rewrite<Widget>,
       R"({"type":"gauge","item":"tank","label":"Tank","min":0.0,"max":10.0,"warnBelow":1.5,"warnAbove":9.0})",
       nullptr},
      {"gauge without max", rewrite_from_value<Widget>, R"({"type":"gauge","item":"tank","label":"Tank","min":0})",
       "error: missing field `max`"},
      {"chart", rewrite<Widget>, R"({"type":"chart","item":"alt","label":"Altitude","windowS":60})", nullptr},
      {"table", rewrite<Widget>, R"({"type":"table","item":"rows","label":"Log","columns":["When","What"]})",
       nullptr},
      {"display without fractions", rewrite<Widget>, R"({"type":"display","item":"clock","label":"Time"})",
       nullptr},
      {"display with fractions", rewrite<Widget>,
       R"({"type":"display","item":"clock","label":"Time","fractions":true})", nullptr},
      {"button with params", rewrite<Widget>,
       R"({"type":"button","label":"Snooze","command":"snooze","params":"{\"minutes\":5}"})", nullptr},
      {"time input", rewrite<Widget>, R"({"type":"time-input","label":"Alarm","command":"alarm","tone":"muted"})",
       nullptr},
      {"extra member dropped", rewrite<Widget>, R"({"type":"chart","item":"a","label":"A","windowS":5,"colour":1})",
       R"({"type":"chart","item":"a","label":"A","windowS":5})"},
      {"unknown type", rewrite_from_value<Widget>, R"({"type":"map","item":"a"})",
       "error: unknown variant `map`, expected one of `text`, `value`, `gauge`, `chart`, `table`, `display`, "
       "`button`, `time-input`"},
      {"no type", rewrite_from_value<Widget>, R"({"text":"a"})", "error: missing field `type`"},
      {"unknown tone", rewrite_from_value<Widget>, R"({"type":"text","text":"a","tone":"loud"})",
       "error: unknown variant `loud`, expected `muted` or `warning`"},
      {"panel", rewrite<Panel>, R"({"id":"p","title":"P","widgets":[],"tab":false,"vehicle":true})",
       R"({"id":"p","title":"P","widgets":[],"vehicle":true})"},
      {"panel without widgets", rewrite_from_value<Panel>, R"({"id":"p","title":"P"})",
       "error: missing field `widgets`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

}  // namespace
