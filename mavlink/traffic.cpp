#include "mavlink/traffic.hpp"

#include <array>
#include <cmath>
#include <string>

#include "core/encoding/utf8.hpp"

namespace tesmir_mavlink::traffic {

TrafficCategory category(unsigned emitter) {
  using C = TrafficCategory;
  static constexpr std::array<C, 20> table{
      C::Unknown,    C::Light,     C::Small,      C::Large,   C::Large,   C::Heavy,   C::Fast,
      C::Rotorcraft, C::Unknown,   C::Glider,     C::Balloon, C::Parachute, C::Ultralight, C::Unknown,
      C::Uav,        C::Space,     C::Unknown,    C::Surface, C::Surface, C::Obstacle};
  return emitter < table.size() ? table[emitter] : C::Unknown;
}

std::optional<TrafficReport> report(const decode::Message& message, std::uint64_t receive_us) {
  const auto* m = std::get_if<decode::AdsbVehicle>(&message);
  if (m == nullptr) return std::nullopt;
  const auto flag = [&](unsigned bit) { return (m->flags >> bit & 1u) != 0; };
  TrafficReport r;
  if (flag(0)) r.position = {m->lat / 1e7, m->lon / 1e7};
  if (flag(1)) {
    r.altitudeM = m->altitude / 1000.0;
    r.altitudeFrame = m->altitude_type == 1 ? TrafficAltitudeFrame::Geometric : TrafficAltitudeFrame::Pressure;
  }
  if (flag(2)) r.trackDeg = std::fmod(m->heading / 100.0, 360.0);
  if (flag(3)) r.groundSpeedMps = m->hor_velocity / 100.0;
  if (flag(7)) r.climbMps = m->ver_velocity / 100.0;
  if (flag(4)) {
    const auto callsign = tesmir_core::encoding::utf8::trim(m->callsign);
    if (!callsign.empty()) r.callsign = std::string(callsign);
  }
  if (flag(5)) r.squawk = m->squawk;
  r.simulated = flag(6);
  r.uat = flag(15);
  r.address = m->ICAO_address;
  r.category = category(m->emitter_type);
  const std::uint64_t since = std::uint64_t{m->tslc} * 1'000'000;
  r.heardAtUs = receive_us > since ? receive_us - since : 0;
  return r;
}

}  // namespace tesmir_mavlink::traffic
