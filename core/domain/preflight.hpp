#pragma once
// Preflight check references: a check as it stood at some moment, kept by
// records that outlive the vehicle's board.

#include <cstdint>
#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::preflight {

namespace json = tesmir_core::encoding::json;

// Where a check stands.
enum class CheckStatus : std::uint8_t {
  Pass,
  Fail,
  Waiting,  // something under way that ends by itself
  Unknown,  // the system cannot tell
  ToDo,     // for a person to tick
};

constexpr auto json_describe(const CheckStatus*) {
  using W = json::Word<CheckStatus>;
  return json::enumeration<CheckStatus>("CheckStatus", {
                                                           W{CheckStatus::Pass, "pass"},
                                                           W{CheckStatus::Fail, "fail"},
                                                           W{CheckStatus::Waiting, "waiting"},
                                                           W{CheckStatus::Unknown, "unknown"},
                                                           W{CheckStatus::ToDo, "to-do"},
                                                       });
}

// A check as it stood when a command was refused for it, sent past it, or an
// approval was raised with it.
struct CheckRef {
  std::string id;
  std::string title;
  CheckStatus status = CheckStatus::Unknown;
  std::optional<std::string> detail;
  bool operator==(const CheckRef&) const = default;
};

constexpr auto json_describe(const CheckRef*) {
  using json::member;
  return json::record<CheckRef>("CheckRef", member("id", &CheckRef::id), member("title", &CheckRef::title),
                                member("status", &CheckRef::status), member("detail", &CheckRef::detail));
}

}  // namespace tesmir_core::domain::preflight
