#include "mavlink/ground_traffic.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace tesmir_mavlink::ground_traffic {
namespace {

using tesmir_core::domain::traffic::TrafficAltitudeFrame;
using tesmir_core::domain::traffic::TrafficCategory;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<TrafficReport> push(SbsReader& reader, std::string_view s, std::uint64_t now = 5) {
  return reader.push(bytes(s), now);
}

// A MSG line with the given fields 10 to 17 (callsign, altitude, speed,
// track, latitude, longitude, climb, squawk) and four empty ones after.
std::string msg(std::string_view address, std::array<std::string_view, 8> f) {
  std::string line = "MSG,3,1,1," + std::string(address) + ",1,2024/01/01,12:00:00.000,2024/01/01,12:00:00.000";
  for (const auto v : f) line += "," + std::string(v);
  return line + ",,,,\r\n";
}

TEST(SbsReader, AccumulatesEachAircraft) {
  SbsReader reader;
  const std::string first = msg("4CA2D1", {"", "37000", "", "", "51.5", "-0.12", "", ""});
  // A line split over two pushes is read when its end arrives.
  EXPECT_TRUE(push(reader, std::string_view(first).substr(0, 30)).empty());
  const auto a = push(reader, std::string_view(first).substr(30), 1000);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].address, 0x4CA2D1u);
  EXPECT_EQ(a[0].position, (std::pair{51.5, -0.12}));
  EXPECT_NEAR(*a[0].altitudeM, 11277.6, 1e-9);
  EXPECT_EQ(a[0].altitudeFrame, TrafficAltitudeFrame::Pressure);
  EXPECT_EQ(a[0].heardAtUs, 1000u);
  EXPECT_EQ(a[0].groundSpeedMps, std::nullopt);
  EXPECT_EQ(a[0].category, TrafficCategory::Unknown);
  EXPECT_FALSE(a[0].uat || a[0].simulated);

  const auto b = push(reader, msg(" +4ca2d1 ", {"", "", "450", "270", "", "", "-600", "7700"}), 2000);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].position, a[0].position);
  EXPECT_EQ(b[0].altitudeM, a[0].altitudeM);
  EXPECT_NEAR(*b[0].groundSpeedMps, 231.4998, 1e-9);
  EXPECT_EQ(b[0].trackDeg, 270.0);
  EXPECT_NEAR(*b[0].climbMps, -3.048, 1e-12);
  EXPECT_EQ(b[0].squawk, 7700);

  // Unreadable values leave the earlier ones; a lone latitude is not stored.
  const auto c = push(reader, msg("4CA2D1", {" ", "abc", "nan", "-90", "10", "", "", "70000"}));
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].altitudeM, a[0].altitudeM);
  EXPECT_EQ(c[0].groundSpeedMps, b[0].groundSpeedMps);
  EXPECT_EQ(c[0].trackDeg, 270.0);
  EXPECT_EQ(c[0].position, a[0].position);
  EXPECT_EQ(c[0].squawk, 7700);
}

TEST(SbsReader, DropsWhatItCannotUse) {
  SbsReader reader;
  // A callsign alone makes no report but is kept for later ones.
  EXPECT_TRUE(push(reader, msg("ABC123", {" DLH4AB ", "", "", "", "", "", "", ""})).empty());
  const auto later = push(reader, "MSG,5,1,1,ABC123,1,,,,,,1000\n");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].callsign, "DLH4AB");
  EXPECT_NEAR(*later[0].altitudeM, 304.8, 1e-9);

  EXPECT_TRUE(push(reader, "MSG,5,1,1,ABC124,1,,,,\n").empty());        // 10 fields
  EXPECT_TRUE(push(reader, "MSG,5,1,1,ZZ,1,,,,,,1000\n").empty());       // no address
  EXPECT_TRUE(push(reader, "MSG,5,1,1,-ABC124,1,,,,,,1000\n").empty());  // no address
  EXPECT_TRUE(push(reader, "STA,5,1,1,ABC124,1,,,,,,1000\n").empty());
  EXPECT_EQ(reader.aircraft.size(), 1u);

  // Bytes past 512 are dropped: the squawk at the end of this line is lost.
  std::string longer = "MSG,3,1,1,ABC125,1,,,,,,1000,";
  longer.resize(512, ' ');
  longer += ",,,,,7700";
  longer.resize(600, ' ');
  const auto cut = push(reader, longer + "\n");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].squawk, std::nullopt);
  EXPECT_TRUE(reader.line.empty());
}

TEST(SbsReader, HoldsAtMost2000Aircraft) {
  SbsReader reader;
  std::string input;
  for (int i = 1; i <= 2001; ++i) input += fmt::format("MSG,3,1,1,{:06X},1,,,,,,1000\n", i);
  EXPECT_EQ(push(reader, input).size(), 2000u);
  EXPECT_EQ(reader.aircraft.size(), 2000u);
  EXPECT_TRUE(push(reader, "MSG,3,1,1,0007D1,1,,,,,,2000\n").empty());
  const auto known = push(reader, "MSG,3,1,1,000001,1,,,,,,2000\n");
  ASSERT_EQ(known.size(), 1u);
  EXPECT_NEAR(*known[0].altitudeM, 609.6, 1e-9);
}

// One GDL 90 Traffic Report's fields, before packing.
struct Traffic {
  std::uint32_t address = 0xAB4549;
  std::int32_t lat = 0x1FEDCB;  // 24-bit signed
  std::int32_t lon = -0x2ABCDE;
  unsigned altitude = 240;  // 5000 ft
  unsigned misc = 0x9;      // track type 1
  unsigned nic = 8;
  unsigned speed = 123;
  unsigned climb = 0xFFF;  // -1
  std::uint8_t track = 128;
  std::uint8_t emitter = 1;
  std::string callsign = "N825V   ";
};

std::vector<std::uint8_t> message(const Traffic& t) {
  std::vector<std::uint8_t> m(28, 0);
  m[0] = 20;
  m[2] = t.address >> 16 & 0xFF, m[3] = t.address >> 8 & 0xFF, m[4] = t.address & 0xFF;
  const auto put24 = [&](std::size_t at, std::int32_t v) {
    m[at] = v >> 16 & 0xFF, m[at + 1] = v >> 8 & 0xFF, m[at + 2] = v & 0xFF;
  };
  put24(5, t.lat);
  put24(8, t.lon);
  m[11] = t.altitude >> 4 & 0xFF;
  m[12] = static_cast<std::uint8_t>((t.altitude & 0xF) << 4 | t.misc);
  m[13] = static_cast<std::uint8_t>(t.nic << 4);
  m[14] = t.speed >> 4 & 0xFF;
  m[15] = static_cast<std::uint8_t>((t.speed & 0xF) << 4 | (t.climb >> 8 & 0xF));
  m[16] = t.climb & 0xFF;
  m[17] = t.track;
  m[18] = t.emitter;
  for (std::size_t i = 0; i < 8 && i < t.callsign.size(); ++i) m[19 + i] = static_cast<std::uint8_t>(t.callsign[i]);
  return m;
}

// Flags, escapes and the check sequence around a message.
std::vector<std::uint8_t> frame(std::vector<std::uint8_t> m, std::uint16_t xor_fcs = 0) {
  const std::uint16_t fcs = gdl90_crc(m) ^ xor_fcs;
  m.push_back(fcs & 0xFF);
  m.push_back(fcs >> 8);
  std::vector<std::uint8_t> out{0x7E};
  for (const auto b : m) {
    if (b == 0x7D || b == 0x7E) {
      out.push_back(0x7D);
      out.push_back(b ^ 0x20);
    } else {
      out.push_back(b);
    }
  }
  out.push_back(0x7E);
  return out;
}

TEST(Gdl90Reader, ReadsTrafficReports) {
  // The check sequence of the example heartbeat in Garmin's GDL 90 interface document.
  const std::uint8_t heartbeat[] = {0x00, 0x81, 0x41, 0xDB, 0xD0, 0x08, 0x02};
  EXPECT_EQ(gdl90_crc(heartbeat), 0x8BB3);

  Gdl90Reader reader;
  EXPECT_TRUE(reader.push(frame({heartbeat, heartbeat + 7}), 1).empty());

  const auto f = frame(message(Traffic{}));
  EXPECT_TRUE(reader.push(std::span(f).first(10), 1).empty());
  const auto r = reader.push(std::span(f).subspan(10), 77);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].address, 0xAB4549u);
  EXPECT_DOUBLE_EQ(r[0].position->first, 0x1FEDCB * 180.0 / 8388608.0);
  EXPECT_DOUBLE_EQ(r[0].position->second, -0x2ABCDE * 180.0 / 8388608.0);
  EXPECT_NEAR(*r[0].altitudeM, 1524.0, 1e-9);
  EXPECT_EQ(r[0].altitudeFrame, TrafficAltitudeFrame::Pressure);
  EXPECT_EQ(r[0].trackDeg, 180.0);
  EXPECT_NEAR(*r[0].groundSpeedMps, 123 * 0.514444, 1e-9);
  EXPECT_NEAR(*r[0].climbMps, -64 * 0.3048 / 60, 1e-12);
  EXPECT_EQ(r[0].category, TrafficCategory::Light);
  EXPECT_EQ(r[0].callsign, "N825V");
  EXPECT_EQ(r[0].squawk, std::nullopt);
  EXPECT_EQ(r[0].heardAtUs, 77u);
  EXPECT_FALSE(r[0].uat || r[0].simulated);

  // A wrong check sequence drops the frame.
  EXPECT_TRUE(reader.push(frame(message(Traffic{}), 1), 1).empty());

  // 0x7E inside the payload travels as 0x7D 0x5E.
  Traffic escaped;
  escaped.address = 0x7E7D01;
  const auto e = frame(message(escaped));
  ASSERT_NE(std::ranges::search(e, std::array<std::uint8_t, 2>{0x7D, 0x5E}).begin(), e.end());
  const auto re = reader.push(e, 1);
  ASSERT_EQ(re.size(), 1u);
  EXPECT_EQ(re[0].address, 0x7E7D01u);

  // Markers for none; altitude code 0 is -1000 ft.
  Traffic none;
  none.altitude = 0xFFF, none.speed = 0xFFF, none.climb = 0x800, none.misc = 0x8, none.nic = 0, none.lat = 0,
  none.lon = 0, none.callsign = " ", none.emitter = 25;  // the rest of the callsign zero bytes
  Traffic low;
  low.altitude = 0;
  auto both = frame(message(none));
  const auto second = frame(message(low));
  both.insert(both.end(), second.begin(), second.end());
  const auto rn = reader.push(both, 1);
  ASSERT_EQ(rn.size(), 2u);
  TrafficReport empty;
  empty.address = 0xAB4549;
  empty.heardAtUs = 1;
  EXPECT_EQ(rn[0], empty);
  EXPECT_NEAR(*rn[1].altitudeM, -304.8, 1e-9);
}

// Random bytes, and random lines and frames close to the real thing, must
// never crash a reader or grow it past its bounds, and whatever comes out
// must be a sane report.
TEST(GroundReaders, SurviveRandomInput) {
  std::mt19937 random(20261217);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  const std::string alphabet = "MSG,0123456789abcdefABCDEF.-+ \r\n\x7d\x7e\xff\xc3nai";
  const auto sane = [](const TrafficReport& r) {
    const auto finite = [](const std::optional<double>& v) { return !v || std::isfinite(*v); };
    EXPECT_TRUE(finite(r.altitudeM) && finite(r.groundSpeedMps) && finite(r.climbMps));
    if (r.trackDeg) {
      EXPECT_TRUE(*r.trackDeg >= 0 && *r.trackDeg < 360) << *r.trackDeg;
    }
    if (r.position) {
      EXPECT_TRUE(std::isfinite(r.position->first) && std::isfinite(r.position->second));
    }
  };
  SbsReader sbs;
  Gdl90Reader gdl;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> input;
    switch (pick(4)) {
      case 0:  // raw bytes
        for (std::size_t n = pick(700); n > 0; --n) input.push_back(static_cast<std::uint8_t>(pick(256)));
        break;
      case 1:  // characters of SBS and GDL 90
        for (std::size_t n = pick(700); n > 0; --n)
          input.push_back(static_cast<std::uint8_t>(alphabet[pick(alphabet.size())]));
        break;
      case 2: {  // MSG lines with random fields
        std::string line = "MSG";
        for (std::size_t n = pick(25); n > 0; --n) {
          line += ',';
          for (std::size_t k = pick(8); k > 0; --k) line += alphabet[pick(alphabet.size() - 12)];
        }
        input = bytes(line + "\n");
        break;
      }
      default: {  // Traffic Reports with random contents, sometimes damaged
        std::vector<std::uint8_t> m(28);
        for (auto& b : m) b = static_cast<std::uint8_t>(pick(256));
        m[0] = 20;
        input = frame(m, pick(4) == 0 ? static_cast<std::uint16_t>(pick(65536)) : 0);
        if (pick(3) == 0) input.erase(input.begin() + static_cast<std::ptrdiff_t>(pick(input.size())));
        break;
      }
    }
    for (const auto& r : sbs.push(input, 1)) sane(r);
    for (const auto& r : gdl.push(input, 1)) sane(r);
    ASSERT_LE(sbs.line.size(), SbsReader::max_line);
    ASSERT_LE(sbs.aircraft.size(), SbsReader::max_aircraft);
    ASSERT_LE(gdl.frame.size(), Gdl90Reader::max_frame);
  }
}

}  // namespace
}  // namespace tesmir_mavlink::ground_traffic
