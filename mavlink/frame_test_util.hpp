#pragma once
// Test helpers: payloads filled field by field by name, and MAVLink 1/2
// frames around them, built independently of the decoder under test.

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mavlink/crc.hpp"
#include "mavlink/custom.hpp"
#include "mavlink/dialect.hpp"
#include "mavlink/generated/definitions.hpp"

namespace tesmir_mavlink::testing {

inline const definitions::MessageDef& def(std::uint32_t id) {
  for (const auto& m : definitions::messages())
    if (m.id == id) return m;
  throw std::runtime_error("no message " + std::to_string(id));
}

// A full-length payload of a built-in message, set field by field.
class PayloadBuilder {
 public:
  explicit PayloadBuilder(std::uint32_t id) : id_(id) {
    const auto* m = dialect::find(id);
    if (!m) throw std::runtime_error("no message " + std::to_string(id));
    fields_ = m->fields();
    std::size_t at = 0;
    for (const auto* f : custom::wire(fields_)) {
      const std::size_t n = dialect::size(f->kind) * (f->length ? *f->length : 1);
      slots_.push_back({f->name, at, n, f->extension});
      at += n;
      if (!f->extension) base_ = at;
    }
    bytes_.assign(at, 0);
  }
  // Sets a scalar (or element `index` of an array) from the value's bytes.
  template <class T>
  PayloadBuilder& set(std::string_view name, T value, std::size_t index = 0) {
    const auto& s = slot(name);
    if ((index + 1) * sizeof(T) > s.size) throw std::runtime_error("field too small: " + std::string(name));
    std::memcpy(bytes_.data() + s.at + index * sizeof(T), &value, sizeof(T));
    return *this;
  }
  PayloadBuilder& text(std::string_view name, std::string_view value) {
    const auto& s = slot(name);
    std::memcpy(bytes_.data() + s.at, value.data(), std::min(value.size(), s.size));
    return *this;
  }
  std::size_t offset(std::string_view name) const { return slot(name).at; }
  std::vector<std::uint8_t> bytes() const { return bytes_; }
  std::vector<std::uint8_t> base() const { return {bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(base_)}; }
  std::uint32_t id() const { return id_; }

 private:
  struct Slot {
    std::string name;
    std::size_t at, size;
    bool extension;
  };
  const Slot& slot(std::string_view name) const {
    for (const auto& s : slots_)
      if (s.name == name) return s;
    throw std::runtime_error("no field " + std::string(name));
  }
  std::uint32_t id_;
  std::vector<dialect::Field> fields_;
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> bytes_;
  std::size_t base_ = 0;
};

struct FrameSpec {
  std::uint8_t version = 2;
  std::uint8_t sequence = 7;
  std::uint8_t system = 1;
  std::uint8_t component = 1;
  bool sign = false;
  bool trim = true;  // MAVLink 2: cut trailing zero bytes of the payload
};

// A frame with the given CRC_EXTRA (the built-in one when absent).
inline std::vector<std::uint8_t> frame(std::uint32_t id, std::vector<std::uint8_t> payload, FrameSpec spec = {},
                                       int crc_extra = -1) {
  const std::uint8_t extra = crc_extra >= 0 ? static_cast<std::uint8_t>(crc_extra) : def(id).crc_extra;
  std::vector<std::uint8_t> f;
  if (spec.version == 1) {
    f = {0xFE, static_cast<std::uint8_t>(payload.size()), spec.sequence, spec.system, spec.component,
         static_cast<std::uint8_t>(id)};
  } else {
    if (spec.trim)
      while (payload.size() > 1 && payload.back() == 0) payload.pop_back();
    f = {0xFD,
         static_cast<std::uint8_t>(payload.size()),
         static_cast<std::uint8_t>(spec.sign ? 1 : 0),
         0,
         spec.sequence,
         spec.system,
         spec.component,
         static_cast<std::uint8_t>(id),
         static_cast<std::uint8_t>(id >> 8),
         static_cast<std::uint8_t>(id >> 16)};
  }
  for (const std::uint8_t b : payload) f.push_back(b);  // a range insert here trips a false g++ 12 bounds warning
  std::uint16_t c = crc::accumulate(crc::start, std::span<const std::uint8_t>(f).subspan(1));
  c = crc::accumulate(c, extra);
  f.push_back(static_cast<std::uint8_t>(c));
  f.push_back(static_cast<std::uint8_t>(c >> 8));
  if (spec.version == 2 && spec.sign)
    for (int i = 0; i < 13; ++i) f.push_back(static_cast<std::uint8_t>(0xA0 + i));
  return f;
}

inline std::vector<std::uint8_t> frame(const PayloadBuilder& p, FrameSpec spec = {}) {
  return frame(p.id(), spec.version == 1 ? p.base() : p.bytes(), spec);
}

}  // namespace tesmir_mavlink::testing
