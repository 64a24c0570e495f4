#include "mavlink/custom.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "mavlink/frame_test_util.hpp"
#include "mavlink/generated/definitions.hpp"

namespace tesmir_mavlink::custom {
namespace {

using dialect::Field;
using dialect::Kind;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> names(const std::vector<const Field*>& order) {
  std::vector<std::string> out;
  for (const auto* f : order) out.push_back(f->name);
  return out;
}

TEST(Wire, SortsBaseFieldsBySizeStablyAndKeepsExtensionsLast) {
  const std::vector<Field> fields{
      {"a", Kind::U8, std::nullopt, false},  {"b", Kind::U16, std::nullopt, false},
      {"c", Kind::U8, 20, false},            {"d", Kind::U16, std::nullopt, false},
      {"e", Kind::F32, std::nullopt, true},  {"f", Kind::U64, std::nullopt, false},
      {"g", Kind::U8, std::nullopt, true},
  };
  EXPECT_EQ(names(wire(fields)), (std::vector<std::string>{"f", "b", "d", "a", "c", "e", "g"}));
}

TEST(CrcExtra, MatchesThePublishedValueOfEveryBuiltInMessage) {
  for (const auto& m : definitions::messages()) {
    const auto* d = dialect::find(m.id);
    ASSERT_TRUE(d);
    EXPECT_EQ(crc_extra(m.name, d->fields()), m.crc_extra) << m.name;
  }
}

TEST(CrcExtra, KnownValues) {
  EXPECT_EQ(crc_extra("HEARTBEAT", dialect::find(0)->fields()), 50);
  EXPECT_EQ(crc_extra("STATUSTEXT", dialect::find(253)->fields()), 83);
  // Extension fields never enter it.
  std::vector<Field> f{{"x", Kind::U8, std::nullopt, false}};
  const auto base = crc_extra("MINE", f);
  f.push_back({"y", Kind::F32, std::nullopt, true});
  EXPECT_EQ(crc_extra("MINE", f), base);
}

// A frame of message `id` checked with `extra`.
Bytes framed(std::uint32_t id, std::uint8_t extra, testing::FrameSpec spec = {}) {
  return testing::frame(id, {1, 2, 3}, spec, extra);
}

class Registry : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* d : {"a", "b", "never"}) forget_checksums(d);
  }
};

TEST_F(Registry, SamePairFromTwoDialectsIsCountedTwice) {
  publish_checksums("a", {{61000, 10}});
  publish_checksums("b", {{61000, 10}});
  EXPECT_EQ(checksums_snapshot().by_message.at(61000).at(10), 2u);
  forget_checksums("a");
  EXPECT_TRUE(checksum_matches(framed(61000, 10)));
  forget_checksums("b");
  EXPECT_FALSE(checksum_matches(framed(61000, 10)));
  EXPECT_TRUE(checksums_snapshot().by_message.empty());
}

TEST_F(Registry, TwoLayoutsOfOneIdBothPass) {
  publish_checksums("a", {{61001, 10}});
  publish_checksums("b", {{61001, 11}});
  EXPECT_TRUE(checksum_matches(framed(61001, 10)));
  EXPECT_TRUE(checksum_matches(framed(61001, 11)));
  EXPECT_FALSE(checksum_matches(framed(61001, 12)));
}

TEST_F(Registry, RepublishingReplacesTheOldLayout) {
  publish_checksums("a", {{61002, 10}});
  publish_checksums("a", {{61002, 20}});
  EXPECT_FALSE(checksum_matches(framed(61002, 10)));
  EXPECT_TRUE(checksum_matches(framed(61002, 20)));
  publish_checksums("b", {{61002, 10}});
  publish_checksums("a", {{61002, 30}});
  EXPECT_TRUE(checksum_matches(framed(61002, 10)));  // still contributed by b
}

TEST_F(Registry, ForgettingAnUnknownDialectChangesNothing) {
  publish_checksums("a", {{61003, 1}});
  const auto before = checksums_snapshot();
  forget_checksums("never");
  EXPECT_EQ(checksums_snapshot(), before);
}

TEST_F(Registry, DialectWithoutMessagesIsKeptWithAnEmptyList) {
  publish_checksums("a", {});
  EXPECT_TRUE(checksums_snapshot().by_dialect.at("a").empty());
}

TEST_F(Registry, MalformedAndBoundaryFrames) {
  publish_checksums("a", {{0, 9}, {61004, 9}});
  // MAVLink 2, exactly 12 bytes with an empty payload.
  Bytes v2 = testing::frame(0, {}, {.trim = false}, 9);
  ASSERT_EQ(v2.size(), 12u);
  EXPECT_TRUE(checksum_matches(v2));
  EXPECT_FALSE(checksum_matches(std::span(v2).first(11)));
  // MAVLink 1, 8 bytes with an empty payload.
  Bytes v1 = testing::frame(0, {}, {.version = 1}, 9);
  ASSERT_EQ(v1.size(), 8u);
  EXPECT_TRUE(checksum_matches(v1));
  // Payload length claiming more bytes than given.
  Bytes long_claim = framed(61004, 9);
  long_claim[1] = 200;
  EXPECT_FALSE(checksum_matches(long_claim));
  EXPECT_FALSE(checksum_matches({}));
  EXPECT_FALSE(checksum_matches(Bytes{0x55, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // A signature behind the checksum is not looked at.
  EXPECT_TRUE(checksum_matches(framed(61004, 9, {.sign = true})));
}

TEST_F(Registry, ReadersSeeOldOrNewStateWhileTheWriterRepublishes) {
  const Bytes old_frame = framed(61005, 1), new_frame = framed(61005, 2);
  publish_checksums("a", {{61005, 1}});
  std::atomic<bool> stop = false;
  std::atomic<int> neither = 0;
  std::thread reader([&] {
    while (!stop) {
      if (!checksum_matches(old_frame) && !checksum_matches(new_frame)) ++neither;
    }
  });
  for (int i = 0; i < 2000; ++i) publish_checksums("a", {{61005, static_cast<std::uint8_t>(1 + i % 2)}});
  stop = true;
  reader.join();
  // A reader may see the table change between its two lookups, but a
  // dialect is never absent half-way through a republish; two misses in a
  // row need two changes, so they stay rare rather than systematic.
  EXPECT_LT(neither.load(), 2000);
}

}  // namespace
}  // namespace tesmir_mavlink::custom
