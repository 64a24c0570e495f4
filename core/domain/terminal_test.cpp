#include "core/domain/terminal.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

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

namespace {

using tesmir_core::domain::terminal::ComputerRun;
using tesmir_core::domain::terminal::Terminal;
using tesmir_core::domain::terminal::TerminalEnd;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;

constexpr const char* kTerminal =
    R"({"id":"tm0123456789ab","vehicleId":"v1","computerId":"cc1","clientId":"c1","clientName":"Laptop",)"
    R"("kind":"interactive","openedAtUs":5})";

constexpr const char* kRunning =
    R"({"id":"tm0123456789ab","vehicleId":"v1","vehicleName":"Hawk","computerId":"cc1","computerName":"Pi",)"
    R"("clientId":"agent","clientName":"Tesmir agent","shellCommand":"uptime","shownFirst":false,"deadlineS":60,)"
    R"("startedAtUs":7,"leftOutBytes":0})";

}  // namespace

TEST(TerminalRecords, ReadAndWrite) {
  const JsonCase cases[] = {
      {"terminal", rewrite<Terminal>, kTerminal, nullptr},
      {"terminal of a command line",
       rewrite<Terminal>,
       R"({"id":"t","vehicleId":"v","computerId":"c","clientId":"x","clientName":"y","kind":"command","openedAtUs":0})",
       nullptr},
      {"terminal with an extra member",
       rewrite<Terminal>,
       R"({"extra":[1],"id":"t","vehicleId":"v","computerId":"c","clientId":"x","clientName":"y","kind":"run","openedAtUs":0})",
       R"({"id":"t","vehicleId":"v","computerId":"c","clientId":"x","clientName":"y","kind":"run","openedAtUs":0})"},
      {"terminal of an unknown kind",
       rewrite_from_value<Terminal>,
       R"({"id":"t","vehicleId":"v","computerId":"c","clientId":"x","clientName":"y","kind":"shell","openedAtUs":0})",
       "error: unknown variant `shell`, expected one of `interactive`, `command`, `run`"},
      {"terminal without its client name",
       rewrite_from_value<Terminal>,
       R"({"id":"t","vehicleId":"v","computerId":"c","clientId":"x","kind":"run","openedAtUs":0})",
       "error: missing field `clientName`"},
      {"running run", rewrite<ComputerRun>, kRunning, nullptr},
      {"run read without leftOutBytes",
       rewrite<ComputerRun>,
       R"({"id":"tm0123456789ab","vehicleId":"v1","vehicleName":"Hawk","computerId":"cc1","computerName":"Pi",)"
       R"("clientId":"agent","clientName":"Tesmir agent","shellCommand":"uptime","shownFirst":false,"deadlineS":60,)"
       R"("startedAtUs":7,"endedAtUs":null,"end":null,"exitStatus":null})",
       kRunning},
      {"ended run with a negative exit status",
       rewrite<ComputerRun>,
       R"({"id":"t","vehicleId":"v","vehicleName":"V","computerId":"c","computerName":"C","clientId":"a",)"
       R"("clientName":"A","shellCommand":"false","shownFirst":true,"deadlineS":18446744073709551615,)"
       R"("startedAtUs":1,"endedAtUs":2,"end":"deadline","exitStatus":-1,"leftOutBytes":4096})",
       nullptr},
      {"run with an exit status beyond 32 bits",
       rewrite_from_value<ComputerRun>,
       R"({"id":"t","vehicleId":"v","vehicleName":"V","computerId":"c","computerName":"C","clientId":"a",)"
       R"("clientName":"A","shellCommand":"x","shownFirst":true,"deadlineS":1,"startedAtUs":1,"exitStatus":2147483648})",
       "error: invalid value: integer `2147483648`, expected i32"},
      {"run with an unknown end",
       rewrite_from_value<ComputerRun>,
       R"({"id":"t","vehicleId":"v","vehicleName":"V","computerId":"c","computerName":"C","clientId":"a",)"
       R"("clientName":"A","shellCommand":"x","shownFirst":true,"deadlineS":1,"startedAtUs":1,"end":"killed"})",
       "error: unknown variant `killed`, expected one of `exited`, `failed`, `closed`, `hung-up`, `unclaimed`, "
       "`stopped`, `ended-by-operator`, `capability-removed`, `deadline`"},
      {"run without shownFirst",
       rewrite_from_value<ComputerRun>,
       R"({"id":"t","vehicleId":"v","vehicleName":"V","computerId":"c","computerName":"C","clientId":"a",)"
       R"("clientName":"A","shellCommand":"x","deadlineS":1,"startedAtUs":1})",
       "error: missing field `shownFirst`"},
  };
  tesmir_core::domain::testing::check_cases(cases);
}

TEST(TerminalRecords, EndWordsInTheirOrder) {
  const char* words[] = {"exited",    "failed",  "closed",           "hung-up",           "unclaimed",
                         "stopped",   "ended-by-operator", "capability-removed", "deadline"};
  for (std::size_t i = 0; i < std::size(words); ++i) {
    auto end = tesmir_core::encoding::json::from_string<TerminalEnd>(std::string("\"") + words[i] + "\"");
    ASSERT_TRUE(end.has_value()) << words[i];
    EXPECT_EQ(static_cast<std::size_t>(*end), i) << words[i];
  }
}

TEST(TerminalShown, EdgesOfTheEscapedRanges) {
  struct Case {
    std::string command;
    std::string expected;
  };
  const Case cases[] = {
      {"\x1b[2J", "\xE2\x9F\xA8U+001B\xE2\x9F\xA9[2J"},
      {"a\r\nb", "a\xE2\x9F\xA8U+000D\xE2\x9F\xA9\xE2\x8F\x8E\nb"},
      // the last private-use character is escaped, the next one is not
      {"\xEF\xA3\xBF\xEF\xA4\x80", "\xE2\x9F\xA8U+F8FF\xE2\x9F\xA9\xEF\xA4\x80"},
      // a musical formatting character needs five digits
      {"\xF0\x9D\x85\xB3", "\xE2\x9F\xA8U+1D173\xE2\x9F\xA9"},
      // a pictograph stays
      {"echo \xF0\x9F\x9A\x81", "echo \xF0\x9F\x9A\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.command), c.expected) << c.command;
}
