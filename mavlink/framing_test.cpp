#include "mavlink/framing.hpp"

#include <gtest/gtest.h>

#include "mavlink/custom.hpp"
#include "mavlink/frame_test_util.hpp"

namespace tesmir_mavlink::framing {
namespace {

using decode::FrameCheck;
using testing::FrameSpec;
using testing::PayloadBuilder;
using Bytes = std::vector<std::uint8_t>;

Bytes heartbeat(std::uint8_t seq = 1, FrameSpec spec = {}) {
  spec.sequence = seq;
  return testing::frame(PayloadBuilder(0).set<std::uint8_t>("type", 2).set<std::uint8_t>("autopilot", 3), spec);
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<Bytes> frames_of(const Split& s) {
  std::vector<Bytes> out;
  for (auto f : s.frames) out.emplace_back(f.begin(), f.end());
  return out;
}

TEST(FrameLength, ByStartByte) {
  EXPECT_EQ(frame_length(Bytes{0xFD, 9, 0}), 21u);
  EXPECT_EQ(frame_length(Bytes{0xFD, 9, 1}), 34u);
  EXPECT_EQ(frame_length(Bytes{0xFD, 255, 1}), 280u);
  EXPECT_EQ(frame_length(Bytes{0xFE, 9}), 17u);
  EXPECT_EQ(frame_length(Bytes{0xFE, 255}), 263u);
  EXPECT_EQ(frame_length(Bytes{0xFD, 9}), 0u);
  EXPECT_EQ(frame_length(Bytes{0xFE}), 0u);
  EXPECT_EQ(frame_length(Bytes{0x00, 9, 0}), 0u);
}

struct SplitCase {
  const char* name;
  Bytes input;
  std::vector<Bytes> frames;
  std::uint64_t skipped;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, FindsFramesAndCountsTheRest) {
  const auto& c = GetParam();
  const Split s = split(c.input);
  EXPECT_EQ(frames_of(s), c.frames);
  EXPECT_EQ(s.skipped, c.skipped);
}

const Bytes hb1 = heartbeat(1), hb2 = heartbeat(2), hb_v1 = heartbeat(3, {.version = 1}),
            hb_signed = heartbeat(4, {.sign = true});
Bytes corrupt(Bytes b) {
  b[b.size() - 1] ^= 0xFF;
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, SplitTable,
    ::testing::Values(SplitCase{"empty", {}, {}, 0}, SplitCase{"lone_v2_start", {0xFD}, {}, 1},
                      SplitCase{"lone_v1_start", {0xFE}, {}, 1},
                      SplitCase{"noise_then_two_frames", cat({{1, 2, 3}, hb1, hb2}), {hb1, hb2}, 3},
                      SplitCase{"frame_running_past_the_end", cat({hb1, Bytes(hb2.begin(), hb2.end() - 1)}), {hb1},
                                hb2.size() - 1},
                      SplitCase{"signed_frame_includes_signature", hb_signed, {hb_signed}, 0},
                      SplitCase{"mavlink_1_and_2", cat({hb_v1, hb1}), {hb_v1, hb1}, 0},
                      SplitCase{"wrong_checksum_is_still_a_frame", corrupt(hb1), {corrupt(hb1)}, 0},
                      SplitCase{"trailing_noise", cat({hb1, {0x00, 0x11}}), {hb1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

FrameCheck check(std::span<const std::uint8_t> f) { return decode::check(f); }

TEST(Reassembler, FrameInTwoHalves) {
  Reassembler r;
  const auto half = hb1.size() / 2;
  EXPECT_TRUE(r.push(std::span(hb1).first(half), check).empty());
  EXPECT_EQ(r.skipped(), 0u);
  EXPECT_EQ(r.pending().size(), half);
  const auto out = r.push(std::span(hb1).subspan(half), check);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], hb1);
  EXPECT_TRUE(r.pending().empty());
}

TEST(Reassembler, EveryByteSeparately) {
  Reassembler r;
  const Bytes stream = cat({hb1, {0x42}, hb_v1, hb_signed, hb2});
  std::vector<Bytes> got;
  for (std::uint8_t b : stream)
    for (auto& f : r.push(Bytes{b}, check)) got.push_back(std::move(f));
  EXPECT_EQ(got, (std::vector<Bytes>{hb1, hb_v1, hb_signed, hb2}));
  EXPECT_EQ(r.skipped(), 1u);
}

TEST(Reassembler, NoiseBeforeAFrameIsCounted) {
  Reassembler r;
  const auto out = r.push(cat({{0x00, 0x01, 0x02, 0x03}, hb1}), check);
  EXPECT_EQ(out, std::vector<Bytes>{hb1});
  EXPECT_EQ(r.skipped(), 4u);
}

TEST(Reassembler, CorruptFrameCostsOneByteAndAFrameInsideItIsFound) {
  // A corrupt frame whose payload holds a whole valid frame: the scan goes
  // on from the byte after the bad start byte and finds the inner one.
  const Bytes inner = heartbeat(9, {.version = 1});
  Bytes outer = testing::frame(253, cat({{6}, inner, Bytes(50 - inner.size(), 'a')}), {.trim = false});
  outer[outer.size() - 1] ^= 0x5A;
  Reassembler r;
  const auto out = r.push(cat({outer, hb2}), check);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], inner);
  EXPECT_EQ(out[1], hb2);
  // Everything of the outer frame except the inner frame is skipped.
  EXPECT_EQ(r.skipped(), outer.size() - inner.size());
}

TEST(Reassembler, UnknownMessageNeedsConsistentFramingAroundIt) {
  const Bytes unknown = testing::frame(60010, {1, 2, 3}, {}, 5);
  {
    Reassembler r;
    EXPECT_EQ(r.push(cat({unknown, hb1}), check), (std::vector<Bytes>{unknown, hb1}));
    EXPECT_EQ(r.skipped(), 0u);
  }
  {
    Reassembler r;
    EXPECT_EQ(r.push(unknown, check), std::vector<Bytes>{unknown});  // ends exactly at the end
  }
  {
    Reassembler r;
    EXPECT_TRUE(r.push(cat({unknown, {0x33}}), check).empty());
    EXPECT_EQ(r.skipped(), unknown.size() + 1);
  }
}

TEST(Reassembler, UserDialectFramePassesAnywhere) {
  const Bytes mine = testing::frame(60011, {7, 7}, {}, 201);
  custom::publish_checksums("framing-test", {{60011, 201}});
  Reassembler r;
  EXPECT_EQ(r.push(cat({mine, {0x33}}), check), std::vector<Bytes>{mine});
  custom::forget_checksums("framing-test");
}

TEST(Reassembler, LoneStartByteStaysPending) {
  Reassembler r;
  EXPECT_TRUE(r.push(Bytes{0xFD}, check).empty());
  EXPECT_EQ(r.pending().size(), 1u);
  EXPECT_EQ(r.skipped(), 0u);
  EXPECT_TRUE(r.push(Bytes{}, check).empty());
  EXPECT_EQ(r.pending().size(), 1u);
}

TEST(Reassembler, EmptyInputChangesNothing) {
  Reassembler r;
  int calls = 0;
  EXPECT_TRUE(r.push(Bytes{}, [&](std::span<const std::uint8_t>) {
                 ++calls;
                 return FrameCheck::Valid;
               }).empty());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.skipped(), 0u);
  EXPECT_TRUE(r.pending().empty());
}

TEST(Reassembler, PendingNeverHoldsMoreThanOneFrame) {
  Reassembler r;
  Bytes noise(100000, 0xFE);  // every byte a start byte of an invalid MAVLink 1 frame
  noise.push_back(0x01);
  r.push(noise, check);
  EXPECT_LT(r.pending().size(), 280u);
  EXPECT_EQ(r.skipped() + r.pending().size(), noise.size());
}

}  // namespace
}  // namespace tesmir_mavlink::framing
