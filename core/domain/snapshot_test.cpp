#include "core/domain/snapshot.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

using namespace tesmir_core::domain::snapshot;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;

namespace {

std::string snapshot(std::string_view t) { return rewrite<Snapshot>(t); }
std::string parameter(std::string_view t) { return rewrite<SnapshotParameter>(t); }

constexpr const char* kPlain =
    R"({"id":"sn1","name":"Over the field","vehicle":"multicopter","latitudeDeg":47.3977,"longitudeDeg":8.5456,)"
    R"("groundAltitudeM":408.0,"heightM":30.5,"headingDeg":90.0,"groundSpeedMps":0.0,"armed":false,)"
    R"("createdAtUs":1700000000000000,"version":1})";

TEST(SnapshotJson, OmissionsDefaultsAndRefusals) {
  const JsonCase cases[] = {
      {"plain ArduPilot snapshot", snapshot, kPlain, nullptr},
      {"defaults written out read back plain", snapshot,
       R"({"id":"sn1","name":"Over the field","vehicle":"multicopter","autopilot":"ardupilot","camera":false,)"
       R"("gimbal":false,"latitudeDeg":47.3977,"longitudeDeg":8.5456,"groundAltitudeM":408,"heightM":30.5,)"
       R"("headingDeg":90,"groundSpeedMps":0,"armed":false,"parameters":[],"mission":[],"frame":null,)"
       R"("createdAtUs":1700000000000000,"version":1})",
       kPlain},
      {"every member", snapshot,
       R"({"id":"sn2","name":"VTOL","vehicle":"vtol","autopilot":"px4","frame":"quadplane","camera":true,)"
       R"("gimbal":true,"ardupilotGimbal":"avt-cm62","payloadProfile":"thermal-tracking","firmware":"4.5.7",)"
       R"("latitudeDeg":-33.9,"longitudeDeg":151.2,"groundAltitudeM":12.0,"heightM":100.0,"headingDeg":270.5,)"
       R"("groundSpeedMps":18.25,"mode":"AUTO","armed":true,)"
       R"("parameters":[{"name":"Q_ENABLE","value":1.0,"kind":"int8"}],)"
       R"("mission":[{"command":16,"frame":3,"param1":0.0,"param2":0.0,"param3":0.0,"param4":0.0,)"
       R"("latitudeDeg":-33.9,"longitudeDeg":151.2,"altitudeM":50.0,"autocontinue":true}],)"
       R"("currentItem":1,"operatorId":"op1","createdAtUs":1,"version":2})",
       nullptr},
      {"PX4 is written, ArduPilot is not", snapshot,
       R"({"id":"s","name":"n","vehicle":"plane","autopilot":"px4","latitudeDeg":0,"longitudeDeg":0,)"
       R"("groundAltitudeM":0,"heightM":0,"headingDeg":0,"groundSpeedMps":0,"armed":true,"createdAtUs":1,"version":1})",
       R"({"id":"s","name":"n","vehicle":"plane","autopilot":"px4","latitudeDeg":0.0,"longitudeDeg":0.0,)"
       R"("groundAltitudeM":0.0,"heightM":0.0,"headingDeg":0.0,"groundSpeedMps":0.0,"armed":true,"createdAtUs":1,)"
       R"("version":1})"},
      {"without heightM", snapshot,
       R"({"id":"s","name":"n","vehicle":"plane","latitudeDeg":0,"longitudeDeg":0,"groundAltitudeM":0,)"
       R"("headingDeg":0,"groundSpeedMps":0,"armed":true,"createdAtUs":1,"version":1})",
       "error: missing field `heightM`"},
      {"unknown vehicle", snapshot, R"({"id":"s","name":"n","vehicle":"car"})",
       "error: unknown variant `car`, expected one of `plane`, `multicopter`, `vtol`, `rover`, `boat`, `submarine`, "
       "`airship`, `jet`"},
      {"current item above 16 bits", snapshot,
       R"({"id":"s","name":"n","vehicle":"plane","latitudeDeg":0,"longitudeDeg":0,"groundAltitudeM":0,"heightM":0,)"
       R"("headingDeg":0,"groundSpeedMps":0,"armed":true,"currentItem":65536,"createdAtUs":1,"version":1})",
       "error: invalid value: integer `65536`, expected u16"},
      {"parameter", parameter, R"({"name":"A","value":-2.5,"kind":"real32"})", nullptr},
      {"parameter without kind", parameter, R"({"name":"A","value":1})", "error: missing field `kind`"},
  };
  check_cases(cases);
}

}  // namespace
