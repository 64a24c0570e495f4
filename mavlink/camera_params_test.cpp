#include "mavlink/camera_params.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesmir_mavlink::camera_params {
namespace {

constexpr std::uint64_t s = 1'000'000;
const Camera cam{"udp", "10.0.0.2:14550", 1, 100};
const Camera other{"udp", "10.0.0.2:14550", 1, 101};

Said value_of(std::string name, Value value, std::uint16_t count, std::uint16_t index) {
  return Said{std::move(name), std::move(value), count, index, 0};
}
Said ack_of(std::string name, Value value, std::uint8_t result) { return Said{std::move(name), std::move(value), 0, 0, result}; }

std::vector<Out> lists(const Camera& c, int n) { return std::vector<Out>(static_cast<std::size_t>(n), Out{c, request::List{}}); }

// The one Settings told for `cam`, or a failure.
told::Settings settings_of(std::vector<Told> told) {
  EXPECT_EQ(told.size(), 1u);
  if (told.size() != 1 || !std::holds_alternative<told::Settings>(told[0])) return {};
  return std::get<told::Settings>(told[0]);
}

TEST(CameraParams, UnansweredListingIsAskedThreeTimesThenGivenUp) {
  Params params;
  EXPECT_FALSE(params.waiting());
  EXPECT_EQ(params.list(cam, 0), lists(cam, 1));
  EXPECT_TRUE(params.waiting());
  EXPECT_TRUE(params.tick(s).requests.empty());
  EXPECT_EQ(params.tick(3 * s / 2).requests, lists(cam, 1));
  EXPECT_EQ(params.tick(3 * s - 1).requests, std::vector<Out>{});
  EXPECT_EQ(params.tick(3 * s).requests, lists(cam, 1));
  EXPECT_TRUE(params.take().empty());
  EXPECT_TRUE(params.tick(9 * s / 2).requests.empty());
  EXPECT_FALSE(params.waiting());
  auto told = settings_of(params.take());
  EXPECT_EQ(told.camera, cam);
  EXPECT_EQ(told.report, (Ended{"The camera did not answer."}));
  EXPECT_TRUE(params.take().empty());  // told once
}

TEST(CameraParams, CompleteListingEndsWithoutTextAndGivesValuesInNameOrder) {
  Params params;
  params.list(cam, 0);
  params.value(cam, value_of("ZOOM", Value{std::uint8_t{2}}, 3, 2), s);
  params.value(cam, value_of("EXPOSURE", Value{0.5f}, 3, 0), s);
  EXPECT_TRUE(params.waiting());
  EXPECT_EQ(params.find(cam)->listing, Listing::Receiving);
  params.value(cam, value_of("ISO", Value{std::uint32_t{400}}, 3, 1), s);
  EXPECT_FALSE(params.waiting());
  auto told = settings_of(params.take());
  EXPECT_EQ(told.report, Ended{});
  ASSERT_EQ(told.values.size(), 3u);
  EXPECT_EQ(told.values[0], (Setting{"EXPOSURE", Value{0.5f}}));
  EXPECT_EQ(told.values[1].name, "ISO");
  EXPECT_EQ(told.values[2].name, "ZOOM");
  // A value after the listing is kept and told without an end.
  params.value(cam, value_of("ZOOM", Value{std::uint8_t{3}}, 3, 2), 2 * s);
  told = settings_of(params.take());
  EXPECT_EQ(told.report, std::nullopt);
  EXPECT_EQ(told.values, (std::vector<Setting>{{"ZOOM", Value{std::uint8_t{3}}}}));
}

TEST(CameraParams, StalledListingIsReReadByIndexThenEnds) {
  Params params;
  params.list(cam, 0);
  const std::uint64_t t = 10 * s;
  for (std::uint16_t i = 0; i < 10; ++i)
    params.value(cam, value_of("P" + std::to_string(i), Value{std::int32_t{i}}, 20, i), t);
  params.take();
  std::vector<Out> batch;
  for (std::uint16_t i = 10; i < 20; ++i) batch.push_back(Out{cam, request::ReadIndex{i}});
  EXPECT_TRUE(params.tick(t + s - 1).requests.empty());
  EXPECT_EQ(params.tick(t + s).requests, batch);
  EXPECT_EQ(params.tick(t + 2 * s).requests, batch);
  EXPECT_EQ(params.tick(t + 3 * s).requests, batch);
  EXPECT_TRUE(params.take().empty());
  EXPECT_TRUE(params.tick(t + 4 * s).requests.empty());
  EXPECT_FALSE(params.waiting());
  EXPECT_EQ(settings_of(params.take()).report, (Ended{"The camera gave 10 of its 20 settings and stopped answering."}));
}

TEST(CameraParams, ReReadsAskAtMostSixteenIndicesAndAnArrivalRestartsTheCount) {
  Params params;
  params.list(cam, 0);
  params.value(cam, value_of("A", Value{std::uint8_t{1}}, 40, 0), 0);
  auto first = params.tick(s).requests;
  ASSERT_EQ(first.size(), 16u);
  EXPECT_EQ(first.front(), (Out{cam, request::ReadIndex{1}}));
  EXPECT_EQ(first.back(), (Out{cam, request::ReadIndex{16}}));
  params.tick(2 * s);
  params.tick(3 * s);  // three quiet batches
  params.value(cam, value_of("B", Value{std::uint8_t{1}}, 40, 1), 3 * s + 1);
  EXPECT_EQ(params.tick(4 * s + 1).requests.size(), 16u);  // something new: keeps asking
  EXPECT_TRUE(params.waiting());
}

TEST(CameraParams, NamesBeyondTheLimitAreNotKeptAndTheEndSaysSo) {
  Params params;
  params.list(cam, 0);
  for (std::uint16_t i = 0; i < 1200; ++i)
    params.value(cam, value_of("S" + std::to_string(i), Value{std::uint8_t{1}}, 1200, i), s);
  auto told = settings_of(params.take());
  EXPECT_EQ(told.values.size(), kMostNames);
  EXPECT_EQ(told.report,
            (Ended{"The camera listed 1,200 settings. Tesmir read 1,024 of them and not the other 176, because it "
                   "keeps at most 1,024 names from one camera, whose list is its own to send. A setting here that "
                   "shows no value may be one it did not read."}));
  // A stall later words its own sentence and keeps the note's tail.
  params.list(cam, 2 * s);
  params.value(cam, value_of("S0", Value{std::uint8_t{1}}, 1200, 0), 2 * s);
  params.value(cam, value_of("S1100", Value{std::uint8_t{1}}, 1200, 1100), 2 * s);
  for (std::uint64_t k = 3; k <= 6; ++k) params.tick(k * s);
  told = settings_of(params.take());
  ASSERT_TRUE(told.report && told.report->text);
  EXPECT_TRUE(told.report->text->starts_with(
      "The camera gave 2 of its 1,200 settings and stopped answering. Tesmir read 1 of them and not the other 1, "
      "because"))
      << *told.report->text;
}

TEST(CameraParams, ReadsByName) {
  Params params;
  // Names that cannot be asked for are skipped; with none left the read is over at once.
  EXPECT_TRUE(params.read(cam, {"", "SEVENTEEN_LETTERS", "\xc3\xa9t\xc3\xa9"}, 0).empty());
  EXPECT_FALSE(params.waiting());
  EXPECT_EQ(settings_of(params.take()).report, Ended{});

  EXPECT_EQ(params.read(cam, {"ISO", "", "WB"}, 0),
            (std::vector<Out>{{cam, request::Read{"ISO"}}, {cam, request::Read{"WB"}}}));
  params.value(cam, value_of("ISO", Value{std::uint32_t{100}}, 30, 4), s);
  EXPECT_EQ(params.take(), (std::vector<Told>{told::Settings{cam, {{"ISO", Value{std::uint32_t{100}}}}, {}}}));
  params.value(cam, value_of("WB", Value{std::uint8_t{2}}, 30, 7), s);
  auto told = settings_of(params.take());
  EXPECT_EQ(told.report, Ended{});  // the last outstanding read answered
  EXPECT_FALSE(params.waiting());
}

TEST(CameraParams, UnansweredReadIsAskedThreeTimes) {
  Params params;
  params.read(cam, {"ISO"}, 0);
  const std::vector<Out> again{{cam, request::Read{"ISO"}}};
  EXPECT_EQ(params.tick(3 * s / 2).requests, again);
  EXPECT_EQ(params.tick(3 * s).requests, again);
  EXPECT_TRUE(params.tick(9 * s / 2).requests.empty());
  EXPECT_FALSE(params.waiting());
  EXPECT_EQ(settings_of(params.take()).report, (Ended{"The camera did not answer."}));
}

TEST(CameraParams, WriteWaitsForItsAcknowledgement) {
  Params params;
  auto sent = params.set(cam, "cmd-1", "ISO", Value{std::uint32_t{200}}, 0);
  ASSERT_TRUE(sent);
  EXPECT_EQ(*sent, (Out{cam, request::Set{"ISO", Value{std::uint32_t{200}}}}));
  EXPECT_EQ(params.set(cam, "cmd-2", "ISO", Value{std::uint32_t{400}}, 1),
            std::unexpected(std::string("the same setting is still waiting for the camera's answer")));
  EXPECT_TRUE(params.set(cam, "cmd-3", "WB", Value{std::uint8_t{1}}, 1));  // another setting goes
  // The camera's acknowledgement carries its value now.
  auto told = params.ack(cam, ack_of("ISO", Value{std::uint32_t{160}}, 0), s);
  EXPECT_EQ(told, (std::vector<Told>{told::Set{"cmd-1", "ISO", Accepted{}, 1}}));
  EXPECT_EQ(settings_of(params.take()).values, (std::vector<Setting>{{"ISO", Value{std::uint32_t{160}}}}));
  EXPECT_TRUE(params.set(cam, "cmd-4", "ISO", Value{std::uint32_t{400}}, 2 * s));
}

TEST(CameraParams, RefusedWritesSayWhy) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases{
      {1, "It does not have this setting, or does not take this value for it. The camera said: Value unsupported."},
      {2, "The camera said: Failed."},
      {7, "The camera said: result 7."}};
  for (const auto& [result, text] : cases) {
    Params params;
    params.set(cam, "c", "ISO", Value{std::uint32_t{200}}, 0);
    auto told = params.ack(cam, ack_of("ISO", Value{std::uint32_t{100}}, result), s);
    EXPECT_EQ(told, (std::vector<Told>{told::Set{"c", "ISO", Refused{text}, 1}})) << int(result);
    // A failed write still says what the camera holds; the others do not.
    EXPECT_EQ(params.take().size(), result == 2 ? 1u : 0u) << int(result);
  }
}

TEST(CameraParams, UnacknowledgedWriteIsSentThreeTimes) {
  Params params;
  params.set(cam, "c", "ISO", Value{std::uint32_t{200}}, 0);
  const std::vector<Out> again{{cam, request::Set{"ISO", Value{std::uint32_t{200}}}}};
  EXPECT_EQ(params.tick(3 * s / 2).requests, again);
  EXPECT_EQ(params.tick(3 * s).requests, again);
  auto ticked = params.tick(9 * s / 2);
  EXPECT_TRUE(ticked.requests.empty());
  EXPECT_EQ(ticked.told, (std::vector<Told>{told::Set{"c", "ISO", NoAnswer{}, 3}}));
  EXPECT_FALSE(params.waiting());
}

TEST(CameraParams, InProgressIsToldOnceAndWaitsThirtySeconds) {
  Params params;
  params.set(cam, "c", "ISO", Value{std::uint32_t{200}}, 0);
  EXPECT_EQ(params.ack(cam, ack_of("ISO", Value{std::uint32_t{200}}, 3), s),
            (std::vector<Told>{told::Working{"c", "ISO"}}));
  EXPECT_TRUE(params.ack(cam, ack_of("ISO", Value{std::uint32_t{200}}, 3), 10 * s).empty());  // restarts the wait
  auto ticked = params.tick(39 * s);
  EXPECT_TRUE(ticked.requests.empty());  // never sent again while working
  EXPECT_TRUE(ticked.told.empty());
  ticked = params.tick(40 * s);
  EXPECT_EQ(ticked.told, (std::vector<Told>{told::Set{"c", "ISO", NoAnswer{}, 1}}));
}

TEST(CameraParams, AcknowledgementsWithoutAWrite) {
  Params params;
  params.list(cam, 0);
  params.take();
  EXPECT_TRUE(params.ack(cam, ack_of("ISO", Value{std::uint32_t{1}}, 0), s).empty());
  EXPECT_TRUE(params.ack(cam, ack_of("WB", Value{std::uint8_t{1}}, 1), s).empty());
  EXPECT_EQ(settings_of(params.take()).values, (std::vector<Setting>{{"ISO", Value{std::uint32_t{1}}}}));
  // Nothing at all for a camera never asked.
  EXPECT_TRUE(params.ack(other, ack_of("ISO", Value{std::uint32_t{1}}, 0), s).empty());
  params.value(other, value_of("ISO", Value{std::uint32_t{1}}, 1, 0), s);
  EXPECT_TRUE(params.take().empty());
  EXPECT_EQ(params.find(other), nullptr);
}

TEST(CameraParams, AnAcknowledgementWithoutAWriteKeepsItsValueOnlyUnderAKeptName) {
  Params params;
  params.read(cam, {"ASKED"}, 0);
  params.ack(cam, ack_of("ASKED", Value{std::uint8_t{1}}, 0), s);
  EXPECT_TRUE(params.find(cam)->names.contains("ASKED"));
  EXPECT_EQ(settings_of(params.take()).values, (std::vector<Setting>{{"ASKED", Value{std::uint8_t{1}}}}));

  // Every name slot taken: a name only asked for is not kept from an acknowledgement.
  Params full;
  full.list(cam, 0);
  for (std::uint16_t i = 0; i < kMostNames; ++i)
    full.value(cam, value_of("S" + std::to_string(i), Value{std::uint8_t{1}}, 2000, i), s);
  full.take();
  full.read(cam, {"ASKED"}, s);
  full.ack(cam, ack_of("ASKED", Value{std::uint8_t{1}}, 2), s);
  EXPECT_FALSE(full.find(cam)->names.contains("ASKED"));
  EXPECT_TRUE(full.take().empty());
}

TEST(CameraParams, ForgetTellsWaitingWritesAsUnanswered) {
  Params params;
  params.set(cam, "c1", "ISO", Value{std::uint32_t{200}}, 0);
  params.set(cam, "c2", "WB", Value{std::uint8_t{1}}, 0);
  params.set(Camera{"tcp", "", 1, 100}, "c3", "ISO", Value{std::uint32_t{200}}, 0);
  auto told = params.forget([](const Camera& c) { return c.link == "udp"; });
  EXPECT_EQ(told, (std::vector<Told>{told::Set{"c1", "ISO", NoAnswer{}, 1}, told::Set{"c2", "WB", NoAnswer{}, 1}}));
  EXPECT_EQ(params.find(cam), nullptr);
  EXPECT_NE(params.find(Camera{"tcp", "", 1, 100}), nullptr);
  EXPECT_TRUE(params.waiting());
}

TEST(CameraParamsValue, OfAnOperatorsNumber) {
  const double two_64 = 18446744073709551616.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::tuple<std::uint8_t, double, std::optional<Value>>> cases{
      {1, 255.5, std::nullopt},
      {1, 255, Value{std::uint8_t{255}}},
      {1, 256, std::nullopt},
      {0, 1, Value{std::uint8_t{1}}},
      {0, 2, std::nullopt},
      {2, -128, Value{std::int8_t{-128}}},
      {4, -32769, std::nullopt},
      {5, 4294967295.0, Value{std::uint32_t{4294967295u}}},
      {5, -1, std::nullopt},
      {6, -2147483648.0, Value{std::int32_t{-2147483647 - 1}}},
      {7, two_64, Value{std::numeric_limits<std::uint64_t>::max()}},
      {8, 9223372036854775808.0, Value{std::numeric_limits<std::int64_t>::max()}},
      {8, -9223372036854775808.0, Value{std::numeric_limits<std::int64_t>::min()}},
      {9, 0.1, Value{0.1f}},
      {9, 1e300, std::nullopt},
      {10, 0.1, Value{0.1}},
      {10, nan, std::nullopt},
      {11, 1, std::nullopt},
  };
  for (const auto& [type, number, want] : cases) EXPECT_EQ(Value::of(type, number), want) << int(type) << " " << number;
}

TEST(CameraParamsValue, ReadNumberAndField) {
  std::array<std::uint8_t, 128> field{};
  field[0] = '4';
  field[1] = 'K';
  EXPECT_EQ(Value::read(11, field), (Value{std::vector<std::uint8_t>{'4', 'K'}}));
  EXPECT_EQ(Value::read(11, std::array<std::uint8_t, 128>{}), (Value{std::vector<std::uint8_t>{}}));
  EXPECT_EQ(Value::read(12, field), std::nullopt);
  EXPECT_EQ(Value{0.1f}.number(), 0.1);
  EXPECT_EQ(Value{std::int64_t{-5}}.number(), -5.0);
  EXPECT_EQ(Value{std::vector<std::uint8_t>{1}}.number(), std::nullopt);
  for (const Value& v : {Value{std::int16_t{-2}}, Value{2.5}, Value{std::vector<std::uint8_t>{'4', 'K'}}})
    EXPECT_EQ(Value::read(v.type(), v.field()), v);
}

}  // namespace
}  // namespace tesmir_mavlink::camera_params
