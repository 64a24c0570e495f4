#pragma once
// MAVLink camera records: what a camera said of itself (information, streams,
// settings, capture, card, photos) with the values the system derives, the
// actions a camera can be given, and the pure helpers that answer the engine's
// questions about a camera record.
//
// The compact JSON text of these records goes into the journal, the checkpoint
// and the account sync's digest: member order and omission rules must not change.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/domain/video.hpp"
#include "core/encoding/json.hpp"

namespace tesmir_core::domain::camera {

namespace json = encoding::json;
using video::StreamAddress;

// ---------------------------------------------------------------------------
// Enumerations.

enum class CameraMode : std::uint8_t { Photo, Video, Survey };
constexpr auto json_describe(const CameraMode*) {
  using W = json::Word<CameraMode>;
  return json::enumeration<CameraMode>(
      "CameraMode", {W{CameraMode::Photo, "photo"}, W{CameraMode::Video, "video"}, W{CameraMode::Survey, "survey"}});
}

// The value type of a setting in a camera's definition file.
enum class CameraSettingKind : std::uint8_t {
  Bool,
  Uint8,
  Int8,
  Uint16,
  Int16,
  Uint32,
  Int32,
  Uint64,
  Int64,
  Float,
  Double,
  Custom,
};
constexpr auto json_describe(const CameraSettingKind*) {
  using K = CameraSettingKind;
  using W = json::Word<K>;
  return json::enumeration<K>(
      "CameraSettingKind",
      {W{K::Bool, "bool"}, W{K::Uint8, "uint8"}, W{K::Int8, "int8"}, W{K::Uint16, "uint16"}, W{K::Int16, "int16"},
       W{K::Uint32, "uint32"}, W{K::Int32, "int32"}, W{K::Uint64, "uint64"}, W{K::Int64, "int64"},
       W{K::Float, "float"}, W{K::Double, "double"}, W{K::Custom, "custom"}});
}

// One of a camera's sensors; daylight sorts before thermal.
enum class CameraSource : std::uint8_t { Daylight, Thermal };
constexpr auto json_describe(const CameraSource*) {
  using W = json::Word<CameraSource>;
  return json::enumeration<CameraSource>("CameraSource",
                                         {W{CameraSource::Daylight, "daylight"}, W{CameraSource::Thermal, "thermal"}});
}

// In the order of MAVLink's storage status values 0 to 3.
enum class CameraStorageStatus : std::uint8_t { Empty, Unformatted, Ready, NotSupported };
constexpr auto json_describe(const CameraStorageStatus*) {
  using S = CameraStorageStatus;
  using W = json::Word<S>;
  return json::enumeration<S>("CameraStorageStatus", {W{S::Empty, "empty"}, W{S::Unformatted, "unformatted"},
                                                      W{S::Ready, "ready"}, W{S::NotSupported, "not-supported"}});
}

// Something a camera can do: capability n is bit n of CAMERA_CAP_FLAGS.
// It has no JSON form of its own.
enum class CameraCapability : std::uint8_t {
  CaptureVideo,
  CaptureImage,
  Modes,
  ImageInVideoMode,
  VideoInImageMode,
  ImageSurveyMode,
  BasicZoom,
  BasicFocus,
  VideoStream,
  TrackingPoint,
  TrackingRectangle,
  TrackingGeoStatus,
  ThermalRange,
};

// The text under which the wire form writes a capability ("capture-video").
std::string_view capability_name(CameraCapability capability);
// The capabilities a flags word holds, in ascending bit order; bits 13 to 31 name none.
std::vector<CameraCapability> capabilities_of(std::uint32_t flags);

// ---------------------------------------------------------------------------
// Records.

// What a camera said it is (CAMERA_INFORMATION).
struct CameraInformation {
  std::string vendor;
  std::string model;
  std::uint32_t firmwareVersion = 0;
  std::optional<float> focalLengthMm;
  std::optional<std::array<float, 2>> sensorSizeMm;           // width, height
  std::optional<std::array<std::uint16_t, 2>> resolutionPx;  // width, height
  std::uint8_t lensId = 0;
  std::uint32_t flags = 0;
  std::uint16_t definitionVersion = 0;
  StreamAddress definitionUri;
  std::uint8_t gimbalDeviceId = 0;
  bool operator==(const CameraInformation&) const = default;
};
constexpr auto json_describe(const CameraInformation*) {
  using json::member;
  using I = CameraInformation;
  return json::record<I>(
      "CameraInformation", member("vendor", &I::vendor, json::optional_default),
      member("model", &I::model, json::optional_default), member("firmwareVersion", &I::firmwareVersion, json::defaulted),
      member("focalLengthMm", &I::focalLengthMm), member("sensorSizeMm", &I::sensorSizeMm),
      member("resolutionPx", &I::resolutionPx), member("lensId", &I::lensId, json::defaulted),
      member("flags", &I::flags), member("definitionVersion", &I::definitionVersion, json::defaulted),
      member("definitionUri", &I::definitionUri, json::optional_default),
      member("gimbalDeviceId", &I::gimbalDeviceId, json::defaulted));
}

// One of a camera's video streams (VIDEO_STREAM_INFORMATION).
struct CameraStream {
  std::uint8_t streamId = 0;
  std::string name;
  StreamAddress uri;
  std::uint8_t kind = 0;      // 0 RTSP, 1 RTP to a UDP port, 2 MPEG-TS over TCP, 3 MPEG-TS to a UDP port
  std::uint8_t encoding = 0;  // 1 H.264, 2 H.265, 0 unspecified
  std::uint16_t flags = 0;    // 1 running, 2 thermal, 4 thermal range enabled
  float frameRateHz = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t bitrate = 0;
  std::uint16_t rotation = 0;
  std::uint16_t hfov = 0;
  std::optional<std::string> sourceId;

  // The UDP port the stream is sent to, read from a "udp://" address.
  std::optional<std::uint16_t> udp_port() const;
  bool operator==(const CameraStream&) const = default;
};
constexpr auto json_describe(const CameraStream*) {
  using json::member;
  using S = CameraStream;
  constexpr auto d = json::defaulted;
  return json::record<S>("CameraStream", member("streamId", &S::streamId),
                         member("name", &S::name, json::optional_default), member("uri", &S::uri),
                         member("kind", &S::kind), member("encoding", &S::encoding, d), member("flags", &S::flags, d),
                         member("frameRateHz", &S::frameRateHz, d), member("width", &S::width, d),
                         member("height", &S::height, d), member("bitrate", &S::bitrate, d),
                         member("rotation", &S::rotation, d), member("hfov", &S::hfov, d),
                         member("sourceId", &S::sourceId));
}

// A camera's mode, zoom and focus as it last said them.
struct CameraSettings {
  std::optional<CameraMode> mode;
  std::optional<float> zoomPct;
  std::optional<float> focusPct;
  bool operator==(const CameraSettings&) const = default;
};
constexpr auto json_describe(const CameraSettings*) {
  using json::member;
  using S = CameraSettings;
  return json::record<S>("CameraSettings", member("mode", &S::mode), member("zoomPct", &S::zoomPct),
                         member("focusPct", &S::focusPct));
}

// What a camera is capturing (CAMERA_CAPTURE_STATUS) with the photo bookkeeping.
struct CameraCapture {
  std::optional<float> intervalS;
  bool recording = false;
  std::optional<std::uint64_t> recordingSinceUs;
  std::uint32_t photoCount = 0;
  std::uint32_t photosLost = 0;
  std::uint32_t photosNotAsked = 0;
  std::uint32_t photosAwaited = 0;
  std::optional<float> availableMib;
  bool operator==(const CameraCapture&) const = default;
};
constexpr auto json_describe(const CameraCapture*) {
  using json::member;
  using C = CameraCapture;
  return json::record<C>("CameraCapture", member("intervalS", &C::intervalS), member("recording", &C::recording),
                         member("recordingSinceUs", &C::recordingSinceUs),
                         member("photoCount", &C::photoCount, json::defaulted),
                         member("photosLost", &C::photosLost, json::optional_default),
                         member("photosNotAsked", &C::photosNotAsked, json::optional_default),
                         member("photosAwaited", &C::photosAwaited, json::optional_default),
                         member("availableMib", &C::availableMib));
}

// A camera's card (STORAGE_INFORMATION); the sizes are 0 unless it is ready.
struct CameraStorage {
  std::uint8_t storageId = 0;
  std::uint8_t count = 0;
  CameraStorageStatus status = CameraStorageStatus::Empty;
  float totalMib = 0;
  float usedMib = 0;
  float availableMib = 0;
  std::string name;
  bool operator==(const CameraStorage&) const = default;
};
constexpr auto json_describe(const CameraStorage*) {
  using json::member;
  using S = CameraStorage;
  constexpr auto d = json::defaulted;
  return json::record<S>("CameraStorage", member("storageId", &S::storageId), member("count", &S::count, d),
                         member("status", &S::status), member("totalMib", &S::totalMib, d),
                         member("usedMib", &S::usedMib, d), member("availableMib", &S::availableMib, d),
                         member("name", &S::name, json::optional_default));
}

// Where a photo was taken.
struct CameraPhotoPlace {
  double latitudeDeg = 0;
  double longitudeDeg = 0;
  double altitudeAmslM = 0;
  double relativeAltitudeM = 0;
  bool operator==(const CameraPhotoPlace&) const = default;
};
constexpr auto json_describe(const CameraPhotoPlace*) {
  using json::member;
  using P = CameraPhotoPlace;
  return json::record<P>("CameraPhotoPlace", member("latitudeDeg", &P::latitudeDeg),
                         member("longitudeDeg", &P::longitudeDeg), member("altitudeAmslM", &P::altitudeAmslM),
                         member("relativeAltitudeM", &P::relativeAltitudeM));
}

// A photo a camera said it took (CAMERA_IMAGE_CAPTURED).
struct CameraPhoto {
  std::uint32_t index = 0;
  std::uint64_t takenAtUs = 0;
  std::optional<CameraPhotoPlace> place;
  bool ok = false;
  StreamAddress file;
  bool operator==(const CameraPhoto&) const = default;
};
constexpr auto json_describe(const CameraPhoto*) {
  using json::member;
  using P = CameraPhoto;
  return json::record<P>("CameraPhoto", member("index", &P::index), member("takenAtUs", &P::takenAtUs),
                         member("place", &P::place), member("ok", &P::ok),
                         member("file", &P::file, json::optional_default));
}

// ---------------------------------------------------------------------------
// Actions.

struct SetMode {
  CameraMode mode = CameraMode::Photo;
  bool operator==(const SetMode&) const = default;
};
struct TakePhoto {
  bool operator==(const TakePhoto&) const = default;
};
struct StartInterval {
  float intervalS = 0;
  std::optional<std::uint32_t> count;  // absent: until stop-interval
  bool operator==(const StartInterval&) const = default;
};
struct StopInterval {
  bool operator==(const StopInterval&) const = default;
};
struct StartRecording {
  bool operator==(const StartRecording&) const = default;
};
struct StopRecording {
  bool operator==(const StopRecording&) const = default;
};
struct ZoomStep {
  std::int8_t steps = 0;
  bool operator==(const ZoomStep&) const = default;
};
struct ZoomTo {
  float percent = 0;
  bool operator==(const ZoomTo&) const = default;
};
struct FocusStep {
  std::int8_t steps = 0;
  bool operator==(const FocusStep&) const = default;
};
struct FocusTo {
  float percent = 0;
  bool operator==(const FocusTo&) const = default;
};
struct FocusAuto {
  bool operator==(const FocusAuto&) const = default;
};
struct Format {
  std::optional<std::uint8_t> storageId;  // absent: card 1
  bool operator==(const Format&) const = default;
};
struct Reset {
  bool operator==(const Reset&) const = default;
};
struct SetSetting {
  std::string name;
  double value = 0;
  std::optional<CameraSettingKind> kind;
  bool operator==(const SetSetting&) const = default;
};
struct SetSource {
  CameraSource source = CameraSource::Daylight;
  bool operator==(const SetSource&) const = default;
};
struct TrackPoint {
  float x = 0;
  float y = 0;
  bool operator==(const TrackPoint&) const = default;
};
struct TrackRectangle {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  bool operator==(const TrackRectangle&) const = default;
};
struct StopTracking {
  bool operator==(const StopTracking&) const = default;
};
struct ToggleRecording {
  bool operator==(const ToggleRecording&) const = default;
};
struct ToggleMode {
  bool operator==(const ToggleMode&) const = default;
};
struct ToggleSource {
  bool operator==(const ToggleSource&) const = default;
};
struct ZoomRate {
  float rate = 0;
  bool operator==(const ZoomRate&) const = default;
};
struct FocusRate {
  float rate = 0;
  bool operator==(const FocusRate&) const = default;
};

constexpr auto json_describe(const SetMode*) { return json::record<SetMode>("SetMode", json::member("mode", &SetMode::mode)); }
constexpr auto json_describe(const TakePhoto*) { return json::record<TakePhoto>("TakePhoto"); }
constexpr auto json_describe(const StartInterval*) {
  return json::record<StartInterval>("StartInterval", json::member("intervalS", &StartInterval::intervalS),
                                     json::member("count", &StartInterval::count));
}
constexpr auto json_describe(const StopInterval*) { return json::record<StopInterval>("StopInterval"); }
constexpr auto json_describe(const StartRecording*) { return json::record<StartRecording>("StartRecording"); }
constexpr auto json_describe(const StopRecording*) { return json::record<StopRecording>("StopRecording"); }
constexpr auto json_describe(const ZoomStep*) {
  return json::record<ZoomStep>("ZoomStep", json::member("steps", &ZoomStep::steps));
}
constexpr auto json_describe(const ZoomTo*) {
  return json::record<ZoomTo>("ZoomTo", json::member("percent", &ZoomTo::percent));
}
constexpr auto json_describe(const FocusStep*) {
  return json::record<FocusStep>("FocusStep", json::member("steps", &FocusStep::steps));
}
constexpr auto json_describe(const FocusTo*) {
  return json::record<FocusTo>("FocusTo", json::member("percent", &FocusTo::percent));
}
constexpr auto json_describe(const FocusAuto*) { return json::record<FocusAuto>("FocusAuto"); }
constexpr auto json_describe(const Format*) {
  return json::record<Format>("Format", json::member("storageId", &Format::storageId));
}
constexpr auto json_describe(const Reset*) { return json::record<Reset>("Reset"); }
constexpr auto json_describe(const SetSetting*) {
  return json::record<SetSetting>("SetSetting", json::member("name", &SetSetting::name),
                                  json::member("value", &SetSetting::value), json::member("kind", &SetSetting::kind));
}
constexpr auto json_describe(const SetSource*) {
  return json::record<SetSource>("SetSource", json::member("source", &SetSource::source));
}
constexpr auto json_describe(const TrackPoint*) {
  return json::record<TrackPoint>("TrackPoint", json::member("x", &TrackPoint::x), json::member("y", &TrackPoint::y));
}
constexpr auto json_describe(const TrackRectangle*) {
  using R = TrackRectangle;
  return json::record<R>("TrackRectangle", json::member("left", &R::left), json::member("top", &R::top),
                         json::member("right", &R::right), json::member("bottom", &R::bottom));
}
constexpr auto json_describe(const StopTracking*) { return json::record<StopTracking>("StopTracking"); }
constexpr auto json_describe(const ToggleRecording*) { return json::record<ToggleRecording>("ToggleRecording"); }
constexpr auto json_describe(const ToggleMode*) { return json::record<ToggleMode>("ToggleMode"); }
constexpr auto json_describe(const ToggleSource*) { return json::record<ToggleSource>("ToggleSource"); }
constexpr auto json_describe(const ZoomRate*) {
  return json::record<ZoomRate>("ZoomRate", json::member("rate", &ZoomRate::rate));
}
constexpr auto json_describe(const FocusRate*) {
  return json::record<FocusRate>("FocusRate", json::member("rate", &FocusRate::rate));
}

using CameraActionVariant =
    std::variant<SetMode, TakePhoto, StartInterval, StopInterval, StartRecording, StopRecording, ZoomStep, ZoomTo,
                 FocusStep, FocusTo, FocusAuto, Format, Reset, SetSetting, SetSource, TrackPoint, TrackRectangle,
                 StopTracking, ToggleRecording, ToggleMode, ToggleSource, ZoomRate, FocusRate>;

// One thing asked of a MAVLink camera. The three toggles name no command of
// their own: `Camera::toggled` resolves them against the camera's state.
struct CameraAction : CameraActionVariant {
  using Variant = CameraActionVariant;
  using Variant::Variant;

  // The sentence for the first value out of bounds, or nothing when valid.
  std::optional<std::string> invalid() const;
  // The short human label ("Take a photo"); the raw numbers of an invalid action show.
  std::string label() const;
  bool operator==(const CameraAction&) const = default;
};
constexpr auto json_describe(const CameraAction*) {
  return json::tagged<CameraAction>(
      "CameraAction", "type",
      {"set-mode", "take-photo", "start-interval", "stop-interval", "start-recording", "stop-recording", "zoom-step",
       "zoom-to", "focus-step", "focus-to", "focus-auto", "format", "reset", "set-setting", "set-source", "track-point",
       "track-rectangle", "stop-tracking", "toggle-recording", "toggle-mode", "toggle-source", "zoom-rate",
       "focus-rate"});
}

// ---------------------------------------------------------------------------
// The camera.

// One MAVLink camera of one vehicle.
struct Camera {
  std::string id;  // "{vehicleId}/{componentId}", plus "/{deviceId}" for a camera its autopilot speaks for
  std::string vehicleId;
  std::uint8_t componentId = 0;
  std::optional<std::uint8_t> deviceId;
  bool present = false;
  std::optional<CameraInformation> information;
  std::vector<CameraStream> streams;
  std::optional<CameraSettings> settings;
  std::optional<CameraCapture> capture;
  std::optional<CameraStorage> storage;
  std::vector<CameraPhoto> photos;
  std::uint32_t photosListed = 0;
  std::uint32_t photosDropped = 0;
  std::vector<CameraSource> sources;
  std::optional<std::string> recordingNotAsked;
  std::uint64_t version = 0;

  // The picture sources the camera has said it has, given its previous record.
  std::vector<CameraSource> sources_said(const Camera* previous) const;
  // The sentence on photos not listed because of the listing limit; none for 0.
  std::optional<std::string> photos_not_listed() const;
  // The camera is in photo or survey mode and can record only in video mode.
  bool cannot_record_in_its_mode() const;
  // Whether the camera accepts the action by what it said it can do.
  bool allows(const CameraAction& action) const;
  // The action a toggle means for the camera now, or the predicate of the
  // sentence "{}'s camera {}, so nothing was sent." saying why it cannot.
  std::expected<CameraAction, std::string> toggled(CameraAction action) const;

  bool operator==(const Camera&) const = default;
};
constexpr auto json_describe(const Camera*) {
  using json::member;
  using C = Camera;
  constexpr auto o = json::optional_default;
  return json::record<C>("Camera", member("id", &C::id), member("vehicleId", &C::vehicleId),
                         member("componentId", &C::componentId), member("deviceId", &C::deviceId),
                         member("present", &C::present), member("information", &C::information),
                         member("streams", &C::streams, o), member("settings", &C::settings),
                         member("capture", &C::capture), member("storage", &C::storage),
                         member("photos", &C::photos, o), member("photosListed", &C::photosListed, o),
                         member("photosDropped", &C::photosDropped, o), member("sources", &C::sources, o),
                         member("recordingNotAsked", &C::recordingNotAsked), member("version", &C::version));
}

// The most photos listed from one camera.
inline constexpr std::uint64_t kPhotosListedAtMost = 100000;

// A whole number in decimal with a comma between groups of three digits: 1,234,567.
std::string grouped(std::uint64_t n);

// The kind named by a definition file's type word (trimmed, ASCII letters in any case).
std::optional<CameraSettingKind> setting_kind_of(std::string_view word);
// Why a value cannot be sent to a setting of the kind, or nothing when it can.
std::optional<std::string> setting_refuses(CameraSettingKind kind, double value);

}  // namespace tesmir_core::domain::camera
