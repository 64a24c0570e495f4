#pragma once
// Answering a phone's or tablet's request to pair: `pairing/approve` and
// `pairing/deny`.

#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::pairing {

namespace json = tesmir_core::encoding::json;

// What a phone or tablet on the network may do.
enum class NetworkAccess { Watch, Fly };

constexpr auto json_describe(const NetworkAccess*) {
  using W = json::Word<NetworkAccess>;
  return json::enumeration<NetworkAccess>("NetworkAccess", {W{NetworkAccess::Watch, "watch", "Read only."},
                                                            W{NetworkAccess::Fly, "fly", "Read and control."}})
      .describe(
          "What a phone or tablet on the network may do. Either can be\n"
          "changed later, and anything else it tries asks at the computer.");
}

// The params of `pairing/approve` and `pairing/deny`.
struct PairingAnswerParams {
  std::string code;
  std::optional<NetworkAccess> access;  // watching when absent
  bool operator==(const PairingAnswerParams&) const = default;
};

constexpr auto json_describe(const PairingAnswerParams*) {
  using json::member;
  return json::record<PairingAnswerParams>(
             "PairingAnswerParams", member("code", &PairingAnswerParams::code),
             member("access", &PairingAnswerParams::access)
                 .describe("For a phone or tablet on the network: watching, or watching\n"
                           "and flying. Watching when absent."))
      .describe("Params of `pairing/approve` and `pairing/deny`.");
}

}  // namespace tesmir_contracts::dto::pairing
