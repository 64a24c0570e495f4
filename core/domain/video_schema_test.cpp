#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/domain/camera.hpp"
#include "core/domain/gimbal.hpp"
#include "core/domain/video.hpp"

namespace tesmir_core::domain {
namespace {

// Every record of the module has a schema, with its required members listed.
TEST(CameraVideoGimbalSchemas, ListRequiredMembers) {
  namespace json = encoding::json;
  auto required_of = [](const json::Value& schema) {
    std::vector<std::string> names;
    if (const json::Value* r = schema.find("required"))
      for (const auto& v : r->as_array()) names.push_back(v.as_string());
    return names;
  };
  EXPECT_EQ(required_of(json::schema<video::VideoSource>()),
            (std::vector<std::string>{"id", "name", "port", "sender", "container", "state", "counters",
                                      "firstSeenUs", "changedAtUs", "version"}));
  EXPECT_EQ(required_of(json::schema<camera::Camera>()),
            (std::vector<std::string>{"id", "vehicleId", "componentId", "present", "version"}));
  EXPECT_EQ(required_of(json::schema<camera::CameraInformation>()), (std::vector<std::string>{"flags"}));
  EXPECT_EQ(required_of(json::schema<gimbal::Gimbal>()),
            (std::vector<std::string>{"id", "vehicleId", "componentId", "deviceId", "present", "capabilities",
                                      "limits", "holder", "version"}));
  EXPECT_TRUE(json::schema<camera::CameraAction>().find("oneOf"));
  EXPECT_TRUE(json::schema<video::VideoRecording>().find("properties"));
}

}  // namespace
}  // namespace tesmir_core::domain
