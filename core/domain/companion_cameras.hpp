#pragma once
// What the media server on a companion computer serves, as the last check of
// the computer read it. Stored in the computer's check, so it travels with the
// vehicle record.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::companion_cameras {

namespace json = tesmir_core::encoding::json;

// The media server unit's login user.
struct CameraLinger {
  std::string user;
  bool lingering = false;
  bool removeIpc = false;
  bool operator==(const CameraLinger&) const = default;
};
constexpr auto json_describe(const CameraLinger*) {
  using json::member;
  return json::record<CameraLinger>("CameraLinger", member("user", &CameraLinger::user),
                                    member("lingering", &CameraLinger::lingering),
                                    member("removeIpc", &CameraLinger::removeIpc));
}

// The picture of a Raspberry Pi camera path.
struct PictureSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::string mode;  // width:height:bit depth:packing, empty to let the camera choose
  std::uint32_t idrPeriod = 0;
  std::uint32_t bitrate = 0;
  bool operator==(const PictureSettings&) const = default;
};
constexpr auto json_describe(const PictureSettings*) {
  using json::member;
  using P = PictureSettings;
  return json::record<P>("PictureSettings", member("width", &P::width), member("height", &P::height),
                         member("fps", &P::fps), member("mode", &P::mode, json::defaulted),
                         member("idrPeriod", &P::idrPeriod), member("bitrate", &P::bitrate));
}

// One path of the media server's configuration with its live state.
struct CompanionCameraPath {
  std::string name;
  std::string source;
  std::optional<std::uint32_t> cameraId;
  std::optional<std::string> sensor;
  std::optional<PictureSettings> settings;
  bool setByTesmir = false;
  bool onDemand = false;
  bool ready = false;
  std::uint32_t readers = 0;
  std::uint64_t bytes = 0;
  bool operator==(const CompanionCameraPath&) const = default;

  // Nothing when the system can set this path's picture, else the message:
  // only a Raspberry Pi camera path can be adjusted, under a settable name.
  std::expected<void, std::string> adjustable() const;
};
constexpr auto json_describe(const CompanionCameraPath*) {
  using json::member;
  using P = CompanionCameraPath;
  return json::record<P>("CompanionCameraPath", member("name", &P::name), member("source", &P::source),
                         member("cameraId", &P::cameraId), member("sensor", &P::sensor),
                         member("settings", &P::settings), member("setByTesmir", &P::setByTesmir, json::optional_default),
                         member("onDemand", &P::onDemand, json::optional_default),
                         member("ready", &P::ready, json::optional_default),
                         member("readers", &P::readers, json::defaulted), member("bytes", &P::bytes, json::defaulted));
}

// One restart by the camera watchdog.
struct WatchdogRestart {
  std::uint64_t atUs = 0;
  std::string path;
  bool operator==(const WatchdogRestart&) const = default;
};
constexpr auto json_describe(const WatchdogRestart*) {
  using json::member;
  return json::record<WatchdogRestart>("WatchdogRestart", member("atUs", &WatchdogRestart::atUs),
                                       member("path", &WatchdogRestart::path));
}

// The camera watchdog; an empty one is written as {}.
struct CameraWatchdog {
  bool installed = false;
  bool running = false;
  bool gaveUp = false;
  std::vector<WatchdogRestart> restarts;
  bool operator==(const CameraWatchdog&) const = default;
};
constexpr auto json_describe(const CameraWatchdog*) {
  using json::member;
  using W = CameraWatchdog;
  return json::record<W>("CameraWatchdog", member("installed", &W::installed, json::optional_default),
                         member("running", &W::running, json::optional_default),
                         member("gaveUp", &W::gaveUp, json::optional_default),
                         member("restarts", &W::restarts, json::optional_default));
}

enum class PictureOutcome : std::uint8_t { Applied, RolledBack, RollbackFailed };
constexpr auto json_describe(const PictureOutcome*) {
  using W = json::Word<PictureOutcome>;
  return json::enumeration<PictureOutcome>("PictureOutcome",
                                           {W{PictureOutcome::Applied, "applied"},
                                            W{PictureOutcome::RolledBack, "rolled-back"},
                                            W{PictureOutcome::RollbackFailed, "rollback-failed"}});
}

// How the last picture change ended.
struct PictureApplied {
  std::string path;
  PictureOutcome outcome = PictureOutcome::Applied;
  std::optional<std::string> failed;
  std::vector<std::string> log;
  bool operator==(const PictureApplied&) const = default;
};
constexpr auto json_describe(const PictureApplied*) {
  using json::member;
  using P = PictureApplied;
  return json::record<P>("PictureApplied", member("path", &P::path), member("outcome", &P::outcome),
                         member("failed", &P::failed), member("log", &P::log, json::optional_default));
}

// What the media server on one computer serves; {} reads as nothing served.
struct CompanionCameras {
  std::optional<std::string> unit;
  std::optional<std::string> config;
  std::optional<std::string> api;
  std::optional<std::string> dropIn;
  std::optional<CameraLinger> linger;
  std::vector<CompanionCameraPath> paths;
  CameraWatchdog watchdog;
  std::optional<PictureApplied> applied;
  std::optional<std::string> problem;
  bool operator==(const CompanionCameras&) const = default;

  // The first Raspberry Pi camera path, in path order, that one of the camera
  // addresses names by its path part (whole, or as its last segments); none
  // when nothing matches.
  const CompanionCameraPath* named_by(std::span<const std::string> addresses) const;
};
constexpr auto json_describe(const CompanionCameras*) {
  using json::member;
  using C = CompanionCameras;
  return json::record<C>("CompanionCameras", member("unit", &C::unit), member("config", &C::config),
                         member("api", &C::api), member("dropIn", &C::dropIn), member("linger", &C::linger),
                         member("paths", &C::paths, json::defaulted), member("watchdog", &C::watchdog, json::defaulted),
                         member("applied", &C::applied), member("problem", &C::problem));
}

// ---------------------------------------------------------------------------
// The rules for changing the picture of a Raspberry Pi camera path.

// A sensor mode as written, width:height[:bit depth[:packing]].
struct ModeSyntax {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::uint32_t> bitDepth;
  bool operator==(const ModeSyntax&) const = default;
};
// Nothing when the text is not a sensor mode.
std::optional<ModeSyntax> parse_mode(std::string_view text);

// One mode of a known sensor.
struct SensorMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;  // the most pictures a second it gives
  bool operator==(const SensorMode&) const = default;
};
// The modes of a known sensor (only the imx708 and its NoIR and wide-NoIR
// variants), nothing for any other.
std::optional<std::span<const SensorMode>> sensor_modes(std::string_view sensor);

// Nothing when the picture is acceptable for a path with that sensor, else
// the message for people.
std::expected<void, std::string> check_picture(const PictureSettings& picture, std::optional<std::string_view> sensor);

// Nothing when the system can set the picture of a path of that name through
// the media server's environment, else the message.
std::expected<void, std::string> check_path_name(std::string_view name);

// One of the system's ready-made pictures. A class rather than a bare
// enumeration so that the choice of a preset lives with the presets.
class PicturePreset {
 public:
  enum Value : std::uint8_t { LowLatency, Detail, Fastest, DataSaver };
  constexpr PicturePreset(Value v) : value_(v) {}
  constexpr Value value() const { return value_; }
  bool operator==(const PicturePreset&) const = default;

  // The preset's picture.
  PictureSettings picture() const;
  // The first preset, in preset order, whose picture equals this one in all
  // six members.
  static std::optional<PicturePreset> matching(const PictureSettings& picture);
  // The presets a path with that sensor can take, in preset order.
  static std::vector<PicturePreset> offered(std::optional<std::string_view> sensor);

 private:
  Value value_;
};
// Every preset, in preset order.
inline constexpr PicturePreset kPicturePresets[] = {PicturePreset::LowLatency, PicturePreset::Detail,
                                                    PicturePreset::Fastest, PicturePreset::DataSaver};

// The path part of a camera's network address (rtsp://host:8554/front/left
// gives front/left); nothing without one.
std::optional<std::string> address_path(std::string_view address);

}  // namespace tesmir_core::domain::companion_cameras
