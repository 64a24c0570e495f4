// Rules that end pending commands early: PX4 mode changes confirmed by
// heartbeats, motor tests replaced by newer ones, headings superseded by new
// destinations, and terrain checks that got no answer.

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

constexpr std::uint16_t kDoSetMode = 176;
constexpr std::uint16_t kDoMotorTest = 209;
constexpr std::uint16_t kActuatorTest = 310;
constexpr std::uint64_t kModeCheckUs = 3'000'000;
constexpr std::uint64_t kTerrainAnswerUs = 5'000'000;

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

std::uint8_t tries(const PendingCommand& command) {
  return static_cast<std::uint8_t>(std::min<unsigned>(255u, unsigned{command.sends} + command.first_sends));
}

// A float parameter as a 32-bit mode number: negative (and NaN) as 0, too
// large as the largest.
std::uint32_t mode_number(float value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

Effect result(std::string command, CommandOutcome outcome, std::uint8_t attempts) {
  return CommandResult{std::move(command), std::move(outcome), attempts};
}

}  // namespace

bool Session::check_px4_mode(const PendingCommand& command, std::uint64_t now, Effects& effects) {
  if (command.command != kDoSetMode || command.kind != FrameKind::Long || command.follow_up || command.in_follow_up)
    return false;
  const auto vehicle = vehicles.find(command.to);
  if (vehicle == vehicles.end() || !vehicle->second.px4()) return false;

  // PX4's custom mode: main mode in bits 16-23, sub mode in bits 24-31.
  const std::uint32_t target = (mode_number(command.params[1]) << 16) | (mode_number(command.params[2]) << 24);

  // A newer mode command settles the checks of the older ones.
  std::erase_if(mode_checks, [&](const ModeCheck& check) {
    if (check.to != command.to) return false;
    effects.push_back(result(check.command, Accepted{}, check.tries));
    return true;
  });

  if (vehicle->second.custom_mode == target) {
    effects.push_back(result(command.id, Accepted{}, tries(command)));
    return true;
  }
  // The vehicle may have said the mode is not available before it acknowledged.
  if (const auto text = refusal_texts.find(command.to);
      text != refusal_texts.end() && text->second.second >= command.last_sent_us) {
    auto reason = std::move(text->second.first);
    refusal_texts.erase(text);
    effects.push_back(result(command.id, Refused{std::move(reason)}, tries(command)));
    return true;
  }
  mode_checks.push_back(ModeCheck{command.id, command.to, now, target, vehicle->second.custom_mode, false,
                                  tries(command)});
  return true;
}

void Session::modes_heard(const Address& address, std::uint32_t custom_mode, Effects& effects) {
  for (auto it = mode_checks.begin(); it != mode_checks.end();) {
    if (it->to != address) {
      ++it;
      continue;
    }
    it->heard = true;
    if (it->target_mode != custom_mode) {
      ++it;
      continue;
    }
    effects.push_back(result(it->command, Accepted{}, it->tries));
    it = mode_checks.erase(it);
  }
}

void Session::status_text(const Address& address, std::string_view text, std::uint64_t now, Effects& effects) {
  const auto vehicle = vehicles.find(address);
  if (vehicle == vehicles.end() || !vehicle->second.px4()) return;
  if (text.find("is currently not available") == std::string_view::npos) return;
  refusal_texts[address] = {std::string(text), now};
  std::erase_if(mode_checks, [&](const ModeCheck& check) {
    if (check.to != address) return false;
    effects.push_back(result(check.command, Refused{std::string(text)}, check.tries));
    return true;
  });
}

void Session::expire_mode_checks(std::uint64_t now, Effects& effects) {
  std::erase_if(mode_checks, [&](const ModeCheck& check) {
    if (since(now, check.started_us) < kModeCheckUs) return false;
    const auto vehicle = vehicles.find(check.to);
    if (vehicle != vehicles.end() && check.heard && vehicle->second.custom_mode == check.start_mode) {
      const auto& name = vehicle->second.mode_name;
      effects.push_back(
          result(check.command, Refused{fmt::format("It stayed in {}", name ? *name : "its mode")}, check.tries));
    } else {
      // Unheard, gone, or in some other mode: the vehicle did not refuse.
      effects.push_back(result(check.command, Accepted{}, check.tries));
    }
    return true;
  });
}

void Session::replace_motor_test(const Address& address, Effects& effects) {
  std::erase_if(pending, [&](const PendingCommand& command) {
    if (command.to != address || (command.command != kDoMotorTest && command.command != kActuatorTest)) return false;
    effects.push_back(result(command.id, Withdrawn{"a newer motor test replaced it"}, tries(command)));
    return true;
  });
}

void Session::cancel_heading(const Address& address, Effects& effects) {
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->to != address) {
      ++it;
    } else if (it->in_follow_up) {
      // The destination was accepted and the heading is what is still running.
      effects.push_back(
          result(it->id, Withdrawn{"destination accepted. Heading superseded by another command"}, tries(*it)));
      it = pending.erase(it);
    } else {
      it->follow_up.reset();
      ++it;
    }
  }
}

void Session::unanswered_checks(std::uint64_t now, Effects& effects) {
  for (auto it = terrain_checks.begin(); it != terrain_checks.end();) {
    std::erase_if(it->second, [&](const TerrainCheck& check) {
      if (since(now, check.sent_us) <= kTerrainAnswerUs) return false;
      effects.push_back(TerrainChecked{it->first, check.lat, check.lon, TerrainUnanswered{}});
      return true;
    });
    it = it->second.empty() ? terrain_checks.erase(it) : std::next(it);
  }
}

}  // namespace tesmir_mavlink::session
