#include "contracts/version.hpp"

#include <array>
#include <charconv>

namespace tesmir_contracts::version {

std::optional<Semver> parse(std::string_view text) {
  text = text.substr(0, text.find_first_of("-+"));
  std::array<std::uint64_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = text.find('.');
    const bool last = i + 1 == parts.size();
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const std::string_view run = text.substr(0, dot);
    if (run.empty()) return std::nullopt;
    for (char c : run)
      if (c < '0' || c > '9') return std::nullopt;
    auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), parts[i]);
    if (ec != std::errc{} || end != run.data() + run.size()) return std::nullopt;
    if (!last) text.remove_prefix(dot + 1);
  }
  return Semver{parts[0], parts[1], parts[2]};
}

}  // namespace tesmir_contracts::version
