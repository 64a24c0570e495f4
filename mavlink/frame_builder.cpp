#include "mavlink/frame_builder.hpp"

#include <string>

#include "mavlink/crc.hpp"
#include "mavlink/custom.hpp"
#include "mavlink/decode.hpp"
#include "mavlink/dialect.hpp"

namespace tesmir_mavlink::frame_builder {

Payload::Payload(std::uint32_t id) : id_(id) {
  const auto* message = dialect::find(id);
  if (!message) return;
  known_ = true;
  const auto fields = message->fields();
  std::size_t at = 0;
  for (const auto* f : custom::wire(fields)) {
    const std::size_t element = dialect::size(f->kind);
    const std::size_t count = f->length ? *f->length : 1;
    slots_.push_back(Slot{f->name, at, element, count});
    at += element * count;
  }
  bytes_.assign(at, 0);
}

std::ptrdiff_t Payload::place(std::string_view name, std::size_t size, std::size_t index) const {
  for (const auto& s : slots_)
    if (s.name == name) {
      if (size != s.element || index >= s.count) return -1;
      return static_cast<std::ptrdiff_t>(s.at + index * s.element);
    }
  return -1;
}

std::vector<std::uint8_t> frame(Header header, const Payload& payload) {
  const auto extra = decode::builtin_crc_extra(payload.id());
  if (!payload.known() || !extra) return {};
  std::size_t length = payload.bytes().size();
  while (length > 1 && payload.bytes()[length - 1] == 0) --length;
  const std::uint32_t id = payload.id();
  std::vector<std::uint8_t> f = {0xFD,
                                 static_cast<std::uint8_t>(length),
                                 0,
                                 0,
                                 header.sequence,
                                 header.system,
                                 header.component,
                                 static_cast<std::uint8_t>(id),
                                 static_cast<std::uint8_t>(id >> 8),
                                 static_cast<std::uint8_t>(id >> 16)};
  f.insert(f.end(), payload.bytes().begin(), payload.bytes().begin() + static_cast<std::ptrdiff_t>(length));
  std::uint16_t c = crc::accumulate(crc::start, std::span<const std::uint8_t>(f).subspan(1));
  c = crc::accumulate(c, *extra);
  f.push_back(static_cast<std::uint8_t>(c));
  f.push_back(static_cast<std::uint8_t>(c >> 8));
  return f;
}

}  // namespace tesmir_mavlink::frame_builder
