#pragma once
// A vehicle's preflight board: every check between it and a launch, the
// settings of the system's own checks, the plan chosen for the next flight and
// the vehicle's checklist, with the two questions asked of it (which checks
// hold a launch now, and whether a newly evaluated board differs).

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/checklist.hpp"
#include "core/domain/preflight_check.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::preflight {

namespace json = tesmir_core::encoding::json;

// ---------------------------------------------------------------------------
// The system's own checks.

// The checks the system evaluates itself, in their fixed order; the words are
// their record spellings.
enum class OwnCheck : std::uint8_t {
  Setup,
  Restart,
  Link,
  RcReceiver,
  Controller,
  Plan,
  Terrain,
  Recording,
  Home,
  Finished,
  BatteryWarning,
};

constexpr auto json_describe(const OwnCheck*) {
  using W = json::Word<OwnCheck>;
  return json::enumeration<OwnCheck>(
      "OwnCheck", {W{OwnCheck::Setup, "setup"}, W{OwnCheck::Restart, "restart"}, W{OwnCheck::Link, "link"},
                   W{OwnCheck::RcReceiver, "rc-receiver"}, W{OwnCheck::Controller, "controller"},
                   W{OwnCheck::Plan, "plan"}, W{OwnCheck::Terrain, "terrain"}, W{OwnCheck::Recording, "recording"},
                   W{OwnCheck::Home, "home"}, W{OwnCheck::Finished, "finished"},
                   W{OwnCheck::BatteryWarning, "battery-warning"}});
}

// The eleven own checks, in their order.
inline constexpr std::array<OwnCheck, 11> kOwnChecks = {
    OwnCheck::Setup,    OwnCheck::Restart, OwnCheck::Link,      OwnCheck::RcReceiver,
    OwnCheck::Controller, OwnCheck::Plan,  OwnCheck::Terrain,   OwnCheck::Recording,
    OwnCheck::Home,     OwnCheck::Finished, OwnCheck::BatteryWarning,
};

// What an own check is by default. Every own check warns by default.
struct OwnCheckInfo {
  std::string_view name;   // in check ids ("tesmir:" and the name) and on the wire
  std::string_view title;  // as the operator sees it
  std::string_view group;  // its default group
  bool on = true;          // evaluated unless a person turns it off
  bool at_launch = false;  // counts at the launch only
};

const OwnCheckInfo& info(OwnCheck check);

// The number three own checks take, with its range; the label and the unit go
// with the number wherever it is shown.
struct ThresholdInfo {
  double fallback = 0;  // the default
  double min = 0;
  double max = 0;
  std::string_view unit;
  std::string_view label;
};

// The threshold of link, controller and home; nothing for the other checks.
std::optional<ThresholdInfo> threshold_info(OwnCheck check);

// Where the input of the controller-input check may come from.
enum class InputPath : std::uint8_t {
  Either,  // as the vehicle's own failsafe takes it
  Rc,      // the vehicle's own receiver
  Link,    // a controller through the system
};

constexpr auto json_describe(const InputPath*) {
  using W = json::Word<InputPath>;
  return json::enumeration<InputPath>(
      "InputPath", {W{InputPath::Either, "either"}, W{InputPath::Rc, "rc"}, W{InputPath::Link, "link"}});
}

// What a person set for one own check.
struct CheckSetting {
  bool on = true;
  CheckSeverity severity = CheckSeverity::Warn;
  std::optional<double> threshold;  // where it differs from the default
  std::optional<InputPath> input;   // rc-receiver only, where not "either"
  bool operator==(const CheckSetting&) const = default;
};

constexpr auto json_describe(const CheckSetting*) {
  using json::member;
  return json::record<CheckSetting>("CheckSetting", member("on", &CheckSetting::on),
                                    member("severity", &CheckSetting::severity),
                                    member("threshold", &CheckSetting::threshold),
                                    member("input", &CheckSetting::input));
}

// The plan a person chose for the next flight; no plan id means by hand.
struct ChosenPlan {
  std::optional<std::string> planId;
  std::uint64_t atUs = 0;
  bool operator==(const ChosenPlan&) const = default;
};

constexpr auto json_describe(const ChosenPlan*) {
  using json::member;
  return json::record<ChosenPlan>("ChosenPlan", member("planId", &ChosenPlan::planId),
                                  member("atUs", &ChosenPlan::atUs));
}

// A vehicle's choices for its preflight; nothing chosen is written as {}.
// Only what differs from the defaults is stored, and the operations keep it so.
struct PreflightSettings {
  std::map<OwnCheck, CheckSetting> checks;  // only checks set differently from their defaults
  std::optional<ChosenPlan> plan;
  std::map<OwnCheck, std::string> groups;  // only checks moved out of their default group
  std::vector<std::string> groupOrder;     // no two names of the same group

  // A check's group now: the one it was moved to, or its default.
  std::string_view group_of(OwnCheck check) const;
  // The groups to show, in order: those in the operator's order first, then
  // the rest as the own checks and then the checklist's steps first use them;
  // each spelled as in use.
  std::vector<std::string> groups_shown(const std::vector<checklist::Step>& steps) const;
  // Renames a group for the own checks and in the order. `to` is a tidied,
  // non-empty group name; the caller renames the steps' groups itself.
  void rename_group(std::string_view from, std::string_view to);
  // Replaces the operator's order of groups; repeats of a group are dropped.
  void set_group_order(const std::vector<std::string>& names);
  // Stores a check's setting, dropping what does not apply to the check and
  // the whole entry when it equals the defaults.
  void set(OwnCheck check, CheckSetting setting);
  // Puts a check under a group; nothing (or its default group) puts it back.
  void set_group(OwnCheck check, const std::optional<std::string>& group);
  // The check's number in effect, within its range; nothing for checks
  // without one.
  std::optional<double> threshold(OwnCheck check) const;

  bool operator==(const PreflightSettings&) const = default;
};

constexpr auto json_describe(const PreflightSettings*) {
  using json::member;
  using P = PreflightSettings;
  return json::record<P>("PreflightSettings", member("checks", &P::checks, json::optional_default),
                         member("plan", &P::plan), member("groups", &P::groups, json::optional_default),
                         member("groupOrder", &P::groupOrder, json::optional_default));
}

// A parameter change that would let the vehicle hold a checklist rule itself,
// so that arming from its radio is held too.
struct ParamOffer {
  std::string stepId;
  std::string name;
  double value = 0;               // the rule's value
  std::optional<double> current;  // on the vehicle now, once read
  bool held = false;              // the vehicle holds the rule already
  std::optional<std::string> note;  // why setting it would not hold arming
  bool operator==(const ParamOffer&) const = default;
};

constexpr auto json_describe(const ParamOffer*) {
  using json::member;
  using O = ParamOffer;
  return json::record<O>("ParamOffer", member("stepId", &O::stepId), member("name", &O::name),
                         member("value", &O::value), member("current", &O::current), member("held", &O::held),
                         member("note", &O::note));
}

// ---------------------------------------------------------------------------
// The board.

// A vehicle's preflight board, replaced whole by each committed evaluation.
struct Preflight {
  std::string vehicleId;
  // The vehicle's own reasons, the system's checks, the checklist's steps,
  // then plugins' checks; ids unique.
  std::vector<Check> checks;
  PreflightSettings settings;
  std::optional<std::string> planId;  // the plan chosen for the next flight
  // True until the vehicle has launched; then `checks` is what it launched with.
  bool evaluating = true;
  std::optional<checklist::Checklist> checklist;
  std::vector<std::string> flownSince;  // steps ticked before the last flight began
  std::vector<ParamOffer> offers;
  std::uint64_t updatedAtUs = 0;
  std::uint64_t version = 0;

  // The checks that hold a launch now, as references, in the board's order:
  // not the vehicle's own, set to block, and not passing.
  std::vector<CheckRef> gating() const;
  // Whether the two boards are the same for every purpose but their time
  // stamp and version.
  bool same_as(const Preflight& other) const;

  bool operator==(const Preflight&) const = default;
};

constexpr auto json_describe(const Preflight*) {
  using json::member;
  using P = Preflight;
  return json::record<P>("Preflight", member("vehicleId", &P::vehicleId), member("checks", &P::checks),
                         member("settings", &P::settings, json::defaulted), member("planId", &P::planId),
                         member("evaluating", &P::evaluating), member("checklist", &P::checklist),
                         member("flownSince", &P::flownSince, json::optional_default),
                         member("offers", &P::offers, json::optional_default),
                         member("updatedAtUs", &P::updatedAtUs), member("version", &P::version));
}

}  // namespace tesmir_core::domain::preflight
