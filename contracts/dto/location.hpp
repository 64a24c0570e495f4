#pragma once
// This computer's location as the menu-bar companion learns it from the
// system: `tray/location`, `location/status`, `location/start`,
// `location/stop` and the notification `location/changed`.

#include <cstdint>
#include <optional>
#include <string>

#include "contracts/safe.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::location {

namespace json = tesmir_core::encoding::json;

enum class LocationState { Off, Asking, On, Denied, Unavailable, Unsupported };

constexpr auto json_describe(const LocationState*) {
  using W = json::Word<LocationState>;
  return json::enumeration<LocationState>(
             "LocationState",
             {W{LocationState::Off, "off", "Nobody has turned it on, or it was turned off."},
              W{LocationState::Asking, "asking", "Turned on: the system is asking the person, or looking."},
              W{LocationState::On, "on", "A fix arrives as the computer moves."},
              W{LocationState::Denied, "denied", "The person or the system refused location to Tesmir."},
              W{LocationState::Unavailable, "unavailable",
                "Allowed, but no position could be had (no Wi-Fi, no location\nservice, a timeout)."},
              W{LocationState::Unsupported, "unsupported",
                "This Tesmir cannot ask: no menu-bar app, no desktop session, or a\n"
                "system without a location service."}})
      .describe("Where location stands.");
}

// One position from the system.
struct LocationFix {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  std::optional<double> accuracyM;
  std::uint64_t atMs = 0;  // when Tesmir received it, Unix milliseconds
  bool operator==(const LocationFix&) const = default;
};

constexpr auto json_describe(const LocationFix*) {
  using json::member;
  return json::record<LocationFix>(
             "LocationFix", member("latitudeDeg", &LocationFix::latitudeDeg),
             member("longitudeDeg", &LocationFix::longitudeDeg),
             member("accuracyM", &LocationFix::accuracyM)
                 .describe("The system's horizontal accuracy, when it gave one."),
             member("atMs", &LocationFix::atMs)
                 .schema(safe::integer)
                 .describe("When Tesmir received it, Unix milliseconds."))
      .describe("One position from the system.");
}

// The answer of `location/status`, `location/start` and `location/stop`, and
// what `location/changed` pushes.
struct LocationStatus {
  LocationState state = LocationState::Off;
  std::optional<LocationFix> fix;
  std::optional<std::string> reason;
  bool operator==(const LocationStatus&) const = default;
};

constexpr auto json_describe(const LocationStatus*) {
  using json::member;
  return json::record<LocationStatus>(
             "LocationStatus", member("state", &LocationStatus::state),
             member("fix", &LocationStatus::fix)
                 .describe("The latest fix while location is on; kept, greyed, while it is\n"
                           "unavailable; none once it is off or refused."),
             member("reason", &LocationStatus::reason)
                 .describe("What to tell the person when it is refused, unavailable or\n"
                           "unsupported, in the words the app shows."))
      .describe(
          "`location/status`, `location/start` and `location/stop` answer this and\n"
          "`location/changed` pushes it.");
}

// The params of `tray/location`: what the system told the menu-bar companion.
struct TrayLocationParams {
  LocationState state = LocationState::Off;
  std::optional<double> latitudeDeg;
  std::optional<double> longitudeDeg;
  std::optional<double> accuracyM;
  std::optional<std::string> reason;
  bool operator==(const TrayLocationParams&) const = default;
};

constexpr auto json_describe(const TrayLocationParams*) {
  using json::member;
  return json::record<TrayLocationParams>(
             "TrayLocationParams",
             member("state", &TrayLocationParams::state)
                 .describe("`asking`, `on`, `denied`, `unavailable` or `unsupported`; `off` is\n"
                           "the daemon's to say."),
             member("latitudeDeg", &TrayLocationParams::latitudeDeg),
             member("longitudeDeg", &TrayLocationParams::longitudeDeg),
             member("accuracyM", &TrayLocationParams::accuracyM), member("reason", &TrayLocationParams::reason))
      .describe("`tray/location`: what the system said, from the tray.");
}

}  // namespace tesmir_contracts::dto::location
