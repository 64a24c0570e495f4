#pragma once
// Terrain wire types.

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::terrain {

namespace json = tesmir_core::encoding::json;

// A terrain dataset. Heights of "alos" are above the EGM96 geoid, heights of
// "copernicus" above the EGM2008 geoid.
enum class TerrainDataset { Alos, Copernicus };

constexpr auto json_describe(const TerrainDataset*) {
  using W = json::Word<TerrainDataset>;
  return json::enumeration<TerrainDataset>(
      "TerrainDataset", {W{TerrainDataset::Alos, "alos", "JAXA's AW3D30, as ArduPilot's SRTM1 files: the default."},
                         W{TerrainDataset::Copernicus, "copernicus"}});
}

}  // namespace tesmir_contracts::dto::terrain
