#pragma once
// Building MAVLink 2 frames of built-in messages, for everything the ground
// station writes itself (registration heartbeats, requests, answers): a
// payload filled field by field in wire order, and the frame around it with
// the message's CRC_EXTRA.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::frame_build {

using Bytes = std::vector<std::uint8_t>;

// The component id of every frame the ground station builds (MAV_COMP_ID_MISSIONPLANNER).
inline constexpr std::uint8_t kGroundComponent = 190;

struct Header {
  std::uint8_t system_id = 0;
  std::uint8_t component_id = 0;
  std::uint8_t sequence = 0;
  bool operator==(const Header&) const = default;
};

// A MAVLink 2 frame (unsigned) around a payload laid out in wire order;
// trailing zero bytes of the payload are cut as MAVLink 2 asks. Empty when
// the message is not built in or the payload is longer than 255 bytes.
Bytes frame(const Header& header, std::uint32_t message_id, std::span<const std::uint8_t> payload);

// The full payload of one built-in message, set field by field by name
// (values little-endian, as MAVLink writes them). Unset fields are zero.
class Payload {
 public:
  explicit Payload(std::uint32_t message_id);

  // Sets a scalar, or element `index` of an array field. A name the message
  // does not have, or a value of another width than the field's, spoils the
  // payload (no silent narrowing or widening).
  template <class T>
    requires std::is_arithmetic_v<T>
  Payload& set(std::string_view name, T value, std::size_t index = 0) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    put(name, std::span<const std::uint8_t>(raw, sizeof(T)), index);
    return *this;
  }
  // Sets a char array, cut at its length.
  Payload& text(std::string_view name, std::string_view value);

  std::uint32_t id() const { return id_; }
  // False when the message is not built in or a set went wrong.
  bool good() const { return good_; }
  const Bytes& bytes() const { return bytes_; }

 private:
  struct Slot {
    std::string name;
    std::size_t at = 0;
    std::size_t element = 0;
    std::size_t count = 1;
  };
  void put(std::string_view name, std::span<const std::uint8_t> raw, std::size_t index);
  const Slot* slot(std::string_view name) const;

  std::uint32_t id_ = 0;
  bool good_ = false;
  std::vector<Slot> slots_;
  Bytes bytes_;
};

// The frame of a payload; empty when the payload is spoilt.
Bytes frame(const Header& header, const Payload& payload);

// HEARTBEAT (message 0).
struct Heartbeat {
  std::uint8_t type = 0;       // MAV_TYPE
  std::uint8_t autopilot = 0;  // MAV_AUTOPILOT
  std::uint8_t base_mode = 0;
  std::uint32_t custom_mode = 0;
  std::uint8_t system_status = 0;  // MAV_STATE
  std::uint8_t mavlink_version = 3;
  bool operator==(const Heartbeat&) const = default;
};

Payload heartbeat_payload(const Heartbeat& message);
Bytes heartbeat(const Header& header, const Heartbeat& message);

// What the ground station says of itself in its HEARTBEAT: a GCS (6) with no
// autopilot (8), modes 0, active (4), MAVLink version 3.
inline constexpr Heartbeat kGroundHeartbeat{6, 8, 0, 0, 4, 3};

// The ground station's own HEARTBEAT, from component 190.
Bytes ground_heartbeat(std::uint8_t system_id, std::uint8_t sequence);

// COMMAND_LONG (76) to one component, confirmation 0: the parameters given
// fill param1 on, the others stay 0.
Payload command_long(std::uint8_t target_system, std::uint8_t target_component, std::uint16_t command,
                     std::initializer_list<float> params = {});

}  // namespace tesmir_mavlink::frame_build
