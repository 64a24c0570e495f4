// The message streams the session asks every vehicle for, and keeping the
// important ones alive when a vehicle stops sending them.

#include <algorithm>
#include <array>

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {

constexpr std::uint16_t kSetMessageInterval = 511;

constexpr Session::StreamEntry kCommon[] = {
    {33, 200'000, true},      // GLOBAL_POSITION_INT
    {30, 100'000, true},      // ATTITUDE
    {1, 1'000'000, true},     // SYS_STATUS
    {24, 500'000, true},      // GPS_RAW_INT
    {74, 250'000, true},      // VFR_HUD
    {65, 500'000, true},      // RC_CHANNELS
    {36, 200'000, true},      // SERVO_OUTPUT_RAW
    {42, 1'000'000, true},    // MISSION_CURRENT
    {62, 500'000, true},      // NAV_CONTROLLER_OUTPUT
    {193, 1'000'000, true},   // EKF_STATUS_REPORT
    {241, 1'000'000, true},   // VIBRATION
    {147, 1'000'000, true},   // BATTERY_STATUS
    {137, 1'000'000, false},  // SCALED_PRESSURE2
    {245, 1'000'000, false},  // EXTENDED_SYS_STATE
    {136, 1'000'000, true},   // TERRAIN_REPORT
    {87, 500'000, false},     // POSITION_TARGET_GLOBAL_INT
    {242, 5'000'000, false},  // HOME_POSITION
    {49, 5'000'000, false},   // GPS_GLOBAL_ORIGIN
    {168, 1'000'000, false},  // WIND
    {132, 500'000, false},    // DISTANCE_SENSOR
    {133, 1'000'000, false},  // TERRAIN_REQUEST
    {162, 1'000'000, false},  // FENCE_STATUS
    {285, 1'000'000, false},  // GIMBAL_DEVICE_ATTITUDE_STATUS
};

constexpr Session::StreamEntry kPx4[] = {
    {230, 1'000'000, true},   // ESTIMATOR_STATUS
    {231, 1'000'000, false},  // WIND_COV
};

constexpr Session::StreamEntry kMagCal[] = {
    {191, 250'000, false},    // MAG_CAL_PROGRESS
    {192, 1'000'000, false},  // MAG_CAL_REPORT
};

// Waits before the first, second and third re-ask of a silent stream.
constexpr std::array<std::uint64_t, 3> kReaskAfterUs = {5'000'000, 15'000'000, 60'000'000};
// A stream is silent after three intervals, and never sooner than this.
constexpr std::uint64_t kLeastSilenceUs = 5'000'000;

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

Bytes interval_request(const frame_build::Header& header, const Address& address, std::uint8_t component,
                       const Session::StreamEntry& entry) {
  const auto message = frame_build::command_long(address.system, component, kSetMessageInterval,
                                                 {static_cast<float>(entry.message), static_cast<float>(entry.interval_us)});
  return frame_build::frame(header, message);
}

}  // namespace

std::span<const Session::StreamEntry> Session::common_streams() { return kCommon; }
std::span<const Session::StreamEntry> Session::px4_streams() { return kPx4; }
std::span<const Session::StreamEntry> Session::mag_cal_stream_entries() { return kMagCal; }

std::vector<Session::StreamEntry> Session::stream_list(bool px4) {
  std::vector<StreamEntry> list(std::begin(kCommon), std::end(kCommon));
  if (px4) list.insert(list.end(), std::begin(kPx4), std::end(kPx4));
  return list;
}

std::map<std::uint32_t, Stream> Session::make_streams(bool px4) {
  std::map<std::uint32_t, Stream> streams;
  for (const auto& entry : stream_list(px4)) streams.emplace(entry.message, Stream{});
  return streams;
}

Effects Session::first_asks(const Address& address) {
  const std::uint8_t sequence = next_sequence();
  return first_asks(address, sequence);
}

Effects Session::first_asks(const Address& address, std::uint8_t sequence) const {
  const auto vehicle = vehicles.find(address);
  if (vehicle == vehicles.end()) return {};
  const frame_build::Header header{config_.own_system_id, frame_build::kGroundComponent, sequence};
  const auto list = stream_list(vehicle->second.px4());
  std::vector<Bytes> frames;
  frames.reserve(list.size());
  for (const auto& entry : list) frames.push_back(interval_request(header, address, vehicle->second.component, entry));
  Effects effects;
  effects.reserve(frames.size());
  for (auto& frame : frames) effects.emplace_back(Send{address.link, address.peer, std::move(frame)});
  return effects;
}

Effects Session::mag_cal_streams(const Address& address) {
  const auto vehicle = vehicles.find(address);
  if (vehicle == vehicles.end()) return {};
  Effects effects;
  for (const auto& entry : kMagCal)
    effects.emplace_back(
        Send{address.link, address.peer, interval_request(next_header(), address, vehicle->second.component, entry)});
  return effects;
}

bool Session::reask_due(Stream& stream, std::uint64_t interval_us, std::uint64_t watch_us, std::uint64_t now) {
  if (stream.given_up || now < stream.next_ask_us) return false;
  // Silence counts from the watch's start when the stream was not heard since.
  const std::uint64_t reference =
      stream.last_heard_us && *stream.last_heard_us >= watch_us ? *stream.last_heard_us : watch_us;
  const std::uint64_t limit = std::max(kLeastSilenceUs, 3 * interval_us);
  if (since(now, reference) <= limit) return false;
  if (stream.asks >= kReaskAfterUs.size()) {
    stream.given_up = true;
    return false;
  }
  stream.next_ask_us = now + kReaskAfterUs[stream.asks];
  ++stream.asks;
  return true;
}

void Session::keep_streams(std::uint64_t now, Effects& effects) {
  for (auto& [address, vehicle] : vehicles) {
    // A paused link brings nothing, and an absent vehicle answers nothing:
    // asking either would only use up the stream's re-asks.
    if (route.paused_links.contains(address.link) || vehicle.observation.presence != Presence::Online) continue;
    if (now < vehicle.stream_watch_us || now - vehicle.stream_watch_us < config_.stream_settle_us) continue;
    for (const auto& entry : stream_list(vehicle.px4())) {
      if (!entry.kept_alive) continue;
      const auto stream = vehicle.streams.find(entry.message);
      if (stream == vehicle.streams.end()) continue;
      if (!reask_due(stream->second, entry.interval_us, vehicle.stream_watch_us, now)) continue;
      effects.emplace_back(
          Send{address.link, address.peer, interval_request(next_header(), address, vehicle.component, entry)});
    }
  }
}

}  // namespace tesmir_mavlink::session
