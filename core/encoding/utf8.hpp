#pragma once
// Small UTF-8 helpers for names and formulas that people type: decoding one
// character at a time, Unicode white space, trimming and counting characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tesmir_core::encoding::utf8 {

// U+FFFD, standing in for a byte that does not start a well-formed character.
inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at `at`, advancing `at` past it. A malformed sequence
// decodes as U+FFFD and advances by one byte, so decoding always moves on.
char32_t next(std::string_view text, std::size_t& at);

// Whether the character has the Unicode White_Space property.
bool is_space(char32_t c);

// The text without white space at either end.
std::string_view trim(std::string_view text);

// The number of characters (Unicode scalar values) of the text.
std::size_t count(std::string_view text);

// Appends the UTF-8 form of one character.
void append(std::string& out, char32_t c);

}  // namespace tesmir_core::encoding::utf8
