#include "core/domain/frames.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

namespace tesmir_core::domain::frames {
namespace {

enum class Turn : std::uint8_t { Cw, Ccw, None };
using enum Turn;

struct MotorEntry {
  std::uint8_t order;  // test order
  double right;
  double forward;
  Turn turn;
};

struct FrameEntry {
  std::uint8_t frame_class;
  std::vector<std::uint8_t> types;
  std::string_view name;
  std::vector<MotorEntry> motors;  // in output order, output 1 first
};

// The first entry whose class and type match is used. The Y6A entry lists no
// types: it is the fallback for every class-5 type the others do not hold.
const std::vector<FrameEntry>& frame_table() {
  static const std::vector<FrameEntry> table = {
      {1, {0}, "Quad +", {{2, 1, 0, Ccw}, {4, -1, 0, Ccw}, {1, 0, 1, Cw}, {3, 0, -1, Cw}}},
      {1, {1}, "Quad X", {{1, 0.707, 0.707, Ccw}, {3, -0.707, -0.707, Ccw}, {4, -0.707, 0.707, Cw}, {2, 0.707, -0.707, Cw}}},
      {1, {2}, "Quad V", {{1, 0.74, 0.673, Ccw}, {3, -0.471, -0.673, Ccw}, {4, -0.74, 0.673, Cw}, {2, 0.471, -0.673, Cw}}},
      {1, {3}, "Quad H", {{1, 0.707, 0.707, Cw}, {3, -0.707, -0.707, Cw}, {4, -0.707, 0.707, Ccw}, {2, 0.707, -0.707, Ccw}}},
      {1, {4}, "Quad V-tail", {{1, 0.707, 0.376, None}, {3, -0.707, -0.707, Cw}, {4, -0.707, 0.376, None}, {2, 0.707, -0.707, Ccw}}},
      {1, {5}, "Quad A-tail", {{1, 0.857, 0.456, None}, {3, -0.514, -0.857, Ccw}, {4, -0.857, 0.456, None}, {2, 0.514, -0.857, Cw}}},
      {1, {6}, "Quad + reversed", {{2, 1, 0, Cw}, {4, -1, 0, Cw}, {1, 0, 1, Ccw}, {3, 0, -1, Ccw}}},
      {1, {12}, "Quad X, Betaflight order", {{2, 0.707, -0.707, Cw}, {1, 0.707, 0.707, Ccw}, {3, -0.707, -0.707, Ccw}, {4, -0.707, 0.707, Cw}}},
      {1, {13}, "Quad X, DJI order", {{1, 0.707, 0.707, Ccw}, {4, -0.707, 0.707, Cw}, {3, -0.707, -0.707, Ccw}, {2, 0.707, -0.707, Cw}}},
      {1, {14}, "Quad X, clockwise order", {{1, 0.707, 0.707, Ccw}, {2, 0.707, -0.707, Cw}, {3, -0.707, -0.707, Ccw}, {4, -0.707, 0.707, Cw}}},
      {1, {16}, "Quad +, no yaw torque", {{2, 1, 0, None}, {4, -1, 0, None}, {1, 0, 1, None}, {3, 0, -1, None}}},
      {1, {17}, "Quad X, no yaw torque", {{1, 0.707, 0.707, None}, {3, -0.707, -0.707, None}, {4, -0.707, 0.707, None}, {2, 0.707, -0.707, None}}},
      {1, {18}, "Quad X reversed, Betaflight order", {{2, 0.707, -0.707, Ccw}, {1, 0.707, 0.707, Cw}, {3, -0.707, -0.707, Cw}, {4, -0.707, 0.707, Ccw}}},
      {1, {19}, "Quad Y4", {{1, 0.682, 0.403, Ccw}, {2, 0, -1, Cw}, {3, 0, -1, Ccw}, {4, -0.682, 0.403, Cw}}},
      {2, {0}, "Hexa +", {{1, 0, 0.894, Cw}, {4, 0, -0.894, Ccw}, {5, -0.894, -0.447, Cw}, {2, 0.894, 0.447, Ccw}, {6, -0.894, 0.447, Ccw}, {3, 0.894, -0.447, Cw}}},
      {2, {1}, "Hexa X", {{2, 0.894, 0, Cw}, {5, -0.894, 0, Ccw}, {6, -0.447, 0.894, Cw}, {3, 0.447, -0.894, Ccw}, {1, 0.447, 0.894, Ccw}, {4, -0.447, -0.894, Cw}}},
      {2, {3}, "Hexa H", {{2, 0.707, 0, Cw}, {5, -0.707, 0, Ccw}, {6, -0.707, 0.707, Cw}, {3, 0.707, -0.707, Ccw}, {1, 0.707, 0.707, Ccw}, {4, -0.707, -0.707, Cw}}},
      {2, {13}, "Hexa X, DJI order", {{1, 0.447, 0.894, Ccw}, {6, -0.447, 0.894, Cw}, {5, -0.894, 0, Ccw}, {4, -0.447, -0.894, Cw}, {3, 0.447, -0.894, Ccw}, {2, 0.894, 0, Cw}}},
      {2, {14}, "Hexa X, clockwise order", {{1, 0.447, 0.894, Ccw}, {2, 0.894, 0, Cw}, {3, 0.447, -0.894, Ccw}, {4, -0.447, -0.894, Cw}, {5, -0.894, 0, Ccw}, {6, -0.447, 0.894, Cw}}},
      {3, {0}, "Octa +", {{1, 0, 1, Cw}, {5, 0, -1, Cw}, {2, 0.707, 0.707, Ccw}, {4, 0.707, -0.707, Ccw}, {8, -0.707, 0.707, Ccw}, {6, -0.707, -0.707, Ccw}, {7, -1, 0, Cw}, {3, 1, 0, Cw}}},
      {3, {1}, "Octa X", {{1, 0.383, 0.924, Cw}, {5, -0.383, -0.924, Cw}, {2, 0.924, 0.383, Ccw}, {4, 0.383, -0.924, Ccw}, {8, -0.383, 0.924, Ccw}, {6, -0.924, -0.383, Ccw}, {7, -0.924, 0.383, Cw}, {3, 0.924, -0.383, Cw}}},
      {3, {2}, "Octa V", {{7, -0.587, 0.24, Cw}, {3, 0.474, -0.226, Cw}, {6, -0.474, -0.226, Ccw}, {4, 0.354, -0.707, Ccw}, {8, -0.707, 0.707, Ccw}, {2, 0.587, 0.24, Ccw}, {1, 0.707, 0.707, Cw}, {5, -0.354, -0.707, Cw}}},
      {3, {3}, "Octa H", {{1, 0.707, 0.707, Cw}, {5, -0.707, -0.707, Cw}, {2, 0.707, 0.235, Ccw}, {4, 0.707, -0.707, Ccw}, {8, -0.707, 0.707, Ccw}, {6, -0.707, -0.235, Ccw}, {7, -0.707, 0.235, Cw}, {3, 0.707, -0.235, Cw}}},
      {3, {13}, "Octa X, DJI order", {{1, 0.383, 0.924, Ccw}, {8, -0.383, 0.924, Cw}, {7, -0.924, 0.383, Ccw}, {6, -0.924, -0.383, Cw}, {5, -0.383, -0.924, Ccw}, {4, 0.383, -0.924, Cw}, {3, 0.924, -0.383, Ccw}, {2, 0.924, 0.383, Cw}}},
      {3, {14}, "Octa X, clockwise order", {{1, 0.383, 0.924, Ccw}, {2, 0.924, 0.383, Cw}, {3, 0.924, -0.383, Ccw}, {4, 0.383, -0.924, Cw}, {5, -0.383, -0.924, Ccw}, {6, -0.924, -0.383, Cw}, {7, -0.924, 0.383, Ccw}, {8, -0.383, 0.924, Cw}}},
      {3, {15}, "Octa I", {{5, -0.235, -0.707, Cw}, {1, 0.235, 0.707, Cw}, {6, -0.707, -0.707, Ccw}, {8, -0.235, 0.707, Ccw}, {4, 0.235, -0.707, Ccw}, {2, 0.707, 0.707, Ccw}, {3, 0.707, -0.707, Cw}, {7, -0.707, 0.707, Cw}}},
      {4, {0}, "Octa quad +", {{1, 0, 1, Ccw}, {7, -0.846, 0, Cw}, {5, 0, -1, Ccw}, {3, 0.846, 0, Cw}, {8, -0.846, 0, Ccw}, {2, 0, 1, Cw}, {4, 0.846, 0, Ccw}, {6, 0, -1, Cw}}},
      {4, {1}, "Octa quad X", {{1, 0.707, 0.707, Ccw}, {7, -0.707, 0.707, Cw}, {5, -0.707, -0.707, Ccw}, {3, 0.707, -0.707, Cw}, {8, -0.707, 0.707, Ccw}, {2, 0.707, 0.707, Cw}, {4, 0.707, -0.707, Ccw}, {6, -0.707, -0.707, Cw}}},
      {4, {2}, "Octa quad V", {{1, 0.707, 0.707, Ccw}, {7, -0.707, 0.707, Cw}, {5, -0.495, -0.707, Ccw}, {3, 0.495, -0.707, Cw}, {8, -0.707, 0.707, Ccw}, {2, 0.707, 0.707, Cw}, {4, 0.495, -0.707, Ccw}, {6, -0.495, -0.707, Cw}}},
      {4, {3}, "Octa quad H", {{1, 0.707, 0.707, Cw}, {7, -0.707, 0.707, Ccw}, {5, -0.707, -0.707, Cw}, {3, 0.707, -0.707, Ccw}, {8, -0.707, 0.707, Cw}, {2, 0.707, 0.707, Ccw}, {4, 0.707, -0.707, Cw}, {6, -0.707, -0.707, Ccw}}},
      {4, {12}, "Octa quad X, Betaflight order", {{3, 0.707, -0.707, Cw}, {1, 0.707, 0.707, Ccw}, {5, -0.707, -0.707, Ccw}, {7, -0.707, 0.707, Cw}, {4, 0.707, -0.707, Ccw}, {2, 0.707, 0.707, Cw}, {6, -0.707, -0.707, Cw}, {8, -0.707, 0.707, Ccw}}},
      {4, {14}, "Octa quad X, clockwise order", {{1, 0.707, 0.707, Ccw}, {2, 0.707, 0.707, Cw}, {3, 0.707, -0.707, Cw}, {4, 0.707, -0.707, Ccw}, {5, -0.707, -0.707, Ccw}, {6, -0.707, -0.707, Cw}, {7, -0.707, 0.707, Cw}, {8, -0.707, 0.707, Ccw}}},
      {4, {18}, "Octa quad X reversed, Betaflight order", {{3, 0.707, -0.707, Ccw}, {1, 0.707, 0.707, Cw}, {5, -0.707, -0.707, Cw}, {7, -0.707, 0.707, Ccw}, {4, 0.707, -0.707, Cw}, {2, 0.707, 0.707, Ccw}, {6, -0.707, -0.707, Ccw}, {8, -0.707, 0.707, Cw}}},
      {5, {}, "Y6A", {{2, 0.895, 0.447, Ccw}, {5, -0.895, 0.447, Cw}, {6, -0.895, 0.447, Ccw}, {4, 0, -0.895, Cw}, {1, 0.895, 0.447, Cw}, {3, 0, -0.895, Ccw}}},
      {5, {10}, "Y6B", {{1, 0.894, 0.447, Cw}, {2, 0.894, 0.447, Ccw}, {3, 0, -0.894, Cw}, {4, 0, -0.894, Ccw}, {5, -0.894, 0.447, Cw}, {6, -0.894, 0.447, Ccw}}},
      {5, {11}, "Y6F", {{3, 0, -0.894, Ccw}, {1, 0.894, 0.447, Ccw}, {5, -0.894, 0.447, Ccw}, {4, 0, -0.894, Cw}, {2, 0.894, 0.447, Cw}, {6, -0.894, 0.447, Cw}}},
      {12, {0}, "Dodeca hexa +", {{1, 0, 0.894, Ccw}, {2, 0, 0.894, Cw}, {3, 0.894, 0.447, Cw}, {4, 0.894, 0.447, Ccw}, {5, 0.894, -0.447, Ccw}, {6, 0.894, -0.447, Cw}, {7, 0, -0.894, Cw}, {8, 0, -0.894, Ccw}, {9, -0.894, -0.447, Ccw}, {10, -0.894, -0.447, Cw}, {11, -0.894, 0.447, Cw}, {12, -0.894, 0.447, Ccw}}},
      {12, {1}, "Dodeca hexa X", {{1, 0.447, 0.894, Ccw}, {2, 0.447, 0.894, Cw}, {3, 0.894, 0, Cw}, {4, 0.894, 0, Ccw}, {5, 0.447, -0.894, Ccw}, {6, 0.447, -0.894, Cw}, {7, -0.447, -0.894, Cw}, {8, -0.447, -0.894, Ccw}, {9, -0.894, 0, Ccw}, {10, -0.894, 0, Cw}, {11, -0.447, 0.894, Cw}, {12, -0.447, 0.894, Ccw}}},
      {14, {0}, "Deca +", {{1, 0, 0.955, Ccw}, {2, 0.59, 0.773, Cw}, {3, 0.955, 0.295, Ccw}, {4, 0.955, -0.295, Cw}, {5, 0.59, -0.773, Ccw}, {6, 0, -0.955, Cw}, {7, -0.59, -0.773, Ccw}, {8, -0.955, -0.295, Cw}, {9, -0.955, 0.295, Ccw}, {10, -0.59, 0.773, Cw}}},
      {14, {1, 14}, "Deca X", {{1, 0.295, 0.955, Ccw}, {2, 0.773, 0.59, Cw}, {3, 0.955, 0, Ccw}, {4, 0.773, -0.59, Cw}, {5, 0.295, -0.955, Ccw}, {6, -0.295, -0.955, Cw}, {7, -0.773, -0.59, Ccw}, {8, -0.955, 0, Cw}, {9, -0.773, 0.59, Ccw}, {10, -0.295, 0.955, Cw}}},
  };
  return table;
}

constexpr std::uint8_t kY6Class = 5;

std::optional<Spin> spin_of(Turn t) {
  switch (t) {
    case Cw: return Spin::Clockwise;
    case Ccw: return Spin::CounterClockwise;
    case None: break;
  }
  return std::nullopt;
}

bool same_place(const MotorPlace& a, const MotorPlace& b) {
  return std::abs(a.right - b.right) < 0.001 && std::abs(a.forward - b.forward) < 0.001;
}

}  // namespace

MotorLayout multicopter(std::uint8_t frame_class, std::uint8_t frame_type) {
  const auto& table = frame_table();
  auto it = std::find_if(table.begin(), table.end(), [&](const FrameEntry& f) {
    return f.frame_class == frame_class && std::ranges::find(f.types, frame_type) != f.types.end();
  });
  if (it == table.end() && frame_class == kY6Class)
    it = std::find_if(table.begin(), table.end(),
                      [](const FrameEntry& f) { return f.frame_class == kY6Class && f.types.empty(); });
  if (it == table.end()) return {fmt::format("Frame class {}, type {}", frame_class, frame_type), {}};

  MotorLayout layout{std::string(it->name), {}};
  std::uint8_t output = 0;
  for (const MotorEntry& m : it->motors)
    layout.motors.push_back({m.order, letter(m.order), ++output, m.right, m.forward, spin_of(m.turn), 0});
  std::ranges::stable_sort(layout.motors, {}, &MotorPlace::order);

  // A coaxial pair shares one place; the later motor in test order is drawn
  // stacked on the earlier one.
  for (auto place = layout.motors.begin(); place != layout.motors.end(); ++place) {
    const auto below = std::count_if(layout.motors.begin(), place, [&](const MotorPlace& p) { return same_place(p, *place); });
    place->stack = static_cast<std::uint8_t>(std::min<std::ptrdiff_t>(below, 255));
  }
  return layout;
}

MotorLayout rover(bool skid_steering) {
  if (skid_steering)
    return {"Skid-steer rover", {{3, "Left", 3, -0.7, 0, std::nullopt, 0}, {4, "Right", 4, 0.7, 0, std::nullopt, 0}}};
  return {"Rover", {{1, "Throttle", 1, 0, -0.7, std::nullopt, 0}, {2, "Steering", 2, 0, 0.7, std::nullopt, 0}}};
}

std::string letter(std::uint8_t number) {
  if (number >= 1 && number <= 26) return std::string(1, static_cast<char>('A' + number - 1));
  return std::to_string(number);
}

}  // namespace tesmir_core::domain::frames
