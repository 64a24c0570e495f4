#include "core/order.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace tesmir_core::order {
namespace {

struct MidpointCase {
  std::string lower;
  std::optional<std::string> upper;
  std::string expected;
};

class MidpointTable : public testing::TestWithParam<MidpointCase> {};

TEST_P(MidpointTable, GivesTheDocumentedKey) {
  const auto& c = GetParam();
  const auto upper = c.upper ? std::optional<std::string_view>(*c.upper) : std::nullopt;
  EXPECT_EQ(midpoint(c.lower, upper), c.expected)
      << "lower \"" << c.lower << "\" upper " << (c.upper ? "\"" + *c.upper + "\"" : "none");
}

INSTANTIATE_TEST_SUITE_P(
    Worked, MidpointTable,
    testing::Values(
        // End of a list and the empty list.
        MidpointCase{"", std::nullopt, "V"}, MidpointCase{"V", std::nullopt, "k"},
        MidpointCase{"A", std::nullopt, "a"}, MidpointCase{"y", std::nullopt, "z"},
        MidpointCase{"z", std::nullopt, "zV"}, MidpointCase{"zz", std::nullopt, "zzV"},
        MidpointCase{"zy5", std::nullopt, "zz"},
        // An empty upper key is no upper key.
        MidpointCase{"", "", "V"}, MidpointCase{"z", "", "zV"},
        // Between two neighbours.
        MidpointCase{"", "V", "F"}, MidpointCase{"", "1", "0V"}, MidpointCase{"", "0", "0V"},
        MidpointCase{"A", "B", "AV"}, MidpointCase{"A", "C", "B"}, MidpointCase{"A", "BX", "B"},
        MidpointCase{"AZ", "B", "Am"}, MidpointCase{"V0", "V1", "V0V"}, MidpointCase{"a", "a5", "a2"},
        MidpointCase{"Az", "B", "AzV"}, MidpointCase{"", "01", "00V"},
        // No key between: the result sorts after both.
        MidpointCase{"V", "V", "VV"}, MidpointCase{"A", "A0", "A0V"},
        // Reversed keys.
        MidpointCase{"B", "A", "A"}, MidpointCase{"z", "0", "U"}, MidpointCase{"1", "0", "0"},
        // Bytes outside the alphabet count as "0".
        MidpointCase{"-", std::nullopt, "V"}, MidpointCase{"-", "0", "0V"}));

struct KeyAfterCase {
  std::string key;
  std::string expected;
};

class KeyAfterTable : public testing::TestWithParam<KeyAfterCase> {};

TEST_P(KeyAfterTable, GivesTheDocumentedKey) {
  EXPECT_EQ(key_after(GetParam().key), GetParam().expected) << "key \"" << GetParam().key << "\"";
}

INSTANTIATE_TEST_SUITE_P(Worked, KeyAfterTable,
                         testing::Values(KeyAfterCase{"", "V"}, KeyAfterCase{"A5x", "B"},
                                         KeyAfterCase{"9", "A"}, KeyAfterCase{"Z", "a"},
                                         KeyAfterCase{"y", "z"}, KeyAfterCase{"z", "zV"},
                                         KeyAfterCase{"zA", "zB"}, KeyAfterCase{"zz", "zzV"},
                                         KeyAfterCase{"-abc", "1"}));

TEST(OrderValue, FollowsTheAlphabetAndGivesZeroOutsideIt) {
  EXPECT_EQ(value('0'), 0);
  EXPECT_EQ(value('9'), 9);
  EXPECT_EQ(value('A'), 10);
  EXPECT_EQ(value('Z'), 35);
  EXPECT_EQ(value('a'), 36);
  EXPECT_EQ(value('z'), 61);
  for (const char c : {'-', ' ', '/', ':', '@', '[', '`', '{', '\0', '\xff'}) EXPECT_EQ(value(c), 0) << int(c);
}

constexpr std::string_view alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string random_key(std::mt19937& rng, std::size_t max_len) {
  std::string key(rng() % (max_len + 1), '0');
  for (char& c : key) c = alphabet[rng() % alphabet.size()];
  return key;
}

// The handlers rely on these orderings: a new last item sorts after the old
// last one, and an item placed before another sorts between its neighbours
// whenever a key between them exists (the upper key does not just extend the
// lower one with "0"s).
TEST(OrderProperties, NewKeysSortWhereTheyArePlaced) {
  std::mt19937 rng(20240611);
  for (int n = 0; n < 20000; ++n) {
    const std::string a = random_key(rng, 6);
    EXPECT_GT(key_after(a), a) << a;
    EXPECT_GT(midpoint(a, std::nullopt), a) << a;

    std::string lo = a;
    std::string hi = random_key(rng, 6);
    if (lo > hi) std::swap(lo, hi);
    if (lo == hi || hi.back() == '0') continue;
    const std::string mid = midpoint(lo, hi);
    EXPECT_GT(mid, lo) << lo << " " << hi;
    EXPECT_LT(mid, hi) << lo << " " << hi;
  }
}

TEST(OrderProperties, RepeatedPlacementKeepsOrder) {
  // Always inserting just after the first item makes keys grow; they must stay
  // strictly ordered all the way down.
  std::string first = midpoint("", std::nullopt);
  std::string second = key_after(first);
  for (int n = 0; n < 200; ++n) {
    const std::string mid = midpoint(first, second);
    ASSERT_LT(first, mid);
    ASSERT_LT(mid, second);
    second = mid;
  }
}

TEST(OrderProperties, LongRunsOfZDoNotExhaustTheStack) {
  const std::string zs(1'000'000, 'z');
  EXPECT_EQ(key_after(zs), zs + "V");
  EXPECT_EQ(midpoint(zs, std::nullopt), zs + "V");
  EXPECT_EQ(midpoint(zs, zs), zs + "V");
}

}  // namespace
}  // namespace tesmir_core::order
