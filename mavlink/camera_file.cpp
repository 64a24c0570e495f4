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

}  // namespace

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
        } else {
          return Pending{};
        }
      },
      event.kind);
}

const Read* Reads::find(const Key& key) const {
  auto it = reads_.find(key);
  return it == reads_.end() ? nullptr : &it->second;
}

}  // namespace tesmir_mavlink::camera_file
