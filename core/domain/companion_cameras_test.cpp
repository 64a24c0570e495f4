#include "core/domain/companion_cameras.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tesmir_core::domain::companion_cameras;

TEST(CompanionCameraModes, Syntax) {
  struct Case {
    const char* text;
    std::optional<ModeSyntax> want;
  };
  const Case cases[] = {
      {"2304:1296", ModeSyntax{2304, 1296, std::nullopt}},
      {"2304:1296:10", ModeSyntax{2304, 1296, 10}},
      {"2304:1296:10:U", ModeSyntax{2304, 1296, 10}},
      {"+2304:1296:10:P", ModeSyntax{2304, 1296, 10}},
      {"4294967295:1:1", ModeSyntax{4294967295u, 1, 1}},
      {"4294967296:1", std::nullopt},
      {"2304:1296:10:p", std::nullopt},
      {"2304:1296:10:PP", std::nullopt},
      {"2304:1296:10:", std::nullopt},
      {"2304", std::nullopt},
      {"1:2:3:P:5", std::nullopt},
      {"-2304:1296", std::nullopt},
      {"2304: 1296", std::nullopt},
      {"2304::10", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_mode(c.text), c.want) << c.text;
}

TEST(CompanionCameraModes, KnownSensor) {
  for (const char* name : {"imx708", "IMX708_NOIR ", " imx708_wide_noir", "imx708_noir_noir"}) {
    auto modes = sensor_modes(name);
    ASSERT_TRUE(modes.has_value()) << name;
    ASSERT_EQ(modes->size(), 3u);
    EXPECT_EQ((*modes)[0], (SensorMode{1536, 864, 120}));
    EXPECT_EQ((*modes)[1], (SensorMode{2304, 1296, 56}));
    EXPECT_EQ((*modes)[2], (SensorMode{4608, 2592, 14}));
  }
  for (const char* name : {"imx708_wide", "imx477", "imx219", ""}) EXPECT_FALSE(sensor_modes(name).has_value()) << name;
}

PictureSettings picture(std::uint32_t w, std::uint32_t h, std::uint32_t fps, std::string mode = "") {
  return PictureSettings{w, h, fps, std::move(mode), 30, 2000000};
}

std::string picture_error(const PictureSettings& p, std::optional<std::string_view> sensor) {
  auto r = check_picture(p, sensor);
  return r ? "" : r.error();
}

TEST(CompanionCameraPicture, Checks) {
  PictureSettings slow_bitrate = picture(1920, 1080, 30);
  slow_bitrate.bitrate = 99999;
  PictureSettings fast_bitrate = picture(1920, 1080, 30);
  fast_bitrate.bitrate = 25000001;
  PictureSettings no_keyframes = picture(1920, 1080, 30);
  no_keyframes.idrPeriod = 0;
  struct Case {
    PictureSettings p;
    std::optional<std::string_view> sensor;
    std::string error;
  };
  const Case cases[] = {
      {picture(1920, 1080, 30), "imx708", ""},
      {picture(1920, 1080, 60), "imx708", "The imx708 sensor cannot give 1920\u00d71080 at 60 pictures a second."},
      {picture(1920, 1080, 60), "IMX708_NOIR", "The IMX708_NOIR sensor cannot give 1920\u00d71080 at 60 pictures a second."},
      {picture(1920, 1080, 30, "2304:1296:12:P"), "imx708", "The imx708 sensor's modes are 10-bit."},
      {picture(1920, 1080, 30, "1920:1080:10:P"), "imx708",
       "The imx708 sensor has no 1920\u00d71080 mode. Its modes are 1536\u00d7864, 2304\u00d71296, 4608\u00d72592."},
      {picture(1920, 1080, 30, "2304:1296"), "imx708", ""},
      {picture(1920, 1080, 30, "1536:864:10:P"), "imx708", "1920\u00d71080 is larger than the 1536\u00d7864 sensor mode."},
      {picture(1280, 720, 60, "2304:1296:10:P"), "imx708",
       "The 2304\u00d71296 sensor mode gives at most 56 pictures a second."},
      {picture(1280, 720, 121, "2304:1296:10:P"), "imx708", "Use 1 to 120 pictures a second."},
      {picture(1280, 720, 0), std::nullopt, "Use 1 to 120 pictures a second."},
      {picture(1281, 720, 30), std::nullopt, "Use an even width and height."},
      {picture(8194, 720, 30), std::nullopt, "Use a width and height from 64 to 8192."},
      {picture(62, 720, 30), std::nullopt, "Use a width and height from 64 to 8192."},
      {no_keyframes, std::nullopt, "Use a keyframe every 1 to 600 pictures."},
      {slow_bitrate, std::nullopt, "Use a bitrate from 0.1 to 25 Mbit/s."},
      {fast_bitrate, std::nullopt, "Use a bitrate from 0.1 to 25 Mbit/s."},
      {picture(1920, 1080, 30, "wide"), std::nullopt,
       "wide is not a sensor mode. Write it as width:height:bit depth:packing, such as 2304:1296:10:P."},
      {picture(1920, 1080, 30, "1920:1080:12:P"), "imx219", ""},
      {picture(8192, 8192, 120, "1:1"), std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(picture_error(c.p, c.sensor), c.error) << c.p.width << " " << c.p.mode;
}

CompanionCameraPath path_of(std::string name, std::string source) {
  CompanionCameraPath p;
  p.name = std::move(name);
  p.source = std::move(source);
  return p;
}

std::string path_error(std::string_view name) {
  auto r = check_path_name(name);
  return r ? "" : r.error();
}

TEST(CompanionCameraPaths, NamesTheSystemCanSet) {
  EXPECT_EQ(path_error("cam1"), "");
  EXPECT_EQ(path_error(""), "A camera path needs a name.");
  EXPECT_EQ(path_error("Cam_1"),
            "MediaMTX reads path names from the environment in lower case, so Tesmir cannot set Cam_1. Rename it in "
            "lower case to adjust it here.");
  EXPECT_EQ(path_error("cam_1"),
            "MediaMTX ends a path's name at the first _ in the environment, so Tesmir cannot set cam_1. Rename it "
            "without _ to adjust it here.");
  const std::string systemd =
      "systemd allows only letters, digits and _ in an environment variable's name, so Tesmir cannot set {}. Rename "
      "it with letters and digits only to adjust it here.";
  for (std::string name : {"cam-1", "cam\xC3\xA9", "front/left"}) {
    std::string want = systemd;
    want.replace(want.find("{}"), 2, name);
    EXPECT_EQ(path_error(name), want) << name;
  }

  CompanionCameraPath path = path_of("cam1", "rpiCamera");
  EXPECT_TRUE(path.adjustable().has_value());
  path.name = "cam_1";
  EXPECT_EQ(path.adjustable().error(), path_error("cam_1"));
  path.source = "publisher";
  path.name = "cam1";
  EXPECT_EQ(path.adjustable().error(), "Only a Raspberry Pi camera (source rpiCamera) can be adjusted here.");
}

TEST(CompanionCameraPresets, MatchingAndOffered) {
  for (PicturePreset preset : kPicturePresets) EXPECT_EQ(PicturePreset::matching(preset.picture()), preset);
  PictureSettings low = PicturePreset{PicturePreset::LowLatency}.picture();
  EXPECT_EQ(low, (PictureSettings{1536, 864, 50, "2304:1296:10:P", 50, 2000000}));
  low.mode.clear();
  EXPECT_FALSE(PicturePreset::matching(low).has_value());
  EXPECT_EQ(PicturePreset{PicturePreset::DataSaver}.picture(), (PictureSettings{1280, 720, 30, "2304:1296:10:P", 30, 1000000}));

  using V = std::vector<PicturePreset>;
  EXPECT_EQ(PicturePreset::offered("imx708"), (V{PicturePreset::LowLatency, PicturePreset::Detail, PicturePreset::Fastest,
                                          PicturePreset::DataSaver}));
  EXPECT_EQ(PicturePreset::offered(std::nullopt), (V{PicturePreset::Detail}));
  EXPECT_EQ(PicturePreset::offered("imx219"), (V{PicturePreset::Detail}));
}

TEST(CompanionCameraAddresses, PathPart) {
  struct Case {
    const char* address;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"rtsp://10.0.0.5:8554/cam/", "cam"},
      {"rtsp://10.0.0.5:8554/front/left?x=1", "front/left"},
      {"  rtsp://user:pw@10.0.0.5:8554//cam#frag \n", "cam"},
      {"rtsp://10.0.0.5:8554", std::nullopt},
      {"rtsp://10.0.0.5:8554/", std::nullopt},
      {"rtsp://10.0.0.5:8554/?x=/cam", std::nullopt},
      {"10.0.0.5:8554/cam", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(address_path(c.address), c.path) << c.address;
}

TEST(CompanionCameraAddresses, PathNamedByAnAddress) {
  CompanionCameras cams;
  cams.paths = {path_of("front", "publisher"), path_of("ront", "rpiCamera"),
                path_of("front", "rpiCamera"), path_of("cams/front", "rpiCamera")};
  const std::vector<std::string> addresses = {"rtsp://10.0.0.5/", "rtsp://10.0.0.5:8554/cams/front"};
  EXPECT_EQ(cams.named_by(addresses), &cams.paths[2]);

  cams.paths.erase(cams.paths.begin() + 2);
  EXPECT_EQ(cams.named_by(addresses), &cams.paths[2]);  // cams/front itself

  cams.paths.pop_back();
  EXPECT_EQ(cams.named_by(addresses), nullptr);  // neither a publisher nor "ront"
  EXPECT_EQ(cams.named_by({}), nullptr);
  const std::vector<std::string> no_path = {"rtsp://10.0.0.5:8554"};
  cams.paths = {path_of("front", "rpiCamera")};
  EXPECT_EQ(cams.named_by(no_path), nullptr);
}

}  // namespace
