#include <algorithm>

#include "mavlink/camera.hpp"

namespace tesmir_mavlink::camera {

namespace {

constexpr std::uint64_t kAskEvery = 3'000'000;  // between two asks of one thing

// CAMERA_CAP_FLAGS.
constexpr std::uint32_t kCaptureVideo = 1;
constexpr std::uint32_t kCaptureImage = 2;
constexpr std::uint32_t kHasModes = 4;
constexpr std::uint32_t kHasBasicZoom = 64;
constexpr std::uint32_t kHasBasicFocus = 128;
constexpr std::uint32_t kHasVideoStream = 256;
constexpr std::uint32_t kHasTrackingPoint = 512;
constexpr std::uint32_t kHasTrackingRectangle = 1024;
constexpr std::uint32_t kHasTrackingGeoStatus = 2048;
// VIDEO_STREAM_STATUS_FLAGS_THERMAL_RANGE_ENABLED.
constexpr std::uint16_t kThermalRangeEnabled = 4;

// Messages.
constexpr std::uint32_t kCameraInformation = 259;
constexpr std::uint32_t kCameraSettings = 260;
constexpr std::uint32_t kStorageInformation = 261;
constexpr std::uint32_t kCaptureStatus = 262;
constexpr std::uint32_t kStreamInformation = 269;
constexpr std::uint32_t kStreamStatus = 270;
constexpr std::uint32_t kTrackingImage = 275;
constexpr std::uint32_t kTrackingGeo = 276;
constexpr std::uint32_t kThermalRange = 277;

// Older request commands.
constexpr std::uint16_t kRequestCameraInformation = 521;
constexpr std::uint16_t kRequestCameraSettings = 522;
constexpr std::uint16_t kRequestStorageInformation = 525;
constexpr std::uint16_t kRequestCaptureStatus = 527;
constexpr std::uint16_t kRequestStreamInformation = 2504;

// Time since `then`; 0 when `then` is later.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool relayed_device(std::uint8_t id) { return id >= 1 && id <= 6; }

// Whether an autopilot's information `b` repeats a camera component's `a`.
// Two cameras that name neither vendor nor model are never the same.
bool repeats(const Information& b, const Information& a) {
  return b.camera_device_id == 0 && b.vendor == a.vendor && b.model == a.model &&
         b.firmware_version == a.firmware_version && !(a.vendor.empty() && a.model.empty());
}

// Whether a request asked `ask.attempts` times is due again: the first at
// once, then one every 3 s up to `most` in all.
bool due_again(const Ask& ask, std::uint8_t most, std::uint64_t now) {
  return ask.attempts == 0 || (ask.attempts < most && since(now, ask.asked_at_us) >= kAskEvery);
}

// Whether an armed timer is due: the first at once, then every 3 s while
// fewer than `most` requests went out.
bool retry_due(const Retry& retry, std::uint8_t most, std::uint64_t now) {
  if (!retry.due_us || *retry.due_us > now) return false;
  return retry.attempts == 0 || (retry.attempts < most && since(now, retry.asked_at_us) >= kAskEvery);
}

// Counts a request of `retry` and gives how many went out before it.
std::uint8_t take(Retry& retry, std::uint64_t now) {
  const auto before = retry.attempts;
  if (retry.attempts < 255) ++retry.attempts;
  retry.asked_at_us = now;
  return before;
}

}  // namespace

void Cameras::heartbeat(const ComponentAddress& address, bool relays, std::uint64_t now_us) {
  auto it = sources.find(address);
  if (it == sources.end()) {
    Source source;
    source.heard_at_us = now_us;
    source.relays = relays;
    sources.emplace(address, std::move(source));
    // An autopilot is listed only once it describes a camera.
    if (!relays) list_changed = true;
    return;
  }
  Source& source = it->second;
  source.heard_at_us = std::max(source.heard_at_us, now_us);
  if (source.relays == relays && !source.silent) return;

  // Changed kind, or back from silence: everything is asked for again.
  if (source.relays == relays) {
    for (auto& [device, camera] : source.cameras) camera = Camera{};
  } else {
    source.cameras.clear();
  }
  source.schedule = Schedule{};
  source.information_ask = Ask{};
  source.stream_ask.reset();
  source.relays = relays;
  source.silent = false;
  source.status_asked = false;
  if (auto ask = asks.find(address); ask != asks.end()) ask->second = Ask{};
  list_changed = true;
}

void Cameras::heard(const ComponentAddress& address) { asks.try_emplace(address); }

void Cameras::information(const ComponentAddress& address, const Information& information) {
  auto it = sources.find(address);
  if (it == sources.end()) return;
  Source& source = it->second;

  bool duplicate = false;
  if (source.relays && information.camera_device_id == 0) {
    for (const auto& [other_address, other] : sources) {
      if (other.relays || !other_address.same_vehicle(address)) continue;
      auto camera = other.cameras.find(0);
      if (camera != other.cameras.end() && camera->second.information &&
          repeats(information, *camera->second.information)) {
        duplicate = true;
        break;
      }
    }
  }

  source.information_ask.answered = true;

  std::uint8_t device = 0;
  if (source.relays)
    device = relayed_device(information.camera_device_id)
                 ? information.camera_device_id
                 : static_cast<std::uint8_t>(std::min<std::uint8_t>(information.lens_id, 5) + 1);

  if (duplicate) {
    if (source.cameras.erase(device) > 0) list_changed = true;
    return;
  }

  if ((information.flags & kHasVideoStream) != 0 && !source.stream_ask) {
    // A camera component's first stream asks went out already: carry on after them.
    if (auto ask = asks.find(address); ask != asks.end())
      source.stream_ask = Ask{ask->second.asked_at_us, 3, ask->second.answered};
    else
      source.stream_ask = Ask{};
  }

  Camera& camera = source.cameras[device];
  if (camera.information != information) {
    camera.information = information;
    list_changed = true;
  }

  if (!source.relays) fold_relayed(address);
}

void Cameras::fold_relayed(const ComponentAddress& address) {
  auto it = sources.find(address);
  if (it == sources.end()) return;
  auto own = it->second.cameras.find(0);
  if (own == it->second.cameras.end() || !own->second.information) return;
  const Information& camera = *own->second.information;

  for (auto& [other_address, other] : sources) {
    if (!other.relays || !other_address.same_vehicle(address)) continue;
    const auto removed = std::erase_if(other.cameras, [&](const auto& entry) {
      return entry.second.information && repeats(*entry.second.information, camera);
    });
    if (removed > 0) list_changed = true;
  }
}

Camera* Cameras::camera_of(Source& source, std::uint8_t device) {
  if (!source.relays) return &source.cameras[0];
  if (relayed_device(device)) {
    auto it = source.cameras.find(device);
    return it == source.cameras.end() ? nullptr : &it->second;
  }
  if (source.cameras.size() == 1) return &source.cameras.begin()->second;
  return nullptr;
}

std::uint8_t Cameras::addressed(const ComponentAddress& address, std::uint8_t device) const {
  auto it = sources.find(address);
  if (it == sources.end()) return device;
  const Source& source = it->second;
  if (!source.relays || source.cameras.size() != 1) return device;
  const auto& [only, camera] = *source.cameras.begin();
  // The device id came from the lens id and means nothing to the autopilot:
  // address all its cameras.
  if (only == device && camera.information && !relayed_device(camera.information->camera_device_id)) return 0;
  return device;
}

std::vector<Listed> Cameras::listed() const {
  std::vector<Listed> all;
  for (const auto& [address, source] : sources) {
    const bool present = !source.silent;
    if (!source.relays && source.cameras.empty()) all.push_back({address, 0, present, std::nullopt, {}});
    for (const auto& [device, camera] : source.cameras) {
      Listed entry{address, device, present, camera.information, {}};
      entry.streams.reserve(camera.streams.size());
      for (const auto& [id, stream] : camera.streams) entry.streams.push_back(stream);
      all.push_back(std::move(entry));
    }
  }
  return all;
}

Due<Request> Cameras::requests(std::uint64_t now_us, const Fresh& fresh) {
  Due<Request> due;

  // The first asks for a camera component's streams: at once, then twice more
  // 3 s apart, whatever its information says.
  for (auto& [address, ask] : asks) {
    if (!fresh(address)) continue;
    if (ask.attempts > 0 && (since(now_us, ask.asked_at_us) < kAskEvery || ask.attempts >= 3)) continue;
    if (ask.answered) continue;
    ++ask.attempts;
    ask.asked_at_us = now_us;
    due.emplace_back(address, Request{Request::Message{kStreamInformation}});
  }

  for (auto& [address, source] : sources) {
    if (source.silent || !fresh(address)) continue;

    // Three REQUEST_MESSAGE, then three of the older command.
    Ask& info = source.information_ask;
    if (!info.answered && due_again(info, 6, now_us)) {
      const auto before = info.attempts++;
      info.asked_at_us = now_us;
      due.emplace_back(address, before < 3 ? Request{Request::Message{kCameraInformation}}
                                           : Request{Request::Command{kRequestCameraInformation}});
    }

    if (source.stream_ask) {
      Ask& streams = *source.stream_ask;
      bool first_asks_running = false;
      if (auto first = asks.find(address); first != asks.end()) {
        streams.asked_at_us = std::max(streams.asked_at_us, first->second.asked_at_us);
        first_asks_running = first->second.attempts < 3;
      }
      if (!first_asks_running && !streams.answered && due_again(streams, 6, now_us)) {
        const auto before = streams.attempts++;
        streams.asked_at_us = now_us;
        due.emplace_back(address, before < 3 ? Request{Request::Message{kStreamInformation}}
                                             : Request{Request::Command{kRequestStreamInformation}});
      }
    }

    if (!source.status_asked &&
        std::ranges::any_of(source.cameras, [](const auto& entry) { return !entry.second.streams.empty(); })) {
      source.status_asked = true;
      due.emplace_back(address, Request{Request::Message{kStreamStatus}});
    }
  }
  return due;
}

Due<Send> Cameras::control_requests(std::uint64_t now_us, std::uint64_t /*stale_limit_us*/, const Fresh& fresh) {
  Due<Send> due;
  constexpr std::uint32_t controllable = kCaptureVideo | kCaptureImage | kHasModes | kHasBasicZoom | kHasBasicFocus;

  for (auto& [address, source] : sources) {
    if (source.silent || !fresh(address)) continue;
    const bool any = std::ranges::any_of(source.cameras, [&](const auto& entry) {
      return entry.second.information && (entry.second.information->flags & controllable) != 0;
    });
    if (!any) continue;

    Schedule& schedule = source.schedule;
    if (!schedule.control_started) {
      schedule.control_started = true;
      schedule.settings.arm(now_us);
      schedule.storage.arm(now_us);
      schedule.capture.arm(now_us);
    }

    struct Poll {
      Retry* retry;
      std::uint32_t message;
      Send::Command older;
    };
    const Poll polls[] = {
        {&schedule.settings, kCameraSettings, {kRequestCameraSettings, 1, 0}},
        {&schedule.storage, kStorageInformation, {kRequestStorageInformation, 0, 1}},
        {&schedule.capture, kCaptureStatus, {kRequestCaptureStatus, 1, 0}},
    };
    // Up to six requests, 3 s apart: three REQUEST_MESSAGE, then three of
    // the older command (from the first for a camera that answers only that).
    for (const auto& poll : polls) {
      if (!retry_due(*poll.retry, 6, now_us)) continue;
      const auto before = take(*poll.retry, now_us);
      due.emplace_back(address, before < 3 && !poll.retry->legacy ? Send{Send::Message{poll.message, 0}}
                                                                   : Send{poll.older});
    }

    if (retry_due(schedule.capture_interval, 3, now_us)) {
      take(schedule.capture_interval, now_us);
      due.emplace_back(address, Send{Send::Interval{kCaptureStatus, 1'000'000}});
    }
  }
  return due;
}

Due<camera_tracking::Ask> Cameras::watch_requests(std::uint64_t now_us, const Fresh& fresh) {
  using camera_tracking::Every;
  using camera_tracking::Once;
  using camera_tracking::Stop;
  using Watch = camera_tracking::Ask;
  Due<Watch> due;

  // Keeps a stream going while `wanted`: asked at once, asked again when it
  // stays quiet for 3 s, three times in all until it is heard again; stopped
  // once when no longer wanted.
  auto keep = [&](const ComponentAddress& address, StreamTimer& timer, bool wanted,
                  std::initializer_list<Every> streams) {
    if (wanted) {
      if (timer.active &&
          (timer.attempts >= 3 || since(now_us, std::max(timer.heard_at_us, timer.asked_at_us)) < kAskEvery))
        return;
      timer.active = true;
      if (timer.attempts < 255) ++timer.attempts;
      timer.asked_at_us = now_us;
      for (const auto& every : streams) due.emplace_back(address, Watch{every});
    } else {
      timer.attempts = 0;
      if (!timer.active) return;
      timer.active = false;
      for (const auto& every : streams) due.emplace_back(address, Watch{Stop{every.message_id}});
    }
  };

  for (auto& [address, source] : sources) {
    if (source.silent || !fresh(address)) continue;
    std::uint32_t caps = 0;
    bool thermal = false;
    for (const auto& [device, camera] : source.cameras) {
      if (camera.information) caps |= camera.information->flags;
      for (const auto& [id, stream] : camera.streams)
        if ((stream.flags & kThermalRangeEnabled) != 0) thermal = true;
    }

    Schedule& schedule = source.schedule;
    if ((caps & (kHasTrackingPoint | kHasTrackingRectangle)) != 0 && !schedule.tracking_capable) {
      schedule.tracking_capable = true;
      schedule.tracking_ask.arm(now_us);
    }
    if (retry_due(schedule.tracking_ask, 3, now_us)) {
      take(schedule.tracking_ask, now_us);
      due.emplace_back(address, Watch{Once{kTrackingImage}});
    }
    if (retry_due(schedule.status_recheck, 3, now_us)) {
      take(schedule.status_recheck, now_us);
      due.emplace_back(address, Watch{Once{kStreamStatus}});
    }

    if ((caps & kHasTrackingGeoStatus) != 0)
      keep(address, schedule.tracking_stream, schedule.tracking_engaged,
           {Every{kTrackingImage, 200'000}, Every{kTrackingGeo, 1'000'000}});
    else
      keep(address, schedule.tracking_stream, schedule.tracking_engaged, {Every{kTrackingImage, 200'000}});
    keep(address, schedule.thermal_stream, thermal, {Every{kThermalRange, 1'000'000}});
  }
  return due;
}

void Cameras::silent(std::uint64_t now_us, std::uint64_t limit_us, const std::set<std::string>& paused_links) {
  for (auto& [address, source] : sources) {
    if (source.silent || paused_links.contains(address.link)) continue;
    if (since(now_us, source.heard_at_us) > limit_us) {
      source.silent = true;
      list_changed = true;
    }
  }
}

void Cameras::resumed(const std::string& link, std::uint64_t now_us) {
  for (auto& [address, source] : sources)
    if (!source.silent && address.link == link) source.heard_at_us = std::max(source.heard_at_us, now_us);
}

bool Cameras::any_live() const {
  return std::ranges::any_of(sources, [](const auto& entry) { return !entry.second.silent; });
}

}  // namespace tesmir_mavlink::camera
