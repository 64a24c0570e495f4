#include "mavlink/autopilot.hpp"

#include <algorithm>
#include <array>

namespace tesmir_mavlink::autopilot {

namespace {

struct VehicleType {
  std::uint8_t number;
  std::string_view name;
};

// MAV_TYPE numbers of vehicles with the names the HEARTBEAT decoder gives
// them. The antenna tracker counts as a vehicle: it flies nothing but is
// commanded like one.
constexpr std::array<VehicleType, 31> vehicle_types{{
    {0, "Generic"},
    {1, "FixedWing"},
    {2, "Quadrotor"},
    {3, "Coaxial"},
    {4, "Helicopter"},
    {5, "AntennaTracker"},
    {7, "Airship"},
    {8, "FreeBalloon"},
    {9, "Rocket"},
    {10, "GroundRover"},
    {11, "SurfaceBoat"},
    {12, "Submarine"},
    {13, "Hexarotor"},
    {14, "Octorotor"},
    {15, "Tricopter"},
    {16, "FlappingWing"},
    {17, "Kite"},
    {19, "VtolTailsitterDuorotor"},
    {20, "VtolTailsitterQuadrotor"},
    {21, "VtolTiltrotor"},
    {22, "VtolFixedrotor"},
    {23, "VtolTailsitter"},
    {24, "VtolTiltwing"},
    {25, "VtolReserved5"},
    {28, "Parafoil"},
    {29, "Dodecarotor"},
    {35, "Decarotor"},
    {43, "GenericMultirotor"},
    {45, "SpacecraftOrbiter"},
    {46, "GroundQuadruped"},
    {47, "VtolGyrodyne"},
}};

constexpr std::uint8_t autopilot_invalid = 8;

}  // namespace

bool vehicle_type_named(std::string_view name) {
  return std::any_of(vehicle_types.begin(), vehicle_types.end(), [&](const VehicleType& t) { return t.name == name; });
}

bool flight_controller_raw(std::uint8_t type, std::uint8_t autopilot, bool admit_generic) {
  if (autopilot == autopilot_invalid) return false;
  if (type == 0) return admit_generic;
  return std::any_of(vehicle_types.begin(), vehicle_types.end(), [&](const VehicleType& t) { return t.number == type; });
}

}  // namespace tesmir_mavlink::autopilot
