#include "contracts/dto/update.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::update;

TEST(AppUpdateStatus, WritesOnlyWhatIsSet) {
  AppUpdateStatus current;
  current.phase = UpdatePhase::Current;
  current.current = "0.20.0";
  EXPECT_EQ(json::to_string(current),
            R"({"phase":"current","current":"0.20.0","blockers":[],"installWhenIdle":false,"dismissed":false})");

  AppUpdateStatus downloading{UpdatePhase::Downloading, "0.20.0", "0.21.0", "from the beta channel",
                              "https://notes", 1024, 4096, true, {"a flight is in progress"}, true, true, true,
                              false};
  EXPECT_EQ(json::to_string(downloading),
            R"({"phase":"downloading","current":"0.20.0","version":"0.21.0","detail":"from the beta channel",)"
            R"("notesUrl":"https://notes","received":1024,"size":4096,"pushUpdates":true,)"
            R"("blockers":["a flight is in progress"],"canInstallWithSimulations":true,"canInstallAnyway":true,)"
            R"("installWhenIdle":true,"dismissed":false})");
}

TEST(AppUpdateStatus, PhasesAreWrittenAsTheirWords) {
  const std::pair<UpdatePhase, const char*> words[] = {
      {UpdatePhase::Unavailable, "unavailable"}, {UpdatePhase::Checking, "checking"},
      {UpdatePhase::Current, "current"},         {UpdatePhase::Downloading, "downloading"},
      {UpdatePhase::Ready, "ready"},             {UpdatePhase::Installing, "installing"},
      {UpdatePhase::Failed, "failed"},
  };
  for (const auto& [phase, word] : words) EXPECT_EQ(json::to_string(phase), "\"" + std::string(word) + "\"");
}

TEST(AppUpdateInstallParams, ConsentIsExplicit) {
  auto plain = json::from_value<AppUpdateInstallParams>(*json::parse(R"({"version":"0.21.0","whenIdle":false})"));
  ASSERT_TRUE(plain) << plain.error().text();
  EXPECT_EQ(*plain, (AppUpdateInstallParams{"0.21.0", false, false, false}));
  EXPECT_EQ(json::to_string(*plain), R"({"version":"0.21.0","whenIdle":false})");

  auto both = json::from_value<AppUpdateInstallParams>(
      *json::parse(R"({"version":"0.21.0","whenIdle":true,"stopSimulations":true,"interruptActivity":true})"));
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->stopSimulations && both->interruptActivity && both->whenIdle);

  auto no_when = json::from_value<AppUpdateInstallParams>(*json::parse(R"({"version":"0.21.0"})"));
  ASSERT_FALSE(no_when);
  EXPECT_EQ(no_when.error().text(), "missing field `whenIdle`");

  const json::Value schema = json::schema<AppUpdateInstallParams>();
  EXPECT_EQ(*schema.find("required"), json::Value(json::Array{"version", "whenIdle"}));
  EXPECT_EQ(*schema.find("properties")->find("stopSimulations")->find("description"),
            json::Value("Explicit consent to stop running simulations during this version's restart."));
}
