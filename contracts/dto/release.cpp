#include "contracts/dto/release.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tesmir_contracts::dto::release {

const std::string& BundleEntry::path() const {
  return std::visit([](const auto& e) -> const std::string& { return e.path; }, static_cast<const Variant&>(*this));
}

namespace {

// Length of the valid UTF-8 sequence at `i` and its code point, or 0.
std::size_t utf8_at(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t min = 0;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool is_lower_hex_digest(std::string_view s) {
  return s.size() == 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Splits at every "/", keeping empty components.
std::vector<std::string_view> components(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = s.find('/', start);
    parts.push_back(s.substr(start, slash == std::string_view::npos ? s.npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// Not empty, relative, no backslash or zero byte, and made only of components
// that are neither empty, "." nor "..".
bool inside_bundle(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
  for (std::string_view part : components(path))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool usable_target(std::string_view target) {
  return !target.empty() && target.front() != '/' && target.find('\0') == std::string_view::npos;
}

// The most links followed while resolving one link, as the kernel allows.
constexpr int kMaxHops = 40;

// Whether a link at `path` with `target` resolves to a place inside the bundle.
// The target is walked from the link's folder; a component that names another
// link of the bundle and is walked through is replaced by that link's target,
// because a ".." after it climbs from where that link leads, not from where it
// is listed (a link to the top folder followed by ".." would leave the bundle).
bool link_stays_inside(std::string_view path, std::string_view target,
                       const std::unordered_map<std::string_view, std::string_view>& links) {
  if (!usable_target(target)) return false;
  std::string place;               // where the walk stands, relative to the top folder
  std::vector<std::size_t> marks;  // per component of `place`, the length of `place` before it
  const auto push = [&](std::string_view part) {
    marks.push_back(place.size());
    if (!place.empty()) place += '/';
    place += part;
  };
  const auto pop = [&] {
    place.resize(marks.back());
    marks.pop_back();
  };
  auto folder = components(path);
  folder.pop_back();
  for (std::string_view part : folder) push(part);
  std::vector<std::string_view> pending;  // reversed: the next component is last
  const auto queue = [&](std::string_view t) {
    auto parts = components(t);
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
  };
  queue(target);
  int hops = 0;
  while (!pending.empty()) {
    const std::string_view part = pending.back();
    pending.pop_back();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (marks.empty()) return false;
      pop();
      continue;
    }
    push(part);
    if (pending.empty()) break;
    if (auto it = links.find(place); it != links.end()) {
      if (++hops > kMaxHops || !usable_target(it->second)) return false;
      pop();
      queue(it->second);
    }
  }
  return true;
}

}  // namespace

std::string quoted_literal(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const std::size_t len = utf8_at(text, i, cp);
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // a byte that is not UTF-8 shows as the replacement character
      ++i;
      continue;
    }
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case 0: out += "\\0"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        else
          out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  return out;
}

std::expected<void, std::string> BundleFiles::check(const BundleFiles& files) {
  if (files.schema != 1) return std::unexpected(fmt::format("file list schema {} is not 1", files.schema));
  if (files.entries.size() > kMaxBundleEntries) return std::unexpected("the file list has too many entries");
  if (files.mode >= 512) return std::unexpected("the bundle has unexpected permission bits");

  std::unordered_map<std::string_view, std::string_view> links;
  for (const BundleEntry& entry : files.entries)
    if (const auto* link = std::get_if<BundleSymlink>(&entry)) links.emplace(link->path, link->target);

  std::unordered_set<std::string_view> folders;
  const std::string* previous = nullptr;
  for (const BundleEntry& entry : files.entries) {
    const std::string& path = entry.path();
    if (!inside_bundle(path)) return std::unexpected(fmt::format("{} is not a path inside the bundle", quoted_literal(path)));
    // std::string compares bytes as unsigned values, a prefix sorting first.
    if (previous != nullptr && !(*previous < path)) return std::unexpected(fmt::format("{} is out of order or repeated", path));
    previous = &path;
    if (const std::size_t slash = path.rfind('/'); slash != std::string::npos) {
      if (!folders.contains(std::string_view(path).substr(0, slash)))
        return std::unexpected(fmt::format("{} is in a folder the list does not have", path));
    }
    if (const auto* dir = std::get_if<BundleDir>(&entry)) {
      if (dir->mode >= 512) return std::unexpected(fmt::format("{} has unexpected permission bits", path));
      folders.insert(dir->path);
    } else if (const auto* file = std::get_if<BundleFile>(&entry)) {
      if (file->mode >= 512) return std::unexpected(fmt::format("{} has unexpected permission bits", path));
      if (!is_lower_hex_digest(file->sha256)) return std::unexpected(fmt::format("{} has no SHA-256", path));
    } else if (const auto* link = std::get_if<BundleSymlink>(&entry)) {
      if (!link_stays_inside(path, link->target, links))
        return std::unexpected(fmt::format("{} links outside the bundle", path));
    }
  }
  return {};
}

}  // namespace tesmir_contracts::dto::release
