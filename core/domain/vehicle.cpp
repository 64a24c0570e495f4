#include "core/domain/vehicle.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>
#include <tuple>
#include <unordered_set>

namespace tesmir_core::domain::vehicle {

const std::array<std::string_view, 26> kPhoneticWords{
    "Alpha",  "Bravo",   "Charlie", "Delta",  "Echo",    "Foxtrot", "Golf",    "Hotel", "India",
    "Juliett", "Kilo",   "Lima",    "Mike",   "November", "Oscar",  "Papa",    "Quebec", "Romeo",
    "Sierra", "Tango",   "Uniform", "Victor", "Whiskey", "X-ray",   "Yankee",  "Zulu"};

namespace {

using Taken = std::unordered_set<std::string_view>;

template <class S>
Taken taken_set(std::span<const S> names) {
  Taken set;
  set.reserve(names.size());
  for (const auto& n : names) set.insert(std::string_view(n));
  return set;
}

std::string first_free_callsign(const Taken& taken) {
  const std::size_t rounds = taken.size() / kPhoneticWords.size() + 1;
  for (std::size_t r = 1; r <= rounds; ++r) {
    for (std::string_view word : kPhoneticWords) {
      std::string candidate = r == 1 ? std::string(word) : fmt::format("{} {}", word, r);
      if (!taken.contains(candidate)) return candidate;
    }
  }
  return std::string(kPhoneticWords[0]);  // unreachable: the rounds always leave one free
}

std::string first_free_simulation_name(std::optional<std::uint8_t> instance, const Taken& taken) {
  if (instance) {
    std::string candidate = fmt::format("Sim {}", static_cast<unsigned>(*instance) + 1);
    if (!taken.contains(candidate)) return candidate;
  }
  for (std::size_t i = 1; i <= taken.size() + 1; ++i) {
    std::string candidate = fmt::format("Sim {}", i);
    if (!taken.contains(candidate)) return candidate;
  }
  return "Sim 1";  // unreachable: n names cannot take all of 1..n+1
}

}  // namespace

std::string callsign(std::span<const std::string> taken) { return first_free_callsign(taken_set(taken)); }
std::string callsign(std::span<const std::string_view> taken) { return first_free_callsign(taken_set(taken)); }

std::string simulation_name(std::optional<std::uint8_t> instance, std::span<const std::string> taken) {
  return first_free_simulation_name(instance, taken_set(taken));
}
std::string simulation_name(std::optional<std::uint8_t> instance, std::span<const std::string_view> taken) {
  return first_free_simulation_name(instance, taken_set(taken));
}

VehicleColour given(std::span<const std::pair<VehicleColour, bool>> others) {
  std::array<std::size_t, kVehicleColours> count{};
  std::array<bool, kVehicleColours> in_use{};
  for (const auto& [colour, heard] : others) {
    const auto i = static_cast<std::size_t>(colour);
    ++count[i];
    in_use[i] = in_use[i] || heard;
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < kVehicleColours; ++i)
    if (std::tie(in_use[i], count[i]) < std::tie(in_use[best], count[best])) best = i;
  return static_cast<VehicleColour>(best);
}

bool is_callsign(std::string_view name) {
  const auto space = name.find(' ');
  const std::string_view word = name.substr(0, space);
  const std::string_view suffix = space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
  bool known = false;
  for (std::string_view w : kPhoneticWords) known = known || w == word;
  if (!known) return false;
  if (suffix.empty()) return true;
  if (suffix.front() == '0') return false;
  std::string_view digits = suffix;
  if (digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return false;
  std::uint32_t number = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (ec != std::errc{} || end != digits.data() + digits.size()) return false;
  return number >= 2;
}

}  // namespace tesmir_core::domain::vehicle
