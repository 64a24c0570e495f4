#pragma once
// Approvals: a held request waiting for an operator to allow or deny it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/domain/client.hpp"
#include "core/domain/preflight.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::approval {

namespace json = tesmir_core::encoding::json;

// Where an approval stands.
enum class ApprovalState : std::uint8_t {
  Pending,
  Allowed,
  Denied,
  Expired,  // its deadline passed unanswered
};

constexpr auto json_describe(const ApprovalState*) {
  using W = json::Word<ApprovalState>;
  return json::enumeration<ApprovalState>("ApprovalState", {
                                                               W{ApprovalState::Pending, "pending"},
                                                               W{ApprovalState::Allowed, "allowed"},
                                                               W{ApprovalState::Denied, "denied"},
                                                               W{ApprovalState::Expired, "expired"},
                                                           });
}

// For an allowance, how long it lasts.
enum class Remember : std::uint8_t {
  Once,        // this call only
  Connection,  // for the rest of the asking connection
  Always,      // stored
};

constexpr auto json_describe(const Remember*) {
  using W = json::Word<Remember>;
  return json::enumeration<Remember>(
      "Remember", {W{Remember::Once, "once"}, W{Remember::Connection, "connection"}, W{Remember::Always, "always"}});
}

struct Approval {
  std::string id;
  std::string clientId;
  std::string clientName;
  client::Capability capability = client::Capability::Read;
  std::string method;
  std::string summary;
  std::optional<std::string> question;
  std::vector<preflight::CheckRef> preflight;
  std::optional<std::string> itemId;
  // Exactly as asked, control characters included; the wire form makes it visible.
  std::optional<std::string> shellCommand;
  ApprovalState state = ApprovalState::Pending;
  std::optional<Remember> remember;
  std::uint64_t deadlineUs = 0;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const Approval&) const = default;
};

constexpr auto json_describe(const Approval*) {
  using json::member;
  return json::record<Approval>("Approval", member("id", &Approval::id), member("clientId", &Approval::clientId),
                                member("clientName", &Approval::clientName),
                                member("capability", &Approval::capability), member("method", &Approval::method),
                                member("summary", &Approval::summary), member("question", &Approval::question),
                                member("preflight", &Approval::preflight, json::optional_default),
                                member("itemId", &Approval::itemId), member("shellCommand", &Approval::shellCommand),
                                member("state", &Approval::state), member("remember", &Approval::remember),
                                member("deadlineUs", &Approval::deadlineUs),
                                member("createdAtUs", &Approval::createdAtUs), member("version", &Approval::version));
}

}  // namespace tesmir_core::domain::approval
