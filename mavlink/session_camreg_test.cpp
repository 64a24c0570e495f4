#include <gtest/gtest.h>

#include "mavlink/decode.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

constexpr std::uint64_t kSecond = 1'000'000;

const camera::ComponentAddress kCamera{"udp-1", "10.0.0.2:14550", 3, 100};

// A COMMAND_LONG as it went on the wire.
struct Sent {
  std::string link;
  std::string peer;
  std::uint8_t sequence = 0;
  std::uint8_t system = 0;
  std::uint8_t component = 0;
  std::uint8_t target_system = 0;
  std::uint8_t target_component = 0;
  std::uint8_t confirmation = 0;
  std::uint16_t command = 0;
  std::array<float, 7> params{};
};

Sent read(const Effect& effect) {
  const auto* send = std::get_if<Send>(&effect);
  if (!send) {
    ADD_FAILURE() << "not a send";
    return {};
  }
  Sent out{send->link, send->peer};
  const auto frame = decode::read_frame(send->frame);
  const auto decoded = decode::decode(send->frame);
  if (!frame || !decoded || frame->message_id != 76) {
    ADD_FAILURE() << "not a COMMAND_LONG frame";
    return out;
  }
  out.sequence = frame->sequence;
  out.system = frame->system_id;
  out.component = frame->component_id;
  // Trailing zero bytes are cut from the payload: missing bytes read 0.
  auto byte = [&](std::size_t at) -> std::uint8_t { return at < frame->payload.size() ? frame->payload[at] : 0; };
  out.target_component = byte(31);
  out.confirmation = byte(32);
  const auto& command = std::get<decode::CommandLong>(decoded->message);
  out.target_system = command.target_system;
  out.command = command.command;
  out.params = command.param;
  return out;
}

// (command, param1, param2) of each effect.
std::vector<std::tuple<std::uint16_t, float, float>> commands(const Effects& effects) {
  std::vector<std::tuple<std::uint16_t, float, float>> all;
  for (const auto& e : effects) {
    const auto s = read(e);
    all.emplace_back(s.command, s.params[0], s.params[1]);
  }
  return all;
}

Vehicle heard_at(std::uint64_t us) {
  Vehicle v;
  v.observation.vehicle = "v-1";
  v.observation.heard_at_us = us;
  return v;
}

camera::Information controllable_tracker() {
  camera::Information info;
  info.vendor = "Acme";
  info.model = "Eye";
  info.flags = 2 | 512;  // captures images, tracks points
  return info;
}

struct ConversionCase {
  const char* name;
  std::function<Effect(Session&)> make;
  std::uint16_t command;
  float param1;
  float param2;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class CameraRequestFrame : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(CameraRequestFrame, IsOneCommandLongToTheCamera) {
  SessionConfig config;
  config.own_system_id = 42;
  Session session{config};
  session.next_sequence();  // the counter is shared with every other frame
  const auto sent = read(GetParam().make(session));
  EXPECT_EQ(sent.link, "udp-1");
  EXPECT_EQ(sent.peer, "10.0.0.2:14550");
  EXPECT_EQ(sent.sequence, 2);
  EXPECT_EQ(sent.system, 42);
  EXPECT_EQ(sent.component, 190);
  EXPECT_EQ(sent.target_system, 3);
  EXPECT_EQ(sent.target_component, 100);
  EXPECT_EQ(sent.confirmation, 0);
  EXPECT_EQ(sent.command, GetParam().command);
  EXPECT_EQ(sent.params, (std::array<float, 7>{GetParam().param1, GetParam().param2, 0, 0, 0, 0, 0}));
}

using camera::Request;
using CameraSend = camera::Send;
using Watch = camera_tracking::Ask;

INSTANTIATE_TEST_SUITE_P(
    Session, CameraRequestFrame,
    ::testing::Values(
        ConversionCase{"information message",
                       [](Session& s) { return s.read_cameras(kCamera, Request{Request::Message{259}}); }, 512,
                       259, 0},
        ConversionCase{"older information command",
                       [](Session& s) { return s.read_cameras(kCamera, Request{Request::Command{521}}); }, 521, 1,
                       0},
        ConversionCase{"older streams command",
                       [](Session& s) { return s.read_cameras(kCamera, Request{Request::Command{2504}}); }, 2504,
                       0, 0},
        ConversionCase{"photo message",
                       [](Session& s) { return s.ask_cameras(kCamera, CameraSend{CameraSend::Message{263, 17}}); },
                       512, 263, 17},
        ConversionCase{"older storage command",
                       [](Session& s) {
                         return s.ask_cameras(kCamera, CameraSend{CameraSend::Command{525, 0, 1}});
                       },
                       525, 0, 1},
        ConversionCase{"capture status interval",
                       [](Session& s) {
                         return s.ask_cameras(kCamera, CameraSend{CameraSend::Interval{262, 1'000'000}});
                       },
                       511, 262, 1'000'000},
        ConversionCase{"tracking once",
                       [](Session& s) { return s.watch_cameras(kCamera, Watch{camera_tracking::Once{275}}); }, 512,
                       275, 0},
        ConversionCase{"tracking every",
                       [](Session& s) {
                         return s.watch_cameras(kCamera, Watch{camera_tracking::Every{275, 200'000}});
                       },
                       511, 275, 200'000},
        ConversionCase{"tracking stop",
                       [](Session& s) { return s.watch_cameras(kCamera, Watch{camera_tracking::Stop{276}}); }, 511,
                       276, -1}));

TEST(SessionCameras, AskCamerasSendsDiscoveryThenPollsThenTrackingAsksInSequence) {
  Session session{SessionConfig{}};
  session.vehicles[{kCamera.link, kCamera.peer, kCamera.system}] = heard_at(0);
  session.cameras.heartbeat(kCamera, false, 0);
  session.cameras.heard(kCamera);
  session.cameras.information(kCamera, controllable_tracker());

  const auto effects = session.ask_cameras(kSecond);
  const std::vector<std::tuple<std::uint16_t, float, float>> expected = {
      {512, 269, 0},  // the camera's streams
      {512, 260, 0},  // its settings, card and capture status
      {512, 261, 0},
      {512, 262, 0},
      {512, 275, 0},  // its tracking state
  };
  EXPECT_EQ(commands(effects), expected);
  for (std::size_t i = 0; i < effects.size(); ++i) EXPECT_EQ(read(effects[i]).sequence, i + 1);

  // Nothing more is due a moment later.
  EXPECT_TRUE(session.ask_cameras(kSecond + 100'000).empty());
}

TEST(SessionCameras, AskCamerasOnlyReachesFreshAddresses) {
  struct Case {
    const char* name;
    bool vehicle;
    bool paused;
    std::uint64_t heard_us;
    bool asked;
  };
  const std::uint64_t now = 10 * kSecond;
  const Case cases[] = {
      {"heard lately", true, false, now - kSecond, true},
      {"heard just within the stale limit", true, false, now - 3 * kSecond, true},
      {"heard later than now", true, false, now + kSecond, true},
      {"stale", true, false, now - 3 * kSecond - 1, false},
      {"paused link", true, true, now, false},
      {"no vehicle", false, false, now, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session session{SessionConfig{}};
    if (c.vehicle) session.vehicles[{kCamera.link, kCamera.peer, kCamera.system}] = heard_at(c.heard_us);
    if (c.paused) session.route.paused_links.insert(kCamera.link);
    session.cameras.heartbeat(kCamera, false, 0);
    session.cameras.heard(kCamera);
    session.cameras.information(kCamera, controllable_tracker());
    EXPECT_EQ(session.ask_cameras(now).empty(), !c.asked);
    EXPECT_EQ(session.sequence(), c.asked ? 5 : 0);
  }
}

TEST(SessionCameras, PausedCameraIsAskedWithItsCountsKeptOnceResumed) {
  Session session{SessionConfig{}};
  const Address vehicle{kCamera.link, kCamera.peer, kCamera.system};
  session.vehicles[vehicle] = heard_at(0);
  session.cameras.heartbeat(kCamera, false, 0);
  EXPECT_EQ(commands(session.ask_cameras(0)), (std::vector<std::tuple<std::uint16_t, float, float>>{{512, 259, 0}}));
  session.route.paused_links.insert(kCamera.link);
  session.vehicles[vehicle].observation.heard_at_us = 20 * kSecond;
  EXPECT_TRUE(session.ask_cameras(20 * kSecond).empty());
  session.route.paused_links.clear();
  // The second information ask, not the first again.
  EXPECT_EQ(session.cameras.sources.at(kCamera).information_ask.attempts, 1);
  EXPECT_EQ(commands(session.ask_cameras(20 * kSecond)),
            (std::vector<std::tuple<std::uint16_t, float, float>>{{512, 259, 0}}));
  EXPECT_EQ(session.cameras.sources.at(kCamera).information_ask.attempts, 2);
}

TEST(SessionCameras, CameraStatesOfCamerasNoLongerKnownAreDropped) {
  Session session{SessionConfig{}};
  session.remembered.camera_controls = {{{"v-1", 1, 100}, 5}, {{"v-1", 1, 101}, 6}, {{"v-2", 1, 100}, 7}};
  session.keep_camera_states({{"v-1", 1, 100}, {"v-3", 1, 100}});
  EXPECT_EQ(session.remembered.camera_controls, (std::map<ReportKey, std::uint64_t>{{{"v-1", 1, 100}, 5}}));
  session.keep_camera_states({});
  EXPECT_TRUE(session.remembered.camera_controls.empty());
}

}  // namespace
}  // namespace tesmir_mavlink::session
