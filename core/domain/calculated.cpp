#include "core/domain/calculated.hpp"

#include <fmt/format.h>

#include <set>
#include <string_view>

#include "core/domain/formula.hpp"
#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::calculated {

namespace utf8 = tesmir_core::encoding::utf8;

namespace {

constexpr std::size_t kMaxLabel = 48;
constexpr std::size_t kMaxRest = 40;
constexpr std::size_t kMaxUnitText = 12;
constexpr std::uint8_t kMaxDecimals = 6;
constexpr std::string_view kPrefix = "custom.";

// The key suffix of each unit, in the order of the units; none for count and none.
std::string_view suffix(Unit unit) {
  static constexpr std::string_view kSuffixes[] = {"_m",   "_mps", "_deg", "_degps", "_v", "_a", "_pct",
                                                   "_mps2", "_mah", "_degc", "_s",     "_at", "",   ""};
  return kSuffixes[static_cast<std::size_t>(unit)];
}

bool key_fits(std::string_view key, Unit unit) {
  if (!key.starts_with(kPrefix)) return false;
  const std::string_view rest = key.substr(kPrefix.size());
  if (rest.empty() || utf8::count(rest) > kMaxRest) return false;
  if (rest.find('.') != std::string_view::npos) return false;
  return telemetry::key_says_unit(key, unit);
}

}  // namespace

std::expected<std::vector<CalculatedItem>, std::string> clean_calculated(const std::vector<CalculatedItem>& items) {
  std::vector<CalculatedItem> out;
  out.reserve(items.size());
  std::set<std::string_view> keys;
  for (const auto& item : items) {
    const std::string label(utf8::trim(item.label));
    if (label.empty() || utf8::count(label) > kMaxLabel)
      return std::unexpected(fmt::format("Name each calculated value, in at most {} characters.", kMaxLabel));
    if (!key_fits(item.key, item.unit)) {
      const std::string_view s = suffix(item.unit);
      const std::string ending = s.empty() ? std::string() : fmt::format(", ending in {}", s);
      return std::unexpected(fmt::format("{}'s key must be custom. and up to {} lowercase letters, digits and _{}.",
                                         label, kMaxRest, ending));
    }
    if (!keys.insert(item.key).second)
      return std::unexpected(fmt::format("Two calculated values are both {}.", item.key));
    if (auto parsed = formula::Formula::parse(item.formula); !parsed)
      return std::unexpected(fmt::format("{}: {}", label, parsed.error().text()));
    std::optional<std::string> unit_text;
    if (item.unitText) {
      const std::string_view text = utf8::trim(*item.unitText);
      if (!text.empty()) {
        if (item.unit != Unit::None && item.unit != Unit::Count)
          return std::unexpected(
              fmt::format("{} has a unit Tesmir knows, so it cannot have one of your own too.", label));
        if (utf8::count(text) > kMaxUnitText)
          return std::unexpected(fmt::format("{}'s unit is at most {} characters.", label, kMaxUnitText));
        unit_text = std::string(text);
      }
    }
    if (item.decimals && *item.decimals > kMaxDecimals)
      return std::unexpected(fmt::format("{} shows at most {} decimals.", label, kMaxDecimals));
    out.push_back(CalculatedItem{item.key, label, std::string(utf8::trim(item.formula)), item.unit,
                                 std::move(unit_text), item.decimals});
  }
  return out;
}

}  // namespace tesmir_core::domain::calculated
