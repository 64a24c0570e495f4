#include <gtest/gtest.h>

#include <cstring>

#include "mavlink/decode.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

const Address where{"udp", "10.0.0.2:14550", 3};

// A frame the session built, read back: header and the payload with MAVLink
// 2's cut trailing zeros restored.
struct Seen {
  std::uint8_t sequence = 0, system = 0, component = 0;
  std::uint32_t id = 0;
  std::vector<std::uint8_t> payload;
};

Seen seen(const Effect& effect, const std::string& link = where.link, const std::string& peer = where.peer) {
  Seen out;
  const auto* send = std::get_if<Send>(&effect);
  EXPECT_NE(send, nullptr);
  if (!send) return out;
  EXPECT_EQ(send->link, link);
  EXPECT_EQ(send->peer, peer);
  EXPECT_EQ(decode::check(send->frame), decode::FrameCheck::Valid);
  const auto frame = decode::read_frame(send->frame);
  EXPECT_TRUE(frame);
  if (!frame) return out;
  EXPECT_EQ(frame->version, 2);
  out = {frame->sequence, frame->system_id, frame->component_id, frame->message_id,
         {frame->payload.begin(), frame->payload.end()}};
  out.payload.resize(255, 0);
  return out;
}

std::string id16(const std::vector<std::uint8_t>& payload, std::size_t at) {
  return decode::param_name(std::span<const std::uint8_t>(payload).subspan(at, 16));
}
std::int16_t i16(const std::vector<std::uint8_t>& payload, std::size_t at) {
  std::int16_t v;
  std::memcpy(&v, payload.data() + at, 2);
  return v;
}

// Only frames, no report; every FTP frame to (system, component).
void only_ftp_frames_to(const Effects& effects, std::uint8_t system, std::uint8_t component) {
  for (const auto& effect : effects) {
    auto frame = seen(effect);
    EXPECT_EQ(frame.id, 110u);
    EXPECT_EQ(frame.payload[1], system);
    EXPECT_EQ(frame.payload[2], component);
  }
}

// The reports after the frames: the frames, all FTP frames to (system,
// component), come first.
Effects reports_after_ftp_frames(const Effects& effects, std::uint8_t system, std::uint8_t component) {
  auto first_report = std::find_if(effects.begin(), effects.end(),
                                   [](const Effect& e) { return !std::holds_alternative<Send>(e); });
  only_ftp_frames_to(Effects(effects.begin(), first_report), system, component);
  Effects reports(first_report, effects.end());
  for (const auto& e : reports) EXPECT_FALSE(std::holds_alternative<Send>(e));
  return reports;
}

struct SessionCamera : ::testing::Test {
  Session session{SessionConfig{}};
  void SetUp() override {
    Vehicle v;
    v.observation.vehicle = "veh";
    v.observation.aliases = {"old"};
    v.component = 1;
    session.vehicles[where] = v;
    session.route.current_routes["veh"] = where;
  }
  camera_file::Key key(std::uint8_t component) const { return {where.link, where.peer, where.system, component}; }
};

TEST_F(SessionCamera, SettingsWithoutAnAddressSayWhyAndSendNothing) {
  auto effects = session.camera_settings("nobody", 100, std::nullopt, 0);
  EXPECT_EQ(effects, (Effects{CameraSettingsSaid{"nobody", 100, {}, "This vehicle has no address in this session.",
                                                 true}}));
  EXPECT_EQ(session.sequence(), 0);
  EXPECT_FALSE(session.camera_params.waiting());
}

TEST_F(SessionCamera, SettingsListAllWithoutNamesAndReadTheNamedOnes) {
  auto effects = session.camera_settings("old", 100, std::nullopt, 0);  // an earlier id finds the vehicle
  ASSERT_EQ(effects.size(), 1u);
  auto list = seen(effects[0]);
  EXPECT_EQ(list.id, 321u);  // PARAM_EXT_REQUEST_LIST
  EXPECT_EQ(list.sequence, 1);
  EXPECT_EQ(list.system, 255);
  EXPECT_EQ(list.component, 190);
  EXPECT_EQ(list.payload[0], 3);    // target system
  EXPECT_EQ(list.payload[1], 100);  // target component
  const camera_params::Camera camera{where.link, where.peer, where.system, 100};
  EXPECT_EQ(session.camera_params.find(camera)->listing, camera_params::Listing::Asked);

  effects = session.camera_settings("veh", 101, std::vector<std::string>{"ISO", "", "WB_MODE"}, 0);
  ASSERT_EQ(effects.size(), 2u);
  const std::vector<std::string> names{"ISO", "WB_MODE"};
  for (std::size_t i = 0; i < 2; ++i) {
    auto read = seen(effects[i]);
    EXPECT_EQ(read.id, 320u);  // PARAM_EXT_REQUEST_READ
    EXPECT_EQ(read.sequence, 2 + i);
    // Wire order: param_index, target system, target component, param_id.
    EXPECT_EQ(i16(read.payload, 0), -1);
    EXPECT_EQ(read.payload[2], 3);
    EXPECT_EQ(read.payload[3], 101);
    EXPECT_EQ(id16(read.payload, 4), names[i]);
  }
  const auto* one = session.camera_params.find({where.link, where.peer, where.system, 101});
  EXPECT_EQ(one->listing, camera_params::Listing::Idle);
  EXPECT_EQ(one->asks.size(), 2u);
}

TEST_F(SessionCamera, ParamSendByIndexAndWrite) {
  const camera_params::Camera camera{"tcp", "", 9, 100};
  auto by_index = seen(session.camera_param_send(camera, camera_params::request::ReadIndex{300}), "tcp", "");
  EXPECT_EQ(by_index.id, 320u);
  EXPECT_EQ(i16(by_index.payload, 0), 300);
  EXPECT_EQ(by_index.payload[2], 9);
  EXPECT_EQ(by_index.payload[3], 100);
  EXPECT_EQ(id16(by_index.payload, 4), "");

  auto write =
      seen(session.camera_param_send(camera, camera_params::request::Set{"EXPOSURE", camera_params::Value{-0.5}}),
           "tcp", "");
  EXPECT_EQ(write.id, 323u);  // PARAM_EXT_SET
  EXPECT_EQ(write.sequence, 2);
  EXPECT_EQ(id16(write.payload, 2), "EXPOSURE");
  EXPECT_EQ(camera_params::Value::read(write.payload[146], std::span(write.payload).subspan(18, 128)),
            camera_params::Value{-0.5});
  EXPECT_EQ(write.payload[146], 10);  // REAL64
}

TEST_F(SessionCamera, DefinitionRefusals) {
  const auto no_address = Effects{CameraDefinitionRead{"nobody", 100, std::unexpected(std::string(
                                                                          "This vehicle has no address in this session."))}};
  EXPECT_EQ(session.camera_definition("nobody", 100, std::nullopt, "/c.xml", 0), no_address);
  // A route to an address where no record is kept.
  session.route.current_routes["ghost"] = {"udp", "elsewhere", 3};
  EXPECT_EQ(session.camera_definition("ghost", 100, std::nullopt, "/c.xml", 0),
            (Effects{CameraDefinitionRead{"ghost", 100, std::unexpected(std::string(
                                                           "This vehicle has no address in this session."))}}));

  only_ftp_frames_to(session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0), 3, 100);
  // The same serving component again, for another camera: refused, the running read untouched.
  EXPECT_EQ(session.camera_definition("veh", 101, std::uint8_t{100}, "/d.xml", 5),
            (Effects{CameraDefinitionRead{"veh", 101, std::unexpected(std::string(
                                                          "Another definition file is being read from the same "
                                                          "component."))}}));
  EXPECT_EQ(session.camera_files.find(key(100))->camera, 100);
  EXPECT_EQ(session.camera_files.find(key(100))->started_us, 0u);
  // Once the first read ends, the component serves again.
  session.camera_file_event(key(100), {std::string(camera_file::kPurpose), files::Finished{}}, 1);
  only_ftp_frames_to(session.camera_definition("veh", 101, std::uint8_t{100}, "/d.xml", 5), 3, 100);
}

TEST_F(SessionCamera, DefinitionFromTheAutopilotIsSharedAnyOtherIsDedicated) {
  only_ftp_frames_to(session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0), 3, 100);
  ASSERT_NE(session.camera_files.find(key(100)), nullptr);
  EXPECT_TRUE(session.camera_files.find(key(100))->client.has_value());

  // The autopilot serves camera 101's file: its own client, talking to the autopilot.
  only_ftp_frames_to(session.camera_definition("veh", 101, std::uint8_t{1}, "/d.xml", 0), 3, 1);
  const auto* shared = session.camera_files.find(key(1));
  ASSERT_NE(shared, nullptr);
  EXPECT_FALSE(shared->client.has_value());
  EXPECT_EQ(shared->camera, 101);
  // Events of the vehicle's client for that purpose end it, for camera 101.
  session.camera_file_event(key(1), {std::string(camera_file::kPurpose), files::Data{{'<', 'x'}}}, 1);
  EXPECT_EQ(session.camera_file_event(key(1), {std::string(camera_file::kPurpose), files::Finished{}}, 2),
            (Effects{CameraDefinitionRead{"veh", 101, Bytes{'<', 'x'}}}));
}

TEST_F(SessionCamera, FileOutputSendsFramesBeforeReportsAndCutsLongData) {
  session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0);
  files::Output output;
  transfers::FtpRequest long_one{std::vector<std::uint8_t>(300, 0xAB), 0x01020304, 0x0506, 7, 15, 250};
  transfers::FtpRequest short_one{{'/', 'c'}, 0, 9, 7, 4, 2};
  output.requests = {long_one, short_one};
  output.events = {{std::string(camera_file::kPurpose), files::Data{{'a'}}},
                   {std::string(camera_file::kPurpose), files::Finished{}}};
  session.next_sequence();  // the counter is the session's, shared with every frame
  const std::uint8_t before = session.sequence();
  auto effects = session.camera_file_output(key(100), output, 10);
  ASSERT_EQ(effects.size(), 3u);
  auto first = seen(effects[0]);
  EXPECT_EQ(first.id, 110u);  // FILE_TRANSFER_PROTOCOL
  EXPECT_EQ(first.sequence, before + 1);
  EXPECT_EQ(first.system, 255);
  EXPECT_EQ(first.component, 190);
  EXPECT_EQ(first.payload[0], 0);    // target network
  EXPECT_EQ(first.payload[1], 3);    // target system
  EXPECT_EQ(first.payload[2], 100);  // target component
  const std::vector<std::uint8_t> head{0x06, 0x05, 7, 15, 250, 0, 0, 0, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(std::vector<std::uint8_t>(first.payload.begin() + 3, first.payload.begin() + 15), head);
  EXPECT_EQ(std::count(first.payload.begin() + 15, first.payload.end(), 0xAB), 239);
  auto second = seen(effects[1]);
  EXPECT_EQ(second.sequence, before + 2);
  EXPECT_EQ(second.payload[3 + 12], '/');
  EXPECT_EQ(second.payload[3 + 4], 2);  // the request's own size
  EXPECT_EQ(effects[2], (Effect{CameraDefinitionRead{"veh", 100, Bytes{'a'}}}));
  EXPECT_EQ(session.camera_files.find(key(100)), nullptr);
}

TEST_F(SessionCamera, EventsOfAnEndedReadAreDropped) {
  EXPECT_TRUE(session.camera_file_event(key(100), {std::string(camera_file::kPurpose), files::Finished{}}, 0).empty());
  session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0);
  EXPECT_EQ(session.camera_file_event(key(100), {std::string(camera_file::kPurpose), files::Failed{true, ""}}, 1),
            (Effects{CameraDefinitionRead{"veh", 100, std::unexpected(std::string("The camera did not answer."))}}));
  EXPECT_TRUE(session.camera_file_event(key(100), {std::string(camera_file::kPurpose), files::Finished{}}, 2).empty());
}

TEST_F(SessionCamera, TooLargeFileStopsTheRead) {
  session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0);
  const files::Event big{std::string(camera_file::kPurpose), files::Data{Bytes(camera_file::kMostBytes + 1, 1)}};
  EXPECT_EQ(reports_after_ftp_frames(session.camera_file_event(key(100), big, 1), 3, 100),
            (Effects{CameraDefinitionRead{
                "veh", 100,
                std::unexpected(std::string(
                    "The file is larger than 1 MB, the most Tesmir reads for a camera's definition."))}}));
  EXPECT_EQ(session.camera_files.find(key(100)), nullptr);
}

TEST_F(SessionCamera, StoppedReadReportsItsReasonWhileTheVehicleIsKept) {
  session.camera_definition("veh", 100, std::uint8_t{1}, "/c.xml", 0);  // shared
  EXPECT_EQ(reports_after_ftp_frames(
                session.camera_file_stopped(key(1), 100, "The file took longer than a minute to read.", 60'000'001),
                3, 1),
            (Effects{CameraDefinitionRead{"veh", 100,
                                          std::unexpected(std::string("The file took longer than a minute to read."))}}));
  EXPECT_EQ(session.camera_files.find(key(1)), nullptr);

  session.camera_definition("veh", 100, std::nullopt, "/c.xml", 0);  // dedicated
  session.vehicles.clear();
  EXPECT_TRUE(reports_after_ftp_frames(session.camera_file_stopped(key(100), 100, "stop", 1), 3, 100).empty());
  EXPECT_EQ(session.camera_files.find(key(100)), nullptr);
}

TEST_F(SessionCamera, WithdrawnCommandWasNeverSent) {
  EXPECT_EQ(Session::withdrawn("cmd-7", "this is not a camera's setting"),
            (Effect{CommandResult{"cmd-7", Withdrawn{"this is not a camera's setting"}, 0}}));
}

TEST_F(SessionCamera, ToldSettingsAndWrites) {
  using namespace camera_params;
  const Camera camera{where.link, where.peer, where.system, 100};
  const std::vector<Setting> values{{"ISO", Value{std::uint32_t{100}}}};
  EXPECT_EQ(session.camera_told(told::Settings{camera, values, Ended{"The camera did not answer."}}),
            (Effect{CameraSettingsSaid{"veh", 100, values, "The camera did not answer.", true}}));
  EXPECT_EQ(session.camera_told(told::Settings{camera, values, Ended{}}),
            (Effect{CameraSettingsSaid{"veh", 100, values, std::nullopt, true}}));
  EXPECT_EQ(session.camera_told(told::Settings{camera, values, std::nullopt}),
            (Effect{CameraSettingsSaid{"veh", 100, values, std::nullopt, false}}));
  EXPECT_EQ(session.camera_told(told::Settings{Camera{"udp", "gone", 3, 100}, values, Ended{}}), std::nullopt);

  EXPECT_EQ(session.camera_told(told::Set{"c1", "ISO", camera_params::Accepted{}, 1}),
            (Effect{CommandResult{"c1", session::Accepted{}, 1}}));
  EXPECT_EQ(session.camera_told(told::Set{"c2", "ISO", camera_params::NoAnswer{}, 3}),
            (Effect{CommandResult{"c2", session::NoAnswer{}, 3}}));
  EXPECT_EQ(session.camera_told(told::Set{"c3", "ISO", camera_params::Refused{"The camera said: Failed."}, 2}),
            (Effect{CommandResult{"c3", session::Refused{"The camera said: Failed."}, 2}}));
  EXPECT_EQ(session.camera_told(told::Working{"c4", "ISO"}), (Effect{CommandProgress{"c4", 0, false}}));
}

}  // namespace
}  // namespace tesmir_mavlink::session
