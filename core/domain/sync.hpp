#pragma once
// Account-sync records: the sync state committed through the journal, the
// entities held back for their size, and the shared library of vehicles,
// connections and cameras. What is sent and taken, and when, is the engine's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/dialect.hpp"
#include "core/domain/link.hpp"
#include "core/domain/param_definitions.hpp"
#include "core/domain/vehicle.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::sync {

namespace json = tesmir_core::encoding::json;

// A part of the data that a person can keep off the account.
enum class SyncCategory : std::uint8_t {
  Settings,  // operators with their display settings and layouts, published plugins
  Chats,
  Places,
  Vehicles,  // saved vehicles and their history, snapshots and connections
  Plans,
};

constexpr auto json_describe(const SyncCategory*) {
  using W = json::Word<SyncCategory>;
  return json::enumeration<SyncCategory>(
      "SyncCategory", {W{SyncCategory::Settings, "settings"}, W{SyncCategory::Chats, "chats"},
                       W{SyncCategory::Places, "places"}, W{SyncCategory::Vehicles, "vehicles"},
                       W{SyncCategory::Plans, "plans"}});
}

namespace sync_category {
// The category an entity kind word belongs to, or none when no category covers
// it. The word is compared whole and case-sensitively.
std::optional<SyncCategory> of(std::string_view entity_kind);
}  // namespace sync_category

// Which vehicles of the account's library this computer uses.
enum class Activation : std::uint8_t {
  Pick,       // only those someone chooses on this computer
  MirrorAll,  // every one, as it arrives
};

constexpr auto json_describe(const Activation*) {
  using W = json::Word<Activation>;
  return json::enumeration<Activation>("Activation",
                                       {W{Activation::Pick, "pick"}, W{Activation::MirrorAll, "mirror-all"}});
}

// The account had no room for an entity.
struct NoRoom {
  std::uint64_t addsBytes = 0;
  std::uint64_t accountBytes = 0;
  std::uint64_t allowanceBytes = 0;
  bool operator==(const NoRoom&) const = default;
};

constexpr auto json_describe(const NoRoom*) {
  using json::member;
  return json::record<NoRoom>("NoRoom", member("addsBytes", &NoRoom::addsBytes),
                              member("accountBytes", &NoRoom::accountBytes),
                              member("allowanceBytes", &NoRoom::allowanceBytes))
      .no_array();
}

// The copy of an entity the account refused.
struct RefusedCopy {
  std::uint64_t version = 0;
  std::string digest;  // lower-case hexadecimal SHA-256 of the change's JSON form
  std::uint64_t tsUs = 0;
  bool operator==(const RefusedCopy&) const = default;
};

constexpr auto json_describe(const RefusedCopy*) {
  using json::member;
  return json::record<RefusedCopy>("RefusedCopy", member("version", &RefusedCopy::version),
                                   member("digest", &RefusedCopy::digest), member("tsUs", &RefusedCopy::tsUs))
      .no_array();
}

// One entity that could not be sent for its size. Lists of these compare entry
// by entry, so the engine can tell whether anything changed.
struct TooLarge {
  std::string entity;  // the kind word, such as "plan"
  std::string id;
  std::uint64_t bytes = 0;  // the size of its change
  std::optional<std::uint64_t> maxBytes;
  std::optional<NoRoom> noRoom;
  std::optional<std::string> notTaken;
  std::optional<RefusedCopy> copy;
  bool operator==(const TooLarge&) const = default;
};

constexpr auto json_describe(const TooLarge*) {
  using json::member;
  return json::record<TooLarge>("TooLarge", member("entity", &TooLarge::entity), member("id", &TooLarge::id),
                                member("bytes", &TooLarge::bytes), member("maxBytes", &TooLarge::maxBytes),
                                member("noRoom", &TooLarge::noRoom), member("notTaken", &TooLarge::notTaken),
                                member("copy", &TooLarge::copy))
      .no_array();
}

// The sync state, committed whole. Only `enabled` is needed to read one; the
// rest start empty, so a state written before sync first ran still reads.
struct SyncState {
  bool enabled = false;
  Activation activation = Activation::Pick;
  std::vector<SyncCategory> skipped;  // empty: everything syncs
  std::string deviceId;               // "dv" + 16 hex digits once sync has run; empty before
  std::uint64_t exportedThrough = 0;  // local journal position sent through
  std::uint64_t exported = 0;
  std::uint64_t pulledThrough = 0;  // account position taken in through
  std::vector<std::string> takes;   // library entries this computer takes when it picks
  std::uint64_t pulled = 0;
  std::optional<std::uint64_t> lastSyncedAtUs;
  std::string accountId;
  std::vector<TooLarge> tooLarge;
  std::uint64_t version = 0;
  bool operator==(const SyncState&) const = default;
};

constexpr auto json_describe(const SyncState*) {
  using json::member;
  using S = SyncState;
  constexpr auto opt = json::optional_default;
  return json::record<S>("SyncState", member("enabled", &S::enabled),
                         member("activation", &S::activation, json::defaulted),
                         member("skipped", &S::skipped, opt), member("deviceId", &S::deviceId, json::defaulted),
                         member("exportedThrough", &S::exportedThrough, json::defaulted),
                         member("exported", &S::exported, json::defaulted),
                         member("pulledThrough", &S::pulledThrough, json::defaulted),
                         member("takes", &S::takes, opt), member("pulled", &S::pulled, json::defaulted),
                         member("lastSyncedAtUs", &S::lastSyncedAtUs), member("accountId", &S::accountId, opt),
                         member("tooLarge", &S::tooLarge, opt), member("version", &S::version, json::defaulted))
      .no_array();
}

// A vehicle kept in the account's library; the vehicle members mean what they
// mean in the vehicle record.
struct LibraryVehicle {
  std::string id;
  std::string name;
  std::string autopilot;
  std::string vehicleType;
  std::optional<std::string> uid;
  std::optional<std::string> firmware;
  std::optional<std::uint32_t> sizeCm;
  std::optional<vehicle::VehicleColour> colour;
  param_definitions::DefinitionsChoice definitions;
  dialect::DialectChoice dialects;
  std::string device;  // the sync device the entry belongs to
  std::uint64_t updatedAtUs = 0;
  bool operator==(const LibraryVehicle&) const = default;
};

constexpr auto json_describe(const LibraryVehicle*) {
  using json::member;
  using V = LibraryVehicle;
  return json::record<V>("LibraryVehicle", member("id", &V::id), member("name", &V::name),
                         member("autopilot", &V::autopilot), member("vehicleType", &V::vehicleType),
                         member("uid", &V::uid), member("firmware", &V::firmware), member("sizeCm", &V::sizeCm),
                         member("colour", &V::colour),
                         member("definitions", &V::definitions, json::optional_default),
                         member("dialects", &V::dialects, json::optional_default), member("device", &V::device),
                         member("updatedAtUs", &V::updatedAtUs))
      .no_array();
}

// A connection kept in the library; the link members mean what they mean in
// the link record.
struct LibraryLink {
  std::string id;
  std::string name;
  link::LinkKind kind;
  link::LinkPolicy policy = link::LinkPolicy::Read;
  link::Topology topology = link::Topology::Auto;
  std::vector<std::string> vehicleFilter;
  link::LinkCarries carries = link::LinkCarries::Mavlink;
  std::string device;
  std::uint64_t updatedAtUs = 0;
  bool operator==(const LibraryLink&) const = default;
};

constexpr auto json_describe(const LibraryLink*) {
  using json::member;
  using L = LibraryLink;
  return json::record<L>("LibraryLink", member("id", &L::id), member("name", &L::name), member("kind", &L::kind),
                         member("policy", &L::policy), member("topology", &L::topology),
                         member("vehicleFilter", &L::vehicleFilter, json::optional_default),
                         member("carries", &L::carries, json::defaulted), member("device", &L::device),
                         member("updatedAtUs", &L::updatedAtUs))
      .no_array();
}

// A camera shared through the account; flags and addresses mean what they
// mean in the video source record.
struct SharedCamera {
  std::string id;
  std::string name;
  bool namedByHand = false;
  std::optional<std::string> vehicleId;
  std::vector<std::string> urls;
  // Positions in `urls` of the addresses that need a login; the logins
  // themselves never leave the computer.
  std::vector<std::uint64_t> logins;
  std::optional<std::uint16_t> udpPort;
  bool recordAlone = false;
  std::optional<bool> vehicleCamera;
  bool operator==(const SharedCamera&) const = default;
};

constexpr auto json_describe(const SharedCamera*) {
  using json::member;
  using C = SharedCamera;
  constexpr auto opt = json::optional_default;
  return json::record<C>("SharedCamera", member("id", &C::id), member("name", &C::name),
                         member("namedByHand", &C::namedByHand, opt), member("vehicleId", &C::vehicleId),
                         member("urls", &C::urls, opt), member("logins", &C::logins, opt),
                         member("udpPort", &C::udpPort), member("recordAlone", &C::recordAlone, opt),
                         member("vehicleCamera", &C::vehicleCamera))
      .no_array();
}

// A camera kept in the library: one flat object, the shared camera's members
// inline, then the entry's own.
struct LibraryCamera {
  SharedCamera camera;
  std::string device;
  std::uint64_t version = 0;
  std::uint64_t updatedAtUs = 0;
  bool operator==(const LibraryCamera&) const = default;
};

constexpr auto json_describe(const LibraryCamera*) {
  using json::member;
  using C = LibraryCamera;
  return json::record<C>("LibraryCamera", member("camera", &C::camera, json::flatten), member("device", &C::device),
                         member("version", &C::version), member("updatedAtUs", &C::updatedAtUs))
      .no_array();
}

}  // namespace tesmir_core::domain::sync
