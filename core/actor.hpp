#pragma once
// Who made a change. Apart from the journal's change union so that records
// the union carries (a command receipt names its sender) can hold it too.

#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_core::events {

namespace json = tesmir_core::encoding::json;

// The operator's name and account at the time of the change.
struct ActorIdentity {
  std::string operatorName;
  std::optional<std::string> accountId;
  bool operator==(const ActorIdentity&) const = default;
};

constexpr auto json_describe(const ActorIdentity*) {
  using json::member;
  return json::record<ActorIdentity>("ActorIdentity", member("operatorName", &ActorIdentity::operatorName),
                                     member("accountId", &ActorIdentity::accountId));
}

// Who made a change: the client (or a fixed word for the system's own
// changes), the operator it acted for, and that operator's identity.
struct Actor {
  std::string clientId;
  std::optional<std::string> operatorId;
  std::optional<ActorIdentity> identity;
  bool operator==(const Actor&) const = default;
};

constexpr auto json_describe(const Actor*) {
  using json::member;
  return json::record<Actor>("Actor", member("clientId", &Actor::clientId), member("operatorId", &Actor::operatorId),
                             member("identity", &Actor::identity));
}

}  // namespace tesmir_core::events
