#include "contracts/dto/client.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::client;
using tesmir_contracts::dto::analytics::ToolTraceSource;

std::string value_text(const json::Value& v) {
  std::string out;
  json::write_value(out, v);
  return out;
}

TEST(ClientWire, ListResultWritesRowsWithTheirRecords) {
  ClientRecord rec{"cl0123456789abcdef", "claude", ClientKind::Agent, std::nullopt, {Capability::Read}, 5, 2};
  ClientListResult list{{ClientRow{rec, 0, false}}};
  EXPECT_EQ(json::to_string(list),
            R"({"clients":[{"client":{"id":"cl0123456789abcdef","name":"claude","kind":"agent",)"
            R"("capabilities":["read"],"createdAtUs":5,"version":2},"connections":0,"operator":false}]})");
  rec.executable = "/usr/bin/x";
  EXPECT_EQ(json::to_string(rec),
            R"({"id":"cl0123456789abcdef","name":"claude","kind":"agent","executable":"/usr/bin/x",)"
            R"("capabilities":["read"],"createdAtUs":5,"version":2})");
}

TEST(ClientWire, SetCapabilitiesParamsRequireEveryMember) {
  auto ok = json::from_string<ClientSetCapabilitiesParams>(
      R"({"id":"cl1","expectedVersion":3,"capabilities":["read","control"]})");
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(*ok, (ClientSetCapabilitiesParams{"cl1", 3, {Capability::Read, Capability::Control}}));
  for (const char* missing : {"id", "expectedVersion", "capabilities"}) {
    json::Value v = json::Object{{"id", "cl1"}, {"expectedVersion", 3}, {"capabilities", json::Array{}}};
    auto& o = v.as_object();
    std::erase_if(o, [&](const auto& kv) { return kv.first == missing; });
    auto r = json::from_value<ClientSetCapabilitiesParams>(v);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, std::string("missing field `") + missing + "`");
  }
}

TEST(ClientWire, ParamsSchemasRequireEveryMemberAndCarryTheirDescriptions) {
  const json::Value set = json::schema<ClientSetCapabilitiesParams>();
  EXPECT_EQ(set.find("description")->as_string(),
            "Replaces a non-operator client's capabilities. Live: its open\nconnections get "
            "`client/capabilitiesChanged` and the next request uses\nthe new set.");
  EXPECT_EQ(value_text(*set.find("required")), R"(["id","expectedVersion","capabilities"])");
  EXPECT_EQ(value_text(*set.find("properties")->find("expectedVersion")),
            R"({"type":"integer","minimum":0,"maximum":9007199254740991})");

  const json::Value forget = json::schema<ClientForgetParams>();
  EXPECT_EQ(forget.find("description")->as_string(),
            "Unpairs a phone or tablet paired on the network: its record and\nsession go, and its open page must "
            "pair again.");
  EXPECT_EQ(value_text(*forget.find("required")), R"(["id"])");

  struct Case {
    json::Value schema;
    const char* required;
  };
  const Case plain[] = {
      {json::schema<DisplayRegisterParams>(), R"(["name"])"},
      {json::schema<DisplayPullParams>(), R"(["id"])"},
      {json::schema<DisplayReplyParams>(), R"(["requestId","settings"])"},
  };
  for (const auto& c : plain) {
    EXPECT_EQ(value_text(*c.schema.find("required")), c.required);
    EXPECT_EQ(c.schema.find("description"), nullptr);
  }
}

TEST(ClientWire, DisplayTypes) {
  EXPECT_EQ(json::to_string(DisplayClient{"d1", "Kitchen", std::nullopt}), R"({"id":"d1","name":"Kitchen"})");
  EXPECT_EQ(json::to_string(DisplayClientsResult{{DisplayClient{"d1", "Kitchen", "Ana"}}}),
            R"({"clients":[{"id":"d1","name":"Kitchen","operatorName":"Ana"}]})");
  EXPECT_EQ(json::to_string(DisplaySnapshot{R"({"theme":"dark"})"}), R"({"settings":"{\"theme\":\"dark\"}"})");
  auto reply = json::from_string<DisplayReplyParams>(R"({"settings":"{}","requestId":"r1"})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (DisplayReplyParams{"r1", "{}"}));
  auto no_settings = json::from_string<DisplayReplyParams>(R"({"requestId":"r1"})");
  ASSERT_FALSE(no_settings);
  EXPECT_EQ(no_settings.error().message, "missing field `settings`");
}

TEST(ClientWire, ToolActivityStatusReadsItsWordsExactly) {
  auto ok = json::from_string<ToolActivityStatus>(R"("waiting-for-approval")");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, ToolActivityStatus::WaitingForApproval);
  auto bad = json::from_string<ToolActivityStatus>(R"("waiting_for_approval")");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "unknown variant `waiting_for_approval`, expected one of `running`, `waiting-for-approval`, "
            "`completed`, `failed`, `cancelled`, `disconnected`");
  const json::Value s = json::schema<ToolActivityStatus>();
  EXPECT_EQ(s.find("description"), nullptr);
  EXPECT_EQ(s.find("type")->as_string(), "string");
  EXPECT_EQ(value_text(*s.find("enum")),
            R"(["running","waiting-for-approval","completed","failed","cancelled","disconnected"])");
}

TEST(ClientWire, ToolActivityResultWritesEveryMember) {
  ToolActivityResult r{{ToolActivityCall{"7", "s1", "c1", ToolTraceSource::TesmirAgent, "vehicle/arm",
                                         ToolActivityStatus::Completed, 100, 20, 0}},
                       3,
                       4096};
  EXPECT_EQ(json::to_string(r),
            R"({"calls":[{"id":"7","sessionId":"s1","clientId":"c1","source":"tesmir_agent","method":"vehicle/arm",)"
            R"("status":"completed","startedUs":100,"durationUs":20,"approvalWaitUs":0}],"discarded":3,)"
            R"("retainedBytes":4096})");
  // Built as a generic value, members are ordered by name.
  EXPECT_EQ(value_text(json::to_value(r.calls[0])),
            R"({"approvalWaitUs":0,"clientId":"c1","durationUs":20,"id":"7","method":"vehicle/arm",)"
            R"("sessionId":"s1","source":"tesmir_agent","startedUs":100,"status":"completed"})");
}

}  // namespace

namespace {

TEST(ApprovalWire, ResolveParamsReadWithOrWithoutRemember) {
  auto plain = json::from_string<ApprovalResolveParams>(R"({"id":"ap1","allow":true})");
  ASSERT_TRUE(plain) << plain.error().text();
  EXPECT_EQ(*plain, (ApprovalResolveParams{"ap1", true, std::nullopt}));
  auto remembered = json::from_string<ApprovalResolveParams>(R"({"remember":"connection","id":"ap1","allow":false})");
  ASSERT_TRUE(remembered);
  EXPECT_EQ(remembered->remember, Remember::Connection);
  EXPECT_EQ(json::to_string(*plain), R"({"id":"ap1","allow":true})");
  EXPECT_EQ(json::to_string(*remembered), R"({"id":"ap1","allow":false,"remember":"connection"})");

  auto no_allow = json::from_string<ApprovalResolveParams>(R"({"id":"ap1"})");
  ASSERT_FALSE(no_allow);
  EXPECT_EQ(no_allow.error().message, "missing field `allow`");
  auto bad_word = json::from_string<ApprovalResolveParams>(R"({"id":"ap1","allow":true,"remember":"forever"})");
  ASSERT_FALSE(bad_word);
  EXPECT_EQ(bad_word.error().message, "unknown variant `forever`, expected one of `once`, `connection`, `always`");
}

TEST(ApprovalWire, SchemasOfResolveParamsAndRemember) {
  const json::Value s = json::schema<ApprovalResolveParams>();
  EXPECT_EQ(s.find("description")->as_string(), "Answers an approval. The client that asked cannot answer its own.");
  EXPECT_EQ(value_text(*s.find("required")), R"(["id","allow"])");
  EXPECT_EQ(s.find("properties")->find("remember")->find("description")->as_string(),
            "For an allowance; `once` when absent.");
  const json::Value& remember = *s.find("definitions")->find("Remember");
  EXPECT_EQ(remember.find("description")->as_string(),
            "How long an allowance lasts: this call, the connection, or stored.");
  EXPECT_EQ(value_text(*remember.find("enum")), R"(["once","connection","always"])");
}

}  // namespace
