#pragma once
// Wire types of the client methods: the client list and a client's rights,
// display settings exchanged between interface pages, and tool activity.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/dto/analytics.hpp"
#include "contracts/dto/initialize.hpp"
#include "contracts/safe.hpp"
#include "contracts/dto/preflight.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::client {
struct ClientRecord;
}
namespace tesmir_core::domain::approval {
struct Approval;
}

namespace tesmir_contracts::dto::client {

namespace json = tesmir_core::encoding::json;
using initialize::Capability;
using initialize::ClientKind;

// The wire form of a recorded client: the same members, order and rules as the
// core record. The result of `client/setCapabilities`.
struct ClientRecord {
  std::string id;
  std::string name;
  ClientKind kind = ClientKind::OperatorUi;
  std::optional<std::string> executable;
  std::vector<Capability> capabilities;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;

  // Member by member; kind and rights map word for word.
  static ClientRecord from(const tesmir_core::domain::client::ClientRecord& record);

  bool operator==(const ClientRecord&) const = default;
};

constexpr auto json_describe(const ClientRecord*) {
  using json::member;
  using R = ClientRecord;
  return json::record<R>("ClientRecord", member("id", &R::id), member("name", &R::name), member("kind", &R::kind),
                         member("executable", &R::executable), member("capabilities", &R::capabilities),
                         member("createdAtUs", &R::createdAtUs), member("version", &R::version));
}

// One recorded client with its open connections; written only.
struct ClientRow {
  ClientRecord client;
  // Open connections whose client id is the record's id, saturating at the u32 maximum.
  std::uint32_t connections = 0;
  // True for the operator's own kinds: "operator-ui", "operator-cli" and "shell".
  bool operator_ = false;
  bool operator==(const ClientRow&) const = default;
};

constexpr auto json_describe(const ClientRow*) {
  using json::member;
  return json::record<ClientRow>("ClientRow", member("client", &ClientRow::client),
                                 member("connections", &ClientRow::connections),
                                 member("operator", &ClientRow::operator_));
}

struct ClientListResult {
  std::vector<ClientRow> clients;
  bool operator==(const ClientListResult&) const = default;
};

constexpr auto json_describe(const ClientListResult*) {
  return json::record<ClientListResult>("ClientListResult", json::member("clients", &ClientListResult::clients));
}

struct ClientSetCapabilitiesParams {
  std::string id;
  std::uint64_t expectedVersion = 0;
  std::vector<Capability> capabilities;
  bool operator==(const ClientSetCapabilitiesParams&) const = default;
};

constexpr auto json_describe(const ClientSetCapabilitiesParams*) {
  using json::member;
  using P = ClientSetCapabilitiesParams;
  return json::record<P>("ClientSetCapabilitiesParams", member("id", &P::id),
                         member("expectedVersion", &P::expectedVersion).schema(safe::integer),
                         member("capabilities", &P::capabilities))
      .describe(
          "Replaces a non-operator client's capabilities. Live: its open\n"
          "connections get `client/capabilitiesChanged` and the next request uses\n"
          "the new set.");
}

struct ClientForgetParams {
  std::string id;
  bool operator==(const ClientForgetParams&) const = default;
};

constexpr auto json_describe(const ClientForgetParams*) {
  return json::record<ClientForgetParams>("ClientForgetParams", json::member("id", &ClientForgetParams::id))
      .describe(
          "Unpairs a phone or tablet paired on the network: its record and\n"
          "session go, and its open page must pair again.");
}

struct DisplayRegisterParams {
  std::string name;
  bool operator==(const DisplayRegisterParams&) const = default;
};

constexpr auto json_describe(const DisplayRegisterParams*) {
  return json::record<DisplayRegisterParams>("DisplayRegisterParams",
                                             json::member("name", &DisplayRegisterParams::name));
}

struct DisplayPullParams {
  std::string id;
  bool operator==(const DisplayPullParams&) const = default;
};

constexpr auto json_describe(const DisplayPullParams*) {
  return json::record<DisplayPullParams>("DisplayPullParams", json::member("id", &DisplayPullParams::id));
}

// The result of `client/displayPull`: the page's display settings as JSON text.
struct DisplaySnapshot {
  std::string settings;
  bool operator==(const DisplaySnapshot&) const = default;
};

constexpr auto json_describe(const DisplaySnapshot*) {
  return json::record<DisplaySnapshot>("DisplaySnapshot", json::member("settings", &DisplaySnapshot::settings));
}

struct DisplayReplyParams {
  std::string requestId;
  std::string settings;
  bool operator==(const DisplayReplyParams&) const = default;
};

constexpr auto json_describe(const DisplayReplyParams*) {
  using json::member;
  return json::record<DisplayReplyParams>("DisplayReplyParams", member("requestId", &DisplayReplyParams::requestId),
                                          member("settings", &DisplayReplyParams::settings));
}

// One other announced page; written only.
struct DisplayClient {
  std::string id;
  std::string name;
  std::optional<std::string> operatorName;
  bool operator==(const DisplayClient&) const = default;
};

constexpr auto json_describe(const DisplayClient*) {
  using json::member;
  return json::record<DisplayClient>("DisplayClient", member("id", &DisplayClient::id),
                                     member("name", &DisplayClient::name),
                                     member("operatorName", &DisplayClient::operatorName));
}

struct DisplayClientsResult {
  std::vector<DisplayClient> clients;
  bool operator==(const DisplayClientsResult&) const = default;
};

constexpr auto json_describe(const DisplayClientsResult*) {
  return json::record<DisplayClientsResult>("DisplayClientsResult",
                                            json::member("clients", &DisplayClientsResult::clients));
}

// Where one tool call stands.
enum class ToolActivityStatus : std::uint8_t { Running, WaitingForApproval, Completed, Failed, Cancelled, Disconnected };

constexpr auto json_describe(const ToolActivityStatus*) {
  using W = json::Word<ToolActivityStatus>;
  using S = ToolActivityStatus;
  return json::enumeration<S>("ToolActivityStatus",
                              {W{S::Running, "running"}, W{S::WaitingForApproval, "waiting-for-approval"},
                               W{S::Completed, "completed"}, W{S::Failed, "failed"}, W{S::Cancelled, "cancelled"},
                               W{S::Disconnected, "disconnected"}});
}

// One tool call (a request method invoked by an agent); written only.
struct ToolActivityCall {
  std::string id;
  std::string sessionId;
  std::string clientId;
  analytics::ToolTraceSource source = analytics::ToolTraceSource::ExternalMcp;
  std::string method;
  ToolActivityStatus status = ToolActivityStatus::Running;
  std::uint64_t startedUs = 0;
  std::uint64_t durationUs = 0;
  std::uint64_t approvalWaitUs = 0;
  bool operator==(const ToolActivityCall&) const = default;
};

constexpr auto json_describe(const ToolActivityCall*) {
  using json::member;
  using C = ToolActivityCall;
  return json::record<C>("ToolActivityCall", member("id", &C::id), member("sessionId", &C::sessionId),
                         member("clientId", &C::clientId), member("source", &C::source),
                         member("method", &C::method), member("status", &C::status),
                         member("startedUs", &C::startedUs), member("durationUs", &C::durationUs),
                         member("approvalWaitUs", &C::approvalWaitUs));
}

// The result of `client/activity`; written only.
struct ToolActivityResult {
  std::vector<ToolActivityCall> calls;
  // Finished calls the engine has dropped from what it keeps.
  std::uint64_t discarded = 0;
  // The size of the kept finished calls, as the engine counts it.
  std::uint32_t retainedBytes = 0;
  bool operator==(const ToolActivityResult&) const = default;
};

constexpr auto json_describe(const ToolActivityResult*) {
  using json::member;
  using R = ToolActivityResult;
  return json::record<R>("ToolActivityResult", member("calls", &R::calls), member("discarded", &R::discarded),
                         member("retainedBytes", &R::retainedBytes));
}

// Where an approval stands; the same words in the same order as the core list.
enum class ApprovalState : std::uint8_t { Pending, Allowed, Denied, Expired };

constexpr auto json_describe(const ApprovalState*) {
  using W = json::Word<ApprovalState>;
  return json::enumeration<ApprovalState>(
      "ApprovalState", {W{ApprovalState::Pending, "pending"}, W{ApprovalState::Allowed, "allowed"},
                        W{ApprovalState::Denied, "denied"}, W{ApprovalState::Expired, "expired"}});
}

// For an allowance, how long it lasts; the same words in the same order as the core list.
enum class Remember : std::uint8_t { Once, Connection, Always };

constexpr auto json_describe(const Remember*) {
  using W = json::Word<Remember>;
  return json::enumeration<Remember>(
             "Remember",
             {W{Remember::Once, "once"}, W{Remember::Connection, "connection"}, W{Remember::Always, "always"}})
      .describe("How long an allowance lasts: this call, the connection, or stored.");
}

struct ApprovalResolveParams {
  std::string id;
  bool allow = false;
  // Absent means `Once`.
  std::optional<Remember> remember;
  bool operator==(const ApprovalResolveParams&) const = default;
};

constexpr auto json_describe(const ApprovalResolveParams*) {
  using json::member;
  using P = ApprovalResolveParams;
  return json::record<P>("ApprovalResolveParams", member("id", &P::id), member("allow", &P::allow),
                         member("remember", &P::remember).describe("For an allowance; `once` when absent."))
      .describe("Answers an approval. The client that asked cannot answer its own.");
}

// An approval as clients see it: the core record with the shell command
// replaced by its visible form, so a client never receives the raw command.
struct Approval {
  std::string id;
  std::string clientId;
  std::string clientName;
  Capability capability = Capability::Read;
  std::string method;
  std::string summary;
  std::optional<std::string> question;
  std::vector<preflight::CheckRef> preflight;
  std::optional<std::string> itemId;
  std::optional<std::string> shellCommandShown;
  ApprovalState state = ApprovalState::Pending;
  std::optional<Remember> remember;
  std::uint64_t deadlineUs = 0;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;

  static Approval from(const tesmir_core::domain::approval::Approval& approval);

  bool operator==(const Approval&) const = default;
};

constexpr auto json_describe(const Approval*) {
  using json::member;
  using A = Approval;
  return json::record<A>("Approval", member("id", &A::id), member("clientId", &A::clientId),
                         member("clientName", &A::clientName), member("capability", &A::capability),
                         member("method", &A::method), member("summary", &A::summary),
                         member("question", &A::question), member("preflight", &A::preflight, json::optional_default),
                         member("itemId", &A::itemId), member("shellCommandShown", &A::shellCommandShown),
                         member("state", &A::state), member("remember", &A::remember),
                         member("deadlineUs", &A::deadlineUs), member("createdAtUs", &A::createdAtUs),
                         member("version", &A::version));
}

// The result of `approval/list`: the approvals still pending.
struct ApprovalListResult {
  std::vector<Approval> approvals;
  bool operator==(const ApprovalListResult&) const = default;
};

constexpr auto json_describe(const ApprovalListResult*) {
  return json::record<ApprovalListResult>("ApprovalListResult",
                                          json::member("approvals", &ApprovalListResult::approvals));
}

}  // namespace tesmir_contracts::dto::client
