#include "core/domain/operation.hpp"

#include <algorithm>
#include <limits>

namespace tesmir_core::domain::operation {

std::vector<std::vector<Span>> chains(std::vector<Span> spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    if (a.start != b.start) return a.start < b.start;
    return a.id < b.id;
  });

  std::vector<std::vector<Span>> groups;
  std::uint64_t chain_end = 0;
  for (const Span& s : spans) {
    const std::uint64_t reach = chain_end > std::numeric_limits<std::uint64_t>::max() - kChainGapUs
                                    ? std::numeric_limits<std::uint64_t>::max()
                                    : chain_end + kChainGapUs;
    if (groups.empty() || s.start > reach) {
      groups.push_back({s});
      chain_end = s.end;
    } else {
      groups.back().push_back(s);
      chain_end = std::max(chain_end, s.end);
    }
  }

  // A chain flown by one vehicle alone is no operation.
  std::erase_if(groups, [](const std::vector<Span>& chain) {
    return std::all_of(chain.begin(), chain.end(),
                       [&](const Span& s) { return s.vehicleId == chain.front().vehicleId; });
  });
  return groups;
}

}  // namespace tesmir_core::domain::operation
