#pragma once
// Unicode white space (the characters of the White_Space property) at the ends
// of UTF-8 text, as addresses and words typed by people are trimmed.

#include <string_view>

namespace tesmir_core::domain::white_space {

std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
std::string_view trim(std::string_view s);

}  // namespace tesmir_core::domain::white_space
