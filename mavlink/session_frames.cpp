// Frames the data plane sends to vehicles through the session: they take the
// session's sequence numbers and leave as ordinary send effects.

#include "mavlink/session.hpp"

namespace tesmir_mavlink::session {

namespace {
constexpr std::uint32_t kTimesync = 111;
}  // namespace

Effects Session::addressed(const Address& address, const frame_build::Header& header,
                           const frame_build::Payload& message) {
  auto bytes = frame_build::frame(header, message);
  if (bytes.empty()) return {};
  Effects effects;
  effects.emplace_back(Send{address.link, address.peer, std::move(bytes)});
  return effects;
}

Effects Session::send_address(const Address& address, const frame_build::Payload& message) {
  const frame_build::Header header = next_header();
  return addressed(address, header, message);
}

Effects Session::send_to(std::string_view vehicle, const named::NamedMessage& message, std::uint8_t own_system) {
  const auto address = find(vehicle);
  if (!address) return {};
  const auto encoded = named::encode(message.name, message.fields);
  if (!encoded) return {};
  auto bytes = named::frame(*encoded, own_system, frame_build::kGroundComponent, next_sequence());
  Effects effects;
  effects.emplace_back(Send{address->link, address->peer, std::move(bytes)});
  return effects;
}

frame_build::Payload Session::ground_heartbeat() { return frame_build::heartbeat_payload(frame_build::kGroundHeartbeat); }

namespace {
frame_build::Payload timesync(std::int64_t tc1, std::int64_t ts1, std::uint8_t system, std::uint8_t component) {
  frame_build::Payload message(kTimesync);
  message.set("tc1", tc1).set("ts1", ts1).set("target_system", system).set("target_component", component);
  return message;
}
}  // namespace

frame_build::Payload Session::timesync_to_vehicle(const Address& address, std::int64_t ts1) {
  return timesync(0, ts1, address.system, 0);
}

frame_build::Payload Session::timesync_to_computer(const Address& address, std::uint8_t component, std::int64_t ts1) {
  return timesync(0, ts1, address.system, component);
}

frame_build::Payload Session::timesync_answer(std::int64_t tc1, std::int64_t ts1, std::uint8_t system,
                                              std::uint8_t component) {
  return timesync(tc1, ts1, system, component);
}

}  // namespace tesmir_mavlink::session
