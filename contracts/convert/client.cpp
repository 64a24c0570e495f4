#include "contracts/convert/client.hpp"

#include "core/domain/terminal.hpp"

namespace tesmir_contracts::convert::client {

namespace {

namespace json = tesmir_core::encoding::json;

// True when two enumerations list the same words in the same order, so that a
// value of one maps to the value of the other at the same position.
template <class A, class B>
constexpr bool same_words() {
  constexpr auto& a = json::descriptor<A>.words;
  constexpr auto& b = json::descriptor<B>.words;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].word != b[i].word || static_cast<std::size_t>(a[i].value) != i ||
        static_cast<std::size_t>(b[i].value) != i)
      return false;
  }
  return true;
}

template <class To, class From>
To same_word(From v) {
  static_assert(same_words<From, To>(), "the core and wire word lists must match word for word");
  return static_cast<To>(v);
}

}  // namespace

wire::ClientKind kind_to_dto(core::ClientKind kind) { return same_word<wire::ClientKind>(kind); }
core::ClientKind kind_from_dto(wire::ClientKind kind) { return same_word<core::ClientKind>(kind); }
wire::Capability capability_to_dto(core::Capability capability) { return same_word<wire::Capability>(capability); }
core::Capability capability_from_dto(wire::Capability capability) { return same_word<core::Capability>(capability); }

std::vector<wire::Capability> capabilities_to_dto(const std::vector<core::Capability>& capabilities) {
  std::vector<wire::Capability> out;
  out.reserve(capabilities.size());
  for (auto c : capabilities) out.push_back(capability_to_dto(c));
  return out;
}

std::vector<core::Capability> capabilities_from_dto(const std::vector<wire::Capability>& capabilities) {
  std::vector<core::Capability> out;
  out.reserve(capabilities.size());
  for (auto c : capabilities) out.push_back(capability_from_dto(c));
  return out;
}

static_assert(same_words<tesmir_core::domain::preflight::CheckStatus, dto::preflight::CheckStatus>(),
              "the core and wire check statuses must match word for word");

dto::client::ApprovalState approval_state_to_dto(tesmir_core::domain::approval::ApprovalState state) {
  return same_word<dto::client::ApprovalState>(state);
}
dto::client::Remember remember_to_dto(tesmir_core::domain::approval::Remember remember) {
  return same_word<dto::client::Remember>(remember);
}
tesmir_core::domain::approval::Remember remember_from_dto(dto::client::Remember remember) {
  return same_word<tesmir_core::domain::approval::Remember>(remember);
}

}  // namespace tesmir_contracts::convert::client

namespace tesmir_contracts::dto::client {

ClientRecord ClientRecord::from(const tesmir_core::domain::client::ClientRecord& record) {
  using namespace tesmir_contracts::convert::client;
  return ClientRecord{
      .id = record.id,
      .name = record.name,
      .kind = kind_to_dto(record.kind),
      .executable = record.executable,
      .capabilities = capabilities_to_dto(record.capabilities),
      .createdAtUs = record.createdAtUs,
      .version = record.version,
  };
}

}  // namespace tesmir_contracts::dto::client

namespace tesmir_contracts::dto::client {

Approval Approval::from(const tesmir_core::domain::approval::Approval& approval) {
  using namespace tesmir_contracts::convert::client;
  Approval out{
      .id = approval.id,
      .clientId = approval.clientId,
      .clientName = approval.clientName,
      .capability = capability_to_dto(approval.capability),
      .method = approval.method,
      .summary = approval.summary,
      .question = approval.question,
      .preflight = {},
      .itemId = approval.itemId,
      .shellCommandShown = std::nullopt,
      .state = approval_state_to_dto(approval.state),
      .remember = std::nullopt,
      .deadlineUs = approval.deadlineUs,
      .createdAtUs = approval.createdAtUs,
      .version = approval.version,
  };
  out.preflight.reserve(approval.preflight.size());
  for (const auto& ref : approval.preflight) out.preflight.push_back(preflight::CheckRef::from(ref));
  if (approval.shellCommand) out.shellCommandShown = tesmir_core::domain::terminal::shown(*approval.shellCommand);
  if (approval.remember) out.remember = remember_to_dto(*approval.remember);
  return out;
}

}  // namespace tesmir_contracts::dto::client
