#include "core/domain/mission.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tesmir_core::domain::mission {

void Mission::sent_part(std::uint8_t part) {
  if (std::find(sent.begin(), sent.end(), part) != sent.end()) return;
  sent.push_back(part);
  std::sort(sent.begin(), sent.end());
}

std::string MissionRecord::origin_words() const {
  const MissionOrigin::Variant& v = origin;
  switch (v.index()) {
    case 0:
      return "Found when it connected";
    case 1: {
      const auto& up = std::get<origin::Uploaded>(v);
      return up.planName ? fmt::format("Uploaded from {}", *up.planName) : std::string("Uploaded");
    }
    case 2:
      return "Its example, as the simulation started";
    default:
      return "Changed by another ground station";
  }
}

std::string MissionRecord::counts() const {
  std::vector<std::string> pieces;
  if (items.size() == 1)
    pieces.emplace_back("1 item");
  else if (items.size() > 1)
    pieces.push_back(fmt::format("{} items", items.size()));
  if (!fence.empty()) pieces.emplace_back("a fence");
  if (rally.size() == 1)
    pieces.emplace_back("1 rally point");
  else if (rally.size() > 1)
    pieces.push_back(fmt::format("{} rally points", rally.size()));
  if (pieces.empty()) return "No mission";
  std::string out = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) out += ", " + pieces[i];
  return out;
}

}  // namespace tesmir_core::domain::mission
