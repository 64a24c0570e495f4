#include "contracts/dto/app.hpp"

#include <gtest/gtest.h>

#include "contracts/dto/tray.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::app;
using tesmir_contracts::dto::settings::LaunchAction;
using tesmir_contracts::dto::tray::FeedbackScreenshotParams;
using tesmir_contracts::dto::tray::TrayActivateParams;

namespace {
template <class T>
std::expected<T, json::Error> read(const char* text) {
  return json::from_value<T>(*json::parse(text));
}
}  // namespace

TEST(ClientVisibilityParams, FocusedIsOptional) {
  auto visible = read<ClientVisibilityParams>(R"({"visible":true})");
  ASSERT_TRUE(visible) << visible.error().text();
  EXPECT_EQ(*visible, (ClientVisibilityParams{true, std::nullopt}));
  EXPECT_EQ(read<ClientVisibilityParams>(R"({"visible":true,"focused":false})")->focused, false);
  EXPECT_EQ(read<ClientVisibilityParams>(R"({"focused":true})").error().text(), "missing field `visible`");
}

TEST(AppOpenParams, EmptyParamsMeanNothingChosen) {
  auto empty = read<AppOpenParams>("{}");
  ASSERT_TRUE(empty) << empty.error().text();
  EXPECT_EQ(*empty, AppOpenParams{});
  EXPECT_EQ(json::to_string(*empty), "{}");

  auto full = read<AppOpenParams>(R"({"target":"menu-bar","page":"/vehicles/sim-1","reopened":true})");
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(*full, (AppOpenParams{LaunchAction::MenuBar, "/vehicles/sim-1", true}));
  EXPECT_EQ(json::to_string(*full), R"({"target":"menu-bar","page":"/vehicles/sim-1","reopened":true})");
  EXPECT_EQ(read<AppOpenParams>(R"({"target":"tab"})").error().text(),
            "unknown variant `tab`, expected one of `window`, `browser`, `menu-bar`");
}

TEST(DesktopAppParams, RefreshDefaultsToFalseAndChoiceIsRequired) {
  auto status = read<DesktopAppStatusParams>("{}");
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->refresh);
  EXPECT_EQ(json::to_string(*status), R"({"refresh":false})");
  EXPECT_EQ(read<DesktopAppChooseParams>(R"({"on":true})")->on, true);
  EXPECT_EQ(read<DesktopAppChooseParams>("{}").error().text(), "missing field `on`");

  const json::Value schema = json::schema<DesktopAppStatusParams>();
  EXPECT_EQ(*schema.find("properties")->find("refresh")->find("default"), json::Value(false));
  EXPECT_EQ(*schema.find("description"), json::Value("`desktopApp/status`: `refresh` asks the release channel again."));
}

TEST(TrayParams, ReadItemAndScreenshot) {
  auto plain = read<TrayActivateParams>(R"({"item":"quit"})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(*plain, (TrayActivateParams{"quit", std::nullopt}));
  EXPECT_EQ(json::to_string(*plain), R"({"item":"quit"})");
  EXPECT_EQ(read<TrayActivateParams>(R"({"item":"feedback","screenshot":"iVBORw0K"})")->screenshot, "iVBORw0K");
  EXPECT_EQ(read<FeedbackScreenshotParams>("{}").error().text(), "missing field `id`");
  EXPECT_EQ(*json::schema<FeedbackScreenshotParams>().find("description"),
            json::Value("`feedback/screenshot`: the screen the tray captured for `Send\nfeedback\xe2\x80\xa6`, kept "
                        "for a few minutes."));
}
