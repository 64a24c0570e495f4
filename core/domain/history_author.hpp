#pragma once
// Who made a change, a tick or a history entry. Kept apart from the rest of the
// logbook because the checklist and setup records, which the logbook itself
// carries, hold it too.

#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::history {

namespace json = encoding::json;

// Who wrote an entry. For the system's own entries the client name is
// "Tesmir" and nothing else is set.
struct Author {
  std::string clientName;
  std::optional<std::string> clientKind;  // the client kind's word, such as "operator-ui"
  std::optional<std::string> operatorId;  // the person the client acted for
  std::optional<std::string> operatorName;
  bool operator==(const Author&) const = default;
};

constexpr auto json_describe(const Author*) {
  using json::member;
  return json::record<Author>("Author", member("clientName", &Author::clientName),
                              member("clientKind", &Author::clientKind), member("operatorId", &Author::operatorId),
                              member("operatorName", &Author::operatorName));
}

}  // namespace tesmir_core::domain::history
