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
using testing::rewrite_from_value;
namespace json = encoding::json;

// The ten required members, in table order.
constexpr const char* kRequired =
    R"({"id":"udp-5600-10.0.0.2","name":"udp://10.0.0.2:5600","port":5600,"sender":"10.0.0.2:40001",)"
    R"("container":"rtp-h264","state":"receiving","counters":{},"firstSeenUs":1,"changedAtUs":2,"version":3})";
constexpr const char* kRequiredWritten =
    R"({"id":"udp-5600-10.0.0.2","name":"udp://10.0.0.2:5600","port":5600,"sender":"10.0.0.2:40001",)"
    R"("container":"rtp-h264","state":"receiving","counters":{"bitrateBps":0,"datagrams":0,"pictures":0,)"
    R"("keyframes":0,"recoveryPoints":0,"lost":0,"damaged":0,"pesLengthMismatches":0,"pesLengthMaxExcess":0,)"
    R"("nalsDropped":0,"klv":0,"klvBad":0},"firstSeenUs":1,"changedAtUs":2,"version":3})";

// The required record with more members added.
std::string source_with(std::string_view extra) {
  std::string s = kRequired;
  s.insert(1, std::string(extra) + ",");
  return s;
}

// The required record with its "port" member replaced.
std::string source_with_port(std::string_view port) {
  std::string s = kRequired;
  const std::string_view old = R"("port":5600)";
  s.replace(s.find(old), old.size(), std::string(R"("port":)") + std::string(port));
  return s;
}

TEST(VideoSourceJson, DefaultsOmissionsAndErrors) {
  const std::string texts[] = {
      source_with_port("65535"),
      source_with_port("65536"),
      source_with_port("-1"),
      source_with_port("1.5"),
      source_with(R"("width":4294967295)"),
      source_with(R"("width":4294967296)"),
      source_with(R"("id":"again")"),
      source_with(R"("vehicleId":null)"),
      source_with(R"("addedByHand":null)"),
      source_with(R"("future":{"x":1},"recordingRequested":false,"namedByHand":false,"fallbackUrls":[],"tracks":[])"),
      source_with(R"("klv":true,"tracks":[{"number":1,"codec":"H.264","playing":false}])"),
  };
  std::string port_max_written = kRequiredWritten;
  port_max_written.replace(port_max_written.find("5600,"), 4, "65535");
  const std::string width_written = std::string(kRequiredWritten).insert(
      std::string(kRequiredWritten).find(R"(,"state")"), R"(,"width":4294967295)");
  std::string klv_written = kRequiredWritten;
  klv_written.insert(klv_written.find(R"(,"counters")"), R"(,"klv":true,"tracks":[{"number":1,"codec":"H.264"}])");
  const JsonCase cases[] = {
      {"only the required members", rewrite<VideoSource>, kRequired, kRequiredWritten},
      {"port 65535", rewrite<VideoSource>, texts[0].c_str(), port_max_written.c_str()},
      {"port 65536", rewrite<VideoSource>, texts[1].c_str(), "error: invalid value: integer `65536`, expected u16"},
      {"port -1", rewrite<VideoSource>, texts[2].c_str(), "error: invalid value: integer `-1`, expected u16"},
      {"port 1.5", rewrite<VideoSource>, texts[3].c_str(), "error: invalid type: floating point `1.5`, expected u16"},
      {"width at its limit", rewrite<VideoSource>, texts[4].c_str(), width_written.c_str()},
      {"width beyond it", rewrite<VideoSource>, texts[5].c_str(),
       "error: invalid value: integer `4294967296`, expected u32"},
      {"id twice", rewrite<VideoSource>, texts[6].c_str(), "error: duplicate field `id`"},
      {"vehicle null reads absent", rewrite<VideoSource>, texts[7].c_str(), kRequiredWritten},
      {"added by hand null", rewrite<VideoSource>, texts[8].c_str(), "error: invalid type: null, expected a boolean"},
      {"unknown members, false and empty values are not written back", rewrite<VideoSource>, texts[9].c_str(),
       kRequiredWritten},
      {"true flags are written, in table order", rewrite<VideoSource>, texts[10].c_str(), klv_written.c_str()},
      {"without counters", rewrite<VideoSource>,
       R"({"id":"a","name":"a","port":1,"sender":"h:1","container":"ts","state":"stopped","firstSeenUs":1,)"
       R"("changedAtUs":2,"version":3})",
       "error: missing field `counters`"},
      {"without version", rewrite<VideoSource>,
       R"({"id":"a","name":"a","port":1,"sender":"h:1","container":"ts","state":"stopped","counters":{},)"
       R"("firstSeenUs":1,"changedAtUs":2})",
       "error: missing field `version`"},
      {"the first missing member in table order is named", rewrite<VideoSource>, R"({"port":1,"counters":{}})",
       "error: missing field `id`"},
      {"a string in place of the record", rewrite<VideoSource>, R"("source")",
       "error: invalid type: string \"source\", expected struct VideoSource"},
      {"from a parsed value alike", rewrite_from_value<VideoSource>, R"({"id":"a","name":"a"})",
       "error: missing field `port`"},
  };
  check_cases(cases);
}

VideoSource full_source() {
  VideoSource v;
  v.recordingRequested = true;
  v.reencoding = "libx264";
  v.id = "cam-1";
  v.name = "Front";
  v.namedByHand = true;
  v.port = 8554;
  v.sender = "[fe80::1]:8554";
  v.container = VideoContainer::Rtp;
  v.codec = "avc1.64001f";
  v.width = 1280;
  v.height = 720;
  v.frameRate = 29.97;
  v.state = VideoState::Unsupported;
  v.stateDetail = "It sends no pictures yet.";
  v.vehicleId = "v1";
  v.assignedByHand = true;
  v.vehicleCamera = true;
  v.vehicleCameraByHand = true;
  v.servedBy = "companion-1";
  v.recordAlone = true;
  v.klv = true;
  v.url = "rtsp://cam.local/live";
  v.fallbackUrls = {"rtsp://10.0.0.5/live", "rtsp://10.8.0.5/live"};
  v.internet = CameraInternet{{"rtsp://10.0.0.5/live"}, "rtsp://cam.local/low"};
  v.activeUrl = "rtsp://10.0.0.5/live";
  v.activeChoice = AddressChoice{AddressReason::NoPictures, 100, "link-1", 200, AddressStandby{std::nullopt, true},
                                 AddressMove{std::nullopt, 1, 2, 3, 4, false},
                                 AddressAhead{"link-0", "link-1", {vehicle::RouteHold::Armed}}};
  v.addedByHand = true;
  v.fromAccount = true;
  v.capture = CaptureInput{"d1", "Cam", true, CaptureStandard::Ntsc};
  v.file = VideoFileInput{"/clip.mp4", "Clip", true, std::nullopt};
  v.tracks = {VideoTrack{1, "H.264", 1280, 720, 30.0, true}};
  v.audio = VideoAudio{"AAC, 48 kHz, stereo", true};
  v.counters.pictures = 5;
  v.firstSeenUs = 10;
  v.changedAtUs = 20;
  v.version = 4;
  return v;
}

TEST(VideoSourceJson, WritesEveryMemberInTableOrderAndReadsItBack) {
  const VideoSource v = full_source();
  const std::string text = json::to_string(v);
  const char* order[] = {"recordingRequested", "reencoding", "id", "name", "namedByHand", "port", "sender",
                         "container", "codec", "width", "height", "frameRate", "state", "stateDetail", "vehicleId",
                         "assignedByHand", "vehicleCamera", "vehicleCameraByHand", "servedBy", "recordAlone", "klv",
                         "url", "fallbackUrls", "internet", "activeUrl", "activeChoice", "addedByHand",
                         "fromAccount", "capture", "file", "tracks", "audio", "counters", "firstSeenUs",
                         "changedAtUs", "version"};
  std::size_t last = 0;
  for (const char* m : order) {
    const std::size_t at = text.find("\"" + std::string(m) + "\":", last);
    ASSERT_NE(at, std::string::npos) << m << " in " << text;
    last = at;
  }
  auto back = json::from_string<VideoSource>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, v);
  auto from_value = json::from_value<VideoSource>(json::to_value(v));
  ASSERT_TRUE(from_value);
  EXPECT_EQ(*from_value, v);
}

TEST(VideoSourceJson, ValueHoldsTheSameMembersOrderedByName) {
  const VideoSource v = full_source();
  const json::Value value = json::to_value(v);
  ASSERT_TRUE(value.is_object());
  const auto& members = value.as_object();
  EXPECT_EQ(members.size(), 36u);
  EXPECT_EQ(members[0].first, "activeChoice");
  EXPECT_EQ(members[1].first, "activeUrl");
  EXPECT_EQ(members[2].first, "addedByHand");
  EXPECT_EQ(members[6].first, "changedAtUs");
  for (std::size_t i = 1; i < members.size(); ++i) EXPECT_LT(members[i - 1].first, members[i].first);
  // The same members with the same values as the compact text.
  auto compact = json::parse(json::to_string(v), true);
  ASSERT_TRUE(compact);
  EXPECT_EQ(*compact, value);
}

TEST(VideoSourceJson, NonFiniteFrameRateIsWrittenAsNullAndReadsBackAbsent) {
  auto v = json::from_string<VideoSource>(kRequired);
  ASSERT_TRUE(v);
  v->frameRate = std::numeric_limits<double>::quiet_NaN();
  const std::string text = json::to_string(*v);
  EXPECT_NE(text.find(R"("frameRate":null)"), std::string::npos);
  auto back = json::from_string<VideoSource>(text);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->frameRate.has_value());
}

TEST(VideoSourceJson, DefaultsOfAMinimalRecord) {
  auto v = json::from_string<VideoSource>(kRequired);
  ASSERT_TRUE(v);
  VideoSource want;
  want.id = "udp-5600-10.0.0.2";
  want.name = "udp://10.0.0.2:5600";
  want.port = 5600;
  want.sender = "10.0.0.2:40001";
  want.container = VideoContainer::RtpH264;
  want.state = VideoState::Receiving;
  want.firstSeenUs = 1;
  want.changedAtUs = 2;
  want.version = 3;
  EXPECT_EQ(*v, want);
}

// Stream logins never leave the process through a written video source: not
// in the journal or checkpoint text, not in a JSON value for the account sync.
TEST(VideoSourceJson, AddressesAreWrittenWithoutTheirPasswords) {
  VideoSource v = full_source();
  v.url = "rtsp://admin:S3cr3tPw@cam.local:554/live";
  v.fallbackUrls = {"rtsp://cam.local/live?user=admin&password=S3cr3tPw", "rtsp://admin:12/S3cr3tPw@10.0.0.5/live"};
  v.internet = CameraInternet{{"rtsp://admin:S3cr3tPw@10.0.0.5/live"}, "http://cam.local/whep?token=S3cr3tPw"};
  v.activeUrl = "rtsp://admin:S3cr3tPw@10.0.0.5/live";

  const std::string text = json::to_string(v);
  EXPECT_EQ(text.find("S3cr3tPw"), std::string::npos) << text;
  std::string value_text;
  json::write_value(value_text, json::to_value(v));
  EXPECT_EQ(value_text.find("S3cr3tPw"), std::string::npos) << value_text;

  // What is written is the redacted address: the user name stays, the rest of
  // the address is kept, and credential parameters keep their names.
  auto back = json::from_string<VideoSource>(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->url, "rtsp://admin@cam.local:554/live");
  EXPECT_EQ(back->fallbackUrls,
            (std::vector<StreamAddress>{"rtsp://cam.local/live?user=&password=", "rtsp://10.0.0.5/live"}));
  EXPECT_EQ(back->internet->localUrls, (std::vector<StreamAddress>{"rtsp://admin@10.0.0.5/live"}));
  EXPECT_EQ(back->internet->lowDataUrl, "http://cam.local/whep?token=");
  EXPECT_EQ(back->activeUrl, "rtsp://admin@10.0.0.5/live");
  // Writing again changes nothing more.
  EXPECT_EQ(json::to_string(*back), text);
}

TEST(AddressingJson, DefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"choice with reason and time only", rewrite<AddressChoice>, R"({"sinceUs":5,"reason":"preferred"})",
       R"({"reason":"preferred","sinceUs":5})"},
      {"choice with everything", rewrite<AddressChoice>,
       R"({"reason":"ahead-of-vehicle","sinceUs":5,"linkId":"l1","nextCheckUs":9,"standby":{"linkId":"l2",)"
       R"("ready":false},"moved":{"lastPictureUs":1,"decidedUs":2,"playSentUs":3,"firstPictureUs":4,)"
       R"("firstKeyframeUs":5,"preOpened":true},"ahead":{"linkId":"l0","vehicleLinkId":"l1",)"
       R"("holds":["armed","files"]}})",
       nullptr},
      {"choice without time", rewrite<AddressChoice>, R"({"reason":"stalled"})", "error: missing field `sinceUs`"},
      {"reason with a capital", rewrite<AddressReason>, R"("Preferred")",
       "error: unknown variant `Preferred`, expected one of `preferred`, `no-pictures`, `connection-failed`, "
       "`followed-vehicle`, `returned-with-vehicle`, `stalled`, `ahead-of-vehicle`"},
      {"reason with an underscore", rewrite<AddressReason>, R"("no_pictures")",
       "error: unknown variant `no_pictures`, expected one of `preferred`, `no-pictures`, `connection-failed`, "
       "`followed-vehicle`, `returned-with-vehicle`, `stalled`, `ahead-of-vehicle`"},
      {"move without last picture", rewrite<AddressMove>,
       R"({"decidedUs":2,"playSentUs":3,"firstPictureUs":4,"firstKeyframeUs":5,"preOpened":false})", nullptr},
      {"move without first keyframe", rewrite<AddressMove>,
       R"({"decidedUs":2,"playSentUs":3,"firstPictureUs":4,"preOpened":false})",
       "error: missing field `firstKeyframeUs`"},
      {"standby without link", rewrite<AddressStandby>, R"({"ready":true})", nullptr},
      {"standby without ready", rewrite<AddressStandby>, R"({"linkId":"l"})", "error: missing field `ready`"},
      {"ahead with no holds", rewrite<AddressAhead>, R"({"linkId":"a","vehicleLinkId":"b","holds":[]})", nullptr},
      {"ahead without holds", rewrite<AddressAhead>, R"({"linkId":"a","vehicleLinkId":"b"})",
       "error: missing field `holds`"},
      {"ahead with an unknown hold", rewrite<AddressAhead>,
       R"({"linkId":"a","vehicleLinkId":"b","holds":["mission"]})",
       "error: unknown variant `mission`, expected one of `armed`, `command`, `parameters`, `plan`, `files`"},
      {"internet without local addresses", rewrite<CameraInternet>, R"({"lowDataUrl":"rtsp://cam/low"})",
       "error: missing field `localUrls`"},
      {"internet with an empty list", rewrite<CameraInternet>, R"({"localUrls":[]})", nullptr},
  };
  check_cases(cases);
}

}  // namespace
}  // namespace tesmir_core::domain::video
