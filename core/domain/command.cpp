#include "core/domain/command.hpp"

namespace tesmir_core::domain::command {

std::string Command::label() const {
  if (const auto* m = std::get_if<SetMode>(this)) return "Set mode " + m->mode;
  if (std::holds_alternative<Rtl>(*this)) return "Return to launch";
  return std::get<Camera>(*this).action.label();
}

}  // namespace tesmir_core::domain::command
