#include "mavlink/px4_cal.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::px4_cal {
namespace {

using namespace cal_text;

struct Case {
  const char* text;
  std::optional<CalText> expected;
};

TEST(CalText, ReadsEachKindOfLine) {
  const Case cases[] = {
      {"[cal] calibration started: 2 accel", Started{2, "accel"}},
      {"  [cal] calibration started: mag  ", Started{1, "mag"}},
      {"[cal] calibration started: 256 Gyro x", Started{1, "256 gyro x"}},
      {"[cal] calibration started:", Started{1, ""}},
      {"[cal] calibration done: Accel OK", Done{"accel ok"}},
      {"[cal] calibration failed: Timeout Waiting", Failed{"Timeout Waiting"}},
      {"[cal] calibration warning: Mag 2 Noisy", Warning{"Mag 2 Noisy"}},
      {"[cal] calibration cancelled", Cancelled{}},
      {"[cal] Progress <40>", Progress{40}},
      {"[cal] progress < +250 >", Progress{100}},
      {"[cal] progress 40%", std::nullopt},
      {"[cal] pending: back front up", Pending{{Side::Back, Side::Front, Side::Up}}},
      {"[cal] pending: sideways top", Pending{}},
      {"[cal] hold vehicle still on a pending side", HoldPendingSide{}},
      {"[cal] detected rest position", RestDetected{}},
      {"[cal] detected motion, hold still...", MotionDetected{}},
      {"[cal] rotate vehicle", Rotate{}},
      {"[cal] hold still, measuring down side", Measuring{Side::Down}},
      {"[cal] hold still, measuring top side", Other{"hold still, measuring top side"}},
      {"[cal] left orientation detected", OrientationDetected{Side::Left}},
      {"[cal] top orientation detected", Other{"top orientation detected"}},
      {"[cal] right side done, rotate to a different side", SideDone{Side::Right}},
      {"[cal] up side already completed", SideAlreadyDone{Side::Up}},
      {"[cal] front side calibration: progress <70>", SideProgress{Side::Front, 70}},
      {"[cal] Front side calibration: Progress", Other{"Front side calibration: Progress"}},
      {"[cal] back rocks", Other{"back rocks"}},
      {"[cal] ensure sensor is not measuring wind", NotWind{}},
      {"[cal] offset of -7 Pa", Offset{-7}},
      {"[cal] Offset of none", Other{"Offset of none"}},
      {"[cal] blow into front of pitot", BlowIn{}},
      {"[cal] Positive pressure: OK (48 Pa)", PressureOk{48}},
      {"[cal] negative pressure difference detected", Other{"negative pressure difference detected"}},
      {"[cal] negative pressure difference detected (-12 Pa)", PressureNegative{-12}},
      {"[cal] swap static and dynamic ports!", SwapPorts{}},
      {"[cal] create air pressure! (got 12, wanted 50)", CreatePressure{12}},
      {"[cal] create air pressure!", CreatePressure{0}},
      {"[cal] connect battery now", ConnectBattery{}},
      {"[cal] battery connected", BatteryConnected{}},
      {"[cal]  Something New  ", Other{"Something New"}},
      {"[CAL] calibration started: 2 accel", std::nullopt},
      {"calibration started: 2 accel", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

TEST(CalText, QuickMagnetometerLines) {
  EXPECT_EQ(parse_quick("Mag quick calibration finished"), QuickText{quick_text::Finished{}});
  EXPECT_EQ(parse_quick(" Assuming vehicle is facing heading 90.5 degrees"), QuickText{quick_text::Heading{90.5f}});
  EXPECT_EQ(parse_quick("assuming vehicle is facing heading"), std::nullopt);
  EXPECT_EQ(parse_quick("assuming vehicle is facing heading north"), std::nullopt);
  EXPECT_EQ(parse_quick(" Mag quick cal failed: no GPS "),
            QuickText{quick_text::Other{"Mag quick cal failed: no GPS"}});
  EXPECT_EQ(parse_quick("[cal] progress <10>"), std::nullopt);
}

TEST(CalText, NumbersAndPercentages) {
  EXPECT_EQ(number("offset of -7 Pa"), -7);
  EXPECT_EQ(number("a-5"), -5);
  EXPECT_EQ(number("- 5"), std::nullopt);  // a lone "-" ends the search
  EXPECT_EQ(number("no digits"), std::nullopt);
  EXPECT_EQ(number("12345678901"), std::nullopt);
  EXPECT_EQ(number("x -2147483648"), INT32_MIN);

  EXPECT_EQ(percent("<0>"), 0);
  EXPECT_EQ(percent("a <7> b <9>"), 7);
  EXPECT_EQ(percent("> <"), std::nullopt);
  EXPECT_EQ(percent("<-3>"), std::nullopt);
  EXPECT_EQ(percent("<99999999999>"), std::nullopt);

  EXPECT_EQ(Side::from_word(" DOWN "), Side{Side::Down});
  EXPECT_EQ(Side::from_word(""), std::nullopt);
}

}  // namespace
}  // namespace tesmir_mavlink::px4_cal
