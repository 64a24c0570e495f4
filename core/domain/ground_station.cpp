#include "core/domain/ground_station.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tesmir_core::domain::ground_station {
namespace {

constexpr double kWholeLimit = 4294967295.0;

// A value that must already be whole: finite, no fraction, magnitude within
// 32 bits. Unlike other parameters these are never rounded.
std::optional<std::int64_t> whole(std::optional<double> v) {
  if (!v || !std::isfinite(*v) || std::trunc(*v) != *v || std::abs(*v) > kWholeLimit) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

}  // namespace

std::optional<GroundStationIds> GroundStationIds::read(const ParamReader& param) {
  if (const auto first = param("MAV_GCS_SYSID")) {
    // Newer firmware: SYSID_MYGCS is no longer what the vehicle follows, so
    // it is not consulted even when these two are unusable.
    const auto low = whole(first);
    if (!low) return std::nullopt;
    const auto high = whole(param("MAV_GCS_SYSID_HI"));
    if (!high) return std::nullopt;
    if (*low < *high) return IdRange{"MAV_GCS_SYSID", *low, *high};
    return OneId{"MAV_GCS_SYSID", *low};
  }
  if (const auto id = whole(param("SYSID_MYGCS")))
    return OneId{"SYSID_MYGCS", *id & 0xFF};  // the firmware keeps only the low eight bits
  return std::nullopt;
}

std::optional<std::string> GroundStationIds::would_take() const {
  if (const auto* one = std::get_if<OneId>(this)) {
    if (one->id >= 1 && one->id <= 255) return fmt::format("{}", one->id);
    return std::nullopt;
  }
  const auto& range = std::get<IdRange>(*this);
  if (range.low < 256 && range.high > 0)
    return fmt::format("one from {} to {}", std::max<std::int64_t>(range.low, 1),
                       std::min<std::int64_t>(range.high, 255));
  return std::nullopt;
}

const std::string& GroundStationIds::param() const {
  return std::visit([](const auto& ids) -> const std::string& { return ids.param; },
                    static_cast<const Variant&>(*this));
}

}  // namespace tesmir_core::domain::ground_station
