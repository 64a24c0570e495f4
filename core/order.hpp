#pragma once
// Fractional ordering keys: texts that order items (folders, conversations) by
// plain byte-wise comparison, so an item can be put at the end or between two
// neighbours without renumbering the others.
//
// The alphabet is the 62 characters 0-9, A-Z, a-z, whose byte order is also
// their alphabet order. Every operation is total: any text is accepted as a key
// and a byte outside the alphabet counts as "0".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tesmir_core::order {

// The byte's position in the alphabet (0 to 61); 0 for a byte outside it.
std::uint8_t value(char byte);

// A key for a place after `lower` and, when `upper` is given and not empty,
// before it. An empty `lower` stands below every key; no upper key stands above
// every key. When no key lies between the two (equal keys, or `upper` is
// `lower` followed by "0"s) the result sorts after both; when `upper` sorts
// below `lower` in its first character the result is not between them either.
std::string midpoint(std::string_view lower, std::optional<std::string_view> upper);

// A key for a place after `key`; the empty key gives "V".
std::string key_after(std::string_view key);

}  // namespace tesmir_core::order
