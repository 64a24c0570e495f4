#pragma once
// Operations: flights (and videos) that belong together, such as several
// vehicles flying at about the same time, or the runs of one plan flown in
// simulation; and the grouping that finds such flights.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::operation {

namespace json = encoding::json;

// Where a simulated run stands. The first three are stages of a run under
// way; the others are the ways a run ends.
enum class RunState : std::uint8_t {
  Starting,   // its simulator is starting
  Uploading,  // the plan, fence and wind are going up to the vehicle
  Flying,
  Finished,    // flew its mission to the end
  EndedEarly,  // disarmed, or left the mission, before its end
  TimedOut,    // still flying when the time limit came
  Failed,      // never got going; the run's detail says why
  Stopped,     // its simulation, or the program, stopped first
};

constexpr auto json_describe(const RunState*) {
  using S = RunState;
  using W = json::Word<S>;
  return json::enumeration<S>("RunState", {W{S::Starting, "starting"}, W{S::Uploading, "uploading"},
                                           W{S::Flying, "flying"}, W{S::Finished, "finished"},
                                           W{S::EndedEarly, "ended-early"}, W{S::TimedOut, "timed-out"},
                                           W{S::Failed, "failed"}, W{S::Stopped, "stopped"}});
}

// One simulated vehicle flying one plan.
struct SimulationRun {
  std::string linkId;  // kept, stopped, once the run is over
  std::string vehicleName;
  std::string planId;
  std::string planName;
  std::uint8_t speedup = 1;  // times real time
  std::optional<std::uint8_t> windMps;
  std::optional<std::uint16_t> windFromDeg;
  RunState state = RunState::Starting;
  bool preparing = false;  // an "uploading" run still getting ready to fly
  std::optional<std::string> detail;
  std::optional<std::string> flightId;  // once the vehicle armed
  bool breached = false;                // went outside the plan's fence
  bool operator==(const SimulationRun&) const = default;
};

constexpr auto json_describe(const SimulationRun*) {
  using json::member;
  using R = SimulationRun;
  return json::record<R>("SimulationRun", member("linkId", &R::linkId), member("vehicleName", &R::vehicleName),
                         member("planId", &R::planId), member("planName", &R::planName),
                         member("speedup", &R::speedup), member("windMps", &R::windMps),
                         member("windFromDeg", &R::windFromDeg), member("state", &R::state),
                         member("preparing", &R::preparing, json::optional_default), member("detail", &R::detail),
                         member("flightId", &R::flightId), member("breached", &R::breached, json::optional_default));
}

// The runs of an operation made by simulating a plan.
struct Simulation {
  std::vector<SimulationRun> runs;
  std::uint32_t recommended = 0;  // runs recommended for this computer when they started
  std::uint32_t limitMin = 0;     // the longest a run may fly, in simulator minutes
  bool operator==(const Simulation&) const = default;
};

constexpr auto json_describe(const Simulation*) {
  using json::member;
  return json::record<Simulation>("Simulation", member("runs", &Simulation::runs),
                                  member("recommended", &Simulation::recommended),
                                  member("limitMin", &Simulation::limitMin));
}

struct Operation {
  std::string id;                   // "op" and 16 lower-case hex digits
  std::optional<std::string> name;  // absent when made automatically
  bool auto_ = false;  // "auto": made by the grouping and not edited since (a C++ keyword)
  std::vector<std::string> flightIds;  // oldest first
  std::uint64_t fromUs = 0;
  std::uint64_t toUs = 0;
  std::vector<std::string> videoIds;
  // Offsets of flights whose clock a person moved by hand in a replay.
  std::map<std::string, std::int64_t> clockOffsetsUs;
  bool keep = false;  // at least one of its flights is saved to the account
  std::optional<Simulation> simulation;
  std::uint64_t version = 0;
  bool operator==(const Operation&) const = default;
};

constexpr auto json_describe(const Operation*) {
  using json::member;
  using O = Operation;
  constexpr auto opt = json::optional_default;
  return json::record<O>("Operation", member("id", &O::id), member("name", &O::name),
                         member("auto", &O::auto_, opt), member("flightIds", &O::flightIds),
                         member("fromUs", &O::fromUs), member("toUs", &O::toUs), member("videoIds", &O::videoIds, opt),
                         member("clockOffsetsUs", &O::clockOffsetsUs, opt), member("keep", &O::keep, opt),
                         member("simulation", &O::simulation), member("version", &O::version));
}

// One ended flight as the grouping sees it. It views the texts of its flight
// and lives no longer than the grouping call.
struct Span {
  std::string_view id;
  std::string_view vehicleId;
  std::uint64_t start = 0;  // the flight's armedAtUs
  std::uint64_t end = 0;    // its endedAtUs
  bool operator==(const Span&) const = default;
};

// How long after the end of a group a flight may start and still join it.
inline constexpr std::uint64_t kChainGapUs = 1'800'000'000;

// Groups flights that follow one another within half an hour into chains, and
// keeps the chains in which at least two different vehicles flew. Chains come
// in the order of their first spans, each in start order (then id order).
std::vector<std::vector<Span>> chains(std::vector<Span> spans);

}  // namespace tesmir_core::domain::operation
