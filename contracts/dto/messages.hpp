#pragma once
// A vehicle's log of text messages: `vehicle/messages` and the notification
// `vehicle/message`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/safe.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::messages {

namespace json = tesmir_core::encoding::json;

// One entry of a vehicle's log.
struct VehicleMessage {
  std::uint64_t id = 0;
  std::string vehicleId;
  std::uint8_t componentId = 0;  // the MAVLink component that sent it
  std::uint8_t severity = 0;     // MAV_SEVERITY, 0 the most severe
  std::string text;
  std::uint64_t firstUs = 0;
  std::uint64_t lastUs = 0;
  std::uint32_t count = 0;  // how many times it came within the quiet window
  bool operator==(const VehicleMessage&) const = default;
};

constexpr auto json_describe(const VehicleMessage*) {
  using json::member;
  return json::record<VehicleMessage>(
             "VehicleMessage",
             member("id", &VehicleMessage::id).schema(safe::integer).describe("Unique in this run of Tesmir, rising."),
             member("vehicleId", &VehicleMessage::vehicleId), member("componentId", &VehicleMessage::componentId),
             member("severity", &VehicleMessage::severity)
                 .describe("`MAV_SEVERITY`: 0 emergency, 1 alert, 2 critical, 3 error, 4 warning,\n"
                           "5 notice, 6 info, 7 debug."),
             member("text", &VehicleMessage::text),
             member("firstUs", &VehicleMessage::firstUs)
                 .schema(safe::integer)
                 .describe("When it first came, and when last (microseconds since 1970)."),
             member("lastUs", &VehicleMessage::lastUs).schema(safe::integer),
             member("count", &VehicleMessage::count)
                 .describe("How many times it came within the quiet window: 1 for once."))
      .describe("One entry of a vehicle's log.");
}

// The params of `vehicle/messages`.
struct VehicleMessagesParams {
  std::string vehicleId;
  std::optional<std::uint8_t> maxSeverity;
  std::optional<std::string> query;
  bool raw = false;
  std::optional<std::uint32_t> limit;
  bool subscribe = false;
  bool operator==(const VehicleMessagesParams&) const = default;
};

constexpr auto json_describe(const VehicleMessagesParams*) {
  using json::member;
  return json::record<VehicleMessagesParams>(
             "VehicleMessagesParams", member("vehicleId", &VehicleMessagesParams::vehicleId),
             member("maxSeverity", &VehicleMessagesParams::maxSeverity)
                 .describe("Only this severity and more severe (0 is the most); all if left out."),
             member("query", &VehicleMessagesParams::query).describe("Only messages whose text holds these words."),
             member("raw", &VehicleMessagesParams::raw, json::optional_default)
                 .describe("Every message as it came, repeats too, rather than the folded log."),
             member("limit", &VehicleMessagesParams::limit)
                 .describe("The newest this many; 200 if left out, at most 2000."),
             member("subscribe", &VehicleMessagesParams::subscribe, json::optional_default)
                 .describe("Also send `vehicle/message` as entries come or change."))
      .describe("`vehicle/messages`: a vehicle's log, oldest first.");
}

// The result of `vehicle/messages`.
struct VehicleMessagesResult {
  std::vector<VehicleMessage> messages;
  bool operator==(const VehicleMessagesResult&) const = default;
};

constexpr auto json_describe(const VehicleMessagesResult*) {
  return json::record<VehicleMessagesResult>("VehicleMessagesResult",
                                             json::member("messages", &VehicleMessagesResult::messages));
}

}  // namespace tesmir_contracts::dto::messages
