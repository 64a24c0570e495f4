#include "mavlink/px4_cal.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "core/domain/unicode_case.hpp"
#include "core/encoding/utf8.hpp"

namespace tesmir_mavlink::px4_cal {
namespace {

namespace utf8 = tesmir_core::encoding::utf8;
using namespace cal_text;

// ASCII lower case keeps every byte where it was, so a position found in the
// copy is the same position in the original.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::uint8_t> version_word(std::string_view w) {
  if (w.empty()) return std::nullopt;
  for (char c : w)
    if (!is_digit(c)) return std::nullopt;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc{} || end != w.data() + w.size() || v > 255) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

// Words separated by Unicode white space.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  std::optional<std::size_t> start;
  while (at < s.size()) {
    const std::size_t here = at;
    const char32_t c = utf8::next(s, at);
    if (utf8::is_space(c)) {
      if (start) out.push_back(s.substr(*start, here - *start));
      start.reset();
    } else if (!start) {
      start = here;
    }
  }
  if (start) out.push_back(s.substr(*start));
  return out;
}

CalText started(std::string_view rest) {
  const std::string lower = tesmir_core::domain::unicode_case::to_lower(utf8::trim(rest));
  const auto ws = words(lower);
  if (!ws.empty()) {
    if (const auto v = version_word(ws.front())) {
      std::string sensor;
      for (std::size_t i = 1; i < ws.size(); ++i) {
        if (i > 1) sensor += ' ';
        sensor += ws[i];
      }
      return Started{*v, std::move(sensor)};
    }
  }
  return Started{1, lower};
}

std::optional<std::int32_t> number_after(std::string_view text, std::string_view marker) {
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return number(text.substr(at + marker.size()));
}

// The patterns that start with a side word; nothing when the first word is
// no side or none of its phrases follows, so later patterns get their turn.
std::optional<CalText> side_pattern(std::string_view lower, std::string_view rest) {
  const auto space = lower.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto side = Side::from_word(lower.substr(0, space));
  if (!side) return std::nullopt;
  const std::string_view after = lower.substr(space + 1);
  if (starts(after, "orientation detected")) return OrientationDetected{*side};
  if (starts(after, "side done")) return SideDone{*side};
  if (starts(after, "side already completed")) return SideAlreadyDone{*side};
  constexpr std::string_view calibration = "side calibration";
  if (starts(after, calibration)) {
    if (const auto p = percent(after.substr(calibration.size()))) return SideProgress{*side, *p};
    return Other{std::string(rest)};
  }
  return std::nullopt;
}

std::optional<Side> measuring_side(std::string_view lower) {
  constexpr std::string_view head = "hold still, measuring ";
  constexpr std::string_view tail = " side";
  if (!starts(lower, head) || lower.size() < head.size() + tail.size() ||
      lower.substr(lower.size() - tail.size()) != tail)
    return std::nullopt;
  return Side::from_word(lower.substr(head.size(), lower.size() - head.size() - tail.size()));
}

}  // namespace

std::optional<Side> Side::from_word(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Side::Value>, 6> table{{
      {"back", Back}, {"front", Front}, {"left", Left}, {"right", Right}, {"up", Up}, {"down", Down}}};
  const std::string w = ascii_lower(utf8::trim(word));
  for (const auto& [name, side] : table)
    if (w == name) return Side{side};
  return std::nullopt;
}

std::optional<std::int32_t> number(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] != '-' && !is_digit(text[start])) ++start;
  if (start == text.size()) return std::nullopt;
  std::size_t end = start + 1;
  while (end < text.size() && is_digit(text[end])) ++end;
  std::int32_t v = 0;
  const auto [p, ec] = std::from_chars(text.data() + start, text.data() + end, v);
  if (ec != std::errc{} || p != text.data() + end) return std::nullopt;
  return v;
}

std::optional<std::uint8_t> percent(std::string_view text) {
  const auto open = text.find('<');
  if (open == std::string_view::npos) return std::nullopt;
  const auto close = text.find('>', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = utf8::trim(text.substr(open + 1, close - open - 1));
  if (starts(inner, "+")) inner.remove_prefix(1);
  if (inner.empty() || !is_digit(inner.front())) return std::nullopt;
  std::uint32_t v = 0;
  const auto [p, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), v);
  if (ec != std::errc{} || p != inner.data() + inner.size()) return std::nullopt;
  return static_cast<std::uint8_t>(v > 100 ? 100 : v);
}

std::optional<CalText> parse(std::string_view text) {
  constexpr std::string_view tag = "[cal]";
  text = utf8::trim(text);
  if (!starts(text, tag)) return std::nullopt;
  const std::string_view rest = utf8::trim(text.substr(tag.size()));
  const std::string lower_copy = ascii_lower(rest);
  const std::string_view lower = lower_copy;
  // The trimmed text after a prefix, letter case kept.
  const auto after = [&](std::string_view prefix) { return utf8::trim(rest.substr(prefix.size())); };

  if (starts(lower, "calibration started:")) return started(rest.substr(20));
  if (starts(lower, "calibration done:"))
    return Done{tesmir_core::domain::unicode_case::to_lower(after("calibration done:"))};
  if (starts(lower, "calibration failed:")) return Failed{std::string(after("calibration failed:"))};
  if (starts(lower, "calibration warning:")) return Warning{std::string(after("calibration warning:"))};
  if (starts(lower, "calibration cancelled")) return Cancelled{};
  if (starts(lower, "progress")) {
    if (const auto p = percent(rest)) return Progress{*p};
    return std::nullopt;
  }
  if (starts(lower, "pending:")) {
    Pending pending;
    for (const auto w : words(rest.substr(8)))
      if (const auto side = Side::from_word(w)) pending.sides.push_back(*side);
    return pending;
  }
  if (starts(lower, "hold vehicle still on a pending side")) return HoldPendingSide{};
  if (starts(lower, "detected rest position")) return RestDetected{};
  if (starts(lower, "detected motion")) return MotionDetected{};
  if (starts(lower, "rotate vehicle")) return Rotate{};
  if (const auto side = measuring_side(lower)) return Measuring{*side};
  if (auto sided = side_pattern(lower, rest)) return sided;
  if (starts(lower, "ensure sensor is not measuring wind")) return NotWind{};
  if (starts(lower, "offset of")) {
    if (const auto n = number(rest)) return Offset{*n};
    return Other{std::string(rest)};
  }
  if (starts(lower, "blow into")) return BlowIn{};
  if (starts(lower, "positive pressure")) {
    if (const auto n = number_after(rest, "(")) return PressureOk{*n};
    return Other{std::string(rest)};
  }
  if (starts(lower, "negative pressure")) {
    if (const auto n = number_after(rest, "(")) return PressureNegative{*n};
    return Other{std::string(rest)};
  }
  if (starts(lower, "swap static and dynamic")) return SwapPorts{};
  if (starts(lower, "create air pressure")) return CreatePressure{number_after(lower, "got ").value_or(0)};
  if (starts(lower, "connect battery now")) return ConnectBattery{};
  if (starts(lower, "battery connected")) return BatteryConnected{};
  return Other{std::string(rest)};
}

std::optional<QuickText> parse_quick(std::string_view text) {
  constexpr std::string_view heading = "assuming vehicle is facing heading";
  text = utf8::trim(text);
  const std::string lower = ascii_lower(text);
  if (starts(lower, heading)) {
    const auto ws = words(std::string_view(lower).substr(heading.size()));
    if (ws.empty()) return std::nullopt;
    float degrees = 0;
    const auto w = ws.front();
    const char* begin = w.data() + (starts(w, "+") ? 1 : 0);
    const auto [p, ec] = std::from_chars(begin, w.data() + w.size(), degrees);
    if (ec != std::errc{} || p != w.data() + w.size() || !std::isfinite(degrees)) return std::nullopt;
    return quick_text::Heading{degrees};
  }
  if (starts(lower, "mag quick calibration finished")) return quick_text::Finished{};
  if (lower.find("mag quick cal") != std::string::npos) return quick_text::Other{std::string(text)};
  return std::nullopt;
}

}  // namespace tesmir_mavlink::px4_cal
