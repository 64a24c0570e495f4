#include "contracts/dto/release.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contracts/dto/interface.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_contracts::dto::release;
using tesmir_contracts::dto::interface::InterfaceEntry;
using tesmir_contracts::dto::interface::InterfaceManifest;

namespace {

const std::string kSha(64, 'a');

BundleEntry dir(std::string path, std::uint32_t mode = 0755) { return BundleDir{std::move(path), mode}; }
BundleEntry file(std::string path, std::uint32_t mode = 0644, std::string sha = kSha) {
  return BundleFile{std::move(path), mode, 10, std::move(sha), 8};
}
BundleEntry sym(std::string path, std::string target) { return BundleSymlink{std::move(path), std::move(target)}; }

BundleFiles list(std::vector<BundleEntry> entries) {
  return BundleFiles{1, "1.2.3", "x86_64-unknown-linux-gnu", "https://blobs.example/", 0755, std::move(entries)};
}

std::string fault(const BundleFiles& files) {
  auto got = BundleFiles::check(files);
  return got ? std::string("good") : got.error();
}

}  // namespace

TEST(BundleFilesRead, ReadsEveryKindFromTheFeedText) {
  auto got = json::from_string<BundleFiles>(R"({"schema":1,"version":"1.2.3","target":"t","blobs":"https://b/",
    "mode":493,"extra":true,"entries":[
      {"kind":"dir","path":"a","mode":493},
      {"path":"a/b","kind":"file","mode":420,"size":3,"sha256":"ab","packed":2},
      {"kind":"symlink","path":"a/c","target":"b"}]})");
  ASSERT_TRUE(got) << got.error().text();
  ASSERT_EQ(got->entries.size(), 3u);
  EXPECT_EQ(got->entries[0], dir("a", 493));
  EXPECT_EQ(got->entries[1], (BundleEntry{BundleFile{"a/b", 420, 3, "ab", 2}}));
  EXPECT_EQ(got->entries[2], sym("a/c", "b"));
  EXPECT_EQ(got->entries[2].path(), "a/c");
}

TEST(BundleFilesRead, RefusesMalformedLists) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"schema":1,"version":"v","target":"t","blobs":"b","mode":0,"entries":[{"kind":"fifo","path":"p"}]})",
       "unknown variant `fifo`, expected one of `dir`, `file`, `symlink`"},
      {R"({"schema":1,"version":"v","target":"t","blobs":"b","mode":0,"entries":[{"kind":"file","path":"p","mode":0,"size":1,"sha256":"s"}]})",
       "missing field `packed`"},
      {R"({"schema":1,"version":"v","target":"t","blobs":"b","entries":[]})", "missing field `mode`"},
      {R"({"schema":1,"version":"v","target":"t","blobs":"b","mode":-1,"entries":[]})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"schema":1,"version":"v","target":"t","blobs":"b","mode":0,"entries":[{"path":"p","mode":0}]})",
       "missing field `kind`"},
  };
  for (const auto& c : cases) {
    auto got = json::from_value<BundleFiles>(*json::parse(c.text));
    ASSERT_FALSE(got) << c.text;
    EXPECT_EQ(got.error().text(), c.message) << c.text;
  }
}

TEST(BundleFilesCheck, HeaderFaults) {
  BundleFiles two = list({sym("x", "/etc")});
  two.schema = 2;
  EXPECT_EQ(fault(two), "file list schema 2 is not 1");

  BundleFiles top = list({});
  EXPECT_EQ(fault(top), "good");
  top.mode = 511;
  EXPECT_EQ(fault(top), "good");
  top.mode = 512;
  EXPECT_EQ(fault(top), "the bundle has unexpected permission bits");
  top.mode = 04755;
  EXPECT_EQ(fault(top), "the bundle has unexpected permission bits");

  std::vector<BundleEntry> many;
  for (int i = 0; i < 100000; ++i) many.push_back(file(fmt::format("f{:06}", i)));
  EXPECT_EQ(fault(list(many)), "good");
  many.push_back(file("g"));
  EXPECT_EQ(fault(list(many)), "the file list has too many entries");
}

TEST(BundleFilesCheck, EntryFaults) {
  struct Case {
    std::vector<BundleEntry> entries;
    std::string expected;
  };
  const Case cases[] = {
      {{dir("a"), file("a/b"), file("a/b/c")}, "a/b/c is in a folder the list does not have"},
      {{file("b"), file("a")}, "a is out of order or repeated"},
      {{file("a"), dir("a")}, "a is out of order or repeated"},
      {{file("a"), file("a.txt"), dir("a/x")}, "a/x is in a folder the list does not have"},
      {{dir("a"), file("a.txt"), file("a/x")}, "good"},
      {{dir("a"), dir("a/b"), file("a/b/c")}, "good"},
      {{file("x/y")}, "x/y is in a folder the list does not have"},
      // Bytes above 0x7f sort after every ASCII byte.
      {{file("z"), file("\xc3\xa9")}, "good"},
      {{file("a/../b")}, R"("a/../b" is not a path inside the bundle)"},
      {{file("a\\b")}, R"("a\\b" is not a path inside the bundle)"},
      {{file("/a")}, R"("/a" is not a path inside the bundle)"},
      {{dir("a/")}, R"("a/" is not a path inside the bundle)"},
      {{file("")}, R"("" is not a path inside the bundle)"},
      {{dir("a"), file("a//b")}, R"("a//b" is not a path inside the bundle)"},
      {{file("./a")}, R"("./a" is not a path inside the bundle)"},
      {{file("..")}, R"(".." is not a path inside the bundle)"},
      {{file(std::string("a\0b", 3))}, R"("a\0b" is not a path inside the bundle)"},
      {{file("f", 0644, std::string(64, 'A'))}, "f has no SHA-256"},
      {{file("f", 0644, std::string(63, 'a'))}, "f has no SHA-256"},
      {{file("f", 0644, std::string(65, 'a'))}, "f has no SHA-256"},
      {{file("f", 0644, std::string(63, 'a') + "g")}, "f has no SHA-256"},
      {{file("f", 0644, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")}, "good"},
      {{file("f", 04755)}, "f has unexpected permission bits"},
      {{dir("d", 01777)}, "d has unexpected permission bits"},
      {{file("f", 0777)}, "good"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault(list(c.entries)), c.expected) << c.expected;
}

TEST(BundleFilesCheck, Links) {
  struct Case {
    std::vector<BundleEntry> entries;
    std::string expected;
  };
  const Case cases[] = {
      {{dir("d"), sym("d/l", "../x")}, "good"},
      {{dir("d"), sym("d/l", "../../x")}, "d/l links outside the bundle"},
      {{dir("d"), sym("d/l", "/etc")}, "d/l links outside the bundle"},
      {{dir("d"), sym("d/l", "")}, "d/l links outside the bundle"},
      {{dir("d"), sym("d/l", std::string("x\0", 2))}, "d/l links outside the bundle"},
      {{sym("l", "..")}, "l links outside the bundle"},
      {{sym("l", ".")}, "good"},
      {{sym("l", "a/./b//../../c\\d")}, "good"},
      {{sym("l", "a/../..")}, "l links outside the bundle"},
      // The resolved place need not be listed.
      {{sym("l", "nowhere/at/all")}, "good"},
      // The permission bits of links are not looked at: they have none here.
      {{dir("d"), dir("d/e"), sym("d/e/l", "../../f")}, "good"},
      // Walking through another link climbs from where that link leads:
      // "up" is the top folder, so "up/.." is outside it.
      {{dir("a"), sym("a/up", ".."), sym("b", "a/up/..")}, "b links outside the bundle"},
      {{dir("a"), sym("a/up", ".."), sym("z", "a/up/../x")}, "z links outside the bundle"},
      // The link walked through may come later in the list.
      {{sym("b", "c/.."), sym("c", "d")}, "good"},
      {{sym("b", "c/.."), sym("c", ".")}, "b links outside the bundle"},
      {{sym("b", "c/.."), sym("c", "..")}, "b links outside the bundle"},
      // Through a link to a folder and back down is fine.
      {{sym("Current", "v1"), sym("Tool", "Current/bin/tool"), dir("v1"), dir("v1/bin")}, "good"},
      {{dir("a"), dir("a/b"), sym("a/b/top", "../.."), sym("z", "a/b/top/a/b")}, "good"},
      // Links that lead to each other forever are refused.
      {{sym("p", "q/x"), sym("q", "p/x")}, "p links outside the bundle"},
      // A link named as the last component is not walked through.
      {{sym("a", ".."), sym("b", "a")}, "a links outside the bundle"},
  };
  for (const auto& c : cases) EXPECT_EQ(fault(list(c.entries)), c.expected) << c.expected;
}

TEST(BundleFilesCheck, QuotedPaths) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"tab\there", R"("tab\there")"},
      {"l\nf\rc", R"("l\nf\rc")"},
      {std::string("\0", 1), R"("\0")"},
      {"\x1b[0m", R"("\u{1b}[0m")"},
      {"\x7f", R"("\u{7f}")"},
      {"\xc2\x85", R"("\u{85}")"},
      {"caf\xc3\xa9 \xe2\x9c\x88", "\"caf\xc3\xa9 \xe2\x9c\x88\""},
      {"bad\xff", "\"bad\xef\xbf\xbd\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(quoted_literal(in), out);
}

TEST(ReleaseManifestRead, DefaultsAndOptionalMembers) {
  auto got = json::from_string<ReleaseManifest>(R"({"schema":1,"channel":"stable","version":"1.0.0",
    "publishedAt":"2024-01-02T00:00:00Z","artifacts":[{"target":"x86_64-unknown-linux-gnu","kind":"tar",
    "file":"t.tar.zst","url":"https://r/t","sha256":"ab","size":12}]})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_FALSE(got->rollback);
  EXPECT_FALSE(got->notesUrl);
  EXPECT_FALSE(got->desktopApp);
  EXPECT_EQ(got->artifacts.at(0).size, 12u);

  auto full = json::from_string<ReleaseManifest>(R"({"schema":1,"channel":"beta","version":"2","publishedAt":"p",
    "rollback":true,"notesUrl":"https://n","artifacts":[],"desktopApp":{"version":"3","artifacts":[
    {"target":"t","url":"u","sha256":"s","size":1,"unpackedSize":2}]}})");
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_TRUE(full->rollback);
  EXPECT_EQ(full->notesUrl, "https://n");
  ASSERT_TRUE(full->desktopApp);
  EXPECT_FALSE(full->desktopApp->inputs);
  EXPECT_EQ(full->desktopApp->artifacts.at(0), (DesktopAppArtifact{"t", "u", "s", 1, 2}));

  auto missing = json::from_value<ReleaseManifest>(
      *json::parse(R"({"schema":1,"channel":"c","version":"v","publishedAt":"p","artifacts":[{"target":"t",
      "kind":"k","file":"f","url":"u","sha256":"s"}]})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "missing field `size`");
}

TEST(InterfaceManifest, ReadsAndWritesEntriesInTheirOrder) {
  auto got = json::from_string<InterfaceManifest>(R"({"schema":1,"channel":"stable","publishedAt":"p","entries":[
    {"files":{"z":"z.js","a":"index.html"},"archive":{"sha256":"s","size":5,"url":"https://a"},
     "protocols":[1,2],"publishedAt":"2024-01-02","version":"1.0"}]})");
  ASSERT_TRUE(got) << got.error().text();
  EXPECT_EQ(json::to_string(got->entries.at(0)),
            R"({"version":"1.0","publishedAt":"2024-01-02","protocols":[1,2],)"
            R"("archive":{"url":"https://a","size":5,"sha256":"s"},"files":{"a":"index.html","z":"z.js"}})");
}

TEST(InterfaceManifest, NewestFirstIsStableAndByBytes) {
  InterfaceManifest m;
  for (const char* at : {"2024-01-02", "2024-03-04", "2024-03-04", "2023-12-31T23:59"}) {
    InterfaceEntry e;
    e.version = std::to_string(m.entries.size());
    e.publishedAt = at;
    m.entries.push_back(e);
  }
  auto order = InterfaceManifest::newest_first(m);
  std::vector<std::string> versions;
  for (const InterfaceEntry& e : order) versions.push_back(e.version);
  EXPECT_EQ(versions, (std::vector<std::string>{"1", "2", "0", "3"}));
  EXPECT_EQ(&order[0].get(), &m.entries[1]);
  EXPECT_EQ(m.entries[0].version, "0");  // the manifest keeps its order
  EXPECT_TRUE(InterfaceManifest::newest_first(InterfaceManifest{}).empty());
}
