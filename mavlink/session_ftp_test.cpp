#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "mavlink/decode.hpp"
#include "mavlink/ftp_fake_test_util.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {
namespace {

using files::opcode::OpenFileRO;
using files::opcode::ResetSessions;
using files::opcode::TerminateSession;
using transfers::Param;

const Address kAddress{"udp", "10.0.0.2:14550", 3};
constexpr std::string_view kMetadata = "tesmir:px4-metadata";

Session make(std::string autopilot = "Ardupilotmega") {
  Session session{SessionConfig{}};
  Vehicle v;
  v.observation.vehicle = "veh";
  v.component = 7;
  v.autopilot = std::move(autopilot);
  session.vehicles[kAddress] = v;
  session.route.current_routes["veh"] = kAddress;
  return session;
}

Vehicle& vehicle(Session& s) { return s.vehicles.at(kAddress); }

std::vector<const Send*> sends(const Effects& effects) {
  std::vector<const Send*> out;
  for (const auto& e : effects)
    if (const auto* s = std::get_if<Send>(&e)) out.push_back(s);
  return out;
}

Effects reports(const Effects& effects) {
  Effects out;
  for (const auto& e : effects)
    if (!std::holds_alternative<Send>(e)) out.push_back(e);
  return out;
}

template <class T>
T decoded(const Send& send) {
  auto d = decode::decode(send.frame);
  EXPECT_TRUE(d);
  if (!d) return {};
  const auto* m = std::get_if<T>(&d->message);
  EXPECT_TRUE(m) << "another message";
  return m ? *m : T{};
}

std::optional<files::FtpRequest> ftp_request(const Send& send) {
  auto d = decode::decode(send.frame);
  if (!d) return std::nullopt;
  const auto* m = std::get_if<decode::FileTransfer>(&d->message);
  if (!m) return std::nullopt;
  auto r = files::reply_from_payload(m->payload);
  if (!r) return std::nullopt;
  return files::FtpRequest{r->data, r->offset, r->seq, r->session, r->opcode, r->size};
}

std::vector<std::uint8_t> ftp_opcodes(const Effects& effects) {
  std::vector<std::uint8_t> out;
  for (const auto* s : sends(effects))
    if (auto r = ftp_request(*s)) out.push_back(r->opcode);
  return out;
}

// Answers every FTP frame the session sends with the fake vehicle and feeds
// the replies back through the vehicle's client and `ftp_output`; gives all
// effects in order.
Effects converse(Session& session, testing::FakeFtpVehicle& fake, Effects effects, std::uint64_t now) {
  for (std::size_t i = 0; i < effects.size() && i < 100000; ++i) {
    const auto* send = std::get_if<Send>(&effects[i]);
    if (!send) continue;
    auto request = ftp_request(*send);
    if (!request) continue;
    for (const auto& reply : fake.handle(*request)) {
      auto output = vehicle(session).ftp.answer(reply, now, now);
      auto more = session.ftp_output(kAddress, std::move(output), now);
      effects.insert(effects.end(), more.begin(), more.end());
    }
  }
  return effects;
}

TEST(SessionFtp, FramesComeFirstAndCarryTheGroundHeader) {
  auto session = make();
  session.next_sequence();  // the counter is shared: the next frame carries 2
  files::Output output;
  output.events.push_back({"engine-1", files::Finished{}});
  output.requests.push_back({{'/', 'a'}, 0x01020304, 513, 9, OpenFileRO, 2});
  output.events.push_back({"engine-2", files::Failed{false, "no", false}});
  output.requests.push_back({{}, 0, 514, 0, ResetSessions, 0});
  auto effects = session.ftp_output(kAddress, output, 0);
  ASSERT_EQ(effects.size(), 4u);
  ASSERT_EQ(sends(effects).size(), 2u);
  EXPECT_TRUE(std::holds_alternative<Send>(effects[0]));
  EXPECT_TRUE(std::holds_alternative<Send>(effects[1]));
  EXPECT_EQ(effects[2], Effect(FileReported{"veh", output.events[0]}));
  EXPECT_EQ(effects[3], Effect(FileReported{"veh", output.events[1]}));
  for (int i = 0; i < 2; ++i) {
    const auto& send = std::get<Send>(effects[i]);
    EXPECT_EQ(send.link, kAddress.link);
    EXPECT_EQ(send.peer, kAddress.peer);
    auto frame = decode::read_frame(send.frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->system_id, 255);
    EXPECT_EQ(frame->component_id, 190);
    EXPECT_EQ(frame->sequence, 2 + i);
    auto ftp = decoded<decode::FileTransfer>(send);
    EXPECT_EQ(ftp.target_system, 3);
    EXPECT_EQ(ftp.target_component, 7);  // the vehicle's own component
    EXPECT_EQ(ftp_request(send), output.requests[i]);
  }
}

TEST(SessionFtp, NothingForAVehicleNoLongerKept) {
  auto session = make();
  files::Output output;
  output.requests.push_back({{}, 0, 1, 0, ResetSessions, 0});
  output.events.push_back({"x", files::Finished{}});
  EXPECT_TRUE(session.ftp_output({"udp", "other", 3}, output, 0).empty());
  EXPECT_TRUE(session.cancel_file("nobody", "x", 0).empty());
  EXPECT_EQ(session.sequence(), 0);
}

TEST(SessionFtp, EventsGoByPurpose) {
  auto session = make();
  files::Output output;
  output.events.push_back({"tesmir:camera-definition", files::Finished{}});  // to the camera definition reads
  output.events.push_back({"tesmir:camera", files::Opened{5}});
  auto effects = session.ftp_output(kAddress, output, 0);
  EXPECT_EQ(effects, (Effects{FileReported{"veh", {"tesmir:camera", files::Opened{5}}}}));
}

TEST(SessionFtp, MetadataEndsRecordTheOutcome) {
  struct Case {
    files::Event end;
    std::expected<Bytes, std::string> recorded;
  };
  const std::string tag(kMetadata);
  for (const auto& c : {Case{{tag, files::Finished{}}, Bytes{1, 2, 3}},
                        Case{{tag, files::Failed{true, "", false}}, std::unexpected(std::string("the vehicle did not answer"))},
                        Case{{tag, files::Failed{false, "there is no such file or folder", false}},
                             std::unexpected(std::string("there is no such file or folder"))}}) {
    auto session = make();
    files::Output output;
    output.events.push_back({tag, files::Data{{1, 2}, 0}});
    output.events.push_back({tag, files::Data{{3}, 2}});
    output.events.push_back(c.end);
    EXPECT_TRUE(session.ftp_output(kAddress, output, 0).empty());
    EXPECT_EQ(vehicle(session).metadata.last(), c.recorded);
    EXPECT_TRUE(vehicle(session).metadata_buffer.empty());
  }
}

TEST(SessionFtp, MetadataOverSixteenMebibytesIsCancelledBeforeTheNextFileIsAsked) {
  testing::FakeFtpVehicle fake;
  fake.files["/general.json"] = Bytes(5000, 'x');
  auto session = make("Px4");
  ASSERT_TRUE(vehicle(session).metadata.read("mftp://[;comp=1]/general.json"));
  // The read starts and its session opens; the first bytes arrive.
  auto started = session.metadata_next(kAddress, true, 0);
  ASSERT_EQ(ftp_opcodes(started), (std::vector<std::uint8_t>{ResetSessions}));
  for (int i = 0; i < 2; ++i) {
    auto request = ftp_request(*sends(started).back());
    auto reply = fake.handle(*request).at(0);
    started = session.ftp_output(kAddress, vehicle(session).ftp.answer(reply, 0, 0), 0);
  }
  ASSERT_EQ(ftp_opcodes(started).back(), files::opcode::BurstReadFile);
  ASSERT_TRUE(vehicle(session).metadata.read("mftp:///params.json"));

  // Exactly the limit is taken.
  files::Output output;
  output.events.push_back({std::string(kMetadata), files::Data{Bytes(16'777'215, 0), 0}});
  output.events.push_back({std::string(kMetadata), files::Data{Bytes(1, 0), 16'777'215}});
  EXPECT_TRUE(session.ftp_output(kAddress, output, 0).empty());
  EXPECT_EQ(vehicle(session).metadata_buffer.size(), 16'777'216u);
  EXPECT_TRUE(vehicle(session).ftp.has_work());

  // One byte more cancels the read: its session is closed first, then the next file is asked for.
  files::Output more;
  more.events.push_back({std::string(kMetadata), files::Data{Bytes(1, 0), 16'777'216}});
  auto effects = session.ftp_output(kAddress, more, 0);
  EXPECT_EQ(vehicle(session).metadata.last(), (std::expected<Bytes, std::string>(std::unexpected("they are too large"))));
  EXPECT_EQ(ftp_opcodes(effects), (std::vector<std::uint8_t>{TerminateSession, OpenFileRO}));
  auto open = ftp_request(*sends(effects).back());
  EXPECT_EQ(std::string(open->data.begin(), open->data.end()), "/params.json");
  EXPECT_TRUE(vehicle(session).metadata_buffer.empty());
}

TEST(SessionFtp, TheEndOfAMetadataFileCancelledForItsSizeIsNotTakenAsItsOutcome) {
  auto session = make("Px4");
  ASSERT_TRUE(vehicle(session).metadata.read("mftp:///params.json"));
  vehicle(session).metadata_buffer = Bytes(16'777'216, 0);
  // The last bytes and the end of the read arrive in one output.
  files::Output output;
  output.events.push_back({std::string(kMetadata), files::Data{Bytes(1, 0), 16'777'216}});
  output.events.push_back({std::string(kMetadata), files::Finished{}});
  auto effects = session.ftp_output(kAddress, output, 0);
  EXPECT_EQ(vehicle(session).metadata.last(), (std::expected<Bytes, std::string>(std::unexpected("they are too large"))));
  // The next file is asked for once; nothing of the dropped file is kept for it.
  EXPECT_EQ(ftp_opcodes(effects), (std::vector<std::uint8_t>{ResetSessions}));
  EXPECT_TRUE(vehicle(session).metadata_buffer.empty());
}

TEST(SessionFtp, ParametersDownloadedAsAFile) {
  for (const std::string autopilot : {"Ardupilotmega", "Px4"}) {
    auto session = make(autopilot);
    testing::FakeFtpVehicle fake;
    fake.parameters = {{"RC1_MIN", 1000, 4}, {"ACRO_P", 4.5f, 9}};
    auto effects = converse(session, fake, session.ftp_output(kAddress, vehicle(session).ftp.parameters(0), 0), 0);
    std::vector<Param> params = {{"ACRO_P", 4.5f, 9}, {"RC1_MIN", 1000, 4}};
    EXPECT_EQ(reports(effects),
              (Effects{ParametersDownloaded{"veh", DownloadedParams{params, {{"ACRO_P", 4.5f}, {"RC1_MIN", 1000}}}}}));
    EXPECT_EQ(vehicle(session).param_batching, autopilot != "Px4");
    EXPECT_TRUE(vehicle(session).rc.complete);
    EXPECT_EQ(vehicle(session).rc.parameters.size(), 1u);
  }
}

TEST(SessionFtp, AFailedParameterFileFallsBackToTheParameterProtocol) {
  auto session = make();
  files::Output output;
  output.events.push_back({"", files::ParamsDownloaded{std::unexpected(std::string("there is no such file or folder"))}});
  auto effects = session.ftp_output(kAddress, output, 0);
  ASSERT_EQ(effects.size(), 1u);
  auto list = decoded<decode::ParamRequestList>(std::get<Send>(effects[0]));
  (void)list;
  EXPECT_TRUE(vehicle(session).param_download);
  EXPECT_FALSE(vehicle(session).param_batching);
}

TEST(SessionParameters, SetsAreBatchedOnePerName) {
  auto session = make();
  vehicle(session).param_batching = true;
  EXPECT_TRUE(session.set_parameter("veh", "r1", {"A", 1, 9}, 0).empty());
  EXPECT_TRUE(session.set_parameter("veh", "r2", {"B", 2, 9}, 0).empty());
  EXPECT_TRUE(session.set_parameter("veh", "r3", {"A", 3, 9}, 0).empty());
  EXPECT_EQ(vehicle(session).param_batch,
            (std::vector<std::pair<std::string, Param>>{{"r2", {"B", 2, 9}}, {"r3", {"A", 3, 9}}}));
  EXPECT_EQ(session.set_parameter("gone", "r4", {"A", 1, 9}, 0),
            (Effects{ParameterWritten{ParamWriteFailed{0, "this vehicle has no address in this session"}, "A", 0,
                                      "gone"}}));
}

TEST(SessionParameters, PX4WritesEverySetAtOnceEvenAfterAFileDownload) {
  auto session = make("PX4");
  files::Output output;
  output.events.push_back({"", files::ParamsDownloaded{std::vector<Param>{{"A", 1, 9}}}});
  session.ftp_output(kAddress, output, 0);
  auto effects = session.set_parameter("veh", "r1", {"A", 2, 9}, 0);
  ASSERT_EQ(sends(effects).size(), 1u);
  EXPECT_EQ(decoded<decode::ParamSet>(*sends(effects)[0]).param_id, "A");
  EXPECT_TRUE(vehicle(session).param_batch.empty());
}

TEST(SessionParameters, BatchOfSevenGoesByMessageEightAsAFile) {
  for (std::size_t n : {7u, 8u}) {
    for (bool batching : {true, false}) {
      auto session = make();
      for (std::size_t i = 0; i < n; ++i)
        vehicle(session).param_batch.emplace_back("r" + std::to_string(i), Param{"P" + std::to_string(i), 1, 9});
      vehicle(session).param_batching = batching;
      auto effects = session.batch_step(0);
      EXPECT_TRUE(vehicle(session).param_batch.empty());
      if (n == 8 && batching) {
        EXPECT_EQ(ftp_opcodes(effects), (std::vector<std::uint8_t>{ResetSessions}));
        EXPECT_TRUE(vehicle(session).param_writes.empty());
        EXPECT_TRUE(vehicle(session).ftp.has_work());
      } else {
        ASSERT_EQ(effects.size(), n);
        for (std::size_t i = 0; i < n; ++i)
          EXPECT_EQ(decoded<decode::ParamSet>(std::get<Send>(effects[i])).param_id, "P" + std::to_string(i));
        EXPECT_EQ(vehicle(session).param_writes.size(), n);
      }
    }
  }
}

TEST(SessionParameters, BatchWrittenAsAFileAndReadBack) {
  auto session = make();
  testing::FakeFtpVehicle fake;
  fake.parameters = {{"ACRO_P", 1, 9}, {"ACRO_R", 2, 9}, {"BRD", 0, 2}, {"NANP", 0, 9}, {"W1", 0, 9},
                     {"W2", 0, 9},     {"W3", 0, 9}};
  vehicle(session).param_batching = true;
  for (auto [request, param] : std::vector<std::pair<std::string, Param>>{{"r1", {"ACRO_P", 5, 9}},
                                                                          {"r2", {"NOPE", 1, 9}},
                                                                          {"r3", {"BRD", 1.5f, 2}},
                                                                          {"r4", {"NANP", NAN, 9}},
                                                                          {"r5", {"ACRO_R", 6, 9}},
                                                                          {"r6", {"W1", 1, 9}},
                                                                          {"r7", {"W2", 1, 9}},
                                                                          {"r8", {"W3", 1, 9}}})
    session.set_parameter("veh", request, param, 0);
  auto effects = converse(session, fake, session.batch_step(0), 0);
  // The file carried every write; the vehicle took those it has.
  EXPECT_EQ(fake.parameters[0].value, 5);
  EXPECT_EQ(fake.parameters[2].value, 1);  // 1.5 in an INT8 parameter reads back as 1

  auto after = std::find_if(effects.begin(), effects.end(), [](const Effect& e) { return !std::holds_alternative<Send>(e); });
  const Effects tail(after, effects.end());
  ASSERT_EQ(tail.size(), 9u);
  EXPECT_EQ(tail[0], Effect(ParameterWritten{ParamWriteOk{"veh", 5, 9}, "ACRO_P", 1, "veh"}));
  EXPECT_EQ(tail[1], Effect(ParameterWritten{ParamWriteFailed{0, "the vehicle has no parameter NOPE"}, "NOPE", 0, "veh"}));
  EXPECT_EQ(tail[2], Effect(ParameterWritten{ParamWriteOk{"veh", 6, 9}, "ACRO_R", 1, "veh"}));
  EXPECT_TRUE(std::holds_alternative<ParametersDownloaded>(tail[6]));
  // The mismatched values (the rounded INT8 and the NaN) are written again by message.
  ASSERT_TRUE(std::holds_alternative<Send>(tail[7]));
  EXPECT_EQ(decoded<decode::ParamSet>(std::get<Send>(tail[7])).param_id, "BRD");
  EXPECT_EQ(decoded<decode::ParamSet>(std::get<Send>(tail[8])).param_id, "NANP");
  ASSERT_EQ(vehicle(session).param_writes.size(), 2u);
  EXPECT_EQ(vehicle(session).param_writes[0].request, "r3");
  EXPECT_TRUE(vehicle(session).param_batching);
}

TEST(SessionParameters, AFileThatCannotBeReadBackStopsBatching) {
  auto session = make();
  vehicle(session).param_batching = true;
  files::Output output;
  output.events.push_back({"", files::BatchWritten{{{"r1", {"A", 1, 9}}, {"r2", {"B", 2, 9}}},
                                                   std::unexpected(std::string("the vehicle did not answer"))}});
  auto effects = session.ftp_output(kAddress, output, 0);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(decoded<decode::ParamSet>(std::get<Send>(effects[0])).param_id, "A");
  EXPECT_EQ(decoded<decode::ParamSet>(std::get<Send>(effects[1])).param_id, "B");
  EXPECT_FALSE(vehicle(session).param_batching);
  EXPECT_EQ(sends(session.set_parameter("veh", "r3", {"C", 1, 9}, 0)).size(), 1u);
}

TEST(SessionParameters, WriteByMessageKeepsOnePendingWritePerName) {
  auto session = make();
  auto first = session.write_by_message(kAddress, "r1", {"A", 1, 9}, 10);
  auto second = session.write_by_message(kAddress, "r2", {"A", 2, 9}, 20);
  EXPECT_EQ(sends(first).size(), 1u);
  EXPECT_EQ(sends(second).size(), 1u);
  EXPECT_EQ(vehicle(session).param_writes, (std::vector<PendingTransfer>{{"r2", {"A", 2, 9}, 20, 1}}));
  auto set = decoded<decode::ParamSet>(*sends(second)[0]);
  EXPECT_EQ(set.target_system, 3);
  EXPECT_EQ(set.param_value, 2);
  EXPECT_TRUE(session.write_by_message({"x", "y", 1}, "r3", {"A", 2, 9}, 20).empty());
}

TEST(SessionParameters, IntegersGoBytewiseToPX4) {
  struct Case {
    std::string autopilot;
    Param param;
    std::uint32_t bits;
    std::uint8_t type;
  };
  const auto bits_of = [](float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, 4);
    return b;
  };
  for (const auto& c : {Case{"px4", {"I", 3e9f, 6}, 2147483647u, 6}, Case{"px4", {"U", 300, 1}, 255u, 1},
                        Case{"px4", {"S", -2, 4}, 0xFFFEu, 4}, Case{"px4", {"N", NAN, 5}, 0u, 5},
                        Case{"px4", {"F", 1.5f, 9}, bits_of(1.5f), 9},
                        Case{"Ardupilotmega", {"I", 3e9f, 6}, bits_of(3e9f), 6},
                        Case{"Ardupilotmega", {"T", 1, 0}, bits_of(1), 1}}) {
    auto session = make(c.autopilot);
    auto effects = session.write_by_message(kAddress, "r", c.param, 0);
    auto set = decoded<decode::ParamSet>(std::get<Send>(effects.at(0)));
    EXPECT_EQ(bits_of(set.param_value), c.bits) << c.param.name;
    EXPECT_EQ(set.param_type, c.type) << c.param.name;
  }
}

TEST(SessionUpload, StepsSendAndEndTheUpload) {
  auto session = make();
  vehicle(session).mission_upload = transfers::MissionUpload{5'000'000'000ull, 7, transfers::MissionPart::Fence};
  transfers::Step<std::monostate> send =
      transfers::step::Send{{transfers::out::MissionCount{1, 7}, transfers::out::MissionAck{20, 9}}};
  auto effects = session.upload_step(kAddress, send, 0);
  ASSERT_EQ(effects.size(), 3u);
  auto count = decoded<decode::MissionCount>(std::get<Send>(effects[0]));
  EXPECT_EQ(count.count, 7);
  EXPECT_EQ(count.mission_type, 1);
  auto ack = decoded<decode::MissionAck>(std::get<Send>(effects[1]));
  EXPECT_EQ(ack.type, 1);          // results from 16 on become a plain error
  EXPECT_EQ(ack.mission_type, 0);  // an unknown mission type becomes the mission
  EXPECT_EQ(effects[2], Effect(TransferProgress{"veh", true, 7, 4294967295u, 2, 0, transfers::MissionPart::Fence}));
  EXPECT_TRUE(session.upload_step(kAddress, transfers::step::Send{}, 0).empty());

  EXPECT_EQ(session.upload_step(kAddress, transfers::step::Silent{}, 0),
            (Effects{MissionUploaded{"veh", std::unexpected(std::string("the vehicle did not answer"))}}));
  EXPECT_FALSE(vehicle(session).mission_upload);
  EXPECT_TRUE(session.upload_step(kAddress, transfers::step::Done<std::monostate>{}, 0).empty());  // none pending
  vehicle(session).mission_upload = transfers::MissionUpload{};
  EXPECT_EQ(session.upload_step(kAddress, transfers::step::Failed{"refused"}, 0),
            (Effects{MissionUploaded{"veh", std::unexpected(std::string("refused"))}}));
  EXPECT_TRUE(session.upload_step({"x", "y", 1}, transfers::step::Silent{}, 0).empty());
}

TEST(SessionFtp, CancelFileClosesTheOperationOnTheVehicle) {
  auto session = make();
  testing::FakeFtpVehicle fake;
  fake.files["/a"] = Bytes(10, 1);
  auto start = session.ftp_output(kAddress, vehicle(session).ftp.file("engine", "/a", 0), 0);
  auto request = ftp_request(*sends(start)[0]);
  auto reply = fake.handle(*request).at(0);
  auto opened = session.ftp_output(kAddress, vehicle(session).ftp.answer(reply, 0, 0), 0);
  reply = fake.handle(*ftp_request(*sends(opened)[0])).at(0);
  session.ftp_output(kAddress, vehicle(session).ftp.answer(reply, 0, 0), 0);  // opened; reading
  auto effects = session.cancel_file("veh", "engine", 0);
  EXPECT_EQ(ftp_opcodes(effects), (std::vector<std::uint8_t>{TerminateSession}));
  EXPECT_EQ(reports(effects), Effects{});
  EXPECT_FALSE(vehicle(session).ftp.has_work());
}

}  // namespace
}  // namespace tesmir_mavlink::session
