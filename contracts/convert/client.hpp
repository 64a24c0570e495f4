#pragma once
// Conversions between the core client words and their wire twins. The two
// lists have the same words in the same order, so each maps word for word.

#include <vector>

#include "contracts/dto/client.hpp"
#include "contracts/dto/initialize.hpp"
#include "core/domain/approval.hpp"
#include "core/domain/client.hpp"

namespace tesmir_contracts::convert::client {

namespace core = tesmir_core::domain::client;
namespace wire = tesmir_contracts::dto::initialize;

wire::ClientKind kind_to_dto(core::ClientKind kind);
core::ClientKind kind_from_dto(wire::ClientKind kind);
wire::Capability capability_to_dto(core::Capability capability);
core::Capability capability_from_dto(wire::Capability capability);
std::vector<wire::Capability> capabilities_to_dto(const std::vector<core::Capability>& capabilities);
std::vector<core::Capability> capabilities_from_dto(const std::vector<wire::Capability>& capabilities);

dto::client::ApprovalState approval_state_to_dto(tesmir_core::domain::approval::ApprovalState state);
dto::client::Remember remember_to_dto(tesmir_core::domain::approval::Remember remember);
tesmir_core::domain::approval::Remember remember_from_dto(dto::client::Remember remember);

}  // namespace tesmir_contracts::convert::client
