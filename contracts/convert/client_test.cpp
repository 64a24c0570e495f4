#include "contracts/convert/client.hpp"

#include <gtest/gtest.h>

#include "contracts/dto/client.hpp"

namespace {

namespace json = tesmir_core::encoding::json;
namespace core = tesmir_core::domain::client;
namespace convert = tesmir_contracts::convert::client;
namespace wire = tesmir_contracts::dto::client;

TEST(ClientConversion, WireRecordIsTheCoreRecordMemberByMember) {
  core::ClientRecord rec{"cl00aa", "tesmir-cli", core::ClientKind::OperatorCli, std::nullopt,
                         {core::Capability::Read, core::Capability::Terminal, core::Capability::Approve}, 1700, 4};
  const wire::ClientRecord w = wire::ClientRecord::from(rec);
  // Without an executable the wire record writes six members, exactly as the core one does.
  EXPECT_EQ(json::to_string(w), json::to_string(rec));
  EXPECT_EQ(json::to_string(w),
            R"({"id":"cl00aa","name":"tesmir-cli","kind":"operator-cli","capabilities":["read","terminal","approve"],)"
            R"("createdAtUs":1700,"version":4})");
  rec.executable = "/usr/bin/tesmir";
  EXPECT_EQ(json::to_string(wire::ClientRecord::from(rec)), json::to_string(rec));
}

TEST(ClientConversion, EveryWordMapsToTheSameWordBothWays) {
  for (int i = 0; i < 9; ++i) {
    const auto k = static_cast<core::ClientKind>(i);
    EXPECT_EQ(json::to_string(convert::kind_to_dto(k)), json::to_string(k));
    EXPECT_EQ(convert::kind_from_dto(convert::kind_to_dto(k)), k);
  }
  for (int i = 0; i < 6; ++i) {
    const auto c = static_cast<core::Capability>(i);
    EXPECT_EQ(json::to_string(convert::capability_to_dto(c)), json::to_string(c));
    EXPECT_EQ(convert::capability_from_dto(convert::capability_to_dto(c)), c);
  }
  const std::vector<core::Capability> all{core::Capability::Read,    core::Capability::Control,
                                          core::Capability::Config,  core::Capability::Approve,
                                          core::Capability::Location, core::Capability::Terminal};
  EXPECT_EQ(json::to_string(convert::capabilities_to_dto(all)), json::to_string(all));
  EXPECT_EQ(convert::capabilities_from_dto(convert::capabilities_to_dto(all)), all);
}

}  // namespace

namespace {

namespace approval = tesmir_core::domain::approval;

TEST(ApprovalConversion, StateAndRememberMapWordForWord) {
  for (int i = 0; i < 4; ++i) {
    const auto s = static_cast<approval::ApprovalState>(i);
    EXPECT_EQ(json::to_string(convert::approval_state_to_dto(s)), json::to_string(s));
  }
  for (int i = 0; i < 3; ++i) {
    const auto r = static_cast<approval::Remember>(i);
    EXPECT_EQ(json::to_string(convert::remember_to_dto(r)), json::to_string(r));
    EXPECT_EQ(convert::remember_from_dto(convert::remember_to_dto(r)), r);
  }
}

}  // namespace

TEST(ApprovalWireFrom, ShowsTheShellCommandAndNeverTheRawOne) {
  tesmir_core::domain::approval::Approval core;
  core.id = "ap1";
  core.clientId = "cl1";
  core.clientName = "agent";
  core.capability = tesmir_core::domain::client::Capability::Terminal;
  core.method = "terminal/open";
  core.summary = "Run a command";
  core.shellCommand = "ls\t-la\nrm x";
  core.preflight = {{"gps", "GPS", tesmir_core::domain::preflight::CheckStatus::ToDo, std::nullopt}};
  core.state = tesmir_core::domain::approval::ApprovalState::Allowed;
  core.remember = tesmir_core::domain::approval::Remember::Connection;
  core.deadlineUs = 5;
  core.createdAtUs = 4;
  core.version = 2;
  const std::string text = json::to_string(tesmir_contracts::dto::client::Approval::from(core));
  EXPECT_EQ(text,
            "{\"id\":\"ap1\",\"clientId\":\"cl1\",\"clientName\":\"agent\",\"capability\":\"terminal\","
            "\"method\":\"terminal/open\",\"summary\":\"Run a command\","
            "\"preflight\":[{\"id\":\"gps\",\"title\":\"GPS\",\"status\":\"to-do\"}],"
            "\"shellCommandShown\":\"ls\xE2\x87\xA5-la\xE2\x8F\x8E\\nrm x\",\"state\":\"allowed\","
            "\"remember\":\"connection\",\"deadlineUs\":5,\"createdAtUs\":4,\"version\":2}");
  EXPECT_EQ(text.find("\"shellCommand\""), std::string::npos);

  core.shellCommand.reset();
  core.preflight.clear();
  core.remember.reset();
  EXPECT_EQ(json::to_string(tesmir_contracts::dto::client::Approval::from(core)),
            "{\"id\":\"ap1\",\"clientId\":\"cl1\",\"clientName\":\"agent\",\"capability\":\"terminal\","
            "\"method\":\"terminal/open\",\"summary\":\"Run a command\",\"state\":\"allowed\","
            "\"deadlineUs\":5,\"createdAtUs\":4,\"version\":2}");
}
