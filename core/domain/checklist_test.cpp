#include "core/domain/checklist.hpp"

#include <gtest/gtest.h>

// Records are built with designated initializers naming only what a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cmath>
#include <limits>

#include "core/domain/record_json_test_util.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::checklist;
using tesmir_core::domain::history::Author;
using tesmir_core::domain::preflight::ByApproval;
using tesmir_core::domain::preflight::ByOperator;
using tesmir_core::domain::preflight::Check;
using tesmir_core::domain::preflight::CheckRef;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
// gtest fixtures have a member named Run, so the record is named in full.
using ChecklistRun = tesmir_core::domain::checklist::Run;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Tick tick(std::uint64_t at, std::string client = "CLI", std::optional<std::string> name = std::nullopt) {
  return Tick{Author{std::move(client), std::nullopt, std::nullopt, std::move(name)}, at};
}

TEST(ChecklistJson, Records) {
  const JsonCase cases[] = {
      {"plain step", rewrite<Step>, R"({"id":"s1","kind":"manual","title":"Props tight","severity":"warn"})",
       nullptr},
      {"step without when or confirm, given false", rewrite<Step>,
       R"({"id":"s1","kind":"manual","title":"Props","severity":"block","confirm":false,"extra":{}})",
       R"({"id":"s1","kind":"manual","title":"Props","severity":"block"})"},
      {"whole step", rewrite<Step>,
       R"({"id":"s2","kind":"rule","title":"Battery full","group":"Battery","severity":"block","when":"launch",)"
       R"("rule":{"item":"battery.voltage_v","op":">=","value":16.4,"unit":"V","holdS":2.5},"confirm":true,)"
       R"("tick":{"by":{"clientName":"CLI","operatorName":"Ana"},"atUs":5}})",
       nullptr},
      {"rule on a parameter", rewrite<Rule>, R"({"param":"BATT_ARM_VOLT","op":"!=","value":0.0})", nullptr},
      {"rule without op", rewrite<Rule>, R"({"item":"a.b","value":1})",
       "error: missing field `op`"},
      {"rule without value", rewrite<Rule>, R"({"item":"a.b","op":"<"})",
       "error: missing field `value`"},
      {"unknown op", rewrite<Op>, R"("=>")",
       "error: unknown variant `=>`, expected one of `>=`, `<=`, `>`, `<`, `==`, `!=`"},
      {"checklist", rewrite<Checklist>,
       R"({"vehicleId":"v1","steps":[],"copiedFrom":"Kestrel","run":{"id":"r1","started":{"by":{"clientName":"CLI"},)"
       R"("atUs":1}},"updatedAtUs":2,"version":3})",
       nullptr},
      {"checklist without steps", rewrite<Checklist>, R"({"vehicleId":"v1","updatedAtUs":2,"version":3})",
       "error: missing field `steps`"},
      {"step given twice", rewrite<Checklist>,
       R"({"vehicleId":"v1","steps":[],"steps":[],"updatedAtUs":2,"version":3})",
       "error: duplicate field `steps`"},
      {"tick without atUs", rewrite<Tick>, R"({"by":{"clientName":"CLI"}})",
       "error: missing field `atUs`"},
      {"tick of the wrong shape", rewrite<Tick>, R"("CLI")",
       "error: invalid type: string \"CLI\", expected struct Tick"},
      {"run finished, reopened, finished again", rewrite<ChecklistRun>,
       R"({"id":"r1","started":{"by":{"clientName":"A"},"atUs":1},"finished":{"by":{"clientName":"A"},"atUs":3},)"
       R"("reopenings":[{"finished":{"by":{"clientName":"A"},"atUs":2},"reopened":{"by":{"clientName":"B"},)"
       R"("atUs":2}}],"restartedAtUs":9})",
       nullptr},
      {"run without started", rewrite<ChecklistRun>, R"({"id":"r1"})", "error: missing field `started`"},
      {"reopening without reopened", rewrite<Reopening>, R"({"finished":{"by":{"clientName":"A"},"atUs":2}})",
       "error: missing field `reopened`"},
      {"record step", rewrite<RecordStep>, R"({"title":"Props","kind":"manual","severity":"warn","status":"to-do"})",
       nullptr},
      {"record step at launch with reading", rewrite<RecordStep>,
       R"({"title":"Volts","kind":"rule","group":"Battery","severity":"block","when":"launch","status":"fail",)"
       R"("confirm":true,"rule":{"item":"battery.voltage_v","op":">=","value":16.0,"unit":"V"},"value":15.2})",
       nullptr},
      {"record step without status", rewrite<RecordStep>, R"({"title":"Props","kind":"manual","severity":"warn"})",
       "error: missing field `status`"},
      {"record at arming", rewrite<ChecklistRecord>, R"({"steps":[]})", nullptr},
      {"record at arming, all members", rewrite<ChecklistRecord>,
       R"({"steps":[],"overridden":[{"id":"tesmir:plan","title":"Plan on the vehicle","status":"fail"}],)"
       R"("overrideBy":{"by":"approval","approvalId":"ap1"},"failing":[{"id":"checklist:s1","title":"Props",)"
       R"("status":"to-do"}],"run":{"id":"r1","started":{"by":{"clientName":"A"},"atUs":1}}})",
       nullptr},
      {"record at arming without steps", rewrite<ChecklistRecord>, R"({"failing":[]})",
       "error: missing field `steps`"},
      {"run record", rewrite<RunRecord>,
       R"({"id":"r1","started":{"by":{"clientName":"A"},"atUs":1},"steps":[],"checks":[{"id":"tesmir:link",)"
       R"("source":"tesmir","title":"Link","severity":"warn","status":"pass"}]})",
       nullptr},
      {"run record without steps", rewrite<RunRecord>, R"({"id":"r1","started":{"by":{"clientName":"A"},"atUs":1}})",
       "error: missing field `steps`"},
      {"run record of the wrong shape", rewrite<RunRecord>, R"(5)",
       "error: invalid type: integer `5`, expected struct RunRecord"},
  };
  check_cases(cases);
}

TEST(ChecklistHelpers, UnitOfKey) {
  const std::pair<const char*, std::optional<std::string>> table[] = {
      {"battery.voltage_v", "V"},      {"battery.remaining_mah", "mAh"}, {"imu.accel_mps2", "m/s²"},
      {"gps.speed_mps", "m/s"},        {"imu.rate_degps", "°/s"},        {"battery.temp_degc", "°C"},
      {"battery.remaining_pct", "%"},  {"attitude.roll_deg", "°"},       {"position.alt_m", "m"},
      {"battery.current_a", "A"},      {"link.age_s", "s"},              {"gps.sats", std::nullopt},
      {"gps.fix", std::nullopt},       {"", std::nullopt},
  };
  for (const auto& [key, unit] : table) EXPECT_EQ(unit_of_key(key), unit) << key;
}

TEST(ChecklistHelpers, WithUnit) {
  const struct {
    std::optional<std::string> unit;
    double value;
    const char* want;
  } table[] = {
      {"V", 11.1, "11.1 V"}, {std::nullopt, 12, "12"}, {"", 12, "12"}, {"%", 0.1, "0.1 %"},
      {std::nullopt, 1e-7, "0.0000001"}, {std::nullopt, 1e10, "10000000000"}, {"m", -2.5, "-2.5 m"},
      {std::nullopt, 16.400000000001, "16.4"},
  };
  for (const auto& row : table) EXPECT_EQ(with_unit(row.unit, row.value), row.want);
}

TEST(ChecklistHelpers, GroupNames) {
  EXPECT_EQ(group_name("  Battery \t and   props "), "Battery and props");
  EXPECT_EQ(group_name(" \t\u3000 "), std::nullopt);
  EXPECT_EQ(group_name(""), std::nullopt);
  EXPECT_TRUE(same_group("Battery", "bATTERY"));
  EXPECT_TRUE(same_group("Ölstand", "ölstand"));
  EXPECT_FALSE(same_group("Battery  check", "Battery check"));
  EXPECT_FALSE(same_group("Battery", "Batteries"));
}

TEST(ChecklistHelpers, DefinitionLeavesIdAndTickBehind) {
  Step s{"s1", StepKind::Rule, "Volts", "Battery", CheckSeverity::Block, CheckWhen::Launch,
         Rule{"battery.voltage_v", std::nullopt, Op::AtLeast, 16, "V", std::nullopt}, true, tick(4)};
  EXPECT_EQ(s.definition(), (StepDef{StepKind::Rule, "Volts", "Battery", CheckSeverity::Block, CheckWhen::Launch,
                                     true, s.rule}));
}

StepDef manual(std::string title) { return StepDef{.title = std::move(title)}; }

StepDef rule_step(std::optional<std::string> item, std::optional<std::string> param, double value = 1,
                  std::optional<double> hold = std::nullopt, std::optional<std::string> unit = std::nullopt) {
  return StepDef{.kind = StepKind::Rule,
                 .title = "Check",
                 .rule = Rule{std::move(item), std::move(param), Op::AtLeast, value, std::move(unit), hold}};
}

TEST(StepChecks, Refusals) {
  StepDef manual_with_rule = manual("Props");
  manual_with_rule.rule = Rule{};
  StepDef rule_without_rule{.kind = StepKind::Rule, .title = " Volts  ok "};
  StepDef untitled_rule = rule_step(std::nullopt, std::nullopt, kNaN);
  untitled_rule.title = "\u3000 ";
  const struct {
    const char* label;
    StepDef def;
    const char* refusal;
  } table[] = {
      {"no title", manual(" \t "), "a step needs a title"},
      {"no title comes first", untitled_rule, "a step needs a title"},
      {"rule without rule", rule_without_rule,
       "“Volts ok” is a rule: it needs an item or a parameter, an operator and a value"},
      {"manual with rule", manual_with_rule, "“Props” is a manual step: it has no item, parameter or value"},
      {"both", rule_step("battery.voltage_v", "BATT_ARM_VOLT"),
       "“Check”: a rule reads a telemetry item or a parameter, not both"},
      {"both, even when well formed", rule_step("a.b", "X"),
       "“Check”: a rule reads a telemetry item or a parameter, not both"},
      {"neither", rule_step(std::nullopt, std::nullopt),
       "“Check”: a rule needs a telemetry item (such as battery.voltage_v) or a parameter"},
      {"blank item, blank parameter", rule_step("  ", " "),
       "“Check”: a rule needs a telemetry item (such as battery.voltage_v) or a parameter"},
      {"parameter of 17 characters", rule_step(std::nullopt, "ABCDEFGHIJKLMNOPQ"),
       "“Check”: “ABCDEFGHIJKLMNOPQ” is not a parameter's name"},
      {"parameter with a hyphen", rule_step(std::nullopt, "batt-arm"), "“Check”: “BATT-ARM” is not a parameter's name"},
      {"parameter beyond ASCII", rule_step(std::nullopt, "BATTÄ"), "“Check”: “BATTÄ” is not a parameter's name"},
      {"item with capitals", rule_step("Battery.voltage_v", std::nullopt),
       "“Check”: “Battery.voltage_v” is not a telemetry item's key, such as battery.voltage_v"},
      {"item without a full stop", rule_step("battery", std::nullopt),
       "“Check”: “battery” is not a telemetry item's key, such as battery.voltage_v"},
      {"item with two full stops", rule_step("a.b.c", std::nullopt),
       "“Check”: “a.b.c” is not a telemetry item's key, such as battery.voltage_v"},
      {"item starting with a full stop", rule_step(".b", std::nullopt),
       "“Check”: “.b” is not a telemetry item's key, such as battery.voltage_v"},
      {"item ending with a full stop", rule_step("a.", std::nullopt),
       "“Check”: “a.” is not a telemetry item's key, such as battery.voltage_v"},
      {"item of 65 bytes", rule_step("a." + std::string(63, 'b'), std::nullopt),
       "“Check”: “a.bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb” is not a telemetry item's key, "
       "such as battery.voltage_v"},
      {"infinite value", rule_step("a.b", std::nullopt, kInf), "“Check”: the value must be a number"},
      {"value not a number", rule_step("a.b", std::nullopt, kNaN), "“Check”: the value must be a number"},
      {"negative hold", rule_step("a.b", std::nullopt, 1, -1), "“Check”: hold for 0 seconds or more"},
      {"infinite hold", rule_step("a.b", std::nullopt, 1, kInf), "“Check”: hold for 0 seconds or more"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    auto got = row.def.checked();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), row.refusal);
  }
}

TEST(StepChecks, Normalises) {
  StepDef def = manual("  Props   tight\tand\u3000clean ");
  def.group = "  ";
  def.confirm = true;
  auto got = def.checked();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->title, "Props tight and clean");
  EXPECT_EQ(got->group, std::nullopt);
  EXPECT_FALSE(got->confirm);

  StepDef param = rule_step(std::nullopt, "  batt_arm_volt ", 15, 0.0);
  param.confirm = true;
  param.group = " Battery   pack ";
  got = param.checked();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->rule->param, "BATT_ARM_VOLT");
  EXPECT_EQ(got->rule->item, std::nullopt);
  EXPECT_EQ(got->rule->unit, std::nullopt);
  EXPECT_EQ(got->rule->holdS, std::nullopt);
  EXPECT_TRUE(got->confirm);
  EXPECT_EQ(got->group, "Battery pack");

  const struct {
    std::optional<std::string> unit;
    std::optional<std::string> want;
  } units[] = {{std::nullopt, "V"}, {"   ", "V"}, {" mV ", "mV"}};
  for (const auto& u : units) {
    got = rule_step(" battery.voltage_v ", "  ", 16, -0.0, u.unit).checked();
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(got->rule->item, "battery.voltage_v");
    EXPECT_EQ(got->rule->param, std::nullopt);
    EXPECT_EQ(got->rule->unit, u.want);
    EXPECT_EQ(got->rule->holdS, std::nullopt);
  }
  got = rule_step("gps.sats", std::nullopt, 6, 3).checked();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->rule->unit, std::nullopt);
  EXPECT_EQ(got->rule->holdS, 3);
}

TEST(ChecklistFiles, Checked) {
  const struct {
    const char* format;
    const char* refusal;  // nullptr: accepted
  } table[] = {
      {"tesmir.checklist/1", nullptr},
      {"tesmir.checklist/2", "tesmir.checklist/2 is from a newer Tesmir: this one reads tesmir.checklist/1"},
      {"tesmir.checklist/", "tesmir.checklist/ is from a newer Tesmir: this one reads tesmir.checklist/1"},
      {"tesmir.checklist/10", "tesmir.checklist/10 is from a newer Tesmir: this one reads tesmir.checklist/1"},
      {"tesmir.checklist", "not a checklist file: its format is not tesmir.checklist/1"},
      {"", "not a checklist file: its format is not tesmir.checklist/1"},
      {"Tesmir.checklist/1", "not a checklist file: its format is not tesmir.checklist/1"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.format);
    auto got = ChecklistFile{row.format, "Mine", {manual(" Props ")}}.checked();
    if (row.refusal) {
      ASSERT_FALSE(got);
      EXPECT_EQ(got.error(), row.refusal);
    } else {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(*got, (ChecklistFile{row.format, "Mine", {manual("Props")}}));
    }
  }
  auto third = ChecklistFile{"tesmir.checklist/1", std::nullopt,
                             {manual("A"), manual("B"), rule_step("Bad", std::nullopt), manual("")}}
                   .checked();
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(), "“Check”: “Bad” is not a telemetry item's key, such as battery.voltage_v");
}

struct MdStep {
  std::string title;
  std::optional<std::string> group;
  bool operator==(const MdStep&) const = default;
};

std::vector<MdStep> md(std::string_view text) {
  auto got = steps_from_markdown(text);
  EXPECT_TRUE(got) << got.error();
  std::vector<MdStep> out;
  if (!got) return out;
  for (const auto& s : *got) {
    EXPECT_EQ(s.kind, StepKind::Manual);
    EXPECT_EQ(s.severity, CheckSeverity::Warn);
    EXPECT_EQ(s.when, CheckWhen::Preflight);
    EXPECT_FALSE(s.confirm);
    EXPECT_EQ(s.rule, std::nullopt);
    out.push_back({s.title, s.group});
  }
  return out;
}

TEST(MarkdownImport, ReadsStepsAndGroups) {
  const struct {
    const char* label;
    const char* text;
    std::vector<MdStep> want;
  } table[] = {
      {"heading and boxed item", "## Battery ##\n- [ ] Charged", {{"Charged", "Battery"}}},
      {"a lone number sign ends the group", "# Power\nA\n#\nB", {{"A", "Power"}, {"B", std::nullopt}}},
      {"underlined heading is a step", "Preflight\n=========\nProps", {{"Preflight", {}}, {"Props", {}}}},
      {"rules are skipped", "***\n---\n___\n- - -\nOne", {{"One", {}}}},
      {"numbers", "3 blades\n2) Props\n3.5 volts\n12. Sticks",
       {{"3 blades", {}}, {"Props", {}}, {"3.5 volts", {}}, {"Sticks", {}}}},
      {"digits followed by anything else stay", "1.Props\n2)Arms", {{"1.Props", {}}, {"2)Arms", {}}}},
      {"bold line", "**Check the props**", {{"Check the props", {}}}},
      {"fenced lines are read", "```\nInside\n```", {{"Inside", {}}}},
      {"windows line ends", "# G\r\n* One\r\n+ Two\r\n", {{"One", "G"}, {"Two", "G"}}},
      {"mark, number and box in that order", "- 1. [x]  Lights on", {{"Lights on", {}}}},
      {"bullet and signs", "• ☐ Cover off\n✅ Done\n□ Box\n■  Full", {{"Cover off", {}}, {"Done", {}}, {"Box", {}}, {"Full", {}}}},
      {"heading with emphasis", "### **`Motors`** ###\nSpin", {{"Spin", "Motors"}}},
      {"heading tidied by the step check", "#   Props   and   arms\nTight", {{"Tight", "Props and arms"}}},
      {"title tidied", "-   Prop   nuts\ttight  ", {{"Prop nuts tight", {}}}},
      {"empty box only", "- [ ]\nReal", {{"Real", {}}}},
      {"last line without a line feed", "A\nB", {{"A", {}}, {"B", {}}}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(md(row.text), row.want);
  }
}

TEST(MarkdownImport, RefusesTextWithoutSteps) {
  for (const char* text : {"", "# Only a heading\n\n---\n", "   \n\t\n", "```\n```"}) {
    auto got = steps_from_markdown(text);
    ASSERT_FALSE(got) << text;
    EXPECT_EQ(got.error(), "no steps in that text: one step per line");
  }
}

TEST(Runs, RunOfTicks) {
  Checklist c{"v1", {}, std::nullopt, std::nullopt, 1, 1};
  EXPECT_EQ(c.run_of_ticks("r1"), std::nullopt);
  c.steps = {Step{.id = "a", .tick = tick(300, "A")}, Step{.id = "b"}, Step{.id = "c", .tick = tick(100, "C")},
             Step{.id = "d", .tick = tick(100, "D")}};
  EXPECT_EQ(c.run_of_ticks("r1"), (ChecklistRun{"r1", tick(100, "C"), std::nullopt, {}, std::nullopt}));
}

RecordStep record_step(CheckStatus status, CheckWhen when = CheckWhen::Preflight) {
  return RecordStep{.title = "s", .when = when, .status = status};
}

Check board_check(std::string title, CheckStatus status, std::optional<CheckWhen> when = std::nullopt) {
  return Check{.id = "tesmir:" + title, .title = std::move(title), .when = when, .status = status};
}

TEST(Runs, Describe) {
  const Reopening reopening{tick(2), tick(3)};
  const struct {
    const char* label;
    RunRecord record;
    const char* want;
  } table[] = {
      {"finished, nothing else", {.id = "r", .finished = tick(9)}, "Preflight finished"},
      {"left unfinished", {.id = "r"}, "Preflight left unfinished"},
      {"finished again, one step",
       {.id = "r", .finished = tick(9), .reopenings = {reopening}, .steps = {record_step(CheckStatus::Pass)}},
       "Preflight finished again: 1 of 1 step passed"},
      {"reopened and left, launch step not counted",
       {.id = "r",
        .reopenings = {reopening},
        .steps = {record_step(CheckStatus::Pass), record_step(CheckStatus::Fail), record_step(CheckStatus::Pass),
                  record_step(CheckStatus::Fail, CheckWhen::Launch)}},
       "Preflight reopened and left unfinished: 2 of 3 steps passed"},
      {"checks not passing",
       {.id = "r",
        .steps = {record_step(CheckStatus::Pass), record_step(CheckStatus::ToDo), record_step(CheckStatus::Waiting),
                  record_step(CheckStatus::Pass), record_step(CheckStatus::Pass)},
        .checks = {board_check("Link", CheckStatus::Fail), board_check("Terrain loaded", CheckStatus::Pass),
                   board_check("Plan on the vehicle", CheckStatus::Unknown, CheckWhen::Preflight),
                   board_check("Home is where the vehicle is", CheckStatus::Fail, CheckWhen::Launch),
                   board_check("Cameras", CheckStatus::Waiting), board_check("Restart", CheckStatus::ToDo)}},
       "Preflight left unfinished: 3 of 5 steps passed. Not passing: Link, Plan on the vehicle, Cameras, Restart"},
      {"only a launch check fails",
       {.id = "r",
        .finished = tick(9),
        .checks = {board_check("Home is where the vehicle is", CheckStatus::Fail, CheckWhen::Launch)}},
       "Preflight finished"},
  };
  for (const auto& row : table) EXPECT_EQ(row.record.describe(), row.want) << row.label;
}

TEST(RecordAtArming, Describe) {
  const CheckRef plan{"tesmir:plan", "Plan on the vehicle", CheckStatus::Fail, std::nullopt};
  const CheckRef props{"checklist:p", "Props", CheckStatus::ToDo, std::nullopt};
  ChecklistRun finished_by_ana{"r1", tick(1), tick(5, "Tablet", "Ana"), {}, std::nullopt};
  ChecklistRun finished_by_client{"r1", tick(1), tick(5, "Tablet"), {}, std::nullopt};
  ChecklistRun under_way{"r1", tick(1), std::nullopt, {}, std::nullopt};
  const struct {
    const char* label;
    ChecklistRecord record;
    const char* want;
  } table[] = {
      {"nothing", {}, "Armed"},
      {"launch steps only", {.steps = {record_step(CheckStatus::Pass, CheckWhen::Launch)}}, "Armed"},
      {"one passed", {.steps = {record_step(CheckStatus::Pass)}}, "Armed with its checklist: 1 of 1 step passed"},
      {"two of three, waiting and to-do not passed",
       {.steps = {record_step(CheckStatus::Pass), record_step(CheckStatus::Waiting), record_step(CheckStatus::Pass),
                  record_step(CheckStatus::ToDo, CheckWhen::Launch)}},
       "Armed with its checklist: 2 of 3 steps passed"},
      {"operator override", {.overridden = {plan, props}, .overrideBy = ByOperator{}},
       "Armed. Launched past Plan on the vehicle, Props by the operator"},
      {"override without who", {.overridden = {plan}}, "Armed. Launched past Plan on the vehicle by the operator"},
      {"approval override", {.overridden = {plan}, .overrideBy = ByApproval{"ap1"}},
       "Armed. Launched past Plan on the vehicle by an approval"},
      {"failing", {.failing = {plan, props}},
       "Armed. Left the ground without Tesmir launching it while Plan on the vehicle, Props did not pass"},
      {"run under way", {.run = under_way}, "Armed"},
      {"finished by a person", {.steps = {record_step(CheckStatus::Pass)}, .run = finished_by_ana},
       "Armed with its checklist: 1 of 1 step passed. Preflight finished by Ana"},
      {"finished by a client", {.run = finished_by_client}, "Armed. Preflight finished by Tablet"},
      {"every piece",
       {.steps = {record_step(CheckStatus::Fail)},
        .overridden = {plan},
        .overrideBy = ByApproval{"ap1"},
        .failing = {props},
        .run = finished_by_ana},
       "Armed with its checklist: 0 of 1 step passed. Launched past Plan on the vehicle by an approval. Left the "
       "ground without Tesmir launching it while Props did not pass. Preflight finished by Ana"},
  };
  for (const auto& row : table) EXPECT_EQ(row.record.describe(), row.want) << row.label;
}

}  // namespace
