#pragma once
// Air-traffic helpers of the core library.

#include <optional>

namespace tesmir_core::domain::traffic {

// The EGM96 geoid height N in metres at a point: the height of mean sea level
// above the WGS84 ellipsoid, so that a height above the ellipsoid minus N is the
// height above mean sea level. Bilinear interpolation in the built-in grid at
// 15-minute spacing. Absent when the latitude lies outside -90..90 or either
// coordinate is not finite; any finite longitude is accepted.
std::optional<double> geoid_height(double latitude, double longitude);

}  // namespace tesmir_core::domain::traffic
