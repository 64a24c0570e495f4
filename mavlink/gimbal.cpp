#include "mavlink/gimbal.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace tesmir_mavlink::gimbal {

namespace g = tesmir_core::domain::gimbal;
using commands::EncodedCommand;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr std::uint16_t SET_ROI_LOCATION = 195;
constexpr std::uint16_t GIMBAL_MANAGER_PITCHYAW = 1000;
constexpr std::uint16_t GIMBAL_MANAGER_CONFIGURE = 1001;
constexpr float YAW_LOCK = 16;  // GIMBAL_MANAGER_FLAGS_YAW_LOCK: yaw held from north
constexpr std::uint8_t MAV_FRAME_GLOBAL = 0;

// CONFIGURE: -2 puts the sender in primary control, -3 drops its control;
// -1 leaves the secondary controller as it is.
constexpr float SENDER_TAKES = -2;
constexpr float SENDER_RELEASES = -3;
constexpr float UNCHANGED = -1;

constexpr const char* kAngles = "a gimbal's pitch is within 180° and its yaw within 360°";
constexpr const char* kPlace = "a place needs a latitude within 90° and a longitude within 180°";
constexpr const char* kHeight = "a place to look at needs its height above sea level";

// A yaw beyond ±180 as the same direction within it; ±180 stays.
float wrap_yaw(float yaw) {
  if (std::fabs(yaw) <= 180) return yaw;
  float r = std::fmod(yaw + 180.0f, 360.0f);
  if (r < 0) r += 360.0f;
  return r - 180.0f;
}

EncodedCommand pitchyaw(float pitch, float yaw, float flags, float dev) {
  return {GIMBAL_MANAGER_PITCHYAW, commands::Long{{pitch, yaw, kNaN, kNaN, flags, 0, dev}}};
}

}  // namespace

commands::Encoded encode(const g::GimbalAction& action, std::uint8_t device) {
  const float dev = device;
  return std::visit(
      [&](const auto& a) -> commands::Encoded {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, g::TakeControl>) {
          return EncodedCommand{GIMBAL_MANAGER_CONFIGURE,
                                commands::Long{{SENDER_TAKES, SENDER_TAKES, UNCHANGED, UNCHANGED, 0, 0, dev}}};
        } else if constexpr (std::is_same_v<A, g::ReleaseControl>) {
          return EncodedCommand{GIMBAL_MANAGER_CONFIGURE,
                                commands::Long{{SENDER_RELEASES, SENDER_RELEASES, UNCHANGED, UNCHANGED, 0, 0, dev}}};
        } else if constexpr (std::is_same_v<A, g::Point>) {
          if (!(std::fabs(a.pitchDeg) <= 180) || !(std::fabs(a.yawDeg) <= 360)) return std::unexpected(kAngles);
          return pitchyaw(a.pitchDeg, wrap_yaw(a.yawDeg), a.lock ? YAW_LOCK : 0, dev);
        } else if constexpr (std::is_same_v<A, g::Centre>) {
          return pitchyaw(0, 0, 0, dev);
        } else if constexpr (std::is_same_v<A, g::Follow>) {
          return pitchyaw(kNaN, kNaN, 0, dev);
        } else if constexpr (std::is_same_v<A, g::HoldNorth>) {
          return pitchyaw(kNaN, kNaN, YAW_LOCK, dev);
        } else {
          static_assert(std::is_same_v<A, g::LookAt>);
          if (!(std::fabs(a.latitudeDeg) <= 90) || !(std::fabs(a.longitudeDeg) <= 180))
            return std::unexpected(kPlace);
          if (!a.altitudeAmslM) return std::unexpected(kHeight);
          if (!std::isfinite(*a.altitudeAmslM)) return std::unexpected(kPlace);
          return EncodedCommand{SET_ROI_LOCATION,
                                commands::Int{MAV_FRAME_GLOBAL, commands::degrees_e7(a.latitudeDeg),
                                              commands::degrees_e7(a.longitudeDeg),
                                              static_cast<float>(*a.altitudeAmslM), {dev, 0, 0, 0}}};
        }
      },
      static_cast<const g::GimbalActionVariant&>(action));
}

// ---------------------------------------------------------------------------
// Rate frames.

frame_build::Bytes rates_frame(const frame_build::Header& header, std::uint8_t target_system,
                               std::uint8_t target_component, std::uint8_t device, float pitch_rate,
                               float yaw_rate, bool yaw_locked) {
  frame_build::Payload p(287);  // GIMBAL_MANAGER_SET_PITCHYAW
  p.set("target_system", target_system)
      .set("target_component", target_component)
      .set("flags", std::uint32_t{yaw_locked ? 16u : 0u})
      .set("gimbal_device_id", device)
      .set("pitch", kNaN)
      .set("yaw", kNaN)
      .set("pitch_rate", pitch_rate)
      .set("yaw_rate", yaw_rate);
  return frame_build::frame(header, p);
}

frame_build::Bytes px4_rates_frame(const frame_build::Header& header, std::uint8_t target_system,
                                   std::uint8_t target_component, std::uint8_t device, float pitch_rate,
                                   float yaw_rate, bool yaw_locked) {
  constexpr std::uint32_t kRollPitchLock = 4 | 8;
  frame_build::Payload p(282);  // GIMBAL_MANAGER_SET_ATTITUDE
  p.set("target_system", target_system)
      .set("target_component", target_component)
      .set("flags", kRollPitchLock | (yaw_locked ? 16u : 0u))
      .set("gimbal_device_id", device);
  for (std::size_t i = 0; i < 4; ++i) p.set("q", kNaN, i);
  p.set("angular_velocity_x", 0.0f).set("angular_velocity_y", pitch_rate).set("angular_velocity_z", yaw_rate);
  return frame_build::frame(header, p);
}

// ---------------------------------------------------------------------------
// The registry.

namespace {

constexpr std::uint64_t kInformationRetryUs = 3'000'000;
constexpr std::uint8_t kMaxAsks = 3;
constexpr std::uint64_t kRefreshWhenWatchedUs = 10'000'000;
constexpr std::uint64_t kRefreshOnceUs = 15'000'000;
constexpr std::uint64_t kRefreshWatchedEveryUs = 30'000'000;
constexpr std::uint64_t kRateWindowUs = 2'000'000;
constexpr std::uint64_t kStatusStaleUs = 5'000'000;
constexpr std::uint64_t kAskAgainUs = 5'000'000;
constexpr std::uint32_t kManagerStatus = 281;
constexpr std::uint32_t kDeviceAttitude = 285;
constexpr std::uint32_t kFastUs = 100'000;   // 10 Hz while watched
constexpr std::uint32_t kSlowUs = 1'000'000;  // 1 Hz otherwise

constexpr std::uint16_t RETRACT = 1;
constexpr std::uint16_t NEUTRAL = 2;
constexpr std::uint16_t DEVICE_YAW_LOCK = 16;
constexpr std::uint16_t YAW_IN_VEHICLE_FRAME = 32;
constexpr std::uint16_t YAW_IN_EARTH_FRAME = 64;
constexpr std::uint16_t kListedFlags = RETRACT | NEUTRAL | DEVICE_YAW_LOCK;

// The standard gimbal components that device ids 1 to 6 of an autopilot stand for.
constexpr std::array<std::uint8_t, 6> kStandardComponents{154, 171, 172, 173, 174, 175};

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool same_vehicle(const Address& a, const Address& b) {
  return a.link == b.link && a.peer == b.peer && a.system == b.system;
}

bool same_bits(const std::array<float, 6>& a, const std::array<float, 6>& b) {
  return std::ranges::equal(a, b, [](float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  });
}

// The first ask at once, then at least `gap` apart, at most three.
bool ask_due(AskState& ask, std::uint64_t now, std::uint64_t gap) {
  if (ask.attempts != 0 && (since(now, ask.asked_at_us) < gap || ask.attempts >= kMaxAsks)) return false;
  ++ask.attempts;
  ask.asked_at_us = now;
  return true;
}

}  // namespace

const Managed* Gimbals::find(const Address& address, std::uint8_t device) const {
  auto s = sources.find(address);
  if (s == sources.end()) return nullptr;
  const auto& gimbals = s->second.gimbals;
  if (device == 0 && gimbals.size() == 1) return &gimbals.begin()->second;
  auto g = gimbals.find(device);
  return g == gimbals.end() ? nullptr : &g->second;
}

Managed* Gimbals::find(const Address& address, std::uint8_t device) {
  return const_cast<Managed*>(std::as_const(*this).find(address, device));
}

void Gimbals::heartbeat(const Address& address, SourceKind kind, std::uint64_t now) {
  auto [it, made] = sources.try_emplace(address);
  Source& s = it->second;
  if (made) {
    s.kind = kind;
    s.silence_from_us = s.heartbeat_at_us = s.heard_since_us = now;
    if (kind == SourceKind::Gimbal) changed = true;
    return;
  }
  s.silence_from_us = std::max(s.silence_from_us, now);
  s.heartbeat_at_us = std::max(s.heartbeat_at_us, now);
  bool returned = false;
  if (s.stale || s.lost) {
    s.heard_since_us = now;
    s.stale = false;
    returned = s.lost;
  }
  // A device reported silent is heard again.
  if (s.device_silent) changed = true;
  s.device_silent = false;
  if (!returned && kind == s.kind) return;

  // Start afresh: a returning source keeps what its gimbals are, not what they did.
  if (kind == s.kind) {
    for (auto& [id, g] : s.gimbals) {
      g.latest_attitude.reset();
      g.attitude_rate_hz.reset();
      g.controllers.reset();
      g.manager_failures = g.device_failures = 0;
      g.attitude_count = 0;
    }
  } else {
    s.gimbals.clear();
  }
  s.information_at_us = s.refresh_at_us = 0;
  s.information_ask = s.status_ask = s.rate_ask = {};
  s.information_received = s.stale = s.device_silent = s.lost = s.refreshed = s.watched = false;
  s.kind = kind;
  changed = true;
}

void Gimbals::information(const Address& address, const Information& information, std::uint64_t now) {
  auto it = sources.find(address);
  if (it == sources.end()) return;
  Source& s = it->second;
  s.information_received = true;
  s.information_at_us = now;
  auto [g, made] = s.gimbals.try_emplace(information.device_id);
  if (made) {
    g->second.status_at_us = g->second.rate_window_from_us = now;
    changed = true;
  } else if (!same_bits(g->second.limits, information.limits) ||
             g->second.capability_flags != information.capability_flags) {
    changed = true;
  }
  g->second.limits = information.limits;
  g->second.capability_flags = information.capability_flags;
}

void Gimbals::status(const Address& address, const Controllers& controllers, std::uint8_t device,
                     std::uint64_t now) {
  auto it = sources.find(address);
  if (it == sources.end()) return;
  auto g = it->second.gimbals.find(device);
  if (g == it->second.gimbals.end()) return;
  g->second.status_at_us = now;
  it->second.status_ask = {};
  if (g->second.controllers == controllers) return;
  g->second.controllers = controllers;
  changed = true;
}

void Gimbals::store_attitude(Managed& gimbal, const Attitude& attitude) {
  if (!gimbal.latest_attitude ||
      (gimbal.latest_attitude->device_flags & kListedFlags) != (attitude.device_flags & kListedFlags))
    changed = true;
  gimbal.latest_attitude = attitude;
}

void Gimbals::attitude(const Address& address, const Attitude& attitude, std::uint8_t device) {
  if (Managed* g = find(address, device)) {
    store_attitude(*g, attitude);
    ++g->attitude_count;
    return;
  }
  // From a gimbal device's own component: it reaches the gimbal its manager keys by that component.
  if (address.component <= 6) return;
  for (auto& [at, s] : sources) {
    if (!same_vehicle(at, address) || at.component == address.component) continue;
    if (auto g = s.gimbals.find(address.component); g != s.gimbals.end()) store_attitude(g->second, attitude);
  }
}

void Gimbals::failures(const Address& address, std::uint8_t device, std::uint32_t flags) {
  if (Managed* g = find(address, device)) {
    if (g->manager_failures != flags) changed = true;
    g->manager_failures = flags;
    return;
  }
  for (auto& [at, s] : sources) {
    if (!same_vehicle(at, address) || at.component == address.component) continue;
    Managed* target = nullptr;
    if (address.component > 6) {
      if (auto g = s.gimbals.find(address.component); g != s.gimbals.end()) target = &g->second;
    }
    if (!target && s.kind == SourceKind::Vehicle) {
      auto standard = std::ranges::find(kStandardComponents, address.component);
      if (standard != kStandardComponents.end()) {
        auto id = static_cast<std::uint8_t>(standard - kStandardComponents.begin() + 1);
        if (auto g = s.gimbals.find(id); g != s.gimbals.end()) target = &g->second;
      }
    }
    if (!target) continue;
    if (target->device_failures != flags) changed = true;
    target->device_failures = flags;
  }
}

void Gimbals::silent(std::uint64_t now, std::uint64_t stale_us, std::uint64_t offline_us,
                     const std::set<std::string>& paused_links) {
  for (auto& [at, s] : sources) {
    if (paused_links.contains(at.link)) continue;
    const std::uint64_t quiet = since(now, s.silence_from_us);
    if (quiet > stale_us) s.stale = true;
    if (quiet > offline_us && !s.lost) {
      s.lost = true;
      if (s.kind == SourceKind::Gimbal || !s.gimbals.empty()) changed = true;
    }
  }
  // A gimbal device counts as silent only while its autopilot is heard, and
  // never sooner than the stale limit after the autopilot was heard again.
  for (auto& [at, s] : sources) {
    if (s.device_silent || paused_links.contains(at.link)) continue;
    if (!(s.kind == SourceKind::Gimbal || (s.kind == SourceKind::Component && !s.gimbals.empty()))) continue;
    const bool quiet = std::ranges::any_of(sources, [&](const auto& entry) {
      const auto& [vat, v] = entry;
      return v.kind == SourceKind::Vehicle && same_vehicle(vat, at) && !v.lost && !v.stale &&
             since(now, std::max(s.silence_from_us, v.heard_since_us)) > stale_us;
    });
    if (!quiet) continue;
    s.device_silent = true;
    changed = true;
  }
}

std::vector<std::pair<Address, Request>> Gimbals::requests(std::uint64_t now, const VehicleFacts& facts) {
  std::vector<std::pair<Address, Request>> out;
  for (auto& [at, s] : sources) {
    if (s.lost || facts.paused_links.contains(at.link) || !facts.heard(at.link, at.peer, at.system)) continue;

    if (!s.information_received) {
      if (ask_due(s.information_ask, now, kInformationRetryUs)) out.emplace_back(at, AskInformation{});
      continue;
    }
    if (s.gimbals.empty()) continue;

    bool just_watched = false;
    if (const bool watched = facts.watched(at.link, at.peer, at.system); watched != s.watched) {
      s.watched = watched;
      s.rate_ask = {};
      just_watched = watched;
    }

    const std::uint64_t since_information = since(now, s.information_at_us);
    if ((just_watched && since_information >= kRefreshWhenWatchedUs) ||
        (since_information >= kRefreshOnceUs && !s.refreshed) ||
        (s.watched && since(now, std::max(s.information_at_us, s.refresh_at_us)) >= kRefreshWatchedEveryUs)) {
      out.emplace_back(at, AskInformation{});
      s.refreshed = true;
      s.refresh_at_us = now;
    }

    std::optional<std::uint32_t> wanted;
    bool status_stale = false;
    for (auto& [id, g] : s.gimbals) {
      std::optional<float> measured;
      if (const std::uint64_t window = since(now, g.rate_window_from_us); window >= kRateWindowUs) {
        measured = static_cast<float>(g.attitude_count / (static_cast<double>(window) / 1'000'000.0));
        g.attitude_rate_hz = measured;
        g.attitude_count = 0;
        g.rate_window_from_us = now;
      }
      const float rate = measured.value_or(g.attitude_rate_hz.value_or(0.0f));
      if (!wanted) {
        if (s.watched && rate < 5.0f) wanted = kFastUs;
        if (!s.watched && rate > 2.5f) wanted = kSlowUs;
      }
      if (since(now, g.status_at_us) >= kStatusStaleUs) status_stale = true;
    }

    if (status_stale && ask_due(s.status_ask, now, kAskAgainUs))
      out.emplace_back(at, AskInterval{kManagerStatus, kSlowUs});
    if (wanted) {
      if (ask_due(s.rate_ask, now, kAskAgainUs)) out.emplace_back(at, AskInterval{kDeviceAttitude, *wanted});
    } else {
      s.rate_ask = {};
    }
  }
  return out;
}

std::vector<std::pair<Address, Listed>> Gimbals::listed() const {
  std::vector<std::pair<Address, Listed>> out;
  for (const auto& [at, s] : sources) {
    for (const auto& [id, g] : s.gimbals) {
      Listed l;
      l.device_id = id;
      // The source whose silence is the gimbal device's.
      const Source* device = nullptr;
      if (id >= 7) {
        l.device_component = id;
        if (s.kind == SourceKind::Vehicle) {
          auto d = sources.find(Address{at.link, at.peer, at.system, id});
          if (d != sources.end() && d->second.kind == SourceKind::Gimbal) device = &d->second;
        } else {
          device = &s;
        }
      } else if (s.kind == SourceKind::Vehicle) {
        if (id >= 1) {
          const std::uint8_t component = kStandardComponents[id - 1];
          auto d = sources.find(Address{at.link, at.peer, at.system, component});
          if (d != sources.end() && d->second.kind == SourceKind::Gimbal) {
            device = &d->second;
            if (!d->second.lost) l.device_component = component;
          }
        }
      } else {
        l.device_component = at.component;
        device = &s;
      }
      if (device && device->device_silent) l.device_silent_since_us = device->heartbeat_at_us;

      l.present = !s.lost;
      for (std::size_t i = 0; i < 6; ++i)
        if (std::isfinite(g.limits[i])) l.limits[i] = g.limits[i] * 57.29578f;
      l.capability_flags = g.capability_flags;
      l.failure_flags = g.manager_failures | g.device_failures;
      l.controllers = g.controllers;
      if (g.latest_attitude) {
        const auto flags = g.latest_attitude->device_flags;
        l.retracted = (flags & RETRACT) != 0;
        l.neutral = (flags & NEUTRAL) != 0;
        l.yaw_locked = (flags & DEVICE_YAW_LOCK) != 0;
      }
      out.emplace_back(at, std::move(l));
    }
  }
  return out;
}

std::optional<Pointing> Gimbals::pointing(const Address& address, std::uint8_t device) const {
  const Managed* g = find(address, device);
  if (!g || !g->latest_attitude) return std::nullopt;
  const auto& q = g->latest_attitude->quaternion;
  if (!std::ranges::all_of(q, [](float v) { return std::isfinite(v); })) return std::nullopt;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  constexpr double kDegrees = 57.29577951308232;
  const double pitch = std::asin(std::clamp(2 * (w * y - x * z), -1.0, 1.0));
  const double yaw = std::atan2(2 * (x * y + w * z), 1 - 2 * (y * y + z * z));
  const auto flags = g->latest_attitude->device_flags;
  bool from_north = (flags & DEVICE_YAW_LOCK) != 0;
  if (flags & YAW_IN_EARTH_FRAME)
    from_north = true;
  else if (flags & YAW_IN_VEHICLE_FRAME)
    from_north = false;
  return Pointing{static_cast<float>(pitch * kDegrees), static_cast<float>(yaw * kDegrees), from_north};
}

std::optional<bool> Gimbals::yaw_locked(const Address& address, std::uint8_t device) const {
  const Managed* g = find(address, device);
  if (!g || !g->latest_attitude) return std::nullopt;
  return (g->latest_attitude->device_flags & DEVICE_YAW_LOCK) != 0;
}

void Gimbals::resumed(const std::string& link, std::uint64_t now) {
  for (auto& [at, s] : sources) {
    if (at.link != link || s.lost) continue;
    s.silence_from_us = s.heard_since_us = now;
    for (auto& [id, g] : s.gimbals) {
      g.status_at_us = g.rate_window_from_us = now;
      g.attitude_count = 0;
    }
  }
}

bool Gimbals::any_live() const {
  return std::ranges::any_of(sources, [](const auto& entry) { return !entry.second.lost; });
}

}  // namespace tesmir_mavlink::gimbal
