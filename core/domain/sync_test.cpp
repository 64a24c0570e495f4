#include "core/domain/sync.hpp"

#include <gtest/gtest.h>

#include "core/domain/record_json_test_util.hpp"

namespace json = tesmir_core::encoding::json;
using namespace tesmir_core::domain::sync;
using tesmir_core::domain::testing::check_cases;
using tesmir_core::domain::testing::JsonCase;
using tesmir_core::domain::testing::rewrite;
using tesmir_core::domain::testing::rewrite_from_value;

namespace {

// ---------------------------------------------------------------------------
// Categories of entity kinds.

TEST(SyncCategoryOf, EveryKindWordAndNearMisses) {
  struct Case {
    const char* word;
    std::optional<SyncCategory> want;
  };
  const Case cases[] = {
      {"plugin", SyncCategory::Settings},
      {"operator", SyncCategory::Settings},
      {"item", SyncCategory::Chats},
      {"thread", SyncCategory::Chats},
      {"folder", SyncCategory::Chats},
      {"place", SyncCategory::Places},
      {"vehicle", SyncCategory::Vehicles},
      {"link", SyncCategory::Vehicles},
      {"camera", SyncCategory::Vehicles},
      {"history", SyncCategory::Vehicles},
      {"own-set", SyncCategory::Vehicles},
      {"dialect", SyncCategory::Vehicles},
      {"snapshot", SyncCategory::Vehicles},
      {"firmware-profile", SyncCategory::Vehicles},
      {"plan", SyncCategory::Plans},
      // A category's own word is not an entity kind; words compare whole and exactly.
      {"settings", std::nullopt},
      {"vehicles", std::nullopt},
      {"Plan", std::nullopt},
      {"plan ", std::nullopt},
      {"plans", std::nullopt},
      {"own_set", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(sync_category::of(c.word), c.want);
  }
}

TEST(SyncCategoryJson, WordsAndUnknownWord) {
  EXPECT_EQ(json::to_string(std::vector<SyncCategory>{SyncCategory::Settings, SyncCategory::Chats,
                                                      SyncCategory::Places, SyncCategory::Vehicles,
                                                      SyncCategory::Plans}),
            R"(["settings","chats","places","vehicles","plans"])");
  EXPECT_EQ(json::to_string(std::vector<Activation>{Activation::Pick, Activation::MirrorAll}),
            R"(["pick","mirror-all"])");
  auto bad = json::from_string<SyncCategory>(R"("Chats")");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "unknown variant `Chats`, expected one of `settings`, `chats`, `places`, `vehicles`, `plans`");
}

// ---------------------------------------------------------------------------
// Sync state.

TEST(SyncStateJson, ReadAndWrittenBack) {
  constexpr auto state = rewrite<SyncState>;
  const JsonCase cases[] = {
      {"only enabled: defaults, and the always-written members in order", state, R"({"enabled":false})",
       R"({"enabled":false,"activation":"pick","deviceId":"","exportedThrough":0,"exported":0,"pulledThrough":0,)"
       R"("pulled":0,"version":0})"},
      {"every member, in table order", state,
       R"({"enabled":true,"activation":"mirror-all","skipped":["chats","plans"],"deviceId":"dv0123456789abcdef",)"
       R"("exportedThrough":41,"exported":40,"pulledThrough":18446744073709551615,"takes":["lv1","lv2"],"pulled":7,)"
       R"("lastSyncedAtUs":1700000000000000,"accountId":"acc-1",)"
       R"("tooLarge":[{"entity":"plan","id":"pl1","bytes":2000000,"maxBytes":1048576}],"version":9})",
       nullptr},
      {"members out of order, unknown members skipped, empty lists and null optional left out", state,
       R"({"version":2,"new":[1],"takes":[],"lastSyncedAtUs":null,"skipped":[],"enabled":true,"accountId":""})",
       R"({"enabled":true,"activation":"pick","deviceId":"","exportedThrough":0,"exported":0,"pulledThrough":0,)"
       R"("pulled":0,"version":2})"},
      {"enabled is required", state, R"({"activation":"pick","version":1})", "error: missing field `enabled`"},
      {"enabled null is not absent", state, R"({"enabled":null})",
       "error: invalid type: null, expected a boolean"},
      {"member given twice", state, R"({"enabled":true,"exported":1,"exported":2})",
       "error: duplicate field `exported`"},
      {"unknown skipped category", state, R"({"enabled":true,"skipped":["maps"]})",
       "error: unknown variant `maps`, expected one of `settings`, `chats`, `places`, `vehicles`, `plans`"},
      {"counters are unsigned", state, R"({"enabled":true,"pulled":-1})",
       "error: invalid value: integer `-1`, expected u64"},
      {"no array form", state, R"([true])", "error: invalid type: sequence, expected struct SyncState"},
  };
  check_cases(cases);
}

TEST(SyncStateJson, FromValueAgreesWithText) {
  constexpr auto state = rewrite_from_value<SyncState>;
  const JsonCase cases[] = {
      {"only enabled", state, R"({"enabled":true})",
       R"({"enabled":true,"activation":"pick","deviceId":"","exportedThrough":0,"exported":0,"pulledThrough":0,)"
       R"("pulled":0,"version":0})"},
      {"enabled is required", state, R"({"version":1})", "error: missing field `enabled`"},
  };
  check_cases(cases);
}

// ---------------------------------------------------------------------------
// Entities too large to send.

TEST(TooLargeJson, ReadAndWrittenBack) {
  constexpr auto too_large = rewrite<TooLarge>;
  const JsonCase cases[] = {
      {"only the size limit: four members", too_large,
       R"({"entity":"plan","id":"pl1","bytes":2000000,"maxBytes":1048576})", nullptr},
      {"every member in order", too_large,
       R"({"entity":"snapshot","id":"sn1","bytes":5000,"maxBytes":4096,)"
       R"("noRoom":{"addsBytes":5000,"accountBytes":104857000,"allowanceBytes":104857600},"notTaken":"quota",)"
       R"("copy":{"version":3,"digest":"9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",)"
       R"("tsUs":1700000000000000}})",
       nullptr},
      {"bytes is required", too_large, R"({"entity":"plan","id":"pl1"})", "error: missing field `bytes`"},
      {"id is required", too_large, R"({"entity":"plan","bytes":1})", "error: missing field `id`"},
      {"every no-room member is required", too_large,
       R"({"entity":"plan","id":"pl1","bytes":1,"noRoom":{"addsBytes":1,"accountBytes":2}})",
       "error: missing field `allowanceBytes`"},
      {"every refused-copy member is required", too_large,
       R"({"entity":"plan","id":"pl1","bytes":1,"copy":{"version":1,"tsUs":2}})", "error: missing field `digest`"},
  };
  check_cases(cases);
}

TEST(TooLargeJson, ListsCompareEntryByEntry) {
  TooLarge a{"plan", "pl1", 2000, 1024, std::nullopt, std::nullopt, RefusedCopy{3, "ab", 10}};
  TooLarge b{"item", "it1", 900, std::nullopt, NoRoom{900, 10, 10}, std::nullopt, std::nullopt};
  const std::vector<TooLarge> base{a, b};

  auto with = [&](auto change) {
    std::vector<TooLarge> v = base;
    change(v);
    return v;
  };
  EXPECT_EQ(base, with([](auto&) {}));
  EXPECT_NE(base, with([](auto& v) { v[0].copy->digest = "ac"; }));
  EXPECT_NE(base, with([](auto& v) { v[0].copy.reset(); }));
  EXPECT_NE(base, with([](auto& v) { v[1].noRoom->accountBytes = 11; }));
  EXPECT_NE(base, with([](auto& v) { v[1].notTaken = ""; }));  // present though empty differs from absent
  EXPECT_NE(base, with([](auto& v) { std::swap(v[0], v[1]); }));
  EXPECT_NE(base, with([](auto& v) { v.pop_back(); }));
}

// ---------------------------------------------------------------------------
// Library entries.

TEST(LibraryVehicleJson, ReadAndWrittenBack) {
  constexpr auto vehicle = rewrite<LibraryVehicle>;
  const JsonCase cases[] = {
      {"plain: choices left out", vehicle,
       R"({"id":"v1","name":"Kestrel","autopilot":"Ardupilotmega","vehicleType":"Quadrotor","device":"dv0123456789abcdef",)"
       R"("updatedAtUs":1700000000000000})",
       nullptr},
      {"automatic choices given are left out", vehicle,
       R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","definitions":{"ardupilot":{"type":"automatic"}},)"
       R"("dialects":{"type":"automatic"},"device":"dv1","updatedAtUs":1})",
       R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","device":"dv1","updatedAtUs":1})"},
      {"every member in order", vehicle,
       R"({"id":"v1","name":"Kestrel","autopilot":"Px4","vehicleType":"FixedWing","uid":"0x1f","firmware":"4.5.1",)"
       R"("sizeCm":120,"colour":"teal","definitions":{"own":{"type":"none"}},)"
       R"("dialects":{"type":"chosen","ids":["d1"]},"device":"dv1","updatedAtUs":5})",
       nullptr},
      {"device is required", vehicle, R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","updatedAtUs":1})",
       "error: missing field `device`"},
      {"updatedAtUs is required", vehicle, R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","device":"d"})",
       "error: missing field `updatedAtUs`"},
      {"size fits 32 bits", vehicle,
       R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","sizeCm":4294967296,"device":"d","updatedAtUs":1})",
       "error: invalid value: integer `4294967296`, expected u32"},
      {"unknown colour", vehicle,
       R"({"id":"v1","name":"K","autopilot":"A","vehicleType":"Q","colour":"red","device":"d","updatedAtUs":1})",
       "error: unknown variant `red`, expected one of `blue`, `pink`, `teal`, `purple`, `lilac`, `orchid`, "
       "`violet`, `sky`, `magenta`"},
  };
  check_cases(cases);
}

TEST(LibraryLinkJson, ReadAndWrittenBack) {
  constexpr auto link = rewrite<LibraryLink>;
  const JsonCase cases[] = {
      {"without carries: written back as mavlink", link,
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},"policy":"read",)"
       R"("topology":"auto","device":"dv1","updatedAtUs":1})",
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},"policy":"read",)"
       R"("topology":"auto","carries":"mavlink","device":"dv1","updatedAtUs":1})"},
      {"every member in order", link,
       R"({"id":"li2","name":"ADS-B","kind":{"type":"udp-listen","host":"0.0.0.0","port":30003},"policy":"read-write",)"
       R"("topology":"multi","vehicleFilter":["v1","v2"],"carries":"sbs","device":"dv1","updatedAtUs":2})",
       nullptr},
      {"empty vehicle filter left out", link,
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},"policy":"read",)"
       R"("topology":"single","vehicleFilter":[],"carries":"gdl90","device":"dv1","updatedAtUs":1})",
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},"policy":"read",)"
       R"("topology":"single","carries":"gdl90","device":"dv1","updatedAtUs":1})"},
      {"policy is required", link,
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},)"
       R"("topology":"auto","device":"dv1","updatedAtUs":1})",
       "error: missing field `policy`"},
      {"topology is required", link,
       R"({"id":"li1","name":"SiK","kind":{"type":"udp-listen","host":"0.0.0.0","port":14550},)"
       R"("policy":"read","device":"dv1","updatedAtUs":1})",
       "error: missing field `topology`"},
      {"kind is required", link, R"({"id":"li1","name":"SiK","policy":"read","topology":"auto","device":"d","updatedAtUs":1})",
       "error: missing field `kind`"},
  };
  check_cases(cases);
}

TEST(CameraJson, SharedAndLibraryCameras) {
  constexpr auto shared = rewrite<SharedCamera>;
  constexpr auto library = rewrite<LibraryCamera>;
  const JsonCase cases[] = {
      {"shared: plain", shared, R"({"id":"cam1","name":"Gate"})", nullptr},
      {"shared: false flags and empty lists left out", shared,
       R"({"id":"cam1","name":"Gate","namedByHand":false,"urls":[],"logins":[],"recordAlone":false})",
       R"({"id":"cam1","name":"Gate"})"},
      {"shared: every member in order", shared,
       R"({"id":"cam1","name":"Gate","namedByHand":true,"vehicleId":"v1","urls":["rtsp://10.0.0.2/a","rtsp://10.0.0.2/b"],)"
       R"("logins":[1],"udpPort":5600,"recordAlone":true,"vehicleCamera":false})",
       nullptr},
      {"shared: name is required", shared, R"({"id":"cam1"})", "error: missing field `name`"},
      {"shared: port fits 16 bits", shared, R"({"id":"cam1","name":"Gate","udpPort":65536})",
       "error: invalid value: integer `65536`, expected u16"},
      {"library: one flat object, own members last", library,
       R"({"id":"lc1","name":"Gate","urls":["rtsp://10.0.0.2/stream"],"udpPort":5600,"device":"dv1","version":2,)"
       R"("updatedAtUs":1700000000000000})",
       nullptr},
      {"library: members in any order, unknown skipped", library,
       R"({"updatedAtUs":3,"version":2,"device":"dv1","vehicleCamera":true,"name":"Mast","id":"lc2","other":1})",
       R"({"id":"lc2","name":"Mast","vehicleCamera":true,"device":"dv1","version":2,"updatedAtUs":3})"},
      {"library: name is required", library, R"({"id":"lc1","device":"dv1","version":2,"updatedAtUs":3})",
       "error: missing field `name`"},
      {"library: version is required", library, R"({"id":"lc1","name":"Gate","device":"dv1","updatedAtUs":3})",
       "error: missing field `version`"},
      {"library: a shared member given twice", library,
       R"({"id":"lc1","name":"Gate","name":"Mast","device":"dv1","version":2,"updatedAtUs":3})",
       "error: duplicate field `name`"},
      {"library: not nested", library,
       R"({"camera":{"id":"lc1","name":"Gate"},"device":"dv1","version":2,"updatedAtUs":3})",
       "error: missing field `id`"},
  };
  check_cases(cases);
}

TEST(CameraJson, LibraryCameraHoldsTheSharedCamera) {
  auto got = json::from_string<LibraryCamera>(
      R"({"id":"lc1","name":"Gate","logins":[0],"urls":["rtsp://u@h/s"],"device":"dv1","version":2,"updatedAtUs":3})");
  ASSERT_TRUE(got) << got.error().text();
  SharedCamera want;
  want.id = "lc1";
  want.name = "Gate";
  want.urls = {"rtsp://u@h/s"};
  want.logins = {0};
  EXPECT_EQ(*got, (LibraryCamera{want, "dv1", 2, 3}));
}

}  // namespace
