#include <gtest/gtest.h>

#include <cmath>

#include "core/domain/record_json_test_util.hpp"
#include "core/domain/video.hpp"

namespace tesmir_core::domain::video {
namespace {

using testing::check_cases;
using testing::JsonCase;
using testing::rewrite;
using testing::rewrite_from_value;
namespace json = encoding::json;

constexpr const char* kRecording =
    R"({"id":"r1","sourceId":"s1","startedAtUs":10,"durationUs":5,"bytes":100,"state":"done","trigger":"armed",)"
    R"("version":1})";
constexpr const char* kPhoto =
    R"({"id":"p1","sourceId":"s1","takenAtUs":10,"fileName":"p1.jpg","bytes":100,"width":1920,"height":1080,)"
    R"("version":1})";

TEST(VideoRecordingJson, DefaultsOmissionsAndErrors) {
  const JsonCase cases[] = {
      {"recording with only its required members", rewrite<VideoRecording>, kRecording, nullptr},
      {"recording with everything", rewrite<VideoRecording>,
       R"({"id":"r1","sourceId":"s1","vehicleId":"v1","startedAtUs":10,"endedAtUs":15,"durationUs":5,"bytes":100,)"
       R"("codec":"H.264","width":1280,"height":720,"state":"recovered","detail":"stopped early","trigger":"always",)"
       R"("capture":{"deviceId":"d","name":"n","enabled":true,"standard":"pal","deinterlace":true},)"
       R"("file":{"path":"/a.mp4","name":"A","repeat":false},"cameraReceiptId":"c1","sound":true,)"
       R"("fileName":"2024-01-01 v1 cam.mp4","flightId":"f1","alignment":{"by":"vehicle-clock","ownStartUs":3},)"
       R"("packed":{"path":"/media/f.tesmir","entry":"video/r1.mp4","playable":"video/r1.webm"},"version":2})",
       nullptr},
      {"sound false and null end are left out", rewrite<VideoRecording>,
       R"({"sound":false,"endedAtUs":null,"id":"r1","sourceId":"s1","startedAtUs":10,"durationUs":5,"bytes":100,)"
       R"("state":"done","trigger":"armed","version":1})",
       kRecording},
      {"recording without bytes", rewrite<VideoRecording>,
       R"({"id":"r1","sourceId":"s1","startedAtUs":10,"durationUs":5,"state":"done","trigger":"armed","version":1})",
       "error: missing field `bytes`"},
      {"state with a capital", rewrite<RecordingState>, R"("Recovered")",
       "error: unknown variant `Recovered`, expected one of `recording`, `done`, `recovered`, `failed`"},
      {"state stopped", rewrite<RecordingState>, R"("stopped")",
       "error: unknown variant `stopped`, expected one of `recording`, `done`, `recovered`, `failed`"},
      {"state object form", rewrite<RecordingState>, R"({"recovered":null})", R"("recovered")"},
      {"trigger refuses the policy's word", rewrite<RecordingTrigger>, R"("while-armed")",
       "error: unknown variant `while-armed`, expected one of `by-hand`, `armed`, `always`"},
      {"policy refuses the trigger's word", rewrite<RecordPolicy>, R"("armed")",
       "error: unknown variant `armed`, expected one of `by-hand`, `while-armed`, `always`"},
      {"policy", rewrite<RecordPolicy>, R"("while-armed")", nullptr},
      {"reencoder", rewrite<Reencoder>, R"("hardware")", nullptr},
      {"aligned by", rewrite<AlignedBy>, R"("hand")", nullptr},
      {"packed without playable", rewrite<PackedVideo>, R"({"path":"p","entry":"e"})",
       "error: missing field `playable`"},
      {"alignment without own start", rewrite<VideoAlignment>, R"({"by":"klv"})",
       "error: missing field `ownStartUs`"},
      {"photo with only its required members", rewrite<VideoPhoto>, kPhoto, nullptr},
      {"photo with a place", rewrite<VideoPhoto>,
       R"({"id":"p1","sourceId":"s1","vehicleId":"v","takenAtUs":10,"fileName":"p1.jpg","bytes":100,"width":1920,)"
       R"("height":1080,"latitudeDeg":47.1,"longitudeDeg":8.5,"altitudeM":512.25,"headingDeg":-90.0,)"
       R"("cameraReceiptId":"c","version":1})",
       nullptr},
      {"photo without file name", rewrite<VideoPhoto>,
       R"({"id":"p1","sourceId":"s1","takenAtUs":10,"bytes":100,"width":1,"height":1,"version":1})",
       "error: missing field `fileName`"},
      {"photo without width", rewrite<VideoPhoto>,
       R"({"id":"p1","sourceId":"s1","takenAtUs":10,"fileName":"f","bytes":100,"height":1,"version":1})",
       "error: missing field `width`"},
      {"photo without height", rewrite<VideoPhoto>,
       R"({"id":"p1","sourceId":"s1","takenAtUs":10,"fileName":"f","bytes":100,"width":1,"version":1})",
       "error: missing field `height`"},
      {"from a parsed value alike", rewrite_from_value<VideoPhoto>, R"({"id":"p1"})",
       "error: missing field `sourceId`"},
  };
  check_cases(cases);
}

TEST(VideoPhotoJson, NonFiniteNumbersAreWrittenAsNullAndReadBackAbsent) {
  auto photo = json::from_string<VideoPhoto>(kPhoto);
  ASSERT_TRUE(photo);
  photo->headingDeg = std::nan("");
  photo->latitudeDeg = 1.5;
  const std::string text = json::to_string(*photo);
  EXPECT_NE(text.find(R"("latitudeDeg":1.5,"headingDeg":null)"), std::string::npos) << text;
  auto back = json::from_string<VideoPhoto>(text);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->headingDeg.has_value());
  EXPECT_EQ(back->latitudeDeg, 1.5);
}

// A flight file's manifest entry embeds a recording's members inline,
// followed by the entry's own members.
struct ManifestVideo {
  VideoRecording recording;
  std::string entry;
  std::string playable;
  bool operator==(const ManifestVideo&) const = default;
};
constexpr auto json_describe(const ManifestVideo*) {
  using json::member;
  return json::record<ManifestVideo>("ManifestVideo", member("recording", &ManifestVideo::recording, json::flatten),
                                     member("entry", &ManifestVideo::entry),
                                     member("playable", &ManifestVideo::playable));
}

TEST(VideoRecordingJson, FlattenedIntoAManifestEntry) {
  auto recording = json::from_string<VideoRecording>(kRecording);
  ASSERT_TRUE(recording);
  recording->sound = true;
  recording->packed = PackedVideo{"/f.tesmir", "video/r1.mp4", "video/r1.webm"};
  const ManifestVideo entry{*recording, "video/r1.mp4", "video/r1.webm"};

  const std::string compact = json::to_string(*recording);
  const std::string flattened = json::to_string(entry);
  // Exactly the recording's compact members in the same order, then the entry's own.
  EXPECT_EQ(flattened,
            compact.substr(0, compact.size() - 1) + R"(,"entry":"video/r1.mp4","playable":"video/r1.webm"})");

  auto back = json::from_string<ManifestVideo>(flattened);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, entry);

  auto missing = json::from_string<ManifestVideo>(R"({"id":"r1","entry":"e","playable":"p"})");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `sourceId`");
}

}  // namespace
}  // namespace tesmir_core::domain::video
