#include "mavlink/link_health.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "mavlink/decode.hpp"

namespace tesmir_mavlink::link_health {

namespace {

constexpr std::uint64_t kSecond = 1'000'000;
constexpr std::uint64_t kLossWindow = 10 * kSecond;
constexpr std::uint64_t kProbeLife = 5 * kSecond;
constexpr std::uint64_t kFreshStart = 3 * kSecond;
constexpr std::size_t kMaxPending = 8;

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

void expire(Health& h, std::uint64_t now) {
  std::erase_if(h.buckets, [&](const Bucket& b) { return since(now, b.start) >= kLossWindow; });
  std::erase_if(h.asked, [&](const Probe& p) { return since(now, p.time) >= kProbeLife; });
  std::erase_if(h.answers, [&](const Answer& a) { return since(now, a.time) >= kProbeLife; });
}

// The bucket a frame counted now goes to.
Bucket& current(Health& h, std::uint64_t now) {
  if (h.buckets.empty() || since(now, h.buckets.back().start) >= kSecond) h.buckets.push_back(Bucket{now, 0, 0});
  return h.buckets.back();
}

void count(Health& h, std::uint64_t now, std::uint32_t lost) {
  Bucket& b = current(h, now);
  ++b.received;
  b.lost += lost;
}

void account(Health& h, std::uint8_t component, std::uint8_t s, std::uint64_t now) {
  const auto it = h.sequences.find(component);
  if (it == h.sequences.end() || since(now, it->second.time) >= kFreshStart) {
    h.sequences[component] = Sequence{1, now, s};
    count(h, now, 0);
    return;
  }
  Sequence& q = it->second;
  q.time = now;
  const unsigned d = static_cast<std::uint8_t>(s - q.last);
  if (d == 0) return;  // a duplicate
  if (d <= 128) {
    q.last = s;
    q.window = d >= 64 ? 1 : (q.window << d) + 1;
    count(h, now, d - 1);
    return;
  }
  // A late frame, b places behind the newest.
  const unsigned b = static_cast<std::uint8_t>(q.last - s);
  if (b >= 64 || (q.window >> b) & 1) return;
  q.window |= std::uint64_t{1} << b;
  count(h, now, 0);
  for (auto r = h.buckets.rbegin(); r != h.buckets.rend(); ++r)
    if (r->lost > 0) {
      --r->lost;
      break;
    }
}

std::int64_t saturating_ns(std::uint64_t us) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  return us > static_cast<std::uint64_t>(max / 1000) ? max : static_cast<std::int64_t>(us * 1000);
}

}  // namespace

void Tracker::heard(const Key& key, std::span<const std::uint8_t> frame, std::uint8_t own_system,
                    std::uint64_t now_us) {
  std::uint8_t sequence = 0, component = 0;
  std::uint32_t message = 0;
  if (frame.size() >= 10 && frame[0] == 0xFD) {
    sequence = frame[4];
    component = frame[6];
    message = frame[7] | (std::uint32_t{frame[8]} << 8) | (std::uint32_t{frame[9]} << 16);
  } else if (frame.size() >= 6 && frame[0] == 0xFE) {
    sequence = frame[2];
    component = frame[4];
    message = frame[5];
  } else {
    return;
  }
  Health& h = records_[key];
  h.last_heard = now_us;
  account(h, component, sequence, now_us);

  // Companion computers' TIMESYNC answers belong to their clock estimates.
  if (message != 111 || (component >= 191 && component <= 194)) return;
  const auto decoded = decode::decode(frame);
  if (!decoded) return;
  const auto* t = std::get_if<decode::Timesync>(&decoded->message);
  if (!t || t->tc1 == 0 || (t->target_system != 0 && t->target_system != own_system)) return;
  expire(h, now_us);
  const auto probe = std::find_if(h.asked.begin(), h.asked.end(), [&](const Probe& p) { return p.token == t->ts1; });
  if (probe == h.asked.end()) return;
  const std::uint64_t sent = probe->time;
  h.asked.erase(probe);
  h.answers.push_back(Answer{now_us, since(now_us, sent)});
}

std::int64_t Tracker::asked(const Key& key, std::uint64_t now_us) {
  std::set<std::int64_t> pending;
  for (const auto& [k, h] : records_)
    for (const auto& p : h.asked) pending.insert(p.token);
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  std::int64_t token = saturating_ns(now_us);
  while (pending.contains(token) && token < max) ++token;
  // At the very top of the range the search turns downwards so that it
  // still ends with a free token.
  while (pending.contains(token)) --token;

  Health& h = records_[key];
  if (h.probe_state != kAsked || !h.asking_since) h.asking_since = now_us;
  h.probe_state = kAsked;
  expire(h, now_us);
  if (h.asked.size() >= kMaxPending) h.asked.pop_front();
  h.asked.push_back(Probe{token, now_us});
  return token;
}

void Tracker::not_asked(const Key& key, RoundTripMissing reason) {
  Health& h = records_[key];
  h.probe_state = static_cast<std::uint8_t>(reason);
  h.asking_since.reset();
  h.asked.clear();
  h.answers.clear();
}

LinkHealth Tracker::report(const Key& key, std::uint64_t now_us) {
  LinkHealth r;
  const auto it = records_.find(key);
  if (it == records_.end()) return r;
  Health& h = it->second;
  expire(h, now_us);

  std::uint64_t received = 0, lost = 0;
  for (const auto& b : h.buckets) {
    received += b.received;
    lost += b.lost;
  }
  if (received + lost != 0) r.lossPercent = static_cast<double>(lost) * 100.0 / static_cast<double>(received + lost);

  if (h.probe_state == kAsked) {
    if (!h.answers.empty()) {
      std::vector<std::uint64_t> trips;
      for (const auto& a : h.answers) trips.push_back(a.round_trip);
      std::sort(trips.begin(), trips.end());
      const std::size_t n = trips.size();
      const std::uint64_t median = n % 2 ? trips[n / 2] : trips[n / 2 - 1] / 2 + trips[n / 2] / 2 +
                                                               (trips[n / 2 - 1] % 2 + trips[n / 2] % 2) / 2;
      r.roundTripMs = static_cast<double>(median) / 1000.0;
    } else {
      const bool long_silent = !h.asking_since || since(now_us, *h.asking_since) > kProbeLife - 1;
      r.roundTripMissing = long_silent ? RoundTripMissing::NoReply : RoundTripMissing::Waiting;
    }
  } else {
    r.roundTripMissing = static_cast<RoundTripMissing>(h.probe_state);
  }
  if (h.last_heard) r.ageMs = since(now_us, *h.last_heard) / 1000;
  return r;
}

void Tracker::retain(const std::function<bool(const Key&)>& keep) {
  std::erase_if(records_, [&](const auto& entry) { return !keep(entry.first); });
}

}  // namespace tesmir_mavlink::link_health
