#pragma once
// What the interface pages and the desktop window program tell the daemon
// about the application itself: `client/visibility`, `app/open`,
// `desktopApp/status` and `desktopApp/choose`.

#include <optional>
#include <string>

#include "contracts/dto/settings.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::app {

namespace json = tesmir_core::encoding::json;

struct ClientVisibilityParams {
  bool visible = false;
  // A page that does not say is taken as focused while visible.
  std::optional<bool> focused;
  bool operator==(const ClientVisibilityParams&) const = default;
};

constexpr auto json_describe(const ClientVisibilityParams*) {
  using json::member;
  return json::record<ClientVisibilityParams>(
             "ClientVisibilityParams", member("visible", &ClientVisibilityParams::visible),
             member("focused", &ClientVisibilityParams::focused)
                 .describe("The person is using this page. Vehicles' warnings go to the system's\n"
                           "notifications only while no page has the focus, as a messaging app's\n"
                           "do. A page that does not say is taken as focused while visible."))
      .describe(
          "`client/visibility`: whether the page is on screen and has the focus,\n"
          "sent when it connects and whenever either changes.");
}

struct AppOpenParams {
  std::optional<settings::LaunchAction> target;
  std::optional<std::string> page;
  bool reopened = false;
  bool operator==(const AppOpenParams&) const = default;
};

constexpr auto json_describe(const AppOpenParams*) {
  using json::member;
  return json::record<AppOpenParams>(
             "AppOpenParams",
             member("target", &AppOpenParams::target)
                 .describe("Explicit window/browser actions override the saved launch choice."),
             member("page", &AppOpenParams::page),
             member("reopened", &AppOpenParams::reopened, json::optional_default)
                 .describe("Tesmir was opened again while it ran (the Start menu, `tesmir\n"
                           "open`). When that opens no window or page, in menu-bar-only mode,\n"
                           "the tray says so under its icon with `tray/reopened`."))
      .describe("`app/open`: a page to open on, such as `/vehicles/sim-1`.");
}

struct DesktopAppStatusParams {
  bool refresh = false;  // ask the release channel again
  bool operator==(const DesktopAppStatusParams&) const = default;
};

constexpr auto json_describe(const DesktopAppStatusParams*) {
  return json::record<DesktopAppStatusParams>(
             "DesktopAppStatusParams", json::member("refresh", &DesktopAppStatusParams::refresh, json::defaulted))
      .describe("`desktopApp/status`: `refresh` asks the release channel again.");
}

struct DesktopAppChooseParams {
  bool on = false;  // true: the desktop app; false: a browser
  bool operator==(const DesktopAppChooseParams&) const = default;
};

constexpr auto json_describe(const DesktopAppChooseParams*) {
  return json::record<DesktopAppChooseParams>("DesktopAppChooseParams",
                                              json::member("on", &DesktopAppChooseParams::on))
      .describe("`desktopApp/choose`: open Tesmir in the desktop app, or in a browser.");
}

}  // namespace tesmir_contracts::dto::app
