#include "mavlink/terrain.hpp"

#include <algorithm>

namespace tesmir_mavlink::terrain {

namespace {

// A radio report older than this no longer paces its link.
constexpr std::uint64_t kRadioFreshUs = 5'000'000;
constexpr double kMinPace = 2;
constexpr double kMaxPace = 56;

bool wanted(std::uint64_t mask, std::uint8_t gridbit) { return gridbit < 64 && ((mask >> gridbit) & 1) != 0; }

}  // namespace

void Outbox::queue(const std::string& vehicle, const std::string& link, const Block& block,
                   const std::vector<Group>& groups, std::uint64_t mask, bool paced, std::uint8_t rate,
                   std::uint64_t now) {
  auto [it, made] = vehicles_.try_emplace(vehicle);
  Queue& q = it->second;
  if (made) {
    q.credit = 1.0;
    q.last_us = now;
  }
  q.link = link;
  q.paced = paced;
  q.rate = rate;

  auto same = std::ranges::find(q.blocks, block, &Queued::block);
  if (same != q.blocks.end()) {
    auto resent = [&](const Group& g) {
      return std::ranges::any_of(groups, [&](const Group& n) { return n.gridbit == g.gridbit; });
    };
    std::erase_if(same->groups, [&](const Group& g) { return !wanted(mask, g.gridbit) || resent(g); });
    same->groups.insert(same->groups.end(), groups.begin(), groups.end());
  } else if (!groups.empty()) {
    q.blocks.push_back({block, {groups.begin(), groups.end()}});
  }

  std::erase_if(q.blocks, [](const Queued& b) { return b.groups.empty(); });
  if (q.blocks.empty()) vehicles_.erase(it);
}

void Outbox::radio_status(const std::string& link, std::uint8_t free, std::uint64_t now) {
  Radio& radio = radios_[link];
  radio.free = std::min<std::uint8_t>(free, 100);
  radio.at_us = now;
  radio.fresh = true;
}

std::vector<Due> Outbox::due(std::uint64_t now) {
  std::vector<Due> out;
  for (auto& [vehicle, q] : vehicles_) {
    const double elapsed = now > q.last_us ? static_cast<double>(now - q.last_us) / 1'000'000.0 : 0.0;
    q.last_us = now;

    if (!q.paced) {
      for (auto& b : q.blocks)
        for (auto& g : b.groups) out.push_back({vehicle, b.block, g});
      q.blocks.clear();
      continue;
    }

    double rate = std::max<std::uint8_t>(q.rate, 1);
    auto radio = radios_.find(q.link);
    if (radio != radios_.end() && now - std::min(now, radio->second.at_us) <= kRadioFreshUs) {
      Radio& r = radio->second;
      if (!r.pace) r.pace = rate;
      if (r.fresh) {
        r.fresh = false;
        if (r.free < 20)
          *r.pace *= 0.5;
        else if (r.free < 50)
          *r.pace *= 0.8;
        else if (r.free >= 90)
          *r.pace += 4;
        r.pace = std::clamp(*r.pace, kMinPace, kMaxPace);
      }
      rate = *r.pace;
    }

    const double cap = std::max(rate * 0.25, 2.0);
    q.credit = std::min(q.credit + elapsed * rate, cap);
    while (q.credit >= 1 && !q.blocks.empty()) {
      auto& front = q.blocks.front();
      if (front.groups.empty()) {
        q.blocks.pop_front();
        continue;
      }
      out.push_back({vehicle, front.block, front.groups.front()});
      front.groups.pop_front();
      q.credit -= 1;
    }
    // A block whose last group just went out leaves the queue now, so that an
    // emptied vehicle is removed below.
    while (!q.blocks.empty() && q.blocks.front().groups.empty()) q.blocks.pop_front();
  }
  std::erase_if(vehicles_, [](const auto& entry) { return entry.second.blocks.empty(); });
  return out;
}

}  // namespace tesmir_mavlink::terrain
