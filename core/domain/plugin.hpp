#pragma once
// Installed plugins: the durable Plugin record with its subscriptions,
// commands, checks and panels, and the PublishedPlugin record of a plugin this
// computer published to the person's other computers. The journal, the event
// store and account sync keep their JSON form, so member order and the rules
// for absent members are a stored format.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/client.hpp"
#include "core/domain/command.hpp"
#include "core/domain/preflight.hpp"
#include "core/encoding/json.hpp"


namespace tesmir_core::domain::plugin {

namespace json = tesmir_core::encoding::json;

// How much a declared command can change, never less than the commands it
// sends: the words of a vehicle command's risk.
using Risk = command::Risk;

// ---------------------------------------------------------------------------
// Panels and widgets. A plugin draws nothing itself: it declares panels made
// of a fixed set of widgets, and the interface draws them.

// How a widget stands out; the interface owns the look.
enum class Tone : std::uint8_t { Muted, Warning };
constexpr auto json_describe(const Tone*) {
  using W = json::Word<Tone>;
  return json::enumeration<Tone>("Tone", {W{Tone::Muted, "muted"}, W{Tone::Warning, "warning"}});
}

namespace widget {
// Fixed words: a heading or a note.
struct Text {
  std::string text;
  bool heading = false;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Text&) const = default;
};
// One telemetry item, a number in its unit or words.
struct Value {
  std::string item;
  std::string label;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Value&) const = default;
};
// A number between min and max, warning outside warnBelow and warnAbove.
struct Gauge {
  std::string item;
  std::string label;
  double min = 0;
  double max = 0;
  std::optional<double> warnBelow;
  std::optional<double> warnAbove;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Gauge&) const = default;
};
// An item over the last windowS seconds.
struct Chart {
  std::string item;
  std::string label;
  std::uint32_t windowS = 0;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Chart&) const = default;
};
// Rows under the column headings, from the item's text (a JSON list of rows).
struct Table {
  std::string item;
  std::string label;
  std::vector<std::string> columns;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Table&) const = default;
};
// One item, large, filling its tab (a clock, a stopwatch).
struct Display {
  std::string item;
  std::string label;
  bool fractions = false;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Display&) const = default;
};
// Calls the plugin's command, with params (JSON text) when set.
struct Button {
  std::string label;
  std::string command;
  std::optional<std::string> params;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const Button&) const = default;
};
// A time of day to pick; calls the command with "at", the next such moment.
struct TimeInput {
  std::string label;
  std::string command;
  std::optional<Tone> tone;
  std::optional<std::string> help;
  bool operator==(const TimeInput&) const = default;
};

using json::member;
constexpr auto json_describe(const Text*) {
  return json::record<Text>("Text", member("text", &Text::text), member("heading", &Text::heading, json::optional_default),
                            member("tone", &Text::tone), member("help", &Text::help));
}
constexpr auto json_describe(const Value*) {
  return json::record<Value>("Value", member("item", &Value::item), member("label", &Value::label),
                             member("tone", &Value::tone), member("help", &Value::help));
}
constexpr auto json_describe(const Gauge*) {
  using G = Gauge;
  return json::record<G>("Gauge", member("item", &G::item), member("label", &G::label), member("min", &G::min),
                         member("max", &G::max), member("warnBelow", &G::warnBelow),
                         member("warnAbove", &G::warnAbove), member("tone", &G::tone), member("help", &G::help));
}
constexpr auto json_describe(const Chart*) {
  return json::record<Chart>("Chart", member("item", &Chart::item), member("label", &Chart::label),
                             member("windowS", &Chart::windowS), member("tone", &Chart::tone),
                             member("help", &Chart::help));
}
constexpr auto json_describe(const Table*) {
  return json::record<Table>("Table", member("item", &Table::item), member("label", &Table::label),
                             member("columns", &Table::columns), member("tone", &Table::tone),
                             member("help", &Table::help));
}
constexpr auto json_describe(const Display*) {
  return json::record<Display>("Display", member("item", &Display::item), member("label", &Display::label),
                               member("fractions", &Display::fractions, json::optional_default),
                               member("tone", &Display::tone), member("help", &Display::help));
}
constexpr auto json_describe(const Button*) {
  return json::record<Button>("Button", member("label", &Button::label), member("command", &Button::command),
                              member("params", &Button::params), member("tone", &Button::tone),
                              member("help", &Button::help));
}
constexpr auto json_describe(const TimeInput*) {
  return json::record<TimeInput>("TimeInput", member("label", &TimeInput::label),
                                 member("command", &TimeInput::command), member("tone", &TimeInput::tone),
                                 member("help", &TimeInput::help));
}

using Variant = std::variant<Text, Value, Gauge, Chart, Table, Display, Button, TimeInput>;
}  // namespace widget

// What a panel shows, one of eight kinds.
struct Widget : widget::Variant {
  using Variant = widget::Variant;
  using Variant::Variant;
  using Text = widget::Text;
  using Value = widget::Value;
  using Gauge = widget::Gauge;
  using Chart = widget::Chart;
  using Table = widget::Table;
  using Display = widget::Display;
  using Button = widget::Button;
  using TimeInput = widget::TimeInput;
  bool operator==(const Widget&) const = default;
};
constexpr auto json_describe(const Widget*) {
  return json::tagged<Widget>("Widget", "type",
                              {"text", "value", "gauge", "chart", "table", "display", "button", "time-input"});
}

// A declarative panel. With neither flag it is part of the Control page and
// shows the focused vehicle's items.
struct Panel {
  std::string id;
  std::string title;
  std::vector<Widget> widgets;  // top to bottom
  bool tab = false;             // a tab of its own that follows no vehicle
  bool vehicle = false;         // a tab that follows a vehicle
  bool operator==(const Panel&) const = default;
};
constexpr auto json_describe(const Panel*) {
  using json::member;
  return json::record<Panel>("Panel", member("id", &Panel::id), member("title", &Panel::title),
                             member("widgets", &Panel::widgets), member("tab", &Panel::tab, json::optional_default),
                             member("vehicle", &Panel::vehicle, json::optional_default));
}

// ---------------------------------------------------------------------------
// The plugin record.

enum class PluginStatus : std::uint8_t {
  Starting,  // installed and enabled, not yet described itself
  Running,   // described itself and runs
  Failed,    // trapped, timed out or would not load; "detail" says why
  Off,       // turned off by an operator
};
constexpr auto json_describe(const PluginStatus*) {
  using S = PluginStatus;
  using W = json::Word<S>;
  return json::enumeration<S>("PluginStatus", {W{S::Starting, "starting"}, W{S::Running, "running"},
                                               W{S::Failed, "failed"}, W{S::Off, "off"}});
}

namespace origin {
// Installed from another of the operator's computers; the digest names the
// packed bundle in the account's store.
struct Synced {
  std::string digest;
  bool operator==(const Synced&) const = default;
};
// Installed from a link someone shared.
struct Shared {
  std::string sharedBy;
  std::string token;
  bool operator==(const Shared&) const = default;
};
constexpr auto json_describe(const Synced*) {
  return json::record<Synced>("Synced", json::member("digest", &Synced::digest));
}
constexpr auto json_describe(const Shared*) {
  return json::record<Shared>("Shared", json::member("sharedBy", &Shared::sharedBy),
                              json::member("token", &Shared::token));
}
}  // namespace origin

// Where a plugin came from, when not from this computer.
struct PluginOrigin : std::variant<origin::Synced, origin::Shared> {
  using Variant = std::variant<origin::Synced, origin::Shared>;
  using Variant::Variant;
  using Synced = origin::Synced;
  using Shared = origin::Shared;
  bool operator==(const PluginOrigin&) const = default;
};
constexpr auto json_describe(const PluginOrigin*) {
  return json::tagged<PluginOrigin>("PluginOrigin", "type", {"synced", "shared"});
}

// An agent's draft: which agent wrote it and in which conversation.
struct WrittenBy {
  std::string agent;
  std::optional<std::string> threadId;
  bool operator==(const WrittenBy&) const = default;
};
constexpr auto json_describe(const WrittenBy*) {
  using json::member;
  return json::record<WrittenBy>("WrittenBy", member("agent", &WrittenBy::agent),
                                 member("threadId", &WrittenBy::threadId));
}

// One subscription: keys, names or message ids, delivered every cadenceMs.
template <class T>
struct Subscription {
  std::vector<T> to;
  std::uint32_t cadenceMs = 0;
  bool operator==(const Subscription&) const = default;
};
template <class T>
constexpr auto json_describe(const Subscription<T>*) {
  using json::member;
  return json::record<Subscription<T>>("Subscription", member("to", &Subscription<T>::to),
                                       member("cadenceMs", &Subscription<T>::cadenceMs));
}

// What a plugin receives; with none it is written as {}.
struct Subscriptions {
  std::optional<Subscription<std::string>> items;     // telemetry items by key or `prefix.*`
  std::optional<Subscription<std::string>> messages;  // decoded MAVLink messages by name
  std::optional<Subscription<std::uint32_t>> frames;  // raw frames by message id
  std::optional<std::uint32_t> tickMs;                // on_tick period
  bool operator==(const Subscriptions&) const = default;
};
constexpr auto json_describe(const Subscriptions*) {
  using json::member;
  using S = Subscriptions;
  return json::record<S>("Subscriptions", member("items", &S::items), member("messages", &S::messages),
                         member("frames", &S::frames), member("tickMs", &S::tickMs));
}

// A command the plugin offers.
struct DeclaredCommand {
  std::string name;
  std::string title;
  std::string description;
  std::optional<std::string> parameters;  // JSON Schema as compact JSON text, members sorted
  Risk risk = Risk::None;
  std::optional<std::string> shortcut;  // only for a command of risk "none"
  bool operator==(const DeclaredCommand&) const = default;
};
constexpr auto json_describe(const DeclaredCommand*) {
  using json::member;
  using C = DeclaredCommand;
  return json::record<C>("DeclaredCommand", member("name", &C::name), member("title", &C::title),
                         member("description", &C::description, json::defaulted),
                         member("parameters", &C::parameters), member("risk", &C::risk),
                         member("shortcut", &C::shortcut));
}

// A preflight check the plugin declares.
struct DeclaredCheck {
  std::string id;
  std::string title;
  preflight::CheckSeverity severity = preflight::CheckSeverity::Warn;
  std::uint32_t staleMs = 0;  // older reports no longer count
  bool operator==(const DeclaredCheck&) const = default;
};
constexpr auto json_describe(const DeclaredCheck*) {
  using json::member;
  using C = DeclaredCheck;
  return json::record<C>("DeclaredCheck", member("id", &C::id), member("title", &C::title),
                         member("severity", &C::severity), member("staleMs", &C::staleMs));
}

// An installed plugin. Only nine members are required, so records written
// by earlier builds stay readable.
struct Plugin {
  std::string id;
  std::string name;
  std::string version;
  std::optional<std::string> description;
  std::string path;  // the folder holding its plugin.json
  std::string wasm;  // module file relative to path; empty for a script plugin
  std::optional<std::string> script;
  std::optional<std::string> dialect;
  std::vector<client::Capability> capabilities;
  std::uint32_t abi = 1;
  Subscriptions subscribe;
  std::vector<std::string> sends;
  std::vector<DeclaredCommand> commands;
  std::optional<WrittenBy> writtenBy;
  std::vector<client::Capability> waiting;  // asked for, not yet allowed here
  std::optional<PluginOrigin> origin;
  PluginStatus status = PluginStatus::Starting;
  std::optional<std::string> detail;  // why it failed
  std::vector<Panel> panels;
  std::uint64_t revision = 0;
  bool enabled = true;  // the only flag written when false
  bool included = false;
  std::vector<std::string> hosts;
  bool trafficSource = false;
  std::vector<DeclaredCheck> checks;
  // A person's answer here: may its "block" checks hold the launch? Absent
  // until someone answers; absent, false and true all differ.
  std::optional<bool> checksBlock;
  bool operator==(const Plugin&) const = default;
};
constexpr auto json_describe(const Plugin*) {
  using json::member;
  using P = Plugin;
  return json::record<P>(
      "Plugin", member("id", &P::id), member("name", &P::name), member("version", &P::version),
      member("description", &P::description), member("path", &P::path), member("wasm", &P::wasm),
      member("script", &P::script), member("dialect", &P::dialect), member("capabilities", &P::capabilities),
      member("abi", &P::abi, json::defaulted), member("subscribe", &P::subscribe, json::defaulted),
      member("sends", &P::sends, json::defaulted), member("commands", &P::commands, json::defaulted),
      member("writtenBy", &P::writtenBy), member("waiting", &P::waiting, json::optional_default),
      member("origin", &P::origin), member("status", &P::status), member("detail", &P::detail),
      member("panels", &P::panels), member("revision", &P::revision),
      member("enabled", &P::enabled, json::optional_default),
      member("included", &P::included, json::optional_default), member("hosts", &P::hosts, json::optional_default),
      member("trafficSource", &P::trafficSource, json::optional_default),
      member("checks", &P::checks, json::optional_default), member("checksBlock", &P::checksBlock));
}

// A plugin this computer published to the person's other computers.
struct PublishedPlugin {
  std::string id;
  std::string name;
  std::string version;
  std::string digest;  // of its packed bundle in the account's store
  std::vector<client::Capability> capabilities;  // granted, then still waiting
  std::uint64_t atUs = 0;  // published, or removed
  bool removed = false;    // a tombstone
  bool operator==(const PublishedPlugin&) const = default;
};
constexpr auto json_describe(const PublishedPlugin*) {
  using json::member;
  using P = PublishedPlugin;
  return json::record<P>("PublishedPlugin", member("id", &P::id), member("name", &P::name),
                         member("version", &P::version), member("digest", &P::digest),
                         member("capabilities", &P::capabilities), member("atUs", &P::atUs),
                         member("removed", &P::removed, json::optional_default));
}

}  // namespace tesmir_core::domain::plugin
