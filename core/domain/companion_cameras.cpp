#include "core/domain/companion_cameras.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::companion_cameras {

namespace {

constexpr SensorMode kImx708[] = {{1536, 864, 120}, {2304, 1296, 56}, {4608, 2592, 14}};

// Digits only, an optional leading '+', within 32 bits.
std::optional<std::uint32_t> read_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

void erase_all(std::string& s, std::string_view what) {
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

std::string modes_text(std::span<const SensorMode> modes) {
  std::string out;
  for (const auto& m : modes) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{}\u00d7{}", m.width, m.height);
  }
  return out;
}

}  // namespace

std::optional<ModeSyntax> parse_mode(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() < 2 || fields.size() > 4) return std::nullopt;
  if (fields.size() == 4 && fields[3] != "U" && fields[3] != "P") return std::nullopt;
  ModeSyntax out;
  auto width = read_u32(fields[0]);
  auto height = read_u32(fields[1]);
  if (!width || !height) return std::nullopt;
  out.width = *width;
  out.height = *height;
  if (fields.size() >= 3) {
    auto depth = read_u32(fields[2]);
    if (!depth) return std::nullopt;
    out.bitDepth = *depth;
  }
  return out;
}

std::optional<std::span<const SensorMode>> sensor_modes(std::string_view sensor) {
  std::string name(encoding::utf8::trim(sensor));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  erase_all(name, "_wide_noir");
  erase_all(name, "_noir");
  if (name == "imx708") return std::span<const SensorMode>(kImx708);
  return std::nullopt;
}

std::expected<void, std::string> check_picture(const PictureSettings& p, std::optional<std::string_view> sensor) {
  auto within = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; };
  if (!within(p.width, 64, 8192) || !within(p.height, 64, 8192))
    return std::unexpected("Use a width and height from 64 to 8192.");
  if (p.width % 2 != 0 || p.height % 2 != 0) return std::unexpected("Use an even width and height.");
  if (!within(p.fps, 1, 120)) return std::unexpected("Use 1 to 120 pictures a second.");
  if (!within(p.idrPeriod, 1, 600)) return std::unexpected("Use a keyframe every 1 to 600 pictures.");
  if (!within(p.bitrate, 100000, 25000000)) return std::unexpected("Use a bitrate from 0.1 to 25 Mbit/s.");
  std::optional<ModeSyntax> mode;
  if (!p.mode.empty()) {
    mode = parse_mode(p.mode);
    if (!mode)
      return std::unexpected(fmt::format(
          "{} is not a sensor mode. Write it as width:height:bit depth:packing, such as 2304:1296:10:P.", p.mode));
  }
  if (!sensor) return {};
  const auto modes = sensor_modes(*sensor);
  if (!modes) return {};
  if (!mode) {
    const bool gives = std::any_of(modes->begin(), modes->end(), [&](const SensorMode& m) {
      return m.width >= p.width && m.height >= p.height && m.fps >= p.fps;
    });
    if (gives) return {};
    return std::unexpected(fmt::format("The {} sensor cannot give {}\u00d7{} at {} pictures a second.", *sensor,
                                       p.width, p.height, p.fps));
  }
  const auto it = std::find_if(modes->begin(), modes->end(), [&](const SensorMode& m) {
    return m.width == mode->width && m.height == mode->height;
  });
  if (it == modes->end())
    return std::unexpected(fmt::format("The {} sensor has no {}\u00d7{} mode. Its modes are {}.", *sensor,
                                       mode->width, mode->height, modes_text(*modes)));
  if (mode->bitDepth && *mode->bitDepth != 10)
    return std::unexpected(fmt::format("The {} sensor's modes are 10-bit.", *sensor));
  if (p.width > it->width || p.height > it->height)
    return std::unexpected(fmt::format("{}\u00d7{} is larger than the {}\u00d7{} sensor mode.", p.width, p.height,
                                       it->width, it->height));
  if (p.fps > it->fps)
    return std::unexpected(fmt::format("The {}\u00d7{} sensor mode gives at most {} pictures a second.", it->width,
                                       it->height, it->fps));
  return {};
}

std::expected<void, std::string> check_path_name(std::string_view name) {
  if (name.empty()) return std::unexpected("A camera path needs a name.");
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    return std::unexpected(fmt::format(
        "MediaMTX reads path names from the environment in lower case, so Tesmir cannot set {}. Rename it in lower "
        "case to adjust it here.",
        name));
  if (name.find('_') != std::string_view::npos)
    return std::unexpected(fmt::format(
        "MediaMTX ends a path's name at the first _ in the environment, so Tesmir cannot set {}. Rename it without "
        "_ to adjust it here.",
        name));
  if (!std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }))
    return std::unexpected(fmt::format(
        "systemd allows only letters, digits and _ in an environment variable's name, so Tesmir cannot set {}. "
        "Rename it with letters and digits only to adjust it here.",
        name));
  return {};
}

std::expected<void, std::string> CompanionCameraPath::adjustable() const {
  if (source != "rpiCamera") return std::unexpected("Only a Raspberry Pi camera (source rpiCamera) can be adjusted here.");
  return check_path_name(name);
}

PictureSettings PicturePreset::picture() const {
  switch (value_) {
    case PicturePreset::LowLatency: return {1536, 864, 50, "2304:1296:10:P", 50, 2000000};
    case PicturePreset::Detail: return {1920, 1080, 30, "", 30, 2000000};
    case PicturePreset::Fastest: return {1280, 720, 60, "1536:864:10:P", 60, 2000000};
    case PicturePreset::DataSaver: return {1280, 720, 30, "2304:1296:10:P", 30, 1000000};
  }
  return {};
}

std::optional<PicturePreset> PicturePreset::matching(const PictureSettings& picture) {
  for (PicturePreset preset : kPicturePresets)
    if (preset.picture() == picture) return preset;
  return std::nullopt;
}

std::vector<PicturePreset> PicturePreset::offered(std::optional<std::string_view> sensor) {
  const bool known = sensor && sensor_modes(*sensor).has_value();
  std::vector<PicturePreset> out;
  for (PicturePreset preset : kPicturePresets) {
    const PictureSettings picture = preset.picture();
    if ((picture.mode.empty() || known) && check_picture(picture, sensor)) out.push_back(preset);
  }
  return out;
}

std::optional<std::string> address_path(std::string_view address) {
  std::string_view s = encoding::utf8::trim(address);
  const std::size_t scheme = s.find("://");
  if (scheme == std::string_view::npos) return std::nullopt;
  s.remove_prefix(scheme + 3);
  const std::size_t slash = s.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  s.remove_prefix(slash + 1);
  s = s.substr(0, s.find_first_of("?#"));
  while (!s.empty() && s.front() == '/') s.remove_prefix(1);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;
  return std::string(s);
}

const CompanionCameraPath* CompanionCameras::named_by(std::span<const std::string> addresses) const {
  std::vector<std::string> candidates;
  for (const auto& a : addresses)
    if (auto p = address_path(a)) candidates.push_back(std::move(*p));
  for (const auto& path : paths) {
    if (path.source != "rpiCamera") continue;
    for (const auto& c : candidates) {
      const bool names = c == path.name || (c.size() > path.name.size() && c.ends_with(path.name) &&
                                            c[c.size() - path.name.size() - 1] == '/');
      if (names) return &path;
    }
  }
  return nullptr;
}

}  // namespace tesmir_core::domain::companion_cameras
