#include "mavlink/ground_traffic.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/encoding/utf8.hpp"
#include "mavlink/field_kind.hpp"
#include "mavlink/traffic.hpp"

namespace tesmir_mavlink::ground_traffic {
namespace {

namespace utf8 = tesmir_core::encoding::utf8;
using tesmir_core::domain::traffic::TrafficAltitudeFrame;
using tesmir_core::domain::traffic::TrafficCategory;

constexpr double feet = 0.3048;
constexpr double knots = 0.514444;

std::string_view without_plus(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return s;
}

// A decimal or exponent number with an optional sign; only finite values, as
// a receiver's "inf" or "nan" is no measurement.
std::optional<double> real(std::string_view field) {
  std::string_view s = utf8::trim(field);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

template <class T>
std::optional<T> whole(std::string_view text, int base) {
  const std::string_view s = without_plus(text);
  if (s.empty() || s.front() == '-' || s.front() == '+') return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string_view> split(std::string_view s) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const auto comma = s.find(',', at);
    fields.push_back(s.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

std::optional<TrafficReport> sbs_line(SbsReader& reader, std::span<const std::uint8_t> bytes, std::uint64_t now_us) {
  const std::string text = dialect::utf8_lossy(bytes);
  std::string_view line = text;
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto f = split(line);
  if (f.size() < 11 || f[0] != "MSG") return std::nullopt;
  const auto address = whole<std::uint32_t>(utf8::trim(f[4]), 16);
  if (!address) return std::nullopt;
  auto entry = reader.aircraft.find(*address);
  if (entry == reader.aircraft.end()) {
    if (reader.aircraft.size() >= SbsReader::max_aircraft) return std::nullopt;
    entry = reader.aircraft.emplace(*address, SbsAircraft{}).first;
  }
  SbsAircraft& a = entry->second;
  const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string_view{}; };

  if (const auto callsign = utf8::trim(field(10)); !callsign.empty()) a.callsign = std::string(callsign);
  if (const auto v = real(field(11))) a.altitudeM = *v * feet;
  if (const auto v = real(field(12))) a.groundSpeedMps = *v * knots;
  if (const auto v = real(field(13))) {
    double track = std::fmod(*v, 360.0);
    if (track < 0) track += 360.0;
    a.trackDeg = track >= 360.0 ? 0.0 : track;
  }
  const auto latitude = real(field(14));
  const auto longitude = real(field(15));
  if (latitude && longitude) a.position = {*latitude, *longitude};
  if (const auto v = real(field(16))) a.climbMps = *v * feet / 60.0;
  if (const auto v = whole<std::uint16_t>(utf8::trim(field(17)), 10)) a.squawk = *v;

  if (!a.position && !a.altitudeM) return std::nullopt;
  TrafficReport r;
  r.position = a.position;
  r.altitudeM = a.altitudeM;
  r.trackDeg = a.trackDeg;
  r.groundSpeedMps = a.groundSpeedMps;
  r.climbMps = a.climbMps;
  r.callsign = a.callsign;
  r.squawk = a.squawk;
  r.heardAtUs = now_us;
  r.address = *address;
  if (a.altitudeM) r.altitudeFrame = TrafficAltitudeFrame::Pressure;
  r.category = TrafficCategory::Unknown;
  return r;
}

std::int32_t signed24(const std::uint8_t* b) {
  const std::uint32_t v = std::uint32_t{b[0]} << 16 | std::uint32_t{b[1]} << 8 | b[2];
  return static_cast<std::int32_t>(v << 8) >> 8;
}

// A whole frame without its flags; nothing unless it is a Traffic Report.
std::optional<TrafficReport> gdl90_frame(std::span<const std::uint8_t> frame, std::uint64_t now_us) {
  if (frame.size() < 2) return std::nullopt;
  const auto message = frame.first(frame.size() - 2);
  const std::uint16_t fcs = static_cast<std::uint16_t>(frame[frame.size() - 2] | frame[frame.size() - 1] << 8);
  if (fcs != gdl90_crc(message)) return std::nullopt;
  if (message.size() < 28 || message[0] != 20) return std::nullopt;
  const std::uint8_t* m = message.data();

  TrafficReport r;
  r.address = std::uint32_t{m[2]} << 16 | std::uint32_t{m[3]} << 8 | m[4];
  const std::int32_t lat = signed24(m + 5);
  const std::int32_t lon = signed24(m + 8);
  const unsigned nic = m[13] >> 4;
  if (nic != 0 || lat != 0 || lon != 0) r.position = {lat * 180.0 / 8388608.0, lon * 180.0 / 8388608.0};
  const unsigned altitude = unsigned{m[11]} << 4 | m[12] >> 4;
  if (altitude != 0xFFF) {
    r.altitudeM = (static_cast<double>(altitude) * 25.0 - 1000.0) * feet;
    r.altitudeFrame = TrafficAltitudeFrame::Pressure;
  }
  if ((m[12] & 0x03) != 0) r.trackDeg = m[17] * 360.0 / 256.0;
  const unsigned speed = unsigned{m[14]} << 4 | m[15] >> 4;
  if (speed != 0xFFF) r.groundSpeedMps = speed * knots;
  const unsigned climb = (unsigned{m[15]} & 0x0F) << 8 | m[16];
  if (climb != 0x800) {
    const int value = climb >= 0x800 ? static_cast<int>(climb) - 0x1000 : static_cast<int>(climb);
    r.climbMps = value * 64.0 * feet / 60.0;
  }
  r.category = traffic::category(m[18]);
  // Zero bytes pad a short callsign as spaces do.
  auto callsign_bytes = message.subspan(19, 8);
  if (const auto nul = std::ranges::find(callsign_bytes, 0); nul != callsign_bytes.end())
    callsign_bytes = callsign_bytes.first(static_cast<std::size_t>(nul - callsign_bytes.begin()));
  const std::string callsign = dialect::utf8_lossy(callsign_bytes);
  if (const auto trimmed = utf8::trim(callsign); !trimmed.empty()) r.callsign = std::string(trimmed);
  r.heardAtUs = now_us;
  return r;
}

constexpr std::array<std::uint16_t, 256> crc_table = [] {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc << 1) ^ ((crc & 0x8000) ? 0x1021 : 0));
    table[i] = crc;
  }
  return table;
}();

}  // namespace

std::uint16_t gdl90_crc(std::span<const std::uint8_t> message) {
  std::uint16_t crc = 0;
  for (const std::uint8_t b : message) crc = static_cast<std::uint16_t>(crc_table[crc >> 8] ^ (crc << 8) ^ b);
  return crc;
}

std::vector<TrafficReport> SbsReader::push(std::span<const std::uint8_t> bytes, std::uint64_t now_us) {
  std::vector<TrafficReport> reports;
  for (const std::uint8_t b : bytes) {
    if (b != '\n') {
      if (line.size() < max_line) line.push_back(b);
      continue;
    }
    const std::vector<std::uint8_t> whole_line = std::move(line);
    line.clear();
    if (auto r = sbs_line(*this, whole_line, now_us)) reports.push_back(std::move(*r));
  }
  return reports;
}

std::vector<TrafficReport> Gdl90Reader::push(std::span<const std::uint8_t> bytes, std::uint64_t now_us) {
  std::vector<TrafficReport> reports;
  for (const std::uint8_t b : bytes) {
    if (b == 0x7D) {
      escape = true;
    } else if (b == 0x7E) {
      const std::vector<std::uint8_t> whole_frame = std::move(frame);
      frame.clear();
      escape = false;
      if (auto r = gdl90_frame(whole_frame, now_us)) reports.push_back(std::move(*r));
    } else {
      if (frame.size() < max_frame) frame.push_back(escape ? static_cast<std::uint8_t>(b ^ 0x20) : b);
      escape = false;
    }
  }
  return reports;
}

}  // namespace tesmir_mavlink::ground_traffic
