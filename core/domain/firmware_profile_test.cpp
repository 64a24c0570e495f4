#include "core/domain/firmware_profile.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

using namespace tesmir_core::domain::firmware_profile;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;

namespace {

std::string profile(std::string_view t) { return rewrite<FirmwareProfile>(t); }

TEST(FirmwareProfileJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"minimal", profile,
       R"({"id":"fp1","url":"https://build.example.com/profile.json","label":"build.example.com","addedAtUs":1,)"
       R"("updatedAtUs":2})",
       nullptr},
      {"every member", profile,
       R"({"id":"fp1","url":"http://127.0.0.1:8080/p","label":"Acme","name":"Acme","firmware":"ArduPlane",)"
       R"("version":"4.5.7","commit":"1a2b3c4","ownSetId":"os1","dialectId":"d1","addedAtUs":1,"fetchedAtUs":3,)"
       R"("updatedAtUs":4})",
       nullptr},
      {"without updatedAtUs", profile, R"({"id":"fp1","url":"u","label":"l","addedAtUs":1,"name":null,"x":[]})",
       R"({"id":"fp1","url":"u","label":"l","addedAtUs":1,"updatedAtUs":0})"},
      {"without addedAtUs", profile, R"({"id":"fp1","url":"u","label":"l"})", "error: missing field `addedAtUs`"},
      {"firmware word in another form", profile,
       R"({"id":"fp1","url":"u","label":"l","firmware":"Copter","addedAtUs":1})",
       "error: unknown variant `Copter`, expected one of `ArduCopter`, `ArduPlane`, `Rover`, `ArduSub`, "
       "`AntennaTracker`, `Blimp`, `Px4`"},
  };
  check_cases(cases);
}

}  // namespace
