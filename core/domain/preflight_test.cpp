#include "core/domain/preflight.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cmath>
#include <limits>

#include "core/domain/record_json_test_util.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::preflight;
using tesmir_core::domain::checklist::Step;
using tesmir_core::domain::setup::SetupRow;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;

namespace {

TEST(CheckRefJson, WritesAndReadsBack) {
  const std::pair<CheckRef, const char*> table[] = {
      {CheckRef{"tesmir:plan", "Plan", CheckStatus::Fail, std::nullopt},
       R"({"id":"tesmir:plan","title":"Plan","status":"fail"})"},
      {CheckRef{"checklist:props", "Props (Spotter)", CheckStatus::ToDo, "not ticked"},
       R"j({"id":"checklist:props","title":"Props (Spotter)","status":"to-do","detail":"not ticked"})j"},
      {CheckRef{"vehicle:gps", "", CheckStatus::Waiting, ""},
       R"({"id":"vehicle:gps","title":"","status":"waiting","detail":""})"},
  };
  for (const auto& [ref, text] : table) {
    EXPECT_EQ(json::to_string(ref), text);
    auto back = json::from_string<CheckRef>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, ref);
  }
}

TEST(CheckRefJson, ReadingRules) {
  auto null_detail = json::from_string<CheckRef>(R"({"status":"pass","detail":null,"x":1,"title":"t","id":"i"})");
  ASSERT_TRUE(null_detail) << null_detail.error().text();
  EXPECT_EQ(*null_detail, (CheckRef{"i", "t", CheckStatus::Pass, std::nullopt}));

  const std::pair<const char*, const char*> failures[] = {
      {R"({"id":"i","status":"pass"})", "missing field `title`"},
      {R"({"id":"i","title":"t","status":"todo"})", "unknown variant `todo`"},
      {R"({"id":"i","title":"t","status":"pass","status":"fail"})", "duplicate field `status`"},
  };
  for (auto [text, message] : failures) {
    auto got = json::from_string<CheckRef>(text);
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().message.find(message), std::string::npos) << got.error().message;
  }
}

TEST(CheckJson, Records) {
  const JsonCase cases[] = {
      {"bare check", rewrite<Check>,
       R"({"id":"tesmir:plan","source":"tesmir","title":"Plan on the vehicle","severity":"block","status":"fail"})",
       nullptr},
      {"whole check", rewrite<Check>,
       R"({"id":"plugin:p1:wind","source":"plugin","title":"Wind","group":"Weather","severity":"warn",)"
       R"("when":"launch","status":"to-do","detail":"gusts","fix":{"type":"plugin","pluginId":"p1"},)"
       R"("plugin":{"id":"p1","name":"Weather","heldBack":true}})",
       nullptr},
      {"plugin not held back", rewrite<CheckPlugin>, R"({"id":"p1","name":"W","heldBack":false})",
       R"({"id":"p1","name":"W"})"},
      {"check without severity", rewrite<Check>, R"({"id":"x","source":"tesmir","title":"","status":"pass"})",
       "error: missing field `severity`"},
      {"unknown source", rewrite<Check>,
       R"({"id":"x","source":"agent","title":"","severity":"warn","status":"pass"})",
       "error: unknown variant `agent`, expected one of `vehicle`, `tesmir`, `checklist`, `plugin`"},
      {"fix plans with more members", rewrite<CheckFix>, R"({"planId":"p1","type":"plans"})",
       R"({"type":"plans"})"},
      {"fix plan without planId", rewrite<CheckFix>, R"({"type":"plan"})",
       "error: missing field `planId`"},
      {"fix parameter given an integer", rewrite<CheckFix>, R"({"value":1,"name":"ARMING_CHECK","type":"parameter"})",
       R"({"type":"parameter","name":"ARMING_CHECK","value":1.0})"},
      {"fix setup", rewrite<CheckFix>, R"({"type":"setup","row":"restart"})", nullptr},
      {"fix of an unknown kind", rewrite<CheckFix>, R"({"type":"wiki"})",
       "error: unknown variant `wiki`, expected one of `setup`, `plan`, `plans`, `mission`, `controllers`, `cameras`, "
       "`restart`, `messages`, `connections`, `plugin`, `home`, `parameter`"},
      {"override by operator", rewrite<PreflightOverride>, R"({"by":"operator"})", nullptr},
      {"override by approval", rewrite<PreflightOverride>, R"({"approvalId":"ap1","by":"approval"})",
       R"({"by":"approval","approvalId":"ap1"})"},
      {"override of an unknown kind", rewrite<PreflightOverride>, R"({"by":"agent"})",
       "error: unknown variant `agent`, expected `operator` or `approval`"},
      {"approval without its id", rewrite<PreflightOverride>, R"({"by":"approval"})",
       "error: missing field `approvalId`"},
  };
  check_cases(cases);
}

TEST(CheckRefs, ToRefNamesThePlugin) {
  Check c{.id = "tesmir:link", .source = CheckSource::Tesmir, .title = "Link", .group = "Link",
          .severity = CheckSeverity::Block, .when = CheckWhen::Launch, .status = CheckStatus::Fail,
          .detail = "no signal", .fix = ConnectionsFix{}};
  EXPECT_EQ(c.to_ref(), (CheckRef{"tesmir:link", "Link", CheckStatus::Fail, "no signal"}));
  c.source = CheckSource::Checklist;  // the plugin, not the source, decides
  c.detail.reset();
  c.plugin = CheckPlugin{"p1", "Weather", false};
  EXPECT_EQ(c.to_ref(), (CheckRef{"tesmir:link", "Link (Weather)", CheckStatus::Fail, std::nullopt}));
}

Check check(std::string id, CheckSource source, CheckSeverity severity, CheckStatus status) {
  return Check{.id = std::move(id), .source = source, .title = "T", .severity = severity, .status = status};
}

TEST(PreflightBoard, Gating) {
  Preflight board{.vehicleId = "v1"};
  EXPECT_TRUE(board.gating().empty());
  const auto B = CheckSeverity::Block;
  const auto W = CheckSeverity::Warn;
  board.checks = {
      check("vehicle:gps", CheckSource::Vehicle, B, CheckStatus::Fail),
      check("tesmir:plan", CheckSource::Tesmir, B, CheckStatus::Fail),
      check("tesmir:link", CheckSource::Tesmir, B, CheckStatus::Pass),
      check("checklist:a", CheckSource::Checklist, B, CheckStatus::ToDo),
      check("checklist:b", CheckSource::Checklist, W, CheckStatus::Fail),
      check("plugin:p:x", CheckSource::Plugin, B, CheckStatus::Unknown),
      check("tesmir:terrain", CheckSource::Tesmir, B, CheckStatus::Waiting),
  };
  board.checks[5].plugin = CheckPlugin{"p", "Pal", false};
  board.evaluating = false;  // takes no part
  std::vector<std::string> ids;
  for (const auto& ref : board.gating()) ids.push_back(ref.id + "|" + ref.title);
  EXPECT_EQ(ids, (std::vector<std::string>{"tesmir:plan|T", "checklist:a|T", "plugin:p:x|T (Pal)", "tesmir:terrain|T"}));

  for (auto& c : board.checks) c.status = CheckStatus::Pass;
  EXPECT_TRUE(board.gating().empty());
}

TEST(PreflightBoard, SameAsIgnoresOnlyTimeAndVersion) {
  Preflight a{.vehicleId = "v1", .checks = {check("tesmir:plan", CheckSource::Tesmir, CheckSeverity::Warn,
                                                  CheckStatus::Fail)}};
  a.offers = {ParamOffer{"s1", "BATT_ARM_VOLT", 15, 14, false, std::nullopt}};
  Preflight b = a;
  b.updatedAtUs = 99;
  b.version = 7;
  EXPECT_TRUE(a.same_as(b));

  const std::vector<void (*)(Preflight&)> changes = {
      [](Preflight& p) { p.checks[0].detail = "new"; },
      [](Preflight& p) { p.evaluating = false; },
      [](Preflight& p) { p.vehicleId = "v2"; },
      [](Preflight& p) { p.planId = "pl1"; },
      [](Preflight& p) { p.settings.groupOrder = {"Plan"}; },
      [](Preflight& p) { p.checklist = tesmir_core::domain::checklist::Checklist{.vehicleId = "v1"}; },
      [](Preflight& p) { p.flownSince = {"s1"}; },
      [](Preflight& p) { p.offers[0].current.reset(); },
      [](Preflight& p) { p.checks[0].fix = ParameterFix{"X", 1}; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    Preflight c = a;
    changes[i](c);
    EXPECT_FALSE(a.same_as(c)) << i;
  }
  // An offer whose value is not a number equals nothing, itself included.
  Preflight nan = a;
  nan.offers[0].value = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(nan.same_as(nan));
}

TEST(PreflightBoard, Json) {
  const JsonCase cases[] = {
      {"plain board", rewrite<Preflight>,
       R"({"vehicleId":"v1","checks":[],"settings":{},"evaluating":true,"updatedAtUs":1,"version":1})", nullptr},
      {"settings missing", rewrite<Preflight>,
       R"({"vehicleId":"v1","checks":[],"evaluating":false,"updatedAtUs":1,"version":1,"later":0})",
       R"({"vehicleId":"v1","checks":[],"settings":{},"evaluating":false,"updatedAtUs":1,"version":1})"},
      {"whole board", rewrite<Preflight>,
       R"({"vehicleId":"v1","checks":[{"id":"checklist:s1","source":"checklist","title":"Props","group":"Battery",)"
       R"("severity":"block","when":"preflight","status":"to-do"}],"settings":{"checks":{"link":{"on":false,)"
       R"("severity":"warn"}}},"planId":"pl1","evaluating":true,"checklist":{"vehicleId":"v1","steps":[],)"
       R"("updatedAtUs":1,"version":1},"flownSince":["s1"],"offers":[{"stepId":"s2","name":"BATT_ARM_VOLT",)"
       R"("value":15.5,"current":0.0,"held":false,"note":"needs a restart"}],"updatedAtUs":2,"version":3})",
       nullptr},
      {"without evaluating", rewrite<Preflight>, R"({"vehicleId":"v1","checks":[],"updatedAtUs":1,"version":1})",
       "error: missing field `evaluating`"},
  };
  check_cases(cases);
}

TEST(PreflightSettingsJson, Records) {
  const JsonCase cases[] = {
      {"nothing chosen", rewrite<PreflightSettings>, R"({})", nullptr},
      {"everything chosen", rewrite<PreflightSettings>,
       R"({"checks":{"rc-receiver":{"on":true,"severity":"block","input":"link"},"home":{"on":true,)"
       R"("severity":"warn","threshold":100.0},"finished":{"on":true,"severity":"warn"}},"plan":{"planId":"p1",)"
       R"("atUs":5},"groups":{"plan":"Mission"},"groupOrder":["Battery","Plan"]})",
       nullptr},
      {"keys in the checks' order", rewrite<PreflightSettings>,
       R"({"groups":{"battery-warning":"Power","setup":"Prep"}})", R"({"groups":{"setup":"Prep","battery-warning":"Power"}})"},
      {"the check's name is not its record spelling", rewrite<PreflightSettings>,
       R"({"groups":{"preflight-finished":"X"}})",
       "error: unknown variant `preflight-finished`, expected one of `setup`, `restart`, `link`, `rc-receiver`, "
       "`controller`, `plan`, `terrain`, `recording`, `home`, `finished`, `battery-warning`"},
      {"unknown input", rewrite<CheckSetting>, R"({"on":true,"severity":"warn","input":"usb"})",
       "error: unknown variant `usb`, expected one of `either`, `rc`, `link`"},
      {"input not a string", rewrite<CheckSetting>, R"({"on":true,"severity":"warn","input":1})",
       "error: invalid type: integer `1`, expected variant identifier"},
      {"setting without severity", rewrite<CheckSetting>, R"({"on":true})",
       "error: missing field `severity`"},
      {"plan without atUs", rewrite<ChosenPlan>, R"({"planId":"p"})",
       "error: missing field `atUs`"},
      {"plan flown by hand", rewrite<ChosenPlan>, R"({"atUs":3})", nullptr},
      {"offer without held", rewrite<ParamOffer>, R"({"stepId":"s","name":"N","value":1})",
       "error: missing field `held`"},
      {"settings of the wrong shape", rewrite<PreflightSettings>, R"(true)",
       "error: invalid type: boolean `true`, expected struct PreflightSettings"},
  };
  check_cases(cases);
}

TEST(OwnChecks, Defaults) {
  EXPECT_EQ(info(OwnCheck::Finished).name, "preflight-finished");
  EXPECT_EQ(info(OwnCheck::Finished).title, "Preflight finished");
  EXPECT_FALSE(info(OwnCheck::Finished).on);
  EXPECT_TRUE(info(OwnCheck::Home).at_launch);
  EXPECT_EQ(info(OwnCheck::BatteryWarning).title, "Low battery warning");
  for (OwnCheck c : kOwnChecks)
    if (c != OwnCheck::Finished) {
      EXPECT_TRUE(info(c).on);
      EXPECT_EQ(info(c).name, json::Codec<OwnCheck>::word(c));
    }
  EXPECT_EQ(threshold_info(OwnCheck::Controller)->label, "Sticks within");
  EXPECT_EQ(threshold_info(OwnCheck::Plan), std::nullopt);
}

TEST(OwnChecks, GroupsShown) {
  const std::vector<std::string> defaults = {"Setup", "Link", "Controller", "Plan",
                                             "Cameras", "Home", "Preflight", "Battery"};
  PreflightSettings s;
  EXPECT_EQ(s.groups_shown({}), defaults);

  const std::vector<Step> steps = {Step{.id = "a", .group = "setup"}, Step{.id = "b"},
                                   Step{.id = "c", .group = "Propellers"}, Step{.id = "d", .group = "propellers"}};
  auto with_props = defaults;
  with_props.push_back("Propellers");
  EXPECT_EQ(s.groups_shown(steps), with_props);

  s.groupOrder = {"battery", "plan", "Nowhere"};
  EXPECT_EQ(s.groups_shown({}), (std::vector<std::string>{"Battery", "Plan", "Setup", "Link", "Controller",
                                                          "Cameras", "Home", "Preflight"}));
  s.groupOrder = {"PROPELLERS"};
  EXPECT_EQ(s.groups_shown(steps).front(), "Propellers");
}

TEST(OwnChecks, Set) {
  const struct {
    const char* label;
    OwnCheck check;
    CheckSetting setting;
    std::optional<CheckSetting> stored;
  } table[] = {
      {"link at its defaults", OwnCheck::Link, {true, CheckSeverity::Warn, 30.0, std::nullopt}, std::nullopt},
      {"link threshold changed", OwnCheck::Link, {true, CheckSeverity::Warn, 30.5, std::nullopt},
       CheckSetting{true, CheckSeverity::Warn, 30.5, std::nullopt}},
      {"link threshold within epsilon", OwnCheck::Link, {true, CheckSeverity::Warn, 30.0 + 1e-15, std::nullopt},
       std::nullopt},
      {"threshold of a check without one", OwnCheck::Setup, {true, CheckSeverity::Warn, 5.0, std::nullopt},
       std::nullopt},
      {"finished turned on", OwnCheck::Finished, {true, CheckSeverity::Warn, std::nullopt, std::nullopt},
       CheckSetting{true, CheckSeverity::Warn, std::nullopt, std::nullopt}},
      {"finished off", OwnCheck::Finished, {false, CheckSeverity::Warn, std::nullopt, std::nullopt}, std::nullopt},
      {"input either", OwnCheck::RcReceiver, {true, CheckSeverity::Warn, std::nullopt, InputPath::Either},
       std::nullopt},
      {"input link", OwnCheck::RcReceiver, {true, CheckSeverity::Warn, std::nullopt, InputPath::Link},
       CheckSetting{true, CheckSeverity::Warn, std::nullopt, InputPath::Link}},
      {"input of another check", OwnCheck::Controller, {true, CheckSeverity::Warn, std::nullopt, InputPath::Rc},
       std::nullopt},
      {"blocking", OwnCheck::Plan, {true, CheckSeverity::Block, std::nullopt, InputPath::Rc},
       CheckSetting{true, CheckSeverity::Block, std::nullopt, std::nullopt}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    PreflightSettings s;
    s.checks[row.check] = CheckSetting{false, CheckSeverity::Block, std::nullopt, std::nullopt};
    s.set(row.check, row.setting);
    auto it = s.checks.find(row.check);
    EXPECT_EQ(it == s.checks.end() ? std::nullopt : std::optional(it->second), row.stored);
  }
}

TEST(OwnChecks, Threshold) {
  PreflightSettings s;
  EXPECT_EQ(s.threshold(OwnCheck::Home), 50);
  EXPECT_EQ(s.threshold(OwnCheck::Plan), std::nullopt);
  s.checks[OwnCheck::Home] = CheckSetting{true, CheckSeverity::Warn, 9000.0, std::nullopt};
  EXPECT_EQ(s.threshold(OwnCheck::Home), 5000);
  s.checks[OwnCheck::Controller] = CheckSetting{true, CheckSeverity::Warn, 0.5, std::nullopt};
  EXPECT_EQ(s.threshold(OwnCheck::Controller), 1);
  s.checks[OwnCheck::Link] = CheckSetting{false, CheckSeverity::Warn, std::nullopt, std::nullopt};
  EXPECT_EQ(s.threshold(OwnCheck::Link), 30);
}

TEST(OwnChecks, Groups) {
  PreflightSettings s;
  s.set_group(OwnCheck::Home, "home");
  EXPECT_EQ(s.groups, (std::map<OwnCheck, std::string>{{OwnCheck::Home, "home"}}));
  s.set_group(OwnCheck::Home, "Home");
  EXPECT_TRUE(s.groups.empty());
  s.set_group(OwnCheck::Home, "Far");
  s.set_group(OwnCheck::Home, std::nullopt);
  EXPECT_TRUE(s.groups.empty());

  s.groupOrder = {"plan", "Home"};
  s.rename_group("Plan", "Mission");
  EXPECT_EQ(s.groups, (std::map<OwnCheck, std::string>{{OwnCheck::Plan, "Mission"}, {OwnCheck::Terrain, "Mission"}}));
  EXPECT_EQ(s.groupOrder, (std::vector<std::string>{"Mission", "Home"}));

  PreflightSettings t;
  t.groupOrder = {"Setup", "Cameras"};
  t.rename_group("Cameras", "setup");
  EXPECT_EQ(t.groups, (std::map<OwnCheck, std::string>{{OwnCheck::Recording, "setup"}}));
  EXPECT_EQ(t.groupOrder, (std::vector<std::string>{"setup"}));

  t.set_group_order({"Plan", "plan", "Home"});
  EXPECT_EQ(t.groupOrder, (std::vector<std::string>{"Plan", "Home"}));
  t.set_group_order({});
  EXPECT_TRUE(t.groupOrder.empty());
}

}  // namespace
