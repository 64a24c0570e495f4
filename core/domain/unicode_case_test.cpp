#include "core/domain/unicode_case.hpp"

#include <gtest/gtest.h>

using tesmir_core::domain::unicode_case::to_lower;

namespace {

TEST(UnicodeCase, LowerCasesByTheFullMapping) {
  const std::pair<const char*, const char*> table[] = {
      {"PreArm: RC", "prearm: rc"},
      {"ÄÖÜ ÉÈ Ñ", "äöü éè ñ"},
      {"ĀĂĄ", "āăą"},              // alternating pairs
      {"ΑΒΓ", "αβγ"},
      {"ОДИН", "один"},
      {"İstanbul", "i\xCC\x87stanbul"},  // one capital becomes two code points
      {"ΟΔΟΣ", "οδο\xCF\x82"},           // a final capital sigma takes the final form
      {"ΣΑ", "\xCF\x83α"},
      {"Σ", "\xCF\x83"},
      {"Ⅻ Ⓐ", "ⅻ ⓐ"},
      {"𐐀", "𐐨"},
      {"ß already", "ß already"},
      {"\xFF\xC3", "\xFF\xC3"},  // not UTF-8: passed through
      {"\xFF" "A\xC3", "\xFF" "a\xC3"},  // valid characters around invalid bytes still change
      {"\xEF\xBF\xBD" "A", "\xEF\xBF\xBD" "a"},  // a real U+FFFD is a character, not a bad byte
      {"\xC5\xB8", "\xC3\xBF"},                 // Ÿ
      {"\xE1\xBA\x9E", "\xC3\x9F"},             // ẞ
      {"\xCE\x91\xCE\xA3 \xCE\x91", "\xCE\xB1\xCF\x82 \xCE\xB1"},  // final before a space
      {"", ""},
  };
  for (auto [in, want] : table) EXPECT_EQ(to_lower(in), want) << in;
}

}  // namespace
