#pragma once
// Companion-computer terminals and command runs: the records the journal
// keeps of shells opened on a vehicle's computers and of single commands run
// there for an agent, and the one way a command is shown to people.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/json.hpp"

namespace tesmir_core::domain::terminal {

namespace json = tesmir_core::encoding::json;

// Who a terminal is for.
enum class TerminalKind : std::uint8_t {
  Interactive,  // opened by a person from a user-interface client
  Command,      // one command of the local `ssh` command line
  Run,          // one command an agent ran; it has a ComputerRun with the same id
};
constexpr auto json_describe(const TerminalKind*) {
  using W = json::Word<TerminalKind>;
  return json::enumeration<TerminalKind>("TerminalKind", {W{TerminalKind::Interactive, "interactive"},
                                                          W{TerminalKind::Command, "command"},
                                                          W{TerminalKind::Run, "run"}});
}

// How a terminal or a run ended.
enum class TerminalEnd : std::uint8_t {
  Exited,             // the shell or the command ended by itself
  Failed,             // opening it or running the command failed
  Closed,             // the opening client closed it
  HungUp,             // the opening client went away or gave it up
  Unclaimed,          // the ticket to attach was not used in time
  Stopped,            // the daemon stopped its terminals
  EndedByOperator,    // another client ended it
  CapabilityRemoved,  // the opening client lost the right to use terminals
  Deadline,           // a run reached its deadline
};
constexpr auto json_describe(const TerminalEnd*) {
  using E = TerminalEnd;
  using W = json::Word<E>;
  return json::enumeration<E>(
      "TerminalEnd", {W{E::Exited, "exited"}, W{E::Failed, "failed"}, W{E::Closed, "closed"},
                      W{E::HungUp, "hung-up"}, W{E::Unclaimed, "unclaimed"}, W{E::Stopped, "stopped"},
                      W{E::EndedByOperator, "ended-by-operator"}, W{E::CapabilityRemoved, "capability-removed"},
                      W{E::Deadline, "deadline"}});
}

// One shell opened on a companion computer.
struct Terminal {
  std::string id;  // "tm" and 12 hexadecimal digits; a run's terminal shares the run's id
  std::string vehicleId;
  std::string computerId;
  std::string clientId;    // the connection that opened it
  std::string clientName;  // that connection's name as people see it
  TerminalKind kind = TerminalKind::Interactive;
  std::uint64_t openedAtUs = 0;
  bool operator==(const Terminal&) const = default;
};
constexpr auto json_describe(const Terminal*) {
  using json::member;
  using T = Terminal;
  return json::record<T>("Terminal", member("id", &T::id), member("vehicleId", &T::vehicleId),
                         member("computerId", &T::computerId), member("clientId", &T::clientId),
                         member("clientName", &T::clientName), member("kind", &T::kind),
                         member("openedAtUs", &T::openedAtUs));
}

// One command run on a companion computer for an agent.
struct ComputerRun {
  std::string id;
  std::string vehicleId;
  std::string vehicleName;  // names when the run started
  std::string computerId;
  std::string computerName;
  std::string clientId;  // the agent's connection
  std::string clientName;
  std::string shellCommand;  // exactly as asked; people see it only through `shown`
  bool shownFirst = false;   // an approval showed the command before it ran
  std::uint64_t deadlineS = 0;
  std::uint64_t startedAtUs = 0;
  // Absent while the run goes on; set together, once, when it ends.
  std::optional<std::uint64_t> endedAtUs;
  std::optional<TerminalEnd> end;
  std::optional<std::int32_t> exitStatus;  // only when the command reported one
  std::uint64_t leftOutBytes = 0;          // output bytes cut from what is kept
  bool operator==(const ComputerRun&) const = default;
};
constexpr auto json_describe(const ComputerRun*) {
  using json::member;
  using R = ComputerRun;
  return json::record<R>("ComputerRun", member("id", &R::id), member("vehicleId", &R::vehicleId),
                         member("vehicleName", &R::vehicleName), member("computerId", &R::computerId),
                         member("computerName", &R::computerName), member("clientId", &R::clientId),
                         member("clientName", &R::clientName), member("shellCommand", &R::shellCommand),
                         member("shownFirst", &R::shownFirst), member("deadlineS", &R::deadlineS),
                         member("startedAtUs", &R::startedAtUs), member("endedAtUs", &R::endedAtUs),
                         member("end", &R::end), member("exitStatus", &R::exitStatus),
                         member("leftOutBytes", &R::leftOutBytes, json::defaulted));
}

// The visible form of a shell command for the person who must allow it: a tab
// shows as ⇥, a line feed as ⏎ before the line feed, and every control, format,
// blank-looking or private-use character as ⟨U+XXXX⟩, so nothing in the command
// can hide from the operator. Bytes that are not UTF-8 are shown as ⟨U+FFFD⟩.
std::string shown(std::string_view command);

}  // namespace tesmir_core::domain::terminal
