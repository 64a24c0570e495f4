#include "core/domain/transport.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

using namespace tesmir_core::domain::transport;
namespace json = tesmir_core::encoding::json;
using tesmir_core::domain::link_failure::IoError;
using tesmir_core::domain::link_failure::LinkFailureKind;

TEST(TransportJson, FreshStateWritesEveryMemberWithNulls) {
  EXPECT_EQ(json::to_string(TransportDiagnostics{}),
            R"({"generation":0,"configuredDestination":null,"remoteEndpoint":null,"localEndpoint":null,)"
            R"("wildcardBind":false,"socketOpen":false,"localNetworkPermission":null,"localNetworkCheckedUs":null,)"
            R"("lastReceiveUs":null,"lastValidMavlinkUs":null,"lastHeartbeatUs":null,"lastSendAttemptUs":null,)"
            R"("lastSocketSendUs":null,"sendError":null,"receiveError":null,"recoveryError":null,)"
            R"("registrationAttempts":0,"registrationSuppressed":false,"recreationAttempts":0,"backoffMs":0,)"
            R"("nextRetryUs":null,"recoveryReason":null,"droppedReceiveEvents":0,"sends":[]})");
}

TEST(TransportJson, SendsAndErrorsWriteNullsAndReadBack) {
  const TransportError refused{1700000000000001, "packet-send", "ConnectionRefused", ECONNREFUSED, "127.0.0.1:14550",
                               "Connection refused (os error 111)", false, LinkFailureKind::Refused};
  const SocketSend under_way{7, 2, 1700000000000000, std::nullopt, "127.0.0.1:14550", true,
                             "fnv1a64:cbf29ce484222325", std::nullopt, "attempted", std::nullopt};
  EXPECT_EQ(json::to_string(under_way),
            R"({"id":7,"generation":2,"atUs":1700000000000000,"completedUs":null,"endpoint":"127.0.0.1:14550",)"
            R"("registration":true,"fingerprint":"fnv1a64:cbf29ce484222325","messageId":null,"outcome":"attempted","error":null})");
  EXPECT_EQ(json::to_string(TransportError{5, "resolve", "Uncategorized", std::nullopt, std::nullopt, "m", true,
                                           LinkFailureKind::NameNotFound}),
            R"({"atUs":5,"operation":"resolve","kind":"Uncategorized","osCode":null,"endpoint":null,"message":"m",)"
            R"("active":true,"failure":"name-not-found"})");

  TransportDiagnostics d;
  d.generation = 2;
  d.remoteEndpoint = "127.0.0.1:14550";
  d.socketOpen = true;
  d.sendError = refused;
  d.recoveryReason = "three consecutive socket sends failed";
  d.nextRetryUs = 1700000000500000;
  SocketSend failed = under_way;
  failed.completedUs = 1700000000000001;
  failed.messageId = 0;
  failed.outcome = "failed";
  failed.error = refused;
  d.sends = {under_way, failed};
  auto back = json::from_string<TransportDiagnostics>(json::to_string(d));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, d);
}

TEST(SendHistory, KeepsTheNewest128) {
  TransportDiagnostics d;
  for (std::uint64_t id = 1; id <= 129; ++id) {
    SocketSend send;
    send.id = id;
    remember_send(d, send);
  }
  ASSERT_EQ(d.sends.size(), kMaxSends);
  EXPECT_EQ(d.sends.front().id, 2u);
  EXPECT_EQ(d.sends.back().id, 129u);
}

TEST(SendFacts, Fingerprint) {
  EXPECT_EQ(fingerprint({}), "fnv1a64:cbf29ce484222325");
  const std::vector<std::uint8_t> a{'a'};
  EXPECT_EQ(fingerprint(a), "fnv1a64:af63dc4c8601ec8c");
  const std::vector<std::uint8_t> foobar{'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(fingerprint(foobar), "fnv1a64:85944171f73967e8");
}

TEST(SendFacts, MessageIdFromMavlinkHeaders) {
  const std::vector<std::uint8_t> v2{0xFD, 9, 0, 0, 1, 1, 1, 0x45, 0x23, 0x01, 0, 0};
  EXPECT_EQ(message_id(v2), 74565u);
  EXPECT_EQ(message_id(std::span(v2).first(10)), 74565u);
  EXPECT_EQ(message_id(std::span(v2).first(9)), std::nullopt);
  const std::vector<std::uint8_t> v1{0xFE, 9, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(message_id(v1), 0u);
  EXPECT_EQ(message_id(std::span(v1).first(6)), 0u);
  EXPECT_EQ(message_id(std::span(v1).first(5)), std::nullopt);
  const std::vector<std::uint8_t> other{0x55, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(message_id(other), std::nullopt);
  EXPECT_EQ(message_id({}), std::nullopt);
}

TEST(KindName, NamesTheStandardCategories) {
  EXPECT_EQ(kind_name(IoError::os(ECONNREFUSED).category()), "ConnectionRefused");
  EXPECT_EQ(kind_name(IoError::os(ETIMEDOUT).category()), "TimedOut");
  EXPECT_EQ(kind_name(IoError::os(EADDRINUSE).category()), "AddrInUse");
  EXPECT_EQ(kind_name(IoError::os(EACCES).category()), "PermissionDenied");
  EXPECT_EQ(kind_name(IoError::os(EPERM).category()), "PermissionDenied");
  EXPECT_EQ(kind_name(IoError::made(std::errc::timed_out, "UDP destination resolution or bind timed out").category()),
            "TimedOut");
  EXPECT_EQ(kind_name(IoError::os(EHOSTDOWN).category()), "Uncategorized");
  EXPECT_EQ(kind_name(std::error_condition(1, std::iostream_category())), "Other");
}
