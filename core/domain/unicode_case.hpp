#pragma once
// Lower-casing of UTF-8 text by the full Unicode mapping (İ becomes i and a
// combining dot; a final capital sigma becomes ς), for names people type that
// are compared without regard to case.

#include <string>
#include <string_view>

namespace tesmir_core::domain::unicode_case {

// The text lower-cased; bytes that are not valid UTF-8 pass through unchanged.
std::string to_lower(std::string_view text);

}  // namespace tesmir_core::domain::unicode_case
