#pragma once
// Camera settings as MAVLink's extended parameters carry them, and the ground
// side of that exchange with every camera the session knows: listings of all
// settings, reads by name, writes waiting for their acknowledgement, re-asks
// and the limits after which a camera counts as silent. Pure and driven by
// the caller's clock; it builds no frame and sends nothing itself.

#include "mavlink/address.hpp"
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tesmir_mavlink::camera_params {

// A setting's value, one alternative per PARAM_EXT type (1 UINT8 ... 11 CUSTOM).
struct Value : std::variant<std::uint8_t, std::int8_t, std::uint16_t, std::int16_t, std::uint32_t, std::int32_t,
                            std::uint64_t, std::int64_t, float, double, std::vector<std::uint8_t>> {
  using Variant = std::variant<std::uint8_t, std::int8_t, std::uint16_t, std::int16_t, std::uint32_t, std::int32_t,
                               std::uint64_t, std::int64_t, float, double, std::vector<std::uint8_t>>;
  using Variant::Variant;

  // The value of a received 128-byte value field for a PARAM_EXT type number;
  // none for a type outside 1..11. Numbers sit little-endian at the start;
  // CUSTOM keeps the bytes without the zero bytes at their end.
  static std::optional<Value> read(std::uint8_t type, std::span<const std::uint8_t> field);
  // The value to send for an operator's number in a setting of kind `type`;
  // none when it does not fit (not whole, out of range, not finite, CUSTOM).
  // Kinds outside 1..11 (a flag is 0) take 0 or 1 and go as UINT8.
  static std::optional<Value> of(std::uint8_t type, double number);
  // The value as a double; none for CUSTOM. A REAL32 gives the double with
  // the same shortest decimal text (0.1f gives 0.1).
  std::optional<double> number() const;
  // The 128-byte value field that carries the value.
  std::array<std::uint8_t, 128> field() const;
  // The PARAM_EXT type number of the value (1..11).
  std::uint8_t type() const { return static_cast<std::uint8_t>(index() + 1); }
  bool operator==(const Value&) const = default;
};

// What a camera said of one setting: PARAM_EXT_VALUE (count and index) or
// PARAM_EXT_ACK (result).
struct Said {
  std::string param_id;
  Value value;
  std::uint16_t param_count = 0;
  std::uint16_t param_index = 0;
  std::uint8_t param_result = 0;
  bool operator==(const Said&) const = default;
};

// A camera: link id, peer, system id and component id. Ordered by link, then
// peer (texts bytewise), then system, then component.
using Camera = ComponentAddress;

// One setting and its value.
struct Setting {
  std::string name;
  Value value;
  bool operator==(const Setting&) const = default;
};

// The requests the exchange asks to be sent to a camera.
namespace request {
struct List {  // PARAM_EXT_REQUEST_LIST
  bool operator==(const List&) const = default;
};
struct Read {  // PARAM_EXT_REQUEST_READ by name
  std::string name;
  bool operator==(const Read&) const = default;
};
struct ReadIndex {  // PARAM_EXT_REQUEST_READ by index
  std::uint16_t index = 0;
  bool operator==(const ReadIndex&) const = default;
};
struct Set {  // PARAM_EXT_SET
  std::string name;
  Value value;
  bool operator==(const Set&) const = default;
};
}  // namespace request

struct Request : std::variant<request::List, request::Read, request::ReadIndex, request::Set> {
  using Variant = std::variant<request::List, request::Read, request::ReadIndex, request::Set>;
  using Variant::Variant;
  bool operator==(const Request&) const = default;
};

// A request and the camera it goes to.
struct Out {
  Camera camera;
  Request request;
  bool operator==(const Out&) const = default;
};

// A listing or a round of reads is over, with a text for the operator when
// something is worth saying (the camera went silent, names were not kept).
struct Ended {
  std::optional<std::string> text;
  bool operator==(const Ended&) const = default;
};

// How a setting write ended.
struct Accepted {
  bool operator==(const Accepted&) const = default;
};
struct NoAnswer {
  bool operator==(const NoAnswer&) const = default;
};
struct Refused {
  std::string text;
  bool operator==(const Refused&) const = default;
};
using WriteOutcome = std::variant<Accepted, NoAnswer, Refused>;

// What the exchange tells the engine.
namespace told {
// Values that arrived and, when one ended, the end of a listing or of reads.
struct Settings {
  Camera camera;
  std::vector<Setting> values;  // in name order
  std::optional<Ended> report;
  bool operator==(const Settings&) const = default;
};
// A write ended; `command` is the operator command that wrote it.
struct Set {
  std::string command;
  std::string name;
  WriteOutcome outcome;
  std::uint8_t sends = 0;
  bool operator==(const Set&) const = default;
};
// The camera works on a write (told once per write).
struct Working {
  std::string command;
  std::string name;
  bool operator==(const Working&) const = default;
};
}  // namespace told

struct Told : std::variant<told::Settings, told::Set, told::Working> {
  using Variant = std::variant<told::Settings, told::Set, told::Working>;
  using Variant::Variant;
  bool operator==(const Told&) const = default;
};

// Most setting names kept per camera.
inline constexpr std::size_t kMostNames = 1024;

// The exchange with one camera.
enum class Listing : std::uint8_t { Idle, Asked, Receiving };

struct Ask {
  std::uint64_t sent_us = 0;
  std::uint8_t sends = 0;
  bool operator==(const Ask&) const = default;
};

struct Write {
  std::string command;
  Value value;
  std::uint64_t sent_us = 0;
  bool working = false;
  std::uint8_t sends = 0;
  bool operator==(const Write&) const = default;
};

struct One {
  Listing listing = Listing::Idle;
  std::uint64_t last_value_us = 0;
  std::uint64_t last_request_us = 0;
  std::set<std::uint16_t> received;
  std::optional<std::uint16_t> count;
  std::size_t received_at_batch = 0;
  std::uint16_t not_kept = 0;
  std::uint8_t list_sends = 0;
  std::uint8_t quiet_batches = 0;
  std::optional<std::string> note;
  std::optional<Ended> report;
  std::map<std::string, Ask> asks;
  std::map<std::string, Write> writes;
  std::set<std::string> names;
  std::map<std::string, Value> values;
  bool operator==(const One&) const = default;
};

// The extended-parameter exchanges with every camera.
class Params {
 public:
  // Starts a listing of every setting: one List.
  std::vector<Out> list(const Camera& camera, std::uint64_t now);
  // Starts reads by name: one Read per name of 1 to 16 ASCII bytes; other
  // names are skipped.
  std::vector<Out> read(const Camera& camera, const std::vector<std::string>& names, std::uint64_t now);
  // Starts a write for `command`; refused while the same setting still waits.
  std::expected<Out, std::string> set(const Camera& camera, std::string command, const std::string& name, Value value,
                                      std::uint64_t now);
  // A PARAM_EXT_VALUE; what it ends is told by `take`.
  void value(const Camera& camera, const Said& said, std::uint64_t now);
  // A PARAM_EXT_ACK.
  std::vector<Told> ack(const Camera& camera, const Said& said, std::uint64_t now);

  struct Ticked {
    std::vector<Out> requests;  // to send again
    std::vector<Told> told;     // writes given up
    bool operator==(const Ticked&) const = default;
  };
  Ticked tick(std::uint64_t now);

  // Values and ends waiting to be told, one Settings per camera, cleared.
  std::vector<Told> take();

  // A listing runs, or a read or write waits for its answer.
  bool waiting() const;

  // Forgets the cameras `matches` selects; every write they still had
  // waiting is told as not answered.
  template <class Pred>
  std::vector<Told> forget(Pred&& matches) {
    std::vector<Told> told;
    for (auto it = cameras_.begin(); it != cameras_.end();) {
      if (!matches(it->first)) {
        ++it;
        continue;
      }
      for (auto& [name, write] : it->second.writes)
        told.emplace_back(told::Set{write.command, name, NoAnswer{}, write.sends});
      it = cameras_.erase(it);
    }
    return told;
  }

  const One* find(const Camera& camera) const;

 private:
  std::map<Camera, One> cameras_;
};

// The note about setting names not kept: none when every name was kept.
std::optional<std::string> not_read(std::string_view summary, std::uint64_t total, std::uint64_t not_kept);

}  // namespace tesmir_mavlink::camera_params
