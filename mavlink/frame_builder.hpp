#pragma once
// MAVLink 2 frames of built-in messages that the ground station or this
// computer as an onboard computer sends: a payload set field by field by
// name in wire order, and the frame around it (unsigned, trailing zero bytes
// of the payload trimmed, CRC with the message's CRC_EXTRA).

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tesmir_mavlink::frame_builder {

struct Header {
  std::uint8_t system = 0;
  std::uint8_t component = 0;
  std::uint8_t sequence = 0;
};

// A zero-filled full-length payload of a built-in message.
class Payload {
 public:
  explicit Payload(std::uint32_t id);

  // Sets a field (or element `index` of an array field) to the value's
  // little-endian bytes. False, and nothing written, when the message has no
  // such field or the value does not fit it.
  template <class T>
  bool set(std::string_view name, T value, std::size_t index = 0) {
    const auto at = place(name, sizeof(T), index);
    if (at < 0) return false;
    std::memcpy(bytes_.data() + at, &value, sizeof(T));
    return true;
  }

  std::uint32_t id() const { return id_; }
  bool known() const { return known_; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  // The byte offset for a value of `size` bytes, or -1.
  std::ptrdiff_t place(std::string_view name, std::size_t size, std::size_t index) const;

  struct Slot {
    std::string name;
    std::size_t at = 0;
    std::size_t element = 0;
    std::size_t count = 0;
  };
  std::uint32_t id_ = 0;
  bool known_ = false;
  std::vector<Slot> slots_;
  std::vector<std::uint8_t> bytes_;
};

// The frame of the payload; empty when the message is not built in.
std::vector<std::uint8_t> frame(Header header, const Payload& payload);

}  // namespace tesmir_mavlink::frame_builder
