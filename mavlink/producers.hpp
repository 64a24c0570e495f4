#pragma once
// Telemetry producers: each turns one decoded message of a vehicle into named
// telemetry items and, for position messages, position estimates. A producer
// keeps nothing between messages; what it says follows from the message, the
// sending component and the receive time. The session runs all of them, in
// the order of `in_run_order`, on every message a vehicle sends, and each one
// ignores the messages it does not understand.
//
// MAVLink's "not available" markers never become values: they leave an item
// out or append it without a value, which tells the telemetry record that the
// source no longer knows the figure.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/domain/telemetry.hpp"
#include "mavlink/decode.hpp"

namespace tesmir_mavlink::producers {

using tesmir_core::domain::telemetry::Altitude;
using tesmir_core::domain::telemetry::AltitudeFrame;
using tesmir_core::domain::telemetry::PositionEstimate;
using tesmir_core::domain::telemetry::TelemetryItem;
using tesmir_core::domain::telemetry::Unit;

// What every item of one producer's run on one message carries.
struct Context {
  std::string_view source;  // the producer's id
  std::uint8_t componentId = 0;
  std::uint64_t timeUs = 0;  // receive time
};

// The output of one run of all producers on one message; producers only append.
struct Produced {
  std::vector<PositionEstimate> positions;
  std::vector<TelemetryItem> items;
  bool operator==(const Produced&) const = default;

  // Appends a numeric item. A value that is not finite is never carried: the
  // item is appended without one.
  void item(std::string key, std::string label, Unit unit, double value, const Context& context);
  // Appends a text item (unit none, no value).
  void text(std::string key, std::string label, std::string text, const Context& context);
  // Appends a numeric item with its value absent.
  void unknown(std::string key, std::string label, Unit unit, const Context& context);
};

class Producer {
 public:
  virtual ~Producer() = default;
  // The producer's name, also the source of everything it makes.
  virtual std::string_view id() const = 0;
  virtual void consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs,
                       Produced& out) const = 0;
};

#define TESMIR_PRODUCER(Name, Id)                                                              \
  class Name final : public Producer {                                                         \
   public:                                                                                     \
    std::string_view id() const override { return Id; }                                        \
    void consume(std::uint8_t component, const decode::Message& message, std::uint64_t timeUs, \
                 Produced& out) const override;                                                \
  }

TESMIR_PRODUCER(Fused, "fused");                             // GLOBAL_POSITION_INT
TESMIR_PRODUCER(Gps, "gps");                                 // GPS_RAW_INT
TESMIR_PRODUCER(AttitudeProducer, "attitude");               // ATTITUDE
TESMIR_PRODUCER(QuaternionProducer, "attitude-quaternion");  // ATTITUDE_QUATERNION
TESMIR_PRODUCER(Power, "power");                             // SYS_STATUS
TESMIR_PRODUCER(Hud, "hud");                                 // VFR_HUD
TESMIR_PRODUCER(MissionProgress, "mission");                 // MISSION_CURRENT, MISSION_ITEM_REACHED
TESMIR_PRODUCER(Navigation, "navigation");                   // NAV_CONTROLLER_OUTPUT, POSITION_TARGET_GLOBAL_INT
TESMIR_PRODUCER(Home, "home");                               // HOME_POSITION
TESMIR_PRODUCER(Origin, "origin");                           // GPS_GLOBAL_ORIGIN
TESMIR_PRODUCER(Servos, "servos");                           // SERVO_OUTPUT_RAW
TESMIR_PRODUCER(RcInputs, "rc");                             // RC_CHANNELS, SYS_STATUS
TESMIR_PRODUCER(Health, "health");                           // radio, estimator, batteries, ... (producers_health.cpp)
TESMIR_PRODUCER(Terrain, "terrain");                         // TERRAIN_REPORT
TESMIR_PRODUCER(Gimbal, "gimbal");                           // GIMBAL_DEVICE_ATTITUDE_STATUS, MOUNT_STATUS
TESMIR_PRODUCER(CameraTracking, "camera");                   // camera tracking and thermal range (producers_camera.cpp)

#undef TESMIR_PRODUCER

// The sixteen producers in the order the session runs them.
std::vector<std::unique_ptr<Producer>> in_run_order();

// The RC signal strength in percent from an "rc.rssi" item, for the vehicle's
// MAV_AUTOPILOT word ("Px4" reports 0-100, "Ardupilotmega" 0-254). Without a
// value for any other autopilot, a missing rssi or one above the full scale.
TelemetryItem rc_rssi_pct(std::string_view autopilot, const TelemetryItem& rssi);

// An angle in degrees taken into [0, 360).
double wrap_degrees(double degrees);

}  // namespace tesmir_mavlink::producers
