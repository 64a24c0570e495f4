#pragma once
// Test helpers: a session with one vehicle, and the frames of its Send
// effects read back field by field.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/session.hpp"

namespace tesmir_mavlink::session::testing {

inline const Address kAddress{"udp", "10.0.0.2:14550", 1};

// A vehicle "veh" (once "old") at kAddress, commanded over it, heard at `heard_us`.
inline Vehicle& add_vehicle(Session& session, std::string autopilot = "Ardupilotmega",
                            std::uint64_t heard_us = 0) {
  Vehicle v;
  v.observation.vehicle = "veh";
  v.observation.aliases = {"old"};
  v.observation.link = kAddress.link;
  v.observation.peer = kAddress.peer;
  v.observation.system = kAddress.system;
  v.observation.heard_at_us = heard_us;
  v.autopilot = std::move(autopilot);
  v.component = 1;
  session.route.current_routes["veh"] = kAddress;
  return session.vehicles[kAddress] = std::move(v);
}

// One built frame, opened.
struct Opened {
  std::string link;
  std::string peer;
  std::uint32_t id = 0;
  std::uint8_t sequence = 0;
  decode::Pair sender;
  dialect::FieldValues fields;

  double number(const std::string& name, std::size_t index = 0) const {
    const auto& v = fields.values.at(name);
    return (v.is_array() ? v.as_array().at(index) : v).as_number();
  }
  bool is_nan(const std::string& name, std::size_t index = 0) const {
    const auto& v = fields.values.at(name);
    return (v.is_array() ? v.as_array().at(index) : v).is_null();
  }
};

// The frame of a Send effect; fails the test when the effect is another one or the frame is bad.
inline Opened open(const Effect& effect) {
  Opened o;
  const auto* send = std::get_if<Send>(&effect);
  EXPECT_NE(send, nullptr) << "not a Send effect";
  if (!send) return o;
  const auto& bytes = send->frame;
  EXPECT_TRUE(decode::decode(bytes).has_value()) << "a frame that does not check";
  if (bytes.size() < 12 || bytes[0] != 0xFD) return o;
  o.link = send->link;
  o.peer = send->peer;
  o.id = bytes[7] | (bytes[8] << 8) | (bytes[9] << 16);
  o.sequence = bytes[4];
  o.sender = {bytes[5], bytes[6]};
  if (auto fields = dialect::decode(o.id, std::span(bytes).subspan(10, bytes[1]))) o.fields = *fields;
  return o;
}

}  // namespace tesmir_mavlink::session::testing
