#include "mavlink/files.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

#include "mavlink/field_kind.hpp"

namespace tesmir_mavlink::files {
namespace {

constexpr std::size_t kMaxData = 239;
constexpr std::uint8_t kReadSize = 239;
constexpr std::uint16_t kBurstWindow = 2000;
constexpr std::size_t kMaxParameterFile = 1'048'576;
constexpr std::uint8_t kSessionCycle = 200;
constexpr std::string_view kParamFile = "@PARAM/param.pck";
constexpr std::string_view kParamFileWithDefaults = "@PARAM/param.pck?withdefaults=1";
constexpr std::string_view kNoAnswer = "the vehicle did not answer file transfer";

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::uint32_t capped(std::uint64_t offset) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, std::numeric_limits<std::uint32_t>::max()));
}

std::uint8_t size_of(const Bytes& data) { return static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), 255)); }

std::uint32_t le32(const Bytes& data) {
  if (data.size() < 4) return 0;
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

std::string trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

// An unsigned decimal with an optional leading "+"; 0 for anything else.
std::uint64_t size_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

const std::string* path_of(const Op& op) {
  return std::visit(
      [](const auto& o) -> const std::string* {
        if constexpr (std::is_same_v<std::decay_t<decltype(o)>, Rename>) return nullptr;
        else return &o.path;
      },
      static_cast<const OpVariant&>(op));
}

bool is_job(const Op& op) {
  return std::holds_alternative<Read>(op) || std::holds_alternative<Write>(op) || std::holds_alternative<Patch>(op);
}

const TaggedOp* tagged(const Job& job) { return std::get_if<TaggedOp>(&job); }

}  // namespace

// ---- Listings.

ListingPage parse_listing(std::span<const std::uint8_t> data) {
  ListingPage page;
  std::size_t start = 0;
  while (start <= data.size()) {
    std::size_t stop = start;
    while (stop < data.size() && data[stop] != 0) ++stop;
    auto record = data.subspan(start, stop - start);
    start = stop + 1;
    if (record.empty()) {
      if (stop >= data.size()) break;
      continue;
    }
    ++page.records;
    const std::string text = dialect::utf8_lossy(record.subspan(1));
    if (record[0] == 'D') {
      if (text != "" && text != "." && text != "..") page.entries.push_back({text, std::nullopt});
    } else if (record[0] == 'F') {
      const auto tab = text.find('\t');
      if (tab == std::string::npos) page.entries.push_back({text, 0});
      else page.entries.push_back({text.substr(0, tab), size_number(trim(std::string_view(text).substr(tab + 1)))});
    }
    if (stop >= data.size()) break;
  }
  return page;
}

// ---- Wire form.

std::optional<Reply> reply_from_payload(std::span<const std::uint8_t> payload) {
  if (payload.size() < 12) return std::nullopt;
  Reply reply;
  reply.seq = static_cast<std::uint16_t>(payload[0] | payload[1] << 8);
  reply.session = payload[2];
  reply.opcode = payload[3];
  reply.size = payload[4];
  reply.req_opcode = payload[5];
  reply.burst_complete = payload[6] != 0;
  reply.offset = static_cast<std::uint32_t>(payload[8]) | static_cast<std::uint32_t>(payload[9]) << 8 |
                 static_cast<std::uint32_t>(payload[10]) << 16 | static_cast<std::uint32_t>(payload[11]) << 24;
  const std::size_t n = std::min<std::size_t>({reply.size, kMaxData, payload.size() - 12});
  reply.data.assign(payload.begin() + 12, payload.begin() + 12 + static_cast<std::ptrdiff_t>(n));
  return reply;
}

std::vector<std::uint8_t> request_payload(const FtpRequest& request) {
  std::vector<std::uint8_t> payload(251, 0);
  payload[0] = static_cast<std::uint8_t>(request.seq & 0xFF);
  payload[1] = static_cast<std::uint8_t>(request.seq >> 8);
  payload[2] = request.session;
  payload[3] = request.opcode;
  payload[4] = request.size;
  for (int i = 0; i < 4; ++i) payload[8 + i] = static_cast<std::uint8_t>(request.offset >> (8 * i));
  const std::size_t n = std::min(request.data.size(), kMaxData);
  std::copy_n(request.data.begin(), n, payload.begin() + 12);
  return payload;
}

void Output::extend(Output other) {
  requests.insert(requests.end(), std::make_move_iterator(other.requests.begin()),
                  std::make_move_iterator(other.requests.end()));
  events.insert(events.end(), std::make_move_iterator(other.events.begin()), std::make_move_iterator(other.events.end()));
}

// ---- Questions.

bool FtpClient::has_work() const { return active_ || quick_ || !jobs_.empty() || !quick_queue_.empty(); }

bool FtpClient::reading_parameters() const {
  if (active_ && std::holds_alternative<ReadParameters>(active_->job)) return true;
  return std::any_of(jobs_.begin(), jobs_.end(), [](const Job& j) { return std::holds_alternative<ReadParameters>(j); });
}

bool FtpClient::works_on_parameters() const {
  auto parameters = [](const Job& j) {
    return std::holds_alternative<ReadParameters>(j) || std::holds_alternative<WriteParameters>(j);
  };
  return (active_ && parameters(active_->job)) || std::any_of(jobs_.begin(), jobs_.end(), parameters);
}

// ---- Queuing and starting.

Output FtpClient::file(std::string_view tag, Op op, std::uint64_t now) {
  bool too_long = false;
  if (const auto* rename = std::get_if<Rename>(&op)) too_long = rename->from.size() + rename->to.size() > kMaxData - 1;
  else too_long = path_of(op)->size() > kMaxData;
  if (too_long) {
    Output out;
    out.events.push_back({std::string(tag), Failed{false, "the path is too long", true}});
    return out;
  }
  if (is_job(op)) {
    jobs_.push_back(TaggedOp{std::string(tag), std::move(op)});
    return start_next(now);
  }
  quick_queue_.emplace_back(std::string(tag), std::move(op));
  return start_quick(now);
}

void FtpClient::write_batch(std::vector<std::pair<std::string, Param>> batch) {
  jobs_.push_back(WriteParameters{std::move(batch)});
}

Output FtpClient::parameters(std::uint64_t now) {
  Output out;
  std::erase_if(jobs_, [](const Job& j) { return std::holds_alternative<ReadParameters>(j); });
  if (active_ && std::holds_alternative<ReadParameters>(active_->job)) close_active(out);
  jobs_.emplace_front(std::in_place_type<ReadParameters>);
  out.extend(start_next(now));
  return out;
}

Output FtpClient::start_next(std::uint64_t now) {
  Output out;
  if (active_ || jobs_.empty()) return out;
  Active a;
  a.job = std::move(jobs_.front());
  jobs_.pop_front();
  if (const auto* t = tagged(a.job)) {
    if (const auto* w = std::get_if<Write>(&t->op)) {
      a.buffer = w->bytes;
    } else if (const auto* p = std::get_if<Patch>(&t->op)) {
      for (const auto& [offset, bytes] : p->pieces) {
        if (bytes.empty()) continue;
        a.pieces.emplace_back(a.buffer.size(), offset);
        a.buffer.insert(a.buffer.end(), bytes.begin(), bytes.end());
      }
    } else if (const auto* r = std::get_if<Read>(&t->op)) {
      a.next = r->offset;
    }
  } else {
    a.collected = Bytes{};
    if (const auto* w = std::get_if<WriteParameters>(&a.job)) {
      std::vector<Param> params;
      params.reserve(w->params.size());
      for (const auto& [request, param] : w->params) params.push_back(param);
      a.buffer = transfers::encode_param_upload(params);
    }
  }
  a.started = now;
  a.sent_at = now;
  active_ = std::move(a);
  if (sessions_reset_) begin(out, now);
  else send_reset(out, now);
  return out;
}

void FtpClient::sent(Output& out, FtpRequest request, std::uint64_t now) {
  active_->last = request;
  active_->sent_at = now;
  active_->tries = 1;
  switch (request.opcode) {
    case opcode::ResetSessions: active_->awaited = Await::Reset; break;
    case opcode::OpenFileRO: active_->awaited = Await::Open; break;
    case opcode::CreateFile:
    case opcode::OpenFileWO: active_->awaited = Await::Create; break;
    case opcode::WriteFile: active_->awaited = Await::Write; break;
    case opcode::TerminateSession: active_->awaited = Await::Terminate; break;
    default: active_->awaited = Await::Other; break;
  }
  out.requests.push_back(std::move(request));
}

void FtpClient::send_reset(Output& out, std::uint64_t now) {
  FtpRequest reset;
  reset.seq = next_seq();
  reset.opcode = opcode::ResetSessions;
  sent(out, std::move(reset), now);
}

void FtpClient::begin(Output& out, std::uint64_t now) {
  auto& a = *active_;
  session_counter_ = session_counter_ >= kSessionCycle ? 1 : session_counter_ + 1;
  FtpRequest request;
  std::string_view path;
  if (std::holds_alternative<ReadParameters>(a.job)) {
    request.opcode = opcode::OpenFileRO;
    path = kParamFileWithDefaults;
  } else if (std::holds_alternative<WriteParameters>(a.job)) {
    request.opcode = a.read_back ? opcode::OpenFileRO : opcode::CreateFile;
    path = a.read_back ? kParamFileWithDefaults : kParamFile;
  } else {
    const auto& op = std::get<TaggedOp>(a.job).op;
    path = *path_of(op);
    request.opcode = std::holds_alternative<Read>(op)    ? opcode::OpenFileRO
                     : std::holds_alternative<Write>(op) ? opcode::CreateFile
                                                         : opcode::OpenFileWO;
  }
  request.session = session_counter_;
  request.data = bytes_of(path);
  request.size = size_of(request.data);
  request.seq = next_seq();
  sent(out, std::move(request), now);
}

void FtpClient::read_request(Output& out, std::uint64_t now) {
  auto& a = *active_;
  FtpRequest request;
  const bool burst = !a.end && a.held.empty();
  request.opcode = burst ? opcode::BurstReadFile : opcode::ReadFile;
  request.size = kReadSize;
  request.offset = capped(a.next);
  request.session = a.session;
  request.seq = next_seq();
  a.burst = burst;
  a.burst_seq = request.seq;
  // Every reply of a burst carries its own sequence number after the
  // request's; the next request's lies beyond all of them.
  if (burst) seq_ = static_cast<std::uint16_t>(seq_ + kBurstWindow);
  sent(out, std::move(request), now);
}

// ---- Replies.

Output FtpClient::answer(const Reply& reply, std::uint64_t arrived, std::uint64_t now) {
  Output out;
  if (quick_ && reply.req_opcode == quick_->last.opcode) {
    if (arrived >= quick_->started && reply.seq == static_cast<std::uint16_t>(quick_->last.seq + 1))
      quick_answer(out, reply, now);
    return out;
  }
  if (!active_ || arrived < active_->started) return out;
  auto& a = *active_;
  if (reply.req_opcode == opcode::BurstReadFile && a.awaited == Await::Other && reply.session == a.session &&
      a.burst) {
    const auto distance = static_cast<std::uint16_t>(reply.seq - a.burst_seq);
    const bool in_window = distance >= 1 && distance <= kBurstWindow;
    const bool answers_last =
        a.last.opcode == opcode::BurstReadFile && reply.seq == static_cast<std::uint16_t>(a.last.seq + 1);
    if (!in_window && !answers_last) return out;
  } else if (reply.req_opcode != a.last.opcode || reply.seq != static_cast<std::uint16_t>(a.last.seq + 1)) {
    return out;
  }
  if (reply.opcode == opcode::Nak) {
    session_nak(out, reply, now);
    return out;
  }
  if (reply.opcode != opcode::Ack) return out;
  switch (reply.req_opcode) {
    case opcode::TerminateSession:
      if (a.awaited == Await::Terminate) finish(out, Outcome::Success, {}, now);
      break;
    case opcode::ResetSessions:
      sessions_reset_ = true;
      begin(out, now);
      break;
    case opcode::OpenFileRO: opened(out, reply, now); break;
    case opcode::ReadFile:
    case opcode::BurstReadFile: read_answer(out, reply, now); break;
    case opcode::CreateFile:
    case opcode::OpenFileWO:
      a.session = reply.session;
      a.open = true;
      write_more(out, now);
      break;
    case opcode::WriteFile: {
      a.written = std::min<std::uint64_t>(a.buffer.size(), a.written + a.last.size);
      if (const auto* t = tagged(a.job))
        out.events.push_back({t->tag, Progress{a.written, a.buffer.size()}});
      write_more(out, now);
      break;
    }
    default: break;
  }
  return out;
}

void FtpClient::opened(Output& out, const Reply& reply, std::uint64_t now) {
  auto& a = *active_;
  a.session = reply.session;
  a.open = true;
  if (const auto* t = tagged(a.job); t && std::holds_alternative<Read>(t->op))
    out.events.push_back({t->tag, Opened{le32(reply.data)}});
  read_request(out, now);
}

void FtpClient::read_answer(Output& out, const Reply& reply, std::uint64_t now) {
  auto& a = *active_;
  Bytes fresh;
  const std::uint64_t fresh_at = a.next;
  if (reply.data.empty()) {
    a.end = a.end ? std::min<std::uint64_t>(*a.end, reply.offset) : reply.offset;
  } else {
    const std::uint64_t start = reply.offset;
    const std::uint64_t stop = start + reply.data.size();
    if (stop <= a.next) {
      // A duplicate: nothing new.
    } else if (start <= a.next) {
      fresh.assign(reply.data.begin() + static_cast<std::ptrdiff_t>(a.next - start), reply.data.end());
      a.next = stop;
      while (!a.held.empty() && a.held.begin()->first <= a.next) {
        auto piece = std::move(a.held.begin()->second);
        const std::uint64_t piece_at = a.held.begin()->first;
        a.held.erase(a.held.begin());
        const std::uint64_t piece_end = piece_at + piece.size();
        if (piece_end > a.next) {
          fresh.insert(fresh.end(), piece.begin() + static_cast<std::ptrdiff_t>(a.next - piece_at), piece.end());
          a.next = piece_end;
        }
      }
    } else {
      a.held.emplace(start, reply.data);
    }
  }
  if (!fresh.empty()) {
    a.tries = 1;
    a.sent_at = now;
    if (a.collected) {
      a.collected->insert(a.collected->end(), fresh.begin(), fresh.end());
      if (a.collected->size() > kMaxParameterFile) {
        finish(out, Outcome::Failed, "the parameter file does not end", now);
        return;
      }
    } else if (const auto* t = tagged(a.job)) {
      out.events.push_back({t->tag, Data{std::move(fresh), fresh_at}});
    }
  } else if (!reply.data.empty()) {
    a.sent_at = now;
  }
  if (a.end && a.next >= *a.end && a.held.empty()) {
    finish(out, Outcome::Success, {}, now);
    return;
  }
  if (reply.req_opcode == opcode::ReadFile || reply.burst_complete) read_request(out, now);
}

void FtpClient::write_more(Output& out, std::uint64_t now) {
  auto& a = *active_;
  if (a.written < a.buffer.size()) {
    std::uint64_t file_offset = a.written;
    std::uint64_t piece_end = a.buffer.size();
    if (!a.pieces.empty()) {
      std::size_t row = 0;
      for (std::size_t i = 0; i < a.pieces.size(); ++i)
        if (a.pieces[i].first <= a.written) row = i;
      file_offset = a.pieces[row].second + (a.written - a.pieces[row].first);
      if (row + 1 < a.pieces.size()) piece_end = a.pieces[row + 1].first;
    }
    const std::uint64_t n = std::min<std::uint64_t>(kMaxData, piece_end - a.written);
    FtpRequest request;
    request.opcode = opcode::WriteFile;
    request.data.assign(a.buffer.begin() + static_cast<std::ptrdiff_t>(a.written),
                        a.buffer.begin() + static_cast<std::ptrdiff_t>(a.written + n));
    request.offset = capped(file_offset);
    request.size = size_of(request.data);
    request.session = a.session;
    request.seq = next_seq();
    sent(out, std::move(request), now);
    return;
  }
  const auto terminate = [&] {
    FtpRequest request;
    request.opcode = opcode::TerminateSession;
    request.session = a.session;
    request.seq = next_seq();
    sent(out, std::move(request), now);
  };
  if (std::holds_alternative<WriteParameters>(a.job)) {
    const bool was_open = a.open;
    a.open = false;
    a.read_back = true;
    if (was_open) terminate();
    begin(out, now);
  } else if (const auto* t = tagged(a.job); t && std::holds_alternative<Patch>(t->op)) {
    a.open = false;
    terminate();
  } else {
    finish(out, Outcome::Success, {}, now);
  }
}

void FtpClient::session_nak(Output& out, const Reply& reply, std::uint64_t now) {
  auto& a = *active_;
  const std::uint8_t code = reply.data.empty() ? error::Fail : reply.data[0];
  switch (reply.req_opcode) {
    case opcode::ResetSessions:
      sessions_reset_ = true;
      begin(out, now);
      return;
    case opcode::OpenFileRO:
    case opcode::CreateFile:
    case opcode::OpenFileWO:
      if ((code == error::Fail || code == error::NoSessionsAvailable) && !a.reset_retry) {
        a.reset_retry = true;
        sessions_reset_ = false;
        send_reset(out, now);
        return;
      }
      break;
    case opcode::ReadFile:
    case opcode::BurstReadFile:
      if (code == error::Eof) {
        std::uint64_t end = std::max<std::uint64_t>(a.next, reply.offset);
        if (!a.held.empty()) {
          const auto& [at, bytes] = *a.held.rbegin();
          end = std::max<std::uint64_t>(end, at + bytes.size());
        }
        if (a.end) end = std::max(end, *a.end);
        a.end = end;
        if (a.held.empty() && a.next >= end) finish(out, Outcome::Success, {}, now);
        else read_request(out, now);
        return;
      }
      break;
    default: break;
  }
  finish(out, Outcome::Failed, transfers::ftp::error_text(reply.data), now);
}

// ---- Ending jobs.

void FtpClient::close_active(Output& out) {
  if (active_ && active_->open) {
    FtpRequest request;
    request.opcode = opcode::TerminateSession;
    request.session = active_->session;
    request.seq = next_seq();
    out.requests.push_back(std::move(request));
  }
  active_.reset();
}

void FtpClient::finish(Output& out, Outcome outcome, std::string text, std::uint64_t now) {
  Active a = std::move(*active_);
  close_active(out);
  const auto failure = [&]() -> std::string {
    return outcome == Outcome::NoAnswer ? std::string("the vehicle did not answer") : text;
  };
  const auto parsed = [&]() -> std::expected<std::vector<Param>, std::string> {
    if (outcome != Outcome::Success) return std::unexpected(failure());
    auto read = transfers::parse_param_pck(a.collected ? *a.collected : Bytes{});
    if (!read) return std::unexpected(read.error());
    std::vector<Param> params;
    params.reserve(read->size());
    for (auto& [param, fallback] : *read) params.push_back(std::move(param));
    return params;
  };
  if (std::holds_alternative<ReadParameters>(a.job)) {
    out.events.push_back({{}, ParamsDownloaded{parsed()}});
  } else if (auto* w = std::get_if<WriteParameters>(&a.job)) {
    out.events.push_back({{}, BatchWritten{std::move(w->params), parsed()}});
  } else {
    auto& t = std::get<TaggedOp>(a.job);
    switch (outcome) {
      case Outcome::Success: out.events.push_back({std::move(t.tag), Finished{}}); break;
      case Outcome::Refused: out.events.push_back({std::move(t.tag), Failed{false, std::move(text), true}}); break;
      case Outcome::Failed: out.events.push_back({std::move(t.tag), Failed{false, std::move(text), false}}); break;
      case Outcome::NoAnswer: out.events.push_back({std::move(t.tag), Failed{true, {}, false}}); break;
    }
  }
  out.extend(start_next(now));
}

// ---- Time-outs.

Output FtpClient::tick(std::uint64_t now, const Timing& timing) {
  Output out;
  const auto elapsed = [now](std::uint64_t at) { return now > at ? now - at : 0; };
  if (quick_ && elapsed(quick_->sent_at) >= timing.timeout_us) {
    if (quick_->tries < timing.tries) {
      ++quick_->tries;
      quick_->sent_at = now;
      out.requests.push_back(quick_->last);
    } else {
      quick_done(out, Outcome::Failed, std::string(kNoAnswer), now);
    }
  }
  if (active_ && elapsed(active_->sent_at) >= timing.timeout_us) {
    auto& a = *active_;
    if (a.tries < timing.tries) {
      const std::uint8_t tries = a.tries + 1;
      if (a.awaited == Await::Other) {
        read_request(out, now);
      } else {
        a.sent_at = now;
        out.requests.push_back(a.last);
      }
      a.tries = tries;
    } else if (a.last.opcode == opcode::ResetSessions) {
      finish(out, Outcome::Failed, std::string(kNoAnswer), now);
    } else {
      finish(out, Outcome::NoAnswer, {}, now);
    }
  }
  return out;
}

// ---- The quick lane.

Output FtpClient::start_quick(std::uint64_t now) {
  Output out;
  if (quick_ || quick_queue_.empty()) return out;
  auto [tag, op] = std::move(quick_queue_.front());
  quick_queue_.pop_front();
  FtpRequest request;
  std::visit(
      [&request](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, Rename>) {
          request.opcode = opcode::Rename;
          request.data = bytes_of(o.from);
          request.data.push_back(0);
          request.data.insert(request.data.end(), o.to.begin(), o.to.end());
        } else {
          request.data = bytes_of(o.path);
          if constexpr (std::is_same_v<T, List>) request.opcode = opcode::ListDirectory;
          else if constexpr (std::is_same_v<T, Remove>) request.opcode = opcode::RemoveFile;
          else if constexpr (std::is_same_v<T, MakeDir>) request.opcode = opcode::CreateDirectory;
          else if constexpr (std::is_same_v<T, RemoveDir>) request.opcode = opcode::RemoveDirectory;
          else request.opcode = opcode::CalcFileCRC32;
        }
      },
      static_cast<const OpVariant&>(op));
  request.size = size_of(request.data);
  request.seq = next_seq();
  out.requests.push_back(request);
  quick_ = Quick{std::move(tag), std::move(op), std::move(request), now, 1, now, 0, {}};
  return out;
}

void FtpClient::quick_done(Output& out, Outcome outcome, std::string text, std::uint64_t now) {
  std::string tag = std::move(quick_->tag);
  quick_.reset();
  if (outcome == Outcome::Success) out.events.push_back({std::move(tag), Finished{}});
  else out.events.push_back({std::move(tag), Failed{false, std::move(text), false}});
  out.extend(start_quick(now));
}

void FtpClient::quick_answer(Output& out, const Reply& reply, std::uint64_t now) {
  auto& q = *quick_;
  const bool listing = std::holds_alternative<List>(q.op);
  const auto listing_complete = [&] {
    out.events.push_back({q.tag, Listing{std::move(q.entries)}});
    quick_done(out, Outcome::Success, {}, now);
  };
  if (reply.opcode == opcode::Ack) {
    if (listing) {
      auto page = parse_listing(reply.data);
      if (page.records == 0) {
        listing_complete();
        return;
      }
      q.entries.insert(q.entries.end(), std::make_move_iterator(page.entries.begin()),
                       std::make_move_iterator(page.entries.end()));
      q.count += page.records;
      q.last.offset = q.count;
      q.last.seq = next_seq();
      q.tries = 1;
      q.sent_at = now;
      out.requests.push_back(q.last);
      return;
    }
    if (std::holds_alternative<Crc>(q.op)) out.events.push_back({q.tag, Checksum{le32(reply.data)}});
    quick_done(out, Outcome::Success, {}, now);
    return;
  }
  if (reply.opcode != opcode::Nak) return;
  const std::uint8_t code = reply.data.empty() ? error::Fail : reply.data[0];
  const std::uint8_t err = reply.data.size() > 1 ? reply.data[1] : 0;
  if (listing && code == error::Eof) {
    listing_complete();
    return;
  }
  // A re-sent removal or creation may have done its work the first time,
  // its answer lost: "already gone" and "already there" then mean success.
  if (q.tries >= 2) {
    const bool gone = code == error::FileNotFound || (code == error::FailErrno && err == 2);
    const bool there = code == error::FileExists || (code == error::FailErrno && err == 17);
    const bool removes = std::holds_alternative<Remove>(q.op) || std::holds_alternative<RemoveDir>(q.op) ||
                         std::holds_alternative<Rename>(q.op);
    if ((removes && gone) || (std::holds_alternative<MakeDir>(q.op) && there)) {
      quick_done(out, Outcome::Success, {}, now);
      return;
    }
  }
  quick_done(out, Outcome::Failed, transfers::ftp::error_text(reply.data), now);
}

// ---- Cancelling and interruption.

Output FtpClient::cancel(std::string_view tag, std::uint64_t now) {
  Output out;
  std::erase_if(jobs_, [tag](const Job& j) {
    const auto* t = tagged(j);
    return t && t->tag == tag;
  });
  std::erase_if(quick_queue_, [tag](const auto& q) { return q.first == tag; });
  if (quick_ && quick_->tag == tag) quick_.reset();
  out.extend(start_quick(now));
  if (active_) {
    if (const auto* t = tagged(active_->job); t && t->tag == tag) {
      close_active(out);
      out.extend(start_next(now));
    }
  }
  return out;
}

std::vector<Event> FtpClient::interrupted(std::string_view reason, bool report_parameter_reads) {
  std::vector<Event> events;
  sessions_reset_ = false;
  const auto job_event = [&](Job& job) {
    if (std::holds_alternative<ReadParameters>(job)) {
      if (report_parameter_reads) events.push_back({{}, ParamsDownloaded{std::unexpected(std::string(reason))}});
    } else if (auto* w = std::get_if<WriteParameters>(&job)) {
      events.push_back({{}, BatchWritten{std::move(w->params), std::unexpected(std::string(reason))}});
    } else {
      events.push_back({std::move(std::get<TaggedOp>(job).tag), Failed{false, std::string(reason), false}});
    }
  };
  if (active_) job_event(active_->job);
  for (auto& job : jobs_) job_event(job);
  if (quick_) events.push_back({std::move(quick_->tag), Failed{false, std::string(reason), false}});
  for (auto& [tag, op] : quick_queue_) events.push_back({std::move(tag), Failed{false, std::string(reason), false}});
  active_.reset();
  jobs_.clear();
  quick_.reset();
  quick_queue_.clear();
  return events;
}

}  // namespace tesmir_mavlink::files
