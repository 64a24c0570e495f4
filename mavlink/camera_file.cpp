#include "mavlink/camera_file.hpp"

#include <cctype>

namespace tesmir_mavlink::camera_file {

namespace {

constexpr std::string_view kTooLarge = "The file is larger than 1 MB, the most Tesmir reads for a camera's definition.";
constexpr std::string_view kNoAnswer = "The camera did not answer.";
constexpr std::string_view kUnread = "The file could not be read.";
// How the FTP client words a transfer the vehicle never answered.
constexpr std::string_view kVehicleSilent = "the vehicle did not answer";

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The client's sentence as one for the operator: trimmed, one final full
// stop, a capital first letter.
std::string reworded(std::string_view text) {
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && (space(text.back()) || text.back() == '.')) text.remove_suffix(1);
  if (text.empty()) return std::string(kUnread);
  std::string out(text);
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  out += '.';
  return out;
}

// The Unicode white space at the start of `text` (its byte length), or 0.
std::size_t space_ahead(std::string_view text) {
  if (text.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (text[0] == ' ' || (b(0) >= 0x09 && b(0) <= 0x0D)) return 1;
  if (text.size() >= 2 && b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;
  if (text.size() >= 3) {
    const std::uint32_t c = (b(0) << 16) | (b(1) << 8) | b(2);
    if (c == 0xE19A80 || (c >= 0xE28080 && c <= 0xE2808A) || c == 0xE280A8 || c == 0xE280A9 || c == 0xE280AF ||
        c == 0xE2819F || c == 0xE38080)
      return 3;
  }
  return 0;
}

// The same at the end of `text`.
std::size_t space_behind(std::string_view text) {
  for (std::size_t n = 1; n <= std::min<std::size_t>(3, text.size()); ++n)
    if (space_ahead(text.substr(text.size() - n)) == n) return n;
  return 0;
}

std::string_view trimmed(std::string_view text) {
  while (std::size_t n = space_ahead(text)) text.remove_prefix(n);
  while (std::size_t n = space_behind(text)) text.remove_suffix(n);
  return text;
}

// A component number: an optional "+", then 1 to 3 decimal digits, at most 255.
std::optional<std::uint8_t> component_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

bool path_allowed(std::string_view path) {
  if (path.empty() || path.size() > 200) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 0x20 || c == '\\' || c == 0x7F) return false;
    // U+0080 to U+009F in UTF-8.
    if (c == 0xC2 && i + 1 < path.size() && static_cast<unsigned char>(path[i + 1]) <= 0x9F) return false;
  }
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = path.find('/', from);
    if (path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from) == "..")
      return false;
    if (slash == std::string_view::npos) return true;
    from = slash + 1;
  }
}

bool starts_without_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

std::optional<std::string_view> after_scheme(std::string_view uri) {
  for (const std::string_view scheme : {std::string_view("mftp://"), std::string_view("mavlinkftp://")})
    if (starts_without_case(uri, scheme)) return uri.substr(scheme.size());
  return std::nullopt;
}

std::optional<FtpAddress> ftp_address(std::string_view uri) {
  auto rest = after_scheme(uri);
  if (!rest) return std::nullopt;
  FtpAddress address;
  std::string_view path = *rest;
  for (const auto& [open, close] : {std::pair{std::string_view("[;comp="), ']'}, std::pair{std::string_view("comp="), ':'}}) {
    if (!path.starts_with(open)) continue;
    const std::size_t end = path.find(close, open.size());
    if (end == std::string_view::npos) return std::nullopt;
    address.component = component_number(path.substr(open.size(), end - open.size()));
    if (!address.component) return std::nullopt;
    path.remove_prefix(end + 1);
    break;
  }
  path = trimmed(path);
  if (!path_allowed(path)) return std::nullopt;
  address.path = std::string(path);
  return address;
}

files::Output Reads::start(const Key& key, std::uint8_t camera, std::string_view path, std::uint64_t now) {
  Read read{files::FtpClient{}, {}, now, camera};
  files::Output output = read.client->file(kPurpose, path, now);
  reads_.insert_or_assign(key, std::move(read));
  return output;
}

void Reads::start_shared(const Key& key, std::uint8_t camera, std::uint64_t now) {
  reads_.insert_or_assign(key, Read{std::nullopt, {}, now, camera});
}

files::Output Reads::stop(const Key& key, std::uint64_t now) {
  auto it = reads_.find(key);
  if (it == reads_.end()) return {};
  std::optional<files::FtpClient> client = std::move(it->second.client);
  reads_.erase(it);
  if (!client) return {};
  return client->cancel(kPurpose, now);
}

ReadOutcome Reads::event(const Key& key, const files::Event& event) {
  auto it = reads_.find(key);
  if (it == reads_.end()) return Pending{};
  Read& read = it->second;
  return std::visit(
      [&](const auto& kind) -> ReadOutcome {
        using T = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<T, files::Data>) {
          read.data.insert(read.data.end(), kind.bytes.begin(), kind.bytes.end());
          if (read.data.size() > kMostBytes) return TooLarge{std::string(kTooLarge)};
          return Pending{};
        } else if constexpr (std::is_same_v<T, files::Finished>) {
          File file{std::move(read.data)};
          reads_.erase(it);
          return file;
        } else if constexpr (std::is_same_v<T, files::Failed>) {
          const bool own_client = read.client.has_value();
          reads_.erase(it);
          if (kind.timed_out) return Failed{std::string(kNoAnswer)};
          if (own_client && kind.text.starts_with(kVehicleSilent)) return Failed{std::string(kNoAnswer)};
          return Failed{reworded(kind.text)};
        } else if constexpr (std::is_same_v<T, files::Opened>) {
          // The file was opened and the vehicle said how large it is.
          if (kind.size > kMostBytes) return TooLarge{std::string(kTooLarge)};
          return Pending{};
        } else {
          return Pending{};
        }
      },
      event.kind);
}

Read* Reads::find(const Key& key) {
  auto it = reads_.find(key);
  return it == reads_.end() ? nullptr : &it->second;
}

const Read* Reads::find(const Key& key) const {
  auto it = reads_.find(key);
  return it == reads_.end() ? nullptr : &it->second;
}

}  // namespace tesmir_mavlink::camera_file
