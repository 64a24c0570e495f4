#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/domain/record_json_test_util.hpp"
#include "core/domain/video.hpp"

namespace tesmir_core::domain::video {
namespace {

using testing::check_cases;
using testing::JsonCase;
using testing::rewrite;
namespace json = encoding::json;

TEST(VideoInputs, JsonDefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"capture with only its required members", rewrite<CaptureInput>, R"({"name":"Cam","deviceId":"d1"})",
       R"({"deviceId":"d1","name":"Cam","enabled":false,"standard":"auto","deinterlace":false})"},
      {"capture with everything",
       rewrite<CaptureInput>,
       R"({"deviceId":"d1","name":"Cam","enabled":true,"standard":"pal","width":720,"height":576,"frameRate":25.0,)"
       R"("deinterlace":true,"recordSound":true,"soundInput":{"deviceId":"m1","name":"Mic"},"noSound":true})",
       nullptr},
      {"capture flags false are left out", rewrite<CaptureInput>,
       R"({"deviceId":"d","name":"n","recordSound":false,"noSound":false})",
       R"({"deviceId":"d","name":"n","enabled":false,"standard":"auto","deinterlace":false})"},
      {"capture without name", rewrite<CaptureInput>, R"({"deviceId":"d"})", "error: missing field `name`"},
      {"capture with name twice", rewrite<CaptureInput>, R"({"deviceId":"d","name":"a","name":"b"})",
       "error: duplicate field `name`"},
      {"capture standard in upper case", rewrite<CaptureInput>, R"({"deviceId":"d","name":"n","standard":"PAL"})",
       "error: unknown variant `PAL`, expected one of `auto`, `pal`, `ntsc`"},
      {"capture enabled null", rewrite<CaptureInput>, R"({"deviceId":"d","name":"n","enabled":null})",
       "error: invalid type: null, expected a boolean"},
      {"capture unknown members skipped", rewrite<CaptureInput>,
       R"({"deviceId":"d","name":"n","future":{"x":[1]},"width":null})",
       R"({"deviceId":"d","name":"n","enabled":false,"standard":"auto","deinterlace":false})"},
      {"capture width out of range", rewrite<CaptureInput>, R"({"deviceId":"d","name":"n","width":4294967296})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {"sound input without device", rewrite<SoundInput>, R"({"name":"Mic"})", "error: missing field `deviceId`"},
      {"file without repeat", rewrite<VideoFileInput>, R"({"path":"/a.mp4","name":"A"})",
       "error: missing field `repeat`"},
      {"file without demo", rewrite<VideoFileInput>, R"({"name":"A","repeat":false,"path":"/a.mp4"})",
       R"({"path":"/a.mp4","name":"A","repeat":false})"},
      {"file with demo", rewrite<VideoFileInput>, R"({"path":"","name":"Demo","repeat":true,"demoId":"coast"})",
       nullptr},
      {"audio", rewrite<VideoAudio>, R"({"name":"AAC, 48 kHz, stereo","recorded":true})", nullptr},
      {"audio without recorded", rewrite<VideoAudio>, R"({"name":"MPEG audio"})", "error: missing field `recorded`"},
      {"a record must be an object", rewrite<VideoAudio>, R"("audio")",
       "error: invalid type: string \"audio\", expected struct VideoAudio"},
  };
  check_cases(cases);
}

TEST(VideoEnumerations, AreExactWords) {
  const JsonCase cases[] = {
      {"container", rewrite<VideoContainer>, R"("rtp-h265")", nullptr},
      {"container object form", rewrite<VideoContainer>, R"({"rtp-ts":null})", R"("rtp-ts")"},
      {"container underscore", rewrite<VideoContainer>, R"("rtp_h264")",
       "error: unknown variant `rtp_h264`, expected one of `ts`, `rtp-ts`, `rtp`, `rtp-h264`, `rtp-h265`"},
      {"state", rewrite<VideoState>, R"("unsupported")", nullptr},
      {"state capitalised", rewrite<VideoState>, R"("Stopped")",
       "error: unknown variant `Stopped`, expected one of `receiving`, `stopped`, `unsupported`"},
      {"camera clock", rewrite<CameraClock>, R"("sender-reports")", nullptr},
      {"camera clock upper case", rewrite<CameraClock>, R"("KLV")",
       "error: unknown variant `KLV`, expected `sender-reports` or `klv`"},
      {"clock way", rewrite<ClockWay>, R"("assumed")", nullptr},
      {"clock gap", rewrite<ClockGap>, R"("dated-by-pictures")", nullptr},
      {"clock gap unknown", rewrite<ClockGap>, R"("late")",
       "error: unknown variant `late`, expected one of `not-served`, `no-reports`, `no-answers`, `one-way`, "
       "`dated-by-pictures`, `other-clock`"},
  };
  check_cases(cases);
}

TEST(VideoTrack, JsonDefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"minimal", rewrite<VideoTrack>, R"({"number":1,"codec":"H.264"})", nullptr},
      {"playing false is left out", rewrite<VideoTrack>, R"({"playing":false,"codec":"H.265","number":2})",
       R"({"number":2,"codec":"H.265"})"},
      {"playing true", rewrite<VideoTrack>,
       R"({"number":1,"codec":"MPEG-TS","width":1920,"height":1080,"frameRate":29.97,"playing":true})", nullptr},
      {"without codec", rewrite<VideoTrack>, R"({"number":1})", "error: missing field `codec`"},
      {"without number", rewrite<VideoTrack>, R"({"codec":"H.264"})", "error: missing field `number`"},
      {"frame rate null reads absent", rewrite<VideoTrack>, R"({"number":1,"codec":"H.264","frameRate":null})",
       R"({"number":1,"codec":"H.264"})"},
  };
  check_cases(cases);
}

TEST(ClockMatch, JsonDefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"only way", rewrite<ClockMatch>, R"({"way":"rtsp"})", R"({"way":"rtsp","used":false})"},
      {"everything", rewrite<ClockMatch>,
       R"({"way":"companion","computerId":191,"offsetUs":-1500,"withinUs":200,"used":true,"gap":"one-way"})", nullptr},
      {"without way", rewrite<ClockMatch>, R"({"used":true})", "error: missing field `way`"},
      {"computer id 255", rewrite<ClockMatch>, R"({"way":"companion","computerId":255})",
       R"({"way":"companion","computerId":255,"used":false})"},
      {"computer id 256", rewrite<ClockMatch>, R"({"way":"companion","computerId":256})",
       "error: invalid value: integer `256`, expected u8"},
  };
  check_cases(cases);
}

TEST(VideoCounters, JsonDefaultsOmissionsAndErrors) {
  const char* zeros =
      R"({"bitrateBps":0,"datagrams":0,"pictures":0,"keyframes":0,"recoveryPoints":0,"lost":0,"damaged":0,)"
      R"("pesLengthMismatches":0,"pesLengthMaxExcess":0,"nalsDropped":0,"klv":0,"klvBad":0})";
  const JsonCase cases[] = {
      {"empty object", rewrite<VideoCounters>, "{}", zeros},
      {"everything", rewrite<VideoCounters>,
       R"({"bitrateBps":2000000,"datagrams":10,"pictures":9,"keyframes":1,"recoveryPoints":2,"lost":3,"damaged":4,)"
       R"("pesLengthMismatches":5,"pesLengthMaxExcess":-6,"nalsDropped":7,"klv":8,"klvBad":1,"holdUs":40000,)"
       R"("jitterUs":900,"cameraClock":"klv","cameraDelayUs":120000,"cameraDelaySignedUs":-5,)"
       R"("cameraClockMatches":[{"way":"companion","gap":"not-served","used":false},{"way":"rtsp","used":false},)"
       R"({"way":"assumed","offsetUs":0,"used":true}]})",
       R"({"bitrateBps":2000000,"datagrams":10,"pictures":9,"keyframes":1,"recoveryPoints":2,"lost":3,"damaged":4,)"
       R"("pesLengthMismatches":5,"pesLengthMaxExcess":-6,"nalsDropped":7,"klv":8,"klvBad":1,"holdUs":40000,)"
       R"("jitterUs":900,"cameraClock":"klv","cameraDelayUs":120000,"cameraDelaySignedUs":-5,)"
       R"("cameraClockMatches":[{"way":"companion","used":false,"gap":"not-served"},{"way":"rtsp","used":false},)"
       R"({"way":"assumed","offsetUs":0,"used":true}]})"},
      {"lost may not be negative", rewrite<VideoCounters>, R"({"lost":-1})",
       "error: invalid value: integer `-1`, expected u64"},
      {"camera clock upper case", rewrite<VideoCounters>, R"({"cameraClock":"KLV"})",
       "error: unknown variant `KLV`, expected `sender-reports` or `klv`"},
      {"a fraction is no count", rewrite<VideoCounters>, R"({"pictures":1.5})",
       "error: invalid type: floating point `1.5`, expected u64"},
  };
  check_cases(cases);
}

TEST(VideoTrack, ListsCompareMemberByMember) {
  std::vector<VideoTrack> a{{1, "H.264", 1920, 1080, 30.0, true}, {2, "H.265", 640, 360, 15.0, false}};
  std::vector<VideoTrack> b = a;
  EXPECT_EQ(a, b);
  b[1].playing = true;
  EXPECT_NE(a, b);  // only "playing" differs
  b = a;
  b.pop_back();
  EXPECT_NE(a, b);
  b = a;
  b[0].width.reset();
  EXPECT_NE(a, b);  // absent differs from any present value

  // A frame rate that is not a number never equals anything, not even itself.
  std::vector<VideoTrack> nan{{1, "H.264", std::nullopt, std::nullopt, std::nan(""), false}};
  std::vector<VideoTrack> nan_copy = nan;
  EXPECT_NE(nan, nan_copy);
}

TEST(VideoCounters, CompareEveryMemberAndTheMatchLists) {
  VideoCounters a;
  a.cameraClockMatches = {ClockMatch{ClockWay::Companion, 192, -3, 10, true, std::nullopt}};
  VideoCounters b = a;
  EXPECT_EQ(a, b);
  b.cameraClockMatches.push_back(ClockMatch{ClockWay::Assumed});
  EXPECT_NE(a, b);
  b = a;
  b.cameraClockMatches[0].computerId = 193;
  EXPECT_NE(a, b);
  b = a;
  b.pesLengthMaxExcess = -1;
  EXPECT_NE(a, b);
}

TEST(VideoTrack, NonFiniteFrameRateIsWrittenAsNullAndReadsAbsent) {
  VideoTrack t{3, "H.264", std::nullopt, std::nullopt, std::numeric_limits<double>::infinity(), false};
  const std::string text = json::to_string(t);
  EXPECT_EQ(text, R"({"number":3,"codec":"H.264","frameRate":null})");
  auto back = json::from_string<VideoTrack>(text);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->frameRate.has_value());
}

}  // namespace
}  // namespace tesmir_core::domain::video
