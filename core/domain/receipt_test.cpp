// Command receipts: written members, omissions and read errors, the embedded
// command and the companion records included.

#include <gtest/gtest.h>

#include "core/domain/command.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::command;
namespace preflight = tesmir_core::domain::preflight;
using tesmir_core::events::ActorIdentity;

namespace {

std::string read_error(std::string_view text) {
  auto r = json::from_string<Receipt>(text);
  EXPECT_FALSE(r) << text;
  return r ? std::string() : r.error().message;
}

Receipt read_ok(std::string_view text) {
  auto r = json::from_string<Receipt>(text);
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  return r ? *r : Receipt{};
}

Receipt sent() {
  Receipt r;
  r.id = "rc0123456789abcdef";
  r.vehicleId = "v1";
  r.command = Arm{};
  r.status = ReceiptStatus::Sent;
  r.attempts = 1;
  r.clientId = "cl1";
  r.createdAtUs = 1700000000000000;
  r.version = 1;
  return r;
}

constexpr const char* kSentText =
    R"({"id":"rc0123456789abcdef","vehicleId":"v1","command":{"type":"arm"},"status":"sent",)"
    R"("sentWithoutRecentHeartbeat":false,"forced":false,"attempts":1,"clientId":"cl1",)"
    R"("createdAtUs":1700000000000000,"version":1})";

TEST(ReceiptJson, PlainReceiptLeavesOutEverythingAbsent) {
  EXPECT_EQ(json::to_string(sent()), kSentText);
  EXPECT_EQ(read_ok(kSentText), sent());
}

TEST(ReceiptJson, EveryMemberInOrder) {
  Receipt r = sent();
  r.command = SetMode{"AUTO"};
  r.status = ReceiptStatus::NotSent;
  r.detail = "Refused";
  r.reason = RefusalReason::Preflight;
  r.preflight = {preflight::CheckRef{"gps", "GPS", preflight::CheckStatus::Fail, std::nullopt}};
  r.preflightOverride = preflight::PreflightOverride{preflight::ByApproval{"ap9"}};
  r.sentWithoutRecentHeartbeat = true;
  r.forced = true;
  r.attempts = 255;
  r.operatorId = "op1";
  r.sentBy = ActorIdentity{"Ada", "acc1"};
  r.remote = RemoteBy{"u1", "ada@example.com", "cmd7"};
  r.progress = CommandProgress{40};
  r.completedAtUs = 1700000000500000;
  const std::string text = json::to_string(r);
  EXPECT_EQ(text, R"({"id":"rc0123456789abcdef","vehicleId":"v1","command":{"type":"set-mode","mode":"AUTO"},)"
                  R"("status":"not-sent","detail":"Refused","reason":"preflight",)"
                  R"("preflight":[{"id":"gps","title":"GPS","status":"fail"}],)"
                  R"("preflightOverride":{"by":"approval","approvalId":"ap9"},"sentWithoutRecentHeartbeat":true,)"
                  R"("forced":true,"attempts":255,"clientId":"cl1","operatorId":"op1",)"
                  R"("sentBy":{"operatorName":"Ada","accountId":"acc1"},)"
                  R"("remote":{"userId":"u1","name":"ada@example.com","commandId":"cmd7"},"progress":{"percent":40},)"
                  R"("createdAtUs":1700000000000000,"completedAtUs":1700000000500000,"version":1})");
  EXPECT_EQ(read_ok(text), r);
}

TEST(ReceiptJson, OldAndUnfinishedReceiptsRead) {
  // Interrupted without a completion time, and an empty progress.
  Receipt r = sent();
  r.status = ReceiptStatus::Interrupted;
  r.progress = CommandProgress{};
  r.preflightOverride = preflight::PreflightOverride{preflight::ByOperator{}};
  const std::string text = json::to_string(r);
  EXPECT_NE(text.find(R"("preflightOverride":{"by":"operator"},)"), std::string::npos);
  EXPECT_NE(text.find(R"("progress":{},)"), std::string::npos);
  EXPECT_EQ(text.find("completedAtUs"), std::string::npos);
  EXPECT_EQ(read_ok(text), r);

  // Members the receipt does not know are skipped.
  EXPECT_EQ(read_ok(R"({"legacy":{"x":1},)" + std::string(kSentText).substr(1)), sent());
}

TEST(ReceiptJson, StatusWordsReadAndWriteBack) {
  for (auto word : {"sent", "accepted", "rejected", "timeout", "not-sent", "interrupted"}) {
    const std::string text = std::string("\"") + word + "\"";
    auto s = json::from_string<ReceiptStatus>(text);
    ASSERT_TRUE(s) << word;
    EXPECT_EQ(json::to_string(*s), text);
  }
  for (auto word : {"expired", "preflight", "replay", "terms"}) {
    const std::string text = std::string("\"") + word + "\"";
    auto s = json::from_string<RefusalReason>(text);
    ASSERT_TRUE(s) << word;
    EXPECT_EQ(json::to_string(*s), text);
  }
}

TEST(ReceiptJson, ReadErrors) {
  const std::string head = R"({"id":"rc1","vehicleId":"v1",)";
  const std::string tail =
      R"("sentWithoutRecentHeartbeat":false,"forced":false,"attempts":1,"clientId":"c","createdAtUs":1,"version":1})";
  struct Case {
    const char* what;
    std::string text;
    const char* expected;
  };
  const Case cases[] = {
      {"remote without command id",
       head + R"("command":{"type":"arm"},"status":"sent","remote":{"userId":"u","name":"n"},)" + tail,
       "missing field `commandId`"},
      {"refusal word", head + R"("command":{"type":"arm"},"status":"not-sent","reason":"busy",)" + tail,
       "unknown variant `busy`, expected one of `expired`, `preflight`, `replay`, `terms`"},
      {"status word", head + R"("command":{"type":"arm"},"status":"done",)" + tail,
       "unknown variant `done`, expected one of `sent`, `accepted`, `rejected`, `timeout`, `not-sent`, "
       "`interrupted`"},
      {"bad command", head + R"("command":{"type":"set-mode"},"status":"sent",)" + tail, "missing field `mode`"},
      {"no command", head + R"("status":"sent",)" + tail, "missing field `command`"},
      {"no forced",
       head + R"("command":{"type":"arm"},"status":"sent","sentWithoutRecentHeartbeat":false,)"
              R"("attempts":1,"clientId":"c","createdAtUs":1,"version":1})",
       "missing field `forced`"},
      {"attempts beyond 8 bits",
       head + R"("command":{"type":"arm"},"status":"sent",)"
              R"("sentWithoutRecentHeartbeat":false,"forced":false,"attempts":256,)"
              R"("clientId":"c","createdAtUs":1,"version":1})",
       "invalid value: integer `256`, expected u8"},
      {"progress as a number", head + R"("command":{"type":"arm"},"status":"sent","progress":50,)" + tail,
       "invalid type: integer `50`, expected struct CommandProgress"},
      {"remote as text", head + R"("command":{"type":"arm"},"status":"sent","remote":"u",)" + tail,
       "invalid type: string \"u\", expected struct RemoteBy"},
      {"override word", head + R"("command":{"type":"arm"},"status":"sent","preflightOverride":{"by":"pilot"},)" + tail,
       "unknown variant `pilot`, expected `operator` or `approval`"},
      {"approval without id",
       head + R"("command":{"type":"arm"},"status":"sent","preflightOverride":{"by":"approval"},)" + tail,
       "missing field `approvalId`"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.text), c.expected) << c.what;
  EXPECT_EQ(read_error("true"), "invalid type: boolean `true`, expected struct Receipt");
}

}  // namespace
