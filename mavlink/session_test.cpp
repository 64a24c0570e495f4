#include "mavlink/session.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tesmir_mavlink::session {
namespace {

TEST(Session, DefaultsAndIdentity) {
  Session session{SessionConfig{}};
  EXPECT_EQ(session.config().own_system_id, 255);
  EXPECT_EQ(session.producers.size(), 16u);
  EXPECT_EQ(session.producers.front()->id(), "fused");
  EXPECT_EQ(session.producers.back()->id(), "camera");
  auto header = session.next_header();
  EXPECT_EQ(header.system_id, 255);
  EXPECT_EQ(header.component_id, 190);
  EXPECT_EQ(header.sequence, 1);  // the first frame carries 1
  for (int i = 0; i < 254; ++i) session.next_sequence();
  EXPECT_EQ(session.next_sequence(), 0);  // the 256th wraps to 0
}

TEST(Session, OfflineNeverBeforeStale) {
  auto config = make_config(20'000, 5'000);
  EXPECT_EQ(config.stale_after_us, 20'000'000u);
  EXPECT_EQ(config.offline_after_us, 20'000'000u);
  constexpr auto most = std::numeric_limits<std::uint64_t>::max();
  auto huge = make_config(3'000, most / 1000 + 1);
  EXPECT_EQ(huge.stale_after_us, 3'000'000u);
  EXPECT_EQ(huge.offline_after_us, most);  // saturates instead of wrapping to a short limit
  EXPECT_EQ(make_config(most, 0).stale_after_us, most);
  SessionConfig odd;
  odd.stale_after_us = 9;
  odd.offline_after_us = 2;
  EXPECT_EQ(Session{odd}.config().offline_after_us, 9u);
}

TEST(Session, AddressesOrderBytewise) {
  EXPECT_LT((Address{"a", "x", 9}), (Address{"ab", "", 0}));
  EXPECT_LT((Address{"a", "x", 1}), (Address{"a", "x", 2}));
  EXPECT_LT((Address{"Z", "", 0}), (Address{"a", "", 0}));
  EXPECT_LT((Address{"a", "", 0}), (Address{"\xc3\xa9", "", 0}));  // bytes compare unsigned
}

TEST(Session, Px4ByNameInAnyCase) {
  Vehicle v;
  for (auto [name, px4] : {std::pair{"Px4", true}, {"PX4", true}, {"px4", true}, {"Ardupilotmega", false},
                           {"px4x", false}, {"", false}}) {
    v.autopilot = name;
    EXPECT_EQ(v.px4(), px4) << name;
  }
}

TEST(Session, FindAndCompanionAddress) {
  Session session{SessionConfig{}};
  Vehicle v;
  v.observation.vehicle = "new";
  v.observation.aliases = {"old"};
  session.vehicles[{"udp", "1.2.3.4:5", 1}] = v;
  session.route.current_routes["new"] = {"udp", "1.2.3.4:5", 1};
  EXPECT_EQ(session.find("old"), (Address{"udp", "1.2.3.4:5", 1}));
  EXPECT_EQ(session.find("new"), (Address{"udp", "1.2.3.4:5", 1}));
  EXPECT_EQ(session.find("other"), std::nullopt);
  EXPECT_EQ(session.companion_address({"udp", "9.9.9.9:5", 1}, 192), (Address{"udp", "1.2.3.4:5", 1}));
  EXPECT_EQ(session.companion_address({"udp", "9.9.9.9:5", 1}, 1), std::nullopt);
  EXPECT_EQ(session.companion_address({"udp", "1.2.3.4:5", 1}, 192), std::nullopt);  // a record is there
  EXPECT_EQ(session.companion_address({"udp", "9.9.9.9:5", 2}, 192), std::nullopt);
}

}  // namespace
}  // namespace tesmir_mavlink::session
