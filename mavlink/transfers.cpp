#include "mavlink/transfers.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::transfers {
namespace {

constexpr std::uint16_t kMagicPlain = 0x671B;
constexpr std::uint16_t kMagicDefaults = 0x671C;
constexpr std::uint8_t kHasDefault = 0x10;

std::uint16_t u16_at(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Packed types: 1 INT8, 2 INT16, 3 INT32, 4 FLOAT.
std::size_t packed_size(std::uint8_t packed) { return packed == 1 ? 1 : packed == 2 ? 2 : 4; }

std::uint8_t mav_type_of(std::uint8_t packed) {
  switch (packed) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 6;
    default: return 9;
  }
}

std::uint8_t packed_of(std::uint8_t mav_type) {
  switch (mav_type) {
    case 1: case 2: return 1;
    case 3: case 4: return 2;
    case 5: case 6: return 3;
    default: return 4;
  }
}

float read_value(std::span<const std::uint8_t> b, std::size_t at, std::uint8_t packed) {
  switch (packed) {
    case 1: return static_cast<float>(static_cast<std::int8_t>(b[at]));
    case 2: return static_cast<float>(static_cast<std::int16_t>(u16_at(b, at)));
    case 3: {
      std::uint32_t raw = 0;
      std::memcpy(&raw, b.data() + at, 4);
      return static_cast<float>(static_cast<std::int32_t>(raw));
    }
    default: {
      float f = 0;
      std::memcpy(&f, b.data() + at, 4);
      return f;
    }
  }
}

template <class Int>
Int clamp_to(float value, double lo, double hi) {
  if (std::isnan(value)) return 0;
  const double v = std::trunc(static_cast<double>(value));
  return static_cast<Int>(std::clamp(v, lo, hi));
}

void write_value(std::vector<std::uint8_t>& out, float value, std::uint8_t packed) {
  auto put = [&out](auto v) {
    std::uint8_t raw[sizeof(v)];
    std::memcpy(raw, &v, sizeof(v));
    out.insert(out.end(), raw, raw + sizeof(v));
  };
  switch (packed) {
    case 1: put(clamp_to<std::int8_t>(value, -128, 127)); break;
    case 2: put(clamp_to<std::int16_t>(value, -32768, 32767)); break;
    case 3: {
      // Above the largest single-precision value below 2^31 lies only 2^31 itself.
      std::int32_t v = 0;
      if (std::isnan(value)) v = 0;
      else if (value > 2147483520.0f) v = std::numeric_limits<std::int32_t>::max();
      else if (value < -2147483648.0f) v = std::numeric_limits<std::int32_t>::min();
      else v = static_cast<std::int32_t>(std::trunc(static_cast<double>(value)));
      put(v);
      break;
    }
    default: put(value); break;
  }
}

std::size_t shared_prefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// The shared length of a name after `previous`, as the lengths byte holds it.
std::size_t shared_length(std::string_view name, std::string_view previous) {
  if (name.empty()) return 0;
  return std::min({shared_prefix(name, previous), name.size() - 1, std::size_t{15}});
}

// The lengths byte carries at most 16 new bytes: a longer name is cut to
// what the entry can hold rather than written unreadably.
std::string_view fit_name(std::string_view name, std::string_view previous) {
  const std::size_t shared = shared_length(name, previous);
  return name.substr(0, std::min(name.size(), shared + 16));
}

// One entry's bytes: type byte, lengths byte, name tail, value, default.
std::vector<std::uint8_t> entry_bytes(std::string_view name, std::string_view previous, std::uint8_t type_byte,
                                      float value, std::optional<float> fallback, std::uint8_t packed) {
  const std::size_t shared = shared_length(name, previous);
  const std::size_t fresh = name.size() - shared;
  std::vector<std::uint8_t> out(2 + fresh);
  out[0] = type_byte;
  out[1] = static_cast<std::uint8_t>(shared + (fresh == 0 ? 0 : (fresh - 1) << 4));
  std::copy(name.begin() + static_cast<std::ptrdiff_t>(shared), name.end(), out.begin() + 2);
  write_value(out, value, packed);
  if (fallback) write_value(out, *fallback, packed);
  return out;
}

}  // namespace

std::expected<void, std::string> read_param_pck(std::span<const std::uint8_t> bytes, std::vector<PackedParam>& out) {
  if (bytes.size() < 6) return std::unexpected(std::string("the parameter file is too short"));
  const std::uint16_t magic = u16_at(bytes, 0);
  if (magic != kMagicPlain && magic != kMagicDefaults)
    return std::unexpected(fmt::format("not a parameter file (magic {:#06x})", magic));
  const std::size_t count = u16_at(bytes, 2);
  std::size_t at = 6;
  std::size_t read = 0;
  std::string previous;
  while (read < count) {
    if (at >= bytes.size()) return std::unexpected(fmt::format("the file ends after {} of {} parameters", read, count));
    const std::uint8_t type_byte = bytes[at];
    if (type_byte == 0) {
      ++at;
      continue;
    }
    if (at + 1 >= bytes.size()) return std::unexpected(std::string("the file ends inside a name"));
    const std::uint8_t lengths = bytes[at + 1];
    const std::size_t shared = lengths & 0x0F;
    const std::size_t fresh = (lengths >> 4) + 1;
    if (at + 2 + fresh > bytes.size()) return std::unexpected(std::string("the file ends inside a name"));
    // The previous name is kept as raw bytes so that a shared length never
    // depends on how a replaced character was spelt.
    std::string raw = previous.substr(0, std::min(shared, previous.size()));
    raw.append(reinterpret_cast<const char*>(bytes.data() + at + 2), fresh);
    previous = raw;
    const std::string name =
        dialect::utf8_lossy({reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()});
    at += 2 + fresh;
    const std::uint8_t packed = type_byte & 0x0F;
    if (packed < 1 || packed > 4) return std::unexpected(fmt::format("unknown parameter type {} for {}", packed, name));
    const std::size_t size = packed_size(packed);
    if (at + size > bytes.size()) return std::unexpected(std::string("the file ends inside a value"));
    const float value = read_value(bytes, at, packed);
    at += size;
    std::optional<float> fallback;
    if (type_byte & kHasDefault) {
      if (at + size > bytes.size()) return std::unexpected(std::string("the file ends inside a value"));
      fallback = read_value(bytes, at, packed);
      at += size;
    } else if (magic == kMagicDefaults) {
      fallback = value;
    }
    out.push_back({Param{name, value, mav_type_of(packed)}, fallback});
    ++read;
  }
  return {};
}

std::expected<std::vector<PackedParam>, std::string> parse_param_pck(std::span<const std::uint8_t> bytes) {
  std::vector<PackedParam> out;
  if (auto read = read_param_pck(bytes, out); !read) return std::unexpected(read.error());
  return out;
}

std::vector<std::uint8_t> encode_param_pck(std::span<const PackedParam> params) {
  std::vector<PackedParam> sorted(params.begin(), params.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const PackedParam& a, const PackedParam& b) { return a.first.name < b.first.name; });
  const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(sorted.size(), 65535));
  std::vector<std::uint8_t> file{static_cast<std::uint8_t>(kMagicDefaults & 0xFF),
                                 static_cast<std::uint8_t>(kMagicDefaults >> 8),
                                 static_cast<std::uint8_t>(n & 0xFF),
                                 static_cast<std::uint8_t>(n >> 8),
                                 static_cast<std::uint8_t>(n & 0xFF),
                                 static_cast<std::uint8_t>(n >> 8)};
  std::string_view previous;
  for (const auto& [param, fallback] : sorted) {
    const std::string_view name = fit_name(param.name, previous);
    const std::uint8_t packed = packed_of(param.type);
    const bool flagged = fallback && !(*fallback == param.value);
    auto entry = entry_bytes(name, previous, static_cast<std::uint8_t>(packed | (flagged ? kHasDefault : 0)),
                             param.value, flagged ? fallback : std::nullopt, packed);
    const std::size_t left = 512 - file.size() % 512;
    if (entry.size() > left) file.insert(file.end(), left, 0);
    file.insert(file.end(), entry.begin(), entry.end());
    previous = name;
  }
  return file;
}

std::vector<std::uint8_t> encode_param_upload(std::span<const Param> params) {
  std::vector<Param> sorted(params.begin(), params.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Param& a, const Param& b) { return a.name < b.name; });
  sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const Param& a, const Param& b) { return a.name == b.name; }),
               sorted.end());
  const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(sorted.size(), 65535));
  std::vector<std::uint8_t> file{static_cast<std::uint8_t>(kMagicPlain & 0xFF), static_cast<std::uint8_t>(kMagicPlain >> 8),
                                 static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8), 0, 0};
  std::string_view previous;
  for (const auto& param : sorted) {
    const std::string_view name = std::string_view(param.name).substr(0, 16);
    const std::uint8_t packed = packed_of(param.type);
    auto entry = entry_bytes(name, previous, packed, param.value, std::nullopt, packed);
    file.insert(file.end(), entry.begin(), entry.end());
    previous = name;
  }
  const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(file.size(), 65535));
  file[4] = static_cast<std::uint8_t>(length & 0xFF);
  file[5] = static_cast<std::uint8_t>(length >> 8);
  return file;
}

namespace ftp {

std::string error_text(std::span<const std::uint8_t> data) {
  if (data.empty()) return "the vehicle could not do it";
  switch (data[0]) {
    case 2: {
      const int err = data.size() > 1 ? data[1] : 0;
      switch (err) {
        case 1: case 13: return "the vehicle does not allow that";
        case 2: return "there is no such file or folder";
        case 5: return "the vehicle's storage could not be read or written";
        case 17: return "something with that name is already there";
        case 20: return "that is not a folder";
        case 21: return "that is a folder";
        case 22: return "the vehicle refused the request";
        case 28: return "the vehicle's storage is full";
        case 30: return "the vehicle's storage is read-only";
        case 39: return "the folder is not empty";
        default: return fmt::format("the vehicle's file system refused it (error {})", err);
      }
    }
    case 3: return "the vehicle refused the request's size";
    case 4: return "the vehicle lost track of the transfer";
    case 5: return "another ground station is using the vehicle's file transfer";
    case 6: return "past the end of the file";
    case 7: return "this vehicle does not do that over file transfer";
    case 8: return "something with that name is already there";
    case 9: return "the vehicle protects that file";
    case 10: return "there is no such file or folder";
    default: return "the vehicle could not do it";
  }
}

}  // namespace ftp
}  // namespace tesmir_mavlink::transfers
