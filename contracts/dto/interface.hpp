#pragma once
// The manifest of web-interface builds that the interface feed publishes.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::interface {

namespace json = tesmir_core::encoding::json;

// Where a build's archive is fetched.
struct InterfaceArchive {
  std::string url;
  std::uint64_t size = 0;
  std::string sha256;
  bool operator==(const InterfaceArchive&) const = default;
};

// One build of the web interface.
struct InterfaceEntry {
  std::string version;
  std::string publishedAt;
  std::vector<std::uint32_t> protocols;  // the request-protocol versions the build speaks
  InterfaceArchive archive;
  std::map<std::string, std::string> files;
  bool operator==(const InterfaceEntry&) const = default;
};

// The builds of the web interface on one channel.
struct InterfaceManifest {
  std::uint32_t schema = 0;
  std::string channel;
  std::string publishedAt;
  std::vector<InterfaceEntry> entries;
  bool operator==(const InterfaceManifest&) const = default;

  // The manifest's builds, newest first: by `publishedAt` compared byte by
  // byte, largest first; builds published at the same text keep their order.
  // The manifest itself is not reordered.
  static std::vector<std::reference_wrapper<const InterfaceEntry>> newest_first(const InterfaceManifest& manifest);
};

constexpr auto json_describe(const InterfaceArchive*) {
  using json::member;
  return json::record<InterfaceArchive>("InterfaceArchive", member("url", &InterfaceArchive::url),
                                        member("size", &InterfaceArchive::size),
                                        member("sha256", &InterfaceArchive::sha256));
}

constexpr auto json_describe(const InterfaceEntry*) {
  using json::member;
  return json::record<InterfaceEntry>(
      "InterfaceEntry", member("version", &InterfaceEntry::version),
      member("publishedAt", &InterfaceEntry::publishedAt), member("protocols", &InterfaceEntry::protocols),
      member("archive", &InterfaceEntry::archive), member("files", &InterfaceEntry::files));
}

constexpr auto json_describe(const InterfaceManifest*) {
  using json::member;
  return json::record<InterfaceManifest>(
      "InterfaceManifest", member("schema", &InterfaceManifest::schema),
      member("channel", &InterfaceManifest::channel), member("publishedAt", &InterfaceManifest::publishedAt),
      member("entries", &InterfaceManifest::entries));
}

}  // namespace tesmir_contracts::dto::interface
