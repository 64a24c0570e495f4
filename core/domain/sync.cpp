#include "core/domain/sync.hpp"

#include <array>
#include <utility>

namespace tesmir_core::domain::sync::sync_category {

namespace {

constexpr std::array<std::pair<std::string_view, SyncCategory>, 15> kKinds{{
    {"plugin", SyncCategory::Settings},
    {"operator", SyncCategory::Settings},
    {"item", SyncCategory::Chats},
    {"thread", SyncCategory::Chats},
    {"folder", SyncCategory::Chats},
    {"place", SyncCategory::Places},
    {"vehicle", SyncCategory::Vehicles},
    {"link", SyncCategory::Vehicles},
    {"camera", SyncCategory::Vehicles},
    {"history", SyncCategory::Vehicles},
    {"own-set", SyncCategory::Vehicles},
    {"dialect", SyncCategory::Vehicles},
    {"snapshot", SyncCategory::Vehicles},
    {"firmware-profile", SyncCategory::Vehicles},
    {"plan", SyncCategory::Plans},
}};

}  // namespace

std::optional<SyncCategory> of(std::string_view entity_kind) {
  for (const auto& [word, category] : kKinds)
    if (word == entity_kind) return category;
  return std::nullopt;
}

}  // namespace tesmir_core::domain::sync::sync_category
