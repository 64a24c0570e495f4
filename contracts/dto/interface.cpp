#include "contracts/dto/interface.hpp"

#include <algorithm>

namespace tesmir_contracts::dto::interface {

std::vector<std::reference_wrapper<const InterfaceEntry>> InterfaceManifest::newest_first(
    const InterfaceManifest& manifest) {
  std::vector<std::reference_wrapper<const InterfaceEntry>> builds(manifest.entries.begin(), manifest.entries.end());
  // Texts, not parsed times: std::string compares bytes as unsigned values.
  std::stable_sort(builds.begin(), builds.end(),
                   [](const InterfaceEntry& a, const InterfaceEntry& b) { return b.publishedAt < a.publishedAt; });
  return builds;
}

}  // namespace tesmir_contracts::dto::interface
