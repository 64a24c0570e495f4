#pragma once
// The error object of the request protocol: every refused or failed request is
// answered with one `ApiError`, and every engine handler that can fail returns one.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::errors {

namespace json = tesmir_core::encoding::json;

// The closed list of error kinds. The order is fixed: it indexes the code table
// and is the order in which a reader lists the accepted words.
enum class ErrorKind : std::uint8_t {
  ParseError,
  InvalidRequest,
  MethodNotFound,
  InvalidParams,
  Internal,
  NotInitialized,
  AlreadyInitialized,
  UpdateRequired,
  CapabilityDenied,
  NotFound,
  VersionConflict,
  InvalidValue,
  Busy,
  PortInUse,
  ConfirmationRequired,
};

constexpr auto json_describe(const ErrorKind*) {
  using W = json::Word<ErrorKind>;
  return json::enumeration<ErrorKind>("ErrorKind", {
      W{ErrorKind::ParseError, "parse-error"},
      W{ErrorKind::InvalidRequest, "invalid-request"},
      W{ErrorKind::MethodNotFound, "method-not-found"},
      W{ErrorKind::InvalidParams, "invalid-params"},
      W{ErrorKind::Internal, "internal"},
      W{ErrorKind::NotInitialized, "not-initialized"},
      W{ErrorKind::AlreadyInitialized, "already-initialized"},
      W{ErrorKind::UpdateRequired, "update-required"},
      W{ErrorKind::CapabilityDenied, "capability-denied"},
      W{ErrorKind::NotFound, "not-found"},
      W{ErrorKind::VersionConflict, "version-conflict"},
      W{ErrorKind::InvalidValue, "invalid-value"},
      W{ErrorKind::Busy, "busy"},
      W{ErrorKind::PortInUse, "port-in-use"},
      W{ErrorKind::ConfirmationRequired, "confirmation-required"},
  });
}

// The fixed JSON-RPC code of each kind, indexed by the kind's number: the five
// standard codes, then the server codes from -32000 downwards.
inline constexpr std::array<std::int32_t, 15> ERROR_CODES = {
    -32700, -32600, -32601, -32602, -32603, -32000, -32001, -32002,
    -32003, -32004, -32005, -32006, -32007, -32008, -32009,
};

constexpr std::int32_t code_of(ErrorKind kind) { return ERROR_CODES[static_cast<std::size_t>(kind)]; }

// The machine-readable part of an error: the kind again, and the few facts a
// client needs to act on some refusals without parsing the sentence.
struct ErrorData {
  ErrorKind kind = ErrorKind::Internal;
  // The oldest client version the daemon accepts (update-required refusals).
  std::optional<std::string> minClientVersion;
  // The record's present version (version-conflict refusals that know it).
  std::optional<std::uint64_t> currentVersion;
  // A host to use instead (refusals that name one).
  std::optional<std::string> suggestedHost;
  // The existing link a new or changed link collides with.
  std::optional<std::string> conflictingLinkId;

  bool operator==(const ErrorData&) const = default;
};

constexpr auto json_describe(const ErrorData*) {
  using json::member;
  return json::record<ErrorData>("ErrorData",
                                 member("kind", &ErrorData::kind),
                                 member("minClientVersion", &ErrorData::minClientVersion),
                                 member("currentVersion", &ErrorData::currentVersion),
                                 member("suggestedHost", &ErrorData::suggestedHost),
                                 member("conflictingLinkId", &ErrorData::conflictingLinkId));
}

struct ApiError {
  std::int32_t code = code_of(ErrorKind::Internal);
  std::string message;
  ErrorData data;

  ApiError() = default;
  // The usual way to build an error: the kind's code, the message unchanged and
  // data holding the kind alone. Refusals that carry an optional member of
  // `data` build the error this way and then set that member.
  ApiError(ErrorKind kind, std::string msg) : code(code_of(kind)), message(std::move(msg)) { data.kind = kind; }

  bool operator==(const ApiError&) const = default;
};

constexpr auto json_describe(const ApiError*) {
  using json::member;
  return json::record<ApiError>("ApiError",
                                member("code", &ApiError::code),
                                member("message", &ApiError::message),
                                member("data", &ApiError::data));
}

}  // namespace tesmir_contracts::errors
