#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/camera.hpp"

namespace tesmir_core::domain::camera {
namespace {

using S = CameraSource;

CameraInformation info_with(std::uint32_t flags, std::string model = "X1") {
  CameraInformation i;
  i.vendor = "Acme";
  i.model = std::move(model);
  i.flags = flags;
  return i;
}

CameraStream stream_with(std::uint16_t flags, std::string uri = "rtsp://cam/x") {
  CameraStream s;
  s.streamId = 1;
  s.uri = std::move(uri);
  s.flags = flags;
  return s;
}

TEST(CameraSourcesSaid, DerivesSourcesFromFlagsAndStreams) {
  Camera thermal_only;
  thermal_only.information = info_with(4096);
  EXPECT_EQ(thermal_only.sources_said(nullptr), (std::vector{S::Thermal}));

  Camera both = thermal_only;
  both.streams = {stream_with(1)};
  EXPECT_EQ(both.sources_said(nullptr), (std::vector{S::Daylight, S::Thermal}));

  Camera range_stream;
  range_stream.information = info_with(0);
  range_stream.streams = {stream_with(4)};
  EXPECT_EQ(range_stream.sources_said(nullptr), (std::vector{S::Thermal}));

  // Without the thermal-range capability, a thermal stream and a daylight one.
  Camera two_streams;
  two_streams.information = info_with(256);
  two_streams.streams = {stream_with(2), stream_with(0)};
  EXPECT_EQ(two_streams.sources_said(nullptr), (std::vector{S::Daylight, S::Thermal}));
}

TEST(CameraSourcesSaid, KeepsWhatTheSameCameraSaidBefore) {
  Camera previous;
  previous.information = info_with(0);
  previous.sources = {S::Daylight};

  // No information, no streams: keeps the previous sources.
  Camera silent;
  EXPECT_EQ(silent.sources_said(&previous), (std::vector{S::Daylight}));

  // The same camera adds what it says now, without repeats, daylight first.
  Camera same;
  same.information = info_with(4096);
  same.streams = {stream_with(0)};
  EXPECT_EQ(same.sources_said(&previous), (std::vector{S::Daylight, S::Thermal}));
  Camera thermal_now;
  thermal_now.information = info_with(4096);
  Camera prev_thermal = previous;
  prev_thermal.sources = {S::Thermal};
  thermal_now.streams = {stream_with(0)};
  EXPECT_EQ(thermal_now.sources_said(&prev_thermal), (std::vector{S::Daylight, S::Thermal}));

  // Another model starts afresh.
  Camera other;
  other.information = info_with(0, "X2");
  EXPECT_TRUE(other.sources_said(&previous).empty());

  // A previous record that had not said what it is does not count as the same camera.
  Camera unnamed_previous;
  unnamed_previous.sources = {S::Thermal};
  Camera named;
  named.information = info_with(0);
  EXPECT_TRUE(named.sources_said(&unnamed_previous).empty());
}

TEST(CameraPhotosNotListed, WordsTheDroppedCount) {
  Camera c;
  EXPECT_EQ(c.photos_not_listed(), std::nullopt);
  c.photosDropped = 1;
  EXPECT_EQ(c.photos_not_listed(),
            "1 older photo is not listed here, because Tesmir keeps at most 100,000 photos from one camera, whose "
            "list is its own to send. The photo itself stays on the camera's card.");
  c.photosDropped = 2500;
  EXPECT_EQ(c.photos_not_listed(),
            "2,500 older photos are not listed here, because Tesmir keeps at most 100,000 photos from one camera, "
            "whose list is its own to send. The photos themselves stay on the camera's card.");
  c.photosDropped = 1000000;
  EXPECT_TRUE(c.photos_not_listed()->starts_with("1,000,000 older photos are"));
}

TEST(CameraGrouped, PutsCommasBetweenGroupsOfThree) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},
      {100000, "100,000"}, {1234567, "1,234,567"}, {18446744073709551615u, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, want] : cases) EXPECT_EQ(grouped(n), want);
}

TEST(CameraCannotRecordInItsMode, OnlyInPhotoOrSurveyModeWithoutVideoInImageMode) {
  constexpr std::uint32_t modes = 4;
  constexpr std::uint32_t video_in_image = 16;
  auto camera = [](std::optional<CameraMode> mode, std::uint32_t flags, bool with_info = true) {
    Camera c;
    if (with_info) c.information = info_with(flags);
    c.settings = CameraSettings{mode, std::nullopt, std::nullopt};
    return c;
  };
  EXPECT_TRUE(camera(CameraMode::Survey, modes).cannot_record_in_its_mode());
  EXPECT_TRUE(camera(CameraMode::Photo, modes | 1).cannot_record_in_its_mode());
  EXPECT_FALSE(camera(CameraMode::Video, modes).cannot_record_in_its_mode());
  EXPECT_FALSE(camera(std::nullopt, modes).cannot_record_in_its_mode());
  EXPECT_FALSE(camera(CameraMode::Photo, modes | video_in_image).cannot_record_in_its_mode());
  EXPECT_FALSE(camera(CameraMode::Photo, 0).cannot_record_in_its_mode());
  EXPECT_FALSE(camera(CameraMode::Photo, modes, false).cannot_record_in_its_mode());
  Camera no_settings;
  no_settings.information = info_with(modes);
  EXPECT_FALSE(no_settings.cannot_record_in_its_mode());
}

TEST(CameraAllows, ByTheCapabilitiesItSaid) {
  auto camera = [](std::uint32_t flags) {
    Camera c;
    c.information = info_with(flags);
    return c;
  };
  struct Case {
    CameraAction action;
    std::uint32_t allowed_with;  // a flags word that allows it
    std::uint32_t refused_with;  // one that does not
  };
  const Case cases[] = {
      {SetMode{CameraMode::Video}, 4, 0},  {ToggleMode{}, 4, 3},       {TakePhoto{}, 2, 1},
      {StartInterval{1, std::nullopt}, 2, 1}, {StopInterval{}, 2, 0},  {StartRecording{}, 1, 2},
      {StopRecording{}, 1, 2},             {ToggleRecording{}, 1, 2},  {ZoomStep{1}, 64, 128},
      {ZoomTo{1}, 64, 0},                  {ZoomRate{1}, 64, 0},       {FocusStep{1}, 128, 64},
      {FocusTo{1}, 128, 0},                {FocusAuto{}, 128, 0},      {FocusRate{1}, 128, 0},
      {TrackPoint{}, 512, 1024},           {TrackRectangle{}, 1024, 512}, {StopTracking{}, 512, 2048},
      {StopTracking{}, 1024, 0},           {Format{}, 258, 256},       {Reset{}, 0, 4352},
      {SetSetting{"ISO", 1, std::nullopt}, 256 | 8192, 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action.label());
    EXPECT_TRUE(camera(c.allowed_with).allows(c.action));
    EXPECT_FALSE(camera(c.refused_with).allows(c.action));
  }
  EXPECT_TRUE(camera(0).allows(SetSource{CameraSource::Thermal}));
  EXPECT_TRUE(camera(0).allows(ToggleSource{}));
  // A camera that has not said what it is allows everything.
  Camera unknown;
  EXPECT_TRUE(unknown.allows(Format{}));
  EXPECT_TRUE(unknown.allows(TrackPoint{}));
}

TEST(CameraToggled, ResolvesTogglesByTheCameraState) {
  Camera c;
  EXPECT_EQ(c.toggled(ToggleRecording{}), std::unexpected(std::string("has not said yet whether it is recording")));
  EXPECT_EQ(c.toggled(ToggleMode{}),
            std::unexpected(std::string("has not said yet whether it is in photo or video mode")));
  EXPECT_EQ(c.toggled(ToggleSource{}), std::unexpected(std::string("has not said yet which picture it shows")));
  EXPECT_EQ(c.toggled(TakePhoto{}), CameraAction(TakePhoto{}));
  EXPECT_EQ(c.toggled(ZoomTo{250}), CameraAction(ZoomTo{250}));

  c.capture = CameraCapture{};
  EXPECT_EQ(c.toggled(ToggleRecording{}), CameraAction(StartRecording{}));
  c.capture->recording = true;
  EXPECT_EQ(c.toggled(ToggleRecording{}), CameraAction(StopRecording{}));

  c.settings = CameraSettings{};
  EXPECT_FALSE(c.toggled(ToggleMode{}).has_value());
  c.settings->mode = CameraMode::Survey;
  EXPECT_EQ(c.toggled(ToggleMode{}), CameraAction(SetMode{CameraMode::Photo}));
  c.settings->mode = CameraMode::Video;
  EXPECT_EQ(c.toggled(ToggleMode{}), CameraAction(SetMode{CameraMode::Photo}));
  c.settings->mode = CameraMode::Photo;
  EXPECT_EQ(c.toggled(ToggleMode{}), CameraAction(SetMode{CameraMode::Video}));

  c.streams = {stream_with(1), stream_with(4)};  // thermal range alone does not count
  EXPECT_EQ(c.toggled(ToggleSource{}), CameraAction(SetSource{CameraSource::Thermal}));
  c.streams.push_back(stream_with(2));
  EXPECT_EQ(c.toggled(ToggleSource{}), CameraAction(SetSource{CameraSource::Daylight}));
}

TEST(CameraStreamUdpPort, ReadsUdpAddressesOnly) {
  const std::pair<const char*, std::optional<std::uint16_t>> cases[] = {
      {"udp://0.0.0.0:5600/", 5600}, {"udp://5600", 5600},      {"udp://[::1]:5600", 5600},
      {"udp://:+5600", 5600},        {"udp://:0", 0},           {"  udp://:5600//  ", 5600},
      {"udp://:65535", 65535},       {"UDP://:5600", std::nullopt}, {"rtsp://host:554/x", std::nullopt},
      {"udp://host:5600?x=1", std::nullopt}, {"udp://:65536", std::nullopt}, {"udp://", std::nullopt},
      {"udp://:+", std::nullopt},    {"udp://:-1", std::nullopt}, {"udp://:", std::nullopt},
      {"udp://://", std::nullopt},   {"udp://:5600 ", 5600},    {"udp://:99999999999999999999", std::nullopt},
  };
  for (const auto& [uri, want] : cases) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(stream_with(0, uri).udp_port(), want);
  }
}

TEST(CameraSettingKind, OfATypeWord) {
  EXPECT_EQ(setting_kind_of(" UInt16 "), CameraSettingKind::Uint16);
  EXPECT_EQ(setting_kind_of("BOOL"), CameraSettingKind::Bool);
  EXPECT_EQ(setting_kind_of("custom"), CameraSettingKind::Custom);
  EXPECT_EQ(setting_kind_of("int"), std::nullopt);
  EXPECT_EQ(setting_kind_of(""), std::nullopt);
  EXPECT_EQ(setting_kind_of("   "), std::nullopt);
  EXPECT_EQ(setting_kind_of("uint 8"), std::nullopt);
}

TEST(CameraSettingKind, RefusesValuesItCannotHold) {
  const std::string outside = "the value is outside what this setting's type holds";
  const std::string whole = "this setting takes whole numbers";
  using K = CameraSettingKind;
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    K kind;
    double value;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {K::Uint8, 255, std::nullopt},
      {K::Uint8, 256, outside},
      {K::Uint8, 1.5, whole},
      {K::Uint8, 300.5, whole},
      {K::Bool, 2, outside},
      {K::Bool, -0.0, std::nullopt},
      {K::Custom, nan, "a setting of a custom type is read only by its maker's own software"},
      {K::Double, 1e300, std::nullopt},
      {K::Float, -inf, "a setting's value is a number"},
      {K::Int8, nan, "a setting's value is a number"},
      {K::Uint64, 18446744073709551616.0, outside},
      {K::Uint64, 18446744073709549568.0, std::nullopt},
      {K::Int64, 9223372036854775808.0, outside},
      {K::Int64, -9223372036854775808.0, std::nullopt},
      {K::Int16, -32769, outside},
      {K::Uint32, 4294967295.0, std::nullopt},
      {K::Uint32, 4294967296.0, outside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(setting_refuses(c.kind, c.value), c.want);
  }
}

}  // namespace
}  // namespace tesmir_core::domain::camera
