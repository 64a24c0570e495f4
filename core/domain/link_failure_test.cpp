#include "core/domain/link_failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::link_failure;

namespace {

using K = LinkFailureKind;
using O = LinkOperation;

LinkFailure failure(K kind, O op, std::string message = "own text") {
  return LinkFailure{kind, op, std::nullopt, std::move(message)};
}

}  // namespace

TEST(Endpoint, BracketsIpv6Once) {
  EXPECT_EQ(endpoint("::1", 14550), "[::1]:14550");
  EXPECT_EQ(endpoint("[::1]", 14550), "[::1]:14550");
  EXPECT_EQ(endpoint("192.168.1.5", 14550), "192.168.1.5:14550");
  EXPECT_EQ(endpoint("sitl.local", 5760), "sitl.local:5760");
  EXPECT_EQ(endpoint("", 5760), ":5760");
  EXPECT_EQ(endpoint("fe80::1%en0", 7), "[fe80::1%en0]:7");
}

TEST(Classification, OperatingSystemNumbers) {
  struct Case {
    int number;
    K kind;
  };
  // Linux error numbers, by their meaning.
  const Case cases[] = {
      {ECONNREFUSED, K::Refused},          {ETIMEDOUT, K::NoAnswer},           {ENETDOWN, K::NetworkUnreachable},
      {ENETUNREACH, K::NetworkUnreachable}, {EHOSTDOWN, K::HostUnreachable},   {EHOSTUNREACH, K::HostUnreachable},
      {ECONNRESET, K::Reset},              {ECONNABORTED, K::Aborted},         {EADDRINUSE, K::AddressInUse},
      {EADDRNOTAVAIL, K::AddressNotAvailable}, {EACCES, K::AccessDenied},      {EPERM, K::AccessDenied},
      {ENOTCONN, K::Other},                {ENOENT, K::Other},                 {64, K::Other},  // ENONET here, not a host
  };
  for (const auto& c : cases) {
    auto f = LinkFailure::from_io(O::Connect, IoError::os(c.number));
    EXPECT_EQ(f.kind, c.kind) << c.number;
    EXPECT_EQ(f.osCode, c.number);
    EXPECT_EQ(f.operation, O::Connect);
  }
  EXPECT_EQ(ECONNREFUSED, 111) << "these tests assume Linux error numbers";
  EXPECT_EQ(LinkFailure::from_io(O::Connect, IoError::os(ECONNREFUSED)).message, "Connection refused (os error 111)");
}

TEST(Classification, ErrorsWithoutNumber) {
  auto timeout = LinkFailure::from_io(O::Bind, IoError::made(std::errc::timed_out, "UDP destination resolution or bind timed out"));
  EXPECT_EQ(timeout, (LinkFailure{K::NoAnswer, O::Bind, std::nullopt, "UDP destination resolution or bind timed out"}));

  auto not_connected = LinkFailure::from_io(O::Connected, IoError{std::make_error_code(std::errc::not_connected), {}});
  EXPECT_EQ(not_connected.kind, K::Other);
  EXPECT_FALSE(not_connected.osCode);
  // Without its own words the error speaks with its category's description.
  EXPECT_EQ(not_connected.message, std::make_error_code(std::errc::not_connected).message());

  // The category decides alone, even for an unknown number.
  EXPECT_EQ(of(std::errc::connection_refused, 99999), K::Refused);
  EXPECT_EQ(of(std::errc::network_down, std::nullopt), K::NetworkUnreachable);
  EXPECT_EQ(of(std::error_condition(99999, std::system_category()), 99999), K::Other);
  EXPECT_EQ(of(std::errc::not_connected, std::nullopt), K::Other);
  // A number is only looked at when there is one.
  EXPECT_EQ(of(std::errc::not_connected, EHOSTDOWN), K::HostUnreachable);
  EXPECT_EQ(of(std::errc::not_connected, std::nullopt), K::Other);
}

TEST(Classification, WindowsSocketsNumbers) {
  const std::error_condition unmapped(99999, std::system_category());
  const std::map<int, K> cases = {
      {10013, K::AccessDenied}, {10048, K::AddressInUse},       {10049, K::AddressNotAvailable},
      {10050, K::NetworkUnreachable}, {10051, K::NetworkUnreachable}, {10053, K::Aborted},
      {10054, K::Reset},        {10060, K::NoAnswer},           {10061, K::Refused},
      {10064, K::HostUnreachable}, {10065, K::HostUnreachable}, {11001, K::NameNotFound},
      {11002, K::NameNotFound}, {11003, K::Other},              {11004, K::NameNotFound},
  };
  for (const auto& [number, kind] : cases) EXPECT_EQ(of(unmapped, number), kind) << number;
}

TEST(LinkFailureJson, WritesAndReads) {
  LinkFailure f{K::Refused, O::Connect, 111, "Connection refused (os error 111)"};
  EXPECT_EQ(json::to_string(f), R"j({"kind":"refused","operation":"connect","osCode":111,"message":"Connection refused (os error 111)"})j");
  EXPECT_EQ(json::to_string(failure(K::NoAnswer, O::Datagram, "t")), R"({"kind":"no-answer","operation":"datagram","message":"t"})");

  auto back = json::from_string<LinkFailure>(json::to_string(f));
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, f);

  auto no_op = json::from_string<LinkFailure>(R"({"message":"m","kind":"host-unreachable","osCode":null,"extra":1})");
  ASSERT_TRUE(no_op) << no_op.error().text();
  EXPECT_EQ(*no_op, failure(K::HostUnreachable, O::Connect, "m"));

  auto no_kind = json::from_string<LinkFailure>(R"({"operation":"bind","message":"m"})");
  ASSERT_FALSE(no_kind);
  EXPECT_EQ(no_kind.error().message, "missing field `kind`");
  auto no_message = json::from_string<LinkFailure>(R"({"kind":"other"})");
  ASSERT_FALSE(no_message);
  EXPECT_EQ(no_message.error().message, "missing field `message`");
  auto bad_word = json::from_string<LinkFailure>(R"({"kind":"timeout","message":"m"})");
  ASSERT_FALSE(bad_word);
  EXPECT_TRUE(bad_word.error().message.starts_with("unknown variant `timeout`")) << bad_word.error().message;
  EXPECT_FALSE(json::from_string<LinkFailure>(R"({"kind":"other","message":"m","osCode":2147483648})"));
}

TEST(Words, EveryKindAndOperation) {
  const std::string host = "10.0.0.2";
  const std::uint16_t port = 14550;
  const std::map<std::string, std::string> s = {
      {"W1", "This computer didn't let Tesmir listen on 10.0.0.2:14550. Check that a firewall or security software isn't blocking it, or use another port."},
      {"W2", "This computer didn't let Tesmir open a connection to 10.0.0.2:14550. Check that a firewall or security software isn't blocking it."},
      {"W3", "10.0.0.2:14550 stopped answering."},
      {"W4", "10.0.0.2:14550 refused the connection. Nothing is listening there."},
      {"W5", "10.0.0.2:14550 closed the connection."},
      {"W6", "This computer dropped the connection to 10.0.0.2:14550."},
      {"W7", "10.0.0.2:14550 can't be reached from this computer. Check that both are on the same network."},
      {"W8", "This computer has no network that reaches 10.0.0.2:14550. Check its network connection."},
      {"W9", "10.0.0.2:14550 can't be used from this computer. Check the address."},
      {"W10", "10.0.0.2:14550 can't be used on this computer. Check the address."},
      {"W11", "Tesmir couldn't find 10.0.0.2 (port 14550). Check the name, or use its IP address."},
      {"W12", "Tesmir couldn't open a network socket on this computer for 10.0.0.2:14550."},
      {"W13", "Nothing answered at 10.0.0.2:14550. Check that the device is on and on a network this computer can reach."},
      {"W14", "Nothing is listening at 10.0.0.2:14550."},
      {"W15", "Port 14550 is already in use on this computer."},
      {"W16", "Tesmir couldn't listen on 10.0.0.2:14550."},
      {"M", "own text"},
  };
  // Columns: connect (also lookup and device), connected, bind, socket, datagram.
  struct Row {
    K kind;
    const char* label[5];
  };
  const Row rows[] = {
      {K::NoAnswer, {"W13", "W3", "W13", "W12", "W13"}},
      {K::Refused, {"W4", "W4", "W4", "W12", "W14"}},
      {K::Reset, {"W5", "W5", "W5", "W12", "W14"}},
      {K::Aborted, {"W6", "W6", "W6", "W12", "W6"}},
      {K::HostUnreachable, {"W7", "W7", "W7", "W12", "W7"}},
      {K::NetworkUnreachable, {"W8", "W8", "W8", "W12", "W8"}},
      {K::AddressNotAvailable, {"W9", "W9", "W10", "W12", "W9"}},
      {K::AddressInUse, {"M", "M", "W15", "W12", "M"}},
      {K::NameNotFound, {"W11", "W11", "W16", "W12", "W11"}},
      {K::DeviceMissing, {"M", "M", "W16", "W12", "M"}},
      {K::DeviceUnavailable, {"M", "M", "W16", "W12", "M"}},
      {K::DeviceBusy, {"M", "M", "W16", "W12", "M"}},
      {K::AccessDenied, {"W2", "W2", "W1", "W2", "W2"}},
      {K::Other, {"M", "M", "W16", "W12", "M"}},
  };
  const std::pair<O, int> ops[] = {{O::Connect, 0}, {O::Lookup, 0}, {O::Device, 0}, {O::Connected, 1},
                                   {O::Bind, 2},    {O::Socket, 3}, {O::Datagram, 4}};
  for (const auto& row : rows)
    for (const auto& [op, column] : ops)
      EXPECT_EQ(failure(row.kind, op).words(host, port), s.at(row.label[column]))
          << name(row.kind) << " during " << name(op);
}

TEST(Words, HostTextInNameNotFound) {
  EXPECT_EQ(failure(K::NameNotFound, O::Lookup).words("fe80::1", 14550),
            "Tesmir couldn't find fe80::1 (port 14550). Check the name, or use its IP address.");
  EXPECT_EQ(failure(K::NameNotFound, O::Bind).words("fe80::1", 14550), "Tesmir couldn't listen on [fe80::1]:14550.");
}

TEST(DeviceWords, ByKind) {
  const std::string dev = "/dev/ttyUSB0";
  EXPECT_EQ(failure(K::DeviceMissing, O::Device).device_words(dev),
            "/dev/ttyUSB0 isn't connected. Check the cable and that the device is on.");
  EXPECT_EQ(failure(K::DeviceUnavailable, O::Device).device_words(dev),
            "Tesmir can't open /dev/ttyUSB0. It may be unplugged or in use by another program, or this account may not be allowed to open it.");
  EXPECT_EQ(failure(K::DeviceBusy, O::Device).device_words(dev),
            "Tesmir can't open /dev/ttyUSB0. Another program or account may be holding it, or this account may not be allowed to use it.");
  EXPECT_EQ(failure(K::AccessDenied, O::Device).device_words(dev),
            "Tesmir isn't allowed to open /dev/ttyUSB0. Check that this account may use serial ports.");
  EXPECT_EQ(failure(K::Refused, O::Device, "Connection refused (os error 111)").device_words("/dev/tty.usbserial"),
            "/dev/tty.usbserial: Connection refused (os error 111)");
}

TEST(Summary, NamesKindOperationAndNumber) {
  auto refused = LinkFailure::from_io(O::Connect, IoError::os(ECONNREFUSED));
  EXPECT_EQ(refused.summary(), "Refused during Connect, OS error 111");
  EXPECT_EQ(failure(K::AddressNotAvailable, O::Datagram).summary(), "AddressNotAvailable during Datagram");
}
