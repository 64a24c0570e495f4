#include "contracts/dto/state.hpp"
#include "core/events.hpp"

namespace tesmir_contracts::dto::state {

Actor Actor::from(const tesmir_core::events::Actor& actor) {
  Actor out{actor.clientId, actor.operatorId, std::nullopt};
  if (actor.identity) out.identity = ActorIdentity{actor.identity->operatorName, actor.identity->accountId};
  return out;
}

}  // namespace tesmir_contracts::dto::state
