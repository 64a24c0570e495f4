#include "core/domain/approval.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::approval;
using tesmir_core::domain::client::Capability;
using tesmir_core::domain::preflight::CheckRef;
using tesmir_core::domain::preflight::CheckStatus;

namespace {

Approval pending() {
  Approval a;
  a.id = "ap1";
  a.clientId = "cl9f";
  a.clientName = "Agent";
  a.capability = Capability::Terminal;
  a.method = "terminal/open";
  a.summary = "Open a terminal on the companion";
  a.state = ApprovalState::Pending;
  a.deadlineUs = 1700000060000000;
  a.createdAtUs = 1700000000000000;
  a.version = 1;
  return a;
}

const char* const kPendingText =
    R"({"id":"ap1","clientId":"cl9f","clientName":"Agent","capability":"terminal","method":"terminal/open",)"
    R"("summary":"Open a terminal on the companion","state":"pending","deadlineUs":1700000060000000,)"
    R"("createdAtUs":1700000000000000,"version":1})";

TEST(ApprovalJson, PendingWithoutOptionsWritesTenMembers) {
  EXPECT_EQ(json::to_string(pending()), kPendingText);
  auto back = json::from_string<Approval>(kPendingText);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, pending());
}

TEST(ApprovalJson, EveryMemberInOrder) {
  Approval a = pending();
  a.question = "Allow?";
  a.preflight = {CheckRef{"tesmir:plan", "Plan", CheckStatus::Fail, "no plan"},
                 CheckRef{"vehicle:gps", "GPS", CheckStatus::Waiting, std::nullopt}};
  a.itemId = "it3";
  a.shellCommand = "ls -l";
  a.state = ApprovalState::Allowed;
  a.remember = Remember::Connection;
  const std::string text = json::to_string(a);
  EXPECT_EQ(text,
            R"({"id":"ap1","clientId":"cl9f","clientName":"Agent","capability":"terminal","method":"terminal/open",)"
            R"("summary":"Open a terminal on the companion","question":"Allow?",)"
            R"("preflight":[{"id":"tesmir:plan","title":"Plan","status":"fail","detail":"no plan"},)"
            R"({"id":"vehicle:gps","title":"GPS","status":"waiting"}],"itemId":"it3","shellCommand":"ls -l",)"
            R"("state":"allowed","remember":"connection","deadlineUs":1700000060000000,)"
            R"("createdAtUs":1700000000000000,"version":1})");
  auto back = json::from_string<Approval>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, a);
}

// Inputs that read as the plain pending approval: the optional members given
// as null or empty, members out of order, unknown members.
TEST(ApprovalJson, ReadsAsPlainPending) {
  const char* inputs[] = {
      R"({"id":"ap1","clientId":"cl9f","clientName":"Agent","capability":"terminal","method":"terminal/open",)"
      R"("summary":"Open a terminal on the companion","preflight":[],"state":"pending","deadlineUs":1700000060000000,)"
      R"("createdAtUs":1700000000000000,"version":1})",
      R"({"version":1,"createdAtUs":1700000000000000,"deadlineUs":1700000060000000,"remember":null,"state":"pending",)"
      R"("shellCommand":null,"itemId":null,"question":null,"summary":"Open a terminal on the companion",)"
      R"("method":"terminal/open","capability":"terminal","clientName":"Agent","clientId":"cl9f","id":"ap1","new":{}})",
  };
  for (const char* text : inputs) {
    auto got = json::from_string<Approval>(text);
    ASSERT_TRUE(got) << got.error().text();
    EXPECT_EQ(*got, pending());
    EXPECT_EQ(json::to_string(*got), kPendingText);
  }
}

TEST(ApprovalJson, ReadingFailures) {
  const std::string base = kPendingText;
  auto with = [&](std::string_view from, std::string_view to) {
    std::string s = base;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::pair<std::string, const char*> cases[] = {
      {with(R"("deadlineUs":1700000060000000,)", ""), "missing field `deadlineUs`"},
      {with(R"("state":"pending")", R"("state":"pending","remember":"forever")"), "unknown variant `forever`"},
      {with(R"("state":"pending")", R"("state":"Pending")"), "unknown variant `Pending`"},
      {with(R"("id":"ap1")", R"("id":"ap1","id":"ap2")"), "duplicate field `id`"},
      {with(R"("version":1)", R"("version":1.5)"), "invalid type: floating point `1.5`"},
  };
  for (const auto& [text, message] : cases) {
    auto got = json::from_string<Approval>(text);
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().message.find(message), std::string::npos) << got.error().message;
  }
}

TEST(ApprovalJson, WordsReadFromObjectForm) {
  EXPECT_EQ(json::from_string<Remember>(R"({"always":null})").value(), Remember::Always);
  EXPECT_EQ(json::from_string<ApprovalState>(R"({"expired":null})").value(), ApprovalState::Expired);
  auto bad = json::from_string<ApprovalState>(R"("cancelled")");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("expected one of `pending`, `allowed`, `denied`, `expired`"), std::string::npos)
      << bad.error().message;
}

TEST(ApprovalJson, ShellCommandKeptExactly) {
  Approval a = pending();
  a.shellCommand = std::string("rm -rf /tmp/x\x1b[2K\r\n\t\"\\ \0end", 28);
  auto back = json::from_string<Approval>(json::to_string(a));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(back->shellCommand, a.shellCommand);
}

}  // namespace
