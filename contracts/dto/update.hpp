#pragma once
// Application updates: `update/status` (answer and notification) and
// `update/install`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::update {

namespace json = tesmir_core::encoding::json;

// Where an application update stands.
enum class UpdatePhase { Unavailable, Checking, Current, Downloading, Ready, Installing, Failed };

constexpr auto json_describe(const UpdatePhase*) {
  using W = json::Word<UpdatePhase>;
  return json::enumeration<UpdatePhase>(
      "UpdatePhase", {W{UpdatePhase::Unavailable, "unavailable"}, W{UpdatePhase::Checking, "checking"},
                      W{UpdatePhase::Current, "current"}, W{UpdatePhase::Downloading, "downloading"},
                      W{UpdatePhase::Ready, "ready"}, W{UpdatePhase::Installing, "installing"},
                      W{UpdatePhase::Failed, "failed"}});
}

struct AppUpdateStatus {
  UpdatePhase phase = UpdatePhase::Unavailable;
  std::string current;  // the version now running
  std::optional<std::string> version;
  std::optional<std::string> detail;
  std::optional<std::string> notesUrl;
  std::optional<std::uint64_t> received;  // bytes received so far
  std::optional<std::uint64_t> size;      // bytes in all
  bool pushUpdates = false;
  std::vector<std::string> blockers;  // what stands in the way of installing now
  bool canInstallWithSimulations = false;
  bool canInstallAnyway = false;
  bool installWhenIdle = false;
  bool dismissed = false;
  bool operator==(const AppUpdateStatus&) const = default;
};

constexpr auto json_describe(const AppUpdateStatus*) {
  using json::member;
  using S = AppUpdateStatus;
  return json::record<S>("AppUpdateStatus", member("phase", &S::phase), member("current", &S::current),
                         member("version", &S::version), member("detail", &S::detail),
                         member("notesUrl", &S::notesUrl), member("received", &S::received),
                         member("size", &S::size), member("pushUpdates", &S::pushUpdates, json::optional_default),
                         member("blockers", &S::blockers),
                         member("canInstallWithSimulations", &S::canInstallWithSimulations, json::optional_default),
                         member("canInstallAnyway", &S::canInstallAnyway, json::optional_default),
                         member("installWhenIdle", &S::installWhenIdle), member("dismissed", &S::dismissed));
}

// Consent to install one downloaded version.
struct AppUpdateInstallParams {
  std::string version;
  bool whenIdle = false;
  bool stopSimulations = false;
  bool interruptActivity = false;
  bool operator==(const AppUpdateInstallParams&) const = default;
};

constexpr auto json_describe(const AppUpdateInstallParams*) {
  using json::member;
  using P = AppUpdateInstallParams;
  return json::record<P>("AppUpdateInstallParams", member("version", &P::version),
                         member("whenIdle", &P::whenIdle),
                         member("stopSimulations", &P::stopSimulations, json::optional_default)
                             .describe("Explicit consent to stop running simulations during this version's restart."),
                         member("interruptActivity", &P::interruptActivity, json::optional_default)
                             .describe("Explicit consent to interrupt current work and connections for this "
                                       "version's restart."))
      .describe("Consent names the exact downloaded version. It never covers future releases.");
}

}  // namespace tesmir_contracts::dto::update
