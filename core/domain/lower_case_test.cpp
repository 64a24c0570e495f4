#include "core/domain/lower_case.hpp"

#include <gtest/gtest.h>

using tesmir_core::domain::lower_case::lower;

namespace {

TEST(LowerCase, FullUnicodeMapping) {
  const std::pair<const char*, const char*> cases[] = {
      {"Battery CAPACITY_2", "battery capacity_2"},
      {"\xC3\x80\xC3\x89\xC3\x9E", "\xC3\xA0\xC3\xA9\xC3\xBE"},          // ÀÉÞ
      {"\xC4\xB0", "i\xCC\x87"},                                          // İ: i and a combining dot
      {"\xC5\xB8", "\xC3\xBF"},                                           // Ÿ
      {"\xE1\xBA\x9E", "\xC3\x9F"},                                       // ẞ
      {"\xD0\x96\xD0\x90", "\xD0\xB6\xD0\xB0"},                           // ЖА
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                           // Deseret capital long I
      {"\xCE\xA3", "\xCF\x83"},                                           // a lone Σ
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},           // ΣΑΣ: the last is final
      {"\xCE\x91\xCE\xA3 \xCE\x91", "\xCE\xB1\xCF\x82 \xCE\xB1"},         // final before a space
      {"\xFF" "A\xC3", "\xFF" "a\xC3"},                                   // invalid bytes kept
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(lower(in), want) << in;
}

}  // namespace
