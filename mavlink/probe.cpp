#include "mavlink/probe.hpp"

#include <algorithm>
#include <thread>

#include "mavlink/autopilot.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/frame_build.hpp"
#include "mavlink/framing.hpp"

namespace tesmir_mavlink::probe {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPortTimeout{100};
constexpr std::size_t kReadSize = 1024;
using frame_build::kGroundComponent;

milliseconds left(Clock::time_point deadline) {
  const auto l = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  return std::clamp(l, milliseconds{0}, kPortTimeout);
}

std::vector<std::uint8_t> ground_heartbeat(std::uint8_t own_system) { return frame_build::ground_heartbeat(own_system, 0); }

std::vector<std::uint8_t> version_request(std::uint8_t own_system, const Heard& to) {
  // MAV_CMD_REQUEST_MESSAGE for AUTOPILOT_VERSION (148).
  const auto p = frame_build::command_long(to.system_id, to.component_id, 512, {148.0f});
  return frame_build::frame({own_system, kGroundComponent, 1}, p);
}

bool write(links::SerialPort& port, const std::vector<std::uint8_t>& frame) {
  return !frame.empty() && port.write_all(frame.data(), frame.size(), kPortTimeout).has_value();
}

// Waits for AUTOPILOT_VERSION from any sender. Read errors and empty reads
// only shorten what is learnt, so reading goes straight on.
std::optional<Version> await_version(links::SerialPort& port, milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::vector<std::uint8_t> acc;
  std::array<std::uint8_t, kReadSize> buffer{};
  while (Clock::now() < deadline) {
    const auto got = port.read(buffer.data(), buffer.size(), left(deadline));
    if (!got || !*got || **got == 0) continue;
    acc.insert(acc.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(**got));
    for (const auto frame : framing::split(acc).frames) {
      const auto decoded = decode::decode(frame);
      if (!decoded) continue;
      if (const auto* v = std::get_if<decode::AutopilotVersion>(&decoded->message)) return Version{v->uid, v->uid2};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Heard> heartbeat_in(std::span<const std::span<const std::uint8_t>> frames) {
  for (const auto frame : frames) {
    const auto decoded = decode::decode(frame);
    if (!decoded) continue;
    const auto* hb = std::get_if<decode::Heartbeat>(&decoded->message);
    if (!hb || hb->autopilot == "Invalid" || !autopilot::vehicle_type_named(hb->vehicle_type)) continue;
    if (hb->vehicle_type == "Generic" && decoded->sender.second != 1) continue;
    return Heard{std::nullopt,        hb->vehicle_type,        hb->autopilot, (hb->base_mode & 128) != 0,
                 decoded->sender.first, decoded->sender.second};
  }
  return std::nullopt;
}

Listened listen(links::SerialPort& port, milliseconds duration) {
  const auto deadline = Clock::now() + duration;
  Listened out;
  std::array<std::uint8_t, kReadSize> buffer{};
  while (Clock::now() < deadline) {
    const auto got = port.read(buffer.data(), buffer.size(), left(deadline));
    if (!got) return out;  // the port failed: nothing heard
    if (!*got) continue;   // time-out
    if (**got == 0) {
      std::this_thread::sleep_for(milliseconds{10});
      continue;
    }
    out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(**got));
    // The whole accumulation is split again, so a heartbeat cut across two
    // reads is still found.
    const auto split = framing::split(out.bytes);
    if ((out.heard = heartbeat_in(split.frames))) return out;
  }
  return out;
}

Probed refused(const links::SerialError& error) {
  std::string lower = error.description;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  const auto says = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
  using K = links::SerialError::Kind;
  if (error.kind == K::Busy || says("busy") || says("in use") || says("exclusive")) return Busy{};
  if (error.kind == K::PermissionDenied || says("permission") || says("denied"))
    return Denied{"Allow Tesmir to use it in the system's privacy settings"};
  return Failed{error.description};
}

Probed probe(const std::string& device, bool scan, milliseconds scan_listen, milliseconds single_listen,
             milliseconds reply_wait, std::uint8_t own_system) {
  const std::span<const std::uint32_t> rates =
      scan ? std::span<const std::uint32_t>(kScanRates) : std::span<const std::uint32_t>(&kSingleRate, 1);
  for (const std::uint32_t baud : rates) {
    // open_serial opens a device that refuses a line speed once more without one.
    auto opened = links::open_serial(device, baud);
    if (!opened) return refused(opened.error());  // no other rate is tried
    links::SerialPort port = std::move(*opened);

    auto heard = listen(port, scan ? scan_listen : single_listen).heard;
    if (!heard) {
      if (scan) continue;  // the port closes; the next rate opens it anew
      if (!write(port, ground_heartbeat(own_system))) return Unanswered{};
      heard = listen(port, reply_wait).heard;
      if (!heard) return Unanswered{};
    }
    if (write(port, version_request(own_system, *heard))) heard->version = await_version(port, reply_wait);
    return Found{std::move(*heard), baud};
  }
  return Silent{};
}

}  // namespace tesmir_mavlink::probe
