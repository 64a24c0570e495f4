#pragma once
// Traffic that a vehicle's own ADS-B receiver relays as ADSB_VEHICLE becomes
// the system's traffic report.

#include <cstdint>
#include <optional>

#include "core/domain/traffic.hpp"
#include "mavlink/decode.hpp"

namespace tesmir_mavlink::traffic {

using tesmir_core::domain::traffic::TrafficAltitudeFrame;
using tesmir_core::domain::traffic::TrafficCategory;
using tesmir_core::domain::traffic::TrafficReport;

// The category of an ADS-B emitter number, numbered alike by ADSB_VEHICLE and
// GDL 90; unknown for 0 and anything above 19.
TrafficCategory category(unsigned emitter);

// The report of an ADSB_VEHICLE message received at `receive_us`; nothing for
// any other message.
std::optional<TrafficReport> report(const decode::Message& message, std::uint64_t receive_us);

}  // namespace tesmir_mavlink::traffic
