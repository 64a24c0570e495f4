#include "core/domain/parameter.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tesmir_core::domain::parameter {

namespace {

struct Range {
  double low;
  double high;  // excluded
};

Range range_of(ParamKind kind) {
  switch (kind) {
    case ParamKind::Uint8: return {0, 256};
    case ParamKind::Int8: return {-128, 128};
    case ParamKind::Uint16: return {0, 65536};
    case ParamKind::Int16: return {-32768, 32768};
    case ParamKind::Uint32: return {0, 4294967296.0};
    case ParamKind::Int32: return {-2147483648.0, 2147483648.0};
    case ParamKind::Uint64: return {0, 18446744073709551616.0};
    case ParamKind::Int64: return {-9223372036854775808.0, 9223372036854775808.0};
    default: return {0, 0};
  }
}

// Shortest scientific text ("d.ddde±x") rewritten in plain positional form.
std::string positional(std::string_view sci) {
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const auto e = sci.find('e');
  if (e == std::string_view::npos) return out.append(sci);  // nan, inf
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  // The point stands after `point` digits.
  const int point = exponent + 1;
  const int n = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= n) {
    out += digits;
    out.append(static_cast<std::size_t>(point - n), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

template <class F>
std::string shortest_plain(F v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return positional(std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

}  // namespace

std::optional<std::string> refuses(ParamKind kind, double value) {
  if (!std::isfinite(value)) return "takes a number";
  if (kind == ParamKind::Real32 || kind == ParamKind::Real64) return std::nullopt;
  if (value != std::trunc(value)) return "takes a whole number";
  const Range r = range_of(kind);
  if (r.low <= value && value < r.high) return std::nullopt;
  if (kind == ParamKind::Uint64) return "takes a whole number of 0 or more, less than 2^64";
  if (kind == ParamKind::Int64) return "takes a whole number of -2^63 or more, less than 2^63";
  return fmt::format("takes a whole number from {} to {}", static_cast<std::int64_t>(r.low),
                     static_cast<std::int64_t>(r.high) - 1);
}

std::string parameter_id(std::string_view vehicle_id, std::string_view name) {
  return fmt::format("{}/{}", vehicle_id, name);
}

std::string file_value(double value) {
  // Only values within the single-precision range are narrowed.
  if (std::fabs(value) <= std::numeric_limits<float>::max()) {
    const auto single = static_cast<float>(value);
    if (static_cast<double>(single) == value) return shortest_plain(single);
  }
  return shortest_plain(value);
}

}  // namespace tesmir_core::domain::parameter
