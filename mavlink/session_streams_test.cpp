#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "mavlink/decode.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

// What one SET_MESSAGE_INTERVAL frame says.
struct Asked {
  std::uint8_t sequence = 0;
  std::uint8_t target_system = 0;
  std::uint8_t target_component = 0;
  std::uint32_t message = 0;
  std::uint64_t interval_us = 0;
  bool operator==(const Asked&) const = default;
};

Asked asked(const Effect& effect, const Address& to) {
  const auto& send = std::get<Send>(effect);
  EXPECT_EQ(send.link, to.link);
  EXPECT_EQ(send.peer, to.peer);
  const auto frame = decode::read_frame(send.frame);
  const auto d = decode::decode(send.frame);
  if (!frame || !d) {
    ADD_FAILURE() << "frame does not decode";
    return {};
  }
  EXPECT_EQ(d->sender, (decode::Pair{255, 190}));
  const auto& command = std::get<decode::CommandLong>(d->message);
  EXPECT_EQ(command.command, 511);
  for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(command.param[i], 0.0f);
  // target_component follows target_system; trailing zero bytes are cut.
  const std::uint8_t component = frame->payload.size() > 31 ? frame->payload[31] : 0;
  EXPECT_LE(frame->payload.size(), 32u);  // confirmation 0
  return {frame->sequence, command.target_system, component, static_cast<std::uint32_t>(command.param[0]),
          static_cast<std::uint64_t>(command.param[1])};
}

TEST(StreamTable, WatchedStreamsAndTheirOrder) {
  std::vector<std::uint32_t> ids, kept;
  for (const auto& entry : Session::stream_list(true)) {
    ids.push_back(entry.message);
    if (entry.kept_alive) kept.push_back(entry.message);
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{33, 30, 1, 24, 74, 65, 36, 42, 62, 193, 241, 147, 137,
                                             245, 136, 87, 242, 49, 168, 132, 133, 162, 285, 230, 231}));
  EXPECT_EQ(kept, (std::vector<std::uint32_t>{33, 30, 1, 24, 74, 65, 36, 42, 62, 193, 241, 147, 136, 230}));
  EXPECT_EQ(Session::common_streams().size(), 23u);
  EXPECT_EQ(Session::stream_list(false).size(), 23u);
  EXPECT_EQ(Session::common_streams()[16], (Session::StreamEntry{242, 5'000'000, false}));

  const auto plain = Session::make_streams(false);
  const auto px4 = Session::make_streams(true);
  EXPECT_EQ(plain.size(), 23u);
  EXPECT_EQ(px4.size(), 25u);
  EXPECT_FALSE(plain.contains(230));
  EXPECT_TRUE(std::ranges::all_of(px4, [](const auto& entry) { return entry.second == Stream{}; }));
}

class Streams : public ::testing::Test {
 protected:
  Streams() {
    Vehicle v;
    v.observation.vehicle = "v";
    v.observation.presence = Presence::Online;
    v.component = 1;
    v.autopilot = "Ardupilotmega";
    v.streams = Session::make_streams(false);
    session.vehicles[address] = v;
  }
  Vehicle& vehicle() { return session.vehicles.at(address); }
  Session session{SessionConfig{}};
  Address address{"udp", "10.0.0.5:14550", 7};
};

TEST_F(Streams, FirstAsksShareOneSequenceNumberAndFollowTheTable) {
  session.sequence_ = 254;
  const auto effects = session.first_asks(address);
  ASSERT_EQ(effects.size(), 23u);
  EXPECT_EQ(session.sequence(), 255);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    const auto& entry = Session::common_streams()[i];
    EXPECT_EQ(asked(effects[i], address), (Asked{255, 7, 1, entry.message, entry.interval_us})) << i;
  }
  // The next set wraps to 0; a PX4 vehicle's component and two more streams.
  vehicle().autopilot = "Px4";
  vehicle().component = 42;
  const auto px4 = session.first_asks(address);
  ASSERT_EQ(px4.size(), 25u);
  EXPECT_EQ(asked(px4.front(), address), (Asked{0, 7, 42, 33, 200'000}));
  EXPECT_EQ(asked(px4.back(), address), (Asked{0, 7, 42, 231, 1'000'000}));
  EXPECT_EQ(asked(px4[23], address), (Asked{0, 7, 42, 230, 1'000'000}));
}

TEST_F(Streams, FirstAsksWithAGivenNumberOrForNoVehicle) {
  const auto effects = session.first_asks(address, 9);
  ASSERT_EQ(effects.size(), 23u);
  EXPECT_EQ(asked(effects[22], address), (Asked{9, 7, 1, 285, 1'000'000}));
  EXPECT_EQ(session.sequence(), 0);
  EXPECT_TRUE(session.first_asks(Address{"udp", "elsewhere", 7}, 9).empty());
}

TEST_F(Streams, MagCalStreamsTakeOneNumberEach) {
  session.sequence_ = 10;
  const auto effects = session.mag_cal_streams(address);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(asked(effects[0], address), (Asked{11, 7, 1, 191, 250'000}));
  EXPECT_EQ(asked(effects[1], address), (Asked{12, 7, 1, 192, 1'000'000}));
}

struct Silence {
  const char* name;
  std::uint64_t interval_us;
  std::optional<std::uint64_t> last_heard_us;
  std::uint64_t watch_us;
  std::uint64_t now;
  bool due;
};

TEST(StreamReask, SilenceLimit) {
  const Silence cases[] = {
      {"2 s interval: three intervals of silence are fine", 2'000'000, 10'000'000, 0, 16'000'000, false},
      {"2 s interval: asked after six seconds", 2'000'000, 10'000'000, 0, 16'000'001, true},
      {"200 ms interval: five seconds are fine", 200'000, 10'000'000, 0, 15'000'000, false},
      {"200 ms interval: asked after five seconds", 200'000, 10'000'000, 0, 15'000'001, true},
      {"just above the five-second bound", 1'666'667, 0, 0, 5'000'001, false},
      {"just below the five-second bound", 1'666'666, 0, 0, 5'000'001, true},
      {"never heard: silent since the watch began", 100'000, std::nullopt, 4'000'000, 9'000'000, false},
      {"never heard, past the limit", 100'000, std::nullopt, 4'000'000, 9'000'001, true},
      {"heard before the watch began", 100'000, 1'000'000, 4'000'000, 9'000'000, false},
      {"heard after the watch began", 100'000, 5'000'000, 4'000'000, 9'000'001, false},
      {"clock before the watch", 100'000, std::nullopt, 9'000'000, 1'000'000, false},
  };
  for (const auto& c : cases) {
    Stream stream;
    stream.last_heard_us = c.last_heard_us;
    EXPECT_EQ(Session::reask_due(stream, c.interval_us, c.watch_us, c.now), c.due) << c.name;
    EXPECT_EQ(stream.asks, c.due ? 1 : 0) << c.name;
  }
}

TEST(StreamReask, BacksOffThenGivesUpForGood) {
  Stream stream;
  const auto due = [&](std::uint64_t now) { return Session::reask_due(stream, 100'000, 0, now); };
  EXPECT_TRUE(due(5'000'001));
  EXPECT_EQ(stream.next_ask_us, 10'000'001u);
  EXPECT_FALSE(due(10'000'000));
  EXPECT_TRUE(due(10'000'001));
  EXPECT_EQ(stream.next_ask_us, 25'000'001u);
  EXPECT_FALSE(due(25'000'000));
  EXPECT_TRUE(due(25'000'001));
  EXPECT_EQ(stream.next_ask_us, 85'000'001u);
  EXPECT_EQ(stream.asks, 3);
  EXPECT_FALSE(due(85'000'000));
  EXPECT_FALSE(stream.given_up);
  EXPECT_FALSE(due(85'000'001));
  EXPECT_TRUE(stream.given_up);
  EXPECT_FALSE(due(500'000'000));
  stream.last_heard_us = 499'000'000;  // heard again: a given-up stream still stays given up
  EXPECT_FALSE(due(600'000'000));
  EXPECT_EQ(stream.asks, 3);
}

TEST_F(Streams, KeepAliveAsksOnlyForSilentWatchedStreams) {
  vehicle().stream_watch_us = 1'000'000;
  for (auto& [id, stream] : vehicle().streams) stream.last_heard_us = 10'000'000;
  vehicle().streams[30].last_heard_us = 4'000'000;        // ATTITUDE fell silent
  vehicle().streams[242].last_heard_us = std::nullopt;    // HOME_POSITION never came
  session.sequence_ = 3;
  Effects effects;
  session.keep_streams(9'000'001, effects);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(asked(effects[0], address), (Asked{4, 7, 1, 30, 100'000}));
  EXPECT_EQ(vehicle().streams[30].asks, 1);
  EXPECT_EQ(vehicle().streams[242], Stream{});
}

TEST_F(Streams, KeepAliveSkipsPausedOrAbsentVehicles) {
  vehicle().stream_watch_us = 0;
  Effects effects;
  session.route.paused_links.insert("udp");
  session.keep_streams(20'000'000, effects);
  session.route.paused_links.clear();
  vehicle().observation.presence = Presence::Stale;
  session.keep_streams(20'000'000, effects);
  EXPECT_TRUE(effects.empty());
  EXPECT_EQ(vehicle().streams[30].asks, 0);

  vehicle().observation.presence = Presence::Online;
  session.keep_streams(20'000'000, effects);
  EXPECT_EQ(effects.size(), 13u);  // every watched stream of a non-PX4 vehicle
}

TEST(StreamKeepAlive, NothingIsAskedBeforeTheStreamsSettle) {
  SessionConfig config;
  config.stream_settle_us = 10'000'000;
  Session session{config};
  auto& v = session.vehicles[{"udp", "p", 1}];
  v.observation.presence = Presence::Online;
  v.stream_watch_us = 1'000'000;
  v.streams = Session::make_streams(false);
  Effects effects;
  session.keep_streams(10'999'999, effects);  // silent for long enough, not settled yet
  EXPECT_TRUE(effects.empty());
  session.keep_streams(11'000'000, effects);
  EXPECT_EQ(effects.size(), 13u);
}

}  // namespace
}  // namespace tesmir_mavlink::session
