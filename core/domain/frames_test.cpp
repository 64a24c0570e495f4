#include "core/domain/frames.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace tesmir_core::domain::frames {
namespace {

namespace json = tesmir_core::encoding::json;
constexpr auto CW = Spin::Clockwise;
constexpr auto CCW = Spin::CounterClockwise;

// Every (class, type) pair the frame table holds, with its name and motor count.
struct Known {
  std::uint8_t frame_class, frame_type;
  std::string_view name;
  std::size_t motors;
};
constexpr Known kKnown[] = {
    {1, 0, "Quad +", 4},
    {1, 1, "Quad X", 4},
    {1, 2, "Quad V", 4},
    {1, 3, "Quad H", 4},
    {1, 4, "Quad V-tail", 4},
    {1, 5, "Quad A-tail", 4},
    {1, 6, "Quad + reversed", 4},
    {1, 12, "Quad X, Betaflight order", 4},
    {1, 13, "Quad X, DJI order", 4},
    {1, 14, "Quad X, clockwise order", 4},
    {1, 16, "Quad +, no yaw torque", 4},
    {1, 17, "Quad X, no yaw torque", 4},
    {1, 18, "Quad X reversed, Betaflight order", 4},
    {1, 19, "Quad Y4", 4},
    {2, 0, "Hexa +", 6},
    {2, 1, "Hexa X", 6},
    {2, 3, "Hexa H", 6},
    {2, 13, "Hexa X, DJI order", 6},
    {2, 14, "Hexa X, clockwise order", 6},
    {3, 0, "Octa +", 8},
    {3, 1, "Octa X", 8},
    {3, 2, "Octa V", 8},
    {3, 3, "Octa H", 8},
    {3, 13, "Octa X, DJI order", 8},
    {3, 14, "Octa X, clockwise order", 8},
    {3, 15, "Octa I", 8},
    {4, 0, "Octa quad +", 8},
    {4, 1, "Octa quad X", 8},
    {4, 2, "Octa quad V", 8},
    {4, 3, "Octa quad H", 8},
    {4, 12, "Octa quad X, Betaflight order", 8},
    {4, 14, "Octa quad X, clockwise order", 8},
    {4, 18, "Octa quad X reversed, Betaflight order", 8},
    {5, 0, "Y6A", 6},
    {5, 99, "Y6A", 6},
    {5, 10, "Y6B", 6},
    {5, 11, "Y6F", 6},
    {12, 0, "Dodeca hexa +", 12},
    {12, 1, "Dodeca hexa X", 12},
    {14, 0, "Deca +", 10},
    {14, 1, "Deca X", 10},
    {14, 14, "Deca X", 10},
};

TEST(Multicopter, FrameNamesAndMotorCounts) {
  for (const auto& k : kKnown) {
    const MotorLayout l = multicopter(k.frame_class, k.frame_type);
    EXPECT_EQ(l.frame, k.name) << int(k.frame_class) << "/" << int(k.frame_type);
    EXPECT_EQ(l.motors.size(), k.motors) << k.name;
  }
}

TEST(Multicopter, EveryLayoutIsInTestOrderWithEachOutputOnce) {
  for (const auto& k : kKnown) {
    SCOPED_TRACE(k.name);
    const MotorLayout l = multicopter(k.frame_class, k.frame_type);
    std::set<int> outputs;
    for (std::size_t i = 0; i < l.motors.size(); ++i) {
      const MotorPlace& p = l.motors[i];
      EXPECT_EQ(p.order, i + 1);
      EXPECT_EQ(p.label, letter(p.order));
      outputs.insert(p.motor);
      EXPECT_LE(std::hypot(p.right, p.forward), 1.0005);
    }
    EXPECT_EQ(outputs.size(), l.motors.size());
    EXPECT_EQ(*outputs.begin(), 1);
    EXPECT_EQ(*outputs.rbegin(), static_cast<int>(l.motors.size()));
  }
}

TEST(Multicopter, QuadXPlaces) {
  const MotorLayout want{"Quad X",
                         {{1, "A", 1, 0.707, 0.707, CCW, 0},
                          {2, "B", 4, 0.707, -0.707, CW, 0},
                          {3, "C", 2, -0.707, -0.707, CCW, 0},
                          {4, "D", 3, -0.707, 0.707, CW, 0}}};
  EXPECT_EQ(multicopter(1, 1), want);
}

TEST(Multicopter, UnknownFramesHaveNoMotors) {
  struct Case {
    std::uint8_t frame_class, frame_type;
    std::string_view frame;
  };
  const Case cases[] = {
      {7, 1, "Frame class 7, type 1"},
      {2, 2, "Frame class 2, type 2"},
      {0, 0, "Frame class 0, type 0"},
      {255, 255, "Frame class 255, type 255"},
      {14, 2, "Frame class 14, type 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(multicopter(c.frame_class, c.frame_type), (MotorLayout{std::string(c.frame), {}}));
}

std::vector<int> stacks(const MotorLayout& l) {
  std::vector<int> out;
  for (const auto& p : l.motors) out.push_back(p.stack);
  return out;
}

TEST(Multicopter, CoaxialPairsStackInTestOrder) {
  struct Case {
    std::uint8_t frame_class, frame_type;
    std::vector<int> stacks;
  };
  const Case cases[] = {
      {5, 10, {0, 1, 0, 1, 0, 1}},                    // Y6B
      {5, 0, {0, 1, 0, 1, 0, 1}},                     // Y6A: listed out of test order, stacked after sorting
      {5, 11, {0, 1, 0, 1, 0, 1}},                    // Y6F: listed out of order too
      {12, 0, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},  // Dodeca hexa +
      {4, 0, {0, 1, 0, 1, 0, 1, 0, 1}},               // Octa quad +
      {4, 1, {0, 1, 0, 1, 0, 1, 0, 1}},
      {4, 12, {0, 1, 0, 1, 0, 1, 0, 1}},
      {4, 14, {0, 1, 0, 1, 0, 1, 0, 1}},
      {1, 1, {0, 0, 0, 0}},
      {1, 19, {0, 0, 1, 0}},  // Quad Y4: the two rear motors share a place
      {3, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(stacks(multicopter(c.frame_class, c.frame_type)), c.stacks) << int(c.frame_class) << "/" << int(c.frame_type);

  // Y6A: test order 1 and 2 are outputs 5 and 1 at the same place; the first in test order is the lower one.
  const MotorLayout y6a = multicopter(5, 0);
  EXPECT_EQ(y6a.motors[0].motor, 5);
  EXPECT_EQ(y6a.motors[0].spin, CW);
  EXPECT_EQ(y6a.motors[1].motor, 1);
  EXPECT_EQ(y6a.motors[1].spin, CCW);
}

TEST(Multicopter, MotorsWithoutYawTorqueHaveNoSpin) {
  struct Case {
    std::uint8_t frame_class, frame_type;
    std::vector<std::optional<Spin>> spins;
  };
  const Case cases[] = {
      {1, 16, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {1, 17, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {1, 4, {std::nullopt, CCW, CW, std::nullopt}},  // V-tail: the front motors yaw by tilt, not torque
      {1, 5, {std::nullopt, CW, CCW, std::nullopt}},
      {1, 0, {CW, CCW, CW, CCW}},
      {1, 6, {CCW, CW, CCW, CW}},
  };
  for (const auto& c : cases) {
    std::vector<std::optional<Spin>> got;
    for (const auto& p : multicopter(c.frame_class, c.frame_type).motors) got.push_back(p.spin);
    EXPECT_EQ(got, c.spins) << int(c.frame_class) << "/" << int(c.frame_type);
  }
}

TEST(Multicopter, OutputsFollowTheTablesOutputOrder) {
  // Octa V lists test orders 7, 3, 6, 4, 8, 2, 1, 5 for outputs 1 to 8.
  std::vector<int> outputs;
  for (const auto& p : multicopter(3, 2).motors) outputs.push_back(p.motor);
  EXPECT_EQ(outputs, (std::vector<int>{7, 6, 2, 4, 8, 3, 1, 5}));
  const MotorPlace first = multicopter(3, 2).motors[0];
  EXPECT_EQ(first, (MotorPlace{1, "A", 7, 0.707, 0.707, CW, 0}));
}

TEST(Rover, Layouts) {
  EXPECT_EQ(rover(false), (MotorLayout{"Rover",
                                       {{1, "Throttle", 1, 0, -0.7, std::nullopt, 0},
                                        {2, "Steering", 2, 0, 0.7, std::nullopt, 0}}}));
  EXPECT_EQ(rover(true), (MotorLayout{"Skid-steer rover",
                                      {{3, "Left", 3, -0.7, 0, std::nullopt, 0},
                                       {4, "Right", 4, 0.7, 0, std::nullopt, 0}}}));
}

TEST(Letter, LettersThenNumbers) {
  const std::pair<std::uint8_t, std::string_view> cases[] = {
      {1, "A"}, {2, "B"}, {25, "Y"}, {26, "Z"}, {27, "27"}, {0, "0"}, {100, "100"}, {255, "255"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(letter(n), want) << int(n);
}

TEST(MotorLayout, Json) {
  const MotorLayout l{"Rover", {{1, "Throttle", 1, 0, -0.7, std::nullopt, 0}, {2, "B", 2, 0.5, 1, CCW, 1}}};
  const std::string text = json::to_string(l);
  EXPECT_EQ(text,
            R"({"frame":"Rover","motors":[{"order":1,"label":"Throttle","motor":1,"right":0.0,"forward":-0.7,"stack":0},)"
            R"({"order":2,"label":"B","motor":2,"right":0.5,"forward":1.0,"spin":"counter-clockwise","stack":1}]})");
  EXPECT_EQ(json::from_string<MotorLayout>(text), l);
}

}  // namespace
}  // namespace tesmir_core::domain::frames
