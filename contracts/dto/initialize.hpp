#pragma once
// The `initialize` handshake: who the client is and what it supports, and the
// daemon's answer with its version, what it offers and the rights granted.

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/version.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::initialize {

namespace json = tesmir_core::encoding::json;

// The same words in the same order as the core client kinds.
enum class ClientKind : std::uint8_t {
  OperatorUi,
  OperatorCli,
  Shell,
  Agent,
  ThirdParty,
  Exporter,
  RemoteOperator,
  Plugin,
  NetworkUi,
};

constexpr auto json_describe(const ClientKind*) {
  using W = json::Word<ClientKind>;
  return json::enumeration<ClientKind>(
             "ClientKind",
             {W{ClientKind::OperatorUi, "operator-ui"},
              W{ClientKind::OperatorCli, "operator-cli"},
              W{ClientKind::Shell, "shell"},
              W{ClientKind::Agent, "agent"},
              W{ClientKind::ThirdParty, "third-party"},
              W{ClientKind::Exporter, "exporter"},
              W{ClientKind::RemoteOperator, "remote-operator",
                "Someone away through the account's relay, before remote control was removed; recorded clients may "
                "still say it."},
              W{ClientKind::Plugin, "plugin",
                "A plugin the daemon runs, never a socket client. A connection that declares it is refused."},
              W{ClientKind::NetworkUi, "network-ui",
                "Tesmir's page on a phone or tablet on this computer's network, as the daemon records it; a page "
                "declares `operator-ui`."}})
      .describe("What a client declares itself to be.");
}

// The same words in the same order as the core capabilities.
enum class Capability : std::uint8_t { Read, Control, Config, Approve, Location, Terminal };

constexpr auto json_describe(const Capability*) {
  using W = json::Word<Capability>;
  return json::enumeration<Capability>(
             "Capability",
             {W{Capability::Read, "read"},
              W{Capability::Control, "control"},
              W{Capability::Config, "config"},
              W{Capability::Approve, "approve"},
              W{Capability::Location, "location", "Reading where this computer is; an agent asks first."},
              W{Capability::Terminal, "terminal",
                "Opening a terminal on a vehicle's companion computer. The person's own clients on the computer "
                "Tesmir runs on hold it. Pairing never grants it: every other client's `terminal/open` is held as an "
                "approval for an operator."}})
      .describe("What a client may do.");
}

struct ClientInfo {
  std::string name;
  std::string version;
  ClientKind kind = ClientKind::OperatorUi;
  bool operator==(const ClientInfo&) const = default;
};

constexpr auto json_describe(const ClientInfo*) {
  using json::member;
  return json::record<ClientInfo>(
             "ClientInfo",
             member("name", &ClientInfo::name)
                 .describe("A stable name, for example `tesmir-web` or the MCP client's own name."),
             member("version", &ClientInfo::version).describe("The client's semantic version."),
             member("kind", &ClientInfo::kind))
      .describe("Who is connecting.");
}

struct ClientCapabilities {
  std::uint32_t protocolVersion = 0;
  bool missionReadFloatBits = false;
  std::vector<std::uint32_t> supportedProtocols;
  bool binaryChannels = false;
  bool approvals = false;
  std::vector<std::string> optOutNotifications;
  bool markerShapes = false;
  bool replayStepMarks = false;
  bool shellCommands = false;
  bool operator==(const ClientCapabilities&) const = default;
};

constexpr auto json_describe(const ClientCapabilities*) {
  using json::member;
  using C = ClientCapabilities;
  return json::record<C>(
             "ClientCapabilities",
             member("protocolVersion", &C::protocolVersion),
             member("missionReadFloatBits", &C::missionReadFloatBits, json::optional_default),
             member("supportedProtocols", &C::supportedProtocols, json::optional_default)
                 .describe("Every protocol version the client talks, when it talks more than `protocolVersion` (an "
                           "interface talks the current protocol and the two before it)."),
             member("binaryChannels", &C::binaryChannels, json::defaulted)
                 .describe("Whether the client accepts binary frames on the same connection."),
             member("approvals", &C::approvals, json::defaulted)
                 .describe("Whether the client can show approval prompts."),
             member("optOutNotifications", &C::optOutNotifications, json::optional_default)
                 .describe("Notification methods the client does not render."),
             member("markerShapes", &C::markerShapes, json::defaulted)
                 .describe("Whether the client reads a marker's `shape`, `colour`, `dashed` and `outlineOnly`, and "
                           "the look `building` with its `outline` and `heightM`. Tesmir's page from before them is "
                           "told to update: it rejects a building and shows a line, an area or a circle as a point."),
             member("replayStepMarks", &C::replayStepMarks, json::defaulted)
                 .describe("Whether the client reads a replay mark of kind `step`, a mission step reached. Tesmir's "
                           "page from before it rejects the whole replay when a mark has that kind, so the daemon "
                           "leaves those marks out for it."),
             member("shellCommands", &C::shellCommands, json::defaulted)
                 .describe("Whether the client shows the command an agent asks to run on a companion computer, "
                           "whole, before its operator answers. Tesmir's page from before it would show the "
                           "request's buttons without the command, so the daemon sends it neither the request nor "
                           "its notice and takes no answer for one from it."))
      .describe("What the client supports.");
}

struct InitializeParams {
  ClientInfo clientInfo;
  ClientCapabilities capabilities;
  bool operator==(const InitializeParams&) const = default;
};

constexpr auto json_describe(const InitializeParams*) {
  using json::member;
  return json::record<InitializeParams>("InitializeParams", member("clientInfo", &InitializeParams::clientInfo),
                                        member("capabilities", &InitializeParams::capabilities))
      .describe("Parameters of `initialize`.");
}

enum class RunsIn : std::uint8_t { Installed, Browser };

constexpr auto json_describe(const RunsIn*) {
  using W = json::Word<RunsIn>;
  return json::enumeration<RunsIn>(
             "RunsIn", {W{RunsIn::Installed, "installed", "The installed program."},
                        W{RunsIn::Browser, "browser",
                          "A reduced daemon in the page's own Web Worker, for simulation only."}})
      .describe("Where a daemon runs");
}

// What the daemon offers; written only. `video`, `mcp`, `runsIn` and
// `simulator` come from the engine's configuration; the rest are always true
// and tell a client which features the daemon serves. `missionReadFloatBits`
// defaults to false only because it is the one member left out when false;
// the answer this daemon sends sets it.
struct DaemonCapabilities {
  bool video = false;
  bool mcp = false;
  bool missionReadFloatBits = false;
  RunsIn runsIn = RunsIn::Installed;
  bool simulator = false;
  bool unusedControls = true;
  bool terms = true;
  bool surveyPlanning = true;
  bool terrainPolygons = true;
  bool markerShapes = true;
  bool rawMissionNumbers = true;
  bool operator==(const DaemonCapabilities&) const = default;
};

// `missionReadFloatBits` is left out when false; every other member is always written.
constexpr auto json_describe(const DaemonCapabilities*) {
  using json::member;
  using D = DaemonCapabilities;
  return json::record<D>("DaemonCapabilities", member("video", &D::video), member("mcp", &D::mcp),
                         member("missionReadFloatBits", &D::missionReadFloatBits, json::skip_default),
                         member("runsIn", &D::runsIn), member("simulator", &D::simulator),
                         member("unusedControls", &D::unusedControls), member("terms", &D::terms),
                         member("surveyPlanning", &D::surveyPlanning), member("terrainPolygons", &D::terrainPolygons),
                         member("markerShapes", &D::markerShapes),
                         member("rawMissionNumbers", &D::rawMissionNumbers));
}

// The answer to `initialize`; written only. The defaults are the values this
// daemon always sends; the handler fills in the version, capabilities from the
// configuration, the connection's client id and the granted rights.
struct InitializeResult {
  std::string daemonVersion;
  std::uint32_t protocolVersion = version::PROTOCOL_VERSION;
  std::string minClientVersion{version::MIN_CLIENT_VERSION};
  DaemonCapabilities capabilities = [] {
    DaemonCapabilities c;
    c.missionReadFloatBits = true;
    return c;
  }();
  std::string clientId;
  std::vector<Capability> granted;
  version::ReleaseStage releaseStage = version::ReleaseStage::Flight;
  bool operator==(const InitializeResult&) const = default;
};

constexpr auto json_describe(const InitializeResult*) {
  using json::member;
  using R = InitializeResult;
  return json::record<R>("InitializeResult", member("daemonVersion", &R::daemonVersion),
                         member("protocolVersion", &R::protocolVersion),
                         member("minClientVersion", &R::minClientVersion), member("capabilities", &R::capabilities),
                         member("clientId", &R::clientId), member("granted", &R::granted),
                         member("releaseStage", &R::releaseStage));
}

}  // namespace tesmir_contracts::dto::initialize
