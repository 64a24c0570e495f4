#include "core/domain/client.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::client;

namespace {

TEST(ClientKindJson, EveryWordWritesAndReadsBack) {
  const std::pair<ClientKind, const char*> table[] = {
      {ClientKind::OperatorUi, "operator-ui"},
      {ClientKind::OperatorCli, "operator-cli"},
      {ClientKind::Shell, "shell"},
      {ClientKind::Agent, "agent"},
      {ClientKind::ThirdParty, "third-party"},
      {ClientKind::Exporter, "exporter"},
      {ClientKind::RemoteOperator, "remote-operator"},
      {ClientKind::Plugin, "plugin"},
      {ClientKind::NetworkUi, "network-ui"},
  };
  for (auto [kind, word] : table) {
    const std::string text = std::string("\"") + word + "\"";
    EXPECT_EQ(json::to_string(kind), text);
    auto back = json::from_string<ClientKind>(text);
    ASSERT_TRUE(back) << word;
    EXPECT_EQ(*back, kind);
    auto wrapped = json::from_string<ClientKind>(std::string("{") + text + ":null}");
    ASSERT_TRUE(wrapped) << word;
    EXPECT_EQ(*wrapped, kind);
  }
}

TEST(ClientKindJson, NearMissWordsAreRefused) {
  for (const char* text : {R"("Operator-UI")", R"("operator_ui")", R"("Agent")", R"("network_ui")", R"("")"}) {
    auto got = json::from_string<ClientKind>(text);
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().message.find("unknown variant"), std::string::npos) << got.error().message;
    EXPECT_NE(got.error().message.find("`operator-ui`"), std::string::npos) << got.error().message;
  }
}

TEST(CapabilityJson, WordsInOrderAndNetworkAccess) {
  const std::vector<Capability> all{Capability::Read,    Capability::Control,  Capability::Config,
                                    Capability::Approve, Capability::Location, Capability::Terminal};
  EXPECT_EQ(json::to_string(all), R"(["read","control","config","approve","location","terminal"])");
  EXPECT_EQ(json::from_string<std::vector<Capability>>(json::to_string(all)).value(), all);
  EXPECT_EQ(json::to_string(NetworkAccess::Watch), R"("watch")");
  EXPECT_EQ(json::from_string<NetworkAccess>(R"({"fly":null})").value(), NetworkAccess::Fly);
  EXPECT_FALSE(json::from_string<NetworkAccess>(R"("Fly")"));
}

ClientRecord sample() {
  return ClientRecord{"cl0a1b",
                      "Tesmir CLI",
                      ClientKind::OperatorCli,
                      std::nullopt,
                      {Capability::Read, Capability::Control},
                      1700000000000000,
                      3};
}

TEST(ClientRecordJson, WithoutExecutableWritesSixMembersAndReadsBack) {
  const ClientRecord rec = sample();
  const std::string text = json::to_string(rec);
  EXPECT_EQ(text, R"({"id":"cl0a1b","name":"Tesmir CLI","kind":"operator-cli","capabilities":["read","control"],)"
                  R"("createdAtUs":1700000000000000,"version":3})");
  auto back = json::from_string<ClientRecord>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, rec);
}

TEST(ClientRecordJson, ExecutableIsWrittenInPlace) {
  ClientRecord rec = sample();
  rec.executable = "/usr/bin/tesmir";
  EXPECT_EQ(json::to_string(rec),
            R"({"id":"cl0a1b","name":"Tesmir CLI","kind":"operator-cli","executable":"/usr/bin/tesmir",)"
            R"("capabilities":["read","control"],"createdAtUs":1700000000000000,"version":3})");
  EXPECT_EQ(json::from_string<ClientRecord>(json::to_string(rec)).value(), rec);
}

TEST(ClientRecordJson, ReadingAcceptsAnyOrderAndSkipsUnknownMembers) {
  auto got = json::from_string<ClientRecord>(
      R"({"version":3,"extra":[1,{"a":2}],"capabilities":["read","control"],"createdAtUs":1700000000000000,)"
      R"("executable":null,"kind":"operator-cli","name":"Tesmir CLI","id":"cl0a1b"})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(*got, sample());
}

TEST(ClientRecordJson, ReadingFailures) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"id":"c","name":"n","kind":"shell","createdAtUs":1,"version":1})", "missing field `capabilities`"},
      {R"({"id":"c","name":"n","kind":"shell","capabilities":[],"version":1})", "missing field `createdAtUs`"},
      {R"({"id":"c","id":"d","name":"n","kind":"shell","capabilities":[],"createdAtUs":1,"version":1})",
       "duplicate field `id`"},
      {R"({"id":"c","name":"n","kind":"shell","capabilities":["Read"],"createdAtUs":1,"version":1})",
       "unknown variant `Read`"},
      {R"({"id":"c","name":"n","kind":"shell","capabilities":[],"createdAtUs":-1,"version":1})",
       "invalid value: integer `-1`"},
      {R"({"id":"c","name":null,"kind":"shell","capabilities":[],"createdAtUs":1,"version":1})",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) {
    auto got = json::from_string<ClientRecord>(c.text);
    ASSERT_FALSE(got) << c.text;
    EXPECT_NE(got.error().message.find(c.message), std::string::npos) << c.text << " -> " << got.error().message;
  }
}

}  // namespace
