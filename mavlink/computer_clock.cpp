#include "mavlink/computer_clock.hpp"

#include <algorithm>
#include <limits>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::computer_clock {

namespace {

constexpr std::uint64_t kProbeLife = 5'000'000;     // µs
constexpr std::uint64_t kSampleLife = 60'000'000;   // µs
constexpr std::size_t kKept = 256;
constexpr std::int64_t kRealTime = 1'000'000'000'000'000'000;  // ns: a clock set to real time is past 2001
constexpr std::int64_t kJump = 2'000'000;                     // ns of tolerance beyond the round trips
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

std::int64_t clamp(__int128 v) { return v > kMax ? kMax : v < kMin ? kMin : static_cast<std::int64_t>(v); }

std::int64_t saturating_ns(std::uint64_t us) { return clamp(static_cast<__int128>(us) * 1000); }

}  // namespace

void Samples::exchanged(Exchange n) {
  std::erase_if(exchanges, [&](const Exchange& e) {
    const __int128 apart = static_cast<__int128>(n.offset) - e.offset;
    const __int128 bound = (static_cast<__int128>(e.round_trip) + n.round_trip) / 2 + kJump;
    return (apart < 0 ? -apart : apart) > bound;
  });
  if (exchanges.size() >= kKept) exchanges.pop_front();
  exchanges.push_back(n);
}

void Clocks::expire(std::uint64_t mono_us) {
  std::erase_if(pending_, [&](const Pending& p) { return since(mono_us, p.sent.mono_us) >= kProbeLife; });
  for (auto& [key, s] : samples_) {
    std::erase_if(s.exchanges, [&](const Exchange& e) { return since(mono_us, e.time) >= kSampleLife; });
    std::erase_if(s.status_offsets, [&](const StatusOffset& o) { return since(mono_us, o.time) >= kSampleLife; });
  }
}

void Clocks::record(Pending p) {
  if (pending_.size() >= kKept) pending_.pop_front();
  pending_.push_back(p);
}

void Clocks::asked(std::int64_t token, std::uint64_t mono_us, std::int64_t wall_ns) {
  expire(mono_us);
  if (std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.token == token; })) return;
  record(Pending{token, Moment{mono_us, wall_ns}});
}

std::int64_t Clocks::ask(std::uint64_t mono_us, std::int64_t wall_ns) {
  expire(mono_us);
  const auto taken = [&](std::int64_t t) {
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.token == t; });
  };
  std::int64_t token = saturating_ns(mono_us);
  while (taken(token) && token < kMax) ++token;
  // At the very top of the range the search turns downwards so that it
  // still ends with a free token.
  while (taken(token)) --token;
  record(Pending{token, Moment{mono_us, wall_ns}});
  return token;
}

void Clocks::heard(std::string_view link, std::span<const std::uint8_t> frame, std::uint8_t own_system,
                   std::uint64_t mono_us, std::int64_t wall_ns) {
  std::uint8_t component = 0;
  std::uint32_t message = 0;
  if (frame.size() >= 10 && frame[0] == 0xFD) {
    component = frame[6];
    message = frame[7] | (std::uint32_t{frame[8]} << 8) | (std::uint32_t{frame[9]} << 16);
  } else if (frame.size() >= 6 && frame[0] == 0xFE) {
    component = frame[4];
    message = frame[5];
  } else {
    return;
  }
  if (component < 191 || component > 194 || (message != 390 && message != 111)) return;
  const auto decoded = decode::decode(frame);
  if (!decoded) return;
  expire(mono_us);
  const Key key{std::string(link), component};

  if (const auto* status = std::get_if<decode::ComputerStatus>(&decoded->message)) {
    const std::uint64_t stamp_us = status->status->time_us;
    if (stamp_us > static_cast<std::uint64_t>(kMax / 1000)) return;  // negative or beyond the range of ns
    const std::int64_t companion_ns = static_cast<std::int64_t>(stamp_us) * 1000;
    if (companion_ns < kRealTime) return;  // a clock counting from boot
    auto& offsets = samples_[key].status_offsets;
    if (offsets.size() >= kKept) offsets.pop_front();
    offsets.push_back(StatusOffset{mono_us, clamp(static_cast<__int128>(companion_ns) - wall_ns)});
    return;
  }
  const auto* t = std::get_if<decode::Timesync>(&decoded->message);
  if (!t || t->tc1 < kRealTime || (t->target_system != 0 && t->target_system != own_system)) return;
  const auto probe =
      std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.token == t->ts1; });
  if (probe == pending_.end() || probe->sent.mono_us > mono_us) return;
  // The probe stays pending: every companion of the vehicle may answer it.
  const std::int64_t round_trip = saturating_ns(mono_us - probe->sent.mono_us);
  const std::int64_t offset = clamp(static_cast<__int128>(t->tc1) - (static_cast<__int128>(probe->sent.wall_ns) + round_trip / 2));
  samples_[key].exchanged(Exchange{mono_us, offset, round_trip});
}

std::vector<std::pair<std::string, ComputerClock>> Clocks::report(std::uint64_t mono_us) {
  expire(mono_us);
  std::erase_if(samples_, [](const auto& entry) {
    return entry.second.exchanges.empty() && entry.second.status_offsets.empty();
  });
  std::vector<std::pair<std::string, ComputerClock>> out;
  for (const auto& [key, s] : samples_) {
    ComputerClock c;
    c.componentId = key.component;
    if (!s.exchanges.empty()) {
      const Exchange* best = &s.exchanges.front();
      for (const auto& e : s.exchanges)
        if (e.round_trip <= best->round_trip) best = &e;  // the newest of equals
      c.offsetMs = static_cast<double>(best->offset) / 1e6;
      c.withinMs = static_cast<double>(best->round_trip) / 1e6 / 2;
    } else {
      // Each status offset is the true one less the message's travel time,
      // so the largest is the closest.
      std::int64_t largest = kMin;
      for (const auto& o : s.status_offsets) largest = std::max(largest, o.offset);
      c.offsetMs = static_cast<double>(largest) / 1e6;
    }
    out.emplace_back(key.link, c);
  }
  return out;
}

void Clocks::retain(const std::function<bool(const std::string&, std::uint8_t)>& keep) {
  std::erase_if(samples_, [&](const auto& entry) { return !keep(entry.first.link, entry.first.component); });
}

}  // namespace tesmir_mavlink::computer_clock
