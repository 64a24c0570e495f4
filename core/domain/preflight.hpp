#pragma once
// Preflight records: references to checks as they stood, kept by records that
// outlive the vehicle's board, and a vehicle's own preflight-check settings as
// they are stored.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::preflight {

namespace json = tesmir_core::encoding::json;

// Where a check stands.
enum class CheckStatus : std::uint8_t {
  Pass,
  Fail,
  Waiting,  // something under way that ends by itself
  Unknown,  // the system cannot tell
  ToDo,     // for a person to tick
};

constexpr auto json_describe(const CheckStatus*) {
  using W = json::Word<CheckStatus>;
  return json::enumeration<CheckStatus>("CheckStatus", {
                                                           W{CheckStatus::Pass, "pass"},
                                                           W{CheckStatus::Fail, "fail"},
                                                           W{CheckStatus::Waiting, "waiting"},
                                                           W{CheckStatus::Unknown, "unknown"},
                                                           W{CheckStatus::ToDo, "to-do"},
                                                       });
}

// A check as it stood when a command was refused for it, sent past it, or an
// approval was raised with it.
struct CheckRef {
  std::string id;
  std::string title;
  CheckStatus status = CheckStatus::Unknown;
  std::optional<std::string> detail;
  bool operator==(const CheckRef&) const = default;
};

constexpr auto json_describe(const CheckRef*) {
  using json::member;
  return json::record<CheckRef>("CheckRef", member("id", &CheckRef::id), member("title", &CheckRef::title),
                                member("status", &CheckRef::status), member("detail", &CheckRef::detail));
}

// Whether a failing check holds a launch ("block") or only warns.
enum class CheckSeverity : std::uint8_t { Block, Warn };

constexpr auto json_describe(const CheckSeverity*) {
  using W = json::Word<CheckSeverity>;
  return json::enumeration<CheckSeverity>("CheckSeverity",
                                          {W{CheckSeverity::Block, "block"}, W{CheckSeverity::Warn, "warn"}});
}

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

// Where the input of the controller-input check may come from.
enum class InputPath : std::uint8_t { Either, Rc, Link };

constexpr auto json_describe(const InputPath*) {
  using W = json::Word<InputPath>;
  return json::enumeration<InputPath>(
      "InputPath", {W{InputPath::Either, "either"}, W{InputPath::Rc, "rc"}, W{InputPath::Link, "link"}});
}

// What a person set for one own check.
struct CheckSetting {
  bool on = true;
  CheckSeverity severity = CheckSeverity::Warn;
  std::optional<double> threshold;
  std::optional<InputPath> input;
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
struct PreflightSettings {
  std::map<OwnCheck, CheckSetting> checks;  // only checks set differently from their defaults
  std::optional<ChosenPlan> plan;
  std::map<OwnCheck, std::string> groups;  // only checks moved out of their default group
  std::vector<std::string> groupOrder;
  bool operator==(const PreflightSettings&) const = default;
};

constexpr auto json_describe(const PreflightSettings*) {
  using json::member;
  using P = PreflightSettings;
  return json::record<P>("PreflightSettings", member("checks", &P::checks, json::optional_default),
                         member("plan", &P::plan), member("groups", &P::groups, json::optional_default),
                         member("groupOrder", &P::groupOrder, json::optional_default));
}

// How a launch went past failing checks that were set to hold it.
namespace overrides {

// The operator held Take off anyway, naming the checks.
struct Operator {
  bool operator==(const Operator&) const = default;
};
constexpr auto json_describe(const Operator*) { return json::record<Operator>("Operator"); }

// An operator allowed a client's request that listed the checks.
struct Approval {
  std::string approvalId;
  bool operator==(const Approval&) const = default;
};
constexpr auto json_describe(const Approval*) {
  return json::record<Approval>("Approval", json::member("approvalId", &Approval::approvalId));
}

}  // namespace overrides

struct PreflightOverride : std::variant<overrides::Operator, overrides::Approval> {
  using Variant = std::variant<overrides::Operator, overrides::Approval>;
  using Variant::Variant;
  bool operator==(const PreflightOverride&) const = default;
};

constexpr auto json_describe(const PreflightOverride*) {
  return json::tagged<PreflightOverride>("PreflightOverride", "by", {"operator", "approval"});
}

}  // namespace tesmir_core::domain::preflight
