#pragma once
// Whether a HEARTBEAT announces a vehicle (a flight controller of some vehicle
// type) or another component: a ground station, camera, gimbal, ADS-B
// receiver or onboard controller. Both tests are pure.

#include <cstdint>
#include <string_view>

namespace tesmir_mavlink::autopilot {

// True when `name` is the decoded MAV_TYPE name of a vehicle type
// ("Quadrotor", "AntennaTracker"), compared exactly.
bool vehicle_type_named(std::string_view name);

// True for a raw HEARTBEAT whose autopilot is not MAV_AUTOPILOT_INVALID and
// whose type is a vehicle type; the generic type counts only when admitted.
bool flight_controller_raw(std::uint8_t type, std::uint8_t autopilot, bool admit_generic);

}  // namespace tesmir_mavlink::autopilot
