#pragma once
// Schema fragments that state the promise that protocol integers stay within
// the range in which a double holds every integer exactly, so that the method
// catalogue shows a member's bounds instead of the bare word integer. They only
// describe: such members are read and written as plain integers of their width.
//
// Each operation exists in two forms: taking the catalogue's schema generator
// (which it does not consult) and taking nothing, the form a member table names:
//   member("expectedVersion", &P::expectedVersion).schema(safe::integer)

#include <cstdint>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::safe {

namespace json = tesmir_core::encoding::json;

// 2^53 - 1: the largest magnitude up to which every integer is an exact double.
inline constexpr std::int64_t MAX_SAFE_INTEGER = 9007199254740991;

// {"type":"integer","minimum":0,"maximum":2^53-1}
json::Value integer(json::SchemaGen&);
json::Value integer();
// {"type":"integer","minimum":-(2^53-1),"maximum":2^53-1}
json::Value signed_integer(json::SchemaGen&);
json::Value signed_integer();
// As `integer`, with "type" ["integer","null"].
json::Value optional_integer(json::SchemaGen&);
json::Value optional_integer();
// As `signed_integer`, with "type" ["integer","null"].
json::Value optional_signed_integer(json::SchemaGen&);
json::Value optional_signed_integer();
// An optional source-revision identifier: 7 to 40 lower-case hexadecimal digits.
json::Value optional_commit(json::SchemaGen&);
json::Value optional_commit();

}  // namespace tesmir_contracts::safe
