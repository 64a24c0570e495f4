#include "mavlink/identity.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::identity {
namespace {

constexpr Uid2 none{};

Uid2 last_byte(std::uint8_t b) {
  Uid2 u{};
  u[17] = b;
  return u;
}

// Expected ids made with an independent RFC 9562 implementation (Python's
// uuid module) over the same namespace and names.
TEST(Identity, KnownIds) {
  EXPECT_EQ(vid_from_uid(255, none), "e68157f7-31b8-561b-b9a4-a173cfa4adab");
  EXPECT_EQ(vid_from_uid(255, last_byte(1)), "20b6bb03-8b03-5005-82cf-6620e190da03");  // uid2 wins
  EXPECT_EQ(vid_from_uid(0, last_byte(1)), vid_from_uid(255, last_byte(1)));
  EXPECT_EQ(simulated_vid("sim-1", 255, none), "697eb26d-1e6d-5c11-af09-00224e8cda47");
  EXPECT_EQ(replay_vid("Morning flight"), "f5e04485-602d-5f6a-9c9d-ab3fc40037c1");
  EXPECT_EQ(provisional_vid("link-1", "/dev/ttyACM0", 1), "5307c7bb-da6a-5c5a-9edc-d17fdb74a896");
  EXPECT_EQ(provisional_vid("é", "p", 10), "563b8aaf-9804-59b7-b5b6-cc663d703533");  // names hashed as UTF-8
}

TEST(Identity, NothingWithoutUid) {
  EXPECT_EQ(vid_from_uid(0, none), std::nullopt);
  EXPECT_EQ(uid_text(0, none), std::nullopt);
  EXPECT_EQ(simulated_vid("sim-1", 0, none), std::nullopt);
}

TEST(Identity, UidTexts) {
  EXPECT_EQ(uid_text(255, none), "00000000000000ff");
  EXPECT_EQ(uid_text(0x0123456789ABCDEFull, none), "0123456789abcdef");
  EXPECT_EQ(uid_text(255, last_byte(0xAB)), "0000000000000000000000000000000000ab");
  Uid2 counting{};
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 15);
  EXPECT_EQ(uid_text(0, counting), "000f1e2d3c4b5a69788796a5b4c3d2e1f0ff");
}

TEST(Identity, ProvisionalIdsAndShape) {
  EXPECT_EQ(provisional_vid("l", "p", 1), provisional_vid("l", "p", 1));
  EXPECT_NE(provisional_vid("l", "p", 1), provisional_vid("l", "p", 10));
  for (const auto& id : {provisional_vid("l", "p", 1), replay_vid(""), *vid_from_uid(1, none)}) {
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '5');
    EXPECT_TRUE(id[19] == '8' || id[19] == '9' || id[19] == 'a' || id[19] == 'b') << id;
    for (std::size_t i = 0; i < id.size(); ++i)
      EXPECT_TRUE((i == 8 || i == 13 || i == 18 || i == 23) ? id[i] == '-'
                                                             : ((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')))
          << id;
  }
}

}  // namespace
}  // namespace tesmir_mavlink::identity
