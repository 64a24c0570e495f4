#pragma once
// A firmware profile a person added by its URL: a document a fork's build
// service publishes, naming the firmware, version and commit its vehicles run
// and bringing a parameter definition set and a dialect.

#include <cstdint>
#include <optional>
#include <string>

#include "core/domain/param_definitions.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::firmware_profile {

namespace json = tesmir_core::encoding::json;

struct FirmwareProfile {
  std::string id;
  std::string url;  // where the profile is published
  // What it is called: the person's name for it, else the profile's own
  // label, else its host until it is first read.
  std::string label;
  std::optional<std::string> name;  // the person's name, which wins over the profile's label
  std::optional<param_definitions::Firmware> firmware;
  std::optional<std::string> version;
  std::optional<std::string> commit;     // the commit its vehicles are built from
  std::optional<std::string> ownSetId;   // the definition set it brought
  std::optional<std::string> dialectId;  // the dialect it brought
  std::uint64_t addedAtUs = 0;
  std::optional<std::uint64_t> fetchedAtUs;  // last read from its URL
  std::uint64_t updatedAtUs = 0;
  bool operator==(const FirmwareProfile&) const = default;
};

constexpr auto json_describe(const FirmwareProfile*) {
  using json::member;
  using P = FirmwareProfile;
  return json::record<P>("FirmwareProfile", member("id", &P::id), member("url", &P::url),
                         member("label", &P::label), member("name", &P::name), member("firmware", &P::firmware),
                         member("version", &P::version), member("commit", &P::commit),
                         member("ownSetId", &P::ownSetId), member("dialectId", &P::dialectId),
                         member("addedAtUs", &P::addedAtUs), member("fetchedAtUs", &P::fetchedAtUs),
                         member("updatedAtUs", &P::updatedAtUs, json::defaulted));
}

}  // namespace tesmir_core::domain::firmware_profile
