#include "mavlink/computer.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace tesmir_mavlink::computer {

namespace {

constexpr std::uint32_t unused32 = 4294967295u;

std::optional<std::uint32_t> saturating_sum(const std::uint32_t (&values)[4]) {
  std::optional<std::uint32_t> sum;
  for (const std::uint32_t v : values) {
    if (v == unused32) continue;
    const std::uint64_t s = std::uint64_t{sum.value_or(0)} + v;
    sum = static_cast<std::uint32_t>(std::min<std::uint64_t>(s, unused32));
  }
  return sum;
}

}  // namespace

ComputerStatus ComputerStatus::from_message(const StatusFields& m) {
  ComputerStatus s;
  for (const std::uint8_t load : m.cpu_cores)
    if (load != 255) s.cpu_loads.push_back(load);
  for (const std::int8_t t : m.temperature_core)
    if (t != 127) s.core_temperatures.push_back(t);
  if (m.ram_usage != unused32) s.ram_used_mib = m.ram_usage;
  if (m.ram_total != unused32) s.ram_total_mib = m.ram_total;
  s.storage_used_mib = saturating_sum(m.storage_usage);
  s.storage_total_mib = saturating_sum(m.storage_total);
  s.time_us = m.time_usec;
  s.uptime_ms = m.uptime;
  if (m.temperature_board != 127) s.board_temperature = m.temperature_board;
  return s;
}

Group group(std::uint8_t component) {
  if (component == 191) return {"computer", "Companion computer"};
  const unsigned n = component >= 192 && component <= 194 ? component - 190u : component;
  return {fmt::format("computer_{}", n), fmt::format("Companion computer {}", n)};
}

std::optional<std::uint8_t> free_id(std::span<const std::uint8_t> in_use) {
  for (std::uint8_t id = 191; id <= 194; ++id)
    if (std::find(in_use.begin(), in_use.end(), id) == in_use.end()) return id;
  return std::nullopt;
}

}  // namespace tesmir_mavlink::computer
