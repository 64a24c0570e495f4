#pragma once
// Full Unicode lower-casing of UTF-8 text, as searches compare what people
// typed with documentation texts.

#include <string>
#include <string_view>

namespace tesmir_core::domain::lower_case {

// The text in lower case: every character by its Unicode lower-case mapping
// (İ becomes i followed by a combining dot; a capital sigma ending a word
// becomes the final sigma). Bytes that are not valid UTF-8 are kept as they are.
std::string lower(std::string_view text);

}  // namespace tesmir_core::domain::lower_case
