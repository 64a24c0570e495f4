#pragma once
// Every MAVLink frame that reaches the system passes through here: `check`
// sorts a candidate frame cut from a stream or datagram, and `decode` turns a
// whole frame into the system's own `Message`, which carries only the fields
// the rest of the system reads, already converted. Every other well-formed
// frame of a built-in message becomes `Other` with its id, so it still counts
// as heard.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "mavlink/camera.hpp"
#include "mavlink/camera_params.hpp"
#include "mavlink/camera_tracking.hpp"
#include "mavlink/computer.hpp"

namespace tesmir_mavlink::decode {

// An owned value behind a pointer, copied deeply, so that a large variant
// keeps `Message` small.
template <class T>
class Box {
 public:
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
  Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  const T& operator*() const { return *p_; }
  T& operator*() { return *p_; }
  const T* operator->() const { return p_.get(); }
  T* operator->() { return p_.get(); }
  bool operator==(const Box& o) const { return *p_ == *o.p_; }

 private:
  std::unique_ptr<T> p_;
};

// The outcome of the frame check.
enum class FrameCheck : std::uint8_t {
  Valid,           // parses, and its checksum is confirmed (built in or by a user dialect)
  Invalid,         // does not parse, or a built-in message whose checksum nothing confirms
  UnknownMessage,  // parses; neither built in nor confirmed by a user dialect
};

struct Heartbeat {
  std::string vehicle_type;   // MAV_TYPE entry in UpperCamel: "Quadrotor", "FixedWing"
  std::string autopilot;      // MAV_AUTOPILOT entry: "Ardupilotmega", "Px4"
  std::string system_status;  // MAV_STATE entry: "Active", "Standby"
  std::uint32_t custom_mode = 0;
  std::uint8_t base_mode = 0;
  bool operator==(const Heartbeat&) const = default;
};

struct SysStatus {
  std::uint16_t voltage_battery = 0;  // mV
  std::int16_t current_battery = 0;   // cA
  std::int8_t battery_remaining = 0;  // %
  // Health: true healthy, false failing, absent not reported.
  std::optional<bool> prearm;
  std::optional<bool> rc_receiver;
  std::optional<bool> battery;
  bool operator==(const SysStatus&) const = default;
};

struct Attitude {
  std::uint32_t time_boot_ms = 0;
  float roll = 0, pitch = 0, yaw = 0, rollspeed = 0, pitchspeed = 0, yawspeed = 0;
  bool operator==(const Attitude&) const = default;
};

struct AttitudeQuaternion {
  std::uint32_t time_boot_ms = 0;
  float q1 = 0, q2 = 0, q3 = 0, q4 = 0, rollspeed = 0, pitchspeed = 0, yawspeed = 0;
  std::array<float, 4> repr_offset_q{};
  bool operator==(const AttitudeQuaternion&) const = default;
};

struct AttitudeTarget {
  std::uint32_t time_boot_ms = 0;
  float body_roll_rate = 0, body_pitch_rate = 0, body_yaw_rate = 0;
  std::uint8_t type_mask = 0;
  bool operator==(const AttitudeTarget&) const = default;
};

struct GlobalPosition {
  std::uint32_t time_boot_ms = 0;
  std::int32_t lat = 0, lon = 0, alt = 0, relative_alt = 0;
  std::int16_t vx = 0, vy = 0, vz = 0;
  std::uint16_t hdg = 0;
  bool operator==(const GlobalPosition&) const = default;
};

struct GpsRaw {
  std::int32_t lat = 0, lon = 0, alt = 0, alt_ellipsoid = 0;
  std::uint32_t h_acc = 0, v_acc = 0;
  std::uint16_t eph = 0, epv = 0, vel = 0, cog = 0;
  std::uint8_t fix_type = 0, satellites_visible = 0;
  bool operator==(const GpsRaw&) const = default;
};

struct VfrHud {
  float airspeed = 0, groundspeed = 0, climb = 0;
  std::int16_t heading = 0;
  std::uint16_t throttle = 0;
  bool operator==(const VfrHud&) const = default;
};

struct AutopilotVersion {
  std::uint32_t flight_sw_version = 0;
  std::array<std::uint8_t, 8> flight_custom_version{};
  std::uint64_t uid = 0;
  std::array<std::uint8_t, 18> uid2{};
  bool operator==(const AutopilotVersion&) const = default;
};

struct AvailableModes {
  std::string mode_name;
  std::uint32_t custom_mode = 0;
  std::uint8_t number_modes = 0;
  std::uint8_t mode_index = 0;
  std::uint32_t properties = 0;  // only the bits MAV_MODE_PROPERTY defines
  bool operator==(const AvailableModes&) const = default;
};

struct AvailableModesMonitor {
  std::uint8_t seq = 0;
  bool operator==(const AvailableModesMonitor&) const = default;
};

// SERVO_OUTPUT_RAW of port 0.
struct ServoOutput {
  std::uint32_t time_usec = 0;
  std::array<std::uint16_t, 16> servo_raw{};  // servo1_raw..servo16_raw
  bool operator==(const ServoOutput&) const = default;
};

struct RcChannels {
  std::array<std::uint16_t, 18> chan_raw{};  // chan1_raw..chan18_raw
  std::uint8_t chancount = 0;
  std::uint8_t rssi = 0;
  bool operator==(const RcChannels&) const = default;
};

struct RcOverride {
  std::array<std::uint16_t, 18> chan_raw{};
  std::uint8_t target_system = 0;
  bool operator==(const RcOverride&) const = default;
};

struct ManualControl {
  std::int16_t x = 0, y = 0, z = 0, r = 0;
  std::uint16_t buttons = 0, buttons2 = 0;
  std::uint8_t target = 0;
  bool operator==(const ManualControl&) const = default;
};

struct MissionCurrent {
  std::uint16_t seq = 0;
  std::uint16_t total = 0;
  std::uint8_t mission_state = 0;
  std::uint8_t mission_mode = 0;
  std::uint32_t mission_id = 0, fence_id = 0, rally_points_id = 0;
  bool operator==(const MissionCurrent&) const = default;
};

struct MissionItemReached {
  std::uint16_t seq = 0;
  bool operator==(const MissionItemReached&) const = default;
};

struct StatusText {
  std::uint8_t severity = 0;
  std::string text;
  bool unterminated = false;  // the 50 text bytes held no zero byte
  std::uint16_t id = 0;
  std::uint8_t chunk_seq = 0;
  bool operator==(const StatusText&) const = default;
};

struct NavControllerOutput {
  float xtrack_error = 0;
  std::uint16_t wp_dist = 0;
  bool operator==(const NavControllerOutput&) const = default;
};

struct RadioStatus {
  std::uint8_t rssi = 0, remrssi = 0, txbuf = 0, noise = 0, remnoise = 0;
  std::uint16_t rxerrors = 0, fixed = 0;
  bool operator==(const RadioStatus&) const = default;
};

struct EkfStatus {
  std::uint16_t flags = 0;
  float velocity_variance = 0, pos_horiz_variance = 0, pos_vert_variance = 0, compass_variance = 0,
        terrain_alt_variance = 0;
  bool operator==(const EkfStatus&) const = default;
};

struct Event {
  std::uint32_t id = 0;
  std::uint16_t sequence = 0;
  std::uint8_t log_levels = 0;
  std::array<std::uint8_t, 40> arguments{};
  bool operator==(const Event&) const = default;
};

struct EstimatorStatus {
  float vel_ratio = 0, pos_horiz_ratio = 0, pos_vert_ratio = 0, mag_ratio = 0, hagl_ratio = 0;
  // In the layout of EKF_STATUS_REPORT's flags: bits 0-9 as received, the
  // GPS-glitch bit (10) moved to bit 15, bits 10-14 clear.
  std::uint16_t flags = 0;
  bool operator==(const EstimatorStatus&) const = default;
};

struct Vibration {
  float vibration_x = 0, vibration_y = 0, vibration_z = 0;
  std::uint32_t clipping_0 = 0, clipping_1 = 0, clipping_2 = 0;
  bool operator==(const Vibration&) const = default;
};

struct BatteryStatus {
  std::uint8_t id = 0;
  std::int16_t temperature = 0;
  std::array<std::uint16_t, 10> voltages{};
  std::array<std::uint16_t, 4> voltages_ext{};
  std::int32_t current_consumed = 0;
  std::uint32_t fault_bitmask = 0;
  std::uint8_t charge_state = 0;
  bool extensions = false;  // the extension fields were carried (MAVLink 2)
  bool operator==(const BatteryStatus&) const = default;
};

struct DistanceSensor {
  std::uint16_t min_distance = 0, max_distance = 0, current_distance = 0;
  std::uint8_t orientation = 0, signal_quality = 0;
  bool operator==(const DistanceSensor&) const = default;
};

struct Rangefinder {
  float distance = 0;
  bool operator==(const Rangefinder&) const = default;
};

struct TerrainReport {
  std::int32_t lat = 0, lon = 0;
  std::uint16_t spacing = 0;
  float terrain_height = 0, current_height = 0;
  std::uint16_t pending = 0, loaded = 0;
  bool operator==(const TerrainReport&) const = default;
};

struct FenceStatus {
  bool breached = false;
  std::uint16_t breach_count = 0;
  bool operator==(const FenceStatus&) const = default;
};

struct ComponentMetadata {
  std::string uri;
  bool operator==(const ComponentMetadata&) const = default;
};

struct ExtendedSysState {
  std::uint8_t vtol_state = 0, landed_state = 0;
  bool operator==(const ExtendedSysState&) const = default;
};

struct Wind {
  float direction = 0;  // degrees
  float speed = 0;      // m/s
  float speed_z = 0;
  bool operator==(const Wind&) const = default;
};

struct AirspeedCalibration {
  float ratio = 0;
  bool operator==(const AirspeedCalibration&) const = default;
};

struct Pressure2 {
  std::int16_t temperature = 0;  // cdegC
  bool operator==(const Pressure2&) const = default;
};

struct FileTransfer {
  std::uint8_t target_system = 0, target_component = 0;
  std::vector<std::uint8_t> payload;  // the 251 payload bytes
  bool operator==(const FileTransfer&) const = default;
};

struct PositionTarget {
  std::int32_t lat_int = 0, lon_int = 0;
  float alt = 0;
  std::uint16_t type_mask = 0;
  std::uint8_t coordinate_frame = 0;
  bool operator==(const PositionTarget&) const = default;
};

struct HomePosition {
  std::int32_t latitude = 0, longitude = 0, altitude = 0;
  bool operator==(const HomePosition&) const = default;
};

struct GpsOrigin {
  std::int32_t latitude = 0, longitude = 0, altitude = 0;
  bool operator==(const GpsOrigin&) const = default;
};

struct CommandLong {
  std::array<float, 7> param{};  // param1..param7
  std::uint16_t command = 0;
  std::uint8_t target_system = 0;
  bool operator==(const CommandLong&) const = default;
};

struct CommandInt {
  std::array<float, 4> param{};  // param1..param4
  std::int32_t x = 0, y = 0;
  float z = 0;
  std::uint16_t command = 0;
  std::uint8_t target_system = 0, target_component = 0;
  bool operator==(const CommandInt&) const = default;
};

struct CommandAck {
  std::uint16_t command = 0;
  std::uint8_t result = 0;
  std::uint8_t target_system = 0, target_component = 0;
  bool operator==(const CommandAck&) const = default;
};

struct ParamValue {
  std::string param_id;
  float param_value = 0;
  std::uint8_t param_type = 0;
  std::uint16_t param_count = 0, param_index = 0;
  bool operator==(const ParamValue&) const = default;
};

struct ParamRequestList {
  bool operator==(const ParamRequestList&) const = default;
};

struct ParamRequestRead {
  std::string param_id;
  std::int16_t param_index = 0;
  bool operator==(const ParamRequestRead&) const = default;
};

struct ParamSet {
  std::string param_id;
  float param_value = 0;
  std::uint8_t param_type = 0;
  std::uint8_t target_system = 0;
  bool operator==(const ParamSet&) const = default;
};

struct ParamExtValue {
  Box<camera_params::Said> said;
  bool operator==(const ParamExtValue&) const = default;
};

struct ParamExtAck {
  Box<camera_params::Said> said;
  bool operator==(const ParamExtAck&) const = default;
};

struct MissionRequestList {
  std::uint8_t mission_type = 0;
  bool operator==(const MissionRequestList&) const = default;
};

struct MissionCount {
  std::uint16_t count = 0;
  std::uint8_t mission_type = 0;
  bool operator==(const MissionCount&) const = default;
};

// MISSION_REQUEST_INT or MISSION_REQUEST.
struct MissionRequest {
  std::uint16_t seq = 0;
  std::uint8_t mission_type = 0;
  bool operator==(const MissionRequest&) const = default;
};

// One mission item; also the element of mission downloads.
struct MissionItemInt {
  float param1 = 0, param2 = 0, param3 = 0, param4 = 0;
  std::int32_t x = 0, y = 0;
  float z = 0;
  std::uint16_t seq = 0;
  std::uint16_t command = 0;
  std::uint8_t frame = 0;
  std::uint8_t mission_type = 0;
  bool current = false;
  bool autocontinue = false;
  bool operator==(const MissionItemInt&) const = default;
};

struct MissionItem {
  MissionItemInt item;
  bool operator==(const MissionItem&) const = default;
};

struct MissionAck {
  std::uint8_t type = 0;  // the result
  std::uint8_t mission_type = 0;
  bool operator==(const MissionAck&) const = default;
};

struct TerrainRequest {
  std::int32_t lat = 0, lon = 0;
  std::uint16_t grid_spacing = 0;
  std::uint64_t mask = 0;
  bool operator==(const TerrainRequest&) const = default;
};

struct TerrainCheck {
  std::int32_t lat = 0, lon = 0;
  bool operator==(const TerrainCheck&) const = default;
};

struct TerrainData {
  std::int32_t lat = 0, lon = 0;
  std::uint16_t grid_spacing = 0;
  std::array<std::int16_t, 16> data{};
  std::uint8_t gridbit = 0;
  bool operator==(const TerrainData&) const = default;
};

struct VideoStreamInformation {
  Box<camera::Stream> stream;
  bool operator==(const VideoStreamInformation&) const = default;
};

struct VideoStreamStatus {
  std::uint8_t stream_id = 0;
  std::uint16_t flags = 0;  // raw payload bytes 8 and 9
  float framerate = 0;
  std::uint16_t resolution_h = 0, resolution_v = 0;
  std::uint32_t bitrate = 0;
  std::uint16_t rotation = 0, hfov = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const VideoStreamStatus&) const = default;
};

struct CameraInformation {
  Box<camera::Information> information;
  bool operator==(const CameraInformation&) const = default;
};

struct CameraSettings {
  float zoomLevel = 0, focusLevel = 0;
  std::uint8_t mode_id = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const CameraSettings&) const = default;
};

struct Storage {
  std::string name;
  float total_capacity = 0, used_capacity = 0, available_capacity = 0;  // MiB
  std::uint8_t storage_id = 0, storage_count = 0, status = 0;
  bool operator==(const Storage&) const = default;
};

struct StorageInformation {
  Box<Storage> storage;
  bool operator==(const StorageInformation&) const = default;
};

struct CaptureStatus {
  float image_interval = 0;
  std::uint32_t recording_time_ms = 0;
  float available_capacity = 0;
  std::int32_t image_count = 0;
  std::uint8_t image_status = 0, video_status = 0;
  std::uint8_t camera_device_id = 0;
  bool operator==(const CaptureStatus&) const = default;
};

struct Captured {
  std::uint64_t time_utc = 0;
  std::int32_t lat = 0, lon = 0, alt = 0, relative_alt = 0;
  std::int32_t image_index = 0;
  std::uint8_t camera_id = 0;
  bool success = false;  // capture_result is 1
  std::string file_url;
  bool operator==(const Captured&) const = default;
};

struct ImageCaptured {
  Box<Captured> image;
  bool operator==(const ImageCaptured&) const = default;
};

using TrackingImage = camera_tracking::TrackingImage;
using TrackingGeo = camera_tracking::TrackingGeo;
using ThermalRange = camera_tracking::ThermalRange;

struct GimbalAttitude {
  std::array<float, 4> q{};
  std::uint16_t flags = 0;
  bool operator==(const GimbalAttitude&) const = default;
};

struct GimbalManagerInformation {
  std::uint32_t cap_flags = 0;
  float roll_min = 0, roll_max = 0, pitch_min = 0, pitch_max = 0, yaw_min = 0, yaw_max = 0;
  std::uint8_t gimbal_device_id = 0;
  bool operator==(const GimbalManagerInformation&) const = default;
};

struct GimbalManagerStatus {
  std::uint8_t gimbal_device_id = 0;
  std::uint8_t primary_control_sysid = 0, primary_control_compid = 0;
  std::uint8_t secondary_control_sysid = 0, secondary_control_compid = 0;
  bool operator==(const GimbalManagerStatus&) const = default;
};

struct MountStatus {
  std::int32_t pointing_a = 0, pointing_c = 0;  // centidegrees
  bool operator==(const MountStatus&) const = default;
};

struct AdsbVehicle {
  std::uint32_t ICAO_address = 0;
  std::int32_t lat = 0, lon = 0, altitude = 0;
  std::uint16_t heading = 0, hor_velocity = 0;
  std::int16_t ver_velocity = 0;
  std::string callsign;
  std::uint8_t altitude_type = 0, emitter_type = 0, tslc = 0;
  std::uint16_t flags = 0, squawk = 0;
  bool operator==(const AdsbVehicle&) const = default;
};

struct MagCalProgress {
  std::uint8_t compass_id = 0, cal_mask = 0, cal_status = 0, attempt = 0, completion_pct = 0;
  std::array<std::uint8_t, 10> completion_mask{};
  float direction_x = 0, direction_y = 0, direction_z = 0;
  bool operator==(const MagCalProgress&) const = default;
};

struct MagCalReport {
  float fitness = 0, ofs_x = 0, ofs_y = 0, ofs_z = 0;
  std::uint8_t compass_id = 0, cal_mask = 0, cal_status = 0;
  bool autosaved = false;
  bool operator==(const MagCalReport&) const = default;
};

struct Timesync {
  std::int64_t tc1 = 0, ts1 = 0;
  std::uint8_t target_system = 0, target_component = 0;
  bool operator==(const Timesync&) const = default;
};

struct PidTuning {
  float desired = 0, achieved = 0, FF = 0, P = 0, I = 0, D = 0;
  std::uint8_t axis = 0;
  bool operator==(const PidTuning&) const = default;
};

struct ComputerStatus {
  Box<computer::ComputerStatus> status;
  bool operator==(const ComputerStatus&) const = default;
};

// Any other built-in message.
struct Other {
  std::uint32_t id = 0;
  bool operator==(const Other&) const = default;
};

using MessageVariant = std::variant<
    Heartbeat, SysStatus, Attitude, AttitudeQuaternion, AttitudeTarget, GlobalPosition, GpsRaw, VfrHud,
    AutopilotVersion, AvailableModes, AvailableModesMonitor, ServoOutput, RcChannels, RcOverride, ManualControl,
    MissionCurrent, MissionItemReached, StatusText, NavControllerOutput, RadioStatus, EkfStatus, Event,
    EstimatorStatus, Vibration, BatteryStatus, DistanceSensor, Rangefinder, TerrainReport, FenceStatus,
    ComponentMetadata, ExtendedSysState, Wind, AirspeedCalibration, Pressure2, ComputerStatus, FileTransfer,
    PositionTarget, HomePosition, GpsOrigin, CommandLong, CommandInt, CommandAck, ParamValue, ParamRequestList,
    ParamRequestRead, ParamSet, ParamExtValue, ParamExtAck, MissionRequestList, MissionCount, MissionRequest,
    MissionItem, MissionAck, TerrainRequest, TerrainCheck, TerrainData, VideoStreamInformation, VideoStreamStatus,
    CameraInformation, CameraSettings, StorageInformation, CaptureStatus, ImageCaptured, TrackingImage, TrackingGeo,
    ThermalRange, GimbalAttitude, GimbalManagerInformation, GimbalManagerStatus, MountStatus, AdsbVehicle,
    MagCalProgress, MagCalReport, Timesync, PidTuning, Other>;

struct Message : MessageVariant {
  using Variant = MessageVariant;
  using Variant::Variant;
  bool operator==(const Message&) const = default;
};

using Pair = std::pair<std::uint8_t, std::uint8_t>;  // (system id, component id)

struct Decoded {
  Message message;
  // (target system, target component) of MISSION_COUNT, MISSION_ACK,
  // MISSION_REQUEST, MISSION_REQUEST_INT and MISSION_ITEM_INT only.
  std::optional<Pair> target;
  Pair sender;  // from the frame header
  bool operator==(const Decoded&) const = default;
};

// One frame as the MAVLink frame reader sees it.
struct Frame {
  std::uint8_t version = 2;  // 1 or 2
  std::uint8_t incompat_flags = 0;
  std::uint8_t compat_flags = 0;
  std::uint8_t sequence = 0;
  std::uint8_t system_id = 0;
  std::uint8_t component_id = 0;
  std::uint32_t message_id = 0;
  std::span<const std::uint8_t> payload;
  std::uint16_t checksum = 0;
  bool signed_frame = false;
  std::size_t length = 0;  // bytes of the whole frame, signature included
};

// Reads the frame at the start of `bytes`; nothing when the bytes are too
// short for it, the start byte is not 0xFD/0xFE, or a MAVLink 2 frame sets
// an incompatibility flag other than "signed" (receivers must drop those).
std::optional<Frame> read_frame(std::span<const std::uint8_t> bytes);

// The CRC_EXTRA of a built-in message; nothing when the id is not built in.
std::optional<std::uint8_t> builtin_crc_extra(std::uint32_t id);

// Sorts one candidate frame (cut by its start byte and length).
FrameCheck check(std::span<const std::uint8_t> frame);

// Decodes one whole frame, MAVLink 1 or 2, signed or not; absent when the
// frame cannot be read, is not built in or its checksum is wrong.
std::optional<Decoded> decode(std::span<const std::uint8_t> frame);

// The text of a 16-byte parameter id.
std::string param_name(std::span<const std::uint8_t> id16);
// The text of a char array: up to its first zero byte, invalid UTF-8
// replaced by U+FFFD.
std::string text(std::span<const std::uint8_t> bytes);

struct AvailableModesFields {
  std::uint8_t number_modes = 0;
  std::uint8_t mode_index = 0;
  std::uint8_t standard_mode = 0;
  std::uint32_t custom_mode = 0;
  std::uint32_t properties = 0;
  std::array<std::uint8_t, 35> mode_name{};
};
AvailableModes available_modes(const AvailableModesFields& fields);

// The firmware commit in AUTOPILOT_VERSION's eight custom-version bytes: eight
// hexadecimal digits, not all "0", in lower case; nothing otherwise.
std::optional<std::string> firmware_commit(std::span<const std::uint8_t, 8> bytes);

// time_boot_ms of an ATTITUDE or GLOBAL_POSITION_INT frame, for timeline readers.
std::optional<std::uint32_t> time_boot_ms(std::span<const std::uint8_t> frame);

// Whether the decoder gives the built-in message a variant of its own.
bool reads(std::uint32_t id);

}  // namespace tesmir_mavlink::decode
