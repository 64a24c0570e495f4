#include "mavlink/decode.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mavlink/crc.hpp"
#include "mavlink/custom.hpp"
#include "mavlink/field_kind.hpp"
#include "mavlink/generated/definitions.hpp"

namespace tesmir_mavlink::decode {

static_assert(std::endian::native == std::endian::little, "payload reads assume a little-endian host");

namespace {

using definitions::FieldDef;
using definitions::MessageDef;

// What the frame check and the decoder need of a built-in message.
struct Known {
  std::uint32_t id = 0;
  std::uint8_t crc_extra = 0;
  std::uint16_t base_length = 0;  // payload bytes of the base fields (a MAVLink 1 payload)
  std::uint16_t full_length = 0;  // with the extension fields
  const MessageDef* def = nullptr;
};

std::size_t field_bytes(const FieldDef& f) { return dialect::size(f.kind) * std::max<std::size_t>(f.length, 1); }

// The fields in MAVLink wire order.
std::vector<const FieldDef*> wire_order(const MessageDef& m) {
  std::vector<const FieldDef*> order;
  for (const auto& f : m.fields)
    if (!f.extension) order.push_back(&f);
  std::stable_sort(order.begin(), order.end(),
                   [](const FieldDef* a, const FieldDef* b) { return dialect::size(a->kind) > dialect::size(b->kind); });
  for (const auto& f : m.fields)
    if (f.extension) order.push_back(&f);
  return order;
}

struct KnownTable {
  std::vector<Known> sorted;             // ascending id
  std::array<std::int16_t, 1024> low{};  // index into `sorted` for ids below 1024, -1 when not built in
};

const KnownTable& known_table() {
  static const KnownTable table = [] {
    KnownTable t;
    t.low.fill(-1);
    for (const MessageDef& m : definitions::messages()) {
      Known k{m.id, m.crc_extra, 0, 0, &m};
      for (const auto& f : m.fields) {
        const auto n = static_cast<std::uint16_t>(field_bytes(f));
        if (!f.extension) k.base_length = static_cast<std::uint16_t>(k.base_length + n);
        k.full_length = static_cast<std::uint16_t>(k.full_length + n);
      }
      t.sorted.push_back(k);
    }
    std::sort(t.sorted.begin(), t.sorted.end(), [](const Known& a, const Known& b) { return a.id < b.id; });
    for (std::size_t i = 0; i < t.sorted.size(); ++i)
      if (t.sorted[i].id < t.low.size()) t.low[t.sorted[i].id] = static_cast<std::int16_t>(i);
    return t;
  }();
  return table;
}

const Known* find_known(std::uint32_t id) {
  const KnownTable& t = known_table();
  if (id < t.low.size()) {
    const std::int16_t i = t.low[id];
    return i < 0 ? nullptr : &t.sorted[static_cast<std::size_t>(i)];
  }
  const auto it = std::lower_bound(t.sorted.begin(), t.sorted.end(), id,
                                   [](const Known& k, std::uint32_t v) { return k.id < v; });
  return it != t.sorted.end() && it->id == id ? &*it : nullptr;
}

// Wire offsets of named fields of a built-in message, computed once per call
// site. A name the table lacks is a programming error, found by the tests
// that decode every built-in message.
template <std::size_t N>
std::array<std::uint16_t, N> offsets(std::uint32_t id, const char* const (&names)[N]) {
  const Known* k = find_known(id);
  if (!k) {
    std::fprintf(stderr, "tesmir: message %u is not in the built-in table\n", static_cast<unsigned>(id));
    std::abort();
  }
  const auto order = wire_order(*k->def);
  std::array<std::uint16_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t at = 0;
    bool found = false;
    for (const FieldDef* f : order) {
      if (f->name == names[i]) {
        found = true;
        break;
      }
      at += field_bytes(*f);
    }
    if (!found) {
      std::fprintf(stderr, "tesmir: message %u has no field %s\n", static_cast<unsigned>(id), names[i]);
      std::abort();
    }
    out[i] = static_cast<std::uint16_t>(at);
  }
  return out;
}

// A payload copied into a zeroed buffer, so that a MAVLink 2 payload cut
// short (trailing zeros removed) reads as zero-filled.
struct Payload {
  std::array<std::uint8_t, 256 + 8> b{};
  std::size_t size = 0;  // bytes that were carried

  template <class T>
  T get(std::size_t at) const {
    T v;
    std::memcpy(&v, b.data() + at, sizeof(T));
    return v;
  }
  std::uint8_t u8(std::size_t at) const { return b[at]; }
  std::int8_t i8(std::size_t at) const { return static_cast<std::int8_t>(b[at]); }
  std::uint16_t u16(std::size_t at) const { return get<std::uint16_t>(at); }
  std::int16_t i16(std::size_t at) const { return get<std::int16_t>(at); }
  std::uint32_t u32(std::size_t at) const { return get<std::uint32_t>(at); }
  std::int32_t i32(std::size_t at) const { return get<std::int32_t>(at); }
  std::uint64_t u64(std::size_t at) const { return get<std::uint64_t>(at); }
  std::int64_t i64(std::size_t at) const { return get<std::int64_t>(at); }
  float f32(std::size_t at) const { return get<float>(at); }
  std::span<const std::uint8_t> bytes(std::size_t at, std::size_t n) const { return {b.data() + at, n}; }
  template <class T, std::size_t N>
  std::array<T, N> array(std::size_t at) const {
    std::array<T, N> a;
    std::memcpy(a.data(), b.data() + at, sizeof(T) * N);
    return a;
  }
};

// "FIXED_WING" -> "FixedWing".
std::string upper_camel(std::string_view entry) {
  std::string out;
  bool start = true;
  for (char c : entry) {
    if (c == '_') {
      start = true;
      continue;
    }
    if (start) {
      out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
      start = false;
    } else {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
  }
  return out;
}

const definitions::EnumDef* find_enum(std::string_view name) {
  const auto all = definitions::enums();
  const auto it = std::lower_bound(all.begin(), all.end(), name,
                                   [](const definitions::EnumDef& e, std::string_view n) { return e.name < n; });
  return it != all.end() && it->name == name ? &*it : nullptr;
}

// The names of an 8-bit enumeration's values, in upper camel case. A value
// the dialect does not list is named by its number, so that a newer sender's
// heartbeat is still heard.
struct EnumNames {
  std::array<std::string, 256> names;
  explicit EnumNames(std::string_view enum_name) {
    for (unsigned v = 0; v < 256; ++v) names[v] = std::to_string(v);
    if (const auto* e = find_enum(enum_name))
      for (const auto& entry : e->entries)
        if (entry.value < 256) names[entry.value] = upper_camel(entry.name);
  }
};

std::uint32_t mode_property_bits() {
  static const std::uint32_t bits = [] {
    std::uint32_t b = 0;
    if (const auto* e = find_enum("MavModeProperty"))
      for (const auto& entry : e->entries) b |= static_cast<std::uint32_t>(entry.value);
    return b;
  }();
  return bits;
}

std::optional<bool> health_bit(std::uint32_t bit, bool reported, std::uint32_t health) {
  if (!reported) return std::nullopt;
  return (health & bit) != 0;
}

std::string char_text(const Payload& p, std::size_t at, std::size_t n) { return text(p.bytes(at, n)); }

template <std::size_t N>
std::array<std::uint16_t, N> u16s(const Payload& p, const std::array<std::uint16_t, N>& o) {
  std::array<std::uint16_t, N> a{};
  for (std::size_t i = 0; i < N; ++i) a[i] = p.u16(o[i]);
  return a;
}

// MISSION_ITEM_INT at its wire offsets, whatever its command or frame.
MissionItemInt mission_item_raw(const Payload& p) {
  MissionItemInt m;
  m.param1 = p.f32(0);
  m.param2 = p.f32(4);
  m.param3 = p.f32(8);
  m.param4 = p.f32(12);
  m.x = p.i32(16);
  m.y = p.i32(20);
  m.z = p.f32(24);
  m.seq = p.u16(28);
  m.command = p.u16(30);
  m.frame = p.u8(34);
  m.current = p.u8(35) != 0;
  m.autocontinue = p.u8(36) != 0;
  m.mission_type = p.u8(37);
  return m;
}

std::optional<Message> from_tracking(const std::optional<camera_tracking::Tracking>& t) {
  if (!t) return std::nullopt;
  return std::visit([](const auto& v) { return Message{v}; }, *t);
}

std::string id16(const Payload& p, std::size_t at) { return param_name(p.bytes(at, 16)); }

std::optional<camera_params::Said> param_ext(const Payload& p, std::uint32_t id) {
  static const auto v = offsets(322, {"param_id", "param_value", "param_type", "param_count", "param_index"});
  static const auto a = offsets(324, {"param_id", "param_value", "param_type", "param_result"});
  const std::array<std::uint16_t, 3> o = id == 322 ? std::array{v[0], v[1], v[2]} : std::array{a[0], a[1], a[2]};
  auto value = camera_params::Value::read(p.u8(o[2]), p.bytes(o[1], 128));
  if (!value) return std::nullopt;
  camera_params::Said s{id16(p, o[0]), std::move(*value), 0, 0, 0};
  if (id == 322) {
    s.param_count = p.u16(v[3]);
    s.param_index = p.u16(v[4]);
  } else {
    s.param_result = p.u8(a[3]);
  }
  return s;
}

constexpr const char* chan_names[] = {"chan1_raw",  "chan2_raw",  "chan3_raw",  "chan4_raw",  "chan5_raw",
                                      "chan6_raw",  "chan7_raw",  "chan8_raw",  "chan9_raw",  "chan10_raw",
                                      "chan11_raw", "chan12_raw", "chan13_raw", "chan14_raw", "chan15_raw",
                                      "chan16_raw", "chan17_raw", "chan18_raw"};
constexpr const char* servo_names[] = {"servo1_raw",  "servo2_raw",  "servo3_raw",  "servo4_raw",
                                       "servo5_raw",  "servo6_raw",  "servo7_raw",  "servo8_raw",
                                       "servo9_raw",  "servo10_raw", "servo11_raw", "servo12_raw",
                                       "servo13_raw", "servo14_raw", "servo15_raw", "servo16_raw"};

// The dedicated variant of a message read from its payload; `Other` when the
// message has none or its rule rejects it. Absent only for an extended
// parameter whose value cannot be read for its type.
std::optional<Message> variant(std::uint32_t id, const Payload& p, std::uint8_t version) {
  switch (id) {
    case 0: {
      static const auto o = offsets(0, {"type", "autopilot", "system_status", "custom_mode", "base_mode"});
      static const EnumNames types("MavType"), autopilots("MavAutopilot"), states("MavState");
      return Heartbeat{types.names[p.u8(o[0])], autopilots.names[p.u8(o[1])], states.names[p.u8(o[2])], p.u32(o[3]),
                       p.u8(o[4])};
    }
    case 1: {
      static const auto o = offsets(1, {"onboard_control_sensors_present", "onboard_control_sensors_enabled",
                                        "onboard_control_sensors_health", "voltage_battery", "current_battery",
                                        "battery_remaining"});
      const std::uint32_t present = p.u32(o[0]), enabled = p.u32(o[1]), health = p.u32(o[2]);
      constexpr std::uint32_t prearm = 1u << 28, rc = 1u << 16, battery = 1u << 25;
      return SysStatus{p.u16(o[3]),
                       p.i16(o[4]),
                       p.i8(o[5]),
                       health_bit(prearm, (enabled & prearm) != 0, health),
                       health_bit(rc, (present & rc) != 0, health),
                       health_bit(battery, (present & battery) != 0 && (enabled & battery) != 0, health)};
    }
    case 20: {
      static const auto o = offsets(20, {"param_id", "param_index"});
      return ParamRequestRead{id16(p, o[0]), p.i16(o[1])};
    }
    case 21: return ParamRequestList{};
    case 22: {
      static const auto o = offsets(22, {"param_id", "param_value", "param_type", "param_count", "param_index"});
      return ParamValue{id16(p, o[0]), p.f32(o[1]), p.u8(o[2]), p.u16(o[3]), p.u16(o[4])};
    }
    case 23: {
      static const auto o = offsets(23, {"param_id", "param_value", "param_type", "target_system"});
      return ParamSet{id16(p, o[0]), p.f32(o[1]), p.u8(o[2]), p.u8(o[3])};
    }
    case 24: {
      static const auto o = offsets(24, {"lat", "lon", "alt", "alt_ellipsoid", "h_acc", "v_acc", "eph", "epv", "vel",
                                         "cog", "fix_type", "satellites_visible"});
      return GpsRaw{p.i32(o[0]), p.i32(o[1]), p.i32(o[2]), p.i32(o[3]), p.u32(o[4]),  p.u32(o[5]),
                    p.u16(o[6]), p.u16(o[7]), p.u16(o[8]), p.u16(o[9]), p.u8(o[10]), p.u8(o[11])};
    }
    case 30: {
      static const auto o =
          offsets(30, {"time_boot_ms", "roll", "pitch", "yaw", "rollspeed", "pitchspeed", "yawspeed"});
      return Attitude{p.u32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.f32(o[4]), p.f32(o[5]), p.f32(o[6])};
    }
    case 31: {
      static const auto o = offsets(31, {"time_boot_ms", "q1", "q2", "q3", "q4", "rollspeed", "pitchspeed",
                                         "yawspeed", "repr_offset_q"});
      return AttitudeQuaternion{p.u32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]),          p.f32(o[4]),
                                p.f32(o[5]), p.f32(o[6]), p.f32(o[7]), p.array<float, 4>(o[8])};
    }
    case 33: {
      static const auto o =
          offsets(33, {"time_boot_ms", "lat", "lon", "alt", "relative_alt", "vx", "vy", "vz", "hdg"});
      return GlobalPosition{p.u32(o[0]), p.i32(o[1]), p.i32(o[2]), p.i32(o[3]), p.i32(o[4]),
                            p.i16(o[5]), p.i16(o[6]), p.i16(o[7]), p.u16(o[8])};
    }
    case 36: {
      static const auto o = offsets(36, {"time_usec", "port"});
      static const auto s = offsets(36, servo_names);
      if (p.u8(o[1]) != 0) return Other{id};
      return ServoOutput{p.u32(o[0]), u16s(p, s)};
    }
    case 40:
    case 51: {
      static const auto a = offsets(40, {"seq", "mission_type"});
      static const auto b = offsets(51, {"seq", "mission_type"});
      const auto& o = id == 40 ? a : b;
      return MissionRequest{p.u16(o[0]), p.u8(o[1])};
    }
    case 42: {
      static const auto o = offsets(42, {"seq", "total", "mission_state", "mission_mode", "mission_id", "fence_id",
                                         "rally_points_id"});
      return MissionCurrent{p.u16(o[0]), p.u16(o[1]), p.u8(o[2]), p.u8(o[3]), p.u32(o[4]), p.u32(o[5]), p.u32(o[6])};
    }
    case 43: {
      static const auto o = offsets(43, {"mission_type"});
      return MissionRequestList{p.u8(o[0])};
    }
    case 44: {
      static const auto o = offsets(44, {"count", "mission_type"});
      return MissionCount{p.u16(o[0]), p.u8(o[1])};
    }
    case 46: {
      static const auto o = offsets(46, {"seq"});
      return MissionItemReached{p.u16(o[0])};
    }
    case 47: {
      static const auto o = offsets(47, {"type", "mission_type"});
      return MissionAck{p.u8(o[0]), p.u8(o[1])};
    }
    case 49: {
      static const auto o = offsets(49, {"latitude", "longitude", "altitude"});
      return GpsOrigin{p.i32(o[0]), p.i32(o[1]), p.i32(o[2])};
    }
    case 62: {
      static const auto o = offsets(62, {"xtrack_error", "wp_dist"});
      return NavControllerOutput{p.f32(o[0]), p.u16(o[1])};
    }
    case 65: {
      static const auto o = offsets(65, {"chancount", "rssi"});
      static const auto c = offsets(65, chan_names);
      return RcChannels{u16s(p, c), p.u8(o[0]), p.u8(o[1])};
    }
    case 69: {
      static const auto o = offsets(69, {"x", "y", "z", "r", "buttons", "buttons2", "target"});
      return ManualControl{p.i16(o[0]), p.i16(o[1]), p.i16(o[2]), p.i16(o[3]), p.u16(o[4]), p.u16(o[5]), p.u8(o[6])};
    }
    case 70: {
      static const auto o = offsets(70, {"target_system"});
      static const auto c = offsets(70, chan_names);
      return RcOverride{u16s(p, c), p.u8(o[0])};
    }
    case 73: {
      static const auto check = offsets(73, {"param1", "seq", "command", "target_system", "frame", "mission_type"});
      (void)check;  // the raw reader's fixed offsets are those of the table
      return MissionItem{mission_item_raw(p)};
    }
    case 74: {
      static const auto o = offsets(74, {"airspeed", "groundspeed", "climb", "heading", "throttle"});
      return VfrHud{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.i16(o[3]), p.u16(o[4])};
    }
    case 75: {
      static const auto o = offsets(75, {"param1", "param2", "param3", "param4", "x", "y", "z", "command",
                                         "target_system", "target_component"});
      return CommandInt{{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3])},
                        p.i32(o[4]),
                        p.i32(o[5]),
                        p.f32(o[6]),
                        p.u16(o[7]),
                        p.u8(o[8]),
                        p.u8(o[9])};
    }
    case 76: {
      static const auto o = offsets(76, {"param1", "param2", "param3", "param4", "param5", "param6", "param7",
                                         "command", "target_system"});
      return CommandLong{{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.f32(o[4]), p.f32(o[5]), p.f32(o[6])},
                         p.u16(o[7]),
                         p.u8(o[8])};
    }
    case 77: return CommandAck{p.u16(0), p.u8(2), p.u8(8), p.u8(9)};
    case 83: {
      static const auto o =
          offsets(83, {"time_boot_ms", "body_roll_rate", "body_pitch_rate", "body_yaw_rate", "type_mask"});
      return AttitudeTarget{p.u32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.u8(o[4])};
    }
    case 87: {
      static const auto o = offsets(87, {"lat_int", "lon_int", "alt", "type_mask", "coordinate_frame"});
      return PositionTarget{p.i32(o[0]), p.i32(o[1]), p.f32(o[2]), p.u16(o[3]), p.u8(o[4])};
    }
    case 109: {
      static const auto o = offsets(109, {"rssi", "remrssi", "txbuf", "noise", "remnoise", "rxerrors", "fixed"});
      return RadioStatus{p.u8(o[0]), p.u8(o[1]), p.u8(o[2]), p.u8(o[3]), p.u8(o[4]), p.u16(o[5]), p.u16(o[6])};
    }
    case 110: {
      static const auto o = offsets(110, {"target_system", "target_component", "payload"});
      const auto bytes = p.bytes(o[2], 251);
      return FileTransfer{p.u8(o[0]), p.u8(o[1]), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    }
    case 111: {
      static const auto o = offsets(111, {"tc1", "ts1", "target_system", "target_component"});
      return Timesync{p.i64(o[0]), p.i64(o[1]), p.u8(o[2]), p.u8(o[3])};
    }
    case 132: {
      static const auto o =
          offsets(132, {"min_distance", "max_distance", "current_distance", "orientation", "signal_quality"});
      return DistanceSensor{p.u16(o[0]), p.u16(o[1]), p.u16(o[2]), p.u8(o[3]), p.u8(o[4])};
    }
    case 133: {
      static const auto o = offsets(133, {"lat", "lon", "grid_spacing", "mask"});
      return TerrainRequest{p.i32(o[0]), p.i32(o[1]), p.u16(o[2]), p.u64(o[3])};
    }
    case 134: {
      static const auto o = offsets(134, {"lat", "lon", "grid_spacing", "data", "gridbit"});
      return TerrainData{p.i32(o[0]), p.i32(o[1]), p.u16(o[2]), p.array<std::int16_t, 16>(o[3]), p.u8(o[4])};
    }
    case 135: {
      static const auto o = offsets(135, {"lat", "lon"});
      return TerrainCheck{p.i32(o[0]), p.i32(o[1])};
    }
    case 136: {
      static const auto o =
          offsets(136, {"lat", "lon", "spacing", "terrain_height", "current_height", "pending", "loaded"});
      return TerrainReport{p.i32(o[0]), p.i32(o[1]), p.u16(o[2]), p.f32(o[3]), p.f32(o[4]), p.u16(o[5]), p.u16(o[6])};
    }
    case 137: {
      static const auto o = offsets(137, {"temperature"});
      return Pressure2{p.i16(o[0])};
    }
    case 147: {
      static const auto o = offsets(147, {"id", "temperature", "voltages", "voltages_ext", "current_consumed",
                                          "fault_bitmask", "charge_state"});
      return BatteryStatus{p.u8(o[0]),  p.i16(o[1]), p.array<std::uint16_t, 10>(o[2]), p.array<std::uint16_t, 4>(o[3]),
                           p.i32(o[4]), p.u32(o[5]), p.u8(o[6]),                      version == 2};
    }
    case 148: {
      static const auto o = offsets(148, {"flight_sw_version", "flight_custom_version", "uid", "uid2"});
      return AutopilotVersion{p.u32(o[0]), p.array<std::uint8_t, 8>(o[1]), p.u64(o[2]), p.array<std::uint8_t, 18>(o[3])};
    }
    case 158: {
      static const auto o = offsets(158, {"pointing_a", "pointing_c"});
      return MountStatus{p.i32(o[0]), p.i32(o[1])};
    }
    case 162: {
      static const auto o = offsets(162, {"breach_status", "breach_count"});
      return FenceStatus{p.u8(o[0]) != 0, p.u16(o[1])};
    }
    case 168: {
      static const auto o = offsets(168, {"direction", "speed", "speed_z"});
      return Wind{p.f32(o[0]), p.f32(o[1]), p.f32(o[2])};
    }
    case 173: {
      static const auto o = offsets(173, {"distance"});
      return Rangefinder{p.f32(o[0])};
    }
    case 174: {
      static const auto o = offsets(174, {"ratio"});
      return AirspeedCalibration{p.f32(o[0])};
    }
    case 191: {
      static const auto o = offsets(191, {"compass_id", "cal_mask", "cal_status", "attempt", "completion_pct",
                                          "completion_mask", "direction_x", "direction_y", "direction_z"});
      return MagCalProgress{p.u8(o[0]), p.u8(o[1]), p.u8(o[2]), p.u8(o[3]), p.u8(o[4]), p.array<std::uint8_t, 10>(o[5]),
                            p.f32(o[6]), p.f32(o[7]), p.f32(o[8])};
    }
    case 192: {
      static const auto o = offsets(
          192, {"fitness", "ofs_x", "ofs_y", "ofs_z", "compass_id", "cal_mask", "cal_status", "autosaved"});
      return MagCalReport{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]),
                          p.u8(o[4]),  p.u8(o[5]),  p.u8(o[6]),  p.u8(o[7]) != 0};
    }
    case 193: {
      static const auto o = offsets(193, {"flags", "velocity_variance", "pos_horiz_variance", "pos_vert_variance",
                                          "compass_variance", "terrain_alt_variance"});
      return EkfStatus{p.u16(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.f32(o[4]), p.f32(o[5])};
    }
    case 194: {
      static const auto o = offsets(194, {"desired", "achieved", "FF", "P", "I", "D", "axis"});
      return PidTuning{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.f32(o[4]), p.f32(o[5]), p.u8(o[6])};
    }
    case 230: {
      static const auto o =
          offsets(230, {"vel_ratio", "pos_horiz_ratio", "pos_vert_ratio", "mag_ratio", "hagl_ratio", "flags"});
      const std::uint16_t raw = p.u16(o[5]);
      const auto flags = static_cast<std::uint16_t>((raw & 0x03FF) | ((raw & 0x0400) ? 0x8000 : 0));
      return EstimatorStatus{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.f32(o[4]), flags};
    }
    case 231: {
      static const auto o = offsets(231, {"wind_x", "wind_y", "wind_z"});
      const float x = p.f32(o[0]), y = p.f32(o[1]);
      if (!std::isfinite(x) || !std::isfinite(y)) return Other{id};
      return Wind{std::atan2(-y, -x) * 57.29578f, std::hypot(x, y), p.f32(o[2])};
    }
    case 241: {
      static const auto o =
          offsets(241, {"vibration_x", "vibration_y", "vibration_z", "clipping_0", "clipping_1", "clipping_2"});
      return Vibration{p.f32(o[0]), p.f32(o[1]), p.f32(o[2]), p.u32(o[3]), p.u32(o[4]), p.u32(o[5])};
    }
    case 242: {
      static const auto o = offsets(242, {"latitude", "longitude", "altitude"});
      return HomePosition{p.i32(o[0]), p.i32(o[1]), p.i32(o[2])};
    }
    case 245: {
      static const auto o = offsets(245, {"vtol_state", "landed_state"});
      return ExtendedSysState{p.u8(o[0]), p.u8(o[1])};
    }
    case 246: {
      static const auto o =
          offsets(246, {"ICAO_address", "lat", "lon", "altitude", "heading", "hor_velocity", "ver_velocity",
                        "callsign", "altitude_type", "emitter_type", "tslc", "flags", "squawk"});
      return AdsbVehicle{p.u32(o[0]), p.i32(o[1]),  p.i32(o[2]),           p.i32(o[3]), p.u16(o[4]),
                         p.u16(o[5]), p.i16(o[6]),  char_text(p, o[7], 9), p.u8(o[8]),  p.u8(o[9]),
                         p.u8(o[10]), p.u16(o[11]), p.u16(o[12])};
    }
    case 253: {
      static const auto o = offsets(253, {"severity", "text", "id", "chunk_seq"});
      const auto bytes = p.bytes(o[1], 50);
      const bool unterminated = std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) == bytes.end();
      return StatusText{p.u8(o[0]), text(bytes), unterminated, p.u16(o[2]), p.u8(o[3])};
    }
    case 259: {
      static const auto o = offsets(259, {"vendor_name", "model_name", "cam_definition_uri", "firmware_version",
                                          "focal_length", "sensor_size_h", "sensor_size_v", "resolution_h",
                                          "resolution_v", "lens_id", "flags", "cam_definition_version",
                                          "gimbal_device_id", "camera_device_id"});
      camera::Information info;
      info.vendor = char_text(p, o[0], 32);
      info.model = char_text(p, o[1], 32);
      info.definition_uri = char_text(p, o[2], 140);
      info.firmware_version = p.u32(o[3]);
      if (const float f = p.f32(o[4]); std::isfinite(f) && f > 0) info.focal_length = f;
      const float h = p.f32(o[5]), v = p.f32(o[6]);
      if (std::isfinite(h) && h > 0 && std::isfinite(v) && v > 0) info.sensor_size = std::pair{h, v};
      const std::uint16_t rh = p.u16(o[7]), rv = p.u16(o[8]);
      if (rh != 0 && rv != 0) info.resolution = std::pair{rh, rv};
      info.lens_id = p.u8(o[9]);
      info.flags = p.u32(o[10]);
      info.cam_definition_version = p.u16(o[11]);
      info.gimbal_device_id = p.u8(o[12]);
      info.camera_device_id = p.u8(o[13]);
      return CameraInformation{std::move(info)};
    }
    case 260: {
      static const auto o = offsets(260, {"zoomLevel", "focusLevel", "mode_id", "camera_device_id"});
      return CameraSettings{p.f32(o[0]), p.f32(o[1]), p.u8(o[2]), p.u8(o[3])};
    }
    case 261: {
      static const auto o = offsets(261, {"name", "total_capacity", "used_capacity", "available_capacity",
                                          "storage_id", "storage_count", "status"});
      return StorageInformation{Storage{char_text(p, o[0], 32), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]), p.u8(o[4]),
                                        p.u8(o[5]), p.u8(o[6])}};
    }
    case 262: {
      static const auto o = offsets(262, {"image_interval", "recording_time_ms", "available_capacity", "image_count",
                                          "image_status", "video_status", "camera_device_id"});
      return CaptureStatus{p.f32(o[0]), p.u32(o[1]), p.f32(o[2]), p.i32(o[3]), p.u8(o[4]), p.u8(o[5]), p.u8(o[6])};
    }
    case 263: {
      static const auto o = offsets(263, {"time_utc", "lat", "lon", "alt", "relative_alt", "image_index",
                                          "camera_id", "capture_result", "file_url"});
      return ImageCaptured{Captured{p.u64(o[0]), p.i32(o[1]), p.i32(o[2]), p.i32(o[3]), p.i32(o[4]), p.i32(o[5]),
                                    p.u8(o[6]), p.i8(o[7]) == 1, char_text(p, o[8], 205)}};
    }
    case 269: {
      static const auto o = offsets(269, {"stream_id", "type", "framerate", "resolution_h", "resolution_v", "bitrate",
                                          "rotation", "hfov", "encoding", "camera_device_id", "name", "uri"});
      camera::Stream s;
      s.stream_id = p.u8(o[0]);
      s.type = p.u8(o[1]);
      s.flags = p.u16(8);  // raw, so that bits the dialect does not define survive
      s.framerate = p.f32(o[2]);
      s.resolution_h = p.u16(o[3]);
      s.resolution_v = p.u16(o[4]);
      s.bitrate = p.u32(o[5]);
      s.rotation = p.u16(o[6]);
      s.hfov = p.u16(o[7]);
      s.encoding = p.u8(o[8]);
      s.camera_device_id = p.u8(o[9]);
      s.name = char_text(p, o[10], 32);
      s.uri = char_text(p, o[11], 160);
      return VideoStreamInformation{std::move(s)};
    }
    case 270: {
      static const auto o = offsets(270, {"stream_id", "framerate", "resolution_h", "resolution_v", "bitrate",
                                          "rotation", "hfov", "camera_device_id"});
      return VideoStreamStatus{p.u8(o[0]),  p.u16(8),    p.f32(o[1]), p.u16(o[2]), p.u16(o[3]),
                               p.u32(o[4]), p.u16(o[5]), p.u16(o[6]), p.u8(o[7])};
    }
    case 280: {
      static const auto o = offsets(280, {"cap_flags", "roll_min", "roll_max", "pitch_min", "pitch_max", "yaw_min",
                                          "yaw_max", "gimbal_device_id"});
      return GimbalManagerInformation{p.u32(o[0]), p.f32(o[1]), p.f32(o[2]), p.f32(o[3]),
                                      p.f32(o[4]), p.f32(o[5]), p.f32(o[6]), p.u8(o[7])};
    }
    case 281: {
      static const auto o = offsets(281, {"gimbal_device_id", "primary_control_sysid", "primary_control_compid",
                                          "secondary_control_sysid", "secondary_control_compid"});
      return GimbalManagerStatus{p.u8(o[0]), p.u8(o[1]), p.u8(o[2]), p.u8(o[3]), p.u8(o[4])};
    }
    case 285: {
      static const auto o = offsets(285, {"q", "flags"});
      return GimbalAttitude{p.array<float, 4>(o[0]), p.u16(o[1])};
    }
    case 322: {
      auto s = param_ext(p, id);
      if (!s) return std::nullopt;
      return ParamExtValue{std::move(*s)};
    }
    case 324: {
      auto s = param_ext(p, id);
      if (!s) return std::nullopt;
      return ParamExtAck{std::move(*s)};
    }
    case 390: {
      static const auto o = offsets(390, {"time_usec", "uptime", "cpu_cores", "temperature_board", "temperature_core",
                                          "ram_usage", "ram_total", "storage_usage", "storage_total"});
      computer::StatusFields f;
      f.time_usec = p.u64(o[0]);
      f.uptime = p.u32(o[1]);
      std::memcpy(f.cpu_cores, p.b.data() + o[2], 8);
      f.temperature_board = p.i8(o[3]);
      std::memcpy(f.temperature_core, p.b.data() + o[4], 8);
      f.ram_usage = p.u32(o[5]);
      f.ram_total = p.u32(o[6]);
      std::memcpy(f.storage_usage, p.b.data() + o[7], 16);
      std::memcpy(f.storage_total, p.b.data() + o[8], 16);
      return ComputerStatus{computer::ComputerStatus::from_message(f)};
    }
    case 397: {
      static const auto o = offsets(397, {"uri"});
      return ComponentMetadata{char_text(p, o[0], 100)};
    }
    case 410: {
      // EVENT; reached only when the message table holds it.
      static const auto o = offsets(410, {"id", "sequence", "log_levels", "arguments"});
      return Event{p.u32(o[0]), p.u16(o[1]), p.u8(o[2]), p.array<std::uint8_t, 40>(o[3])};
    }
    case 435: {
      static const auto o =
          offsets(435, {"number_modes", "mode_index", "standard_mode", "custom_mode", "properties", "mode_name"});
      AvailableModesFields f{p.u8(o[0]), p.u8(o[1]), p.u8(o[2]), p.u32(o[3]), p.u32(o[4]), {}};
      f.mode_name = p.array<std::uint8_t, 35>(o[5]);
      return available_modes(f);
    }
    case 437: {
      static const auto o = offsets(437, {"seq"});
      return AvailableModesMonitor{p.u8(o[0])};
    }
    default: return Other{id};
  }
}

std::optional<Pair> mission_target(std::uint32_t id, const Payload& p) {
  switch (id) {
    case 40:
    case 44:
    case 47:
    case 51: {
      static const auto r = offsets(40, {"target_system", "target_component"});
      static const auto c = offsets(44, {"target_system", "target_component"});
      static const auto a = offsets(47, {"target_system", "target_component"});
      static const auto ri = offsets(51, {"target_system", "target_component"});
      const auto& o = id == 40 ? r : id == 44 ? c : id == 47 ? a : ri;
      return Pair{p.u8(o[0]), p.u8(o[1])};
    }
    case 73: return Pair{p.u8(32), p.u8(33)};
    default: return std::nullopt;
  }
}

// X.25 over the header bytes after the start byte and the payload, then CRC_EXTRA.
std::uint16_t frame_crc(std::span<const std::uint8_t> frame, std::size_t header, std::size_t payload_length,
                        std::uint8_t extra) {
  const std::uint16_t c = crc::accumulate(crc::start, frame.subspan(1, header + payload_length - 1));
  return crc::accumulate(c, extra);
}

}  // namespace

std::optional<Frame> read_frame(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  Frame f;
  if (bytes[0] == 0xFE) {
    if (bytes.size() < 8) return std::nullopt;
    const std::size_t n = bytes[1];
    if (bytes.size() < n + 8) return std::nullopt;
    f.version = 1;
    f.sequence = bytes[2];
    f.system_id = bytes[3];
    f.component_id = bytes[4];
    f.message_id = bytes[5];
    f.payload = bytes.subspan(6, n);
    f.checksum = static_cast<std::uint16_t>(bytes[6 + n] | (bytes[7 + n] << 8));
    f.length = n + 8;
    return f;
  }
  if (bytes[0] == 0xFD) {
    if (bytes.size() < 12) return std::nullopt;
    const std::size_t n = bytes[1];
    f.incompat_flags = bytes[2];
    if ((f.incompat_flags & ~0x01) != 0) return std::nullopt;
    f.signed_frame = (f.incompat_flags & 0x01) != 0;
    f.length = n + 12 + (f.signed_frame ? 13 : 0);
    if (bytes.size() < f.length) return std::nullopt;
    f.version = 2;
    f.compat_flags = bytes[3];
    f.sequence = bytes[4];
    f.system_id = bytes[5];
    f.component_id = bytes[6];
    f.message_id = bytes[7] | (std::uint32_t{bytes[8]} << 8) | (std::uint32_t{bytes[9]} << 16);
    f.payload = bytes.subspan(10, n);
    f.checksum = static_cast<std::uint16_t>(bytes[10 + n] | (bytes[11 + n] << 8));
    return f;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> builtin_crc_extra(std::uint32_t id) {
  const Known* k = find_known(id);
  if (!k) return std::nullopt;
  return k->crc_extra;
}

FrameCheck check(std::span<const std::uint8_t> frame) {
  const auto f = read_frame(frame);
  if (!f) return FrameCheck::Invalid;
  const Known* k = find_known(f->message_id);
  if (!k) return custom::checksum_matches(frame) ? FrameCheck::Valid : FrameCheck::UnknownMessage;
  const std::size_t header = f->version == 1 ? 6 : 10;
  if (frame_crc(frame, header, f->payload.size(), k->crc_extra) == f->checksum) return FrameCheck::Valid;
  return custom::checksum_matches(frame) ? FrameCheck::Valid : FrameCheck::Invalid;
}

std::optional<Decoded> decode(std::span<const std::uint8_t> frame) {
  const auto f = read_frame(frame);
  if (!f) return std::nullopt;
  const Known* k = find_known(f->message_id);
  if (!k) return std::nullopt;
  const std::size_t header = f->version == 1 ? 6 : 10;
  if (frame_crc(frame, header, f->payload.size(), k->crc_extra) != f->checksum) return std::nullopt;

  const std::uint32_t id = f->message_id;
  Payload p;
  // A payload longer than the known definition comes from a sender with a
  // newer definition: its extra extension bytes are dropped.
  p.size = std::min<std::size_t>(f->payload.size(), k->full_length);
  std::memcpy(p.b.data(), f->payload.data(), p.size);
  const Pair sender{f->system_id, f->component_id};

  // A MAVLink 1 payload carries the base fields. One that is shorter is
  // refused, and only the messages that must never be lost are read raw;
  // bytes beyond the base fields (some senders append the extension fields
  // to MAVLink 1 frames too) are dropped, so extensions read as zero.
  const bool refused = f->version == 1 && f->payload.size() < k->base_length;
  if (f->version == 1 && p.size > k->base_length) {
    std::fill(p.b.begin() + k->base_length, p.b.begin() + static_cast<std::ptrdiff_t>(p.size), 0);
    p.size = k->base_length;
  }
  if (refused) {
    if (id == 77) return Decoded{CommandAck{p.u16(0), p.u8(2), p.u8(8), p.u8(9)}, std::nullopt, sender};
    if (id == 73) return Decoded{MissionItem{mission_item_raw(p)}, Pair{p.u8(32), p.u8(33)}, sender};
  }
  if (auto tracking = from_tracking(camera_tracking::read(id, std::span(p.b.data(), p.size))))
    return Decoded{std::move(*tracking), std::nullopt, sender};
  if (refused) {
    if (id == 192 && p.u8(42) >= 8 && p.u8(42) <= 10)
      return Decoded{MagCalReport{p.f32(0), p.f32(4), p.f32(8), p.f32(12), p.u8(40), p.u8(41), p.u8(42), p.u8(43) != 0},
                     std::nullopt, sender};
    return Decoded{Other{id}, std::nullopt, sender};
  }
  auto message = variant(id, p, f->version);
  if (!message) return std::nullopt;
  return Decoded{std::move(*message), mission_target(id, p), sender};
}

std::string param_name(std::span<const std::uint8_t> id) { return text(id.first(std::min<std::size_t>(id.size(), 16))); }

std::string text(std::span<const std::uint8_t> bytes) {
  const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return dialect::utf8_lossy(bytes.first(static_cast<std::size_t>(zero - bytes.begin())));
}

AvailableModes available_modes(const AvailableModesFields& f) {
  return AvailableModes{text(f.mode_name), f.custom_mode, f.number_modes, f.mode_index,
                        f.properties & mode_property_bits()};
}

std::optional<std::string> firmware_commit(std::span<const std::uint8_t, 8> bytes) {
  std::string out;
  bool all_zero = true;
  for (const std::uint8_t b : bytes) {
    const bool digit = b >= '0' && b <= '9';
    const bool lower = b >= 'a' && b <= 'f';
    const bool upper = b >= 'A' && b <= 'F';
    if (!digit && !lower && !upper) return std::nullopt;
    if (b != '0') all_zero = false;
    out.push_back(static_cast<char>(upper ? b + 32 : b));
  }
  if (all_zero) return std::nullopt;
  return out;
}

std::optional<std::uint32_t> time_boot_ms(std::span<const std::uint8_t> frame) {
  if (frame.empty()) return std::nullopt;
  std::size_t header = 0;
  std::uint32_t id = 0;
  if (frame[0] == 0xFD) {
    if (frame.size() < 10) return std::nullopt;
    header = 10;
    id = frame[7] | (std::uint32_t{frame[8]} << 8) | (std::uint32_t{frame[9]} << 16);
  } else if (frame[0] == 0xFE) {
    if (frame.size() < 6) return std::nullopt;
    header = 6;
    id = frame[5];
  } else {
    return std::nullopt;
  }
  if (id != 30 && id != 33) return std::nullopt;
  const std::size_t n = frame[1];
  if (frame.size() < header + n) return std::nullopt;
  const bool fast = header == 6 ? n == 28 : n > 0 && frame[header + n - 1] != 0;
  if (fast) {
    if (frame.size() < header + n + 2) return std::nullopt;
    const auto stored = static_cast<std::uint16_t>(frame[header + n] | (frame[header + n + 1] << 8));
    if (frame_crc(frame, header, n, find_known(id)->crc_extra) != stored) return std::nullopt;
    std::uint8_t b[4] = {};
    std::memcpy(b, frame.data() + header, std::min<std::size_t>(n, 4));
    return static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24));
  }
  const auto d = decode(frame);
  if (!d) return std::nullopt;
  if (const auto* a = std::get_if<Attitude>(&d->message)) return a->time_boot_ms;
  if (const auto* g = std::get_if<GlobalPosition>(&d->message)) return g->time_boot_ms;
  return std::nullopt;
}

bool reads(std::uint32_t id) {
  const Known* k = find_known(id);
  if (!k) return false;
  for (const std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{1}}) {
    std::vector<std::uint8_t> frame{0xFD, static_cast<std::uint8_t>(k->full_length), 0, 0, 0, 1, 1,
                                    static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                    static_cast<std::uint8_t>(id >> 16)};
    frame.resize(10 + k->full_length, fill);
    const std::uint16_t c = frame_crc(frame, 10, k->full_length, k->crc_extra);
    frame.push_back(static_cast<std::uint8_t>(c));
    frame.push_back(static_cast<std::uint8_t>(c >> 8));
    const auto d = decode(frame);
    if (d && !std::holds_alternative<Other>(d->message)) return true;
  }
  return false;
}

}  // namespace tesmir_mavlink::decode
