#include "core/domain/settings.hpp"

namespace tesmir_core::domain::settings {

namespace {

LatLon corner(double latitude_deg, double longitude_deg) {
  LatLon p{"{\"latitudeDeg\":"};
  json::write_f64(p.text, latitude_deg);
  p.text += ",\"longitudeDeg\":";
  json::write_f64(p.text, longitude_deg);
  p.text += '}';
  return p;
}

}  // namespace

TerrainArea TerrainArea::from(StoredTerrainArea stored) {
  TerrainArea area{std::move(stored.id), std::move(stored.name), std::move(stored.points), stored.enabled};
  if (area.points.empty() && stored.southDeg && stored.westDeg && stored.northDeg && stored.eastDeg) {
    area.points = {corner(*stored.southDeg, *stored.westDeg), corner(*stored.southDeg, *stored.eastDeg),
                   corner(*stored.northDeg, *stored.eastDeg), corner(*stored.northDeg, *stored.westDeg)};
  }
  return area;
}

Settings initial() {
  Settings s;
  s.syncMerged = true;
  s.version = 0;
  return s;
}

}  // namespace tesmir_core::domain::settings
