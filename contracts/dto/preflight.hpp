#pragma once
// Wire forms of preflight check references.

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain/preflight.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::preflight {

namespace json = tesmir_core::encoding::json;

enum class CheckStatus : std::uint8_t { Pass, Fail, Waiting, Unknown, ToDo };

constexpr auto json_describe(const CheckStatus*) {
  using W = json::Word<CheckStatus>;
  return json::enumeration<CheckStatus>(
             "CheckStatus", {W{CheckStatus::Pass, "pass"}, W{CheckStatus::Fail, "fail"},
                             W{CheckStatus::Waiting, "waiting",
                               "Something under way that ends by itself, such as terrain loading."},
                             W{CheckStatus::Unknown, "unknown", "Tesmir cannot tell."},
                             W{CheckStatus::ToDo, "to-do", "For a person to tick."}})
      .describe("Where a check stands. A check that holds the launch holds it in every\nstatus but `pass`.");
}

struct CheckRef {
  std::string id;
  std::string title;
  CheckStatus status = CheckStatus::Unknown;
  std::optional<std::string> detail;

  static CheckRef from(const tesmir_core::domain::preflight::CheckRef& ref);

  bool operator==(const CheckRef&) const = default;
};

constexpr auto json_describe(const CheckRef*) {
  using json::member;
  return json::record<CheckRef>("CheckRef", member("id", &CheckRef::id), member("title", &CheckRef::title),
                                member("status", &CheckRef::status), member("detail", &CheckRef::detail))
      .describe("A check as it stood when a command was refused for it or sent past it.");
}

}  // namespace tesmir_contracts::dto::preflight
