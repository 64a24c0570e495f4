#include "mavlink/frame_build.hpp"

#include <algorithm>

#include "mavlink/crc.hpp"
#include "mavlink/custom.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"

namespace tesmir_mavlink::frame_build {

Bytes frame(const Header& header, std::uint32_t message_id, std::span<const std::uint8_t> payload) {
  const auto extra = decode::builtin_crc_extra(message_id);
  if (!extra || payload.size() > 255) return {};
  std::size_t length = payload.size();
  while (length > 1 && payload[length - 1] == 0) --length;
  Bytes out;
  out.reserve(10 + length + 2);
  out.insert(out.end(), {0xFD, static_cast<std::uint8_t>(length), 0, 0, header.sequence, header.system_id,
                         header.component_id, static_cast<std::uint8_t>(message_id),
                         static_cast<std::uint8_t>(message_id >> 8), static_cast<std::uint8_t>(message_id >> 16)});
  out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(length));
  std::uint16_t crc = crc::accumulate(crc::start, std::span<const std::uint8_t>(out).subspan(1));
  crc = crc::accumulate(crc, *extra);
  out.push_back(static_cast<std::uint8_t>(crc));
  out.push_back(static_cast<std::uint8_t>(crc >> 8));
  return out;
}

Payload::Payload(std::uint32_t message_id) : id_(message_id) {
  const auto* message = dialect::find(message_id);
  if (!message) return;
  good_ = true;
  const auto fields = message->fields();
  std::size_t at = 0;
  for (const auto* field : custom::wire(fields)) {
    const std::size_t element = dialect::size(field->kind);
    const std::size_t count = field->length ? *field->length : 1;
    slots_.push_back(Slot{field->name, at, element, count});
    at += element * count;
  }
  bytes_.assign(at, 0);
}

const Payload::Slot* Payload::slot(std::string_view name) const {
  for (const auto& s : slots_)
    if (s.name == name) return &s;
  return nullptr;
}

void Payload::put(std::string_view name, std::span<const std::uint8_t> raw, std::size_t index) {
  const Slot* s = slot(name);
  if (!s || raw.size() != s->element || index >= s->count) {
    good_ = false;
    return;
  }
  std::copy(raw.begin(), raw.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(s->at + index * s->element));
}

Payload& Payload::text(std::string_view name, std::string_view value) {
  const Slot* s = slot(name);
  if (!s || s->element != 1) {
    good_ = false;
    return *this;
  }
  const std::size_t n = std::min(value.size(), s->count);
  std::copy_n(value.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(s->at));
  return *this;
}

Bytes frame(const Header& header, const Payload& payload) {
  if (!payload.good()) return {};
  return frame(header, payload.id(), payload.bytes());
}

Payload heartbeat_payload(const Heartbeat& message) {
  Payload p(0);
  p.set("type", message.type)
      .set("autopilot", message.autopilot)
      .set("base_mode", message.base_mode)
      .set("custom_mode", message.custom_mode)
      .set("system_status", message.system_status)
      .set("mavlink_version", message.mavlink_version);
  return p;
}

Bytes heartbeat(const Header& header, const Heartbeat& message) { return frame(header, heartbeat_payload(message)); }

Bytes ground_heartbeat(std::uint8_t system_id, std::uint8_t sequence) {
  return heartbeat(Header{system_id, kGroundComponent, sequence}, kGroundHeartbeat);
}

Payload command_long(std::uint8_t target_system, std::uint8_t target_component, std::uint16_t command,
                     std::initializer_list<float> params) {
  static constexpr const char* kParams[] = {"param1", "param2", "param3", "param4", "param5", "param6", "param7"};
  Payload p(76);
  p.set("target_system", target_system)
      .set("target_component", target_component)
      .set("command", command)
      .set("confirmation", std::uint8_t{0});
  std::size_t i = 0;
  for (float value : params)
    if (i < std::size(kParams)) p.set(kParams[i++], value);
  return p;
}

}  // namespace tesmir_mavlink::frame_build
