#pragma once

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto {

namespace json = tesmir_core::encoding::json;

// The params or result of a method that carries nothing: written as {}, read
// from any object (its members ignored) or from an empty array.
struct Empty {
  bool operator==(const Empty&) const = default;
};

constexpr auto json_describe(const Empty*) {
  return json::record<Empty>("Empty").describe("Params or result of a call that carries nothing. Params may be omitted.");
}

}  // namespace tesmir_contracts::dto
