#pragma once
// A vehicle's checklist: manual steps ticked by people and rule steps judged
// against telemetry or parameters, the runs of a preflight with their ticks,
// the records kept when a run ends and when the vehicle arms, the checks that
// every step definition passes, checklist files and the Markdown import.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/history_author.hpp"
#include "core/domain/preflight_check.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::checklist {

namespace json = encoding::json;
using preflight::CheckSeverity;
using preflight::CheckStatus;
using preflight::CheckWhen;

// ---------------------------------------------------------------------------
// Ticks and runs.

// Who ticked a step, and when. A tick stays until a person clears it.
struct Tick {
  history::Author by;
  std::uint64_t atUs = 0;
  bool operator==(const Tick&) const = default;
};

constexpr auto json_describe(const Tick*) {
  return json::record<Tick>("Tick", json::member("by", &Tick::by), json::member("atUs", &Tick::atUs));
}

// A finish of a run that a person undid.
struct Reopening {
  Tick finished;
  Tick reopened;
  bool operator==(const Reopening&) const = default;
};

constexpr auto json_describe(const Reopening*) {
  return json::record<Reopening>("Reopening", json::member("finished", &Reopening::finished),
                                 json::member("reopened", &Reopening::reopened));
}

// One run of a vehicle's checklist: one time its preflight is done. A run
// never holds or opens arming.
struct Run {
  std::string id;
  Tick started;
  // While present, the run's preflight steps take no tick until it is reopened
  // or a new run starts; its launch steps still do.
  std::optional<Tick> finished;
  std::vector<Reopening> reopenings;  // oldest first
  std::optional<std::uint64_t> restartedAtUs;  // the vehicle's last restart since it started
  bool operator==(const Run&) const = default;
};

constexpr auto json_describe(const Run*) {
  using json::member;
  return json::record<Run>("Run", member("id", &Run::id), member("started", &Run::started),
                           member("finished", &Run::finished),
                           member("reopenings", &Run::reopenings, json::optional_default),
                           member("restartedAtUs", &Run::restartedAtUs));
}

// ---------------------------------------------------------------------------
// Steps and the checklist.

enum class StepKind : std::uint8_t {
  Manual,  // a person ticks it
  Rule,    // the system judges it by its rule
};

constexpr auto json_describe(const StepKind*) {
  using W = json::Word<StepKind>;
  return json::enumeration<StepKind>("StepKind", {W{StepKind::Manual, "manual"}, W{StepKind::Rule, "rule"}});
}

// How a rule compares the reading (left) with its value (right).
enum class Op : std::uint8_t { AtLeast, AtMost, Above, Below, Equal, NotEqual };

constexpr auto json_describe(const Op*) {
  using W = json::Word<Op>;
  return json::enumeration<Op>("Op", {W{Op::AtLeast, ">="}, W{Op::AtMost, "<="}, W{Op::Above, ">"},
                                      W{Op::Below, "<"}, W{Op::Equal, "=="}, W{Op::NotEqual, "!="}});
}

// What a rule step reads (exactly one of a telemetry item and a parameter)
// and how it judges it.
struct Rule {
  std::optional<std::string> item;   // a telemetry item's key, such as "battery.voltage_v"
  std::optional<std::string> param;  // a parameter's name, in upper case
  Op op = Op::AtLeast;
  double value = 0;
  std::optional<std::string> unit;
  std::optional<double> holdS;  // seconds the comparison must hold unbroken
  bool operator==(const Rule&) const = default;
};

constexpr auto json_describe(const Rule*) {
  using json::member;
  return json::record<Rule>("Rule", member("item", &Rule::item), member("param", &Rule::param),
                            member("op", &Rule::op), member("value", &Rule::value), member("unit", &Rule::unit),
                            member("holdS", &Rule::holdS));
}

struct StepDef;

// One step of a vehicle's checklist.
struct Step {
  std::string id;  // unique within its checklist; never changed
  StepKind kind = StepKind::Manual;
  std::string title;  // words separated by single spaces
  std::optional<std::string> group;
  CheckSeverity severity = CheckSeverity::Warn;
  CheckWhen when = CheckWhen::Preflight;
  std::optional<Rule> rule;  // present exactly for a rule step
  bool confirm = false;      // a rule a person ticks too, once it passes
  std::optional<Tick> tick;

  // The step's editable definition: all but its id and its tick.
  StepDef definition() const;

  bool operator==(const Step&) const = default;
};

constexpr auto json_describe(const Step*) {
  using json::member;
  using S = Step;
  return json::record<S>("Step", member("id", &S::id), member("kind", &S::kind), member("title", &S::title),
                         member("group", &S::group), member("severity", &S::severity),
                         member("when", &S::when, json::optional_default), member("rule", &S::rule),
                         member("confirm", &S::confirm, json::optional_default), member("tick", &S::tick));
}

// The checklist of one vehicle.
struct Checklist {
  std::string vehicleId;
  std::vector<Step> steps;  // the operator's order
  std::optional<std::string> copiedFrom;  // another vehicle or a file's name, in words
  std::optional<Run> run;  // the preflight under way, or the last one finished
  std::uint64_t updatedAtUs = 0;
  std::uint64_t version = 0;

  // A run started by the earliest tick the steps already carry (the first
  // step in order among equal times), or nothing when no step is ticked.
  std::optional<Run> run_of_ticks(std::string run_id) const;

  bool operator==(const Checklist&) const = default;
};

constexpr auto json_describe(const Checklist*) {
  using json::member;
  using C = Checklist;
  return json::record<C>("Checklist", member("vehicleId", &C::vehicleId), member("steps", &C::steps),
                         member("copiedFrom", &C::copiedFrom), member("run", &C::run),
                         member("updatedAtUs", &C::updatedAtUs), member("version", &C::version));
}

// A step as people write it: without its id and tick. Held in memory only.
struct StepDef {
  StepKind kind = StepKind::Manual;
  std::string title;
  std::optional<std::string> group;
  CheckSeverity severity = CheckSeverity::Warn;
  CheckWhen when = CheckWhen::Preflight;
  bool confirm = false;
  std::optional<Rule> rule;

  // The definition validated and normalised (white space tidied, parameter
  // names in upper case, the unit taken from the item's key, a zero holding
  // time dropped), or the sentence that refuses it, naming its title.
  std::expected<StepDef, std::string> checked() const;

  bool operator==(const StepDef&) const = default;
};

// A group name as people typed it, tidied: its words joined by single spaces,
// or nothing when it has no words.
std::optional<std::string> group_name(std::string_view text);
// Whether two group names name the same group: equal once lower-cased.
bool same_group(std::string_view a, std::string_view b);
// The unit a telemetry item's key implies by its ending ("_v": "V", ...).
std::optional<std::string> unit_of_key(std::string_view key);
// A rule's number as people read it: the shortest single-precision text in
// plain positional form, then a space and the unit when there is one.
std::string with_unit(const std::optional<std::string>& unit, double value);

// ---------------------------------------------------------------------------
// Records of how the checklist stood.

// A step as it stood when the vehicle armed, or when a preflight ended.
struct RecordStep {
  std::string title;
  StepKind kind = StepKind::Manual;
  std::optional<std::string> group;
  CheckSeverity severity = CheckSeverity::Warn;
  CheckWhen when = CheckWhen::Preflight;
  CheckStatus status = CheckStatus::ToDo;
  bool confirm = false;
  std::optional<Tick> tick;
  std::optional<Rule> rule;
  std::optional<double> value;  // what the rule read; absent when nothing was read
  bool operator==(const RecordStep&) const = default;
};

constexpr auto json_describe(const RecordStep*) {
  using json::member;
  using S = RecordStep;
  return json::record<S>("RecordStep", member("title", &S::title), member("kind", &S::kind),
                         member("group", &S::group), member("severity", &S::severity),
                         member("when", &S::when, json::optional_default), member("status", &S::status),
                         member("confirm", &S::confirm, json::optional_default), member("tick", &S::tick),
                         member("rule", &S::rule), member("value", &S::value));
}

// A run as it ended: finished by a person, or left unfinished when a new run
// started. A run reopened and finished again has a record for each finish.
struct RunRecord {
  std::string id;
  Tick started;
  std::optional<Tick> finished;
  std::vector<Reopening> reopenings;
  std::vector<RecordStep> steps;
  std::vector<preflight::Check> checks;  // the board's other checks as they stood

  // The sentence for the vehicle's history.
  std::string describe() const;

  bool operator==(const RunRecord&) const = default;
};

constexpr auto json_describe(const RunRecord*) {
  using json::member;
  using R = RunRecord;
  return json::record<R>("RunRecord", member("id", &R::id), member("started", &R::started),
                         member("finished", &R::finished),
                         member("reopenings", &R::reopenings, json::optional_default), member("steps", &R::steps),
                         member("checks", &R::checks, json::optional_default));
}

// The checklist as it stood when a vehicle armed, with what its launch went
// past.
struct ChecklistRecord {
  std::vector<RecordStep> steps;
  std::vector<preflight::CheckRef> overridden;  // checks set to hold that a launch was sent past
  std::optional<preflight::PreflightOverride> overrideBy;
  // It left the ground without this system launching it while these did not pass.
  std::vector<preflight::CheckRef> failing;
  std::optional<Run> run;  // the preflight it armed under

  // The sentence for the vehicle's history.
  std::string describe() const;

  bool operator==(const ChecklistRecord&) const = default;
};

constexpr auto json_describe(const ChecklistRecord*) {
  using json::member;
  using R = ChecklistRecord;
  return json::record<R>("ChecklistRecord", member("steps", &R::steps),
                         member("overridden", &R::overridden, json::optional_default),
                         member("overrideBy", &R::overrideBy),
                         member("failing", &R::failing, json::optional_default), member("run", &R::run));
}

// ---------------------------------------------------------------------------
// Checklist files and Markdown.

// The format word this system writes and reads.
inline constexpr std::string_view kFileFormat = "tesmir.checklist/1";

// The content of a checklist file: step definitions without ids or ticks.
struct ChecklistFile {
  std::string format;
  std::optional<std::string> name;
  std::vector<StepDef> steps;

  // The file with every step checked and normalised, or one refusal sentence.
  std::expected<ChecklistFile, std::string> checked() const;

  bool operator==(const ChecklistFile&) const = default;
};

// Manual steps read from Markdown text, one a line, headings giving their
// groups; or the sentence that refuses the text.
std::expected<std::vector<StepDef>, std::string> steps_from_markdown(std::string_view text);

}  // namespace tesmir_core::domain::checklist
