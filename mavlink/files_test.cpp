#include "mavlink/files.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "mavlink/ftp_fake_test_util.hpp"

namespace tesmir_mavlink::files {
namespace {

using testing::FakeFtpVehicle;
using testing::pump;

Bytes counting(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return b;
}

std::vector<std::uint8_t> opcodes(const std::vector<FtpRequest>& requests) {
  std::vector<std::uint8_t> out;
  for (const auto& r : requests) out.push_back(r.opcode);
  return out;
}

// The bytes of the Data events, checked to arrive in file order, each once.
Bytes joined(const std::vector<Event>& events, std::uint64_t start = 0) {
  Bytes out;
  for (const auto& e : events)
    if (const auto* d = std::get_if<Data>(&e.kind)) {
      EXPECT_EQ(d->offset, start + out.size());
      out.insert(out.end(), d->bytes.begin(), d->bytes.end());
    }
  return out;
}

Reply ack_to(const FtpRequest& r, Bytes data = {}, std::uint8_t session = 0) {
  Reply reply;
  reply.size = static_cast<std::uint8_t>(data.size());
  reply.data = std::move(data);
  reply.offset = r.offset;
  reply.seq = static_cast<std::uint16_t>(r.seq + 1);
  reply.session = session;
  reply.opcode = opcode::Ack;
  reply.req_opcode = r.opcode;
  return reply;
}

Reply nak_to(const FtpRequest& r, Bytes data) {
  auto reply = ack_to(r, std::move(data), r.session);
  reply.opcode = opcode::Nak;
  return reply;
}

TEST(FtpClient, ReadsAFileInBurstsAndClosesItsSession) {
  FakeFtpVehicle vehicle;
  vehicle.files["/fs/log.bin"] = counting(2000);
  FtpClient client;
  auto first = client.file("mine", "/fs/log.bin", 10);
  ASSERT_EQ(opcodes(first.requests), (std::vector<std::uint8_t>{opcode::ResetSessions}));
  EXPECT_TRUE(client.has_work());
  auto events = pump(client, vehicle, first, 10);
  EXPECT_EQ(joined(events), counting(2000));
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), (Event{"mine", Opened{2000}}));
  EXPECT_EQ(events.back(), (Event{"mine", Finished{}}));
  EXPECT_FALSE(client.has_work());
  // Reset, open, bursts (never one request per packet), and the closing terminate.
  const auto ops = opcodes(vehicle.seen);
  EXPECT_EQ(ops.front(), opcode::ResetSessions);
  EXPECT_EQ(ops[1], opcode::OpenFileRO);
  EXPECT_EQ(ops.back(), opcode::TerminateSession);
  EXPECT_EQ(vehicle.seen.back().session, 41);  // the vehicle's session id, from its answer
  EXPECT_LT(std::count(ops.begin(), ops.end(), opcode::BurstReadFile), 4);
}

TEST(FtpClient, ReadsFromAStartOffset) {
  FakeFtpVehicle vehicle;
  vehicle.files["/a"] = counting(600);
  FtpClient client;
  auto events = pump(client, vehicle, client.file("t", Read{500, "/a"}, 0), 0);
  const Bytes whole = counting(600);
  EXPECT_EQ(joined(events, 500), Bytes(whole.begin() + 500, whole.end()));
}

TEST(FtpClient, ResetsSessionsBeforeTheFirstJobAndAfterEachInterruption) {
  FakeFtpVehicle vehicle;
  vehicle.files["/a"] = counting(10);
  FtpClient client;
  pump(client, vehicle, client.file("t", "/a", 0), 0);
  auto second = client.file("t", "/a", 1);
  EXPECT_EQ(opcodes(second.requests), (std::vector<std::uint8_t>{opcode::OpenFileRO}));
  pump(client, vehicle, second, 1);
  client.file("t", "/a", 2);
  auto events = client.interrupted("the vehicle restarted", false);
  EXPECT_EQ(events, (std::vector<Event>{{"t", Failed{false, "the vehicle restarted", false}}}));
  EXPECT_FALSE(client.has_work());
  EXPECT_EQ(opcodes(client.file("t", "/a", 3).requests), (std::vector<std::uint8_t>{opcode::ResetSessions}));
}

TEST(FtpClient, OpenSessionIdsRunOneToTwoHundredAndAgain) {
  FtpClient client;
  std::vector<std::uint8_t> ids;
  auto out = client.file("t", "/a", 0);
  out = client.answer(ack_to(out.requests[0]), 0, 0);  // the reset
  for (int i = 0; i < 202; ++i) {
    ASSERT_EQ(out.requests.back().opcode, opcode::OpenFileRO);
    ids.push_back(out.requests.back().session);
    client.cancel("t", 0);
    out = client.file("t", "/a", 0);
  }
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[199], 200);
  EXPECT_EQ(ids[200], 1);
  EXPECT_EQ(ids[201], 2);
}

TEST(FtpClient, BurstWindowAndTheNextSequenceNumber) {
  FtpClient client;
  auto out = client.file("t", "/a", 0);
  out = client.answer(ack_to(out.requests[0]), 0, 0);
  out = client.answer(ack_to(out.requests[0], {}, 7), 0, 0);
  const FtpRequest burst = out.requests.at(0);
  ASSERT_EQ(burst.opcode, opcode::BurstReadFile);
  const auto piece = [&](std::uint16_t seq_after, std::uint32_t offset) {
    Reply r = ack_to(burst, Bytes(10, 1), 7);
    r.seq = static_cast<std::uint16_t>(burst.seq + seq_after);
    r.offset = offset;
    return r;
  };
  EXPECT_EQ(client.answer(piece(2000, 0), 0, 0).events.size(), 1u);  // taken: new bytes
  EXPECT_TRUE(client.answer(piece(2001, 10), 0, 0).events.empty());  // beyond the window
  auto last = piece(1, 10);
  last.burst_complete = true;
  out = client.answer(last, 0, 0);
  ASSERT_EQ(out.requests.size(), 1u);
  EXPECT_EQ(out.requests[0].seq, static_cast<std::uint16_t>(burst.seq + 2001));
  EXPECT_EQ(out.requests[0].offset, 20u);
}

TEST(FtpClient, OutOfOrderBurstGivesBytesInOrderAndAGapIsReadPlainly) {
  const Bytes file = counting(239 * 4);
  FtpClient client;
  auto out = client.file("t", "/a", 0);
  out = client.answer(ack_to(out.requests[0]), 0, 0);
  out = client.answer(ack_to(out.requests[0], {}, 3), 0, 0);
  const FtpRequest burst = out.requests.at(0);
  const auto packet = [&](int i, bool complete) {
    Reply r = ack_to(burst, Bytes(file.begin() + 239 * i, file.begin() + 239 * (i + 1)), 3);
    r.seq = static_cast<std::uint16_t>(burst.seq + 1 + i);
    r.offset = static_cast<std::uint32_t>(239 * i);
    r.burst_complete = complete;
    return r;
  };
  std::vector<Event> events;
  auto spoilt = packet(2, false);  // a second piece at a held offset: the first is kept
  std::fill(spoilt.data.begin(), spoilt.data.end(), 0xEE);
  for (auto r : {packet(2, false), packet(0, false), spoilt, packet(0, false), packet(3, true)}) {
    auto o = client.answer(r, 0, 0);
    events.insert(events.end(), o.events.begin(), o.events.end());
    out = o;
  }
  // Packet 1 was lost: only packet 0 is in order so far, and the next request reads the gap.
  EXPECT_EQ(joined(events), Bytes(file.begin(), file.begin() + 239));
  ASSERT_EQ(out.requests.size(), 1u);
  EXPECT_EQ(out.requests[0].opcode, opcode::ReadFile);
  EXPECT_EQ(out.requests[0].offset, 239u);
  Reply gap = ack_to(out.requests[0], Bytes(file.begin() + 239, file.begin() + 478), 3);
  auto o = client.answer(gap, 0, 0);
  events.insert(events.end(), o.events.begin(), o.events.end());
  EXPECT_EQ(joined(events), file);  // packets 2 and 3 follow from the held pieces
  ASSERT_EQ(o.requests.size(), 1u);
  auto end = nak_to(o.requests[0], {error::Eof});
  o = client.answer(end, 0, 0);
  EXPECT_EQ(o.events, (std::vector<Event>{{"t", Finished{}}}));
  EXPECT_EQ(opcodes(o.requests), (std::vector<std::uint8_t>{opcode::TerminateSession}));
}

TEST(FtpClient, AnEmptyAckAtTheNextOffsetEndsARead) {
  FtpClient client;
  auto out = client.file("t", "/a", 0);
  out = client.answer(ack_to(out.requests[0]), 0, 0);
  out = client.answer(ack_to(out.requests[0], {}, 3), 0, 0);
  auto r = ack_to(out.requests[0], {}, 3);
  r.burst_complete = true;
  out = client.answer(r, 0, 0);
  EXPECT_EQ(out.events, (std::vector<Event>{{"t", Finished{}}}));
}

TEST(FtpClient, PathLengths) {
  struct Case {
    Op op;
    bool refused;
  };
  const std::string p239(239, 'p'), p119(119, 'a'), p120(120, 'b');
  for (const auto& c : {Case{Read{0, p239}, false}, Case{Read{0, p239 + "x"}, true}, Case{Remove{p239 + "x"}, true},
                        Case{Rename{p119, p119}, false}, Case{Rename{p119, p120}, true}}) {
    FtpClient client;
    auto out = client.file("t", c.op, 0);
    if (c.refused) {
      EXPECT_TRUE(out.requests.empty());
      EXPECT_EQ(out.events, (std::vector<Event>{{"t", Failed{false, "the path is too long", true}}}));
    } else {
      EXPECT_EQ(out.requests.size(), 1u);
      EXPECT_TRUE(out.events.empty());
    }
  }
}

TEST(FtpClient, WritesAFileAndReportsProgress) {
  FakeFtpVehicle vehicle;
  FtpClient client;
  const Bytes bytes = counting(500);
  auto events = pump(client, vehicle, client.file("w", Write{"/fs/new", bytes}, 0), 0);
  EXPECT_EQ(vehicle.files["/fs/new"], bytes);
  EXPECT_EQ(events, (std::vector<Event>{{"w", Progress{239, 500}},
                                        {"w", Progress{478, 500}},
                                        {"w", Progress{500, 500}},
                                        {"w", Finished{}}}));
  EXPECT_EQ(vehicle.seen.back().opcode, opcode::TerminateSession);
}

TEST(FtpClient, AnEmptyWriteEndsAfterTheCreateAck) {
  FakeFtpVehicle vehicle;
  FtpClient client;
  auto events = pump(client, vehicle, client.file("w", Write{"/e", {}}, 0), 0);
  EXPECT_EQ(events, (std::vector<Event>{{"w", Finished{}}}));
  EXPECT_TRUE(vehicle.files.contains("/e"));
}

TEST(FtpClient, PatchWritesPiecesAtTheirOffsetsAndEndsOnTheTerminateAck) {
  FakeFtpVehicle vehicle;
  vehicle.files["/p"] = Bytes(1000, 0);
  FtpClient client;
  auto out = client.file("p", Patch{"/p", {{10, Bytes(300, 1)}, {900, {}}, {600, Bytes(5, 2)}}}, 0);
  std::vector<Event> events;
  std::vector<FtpRequest> queue = out.requests;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    for (const auto& reply : vehicle.handle(queue[i])) {
      auto more = client.answer(reply, 0, 0);
      if (queue[i].opcode == opcode::TerminateSession) EXPECT_EQ(more.events, (std::vector<Event>{{"p", Finished{}}}));
      else
        for (const auto& e : more.events) EXPECT_FALSE(std::holds_alternative<Finished>(e.kind));
      queue.insert(queue.end(), more.requests.begin(), more.requests.end());
      events.insert(events.end(), more.events.begin(), more.events.end());
    }
  }
  Bytes expected(1000, 0);
  std::fill_n(expected.begin() + 10, 300, 1);
  std::fill_n(expected.begin() + 600, 5, 2);
  EXPECT_EQ(vehicle.files["/p"], expected);
  // The first piece goes as 239 + 61 bytes; the second starts its own request.
  std::vector<std::pair<std::uint32_t, std::size_t>> writes;
  for (const auto& r : vehicle.seen)
    if (r.opcode == opcode::WriteFile) writes.emplace_back(r.offset, r.data.size());
  EXPECT_EQ(writes, (std::vector<std::pair<std::uint32_t, std::size_t>>{{10, 239}, {249, 61}, {600, 5}}));
  EXPECT_EQ(events.back(), (Event{"p", Finished{}}));
}

TEST(FtpClient, ARefusedOpenIsRetriedOnceAfterAReset) {
  FtpClient client;
  auto out = client.file("t", "/a", 0);
  out = client.answer(ack_to(out.requests[0]), 0, 0);
  out = client.answer(nak_to(out.requests[0], {error::NoSessionsAvailable}), 0, 0);
  ASSERT_EQ(opcodes(out.requests), (std::vector<std::uint8_t>{opcode::ResetSessions}));
  out = client.answer(ack_to(out.requests[0]), 0, 0);
  ASSERT_EQ(opcodes(out.requests), (std::vector<std::uint8_t>{opcode::OpenFileRO}));
  out = client.answer(nak_to(out.requests[0], {error::Fail}), 0, 0);
  EXPECT_TRUE(out.requests.empty());
  EXPECT_EQ(out.events, (std::vector<Event>{{"t", Failed{false, "the vehicle could not do it", false}}}));
}

TEST(FtpClient, MissingFileFailsWithTheVehiclesReason) {
  FakeFtpVehicle vehicle;
  FtpClient client;
  auto events = pump(client, vehicle, client.file("t", "/none", 0), 0);
  EXPECT_EQ(events, (std::vector<Event>{{"t", Failed{false, "there is no such file or folder", false}}}));
}

TEST(FtpClient, RepliesThatMatchNothingAreIgnored) {
  FtpClient client;
  auto out = client.file("t", "/a", 100);
  auto reset = ack_to(out.requests[0]);
  EXPECT_EQ(client.answer(reset, 99, 100), Output{});  // arrived before the job started
  auto stale = reset;
  stale.seq = static_cast<std::uint16_t>(stale.seq + 1);
  EXPECT_EQ(client.answer(stale, 100, 100), Output{});
  auto other = reset;
  other.req_opcode = opcode::TerminateSession;
  EXPECT_EQ(client.answer(other, 100, 100), Output{});
  EXPECT_EQ(opcodes(client.answer(reset, 100, 100).requests), (std::vector<std::uint8_t>{opcode::OpenFileRO}));
}

TEST(FtpClient, RetriesAndTimeOuts) {
  const Timing timing;  // 1.5 s, three sends
  {
    // A vehicle that never answers the reset.
    FtpClient client;
    auto first = client.file("t", "/a", 0);
    EXPECT_TRUE(client.tick(1'499'999, timing).requests.empty());
    auto second = client.tick(1'500'000, timing);
    EXPECT_EQ(second.requests, first.requests);  // the same request again
    EXPECT_EQ(client.tick(3'000'000, timing).requests, first.requests);
    auto end = client.tick(4'500'000, timing);
    EXPECT_EQ(end.events, (std::vector<Event>{{"t", Failed{false, "the vehicle did not answer file transfer", false}}}));
    EXPECT_FALSE(client.has_work());
  }
  {
    // A vehicle that stops answering while a file is read: re-reads from the
    // next offset, then no answer.
    FtpClient client;
    auto out = client.file("t", "/a", 0);
    out = client.answer(ack_to(out.requests[0]), 0, 0);
    out = client.answer(ack_to(out.requests[0], {}, 3), 0, 0);
    auto r = ack_to(out.requests[0], Bytes(239, 1), 3);
    out = client.answer(r, 0, 0);  // no burst-complete flag: waits
    EXPECT_TRUE(out.requests.empty());
    auto again = client.tick(1'500'000, timing);
    ASSERT_EQ(again.requests.size(), 1u);
    EXPECT_EQ(again.requests[0].offset, 239u);
    EXPECT_TRUE(client.tick(2'999'999, timing).requests.empty());
    EXPECT_EQ(client.tick(3'000'000, timing).requests.size(), 1u);
    auto end = client.tick(4'500'000, timing);
    EXPECT_EQ(end.events, (std::vector<Event>{{"t", Failed{true, "", false}}}));
    EXPECT_EQ(opcodes(end.requests), (std::vector<std::uint8_t>{opcode::TerminateSession}));
  }
  {
    FtpClient client;
    client.file("q", Remove{"/x"}, 0);
    client.tick(1'500'000, timing);
    client.tick(3'000'000, timing);
    auto end = client.tick(4'500'000, timing);
    EXPECT_EQ(end.events, (std::vector<Event>{{"q", Failed{false, "the vehicle did not answer file transfer", false}}}));
  }
}

TEST(FtpClient, ListsAFolderPageByPage) {
  FakeFtpVehicle vehicle;
  vehicle.folders["/fs"] = {"D.", "D..", "Dlogs", "Fa.txt\t12", "Sskip", "Fb\t 7 "};
  FtpClient client;
  auto events = pump(client, vehicle, client.file("l", List{"/fs"}, 0), 0);
  EXPECT_EQ(events, (std::vector<Event>{{"l", Listing{{{"logs", std::nullopt}, {"a.txt", 12}, {"b", 7}}}},
                                        {"l", Finished{}}}));
  std::vector<std::uint32_t> offsets;
  for (const auto& r : vehicle.seen) offsets.push_back(r.offset);
  EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 2, 4, 6}));  // "." and ".." count as two records
  for (const auto& r : vehicle.seen) EXPECT_EQ(r.session, 0);
}

TEST(FtpClient, QuickOperationsRunBesideAJob) {
  FakeFtpVehicle vehicle;
  vehicle.files["/a"] = counting(1000);
  FtpClient client;
  auto out = client.file("read", "/a", 0);
  out.extend(client.file("crc", Crc{"/a"}, 0));
  EXPECT_EQ(opcodes(out.requests), (std::vector<std::uint8_t>{opcode::ResetSessions, opcode::CalcFileCRC32}));
  auto events = pump(client, vehicle, out, 0);
  EXPECT_EQ(joined(events), counting(1000));
  EXPECT_NE(std::find(events.begin(), events.end(), Event{"crc", Checksum{0xA1B2C3D4}}), events.end());
}

TEST(FtpClient, RemoveAnsweredNotFoundSucceedsOnlyAfterAResend) {
  const Timing timing;
  for (bool resent : {false, true}) {
    FtpClient client;
    auto out = client.file("rm", Remove{"/x"}, 0);
    if (resent) client.tick(1'500'000, timing);  // the first ACK was lost
    auto end = client.answer(nak_to(out.requests[0], {error::FileNotFound}), 0, 0);
    if (resent) EXPECT_EQ(end.events, (std::vector<Event>{{"rm", Finished{}}}));
    else EXPECT_EQ(end.events, (std::vector<Event>{{"rm", Failed{false, "there is no such file or folder", false}}}));
  }
  FtpClient client;
  auto out = client.file("md", MakeDir{"/d"}, 0);
  client.tick(1'500'000, timing);
  EXPECT_EQ(client.answer(nak_to(out.requests[0], {error::FailErrno, 17}), 0, 0).events,
            (std::vector<Event>{{"md", Finished{}}}));
}

TEST(FtpClient, CancelDropsEveryOperationOfTheTag) {
  FakeFtpVehicle vehicle;
  vehicle.files["/a"] = counting(100);
  FtpClient client;
  auto out = client.file("keep", "/a", 0);
  client.file("drop", "/b", 0);
  client.file("drop", "/c", 0);
  EXPECT_EQ(client.cancel("drop", 0), Output{});  // the active job has another tag
  auto events = pump(client, vehicle, out, 0);
  EXPECT_EQ(events.back(), (Event{"keep", Finished{}}));
  EXPECT_FALSE(client.has_work());  // both queued reads of "drop" are gone

  // Cancelling the active job closes its session and starts the next one.
  out = client.file("x", "/a", 0);
  pump(client, vehicle, {out.requests, {}}, 0, 1);  // open answered: the session is open
  client.file("y", "/a", 0);
  auto cancelled = client.cancel("x", 0);
  EXPECT_TRUE(cancelled.events.empty());
  EXPECT_EQ(opcodes(cancelled.requests), (std::vector<std::uint8_t>{opcode::TerminateSession, opcode::OpenFileRO}));
}

TEST(FtpClient, ReadsTheParameterFile) {
  FakeFtpVehicle vehicle;
  vehicle.parameters = {{"ACRO_P", 4.5f, 9}, {"ACRO_R", 3, 6}, {"BRD_TYPE", 2, 2}};
  FtpClient client;
  auto out = client.parameters(0);
  EXPECT_TRUE(client.reading_parameters());
  EXPECT_TRUE(client.downloads_parameters());
  auto events = pump(client, vehicle, out, 0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (Event{"", ParamsDownloaded{vehicle.parameters}}));
  EXPECT_EQ(std::string(vehicle.seen[1].data.begin(), vehicle.seen[1].data.end()), "@PARAM/param.pck?withdefaults=1");
  EXPECT_FALSE(client.reading_parameters());
}

TEST(FtpClient, ParameterFileSizeLimit) {
  for (std::size_t size : {std::size_t{1'048'576}, std::size_t{1'048'577}}) {
    Bytes file(size, 0);
    file[0] = 0x1C;  // a header with no entries; the rest is never read
    file[1] = 0x67;
    FtpClient client;
    auto out = client.parameters(0);
    out = client.answer(ack_to(out.requests[0]), 0, 0);
    auto open = out.requests.at(0);
    out = client.answer(ack_to(open, {}, 5), 0, 0);
    std::vector<Event> events;
    std::uint32_t at = 0;
    while (!out.requests.empty() && out.requests[0].opcode != opcode::TerminateSession) {
      const auto request = out.requests[0];
      Reply r;
      if (at >= file.size()) {
        r = nak_to(request, {error::Eof});
      } else {
        const std::size_t n = std::min<std::size_t>(239, file.size() - at);
        r = ack_to(request, Bytes(file.begin() + at, file.begin() + at + n), 5);
        r.offset = at;
        r.burst_complete = true;
        at += static_cast<std::uint32_t>(n);
      }
      out = client.answer(r, 0, 0);
      events.insert(events.end(), out.events.begin(), out.events.end());
    }
    ASSERT_EQ(events.size(), 1u) << size;
    if (size == 1'048'576) EXPECT_EQ(events[0], (Event{"", ParamsDownloaded{std::vector<Param>{}}}));
    else EXPECT_EQ(events[0], (Event{"", ParamsDownloaded{std::unexpected(std::string("the parameter file does not end"))}}));
  }
}

TEST(FtpClient, ASecondParameterReadStartsOverSilently) {
  FakeFtpVehicle vehicle;
  vehicle.parameters = {{"A", 1, 9}};
  FtpClient client;
  auto out = client.parameters(0);
  pump(client, vehicle, out, 0, 2);  // reset and open answered
  auto again = client.parameters(0);
  EXPECT_TRUE(again.events.empty());
  EXPECT_EQ(opcodes(again.requests), (std::vector<std::uint8_t>{opcode::TerminateSession, opcode::OpenFileRO}));
  auto events = pump(client, vehicle, {{again.requests[1]}, {}}, 0);
  EXPECT_EQ(events, (std::vector<Event>{{"", ParamsDownloaded{vehicle.parameters}}}));
}

TEST(FtpClient, WritesParametersAsAFileAndReadsThemBack) {
  FakeFtpVehicle vehicle;
  vehicle.parameters = {{"ACRO_P", 4.5f, 9}, {"ACRO_R", 3, 6}};
  FtpClient client;
  const std::vector<std::pair<std::string, Param>> batch = {{"r1", {"ACRO_R", 7, 6}}, {"r2", {"NOPE", 1, 9}}};
  client.write_batch(batch);
  EXPECT_TRUE(client.has_work());
  auto events = pump(client, vehicle, client.start_next(0), 0);
  const std::vector<Param> read_back = {{"ACRO_P", 4.5f, 9}, {"ACRO_R", 7, 6}};
  EXPECT_EQ(events, (std::vector<Event>{{"", BatchWritten{batch, read_back}}}));
  std::vector<std::string> opened;
  for (const auto& r : vehicle.seen)
    if (r.opcode == opcode::CreateFile || r.opcode == opcode::OpenFileRO) opened.emplace_back(r.data.begin(), r.data.end());
  EXPECT_EQ(opened, (std::vector<std::string>{"@PARAM/param.pck", "@PARAM/param.pck?withdefaults=1"}));
}

TEST(FtpClient, InterruptionEndsEverythingWithTheReason) {
  FtpClient client;
  client.parameters(0);
  client.write_batch({{"r", {"A", 1, 9}}});
  client.file("read", "/a", 0);
  client.file("list", List{"/"}, 0);
  client.file("rm", Remove{"/x"}, 0);
  const std::string reason = "The connection changed. The operation's outcome may be unknown.";
  auto events = client.interrupted(reason, true);
  EXPECT_EQ(events, (std::vector<Event>{{"", ParamsDownloaded{std::unexpected(reason)}},
                                        {"", BatchWritten{{{"r", {"A", 1, 9}}}, std::unexpected(reason)}},
                                        {"read", Failed{false, reason, false}},
                                        {"list", Failed{false, reason, false}},
                                        {"rm", Failed{false, reason, false}}}));
  EXPECT_FALSE(client.has_work());
  client.parameters(0);
  EXPECT_TRUE(client.interrupted("the vehicle restarted", false).empty());
}

TEST(FtpListing, Records) {
  const auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  using namespace std::string_view_literals;
  struct Case {
    std::string_view data;
    std::vector<Entry> entries;
    std::uint32_t records;
  };
  for (const auto& c : {Case{"Dfoo\0Fbar.txt\t12\0"sv, {{"foo", std::nullopt}, {"bar.txt", 12}}, 2},
                        Case{"D.\0D..\0Sx"sv, {}, 3}, Case{"Fplain"sv, {{"plain", 0}}, 1}, Case{""sv, {}, 0},
                        Case{"\0\0\0"sv, {}, 0}, Case{"Fa\t 42 \0Fb\t4x2\0Fc\t-1\0Fd\t+5\0F\t3"sv,
                                                          {{"a", 42}, {"b", 0}, {"c", 0}, {"d", 5}, {"", 3}}, 5},
                        Case{"Fe\t18446744073709551616"sv, {{"e", 0}}, 1}, Case{"D\xff"sv, {{"\xef\xbf\xbd", std::nullopt}}, 1}}) {
    auto page = parse_listing(bytes(c.data));
    EXPECT_EQ(page.entries, c.entries) << c.data;
    EXPECT_EQ(page.records, c.records) << c.data;
  }
}

TEST(FtpErrors, Sentences) {
  struct Case {
    Bytes data;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{{{}, "the vehicle could not do it"},
                                         {{0}, "the vehicle could not do it"},
                                         {{11}, "the vehicle could not do it"},
                                         {{2}, "the vehicle's file system refused it (error 0)"},
                                         {{2, 99, 5}, "the vehicle's file system refused it (error 99)"},
                                         {{2, 13}, "the vehicle does not allow that"},
                                         {{2, 2}, "there is no such file or folder"},
                                         {{2, 39}, "the folder is not empty"},
                                         {{5}, "another ground station is using the vehicle's file transfer"},
                                         {{6}, "past the end of the file"},
                                         {{10}, "there is no such file or folder"}}) {
    EXPECT_EQ(transfers::ftp::error_text(c.data), c.text);
  }
}

TEST(FtpWire, RequestAndReplyPayloads) {
  FtpRequest r{{'a', 'b'}, 0x01020304, 0xBEEF, 7, opcode::OpenFileRO, 2};
  auto payload = request_payload(r);
  ASSERT_EQ(payload.size(), 251u);
  EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 14),
            (Bytes{0xEF, 0xBE, 7, opcode::OpenFileRO, 2, 0, 0, 0, 4, 3, 2, 1, 'a', 'b'}));
  payload[3] = opcode::Ack;
  payload[5] = opcode::OpenFileRO;
  payload[6] = 1;
  auto reply = reply_from_payload(payload);
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (Reply{{'a', 'b'}, 0x01020304, 0xBEEF, true, 7, opcode::Ack, 2, opcode::OpenFileRO}));
  payload[4] = 250;  // more than a payload holds
  EXPECT_EQ(reply_from_payload(payload)->data.size(), 239u);
  EXPECT_EQ(reply_from_payload(Bytes(11, 0)), std::nullopt);
  EXPECT_EQ(reply_from_payload(Bytes(13, 0xFF))->data.size(), 1u);  // a cut payload
}

}  // namespace
}  // namespace tesmir_mavlink::files
