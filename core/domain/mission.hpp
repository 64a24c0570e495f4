#pragma once
// Missions as vehicles hold them: the items, fence and rally points exactly as
// the MAVLink mission protocol carries them, with where each part stands after
// the last read or write; and the history of the distinct missions a vehicle
// has held.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/domain/parameter.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::mission {

namespace json = tesmir_core::encoding::json;
using parameter::TransferProgress;
using parameter::TransferStatus;

// One item as MISSION_ITEM_INT carries it. Outside the global frames the
// latitude and longitude carry param5 and param6.
struct MissionItem {
  std::uint16_t command = 0;  // MAV_CMD
  std::uint8_t frame = 0;     // MAV_FRAME
  double param1 = 0;
  double param2 = 0;
  double param3 = 0;
  double param4 = 0;
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeM = 0;  // param7, in the item's frame
  bool autocontinue = true;
  bool operator==(const MissionItem&) const = default;
};

constexpr auto json_describe(const MissionItem*) {
  using json::member;
  return json::record<MissionItem>(
      "MissionItem", member("command", &MissionItem::command), member("frame", &MissionItem::frame),
      member("param1", &MissionItem::param1), member("param2", &MissionItem::param2),
      member("param3", &MissionItem::param3), member("param4", &MissionItem::param4),
      member("latitudeDeg", &MissionItem::latitudeDeg), member("longitudeDeg", &MissionItem::longitudeDeg),
      member("altitudeM", &MissionItem::altitudeM), member("autocontinue", &MissionItem::autocontinue));
}

// How one part was last read.
enum class ReadOutcome : std::uint8_t {
  Read,         // whole; no items means the autopilot reported none
  Failed,       // did not come whole
  Unsupported,  // the autopilot does not keep this part, or it is not read from this kind of vehicle
};

constexpr auto json_describe(const ReadOutcome*) {
  using W = json::Word<ReadOutcome>;
  return json::enumeration<ReadOutcome>("ReadOutcome", {W{ReadOutcome::Read, "read"}, W{ReadOutcome::Failed, "failed"},
                                                        W{ReadOutcome::Unsupported, "unsupported"}});
}

struct PartRead {
  ReadOutcome outcome = ReadOutcome::Read;
  std::uint64_t atUs = 0;  // when that read ended
  std::optional<std::string> detail;
  bool operator==(const PartRead&) const = default;
};

constexpr auto json_describe(const PartRead*) {
  using json::member;
  return json::record<PartRead>("PartRead", member("outcome", &PartRead::outcome), member("atUs", &PartRead::atUs),
                                member("detail", &PartRead::detail));
}

// The mission types of the mission protocol, as `Mission::sent` lists them.
inline constexpr std::uint8_t kPartItems = 0;
inline constexpr std::uint8_t kPartFence = 1;
inline constexpr std::uint8_t kPartRally = 2;

// What a vehicle holds; one per vehicle, keyed by its id.
struct Mission {
  std::string vehicleId;
  std::vector<MissionItem> items;  // on ArduPilot item 0 is home
  TransferStatus status = TransferStatus::Unknown;
  std::optional<std::string> detail;
  // The vehicle's start instant the held state belongs to, so a restart shows.
  std::optional<std::uint64_t> bootInstantUs;
  std::optional<std::uint64_t> syncedAtUs;  // when the items last matched the vehicle
  std::uint64_t version = 0;                // raised when the items change
  std::optional<TransferProgress> progress;
  std::vector<MissionItem> fence;
  std::vector<MissionItem> rally;
  std::optional<PartRead> itemsRead;
  std::optional<PartRead> fenceRead;
  std::optional<PartRead> rallyRead;
  // Parts sent (or tried) and not read back since, ascending, each once.
  std::vector<std::uint8_t> sent;
  bool operator==(const Mission&) const = default;

  // Marks a part (kPartItems, kPartFence, kPartRally) as sent.
  void sent_part(std::uint8_t part);
};

constexpr auto json_describe(const Mission*) {
  using json::member;
  return json::record<Mission>(
      "Mission", member("vehicleId", &Mission::vehicleId), member("items", &Mission::items),
      member("status", &Mission::status), member("detail", &Mission::detail),
      member("bootInstantUs", &Mission::bootInstantUs), member("syncedAtUs", &Mission::syncedAtUs),
      member("version", &Mission::version), member("progress", &Mission::progress),
      member("fence", &Mission::fence, json::optional_default),
      member("rally", &Mission::rally, json::optional_default), member("itemsRead", &Mission::itemsRead),
      member("fenceRead", &Mission::fenceRead), member("rallyRead", &Mission::rallyRead),
      member("sent", &Mission::sent, json::optional_default));
}

// Where a recorded mission came from.
namespace origin {

// On the vehicle when it was first read.
struct Found {
  bool operator==(const Found&) const = default;
};
constexpr auto json_describe(const Found*) { return json::record<Found>("Found"); }

// Sent by this system, from a plan when one is named; `verified` once read back.
struct Uploaded {
  std::optional<std::string> planId;
  std::optional<std::string> planName;
  std::optional<bool> verified;
  bool operator==(const Uploaded&) const = default;
};
constexpr auto json_describe(const Uploaded*) {
  using json::member;
  return json::record<Uploaded>("Uploaded", member("planId", &Uploaded::planId),
                                member("planName", &Uploaded::planName), member("verified", &Uploaded::verified));
}

// A simulated vehicle's example, sent as the simulation started.
struct Example {
  bool operator==(const Example&) const = default;
};
constexpr auto json_describe(const Example*) { return json::record<Example>("Example"); }

// Changed by something this system did not send.
struct ChangedElsewhere {
  bool operator==(const ChangedElsewhere&) const = default;
};
constexpr auto json_describe(const ChangedElsewhere*) { return json::record<ChangedElsewhere>("ChangedElsewhere"); }

}  // namespace origin

struct MissionOrigin : std::variant<origin::Found, origin::Uploaded, origin::Example, origin::ChangedElsewhere> {
  using Variant = std::variant<origin::Found, origin::Uploaded, origin::Example, origin::ChangedElsewhere>;
  using Variant::Variant;
  bool operator==(const MissionOrigin&) const = default;
};

constexpr auto json_describe(const MissionOrigin*) {
  return json::tagged<MissionOrigin>("MissionOrigin", "kind", {"found", "uploaded", "example", "changed-elsewhere"});
}

// One mission a vehicle has held, kept once per content; the items leave out
// ArduPilot's home at item 0.
struct MissionRecord {
  std::string id;  // derived from the content by the mission history
  std::string vehicleId;
  std::vector<MissionItem> items;
  std::vector<MissionItem> fence;
  std::vector<MissionItem> rally;
  MissionOrigin origin;
  std::optional<std::string> clientId;  // the client that sent it, when one did
  std::optional<std::string> operatorId;
  std::uint64_t firstSeenUs = 0;
  std::uint64_t lastSeenUs = 0;
  std::uint32_t times = 0;  // how many times it became the vehicle's mission
  std::uint64_t seq = 0;    // ordering number in the history
  bool operator==(const MissionRecord&) const = default;

  // How the record came, in words: "Uploaded from Field survey".
  std::string origin_words() const;
  // What it holds, in words: "12 items, a fence, 3 rally points".
  std::string counts() const;
};

constexpr auto json_describe(const MissionRecord*) {
  using json::member;
  return json::record<MissionRecord>(
      "MissionRecord", member("id", &MissionRecord::id), member("vehicleId", &MissionRecord::vehicleId),
      member("items", &MissionRecord::items), member("fence", &MissionRecord::fence, json::optional_default),
      member("rally", &MissionRecord::rally, json::optional_default), member("origin", &MissionRecord::origin),
      member("clientId", &MissionRecord::clientId), member("operatorId", &MissionRecord::operatorId),
      member("firstSeenUs", &MissionRecord::firstSeenUs), member("lastSeenUs", &MissionRecord::lastSeenUs),
      member("times", &MissionRecord::times), member("seq", &MissionRecord::seq, json::defaulted));
}

}  // namespace tesmir_core::domain::mission
