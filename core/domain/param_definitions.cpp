#include "core/domain/param_definitions.hpp"

#include <algorithm>
#include <array>

#include "core/domain/unicode_case.hpp"
#include "core/domain/white_space.hpp"

namespace tesmir_core::domain::param_definitions {

namespace {

struct Names {
  std::string_view name;
  std::string_view short_name;
};

constexpr std::array<Names, 7> kNames = {{
    {"ArduCopter", "Copter"},
    {"ArduPlane", "Plane"},
    {"Rover", "Rover"},
    {"ArduSub", "Sub"},
    {"AntennaTracker", "Tracker"},
    {"Blimp", "Blimp"},
    {"PX4", "PX4"},
}};

bool equal_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// One piece of a version text: a decimal number from 0 to 255.
std::optional<std::uint8_t> version_piece(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : piece) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool prefix_either_way(std::string_view a, std::string_view b) { return a.starts_with(b) || b.starts_with(a); }

bool heli(const ParamDefinition& d) { return d.variant && d.variant->find("Heli") != std::string::npos; }

// The words of a text split at white space, none empty.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::string_view rest = white_space::trim_start(text);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && white_space::trim_start(rest.substr(end)).size() == rest.size() - end) {
      // Step over one UTF-8 character.
      ++end;
      while (end < rest.size() && (static_cast<unsigned char>(rest[end]) & 0xC0) == 0x80) ++end;
    }
    words.push_back(rest.substr(0, end));
    rest = white_space::trim_start(rest.substr(end));
  }
  return words;
}

struct Counterpart {
  std::string_view word;
  std::string_view other;
};

constexpr Counterpart kCounterparts[] = {
    {"fs", "failsafe"},   {"failsafe", "fs"}, {"wp", "waypoint"},      {"waypoint", "wp"},
    {"rtl", "return"},    {"return", "rtl"},  {"alt", "altitude"},     {"altitude", "alt"},
    {"thr", "throttle"},  {"throttle", "thr"}, {"gcs", "ground station"}, {"batt", "battery"},
    {"battery", "batt"},  {"arspd", "airspeed"}, {"airspeed", "arspd"},
};

bool word_matches(std::string_view word, std::string_view text) {
  if (text.find(word) != std::string_view::npos) return true;
  for (const auto& c : kCounterparts)
    if (c.word == word && text.find(c.other) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::string_view firmware_name(Firmware f) { return kNames[static_cast<std::size_t>(f)].name; }

std::string_view firmware_short_name(Firmware f) { return kNames[static_cast<std::size_t>(f)].short_name; }

std::optional<Firmware> firmware_parse(std::string_view word) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(Firmware::Px4); ++i)
    if (equal_ascii_case(word, kNames[i].name) || equal_ascii_case(word, kNames[i].short_name))
      return static_cast<Firmware>(i);
  return std::nullopt;
}

std::optional<Firmware> firmware_of(std::string_view type) {
  static constexpr std::string_view kCopters[] = {"Quadrotor", "Hexarotor", "Octorotor", "Tricopter",
                                                  "Decarotor", "Dodecarotor", "Coaxial",  "Helicopter"};
  for (auto w : kCopters)
    if (type == w) return Firmware::ArduCopter;
  if (type == "FixedWing" || type.starts_with("Vtol")) return Firmware::ArduPlane;
  if (type == "GroundRover" || type == "SurfaceBoat") return Firmware::Rover;
  if (type == "Submarine") return Firmware::ArduSub;
  if (type == "AntennaTracker") return Firmware::AntennaTracker;
  if (type == "Airship") return Firmware::Blimp;
  return std::nullopt;
}

std::optional<Version> Version::parse(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !is_digit(text[i])) ++i;
  if (i == text.size()) return std::nullopt;
  // The first three pieces, cut at every character that is not a digit (a
  // character of several UTF-8 bytes cuts once).
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0;
  while (count < 3) {
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    pieces[count++] = text.substr(start, i - start);
    if (i == text.size()) break;
    ++i;  // the separator
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  if (count < 2) return std::nullopt;
  auto major = version_piece(pieces[0]);
  auto minor = version_piece(pieces[1]);
  if (!major || !minor) return std::nullopt;
  std::uint8_t patch = 0;
  if (count == 3) patch = version_piece(pieces[2]).value_or(0);
  return Version{*major, *minor, patch};
}

std::uint8_t ParamDefinition::meaning_score(std::string_view query) const {
  const auto words = words_of(query);
  if (words.empty()) return 0;
  const std::string display = unicode_case::to_lower(displayName);
  std::string full = name;
  std::replace(full.begin(), full.end(), '_', ' ');
  full += ' ';
  full += displayName;
  full += ' ';
  full += description;
  for (const auto& v : values) (full += ' ') += v.name;
  for (const auto& b : bitmask) (full += ' ') += b.name;
  full = unicode_case::to_lower(full);
  auto all_in = [&](std::string_view text) {
    return std::all_of(words.begin(), words.end(), [&](std::string_view w) { return word_matches(w, text); });
  };
  if (all_in(display)) return 2;
  if (all_in(full)) return 1;
  return 0;
}

const ParamDefinition* DefinitionSet::find(std::string_view name, bool helicopter) const {
  auto first = std::lower_bound(parameters.begin(), parameters.end(), name,
                                [](const ParamDefinition& d, std::string_view n) { return std::string_view(d.name) < n; });
  if (first == parameters.end() || first->name != name) return nullptr;
  auto last = first;
  while (last != parameters.end() && last->name == name) ++last;
  for (auto it = first; it != last; ++it)
    if (heli(*it) == helicopter) return &*it;
  return &*first;
}

Candidate OwnSet::candidate() const {
  return Candidate{.id = id, .version = version, .commit = commit, .vehicle = vehicleId, .own = true,
                   .firmware = firmware};
}

bool commits_agree(const std::optional<std::string>& vehicle, const std::optional<std::string>& candidate) {
  return vehicle && !vehicle->empty() && candidate && prefix_either_way(*vehicle, *candidate);
}

Chosen choose(std::span<const Candidate> candidates, const Running& running, const DefinitionsChoice& choice) {
  Chosen out;
  auto of_kind = [&](const Candidate& c, bool own) { return c.own == own && c.firmware == running.firmware; };
  auto first = [&](bool own, auto&& pred) -> const Candidate* {
    for (const auto& c : candidates)
      if (of_kind(c, own) && pred(c)) return &c;
    return nullptr;
  };

  // The person's set.
  if (const auto* by_id = std::get_if<SetById>(&choice.own)) {
    out.own = first(true, [&](const Candidate& c) { return c.id == by_id->id; });
  } else if (std::holds_alternative<AutomaticSet>(choice.own)) {
    out.own = first(true, [&](const Candidate& c) { return c.vehicle && *c.vehicle == running.vehicleId; });
    if (!out.own) out.own = first(true, [&](const Candidate& c) { return commits_agree(running.commit, c.commit); });
    if (!out.own) out.own = first(true, [&](const Candidate& c) { return !c.vehicle && !c.commit; });
  }

  // ArduPilot's set.
  auto parsed = [](const Candidate& c) -> std::optional<Version> {
    return c.version ? Version::parse(*c.version) : std::nullopt;
  };
  auto match_of = [&](const Candidate& c) {
    if (commits_agree(running.commit, c.commit)) return Match::Commit;
    if (running.version && parsed(c) == running.version) return Match::Exact;
    return Match::Approximate;
  };
  if (const auto* by_id = std::get_if<SetById>(&choice.ardupilot)) {
    if (const auto* c = first(false, [&](const Candidate& c) { return c.id == by_id->id; }))
      out.ardupilot = Picked{c, match_of(*c)};
  } else if (std::holds_alternative<AutomaticSet>(choice.ardupilot)) {
    const Candidate* fallback = nullptr;
    std::optional<Version> fallback_version;
    if (running.version) {
      for (const auto& c : candidates) {
        if (!of_kind(c, false)) continue;
        const auto v = parsed(c);
        if (!v || v->major != running.version->major || v->minor != running.version->minor ||
            v->patch >= running.version->patch)
          continue;
        // The highest; of equal ones, the last.
        if (!fallback_version || *v >= *fallback_version) {
          fallback = &c;
          fallback_version = v;
        }
      }
    }
    if (const auto* c = first(false, [&](const Candidate& c) { return commits_agree(running.commit, c.commit); })) {
      out.ardupilot = Picked{c, Match::Commit};
    } else if (const auto* e = running.version
                                   ? first(false, [&](const Candidate& c) { return parsed(c) == running.version; })
                                   : nullptr) {
      out.ardupilot = Picked{e, Match::Exact};
    } else if (fallback) {
      out.ardupilot = Picked{fallback, Match::Approximate};
    } else if (const auto* l = first(false, [](const Candidate& c) { return c.version == "latest"; })) {
      out.ardupilot = Picked{l, Match::Approximate};
    }
  }
  return out;
}

std::optional<Layered::Found> Layered::find(std::string_view name, bool helicopter) const {
  for (const auto* layer : {&own, &ardupilot}) {
    if (!*layer || !(*layer)->set) continue;
    if (const auto* d = (*layer)->set->find(name, helicopter)) return Found{d, &**layer};
  }
  return std::nullopt;
}

std::vector<std::string> Layered::names() const {
  std::vector<std::string> out;
  for (const auto* layer : {&own, &ardupilot}) {
    if (!*layer || !(*layer)->set) continue;
    for (const auto& d : (*layer)->set->parameters) out.push_back(d.name);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace tesmir_core::domain::param_definitions
