#include "core/domain/camera.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/domain/white_space.hpp"

namespace tesmir_core::domain::camera {

namespace {

struct CapabilityBit {
  std::uint32_t mask;
  CameraCapability capability;
  std::string_view name;
};

constexpr CapabilityBit kCapabilities[] = {
    {1u << 0, CameraCapability::CaptureVideo, "capture-video"},
    {1u << 1, CameraCapability::CaptureImage, "capture-image"},
    {1u << 2, CameraCapability::Modes, "modes"},
    {1u << 3, CameraCapability::ImageInVideoMode, "image-in-video-mode"},
    {1u << 4, CameraCapability::VideoInImageMode, "video-in-image-mode"},
    {1u << 5, CameraCapability::ImageSurveyMode, "image-survey-mode"},
    {1u << 6, CameraCapability::BasicZoom, "basic-zoom"},
    {1u << 7, CameraCapability::BasicFocus, "basic-focus"},
    {1u << 8, CameraCapability::VideoStream, "video-stream"},
    {1u << 9, CameraCapability::TrackingPoint, "tracking-point"},
    {1u << 10, CameraCapability::TrackingRectangle, "tracking-rectangle"},
    {1u << 11, CameraCapability::TrackingGeoStatus, "tracking-geo-status"},
    {1u << 12, CameraCapability::ThermalRange, "thermal-range"},
};

constexpr std::uint32_t kThermalRangeFlag = 1u << 12;
constexpr std::uint32_t kVideoStreamFlag = 1u << 8;
constexpr std::uint16_t kStreamThermal = 2;
constexpr std::uint16_t kStreamThermalRange = 4;

bool has(std::uint32_t flags, CameraCapability c) {
  return (flags & (1u << static_cast<unsigned>(c))) != 0;
}

// Numbers in labels: the shortest text that reads back to the same value,
// never in exponent form.
std::string label_number(float v) { return encoding::json::plain_float_text(encoding::json::widen_f32(v)); }
std::string label_number(double v) { return encoding::json::plain_float_text(v); }

constexpr std::string_view kCustomSetting = "a setting of a custom type is read only by its maker's own software";
constexpr std::string_view kNotANumber = "a setting's value is a number";
constexpr std::string_view kWholeNumbers = "this setting takes whole numbers";
constexpr std::string_view kOutside = "the value is outside what this setting's type holds";

// The check of a finite value against an integer kind: the whole-number test
// first, then the kind's bounds (the 64-bit kinds' upper limits excluded).
std::optional<std::string> integer_refusal(CameraSettingKind kind, double value) {
  if (value != std::trunc(value)) return std::string(kWholeNumbers);
  constexpr double two63 = 9223372036854775808.0;
  constexpr double two64 = 18446744073709551616.0;
  double low = 0;
  double high = 0;
  bool high_included = true;
  switch (kind) {
    case CameraSettingKind::Bool: low = 0, high = 1; break;
    case CameraSettingKind::Uint8: low = 0, high = 255; break;
    case CameraSettingKind::Int8: low = -128, high = 127; break;
    case CameraSettingKind::Uint16: low = 0, high = 65535; break;
    case CameraSettingKind::Int16: low = -32768, high = 32767; break;
    case CameraSettingKind::Uint32: low = 0, high = 4294967295.0; break;
    case CameraSettingKind::Int32: low = -2147483648.0, high = 2147483647.0; break;
    case CameraSettingKind::Uint64: low = 0, high = two64, high_included = false; break;
    case CameraSettingKind::Int64: low = -two63, high = two63, high_included = false; break;
    default: return std::nullopt;
  }
  const bool inside = value >= low && (high_included ? value <= high : value < high);
  if (!inside) return std::string(kOutside);
  return std::nullopt;
}

}  // namespace

std::string_view capability_name(CameraCapability capability) {
  for (const auto& c : kCapabilities)
    if (c.capability == capability) return c.name;
  return {};
}

std::vector<CameraCapability> capabilities_of(std::uint32_t flags) {
  std::vector<CameraCapability> out;
  for (const auto& c : kCapabilities)
    if ((flags & c.mask) != 0) out.push_back(c.capability);
  return out;
}

std::string grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// ---------------------------------------------------------------------------
// Streams.

std::optional<std::uint16_t> CameraStream::udp_port() const {
  std::string_view s = white_space::trim(uri);
  constexpr std::string_view scheme = "udp://";
  if (!s.starts_with(scheme)) return std::nullopt;
  std::string_view text = s.substr(scheme.size());
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) text = text.substr(colon + 1);
  while (text.ends_with('/')) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint32_t port = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    if (port > 65535) return std::nullopt;
  }
  return static_cast<std::uint16_t>(port);
}

// ---------------------------------------------------------------------------
// Setting kinds.

std::optional<CameraSettingKind> setting_kind_of(std::string_view word) {
  std::string lowered(white_space::trim(word));
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lowered.empty()) return std::nullopt;
  auto read = encoding::json::Codec<CameraSettingKind>::parse(lowered);
  return read;
}

std::optional<std::string> setting_refuses(CameraSettingKind kind, double value) {
  if (kind == CameraSettingKind::Custom) return std::string(kCustomSetting);
  if (!std::isfinite(value)) return std::string(kNotANumber);
  if (kind == CameraSettingKind::Float || kind == CameraSettingKind::Double) return std::nullopt;
  return integer_refusal(kind, value);
}

// ---------------------------------------------------------------------------
// Camera state.

std::vector<CameraSource> Camera::sources_said(const Camera* previous) const {
  std::vector<CameraSource> out;
  if (previous) {
    const bool same_camera = !information || (previous->information && previous->information->vendor == information->vendor &&
                                              previous->information->model == information->model);
    if (same_camera) out = previous->sources;
  }
  bool thermal = false;
  if (information && (information->flags & kThermalRangeFlag) != 0) {
    thermal = true;
  } else {
    thermal = std::any_of(streams.begin(), streams.end(), [](const CameraStream& s) {
      return (s.flags & (kStreamThermal | kStreamThermalRange)) != 0;
    });
  }
  const bool daylight = std::any_of(streams.begin(), streams.end(), [](const CameraStream& s) {
    return (s.flags & (kStreamThermal | kStreamThermalRange)) == 0;
  });
  if (daylight) out.push_back(CameraSource::Daylight);
  if (thermal) out.push_back(CameraSource::Thermal);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::optional<std::string> Camera::photos_not_listed() const {
  if (photosDropped == 0) return std::nullopt;
  const std::string first =
      photosDropped == 1 ? std::string("1 older photo is") : fmt::format("{} older photos are", grouped(photosDropped));
  const std::string_view third = photosDropped == 1 ? "The photo itself stays" : "The photos themselves stay";
  return fmt::format(
      "{} not listed here, because Tesmir keeps at most {} photos from one camera, whose list is its own to send. {} "
      "on the camera's card.",
      first, grouped(kPhotosListedAtMost), third);
}

bool Camera::cannot_record_in_its_mode() const {
  if (!information) return false;
  if (!settings || !settings->mode || *settings->mode == CameraMode::Video) return false;
  return has(information->flags, CameraCapability::Modes) &&
         !has(information->flags, CameraCapability::VideoInImageMode);
}

bool Camera::allows(const CameraAction& action) const {
  if (!information) return true;
  const std::uint32_t flags = information->flags;
  auto can = [&](CameraCapability c) { return has(flags, c); };
  return std::visit(
      [&](const auto& a) -> bool {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, SetMode> || std::is_same_v<A, ToggleMode>) {
          return can(CameraCapability::Modes);
        } else if constexpr (std::is_same_v<A, TakePhoto> || std::is_same_v<A, StartInterval> ||
                             std::is_same_v<A, StopInterval>) {
          return can(CameraCapability::CaptureImage);
        } else if constexpr (std::is_same_v<A, StartRecording> || std::is_same_v<A, StopRecording> ||
                             std::is_same_v<A, ToggleRecording>) {
          return can(CameraCapability::CaptureVideo);
        } else if constexpr (std::is_same_v<A, ZoomStep> || std::is_same_v<A, ZoomTo> || std::is_same_v<A, ZoomRate>) {
          return can(CameraCapability::BasicZoom);
        } else if constexpr (std::is_same_v<A, FocusStep> || std::is_same_v<A, FocusTo> ||
                             std::is_same_v<A, FocusAuto> || std::is_same_v<A, FocusRate>) {
          return can(CameraCapability::BasicFocus);
        } else if constexpr (std::is_same_v<A, TrackPoint>) {
          return can(CameraCapability::TrackingPoint);
        } else if constexpr (std::is_same_v<A, TrackRectangle>) {
          return can(CameraCapability::TrackingRectangle);
        } else if constexpr (std::is_same_v<A, StopTracking>) {
          return can(CameraCapability::TrackingPoint) || can(CameraCapability::TrackingRectangle);
        } else if constexpr (std::is_same_v<A, Format> || std::is_same_v<A, Reset> || std::is_same_v<A, SetSetting>) {
          // A camera that only sends video has no card or settings of its own.
          return (flags & ~kThermalRangeFlag) != kVideoStreamFlag;
        } else {
          static_assert(std::is_same_v<A, SetSource> || std::is_same_v<A, ToggleSource>);
          return true;
        }
      },
      static_cast<const CameraAction::Variant&>(action));
}

std::expected<CameraAction, std::string> Camera::toggled(CameraAction action) const {
  if (std::holds_alternative<ToggleRecording>(action)) {
    if (!capture) return std::unexpected(std::string("has not said yet whether it is recording"));
    if (capture->recording) return CameraAction(StopRecording{});
    return CameraAction(StartRecording{});
  }
  if (std::holds_alternative<ToggleMode>(action)) {
    if (!settings || !settings->mode)
      return std::unexpected(std::string("has not said yet whether it is in photo or video mode"));
    if (*settings->mode == CameraMode::Photo) return CameraAction(SetMode{CameraMode::Video});
    return CameraAction(SetMode{CameraMode::Photo});
  }
  if (std::holds_alternative<ToggleSource>(action)) {
    if (streams.empty()) return std::unexpected(std::string("has not said yet which picture it shows"));
    // Only the thermal flag counts here, not "thermal range enabled".
    const bool thermal = std::any_of(streams.begin(), streams.end(),
                                     [](const CameraStream& s) { return (s.flags & kStreamThermal) != 0; });
    return CameraAction(SetSource{thermal ? CameraSource::Daylight : CameraSource::Thermal});
  }
  return action;
}

// ---------------------------------------------------------------------------
// Actions.

std::optional<std::string> CameraAction::invalid() const {
  auto fail = [](std::string_view s) { return std::optional<std::string>(std::string(s)); };
  auto within = [](float v, float low, float high) { return v >= low && v <= high; };  // NaN fails
  return std::visit(
      [&](const auto& a) -> std::optional<std::string> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, SetSetting>) {
          const bool plain = !a.name.empty() && a.name.size() <= 16 &&
                             std::all_of(a.name.begin(), a.name.end(),
                                         [](char c) { return static_cast<unsigned char>(c) < 0x80; });
          if (!plain) return fail("a setting's name is 1 to 16 plain characters");
          if (!std::isfinite(a.value)) return fail(kNotANumber);
          if (!a.kind) return std::nullopt;
          if (*a.kind == CameraSettingKind::Custom) return fail(kCustomSetting);
          if (*a.kind == CameraSettingKind::Float || *a.kind == CameraSettingKind::Double) return std::nullopt;
          return integer_refusal(*a.kind, a.value);
        } else if constexpr (std::is_same_v<A, StartInterval>) {
          if (!(std::isfinite(a.intervalS) && a.intervalS > 0)) return fail("an interval is a number of seconds above 0");
          if (a.count && *a.count < 1)
            return fail("a count of photos is at least 1. Leave it out to go on until stopped");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, ZoomStep> || std::is_same_v<A, FocusStep>) {
          if (a.steps == 0) return fail("a step is in one direction: not 0");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, ZoomTo> || std::is_same_v<A, FocusTo>) {
          if (!within(a.percent, 0, 100)) return fail("a place in the range is from 0 to 100");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, Format>) {
          if (a.storageId && *a.storageId == 0) return fail("cards are numbered from 1");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, TrackPoint>) {
          if (!within(a.x, 0, 1) || !within(a.y, 0, 1))
            return fail("a point in the picture is from 0 to 1 across it and down it");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, TrackRectangle>) {
          const bool ok = within(a.left, 0, 1) && within(a.top, 0, 1) && within(a.right, 0, 1) &&
                          within(a.bottom, 0, 1) && a.right > a.left && a.bottom > a.top;
          if (!ok)
            return fail(
                "a box in the picture has its sides from 0 to 1, its left before its right and its top before its "
                "bottom");
          return std::nullopt;
        } else if constexpr (std::is_same_v<A, ZoomRate> || std::is_same_v<A, FocusRate>) {
          if (!(std::fabs(a.rate) <= 1)) return fail("a rate is from -1 to 1, and 0 stops");
          return std::nullopt;
        } else {
          return std::nullopt;
        }
      },
      static_cast<const Variant&>(*this));
}

std::string CameraAction::label() const {
  return std::visit(
      [&](const auto& a) -> std::string {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, SetMode>) {
          switch (a.mode) {
            case CameraMode::Photo: return "Switch the camera to photo mode";
            case CameraMode::Video: return "Switch the camera to video mode";
            case CameraMode::Survey: return "Switch the camera to survey mode";
          }
          return {};
        } else if constexpr (std::is_same_v<A, TakePhoto>) {
          return "Take a photo";
        } else if constexpr (std::is_same_v<A, StartInterval>) {
          if (a.count) return fmt::format("Take {} photos, one every {} s", *a.count, label_number(a.intervalS));
          return fmt::format("Take a photo every {} s", label_number(a.intervalS));
        } else if constexpr (std::is_same_v<A, StopInterval>) {
          return "Stop taking photos";
        } else if constexpr (std::is_same_v<A, StartRecording>) {
          return "Start recording";
        } else if constexpr (std::is_same_v<A, StopRecording>) {
          return "Stop recording";
        } else if constexpr (std::is_same_v<A, ZoomStep>) {
          return a.steps < 0 ? "Zoom out" : "Zoom in";
        } else if constexpr (std::is_same_v<A, ZoomTo>) {
          return fmt::format("Zoom to {}%", label_number(a.percent));
        } else if constexpr (std::is_same_v<A, FocusStep>) {
          return a.steps < 0 ? "Focus nearer" : "Focus farther";
        } else if constexpr (std::is_same_v<A, FocusTo>) {
          return fmt::format("Focus at {}%", label_number(a.percent));
        } else if constexpr (std::is_same_v<A, FocusAuto>) {
          return "Focus automatically";
        } else if constexpr (std::is_same_v<A, Format>) {
          return "Format the camera's card";
        } else if constexpr (std::is_same_v<A, Reset>) {
          return "Reset the camera's settings";
        } else if constexpr (std::is_same_v<A, SetSetting>) {
          return fmt::format("Set the camera's {} to {}", a.name, label_number(a.value));
        } else if constexpr (std::is_same_v<A, SetSource>) {
          return a.source == CameraSource::Daylight ? "Switch the camera to its daylight picture"
                                                    : "Switch the camera to its thermal picture";
        } else if constexpr (std::is_same_v<A, TrackPoint>) {
          return "Track a point in the camera's picture";
        } else if constexpr (std::is_same_v<A, TrackRectangle>) {
          return "Track a box in the camera's picture";
        } else if constexpr (std::is_same_v<A, StopTracking>) {
          return "Stop the camera's tracking";
        } else if constexpr (std::is_same_v<A, ToggleRecording>) {
          return "Record or stop";
        } else if constexpr (std::is_same_v<A, ToggleMode>) {
          return "Swap photo and video";
        } else if constexpr (std::is_same_v<A, ToggleSource>) {
          return "Swap Daylight and Thermal";
        } else if constexpr (std::is_same_v<A, ZoomRate>) {
          return a.rate > 0 ? "Zoom in" : a.rate < 0 ? "Zoom out" : "Stop zooming";
        } else {
          static_assert(std::is_same_v<A, FocusRate>);
          return a.rate > 0 ? "Focus farther" : a.rate < 0 ? "Focus nearer" : "Stop focusing";
        }
      },
      static_cast<const Variant&>(*this));
}

}  // namespace tesmir_core::domain::camera
