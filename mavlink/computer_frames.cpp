// The frames of companion computers: the status this computer sends when it
// acts as one, and the TIMESYNC requests between companions and the ground.
// Kept apart from the status reading, which the frame decoder links alone.

#include "mavlink/computer.hpp"
#include "mavlink/decode.hpp"

namespace tesmir_mavlink::computer {

namespace {

constexpr std::uint32_t unused32 = 4294967295u;

}  // namespace

std::vector<std::uint8_t> status_frame(frame_build::Header header, const ComputerStatus& status) {
  frame_build::Payload p(390);
  p.set<std::uint64_t>("time_usec", status.time_us);
  p.set<std::uint32_t>("uptime", status.uptime_ms);
  p.set<std::uint8_t>("type", header.component_id >= 191 ? static_cast<std::uint8_t>(header.component_id - 191) : 0);
  for (std::size_t i = 0; i < 8; ++i) {
    p.set<std::uint8_t>("cpu_cores", i < status.cpu_loads.size() ? status.cpu_loads[i] : 255, i);
    p.set<std::int8_t>("temperature_core", i < status.core_temperatures.size() ? status.core_temperatures[i] : 127, i);
  }
  p.set<std::int8_t>("temperature_board", status.board_temperature.value_or(127));
  p.set<std::uint32_t>("ram_usage", status.ram_used_mib.value_or(unused32));
  p.set<std::uint32_t>("ram_total", status.ram_total_mib.value_or(unused32));
  for (std::size_t i = 0; i < 4; ++i) {
    p.set<std::uint32_t>("storage_usage", i == 0 ? status.storage_used_mib.value_or(unused32) : unused32, i);
    p.set<std::uint32_t>("storage_total", i == 0 ? status.storage_total_mib.value_or(unused32) : unused32, i);
    p.set<std::uint32_t>("storage_type", unused32, i);
    p.set<std::int16_t>("fan_speed", 32767, i);
    p.set<std::uint8_t>("gpu_cores", 255, i);
  }
  for (std::size_t i = 0; i < 10; ++i) {
    p.set<std::uint8_t>("cpu_combined", 255, i);
    p.set<std::uint8_t>("gpu_combined", 255, i);
  }
  for (const char* link : {"link_type", "link_tx_rate", "link_rx_rate", "link_tx_max", "link_rx_max"})
    for (std::size_t i = 0; i < 6; ++i) p.set<std::uint32_t>(link, unused32, i);
  return frame_build::frame(header, p);
}

namespace {

// A TIMESYNC request (tc1 = 0) and its sender, after a look at the header
// that spares decoding every other frame.
struct Request {
  decode::Timesync timesync;
  decode::Pair sender;
};

std::optional<Request> timesync_request(std::span<const std::uint8_t> frame) {
  const bool v2 = frame.size() >= 10 && frame[0] == 0xFD && frame[7] == 111 && frame[8] == 0 && frame[9] == 0;
  const bool v1 = frame.size() >= 6 && frame[0] == 0xFE && frame[5] == 111;
  if (!v2 && !v1) return std::nullopt;
  const auto decoded = decode::decode(frame);
  if (!decoded) return std::nullopt;
  const auto* t = std::get_if<decode::Timesync>(&decoded->message);
  if (!t || t->tc1 != 0) return std::nullopt;
  return Request{*t, decoded->sender};
}

bool onboard(std::uint8_t component) { return component >= 191 && component <= 194; }

}  // namespace

std::optional<GroundAsk> asks_ground(std::span<const std::uint8_t> frame, std::uint8_t own_system) {
  const auto r = timesync_request(frame);
  if (!r || !onboard(r->sender.second)) return std::nullopt;
  if (r->timesync.target_system != own_system) return std::nullopt;
  if (r->timesync.target_component != 0 && r->timesync.target_component != 190) return std::nullopt;
  return GroundAsk{r->timesync.ts1, r->sender.first, r->sender.second};
}

std::optional<std::vector<std::uint8_t>> timesync_reply(std::span<const std::uint8_t> frame, std::uint8_t own_system,
                                                        std::uint8_t own_component, std::uint8_t sequence,
                                                        std::int64_t now_ns) {
  if (!onboard(own_component)) return std::nullopt;
  const auto r = timesync_request(frame);
  if (!r) return std::nullopt;
  const auto& t = r->timesync;
  if (t.target_system != 0 && t.target_system != own_system) return std::nullopt;
  if (t.target_component != 0 && t.target_component != own_component) return std::nullopt;
  if (r->sender == decode::Pair{own_system, own_component}) return std::nullopt;  // our own, looped back
  frame_build::Payload p(111);
  p.set<std::int64_t>("tc1", now_ns);
  p.set<std::int64_t>("ts1", t.ts1);
  p.set<std::uint8_t>("target_system", r->sender.first);
  p.set<std::uint8_t>("target_component", r->sender.second);
  return frame_build::frame({own_system, own_component, sequence}, p);
}

}  // namespace tesmir_mavlink::computer
