#include "core/domain/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/record_json_test_util.hpp"

namespace tesmir_core::domain::camera {
namespace {

using testing::check_cases;
using testing::JsonCase;
using testing::rewrite;
using testing::rewrite_from_value;
namespace json = encoding::json;

TEST(CameraJson, DefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"camera with only its required members", rewrite<Camera>,
       R"({"version":3,"present":false,"componentId":100,"vehicleId":"v1","id":"v1/100"})",
       R"({"id":"v1/100","vehicleId":"v1","componentId":100,"present":false,"version":3})"},
      {"camera without version", rewrite<Camera>, R"({"id":"a","vehicleId":"v","componentId":1,"present":true})",
       "error: missing field `version`"},
      {"camera with id twice", rewrite<Camera>,
       R"({"id":"a","id":"b","vehicleId":"v","componentId":1,"present":true,"version":1})",
       "error: duplicate field `id`"},
      {"counts of 0 are left out", rewrite<Camera>,
       R"({"id":"a","vehicleId":"v","componentId":1,"present":true,"photosListed":0,"photosDropped":0,"streams":[],)"
       R"("photos":[],"sources":[],"version":1})",
       R"({"id":"a","vehicleId":"v","componentId":1,"present":true,"version":1})"},
      {"photos dropped at its limit", rewrite<Camera>,
       R"({"id":"a","vehicleId":"v","componentId":1,"present":true,"photosDropped":4294967295,"version":1})",
       nullptr},
      {"everything in table order", rewrite<Camera>,
       R"({"id":"v/1/2","vehicleId":"v","componentId":1,"deviceId":2,"present":true,"information":{"flags":0},)"
       R"("streams":[{"streamId":1,"uri":"rtsp://cam/x","kind":0}],"settings":{},"capture":{"recording":false},)"
       R"("storage":{"storageId":1,"status":"empty"},"photos":[{"index":0,"takenAtUs":5,"ok":true}],)"
       R"("photosListed":1,"photosDropped":2,"sources":["daylight","thermal"],"recordingNotAsked":"r1","version":9})",
       R"({"id":"v/1/2","vehicleId":"v","componentId":1,"deviceId":2,"present":true,)"
       R"("information":{"firmwareVersion":0,"lensId":0,"flags":0,"definitionVersion":0,"gimbalDeviceId":0},)"
       R"("streams":[{"streamId":1,"uri":"rtsp://cam/x","kind":0,"encoding":0,"flags":0,"frameRateHz":0.0,"width":0,)"
       R"("height":0,"bitrate":0,"rotation":0,"hfov":0}],"settings":{},"capture":{"recording":false,"photoCount":0},)"
       R"("storage":{"storageId":1,"count":0,"status":"empty","totalMib":0.0,"usedMib":0.0,"availableMib":0.0},)"
       R"("photos":[{"index":0,"takenAtUs":5,"ok":true}],"photosListed":1,"photosDropped":2,)"
       R"("sources":["daylight","thermal"],"recordingNotAsked":"r1","version":9})"},
      {"information without flags", rewrite<CameraInformation>, R"({"vendor":"Acme"})",
       "error: missing field `flags`"},
      {"information with sizes as pairs", rewrite<CameraInformation>,
       R"({"vendor":"Acme","model":"X1","firmwareVersion":16909060,"focalLengthMm":4.5,"sensorSizeMm":[6.17,4.55],)"
       R"("resolutionPx":[4000,3000],"lensId":1,"flags":4352,"definitionVersion":3,)"
       R"("definitionUri":"mftp://camera.xml","gimbalDeviceId":154})",
       nullptr},
      {"sensor size needs two values", rewrite<CameraInformation>, R"({"flags":0,"sensorSizeMm":[6.17]})",
       "error: invalid length 1, expected a tuple of size 2"},
      {"resolution of three values", rewrite<CameraInformation>, R"({"flags":0,"resolutionPx":[1,2,3]})",
       "error: trailing characters"},
      {"resolution beyond 16 bits", rewrite<CameraInformation>, R"({"flags":0,"resolutionPx":[65536,1]})",
       "error: invalid value: integer `65536`, expected u16"},
      {"stream without kind", rewrite<CameraStream>, R"({"streamId":1,"uri":"rtsp://x"})",
       "error: missing field `kind`"},
      {"stream name and source id", rewrite<CameraStream>,
       R"({"streamId":2,"name":"Thermal","uri":"udp://:5600","kind":1,"encoding":1,"flags":3,"frameRateHz":29.97,)"
       R"("width":640,"height":512,"bitrate":2000000,"rotation":90,"hfov":50,"sourceId":"udp-5600-10.0.0.2"})",
       nullptr},
      {"stream frame rate null", rewrite<CameraStream>,
       R"({"streamId":1,"uri":"rtsp://x","kind":0,"frameRateHz":null})",
       "error: invalid type: null, expected f32"},
      {"settings empty", rewrite<CameraSettings>, "{}", "{}"},
      {"settings mode capitalised", rewrite<CameraSettings>, R"({"mode":"Photo"})",
       "error: unknown variant `Photo`, expected one of `photo`, `video`, `survey`"},
      {"settings", rewrite<CameraSettings>, R"({"mode":"survey","zoomPct":12.5,"focusPct":0.1})", nullptr},
      {"capture counts of 0", rewrite<CameraCapture>,
       R"({"recording":true,"photosLost":0,"photosNotAsked":0,"photosAwaited":0})",
       R"({"recording":true,"photoCount":0})"},
      {"capture counts", rewrite<CameraCapture>,
       R"({"intervalS":2.5,"recording":false,"recordingSinceUs":7,"photoCount":4,"photosLost":1,)"
       R"("photosNotAsked":2,"photosAwaited":3,"availableMib":1024.0})",
       nullptr},
      {"capture without recording", rewrite<CameraCapture>, "{}", "error: missing field `recording`"},
      {"storage without status", rewrite<CameraStorage>, R"({"storageId":1})", "error: missing field `status`"},
      {"storage", rewrite<CameraStorage>,
       R"({"storageId":1,"count":2,"status":"not-supported","totalMib":0.0,"usedMib":0.0,"availableMib":0.0,"name":"SD"})",
       nullptr},
      {"photo place needs all four", rewrite<CameraPhotoPlace>,
       R"({"latitudeDeg":1.0,"longitudeDeg":2.0,"altitudeAmslM":3.0})", "error: missing field `relativeAltitudeM`"},
      {"photo", rewrite<CameraPhoto>,
       R"({"index":3,"takenAtUs":9,"place":{"latitudeDeg":47.1,"longitudeDeg":8.5,"altitudeAmslM":500.0,)"
       R"("relativeAltitudeM":-2.5},"ok":false,"file":"DSC0003.JPG"})",
       nullptr},
      {"photo without ok", rewrite<CameraPhoto>, R"({"index":3,"takenAtUs":9})", "error: missing field `ok`"},
      {"from a parsed value alike", rewrite_from_value<CameraStream>, R"({"streamId":1,"uri":"rtsp://x"})",
       "error: missing field `kind`"},
  };
  check_cases(cases);
}

TEST(CameraJson, SinglePrecisionNumbersAreWrittenByTheirShortestText) {
  CameraInformation info;
  info.sensorSizeMm = std::array<float, 2>{6.17f, 4.55f};
  info.resolutionPx = std::array<std::uint16_t, 2>{4000, 3000};
  info.focalLengthMm = 0.1f;
  EXPECT_EQ(json::to_string(info),
            R"({"firmwareVersion":0,"focalLengthMm":0.1,"sensorSizeMm":[6.17,4.55],"resolutionPx":[4000,3000],)"
            R"("lensId":0,"flags":0,"definitionVersion":0,"gimbalDeviceId":0})");

  CameraStream nan_rate;
  nan_rate.uri = "rtsp://x";
  nan_rate.frameRateHz = std::nanf("");
  const std::string text = json::to_string(nan_rate);
  EXPECT_NE(text.find(R"("frameRateHz":null)"), std::string::npos);
  EXPECT_FALSE(json::from_string<CameraStream>(text).has_value());
}

TEST(CameraJson, AddressesAreWrittenWithoutTheirPasswords) {
  Camera cam;
  cam.id = "v/100";
  cam.vehicleId = "v";
  CameraInformation info;
  info.definitionUri = "http://admin:S3cr3tPw@10.0.0.5/camera.xml";
  cam.information = info;
  CameraStream stream;
  stream.uri = "rtsp://admin:S3cr3tPw@10.0.0.5:554/live?token=S3cr3tPw";
  cam.streams.push_back(stream);
  CameraPhoto photo;
  photo.file = "http://10.0.0.5/DSC1.JPG?auth=S3cr3tPw";
  cam.photos.push_back(photo);

  const std::string text = json::to_string(cam);
  EXPECT_EQ(text.find("S3cr3tPw"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("uri":"rtsp://admin@10.0.0.5:554/live?token=")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("definitionUri":"http://admin@10.0.0.5/camera.xml")"), std::string::npos) << text;
  std::string value_text;
  json::write_value(value_text, json::to_value(cam));
  EXPECT_EQ(value_text.find("S3cr3tPw"), std::string::npos);
  // The record itself keeps the address it was given, for opening the stream.
  EXPECT_EQ(cam.streams[0].uri, "rtsp://admin:S3cr3tPw@10.0.0.5:554/live?token=S3cr3tPw");
}

TEST(CameraEquality, ComparesEveryMember) {
  Camera a;
  a.id = "v/100";
  a.photos = {CameraPhoto{0, 1, std::nullopt, true, "a.jpg"}, CameraPhoto{1, 2, std::nullopt, true, "b.jpg"}};
  Camera b = a;
  EXPECT_EQ(a, b);
  b.photos.back().file = "c.jpg";
  EXPECT_NE(a, b);
  b = a;
  b.version = 1;
  EXPECT_NE(a, b);

  // Numbers compare by value: NaN never equals, 0 equals -0.
  CameraSettings s{CameraMode::Photo, std::nanf(""), std::nullopt};
  CameraSettings copy = s;
  EXPECT_NE(s, copy);
  EXPECT_EQ((CameraSettings{std::nullopt, 0.0f, std::nullopt}), (CameraSettings{std::nullopt, -0.0f, std::nullopt}));
}

TEST(CameraCapability, OfAFlagsWordInBitOrder) {
  EXPECT_EQ(capabilities_of(4352), (std::vector{CameraCapability::VideoStream, CameraCapability::ThermalRange}));
  EXPECT_TRUE(capabilities_of(0).empty());
  EXPECT_TRUE(capabilities_of(8192).empty());
  EXPECT_TRUE(capabilities_of(0xFFFFE000u).empty());
  const auto all = capabilities_of(0xFFFFFFFFu);
  ASSERT_EQ(all.size(), 13u);
  EXPECT_EQ(all.front(), CameraCapability::CaptureVideo);
  EXPECT_EQ(capability_name(all[3]), "image-in-video-mode");
  EXPECT_EQ(capability_name(all[11]), "tracking-geo-status");
  EXPECT_EQ(capability_name(all[12]), "thermal-range");
}

}  // namespace
}  // namespace tesmir_core::domain::camera
