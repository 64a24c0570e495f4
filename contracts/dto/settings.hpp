#pragma once
// Settings wire types.

#include "core/encoding/json.hpp"

namespace tesmir_contracts::dto::settings {

namespace json = tesmir_core::encoding::json;

// What opening the app from its icon does.
enum class LaunchAction { Window, Browser, MenuBar };

constexpr auto json_describe(const LaunchAction*) {
  using W = json::Word<LaunchAction>;
  return json::enumeration<LaunchAction>("LaunchAction", {W{LaunchAction::Window, "window"},
                                                          W{LaunchAction::Browser, "browser"},
                                                          W{LaunchAction::MenuBar, "menu-bar"}});
}

}  // namespace tesmir_contracts::dto::settings
