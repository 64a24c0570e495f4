#pragma once
// Known API clients: what they declare themselves to be, the rights they hold,
// and the durable record the daemon keeps for each.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::client {

namespace json = tesmir_core::encoding::json;

// What a client declares itself to be. The order matters: the admission
// policy compares positions.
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
  return json::enumeration<ClientKind>("ClientKind", {
                                                         W{ClientKind::OperatorUi, "operator-ui"},
                                                         W{ClientKind::OperatorCli, "operator-cli"},
                                                         W{ClientKind::Shell, "shell"},
                                                         W{ClientKind::Agent, "agent"},
                                                         W{ClientKind::ThirdParty, "third-party"},
                                                         W{ClientKind::Exporter, "exporter"},
                                                         W{ClientKind::RemoteOperator, "remote-operator"},
                                                         W{ClientKind::Plugin, "plugin"},
                                                         W{ClientKind::NetworkUi, "network-ui"},
                                                     });
}

// One right of a connection. Lists of rights are kept in this order.
enum class Capability : std::uint8_t {
  Read,
  Control,
  Config,
  Approve,
  Location,
  Terminal,
};

constexpr auto json_describe(const Capability*) {
  using W = json::Word<Capability>;
  return json::enumeration<Capability>("Capability", {
                                                         W{Capability::Read, "read"},
                                                         W{Capability::Control, "control"},
                                                         W{Capability::Config, "config"},
                                                         W{Capability::Approve, "approve"},
                                                         W{Capability::Location, "location"},
                                                         W{Capability::Terminal, "terminal"},
                                                     });
}

// What a phone or tablet paired on the network may do.
enum class NetworkAccess : std::uint8_t {
  Watch,
  Fly,
};

constexpr auto json_describe(const NetworkAccess*) {
  using W = json::Word<NetworkAccess>;
  return json::enumeration<NetworkAccess>("NetworkAccess",
                                          {W{NetworkAccess::Watch, "watch"}, W{NetworkAccess::Fly, "fly"}});
}

// One known client.
struct ClientRecord {
  std::string id;
  std::string name;
  ClientKind kind = ClientKind::OperatorUi;
  std::optional<std::string> executable;
  std::vector<Capability> capabilities;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const ClientRecord&) const = default;
};

constexpr auto json_describe(const ClientRecord*) {
  using json::member;
  return json::record<ClientRecord>(
      "ClientRecord", member("id", &ClientRecord::id), member("name", &ClientRecord::name),
      member("kind", &ClientRecord::kind), member("executable", &ClientRecord::executable),
      member("capabilities", &ClientRecord::capabilities), member("createdAtUs", &ClientRecord::createdAtUs),
      member("version", &ClientRecord::version));
}

}  // namespace tesmir_core::domain::client
