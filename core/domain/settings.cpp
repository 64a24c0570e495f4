#include "core/domain/settings.hpp"

namespace tesmir_core::domain::settings {

TerrainArea TerrainArea::from(StoredTerrainArea stored) {
  TerrainArea area{std::move(stored.id), std::move(stored.name), std::move(stored.points), stored.enabled};
  if (area.points.empty() && stored.southDeg && stored.westDeg && stored.northDeg && stored.eastDeg) {
    area.points = {{*stored.southDeg, *stored.westDeg},
                   {*stored.southDeg, *stored.eastDeg},
                   {*stored.northDeg, *stored.eastDeg},
                   {*stored.northDeg, *stored.westDeg}};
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
