#include "mavlink/router.hpp"

#include <gtest/gtest.h>

namespace tesmir_mavlink::router {
namespace {

using tesmir_core::domain::link::LinkPolicy;

constexpr std::uint64_t kSecond = 1'000'000;

// A frame whose bytes differ by its sequence.
Bytes frame_of(std::uint8_t sequence, std::uint8_t system = 1) {
  return Bytes{0xFD, 1, 0, 0, sequence, system, 1, 0, 0, 0, 7, 0xAA, 0xBB};
}

Router standard() {
  Router r;
  r.set_link("serial", Direct{});
  r.set_link("tcp", Direct{});
  r.set_link("listen", Shared{});
  r.set_link("fwd-a", Forward{{}, std::nullopt, LinkPolicy::ReadWrite});
  r.set_link("fwd-b", Forward{{"veh-1"}, std::nullopt, LinkPolicy::Read});
  return r;
}

using Target = std::pair<std::string, std::optional<std::string>>;  // link, peer

std::vector<Target> targets(const Routed& routed) {
  std::vector<Target> out;
  for (const auto& s : routed.sends) out.emplace_back(s.link, s.peer);
  return out;
}

Routed forward(Router& r, const Source& from, const Bytes& bytes, std::optional<std::string> vehicle = {},
               const std::vector<VehicleRoute>& routes = {}, std::uint64_t now = 0) {
  return r.forward(from, bytes, *header(bytes), vehicle, routes, now);
}

Routed check(Router& r, const Source& from, const Bytes& bytes, std::uint64_t now,
             const std::vector<Source>& redundant = {}) {
  return r.check_loop_with_sources(from, bytes, *header(bytes), now, redundant);
}

TEST(Router, HeaderValuesOfBothVersionsAndNothingForShortOrForeignBytes) {
  EXPECT_EQ(header(Bytes{0xFD, 9, 0, 0, 3, 4, 5, 0x21, 0x43, 0x65}), (FrameHeader{0x654321, 3, 4, 5}));
  EXPECT_EQ(header(Bytes{0xFE, 9, 3, 4, 5, 0x21}), (FrameHeader{0x21, 3, 4, 5}));
  EXPECT_FALSE(header(Bytes{0xFD, 9, 0, 0, 3, 4, 5, 0x21, 0x43}));
  EXPECT_FALSE(header(Bytes{0xFE, 9, 3, 4, 5}));
  EXPECT_FALSE(header(Bytes{0x00, 9, 0, 0, 3, 4, 5, 0x21, 0x43, 0x65}));
}

struct ForwardCase {
  std::string name;
  std::vector<std::pair<std::string, Role>> roles;  // beside the standard links
  Source from;
  std::optional<std::string> vehicle;
  std::vector<VehicleRoute> routes;
  std::vector<Target> expected;
};

class RouterForward : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(RouterForward, SendsWhereTheRulesSay) {
  const auto& c = GetParam();
  Router r = c.roles.empty() ? standard() : Router{};
  for (const auto& [link, role] : c.roles) r.set_link(link, role);
  const auto routed = forward(r, c.from, frame_of(1), c.vehicle, c.routes);
  EXPECT_EQ(targets(routed), c.expected);
  EXPECT_EQ(r.sent.size(), c.expected.size());
  EXPECT_FALSE(routed.looped);
}

const VehicleRoute r1{"veh-1", "serial", "/dev/ttyACM0"};
const VehicleRoute r2{"veh-2", "listen", "10.0.0.5:14550"};
const VehicleRoute r3{"veh-3", "fwd-b", "x"};
const VehicleRoute r4{"veh-4", "gone", "y"};
const VehicleRoute r5{"veh-5", "fwd-a", "z"};
const std::vector<VehicleRoute> all_routes{r1, r2, r3, r4, r5};
const Forward rw{{}, std::nullopt, LinkPolicy::ReadWrite};

INSTANTIATE_TEST_SUITE_P(
    Cases, RouterForward,
    ::testing::Values(
        ForwardCase{"no_forward_links_no_sends",
                    {{"serial", Direct{}}, {"listen", Shared{}}},
                    {"serial", "p"},
                    "veh-1",
                    {r2},
                    {}},
        ForwardCase{"unknown_source_link", {}, {"nowhere", "p"}, "veh-1", {}, {}},
        ForwardCase{"listed_vehicle_reaches_every_forward", {}, {"serial", "p"}, "veh-1", {}, {{"fwd-a", {}}, {"fwd-b", {}}}},
        ForwardCase{"unlisted_vehicle_skips_filtered_forward", {}, {"serial", "p"}, "veh-2", {}, {{"fwd-a", {}}}},
        ForwardCase{"unknown_vehicle_skips_filtered_forward", {}, {"listen", "p"}, std::nullopt, {}, {{"fwd-a", {}}}},
        ForwardCase{"forward_bound_to_another_link_is_skipped",
                    {{"serial", Direct{}}, {"listen", Shared{}}, {"fwd", Forward{{}, "serial", LinkPolicy::Read}}},
                    {"listen", "p"},
                    "veh-1",
                    {},
                    {}},
        ForwardCase{"forward_bound_to_the_source_link_takes_it",
                    {{"serial", Direct{}}, {"fwd", Forward{{}, "serial", LinkPolicy::Read}}},
                    {"serial", "p"},
                    "veh-1",
                    {},
                    {{"fwd", {}}}},
        ForwardCase{"read_forward_goes_nowhere", {}, {"fwd-b", "1.2.3.4:5"}, "veh-1", all_routes, {}},
        ForwardCase{"read_write_forward_reaches_vehicle_routes_only",
                    {},
                    {"fwd-a", "1.2.3.4:5"},
                    std::nullopt,
                    all_routes,
                    {{"serial", "/dev/ttyACM0"}, {"listen", "10.0.0.5:14550"}}},
        ForwardCase{"read_write_forward_with_vehicle_filter",
                    {{"serial", Direct{}}, {"listen", Shared{}}, {"fwd", Forward{{"veh-2"}, std::nullopt, LinkPolicy::ReadWrite}}},
                    {"fwd", "1.2.3.4:5"},
                    std::nullopt,
                    all_routes,
                    {{"listen", "10.0.0.5:14550"}}},
        ForwardCase{"read_write_forward_bound_to_a_link",
                    {{"serial", Direct{}}, {"listen", Shared{}}, {"fwd", Forward{{}, "serial", LinkPolicy::ReadWrite}}},
                    {"fwd", "1.2.3.4:5"},
                    std::nullopt,
                    all_routes,
                    {{"serial", "/dev/ttyACM0"}}},
        ForwardCase{"repeated_route_sends_once",
                    {{"serial", Direct{}}, {"fwd", rw}},
                    {"fwd", "1.2.3.4:5"},
                    std::nullopt,
                    {r1, r1},
                    {{"serial", "/dev/ttyACM0"}}}),
    [](const auto& info) { return info.param.name; });

TEST(Router, ARedundantCopyIsForwardedOnceWithinTheWindow) {
  Router r = standard();
  const auto bytes = frame_of(9);
  EXPECT_EQ(targets(forward(r, {"serial", "/dev/ttyACM0"}, bytes, "veh-1", {}, 0)).size(), 2u);
  // The same frame over the vehicle's second link.
  EXPECT_TRUE(forward(r, {"tcp", "host:5760"}, bytes, "veh-1", {}, 2 * kSecond).sends.empty());
  // The same source again is not a redundant copy.
  EXPECT_EQ(forward(r, {"serial", "/dev/ttyACM0"}, bytes, "veh-1", {}, kSecond).sends.size(), 2u);
  // Another frame (other sequence) goes on.
  EXPECT_EQ(forward(r, {"tcp", "host:5760"}, frame_of(10), "veh-1", {}, kSecond).sends.size(), 2u);
  // Past the window of the last copy the frame goes on again.
  EXPECT_EQ(forward(r, {"tcp", "host:5760"}, bytes, "veh-1", {}, 3 * kSecond + 1).sends.size(), 2u);
}

struct LoopCase {
  std::string name;
  Source origin;  // where the frame first came from (forwarded by the standard rules)
  std::vector<VehicleRoute> routes;
  Source back;  // where it comes back
  std::uint64_t after;
  std::vector<Source> redundant;
  bool looped;
  std::optional<std::string> blamed;
};

class RouterLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(RouterLoop, ReturningFramesAreJudged) {
  const auto& c = GetParam();
  Router r = standard();
  const auto bytes = frame_of(3);
  ASSERT_FALSE(forward(r, c.origin, bytes, "veh-1", c.routes, 10 * kSecond).sends.empty());
  const auto routed = check(r, c.back, bytes, 10 * kSecond + c.after, c.redundant);
  EXPECT_TRUE(routed.sends.empty());
  EXPECT_EQ(routed.looped, c.looped);
  EXPECT_EQ(routed.loop_match.has_value(), c.looped);
  if (routed.loop_match) {
    EXPECT_EQ(routed.loop_match->forward_link, c.blamed);
    EXPECT_EQ(routed.loop_match->source, c.origin);
    EXPECT_EQ(routed.loop_match->at, 10 * kSecond);
    EXPECT_EQ(routed.loop_match->threshold, 5u);
    EXPECT_EQ(routed.loop_match->window, 2 * kSecond);
  }
  EXPECT_TRUE(routed.loops.empty());
}

const Source ttl{"serial", "/dev/ttyACM0"};
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterLoop,
    ::testing::Values(
        LoopCase{"back_on_a_listener_from_another_peer", ttl, {}, {"listen", "10.0.0.9:14550"}, kSecond, {}, true, "fwd-a"},
        LoopCase{"back_at_the_window_edge", ttl, {}, {"listen", "10.0.0.9:14550"}, 2 * kSecond, {}, true, "fwd-a"},
        LoopCase{"back_after_the_window", ttl, {}, {"listen", "10.0.0.9:14550"}, 2 * kSecond + 1, {}, false, {}},
        LoopCase{"origin_among_redundant_sources", ttl, {}, {"listen", "10.0.0.9:14550"}, kSecond, {ttl}, false, {}},
        LoopCase{"again_from_the_same_link_and_peer", ttl, {}, ttl, kSecond, {}, false, {}},
        LoopCase{"second_direct_link_of_the_vehicle", ttl, {}, {"tcp", "host:5760"}, kSecond, {}, false, {}},
        LoopCase{"direct_link_after_a_shared_one", {"listen", "10.0.0.5:1"}, {}, {"tcp", "host:5760"}, kSecond, {}, false, {}},
        LoopCase{"back_on_the_forward_link_it_went_to", ttl, {}, {"fwd-b", "1.2.3.4:5"}, kSecond, {}, true, "fwd-b"},
        LoopCase{"forward_traffic_back_on_a_listener", {"fwd-a", "1.2.3.4:5"}, {{"veh-1", "serial", "/dev/ttyACM0"}},
                 {"listen", "10.0.0.9:14550"}, kSecond, {}, true, "fwd-a"},
        LoopCase{"forward_traffic_back_on_the_direct_link_it_went_to", {"fwd-a", "1.2.3.4:5"},
                 {{"veh-1", "serial", "/dev/ttyACM0"}}, ttl, kSecond, {}, true, "fwd-a"}),
    [](const auto& info) { return info.param.name; });

TEST(Router, TheFifthIncidentWithinTheWindowReportsTheForwardLinkAndStartsOver) {
  Router r;
  r.set_link("serial", Direct{});
  r.set_link("listen", Shared{});
  r.set_link("fwd", Forward{});
  const Source back{"listen", "10.0.0.9:14550"};
  std::vector<std::size_t> reported_at;
  for (std::uint8_t i = 0; i < 12; ++i) {
    const std::uint64_t now = 100 * kSecond + i * 100'000;
    const auto bytes = frame_of(i);
    forward(r, ttl, bytes, "veh-1", {}, now);
    const auto routed = check(r, back, bytes, now + 1000);
    ASSERT_TRUE(routed.looped);
    if (!routed.loops.empty()) {
      EXPECT_EQ(routed.loops, (std::vector<LoopDetected>{{"fwd", "listen", "10.0.0.9:14550"}}));
      reported_at.push_back(i);
    }
  }
  EXPECT_EQ(reported_at, (std::vector<std::size_t>{4, 9}));
  // Incidents older than the window are forgotten: four, a pause, one more.
  Router slow = r;
  slow.incidents.clear();
  for (std::uint8_t i = 0; i < 5; ++i) {
    const std::uint64_t now = 200 * kSecond + (i == 4 ? 3 * kSecond : i * 1000);
    const auto bytes = frame_of(static_cast<std::uint8_t>(50 + i));
    forward(slow, ttl, bytes, "veh-1", {}, now);
    EXPECT_TRUE(check(slow, back, bytes, now + 1).loops.empty());
  }
}

TEST(Router, RemovingALinkForgetsItsFramesAndIncidents) {
  Router r = standard();
  const auto bytes = frame_of(4);
  forward(r, ttl, bytes, "veh-1", {}, 0);
  EXPECT_TRUE(check(r, {"listen", "10.0.0.9:1"}, bytes, 1).looped);
  EXPECT_FALSE(r.incidents["fwd-a"].empty());
  r.remove_link("fwd-a");
  r.remove_link("fwd-b");
  EXPECT_TRUE(r.sent.empty());
  EXPECT_FALSE(r.incidents.contains("fwd-a"));
  EXPECT_FALSE(r.roles.contains("fwd-a"));
  EXPECT_FALSE(check(r, {"listen", "10.0.0.9:1"}, bytes, 2).looped);
  // A source link going also forgets what was taken from it.
  r.set_link("fwd-a", Forward{});
  forward(r, ttl, bytes, "veh-1", {}, 3);
  r.remove_link("serial");
  EXPECT_TRUE(r.sent.empty());
  EXPECT_TRUE(r.sent_hashes.empty());
}

TEST(Router, KeepsOnlyTheNewestForwardedFrames) {
  Router r;
  r.set_link("serial", Direct{});
  r.set_link("fwd", Forward{});
  for (std::size_t i = 0; i <= Router::kMaxSent; ++i) {
    auto bytes = frame_of(static_cast<std::uint8_t>(i));
    bytes[11] = static_cast<std::uint8_t>(i >> 8);
    forward(r, ttl, bytes, "veh-1", {}, i);
  }
  ASSERT_EQ(r.sent.size(), Router::kMaxSent);
  EXPECT_EQ(r.sent.front().at, 1u);
  EXPECT_EQ(r.sent.back().at, Router::kMaxSent);
  EXPECT_EQ(r.sent_hashes.size(), Router::kMaxSent);
  EXPECT_FALSE(r.sent_hashes.contains(fnv1a(frame_of(0))));
}

}  // namespace
}  // namespace tesmir_mavlink::router
