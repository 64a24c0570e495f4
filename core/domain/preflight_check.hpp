#pragma once
// One check of a vehicle's preflight board with its parts, the short reference
// to a check that records outliving the board keep, and how a launch went past
// checks set to hold it. Apart from the board itself so that checklist records,
// which the board carries, can hold them too.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/setup.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::preflight {

namespace json = tesmir_core::encoding::json;

// Where a check comes from.
enum class CheckSource : std::uint8_t {
  Vehicle,    // the vehicle's own pre-arm reasons: never held by the system
  Tesmir,     // the system's own checks
  Checklist,  // a step of the vehicle's checklist
  Plugin,
};

constexpr auto json_describe(const CheckSource*) {
  using S = CheckSource;
  using W = json::Word<S>;
  return json::enumeration<S>("CheckSource", {W{S::Vehicle, "vehicle"}, W{S::Tesmir, "tesmir"},
                                              W{S::Checklist, "checklist"}, W{S::Plugin, "plugin"}});
}

// Whether a failing check holds a launch ("block") or only warns. Arming
// itself is never held by the system.
enum class CheckSeverity : std::uint8_t { Block, Warn };

constexpr auto json_describe(const CheckSeverity*) {
  using W = json::Word<CheckSeverity>;
  return json::enumeration<CheckSeverity>("CheckSeverity",
                                          {W{CheckSeverity::Block, "block"}, W{CheckSeverity::Warn, "warn"}});
}

// Where a checklist step counts: in the preflight, or at the launch.
enum class CheckWhen : std::uint8_t { Preflight, Launch };

constexpr auto json_describe(const CheckWhen*) {
  using W = json::Word<CheckWhen>;
  return json::enumeration<CheckWhen>("CheckWhen",
                                      {W{CheckWhen::Preflight, "preflight"}, W{CheckWhen::Launch, "launch"}});
}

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

// The plugin a check comes from.
struct CheckPlugin {
  std::string id;
  std::string name;
  // Its blocking checks only warn, because no person has allowed them to hold.
  bool heldBack = false;
  bool operator==(const CheckPlugin&) const = default;
};

constexpr auto json_describe(const CheckPlugin*) {
  using json::member;
  using P = CheckPlugin;
  return json::record<P>("CheckPlugin", member("id", &P::id), member("name", &P::name),
                         member("heldBack", &P::heldBack, json::optional_default));
}

// Where a check's fix is: one kind per place.
struct SetupFix {  // a row of the vehicle's Setup tab
  setup::SetupRow row = setup::SetupRow::Firmware;
  bool operator==(const SetupFix&) const = default;
};
struct PlanFix {  // a saved plan
  std::string planId;
  bool operator==(const PlanFix&) const = default;
};
struct PlansFix {  // the Plans page
  bool operator==(const PlansFix&) const = default;
};
struct MissionFix {  // the vehicle's Mission tab
  bool operator==(const MissionFix&) const = default;
};
struct ControllersFix {  // the Cockpit's controllers
  bool operator==(const ControllersFix&) const = default;
};
struct CamerasFix {
  bool operator==(const CamerasFix&) const = default;
};
struct RestartFix {
  bool operator==(const RestartFix&) const = default;
};
struct MessagesFix {
  bool operator==(const MessagesFix&) const = default;
};
struct ConnectionsFix {  // the vehicle's link
  bool operator==(const ConnectionsFix&) const = default;
};
struct PluginFix {  // the plugin, on the Plugins page
  std::string pluginId;
  bool operator==(const PluginFix&) const = default;
};
struct HomeFix {  // home set to where the vehicle is now
  bool operator==(const HomeFix&) const = default;
};
// One parameter set to a finite value, once a person asks; never by itself.
struct ParameterFix {
  std::string name;
  double value = 0;
  bool operator==(const ParameterFix&) const = default;
};

constexpr auto json_describe(const SetupFix*) {
  return json::record<SetupFix>("SetupFix", json::member("row", &SetupFix::row));
}
constexpr auto json_describe(const PlanFix*) {
  return json::record<PlanFix>("PlanFix", json::member("planId", &PlanFix::planId));
}
constexpr auto json_describe(const PlansFix*) { return json::record<PlansFix>("PlansFix"); }
constexpr auto json_describe(const MissionFix*) { return json::record<MissionFix>("MissionFix"); }
constexpr auto json_describe(const ControllersFix*) { return json::record<ControllersFix>("ControllersFix"); }
constexpr auto json_describe(const CamerasFix*) { return json::record<CamerasFix>("CamerasFix"); }
constexpr auto json_describe(const RestartFix*) { return json::record<RestartFix>("RestartFix"); }
constexpr auto json_describe(const MessagesFix*) { return json::record<MessagesFix>("MessagesFix"); }
constexpr auto json_describe(const ConnectionsFix*) { return json::record<ConnectionsFix>("ConnectionsFix"); }
constexpr auto json_describe(const PluginFix*) {
  return json::record<PluginFix>("PluginFix", json::member("pluginId", &PluginFix::pluginId));
}
constexpr auto json_describe(const HomeFix*) { return json::record<HomeFix>("HomeFix"); }
constexpr auto json_describe(const ParameterFix*) {
  return json::record<ParameterFix>("ParameterFix", json::member("name", &ParameterFix::name),
                                    json::member("value", &ParameterFix::value));
}

struct CheckFix : std::variant<SetupFix, PlanFix, PlansFix, MissionFix, ControllersFix, CamerasFix, RestartFix,
                               MessagesFix, ConnectionsFix, PluginFix, HomeFix, ParameterFix> {
  using Variant = std::variant<SetupFix, PlanFix, PlansFix, MissionFix, ControllersFix, CamerasFix, RestartFix,
                               MessagesFix, ConnectionsFix, PluginFix, HomeFix, ParameterFix>;
  using Variant::Variant;
};

constexpr auto json_describe(const CheckFix*) {
  return json::tagged<CheckFix>("CheckFix", "type",
                                {"setup", "plan", "plans", "mission", "controllers", "cameras", "restart", "messages",
                                 "connections", "plugin", "home", "parameter"});
}

// A check as it stood at some moment, kept by records that outlive the board
// (a command refused for failing checks or sent past them, an approval, a
// checklist record at arming).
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

// One check on a vehicle's board.
struct Check {
  // Unique within the board: "tesmir:<own check's name>", "vehicle:<reason>",
  // "checklist:<step id>" or "plugin:<plugin id>:<the plugin's check id>".
  std::string id;
  CheckSource source = CheckSource::Tesmir;
  std::string title;
  std::optional<std::string> group;  // absent for vehicle reasons and plugin checks
  CheckSeverity severity = CheckSeverity::Warn;
  std::optional<CheckWhen> when;  // absent for checks read live, which count everywhere
  CheckStatus status = CheckStatus::Unknown;
  std::optional<std::string> detail;
  std::optional<CheckFix> fix;
  std::optional<CheckPlugin> plugin;

  // The reference kept of it: a plugin check's title names its plugin in
  // parentheses.
  CheckRef to_ref() const;

  bool operator==(const Check&) const = default;
};

constexpr auto json_describe(const Check*) {
  using json::member;
  using C = Check;
  return json::record<C>("Check", member("id", &C::id), member("source", &C::source), member("title", &C::title),
                         member("group", &C::group), member("severity", &C::severity), member("when", &C::when),
                         member("status", &C::status), member("detail", &C::detail), member("fix", &C::fix),
                         member("plugin", &C::plugin));
}

// How a launch went past failing checks that were set to hold it.
struct ByOperator {  // the operator held Take off anyway, naming the checks
  bool operator==(const ByOperator&) const = default;
};
struct ByApproval {  // an operator allowed a client's request that listed them
  std::string approvalId;
  bool operator==(const ByApproval&) const = default;
};

constexpr auto json_describe(const ByOperator*) { return json::record<ByOperator>("ByOperator"); }
constexpr auto json_describe(const ByApproval*) {
  return json::record<ByApproval>("ByApproval", json::member("approvalId", &ByApproval::approvalId));
}

struct PreflightOverride : std::variant<ByOperator, ByApproval> {
  using Variant = std::variant<ByOperator, ByApproval>;
  using Variant::Variant;
};

constexpr auto json_describe(const PreflightOverride*) {
  return json::tagged<PreflightOverride>("PreflightOverride", "by", {"operator", "approval"});
}

}  // namespace tesmir_core::domain::preflight
