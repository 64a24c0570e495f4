#include "contracts/dto/preflight.hpp"

namespace tesmir_contracts::dto::preflight {

CheckRef CheckRef::from(const tesmir_core::domain::preflight::CheckRef& ref) {
  // The two status lists hold the same words in the same order.
  return CheckRef{ref.id, ref.title, static_cast<CheckStatus>(static_cast<std::uint8_t>(ref.status)), ref.detail};
}

}  // namespace tesmir_contracts::dto::preflight
