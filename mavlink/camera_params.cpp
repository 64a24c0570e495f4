#include "mavlink/camera_params.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/domain/camera.hpp"

namespace tesmir_mavlink::camera_params {

namespace {

using tesmir_core::domain::camera::grouped;

constexpr std::uint64_t kListAfterUs = 1'500'000;
constexpr std::uint64_t kQuietListingUs = 1'000'000;
constexpr std::uint64_t kAskAfterUs = 1'500'000;
constexpr std::uint64_t kWorkingUs = 30'000'000;
constexpr std::uint8_t kMostSends = 3;
constexpr std::uint8_t kMostQuietBatches = 3;
constexpr std::size_t kBatch = 16;
constexpr std::uint16_t kHighestIndex = 32767;  // param_index is a signed 16-bit field

constexpr std::string_view kNoAnswer = "The camera did not answer.";
constexpr std::string_view kStillWaiting = "the same setting is still waiting for the camera's answer";

std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool readable_name(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b != 0 && b < 0x80;
  });
}

// A known name's value is kept; an unknown one is kept while there is room.
bool keep_name(One& one, const std::string& name) {
  if (one.asks.contains(name) || one.names.contains(name)) return true;
  if (one.names.size() >= kMostNames) return false;
  one.names.insert(name);
  return true;
}

Ended ended_with(const std::optional<std::string>& note) { return Ended{note}; }

}  // namespace

std::optional<std::string> not_read(std::string_view summary, std::uint64_t total, std::uint64_t not_kept) {
  if (not_kept == 0) return std::nullopt;
  const std::uint64_t kept = total > not_kept ? total - not_kept : 0;
  return fmt::format(
      "{} Tesmir read {} of them and not the other {}, because it keeps at most {} names from one camera, whose "
      "list is its own to send. A setting here that shows no value may be one it did not read.",
      summary, grouped(kept), grouped(not_kept), grouped(kMostNames));
}

std::vector<Out> Params::list(const Camera& camera, std::uint64_t now) {
  One& one = cameras_[camera];
  one.report.reset();
  one.listing = Listing::Asked;
  one.last_request_us = now;
  one.list_sends = 1;
  one.quiet_batches = 0;
  one.received_at_batch = 0;
  one.not_kept = 0;
  one.received.clear();
  one.count.reset();
  return {Out{camera, request::List{}}};
}

std::vector<Out> Params::read(const Camera& camera, const std::vector<std::string>& names, std::uint64_t now) {
  One& one = cameras_[camera];
  std::vector<Out> out;
  for (const auto& name : names) {
    if (!readable_name(name)) continue;
    one.report.reset();
    one.asks[name] = Ask{now, 1};
    out.push_back(Out{camera, request::Read{name}});
  }
  // Nothing to ask: the read is over at once, and the engine hears so.
  if (out.empty() && one.listing == Listing::Idle && one.asks.empty() && !one.report)
    one.report = ended_with(one.note);
  return out;
}

std::expected<Out, std::string> Params::set(const Camera& camera, std::string command, const std::string& name,
                                            Value value, std::uint64_t now) {
  One& one = cameras_[camera];
  if (one.writes.contains(name)) return std::unexpected(std::string(kStillWaiting));
  one.writes[name] = Write{std::move(command), value, now, false, 1};
  return Out{camera, request::Set{name, std::move(value)}};
}

void Params::value(const Camera& camera, const Said& said, std::uint64_t now) {
  auto it = cameras_.find(camera);
  if (it == cameras_.end()) return;
  One& one = it->second;
  const bool asked = !one.asks.empty();
  const bool known = keep_name(one, said.param_id);
  bool listed = false;
  if (one.listing != Listing::Idle) {
    listed = true;
    one.listing = Listing::Receiving;
    one.last_value_us = now;
    one.count = said.param_count;
    if (said.param_index < said.param_count && one.received.insert(said.param_index).second && !known)
      ++one.not_kept;
    if (one.received.size() >= said.param_count) {
      one.note = not_read(fmt::format("The camera listed {} settings.", grouped(said.param_count)),
                          one.received.size(), one.not_kept);
      one.received.clear();
      one.listing = Listing::Idle;
    }
  }
  if (known) {
    one.asks.erase(said.param_id);
    one.values.insert_or_assign(said.param_id, said.value);
  }
  if (one.listing == Listing::Idle && one.asks.empty() && !one.report && (listed || asked))
    one.report = ended_with(one.note);
}

std::vector<Told> Params::ack(const Camera& camera, const Said& said, std::uint64_t now) {
  auto it = cameras_.find(camera);
  if (it == cameras_.end()) return {};
  One& one = it->second;
  std::vector<Told> told;
  const auto write = one.writes.find(said.param_id);
  if (said.param_result == 3) {
    if (write != one.writes.end()) {
      write->second.sent_us = now;
      if (!write->second.working) {
        write->second.working = true;
        told.emplace_back(told::Working{write->second.command, said.param_id});
      }
    }
    return told;
  }
  const bool holds_value = said.param_result == 0 || said.param_result == 2;
  if (write != one.writes.end()) {
    WriteOutcome outcome;
    switch (said.param_result) {
      case 0: outcome = Accepted{}; break;
      case 1:
        outcome = Refused{
            "It does not have this setting, or does not take this value for it. The camera said: Value "
            "unsupported."};
        break;
      case 2: outcome = Refused{"The camera said: Failed."}; break;
      default: outcome = Refused{fmt::format("The camera said: result {}.", said.param_result)}; break;
    }
    told.emplace_back(told::Set{write->second.command, said.param_id, std::move(outcome), write->second.sends});
    one.writes.erase(write);
    // Accepted or failed, the acknowledgement carries the camera's value now.
    if (holds_value) one.values.insert_or_assign(said.param_id, said.value);
    return told;
  }
  // Unasked, the value is kept only under a name kept for the camera, or
  // one there is still room for; a pending read does not count here.
  if (holds_value && (one.names.contains(said.param_id) ||
                      (one.names.size() < kMostNames && one.names.insert(said.param_id).second)))
    one.values.insert_or_assign(said.param_id, said.value);
  return told;
}

Params::Ticked Params::tick(std::uint64_t now) {
  Ticked ticked;
  for (auto& [camera, one] : cameras_) {
    if (one.listing == Listing::Asked && since(now, one.last_request_us) >= kListAfterUs) {
      if (one.list_sends >= kMostSends) {
        one.listing = Listing::Idle;
        one.received.clear();
        one.report = Ended{std::string(kNoAnswer)};
      } else {
        ++one.list_sends;
        one.last_request_us = now;
        ticked.requests.push_back(Out{camera, request::List{}});
      }
    } else if (one.listing == Listing::Receiving &&
               since(now, std::max(one.last_value_us, one.last_request_us)) >= kQuietListingUs) {
      std::vector<std::uint16_t> missing;
      const std::uint16_t count = one.count.value_or(0);
      for (std::uint32_t i = 0; i < count; ++i)
        if (!one.received.contains(static_cast<std::uint16_t>(i))) missing.push_back(static_cast<std::uint16_t>(i));
      bool ends = false;
      if (one.received.size() > one.received_at_batch)
        one.quiet_batches = 0;
      else if (one.quiet_batches >= kMostQuietBatches)
        ends = true;
      if (!ends && !missing.empty()) {
        ++one.quiet_batches;
        one.received_at_batch = one.received.size();
        one.last_request_us = now;
        std::size_t asked = 0;
        for (const auto index : missing) {
          if (asked == kBatch || index > kHighestIndex) break;
          ticked.requests.push_back(Out{camera, request::ReadIndex{index}});
          ++asked;
        }
      } else {
        const std::size_t got = one.received.size();
        one.listing = Listing::Idle;
        one.received.clear();
        if (!missing.empty()) {
          const std::string sentence = fmt::format("The camera gave {} of its {} settings and stopped answering.",
                                                   grouped(got), grouped(count));
          one.note = not_read(sentence, got, one.not_kept);
          one.report = Ended{one.note ? one.note : std::optional<std::string>(sentence)};
        } else {
          one.note = not_read(fmt::format("The camera listed {} settings.", grouped(count)), got, one.not_kept);
          one.report = ended_with(one.note);
        }
      }
    }

    bool gave_up = false;
    for (auto it = one.asks.begin(); it != one.asks.end();) {
      Ask& ask = it->second;
      if (since(now, ask.sent_us) < kAskAfterUs) {
        ++it;
      } else if (ask.sends < kMostSends) {
        ++ask.sends;
        ask.sent_us = now;
        ticked.requests.push_back(Out{camera, request::Read{it->first}});
        ++it;
      } else {
        it = one.asks.erase(it);
        gave_up = true;
      }
    }
    if (gave_up) one.report = Ended{std::string(kNoAnswer)};

    for (auto it = one.writes.begin(); it != one.writes.end();) {
      Write& write = it->second;
      if (since(now, write.sent_us) < (write.working ? kWorkingUs : kAskAfterUs)) {
        ++it;
      } else if (!write.working && write.sends < kMostSends) {
        ++write.sends;
        write.sent_us = now;
        ticked.requests.push_back(Out{camera, request::Set{it->first, write.value}});
        ++it;
      } else {
        ticked.told.emplace_back(told::Set{write.command, it->first, NoAnswer{}, write.sends});
        it = one.writes.erase(it);
      }
    }
  }
  return ticked;
}

std::vector<Told> Params::take() {
  std::vector<Told> told;
  for (auto& [camera, one] : cameras_) {
    if (one.values.empty() && !one.report) continue;
    told::Settings settings{camera, {}, std::move(one.report)};
    settings.values.reserve(one.values.size());
    for (auto& [name, value] : one.values) settings.values.push_back(Setting{name, std::move(value)});
    one.values.clear();
    one.report.reset();
    told.emplace_back(std::move(settings));
  }
  return told;
}

bool Params::waiting() const {
  return std::any_of(cameras_.begin(), cameras_.end(), [](const auto& entry) {
    const One& one = entry.second;
    return one.listing != Listing::Idle || !one.asks.empty() || !one.writes.empty();
  });
}

const One* Params::find(const Camera& camera) const {
  auto it = cameras_.find(camera);
  return it == cameras_.end() ? nullptr : &it->second;
}

}  // namespace tesmir_mavlink::camera_params
