#include "core/events.hpp"

namespace tesmir_core::events {

Actor fixed_actor(std::string_view word) { return Actor{std::string(word), std::nullopt, std::nullopt}; }

}  // namespace tesmir_core::events
