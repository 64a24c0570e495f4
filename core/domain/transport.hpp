#pragma once
// The live account that a UDP link keeps of its socket, for diagnostics: the
// addresses in use, when traffic last moved, the last errors, how the link is
// recovering and the fate of its recent sends. Unlike the journal's records,
// these write every member, an absent value as null: the diagnostics service
// reads them back as a wire type of exactly this shape.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/domain/link_failure.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::transport {

namespace json = encoding::json;

struct TransportError {
  std::uint64_t atUs = 0;  // wall clock, microseconds since the Unix epoch
  // The socket operation that failed, a word of the link ("resolve", "bind",
  // "receive", "packet-send", "registration-send" for UDP).
  std::string operation;
  std::string kind;  // the error category's name, see kind_name
  std::optional<std::int32_t> osCode;
  std::optional<std::string> endpoint;
  std::string message;
  bool active = true;  // false once an operation of the same sort succeeds again
  link_failure::LinkFailureKind failure = link_failure::LinkFailureKind::Other;
  bool operator==(const TransportError&) const = default;
};

constexpr auto json_describe(const TransportError*) {
  using json::member;
  using E = TransportError;
  return json::record<E>("TransportError", member("atUs", &E::atUs), member("operation", &E::operation),
                         member("kind", &E::kind), member("osCode", &E::osCode, json::write_null),
                         member("endpoint", &E::endpoint, json::write_null), member("message", &E::message),
                         member("active", &E::active), member("failure", &E::failure));
}

struct SocketSend {
  std::uint64_t id = 0;
  std::uint64_t generation = 0;
  std::uint64_t atUs = 0;
  std::optional<std::uint64_t> completedUs;  // absent while under way
  std::string endpoint;
  bool registration = false;
  std::string fingerprint;  // see fingerprint()
  std::optional<std::uint32_t> messageId;  // see message_id()
  std::string outcome = "attempted";       // then "accepted-by-os" or "failed"
  std::optional<TransportError> error;
  bool operator==(const SocketSend&) const = default;
};

constexpr auto json_describe(const SocketSend*) {
  using json::member;
  using S = SocketSend;
  constexpr auto null = json::write_null;
  return json::record<S>("SocketSend", member("id", &S::id), member("generation", &S::generation),
                         member("atUs", &S::atUs), member("completedUs", &S::completedUs, null),
                         member("endpoint", &S::endpoint), member("registration", &S::registration),
                         member("fingerprint", &S::fingerprint), member("messageId", &S::messageId, null),
                         member("outcome", &S::outcome), member("error", &S::error, null));
}

struct TransportDiagnostics {
  std::uint64_t generation = 0;
  std::optional<std::string> configuredDestination;
  std::optional<std::string> remoteEndpoint;
  std::optional<std::string> localEndpoint;
  bool wildcardBind = false;
  bool socketOpen = false;
  std::optional<std::string> localNetworkPermission;
  std::optional<std::uint64_t> localNetworkCheckedUs;
  std::optional<std::uint64_t> lastReceiveUs;
  std::optional<std::uint64_t> lastValidMavlinkUs;
  std::optional<std::uint64_t> lastHeartbeatUs;
  std::optional<std::uint64_t> lastSendAttemptUs;
  std::optional<std::uint64_t> lastSocketSendUs;
  std::optional<TransportError> sendError;
  std::optional<TransportError> receiveError;
  std::optional<TransportError> recoveryError;
  std::uint64_t registrationAttempts = 0;
  bool registrationSuppressed = false;
  std::uint64_t recreationAttempts = 0;
  std::uint64_t backoffMs = 0;
  std::optional<std::uint64_t> nextRetryUs;
  std::optional<std::string> recoveryReason;
  std::uint64_t droppedReceiveEvents = 0;
  std::vector<SocketSend> sends;  // oldest first, at most kMaxSends
  bool operator==(const TransportDiagnostics&) const = default;
};

constexpr auto json_describe(const TransportDiagnostics*) {
  using json::member;
  using D = TransportDiagnostics;
  constexpr auto null = json::write_null;
  return json::record<D>(
      "TransportDiagnostics", member("generation", &D::generation),
      member("configuredDestination", &D::configuredDestination, null),
      member("remoteEndpoint", &D::remoteEndpoint, null), member("localEndpoint", &D::localEndpoint, null),
      member("wildcardBind", &D::wildcardBind), member("socketOpen", &D::socketOpen),
      member("localNetworkPermission", &D::localNetworkPermission, null),
      member("localNetworkCheckedUs", &D::localNetworkCheckedUs, null),
      member("lastReceiveUs", &D::lastReceiveUs, null), member("lastValidMavlinkUs", &D::lastValidMavlinkUs, null),
      member("lastHeartbeatUs", &D::lastHeartbeatUs, null),
      member("lastSendAttemptUs", &D::lastSendAttemptUs, null),
      member("lastSocketSendUs", &D::lastSocketSendUs, null), member("sendError", &D::sendError, null),
      member("receiveError", &D::receiveError, null), member("recoveryError", &D::recoveryError, null),
      member("registrationAttempts", &D::registrationAttempts),
      member("registrationSuppressed", &D::registrationSuppressed),
      member("recreationAttempts", &D::recreationAttempts), member("backoffMs", &D::backoffMs),
      member("nextRetryUs", &D::nextRetryUs, null), member("recoveryReason", &D::recoveryReason, null),
      member("droppedReceiveEvents", &D::droppedReceiveEvents), member("sends", &D::sends));
}

// How many sends a link keeps.
inline constexpr std::size_t kMaxSends = 128;

// Adds a send at the end of the list, dropping the oldest beyond kMaxSends.
void remember_send(TransportDiagnostics& diagnostics, SocketSend send);

// "fnv1a64:" and the 64-bit FNV-1a hash of the bytes in 16 lower-case hex digits.
std::string fingerprint(std::span<const std::uint8_t> bytes);

// The MAVLink message id of a frame: the 24-bit id of a MAVLink 2 frame, the
// one-byte id of a MAVLink 1 frame, absent for anything else.
std::optional<std::uint32_t> message_id(std::span<const std::uint8_t> bytes);

// The name of an error's standard category as one upper-camel-case word
// ("ConnectionRefused", "TimedOut", "AddrInUse", "PermissionDenied").
std::string_view kind_name(const std::error_condition& category);

}  // namespace tesmir_core::domain::transport
