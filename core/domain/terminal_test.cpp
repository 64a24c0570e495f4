#include "core/domain/terminal.hpp"

#include <gtest/gtest.h>

using tesmir_core::domain::terminal::shown;

TEST(TerminalShown, MakesEveryHiddenCharacterVisible) {
  struct Case {
    std::string command;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"ls -la /tmp", "ls -la /tmp"},
      {"a\tb", "a\xE2\x87\xA5" "b"},
      {"rm -rf /\necho ok", "rm -rf /\xE2\x8F\x8E\necho ok"},
      {"x\ry", "x\xE2\x9F\xA8U+000D\xE2\x9F\xA9y"},
      {std::string("a\0b", 3), "a\xE2\x9F\xA8U+0000\xE2\x9F\xA9" "b"},
      {"\x7f", "\xE2\x9F\xA8U+007F\xE2\x9F\xA9"},
      // no-break space, zero-width space, right-to-left override
      {"a\xC2\xA0" "b", "a\xE2\x9F\xA8U+00A0\xE2\x9F\xA9" "b"},
      {"\xE2\x80\x8B", "\xE2\x9F\xA8U+200B\xE2\x9F\xA9"},
      {"\xE2\x80\xAE" "txt", "\xE2\x9F\xA8U+202E\xE2\x9F\xA9txt"},
      // the marks this form uses are escaped too, so they cannot be forged
      {"\xE2\x9F\xA8U+0000\xE2\x9F\xA9", "\xE2\x9F\xA8U+27E8\xE2\x9F\xA9U+0000\xE2\x9F\xA8U+27E9\xE2\x9F\xA9"},
      {"\xE2\x87\xA5", "\xE2\x9F\xA8U+21E5\xE2\x9F\xA9"},
      // plane-14 tags and supplementary private use: at least four digits
      {"\xF3\xA0\x80\x81", "\xE2\x9F\xA8U+E0001\xE2\x9F\xA9"},
      {"\xF4\x8F\xBF\xBF", "\xE2\x9F\xA8U+10FFFF\xE2\x9F\xA9"},
      // ordinary non-ASCII text stays
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
      // a byte that is not UTF-8
      {"a\xFF" "b", "a\xE2\x9F\xA8U+FFFD\xE2\x9F\xA9" "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.command), c.expected) << c.command;
}
