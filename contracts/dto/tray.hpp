#pragma once
// What the menu-bar companion tells the daemon: `tray/activate` and
// `feedback/screenshot`.

#include <optional>
#include <string>

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::tray {

namespace json = tesmir_core::encoding::json;

struct TrayActivateParams {
  std::string item;  // the id of the menu item chosen
  // For the item "feedback": the screen the companion captured, PNG or JPEG
  // data in base64.
  std::optional<std::string> screenshot;
  bool operator==(const TrayActivateParams&) const = default;
};

constexpr auto json_describe(const TrayActivateParams*) {
  using json::member;
  return json::record<TrayActivateParams>("TrayActivateParams", member("item", &TrayActivateParams::item),
                                          member("screenshot", &TrayActivateParams::screenshot))
      .describe(
          "`tray/activate`: the item chosen. For `feedback`, the screen as the tray\n"
          "captured it, base64 PNG or JPEG, when it could.");
}

struct FeedbackScreenshotParams {
  std::string id;
  bool operator==(const FeedbackScreenshotParams&) const = default;
};

constexpr auto json_describe(const FeedbackScreenshotParams*) {
  return json::record<FeedbackScreenshotParams>("FeedbackScreenshotParams",
                                                json::member("id", &FeedbackScreenshotParams::id))
      .describe(
          "`feedback/screenshot`: the screen the tray captured for `Send\n"
          "feedback\u2026`, kept for a few minutes.");
}

}  // namespace tesmir_contracts::dto::tray
