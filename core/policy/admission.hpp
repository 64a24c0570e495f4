#pragma once
// The rights a newly admitted connection receives, from the kind the client
// declares and from how the connection reached the daemon.

#include <string>
#include <variant>
#include <vector>

#include "core/domain/client.hpp"

namespace tesmir_core::policy::admission {

// The Unix socket, the assistant's own connection and each plugin's connection.
struct Local {
  bool operator==(const Local&) const = default;
};

// A WebSocket at /rpc on the loopback listener with a valid browser session;
// `origin` is the origin stored with that session.
struct Browser {
  std::string origin;
  bool operator==(const Browser&) const = default;
};

// A WebSocket at /rpc on the network listener from a paired phone or tablet;
// `client` is the device's client id.
struct Network {
  std::string origin;
  std::string client;
  bool operator==(const Network&) const = default;
};

// How a connection reached the daemon; fixed for the connection's whole life.
struct Trust : std::variant<Local, Browser, Network> {
  using Variant = std::variant<Local, Browser, Network>;
  using Variant::Variant;
};

// The rights of a newly admitted connection. Only the operator's own clients
// on the local socket, and the interface page in a browser session, get more
// than reading; the texts of Browser and Network play no part.
std::vector<domain::client::Capability> granted(domain::client::ClientKind kind, const Trust& trust);

}  // namespace tesmir_core::policy::admission
