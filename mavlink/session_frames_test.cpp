#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "mavlink/decode.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

const Send& only_send(const Effects& effects) {
  EXPECT_EQ(effects.size(), 1u);
  return std::get<Send>(effects.at(0));
}

std::uint8_t sequence_of(const Send& send) {
  const auto frame = decode::read_frame(send.frame);
  EXPECT_TRUE(frame);
  return frame ? frame->sequence : 0;
}

decode::Decoded decoded(const Send& send) {
  auto d = decode::decode(send.frame);
  EXPECT_TRUE(d);
  return d ? *d : decode::Decoded{};
}

TEST(SessionFrames, HeartbeatsTakeConsecutiveSequenceNumbersAndTheOwnIdentity) {
  SessionConfig config;
  config.own_system_id = 250;
  Session session{config};
  session.sequence_ = 41;
  const Address a{"serial", "", 1}, b{"udp", "10.0.0.2:14550", 7};
  const auto first = session.send_address(a, Session::ground_heartbeat());
  const auto second = session.send_address(b, Session::ground_heartbeat());
  const auto& one = only_send(first);
  const auto& two = only_send(second);
  EXPECT_EQ(one.link, "serial");
  EXPECT_EQ(one.peer, "");
  EXPECT_EQ(two.link, "udp");
  EXPECT_EQ(two.peer, "10.0.0.2:14550");
  EXPECT_EQ(sequence_of(one), 42);
  EXPECT_EQ(sequence_of(two), 43);
  EXPECT_EQ(session.sequence(), 43);
  const auto d = decoded(two);
  EXPECT_EQ(d.sender, (decode::Pair{250, 190}));
  const auto& heartbeat = std::get<decode::Heartbeat>(d.message);
  EXPECT_EQ(heartbeat.vehicle_type, "Gcs");
  EXPECT_EQ(heartbeat.autopilot, "Invalid");
  EXPECT_EQ(heartbeat.system_status, "Active");
  EXPECT_EQ(heartbeat.base_mode, 0);
  EXPECT_EQ(heartbeat.custom_mode, 0u);
}

TEST(SessionFrames, CounterAt255SendsZero) {
  Session session{SessionConfig{}};
  session.sequence_ = 255;
  const auto effects = session.send_address({"udp", "p", 1}, Session::ground_heartbeat());
  EXPECT_EQ(sequence_of(only_send(effects)), 0);
  EXPECT_EQ(session.sequence(), 0);
}

TEST(SessionFrames, SpoiltMessageTakesItsNumberButSendsNothing) {
  Session session{SessionConfig{}};
  frame_build::Payload spoilt(0);
  spoilt.set("no_such_field", std::uint8_t{1});
  EXPECT_TRUE(session.send_address({"udp", "p", 1}, spoilt).empty());
  EXPECT_EQ(session.sequence(), 1);
}

TEST(SessionFrames, TimesyncRequestsAddressTheAutopilotOrTheComputer) {
  Session session{SessionConfig{}};
  const Address address{"udp", "p", 3};
  const auto to_vehicle = session.send_address(
      address, [](const Address& at) { return Session::timesync_to_vehicle(at, 123'456'789'012); });
  const auto to_computer = session.send_address(
      address, [](const Address& at) { return Session::timesync_to_computer(at, 192, -5); });
  EXPECT_EQ(std::get<decode::Timesync>(decoded(only_send(to_vehicle)).message),
            (decode::Timesync{0, 123'456'789'012, 3, 0}));
  EXPECT_EQ(std::get<decode::Timesync>(decoded(only_send(to_computer)).message), (decode::Timesync{0, -5, 3, 192}));
  EXPECT_EQ(sequence_of(only_send(to_computer)), 2);
}

TEST(SessionFrames, AnswerToAComputerGoesToTheAskerWhereverItArrived) {
  Session session{SessionConfig{}};
  const auto effects =
      session.send_address({"udp", "p", 1}, Session::timesync_answer(1'700'000'000'000'000'000, 77, 42, 191));
  const auto& send = only_send(effects);
  EXPECT_EQ(send.link, "udp");
  EXPECT_EQ(std::get<decode::Timesync>(decoded(send).message),
            (decode::Timesync{1'700'000'000'000'000'000, 77, 42, 191}));
}

TEST(SessionFrames, WallClockAsTc1IsClampedToSignedNanoseconds) {
  using namespace std::chrono;
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(Session::wall_clock_ns(nanoseconds(-1)), 0);
  EXPECT_EQ(Session::wall_clock_ns(seconds(-3)), 0);
  EXPECT_EQ(Session::wall_clock_ns(nanoseconds(0)), 0);
  EXPECT_EQ(Session::wall_clock_ns(nanoseconds(1'700'000'000'123'456'789)), 1'700'000'000'123'456'789);
  EXPECT_EQ(Session::wall_clock_ns(seconds(2)), 2'000'000'000);
  EXPECT_EQ(Session::wall_clock_ns(nanoseconds(most)), most);
  EXPECT_EQ(Session::wall_clock_ns(microseconds(9'223'372'036'854'775)), 9'223'372'036'854'775'000);
  EXPECT_EQ(Session::wall_clock_ns(microseconds(9'223'372'036'854'776)), most);  // one µs too late
  EXPECT_EQ(Session::wall_clock_ns(seconds(9'223'372'037)), most);
  EXPECT_EQ(Session::wall_clock_ns(hours(100'000'000)), most);
}

class SendTo : public ::testing::Test {
 protected:
  SendTo() {
    Vehicle v;
    v.observation.vehicle = "new-id";
    v.observation.aliases = {"old-id"};
    session.vehicles[address] = v;
    session.route.current_routes["new-id"] = address;
  }
  Session session{SessionConfig{}};
  Address address{"tcp", "host:5760", 4};
  named::NamedMessage message{"HEARTBEAT", {{"type", 6}, {"autopilot", 8}, {"mavlink_version", 3}}};
};

TEST_F(SendTo, AnEarlierIdReachesTheVehicleFromTheGivenSystem) {
  const auto effects = session.send_to("old-id", message, 200);
  const auto& send = only_send(effects);
  EXPECT_EQ(send.link, "tcp");
  EXPECT_EQ(send.peer, "host:5760");
  EXPECT_EQ(sequence_of(send), 1);
  const auto d = decoded(send);
  EXPECT_EQ(d.sender, (decode::Pair{200, 190}));
  EXPECT_EQ(std::get<decode::Heartbeat>(d.message).vehicle_type, "Gcs");
}

TEST_F(SendTo, UnknownVehicleOrUnencodableMessageLeavesTheCounter) {
  EXPECT_TRUE(session.send_to("nobody", message, 255).empty());
  EXPECT_TRUE(session.send_to("new-id", named::NamedMessage{"NO_SUCH_MESSAGE", {}}, 255).empty());
  EXPECT_EQ(session.sequence(), 0);
  const auto next = session.send_address(address, Session::ground_heartbeat());
  EXPECT_EQ(sequence_of(only_send(next)), 1);
}

TEST(SessionFrames, AddressesInKeyOrder) {
  Session session{SessionConfig{}};
  EXPECT_TRUE(session.addresses().empty());
  session.vehicles[{"udp", "p", 1}].observation.vehicle = "b";
  session.vehicles[{"serial", "", 2}].observation.vehicle = "a";
  const auto all = session.addresses();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(*all[0].first, (Address{"serial", "", 2}));
  EXPECT_EQ(all[0].second->observation.vehicle, "a");
  EXPECT_EQ(all[1].first->link, "udp");
}

}  // namespace
}  // namespace tesmir_mavlink::session
