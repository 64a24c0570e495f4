#include "mavlink/camera_file.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::camera_file {
namespace {

const Key own{"udp", "10.0.0.2:14550", 1, 100};
const Key shared{"udp", "10.0.0.2:14550", 1, 1};

files::Event data(std::size_t n, std::uint8_t fill = 'x') {
  return files::Event{std::string(kPurpose), files::Data{std::vector<std::uint8_t>(n, fill)}};
}
files::Event finished() { return files::Event{std::string(kPurpose), files::Finished{}}; }
files::Event failed(std::string text, bool timed_out = false) {
  return files::Event{std::string(kPurpose), files::Failed{timed_out, std::move(text)}};
}

TEST(CameraFile, ReadGathersBytesUntilFinished) {
  Reads reads;
  reads.start(own, 100, "/camera.xml", 5);
  ASSERT_NE(reads.find(own), nullptr);
  EXPECT_TRUE(reads.find(own)->client.has_value());
  EXPECT_EQ(reads.find(own)->started_us, 5u);
  EXPECT_EQ(reads.find(own)->camera, 100);
  EXPECT_EQ(reads.event(own, data(3, 'a')), ReadOutcome{Pending{}});
  EXPECT_EQ(reads.event(own, files::Event{std::string(kPurpose), files::ParamsDownloaded{}}), ReadOutcome{Pending{}});
  EXPECT_EQ(reads.event(own, data(2, 'b')), ReadOutcome{Pending{}});
  EXPECT_EQ(reads.event(own, finished()), (ReadOutcome{File{{'a', 'a', 'a', 'b', 'b'}}}));
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(reads.event(own, finished()), ReadOutcome{Pending{}});  // no read any more
}

TEST(CameraFile, FileLargerThanOneMegabyteIsTooLarge) {
  Reads reads;
  reads.start_shared(shared, 100, 0);
  EXPECT_FALSE(reads.find(shared)->client.has_value());
  EXPECT_EQ(reads.event(shared, data(kMostBytes - 1)), ReadOutcome{Pending{}});
  EXPECT_EQ(reads.event(shared, data(1)), ReadOutcome{Pending{}});  // exactly 1 MB is read
  EXPECT_EQ(reads.event(shared, data(1)),
            ReadOutcome{TooLarge{"The file is larger than 1 MB, the most Tesmir reads for a camera's definition."}});
  EXPECT_NE(reads.find(shared), nullptr);  // still running until stopped
  EXPECT_EQ(reads.stop(shared, 1), files::Output{});
  EXPECT_EQ(reads.find(shared), nullptr);
}

TEST(CameraFile, FailuresAreWordedForTheOperator) {
  struct Case {
    bool own_client;
    files::Event event;
    std::string want;
  };
  const std::vector<Case> cases{
      {true, failed("", true), "The camera did not answer."},
      {false, failed("", true), "The camera did not answer."},
      {true, failed("the vehicle did not answer file transfer"), "The camera did not answer."},
      {false, failed("the vehicle did not answer file transfer"), "The vehicle did not answer file transfer."},
      {true, failed("  file not found... "), "File not found."},
      {true, failed(" . . ."), "The file could not be read."},
      {false, failed(""), "The file could not be read."},
  };
  for (const auto& c : cases) {
    Reads reads;
    if (c.own_client)
      reads.start(own, 100, "/c.xml", 0);
    else
      reads.start_shared(own, 100, 0);
    EXPECT_EQ(reads.event(own, c.event), ReadOutcome{Failed{c.want}}) << c.want;
    EXPECT_TRUE(reads.empty());
  }
}

TEST(CameraFile, StartReplacesAndForgetDropsByAddress) {
  Reads reads;
  reads.start(own, 100, "/a.xml", 0);
  reads.event(own, data(4));
  reads.start_shared(own, 101, 7);  // a new read replaces the kept one
  EXPECT_EQ(*reads.find(own), (Read{std::nullopt, {}, 7, 101}));
  reads.start(Key{"tcp", "", 1, 100}, 100, "/a.xml", 0);
  reads.forget([](const Key& key) { return key.link == "udp"; });
  EXPECT_EQ(reads.find(own), nullptr);
  EXPECT_NE(reads.find(Key{"tcp", "", 1, 100}), nullptr);
  EXPECT_EQ(reads.stop(own, 0), files::Output{});  // nothing to stop
}

}  // namespace
}  // namespace tesmir_mavlink::camera_file

namespace tesmir_mavlink::camera_file {
namespace {

TEST(CameraFileUri, SchemeInAnyCase) {
  EXPECT_EQ(after_scheme("MFTP://camera.xml"), "camera.xml");
  EXPECT_EQ(after_scheme("mavlinkFTP://[;comp=100]/c.xml"), "[;comp=100]/c.xml");
  EXPECT_EQ(after_scheme("ftp://host/c.xml"), std::nullopt);
  EXPECT_EQ(after_scheme("https://host/c.xml"), std::nullopt);
}

TEST(CameraFileUri, FtpAddresses) {
  const std::string long_path(200, 'a');
  const std::vector<std::pair<std::string, std::optional<FtpAddress>>> cases{
      {"mftp://[;comp=100]/camera.xml", FtpAddress{100, "/camera.xml"}},
      {"mavlinkftp://comp=+7:camera.xml", FtpAddress{7, "camera.xml"}},
      {"mftp:///fs/microsd/camera.xml", FtpAddress{std::nullopt, "/fs/microsd/camera.xml"}},
      {"mftp://comp=0:x", FtpAddress{0, "x"}},
      {"mftp://  /a.xml \t", FtpAddress{std::nullopt, "/a.xml"}},
      {"mftp://\xc2\xa0/a.xml\xe3\x80\x80", FtpAddress{std::nullopt, "/a.xml"}},  // Unicode spaces
      {"mftp://" + long_path, FtpAddress{std::nullopt, long_path}},
      {"mftp://./a//b/./c/", FtpAddress{std::nullopt, "./a//b/./c/"}},
      {"mftp://a..b/c..", FtpAddress{std::nullopt, "a..b/c.."}},
      {"mftp://[;comp=256]/c.xml", std::nullopt},
      {"mftp://[;comp=]/c.xml", std::nullopt},
      {"mftp://[;comp=+]/c.xml", std::nullopt},
      {"mftp://[;comp=-1]/c.xml", std::nullopt},
      {"mftp://[;comp=1 ]/c.xml", std::nullopt},
      {"mftp://comp=7/c.xml", std::nullopt},  // never closed
      {"mftp://a/../b", std::nullopt},
      {"mftp://..", std::nullopt},
      {"mftp://a/..", std::nullopt},
      {"mftp://   ", std::nullopt},
      {"mftp://" + long_path + "a", std::nullopt},
      {"mftp://a\\b", std::nullopt},
      {"mftp://a\x01" "b", std::nullopt},
      {"mftp://a\x7f" "b", std::nullopt},
      {"mftp://a\xc2\x85" "b", std::nullopt},
      {"ftp://a", std::nullopt},
  };
  for (const auto& [uri, want] : cases) EXPECT_EQ(ftp_address(uri), want) << uri;
}

}  // namespace
}  // namespace tesmir_mavlink::camera_file
