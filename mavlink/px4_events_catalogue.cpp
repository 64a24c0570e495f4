// The built-in PX4 events catalogue: the arming-check and health events and
// the enums their arguments use, in the shape of PX4's events metadata.
//
// This is Tesmir's own small catalogue: the two summary events with their
// real ids and argument layouts, and a handful of check events (ids of our
// own choosing) that exercise every kind of argument and placeholder. It is
// to be replaced by the reduction of PX4's published all_events.json.

#include "mavlink/px4_events.hpp"

namespace tesmir_mavlink::px4_events {

const std::string_view CATALOGUE_FILE = "px4_events_catalogue.json";

const std::string_view CATALOGUE_DOCUMENT = R"json({
  "source": "Tesmir's own catalogue in the shape of PX4's events metadata",
  "enums": {
    "px4::navigation_mode_group_t": {
      "type": "uint32_t",
      "bitfield": true,
      "entries": {"1": "Manual", "2": "Altitude", "4": "Position", "8": "Mission", "16": "Hold"}
    },
    "px4::health_component_t": {
      "type": "uint32_t",
      "bitfield": true,
      "entries": {"1": "Accelerometer", "2": "Gyroscope", "4": "Magnetometer", "8": "GPS", "16": "Battery"}
    },
    "px4::sensor_type_t": {
      "type": "uint8_t",
      "bitfield": false,
      "entries": {"0": "Accelerometer", "1": "Gyroscope", "2": "Magnetometer"}
    }
  },
  "events": {
    "27825120": {
      "group": "arming_check",
      "name": "commander_arming_check_summary",
      "message": "Arming check summary {1}",
      "description": "",
      "arguments": ["uint8_t", "px4::health_component_t", "px4::health_component_t",
                    "px4::navigation_mode_group_t", "px4::navigation_mode_group_t"]
    },
    "18691879": {
      "group": "health",
      "name": "commander_health_summary",
      "message": "Health summary {1}",
      "description": "",
      "arguments": ["uint8_t", "px4::health_component_t", "px4::health_component_t", "px4::health_component_t"]
    },
    "1001": {
      "group": "arming_check",
      "name": "check_cpu_load_too_high",
      "message": "CPU load too high: {3:.1}%",
      "description": "The flight computer is too busy to fly safely.",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "float"]
    },
    "1002": {
      "group": "arming_check",
      "name": "check_sensor_not_calibrated",
      "message": "{3} {4} not calibrated",
      "description": "Calibrate the sensor in the setup.",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "px4::sensor_type_t", "uint8_t"]
    },
    "1003": {
      "group": "health",
      "name": "health_components_failing",
      "message": "Failing: {2}",
      "description": "",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t"]
    },
    "1004": {
      "group": "arming_check",
      "name": "check_battery_low",
      "message": "Battery at {3:.2 V}, needs {4:.1V} ({3})",
      "description": "",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "float", "float"]
    },
    "1005": {
      "group": "arming_check",
      "name": "check_imu_temperature",
      "message": "IMU temperature {3:.1 degC}, limit {+4:.0}, code {5:x}",
      "description": "",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "int16_t", "int64_t", "uint8_t"]
    },
    "1006": {
      "group": "arming_check",
      "name": "check_odd_placeholders",
      "message": "Odd {9} {0} {} {x} {3} {4} {5} {broken",
      "description": "",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "double", "uint64_t", "int64_t"]
    },
    "1007": {
      "group": "arming_check",
      "name": "check_past_the_end",
      "message": "Values {3} {6} {7}",
      "description": "",
      "arguments": ["px4::navigation_mode_group_t", "px4::health_component_t", "uint64_t", "uint64_t",
                    "uint64_t", "uint64_t", "uint32_t"]
    }
  }
})json";

}  // namespace tesmir_mavlink::px4_events
