#include "mavlink/transfers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tesmir_mavlink::transfers {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string failure(const Bytes& file) {
  auto read = parse_param_pck(file);
  return read ? std::string("read") : read.error();
}

TEST(ParamPck, ReadingFailures) {
  EXPECT_EQ(failure({0x1C, 0x67, 0, 0, 0}), "the parameter file is too short");
  EXPECT_EQ(failure({0x1D, 0x67, 0, 0, 0, 0}), "not a parameter file (magic 0x671d)");
  EXPECT_EQ(failure({0x1C, 0x67, 0, 0, 0, 0}), "read");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0}), "the file ends after 0 of 1 parameters");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0, 0x04}), "the file ends inside a name");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0, 0x04, 0x10, 'A'}), "the file ends inside a name");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0, 0x05, 0x00, 'X', 1}), "unknown parameter type 5 for X");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0, 0x03, 0x00, 'X', 1, 2}), "the file ends inside a value");
  EXPECT_EQ(failure({0x1C, 0x67, 1, 0, 0, 0, 0x11, 0x00, 'X', 1}), "the file ends inside a value");
}

TEST(ParamPck, DefaultsSharedNamesAndPadding) {
  // ACRO_P then ACRO_R: the second shares five bytes and adds one.
  const Bytes body = {0x01, 0x50, 'A', 'C', 'R', 'O', '_', 'P', 5, 0x01, 0x05, 'R', 0xFF};
  Bytes with = {0x1C, 0x67, 2, 0, 2, 0};
  with.insert(with.end(), body.begin(), body.end());
  auto read = parse_param_pck(with);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<PackedParam>{{{"ACRO_P", 5, 2}, 5.0f}, {{"ACRO_R", -1, 2}, -1.0f}}));
  Bytes plain = with;
  plain[0] = 0x1B;
  EXPECT_EQ(parse_param_pck(plain)->at(0).second, std::nullopt);
  // A flagged default, and zero bytes before an entry.
  Bytes flagged = {0x1B, 0x67, 1, 0, 0, 0, 0, 0, 0x12, 0x00, 'Z', 0x10, 0x00, 0x20, 0x00};
  EXPECT_EQ(parse_param_pck(flagged)->at(0), (PackedParam{{"Z", 16, 4}, 32.0f}));
}

TEST(ParamPck, WritingAsTheVehicleOffersIt) {
  std::vector<PackedParam> params;
  for (int i = 0; i < 150; ++i)
    params.push_back({{"PARAM_" + std::to_string(100 + i), static_cast<float>(i), 9}, std::nullopt});
  params.push_back({{"ACRO_R", 1.5f, 1}, 3.0f});
  params.push_back({{"BIG", 2.0f, 10}, std::nullopt});
  auto file = encode_param_pck(params);
  EXPECT_EQ(file[0] | file[1] << 8, 0x671C);
  EXPECT_EQ(file[2] | file[3] << 8, 152);
  EXPECT_EQ(file[4] | file[5] << 8, 152);
  // No entry crosses a multiple of 512; zero bytes fill the block before it.
  std::size_t entries = 0;
  bool padded = false;
  for (std::size_t at = 6; at < file.size();) {
    if (file[at] == 0) {
      padded = true;
      ++at;
      continue;
    }
    const std::size_t value = (file[at] & 0x0F) == 1 ? 1 : (file[at] & 0x0F) == 2 ? 2 : 4;
    const std::size_t n = 2 + (file[at + 1] >> 4) + 1 + value * ((file[at] & 0x10) ? 2 : 1);
    EXPECT_EQ(at / 512, (at + n - 1) / 512) << at;
    at += n;
    ++entries;
  }
  EXPECT_EQ(entries, params.size());
  EXPECT_TRUE(padded);
  auto read = parse_param_pck(file);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), params.size());
  EXPECT_GT(file.size(), 512u);
  // Sorted by name; an integer kind is written whole, a real as REAL32.
  EXPECT_EQ(read->front(), (PackedParam{{"ACRO_R", 1, 2}, 3.0f}));
  EXPECT_EQ(read->at(1), (PackedParam{{"BIG", 2, 9}, 2.0f}));
}

TEST(ParamPck, LongNamesAreCutToWhatAnEntryHolds) {
  auto file = encode_param_pck(std::vector<PackedParam>{{{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1, 9}, std::nullopt},
                                                        {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ_23456789", 2, 9}, std::nullopt}});
  auto read = parse_param_pck(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->at(0).first.name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(read->at(1).first.name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_2345");  // 15 shared and 16 new bytes
  auto upload = parse_param_pck(encode_param_upload(std::vector<Param>{{"ABCDEFGHIJKLMNOPQRS", 1, 9}}));
  EXPECT_EQ(upload->at(0).first.name, "ABCDEFGHIJKLMNOP");
}

TEST(ParamPck, UploadFileKeepsTheFirstOfEachNameAndItsLength) {
  auto file = encode_param_upload(std::vector<Param>{{"B", 300, 2}, {"A", 1, 9}, {"B", 5, 2}, {"C", -1e10f, 6}});
  EXPECT_EQ(file[0] | file[1] << 8, 0x671B);
  EXPECT_EQ(file[2], 3);
  EXPECT_EQ(static_cast<std::size_t>(file[4] | file[5] << 8), file.size());
  auto read = parse_param_pck(file);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<PackedParam>{{{"A", 1, 9}, std::nullopt},
                                             {{"B", 127, 2}, std::nullopt},
                                             {{"C", -2147483648.0f, 6}, std::nullopt}}));
}

TEST(ParamPck, ValueConversions) {
  struct Case {
    float value;
    std::uint8_t type;
    float back;
  };
  for (const auto& c : {Case{1.5f, 2, 1}, Case{300, 1, 127}, Case{-300, 4, -300}, Case{70000, 3, 32767},
                        Case{3e9f, 6, 2147483647.0f}, Case{NAN, 5, 0}}) {
    auto read = parse_param_pck(encode_param_upload(std::vector<Param>{{"P", c.value, c.type}}));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(0).first.value, c.back) << c.value;
  }
}

}  // namespace
}  // namespace tesmir_mavlink::transfers
