#pragma once
// Release feed documents: the release manifest of the application and the file
// list of an application-update bundle, whose files are fetched one by one as
// content-addressed blobs.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::release {

namespace json = tesmir_core::encoding::json;

// A folder of the bundle.
struct BundleDir {
  std::string path;
  std::uint32_t mode = 0;
  bool operator==(const BundleDir&) const = default;
};

// A regular file; its content is fetched as the blob named by its SHA-256.
struct BundleFile {
  std::string path;
  std::uint32_t mode = 0;
  std::uint64_t size = 0;    // the file's length
  std::string sha256;        // the content's digest, also the blob's name
  std::uint64_t packed = 0;  // the length of the packed blob that is fetched
  bool operator==(const BundleFile&) const = default;
};

// A symbolic link; `target` is kept as the link stores it.
struct BundleSymlink {
  std::string path;
  std::string target;
  bool operator==(const BundleSymlink&) const = default;
};

// One item of the bundle, tagged by `kind`.
struct BundleEntry : std::variant<BundleDir, BundleFile, BundleSymlink> {
  using Variant = std::variant<BundleDir, BundleFile, BundleSymlink>;
  using Variant::Variant;
  // The entry's path relative to the bundle's top folder, whatever its kind.
  const std::string& path() const;
};

// The file list of one application-update bundle.
struct BundleFiles {
  std::uint32_t schema = 0;
  std::string version;
  std::string target;
  std::string blobs;
  std::uint32_t mode = 0;
  std::vector<BundleEntry> entries;
  bool operator==(const BundleFiles&) const = default;

  // The checks a list must pass before an update relies on it: its format,
  // its size, permission bits, that every path stays inside the bundle, is
  // listed once in order and lies in a listed folder, that every file names
  // its blob and that no link points outside. The message of the first fault
  // found (lower case, no full stop).
  static std::expected<void, std::string> check(const BundleFiles& files);
};

// One downloadable package of a release.
struct ReleaseArtifact {
  std::string target;
  std::string kind;
  std::string file;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;
  bool operator==(const ReleaseArtifact&) const = default;
};

struct DesktopAppArtifact {
  std::string target;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;          // the download's length
  std::uint64_t unpackedSize = 0;  // its length once unpacked
  bool operator==(const DesktopAppArtifact&) const = default;
};

// The desktop window program that goes with a release.
struct DesktopAppRelease {
  std::string version;
  std::vector<DesktopAppArtifact> artifacts;
  std::optional<std::string> inputs;
  bool operator==(const DesktopAppRelease&) const = default;
};

// One release of the application on one channel.
struct ReleaseManifest {
  std::uint32_t schema = 0;
  std::string channel;
  std::string version;
  std::string publishedAt;
  bool rollback = false;
  std::optional<std::string> notesUrl;
  std::vector<ReleaseArtifact> artifacts;
  std::optional<DesktopAppRelease> desktopApp;
  bool operator==(const ReleaseManifest&) const = default;
};

// The largest number of entries a file list may hold.
inline constexpr std::size_t kMaxBundleEntries = 100000;

// A text as a quoted literal for messages: between double quotes, with
// backslash and double quote escaped, tab, line feed, carriage return and the
// zero byte as \t, \n, \r and \0, and other control characters as \u{hex}.
std::string quoted_literal(std::string_view text);

constexpr auto json_describe(const BundleDir*) {
  using json::member;
  return json::record<BundleDir>("BundleDir", member("path", &BundleDir::path), member("mode", &BundleDir::mode));
}

constexpr auto json_describe(const BundleFile*) {
  using json::member;
  return json::record<BundleFile>("BundleFile", member("path", &BundleFile::path), member("mode", &BundleFile::mode),
                                  member("size", &BundleFile::size), member("sha256", &BundleFile::sha256),
                                  member("packed", &BundleFile::packed));
}

constexpr auto json_describe(const BundleSymlink*) {
  using json::member;
  return json::record<BundleSymlink>("BundleSymlink", member("path", &BundleSymlink::path),
                                     member("target", &BundleSymlink::target));
}

constexpr auto json_describe(const BundleEntry*) {
  return json::tagged<BundleEntry>("BundleEntry", "kind", {"dir", "file", "symlink"});
}

constexpr auto json_describe(const BundleFiles*) {
  using json::member;
  return json::record<BundleFiles>("BundleFiles", member("schema", &BundleFiles::schema),
                                   member("version", &BundleFiles::version), member("target", &BundleFiles::target),
                                   member("blobs", &BundleFiles::blobs), member("mode", &BundleFiles::mode),
                                   member("entries", &BundleFiles::entries));
}

constexpr auto json_describe(const ReleaseArtifact*) {
  using json::member;
  return json::record<ReleaseArtifact>(
      "ReleaseArtifact", member("target", &ReleaseArtifact::target), member("kind", &ReleaseArtifact::kind),
      member("file", &ReleaseArtifact::file), member("url", &ReleaseArtifact::url),
      member("sha256", &ReleaseArtifact::sha256), member("size", &ReleaseArtifact::size));
}

constexpr auto json_describe(const DesktopAppArtifact*) {
  using json::member;
  return json::record<DesktopAppArtifact>(
      "DesktopAppArtifact", member("target", &DesktopAppArtifact::target), member("url", &DesktopAppArtifact::url),
      member("sha256", &DesktopAppArtifact::sha256), member("size", &DesktopAppArtifact::size),
      member("unpackedSize", &DesktopAppArtifact::unpackedSize));
}

constexpr auto json_describe(const DesktopAppRelease*) {
  using json::member;
  return json::record<DesktopAppRelease>("DesktopAppRelease", member("version", &DesktopAppRelease::version),
                                         member("artifacts", &DesktopAppRelease::artifacts),
                                         member("inputs", &DesktopAppRelease::inputs));
}

constexpr auto json_describe(const ReleaseManifest*) {
  using json::member;
  return json::record<ReleaseManifest>(
      "ReleaseManifest", member("schema", &ReleaseManifest::schema), member("channel", &ReleaseManifest::channel),
      member("version", &ReleaseManifest::version), member("publishedAt", &ReleaseManifest::publishedAt),
      member("rollback", &ReleaseManifest::rollback, json::defaulted),
      member("notesUrl", &ReleaseManifest::notesUrl), member("artifacts", &ReleaseManifest::artifacts),
      member("desktopApp", &ReleaseManifest::desktopApp));
}

}  // namespace tesmir_contracts::dto::release
