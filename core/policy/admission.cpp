#include "core/policy/admission.hpp"

namespace tesmir_core::policy::admission {

using domain::client::Capability;
using domain::client::ClientKind;

std::vector<Capability> granted(ClientKind kind, const Trust& trust) {
  static const std::vector<Capability> all{Capability::Read,    Capability::Control,  Capability::Config,
                                           Capability::Approve, Capability::Location, Capability::Terminal};
  bool full = false;
  if (std::holds_alternative<Local>(trust))
    full = kind == ClientKind::OperatorUi || kind == ClientKind::OperatorCli || kind == ClientKind::Shell;
  else if (std::holds_alternative<Browser>(trust))
    full = kind == ClientKind::OperatorUi;
  if (full) return all;
  return {Capability::Read};
}

}  // namespace tesmir_core::policy::admission
