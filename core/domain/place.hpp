#pragma once
// Saved places: named positions on an operator's list of places.

#include <cstdint>
#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::place {

namespace json = tesmir_core::encoding::json;

struct SavedPlace {
  std::string id;
  std::optional<std::string> operatorId;  // the operator whose list holds it
  std::string name;
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::uint64_t createdAtUs = 0;
  std::uint64_t version = 0;
  bool operator==(const SavedPlace&) const = default;
};

constexpr auto json_describe(const SavedPlace*) {
  using json::member;
  return json::record<SavedPlace>(
      "SavedPlace", member("id", &SavedPlace::id), member("operatorId", &SavedPlace::operatorId),
      member("name", &SavedPlace::name), member("latitudeDeg", &SavedPlace::latitudeDeg),
      member("longitudeDeg", &SavedPlace::longitudeDeg), member("createdAtUs", &SavedPlace::createdAtUs),
      member("version", &SavedPlace::version));
}

}  // namespace tesmir_core::domain::place
