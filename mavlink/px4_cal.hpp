#pragma once
// A PX4 sensor calibration talks to the ground station in status texts: lines
// that begin with "[cal]" for the guided calibrations, and plain lines for the
// quick magnetometer calibration. These readers turn one line into a value the
// calibration runs act on; they keep no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tesmir_mavlink::px4_cal {

// One side of the vehicle in a six-side calibration.
class Side {
 public:
  enum Value : std::uint8_t { Back, Front, Left, Right, Up, Down };

  constexpr Side(Value v) : value_(v) {}  // NOLINT: implicit by design
  constexpr Value value() const { return value_; }
  bool operator==(const Side&) const = default;

  // "back", "front", "left", "right", "up", "down", trimmed, any letter case.
  static std::optional<Side> from_word(std::string_view word);

 private:
  Value value_;
};

namespace cal_text {

struct Started {
  std::uint8_t version = 1;
  std::string sensor;
  bool operator==(const Started&) const = default;
};
struct Done {
  std::string text;
  bool operator==(const Done&) const = default;
};
struct Failed {
  std::string text;
  bool operator==(const Failed&) const = default;
};
struct Warning {
  std::string text;
  bool operator==(const Warning&) const = default;
};
struct Cancelled {
  bool operator==(const Cancelled&) const = default;
};
struct Progress {
  std::uint8_t percent = 0;  // at most 100
  bool operator==(const Progress&) const = default;
};
struct SideProgress {
  Side side = Side::Back;
  std::uint8_t percent = 0;
  bool operator==(const SideProgress&) const = default;
};
struct Pending {
  std::vector<Side> sides;
  bool operator==(const Pending&) const = default;
};
struct HoldPendingSide {
  bool operator==(const HoldPendingSide&) const = default;
};
struct RestDetected {
  bool operator==(const RestDetected&) const = default;
};
struct MotionDetected {
  bool operator==(const MotionDetected&) const = default;
};
struct Rotate {
  bool operator==(const Rotate&) const = default;
};
struct OrientationDetected {
  Side side = Side::Back;
  bool operator==(const OrientationDetected&) const = default;
};
struct Measuring {
  Side side = Side::Back;
  bool operator==(const Measuring&) const = default;
};
struct SideDone {
  Side side = Side::Back;
  bool operator==(const SideDone&) const = default;
};
struct SideAlreadyDone {
  Side side = Side::Back;
  bool operator==(const SideAlreadyDone&) const = default;
};
struct NotWind {
  bool operator==(const NotWind&) const = default;
};
struct BlowIn {
  bool operator==(const BlowIn&) const = default;
};
struct SwapPorts {
  bool operator==(const SwapPorts&) const = default;
};
struct ConnectBattery {
  bool operator==(const ConnectBattery&) const = default;
};
struct BatteryConnected {
  bool operator==(const BatteryConnected&) const = default;
};
struct Offset {
  std::int32_t value = 0;
  bool operator==(const Offset&) const = default;
};
struct PressureOk {
  std::int32_t value = 0;
  bool operator==(const PressureOk&) const = default;
};
struct PressureNegative {
  std::int32_t value = 0;
  bool operator==(const PressureNegative&) const = default;
};
struct CreatePressure {
  std::int32_t value = 0;
  bool operator==(const CreatePressure&) const = default;
};
// Any other "[cal]" line: the text after the tag, trimmed, letter case kept.
struct Other {
  std::string text;
  bool operator==(const Other&) const = default;
};

using Variant = std::variant<Started, Done, Failed, Warning, Cancelled, Progress, SideProgress, Pending,
                             HoldPendingSide, RestDetected, MotionDetected, Rotate, OrientationDetected, Measuring,
                             SideDone, SideAlreadyDone, NotWind, BlowIn, SwapPorts, ConnectBattery,
                             BatteryConnected, Offset, PressureOk, PressureNegative, CreatePressure, Other>;

}  // namespace cal_text

struct CalText : cal_text::Variant {
  using Variant = cal_text::Variant;
  using Variant::Variant;
  bool operator==(const CalText&) const = default;
};

namespace quick_text {

struct Heading {
  float degrees = 0;
  bool operator==(const Heading&) const = default;
};
struct Finished {
  bool operator==(const Finished&) const = default;
};
struct Other {
  std::string text;  // trimmed, letter case kept
  bool operator==(const Other&) const = default;
};

using Variant = std::variant<Heading, Finished, Other>;

}  // namespace quick_text

struct QuickText : quick_text::Variant {
  using Variant = quick_text::Variant;
  using Variant::Variant;
  bool operator==(const QuickText&) const = default;
};

// One status text of a guided calibration; nothing when the text does not
// begin with "[cal]" (lower case, after leading white space).
std::optional<CalText> parse(std::string_view text);

// One status text of the quick magnetometer calibration; nothing for any
// other text.
std::optional<QuickText> parse_quick(std::string_view text);

// The first signed 32-bit decimal number in the text: a "-" or a digit and
// the digits after it. Nothing for a lone "-" or a value out of range.
std::optional<std::int32_t> number(std::string_view text);

// The number between the first "<" and the first ">" after it (an optional
// "+" allowed), capped at 100; nothing when there is none.
std::optional<std::uint8_t> percent(std::string_view text);

}  // namespace tesmir_mavlink::px4_cal
