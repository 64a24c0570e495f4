#include "core/domain/files.hpp"

#include <gtest/gtest.h>

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::files;

namespace {

FileTransfer queued_download() {
  FileTransfer t;
  t.id = "fd0123456789abcdef";
  t.vehicleId = "v1";
  t.direction = TransferDirection::Download;
  t.path = "/APM/LOGS/00000012.BIN";
  t.name = "00000012.BIN";
  t.state = TransferState::Queued;
  t.startedAtUs = 1000;
  t.updatedAtUs = 1000;
  return t;
}

std::string read_error(std::string_view text) {
  auto got = json::from_string<FileTransfer>(text);
  EXPECT_FALSE(got) << text;
  return got ? std::string() : got.error().message;
}

}  // namespace

TEST(FileTransfer, QueuedDownloadWritesOnlyItsAlwaysMembers) {
  const FileTransfer t = queued_download();
  EXPECT_EQ(json::to_string(t),
            R"({"id":"fd0123456789abcdef","vehicleId":"v1","direction":"download","path":"/APM/LOGS/00000012.BIN",)"
            R"("name":"00000012.BIN","done":0,"state":"queued","startedAtUs":1000,"updatedAtUs":1000})");
}

TEST(FileTransfer, EveryStateAndMemberRoundTrips) {
  for (auto state : {TransferState::Queued, TransferState::Running, TransferState::Paused, TransferState::Waiting,
                     TransferState::Failed, TransferState::Done}) {
    FileTransfer t = queued_download();
    t.direction = TransferDirection::Upload;
    t.local = "v1/APM/LOGS/00000012.BIN";
    t.size = 4096;
    t.done = 2048;
    t.state = state;
    t.detail = "The vehicle stopped answering";
    t.rateBps = 0;
    const std::string text = json::to_string(t);
    auto back = json::from_string<FileTransfer>(text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, t) << text;
  }
}

TEST(FileTransfer, ReadsArraysNullsAndUnknownMembers) {
  auto t = json::from_string<FileTransfer>(
      R"({"updatedAtUs":2,"startedAtUs":1,"state":"waiting","done":5,"name":"a","path":"/a","direction":"upload",)"
      R"("vehicleId":"v","id":"fo1","size":null,"rateBps":null,"speed":3})");
  ASSERT_TRUE(t) << t.error().text();
  EXPECT_EQ(t->state, TransferState::Waiting);
  EXPECT_FALSE(t->size);
  EXPECT_FALSE(t->rateBps);

  auto positional = json::from_string<FileTransfer>(
      R"(["fo1","v","upload","/a","a",null,null,5,"waiting",null,null,1,2])");
  ASSERT_TRUE(positional) << positional.error().text();
  EXPECT_EQ(*positional, *t);
}

TEST(FileTransfer, RefusesMissingDuplicateAndBadValues) {
  const FileTransfer t = queued_download();
  std::string without_state = json::to_string(t);
  without_state.replace(without_state.find(R"("state":"queued",)"), 17, "");
  EXPECT_EQ(read_error(without_state), "missing field `state`");
  std::string without_done = json::to_string(t);
  without_done.replace(without_done.find(R"("done":0,)"), 9, "");
  EXPECT_EQ(read_error(without_done), "missing field `done`");

  std::string text = json::to_string(t);
  std::string capital = text;
  capital.replace(capital.find(R"("download")"), 10, R"("Download")");
  EXPECT_EQ(read_error(capital), "unknown variant `Download`, expected `download` or `upload`");
  std::string negative = text;
  negative.replace(negative.find(R"("done":0)"), 8, R"("done":-1)");
  EXPECT_EQ(read_error(negative), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(read_error(text.substr(0, text.size() - 1) + R"(,"name":"b"})"), "duplicate field `name`");
}
