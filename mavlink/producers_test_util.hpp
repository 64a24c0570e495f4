#pragma once
// Readable summaries of what producers make, so that tests compare whole
// outputs line by line: `key "label" unit = value "text"`, with `-` for an
// absent value.

#include <fmt/format.h>

#include <string>
#include <vector>

#include "core/encoding/json.hpp"
#include "mavlink/producers.hpp"

namespace tesmir_mavlink::producers::testing {

inline std::string line(const TelemetryItem& it) {
  std::string unit = tesmir_core::encoding::json::to_string(it.unit);
  unit = unit.substr(1, unit.size() - 2);
  std::string s = fmt::format("{} \"{}\" {} = ", it.key, it.label, unit);
  s += it.value ? fmt::format("{}", *it.value) : "-";
  if (it.text) s += fmt::format(" \"{}\"", *it.text);
  return s;
}

inline std::vector<std::string> lines(const Produced& out) {
  std::vector<std::string> v;
  for (const auto& it : out.items) v.push_back(line(it));
  return v;
}

}  // namespace tesmir_mavlink::producers::testing
