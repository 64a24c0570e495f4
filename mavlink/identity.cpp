#include "mavlink/identity.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <span>
#include <vector>

#include <fmt/format.h>

namespace tesmir_mavlink::identity {

namespace {

// The namespace of every vehicle id. Ids already stored in records were made
// with it: another value would give every known vehicle a new id.
constexpr std::array<std::uint8_t, 16> kNamespace = {0x6f, 0x2a, 0x0e, 0x53, 0x1c, 0x6b, 0x4d, 0x57,
                                                     0x9a, 0x1e, 0x3b, 0x55, 0x78, 0x4a, 0x0d, 0x21};

std::string uuid5(std::span<const std::uint8_t> name) {
  std::vector<std::uint8_t> input(kNamespace.begin(), kNamespace.end());
  input.insert(input.end(), name.begin(), name.end());
  std::array<std::uint8_t, SHA_DIGEST_LENGTH> digest{};
  SHA1(input.data(), input.size(), digest.data());
  digest[6] = static_cast<std::uint8_t>((digest[6] & 0x0F) | 0x50);
  digest[8] = static_cast<std::uint8_t>((digest[8] & 0x3F) | 0x80);
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    fmt::format_to(std::back_inserter(text), "{:02x}", digest[i]);
  }
  return text;
}

std::string uuid5(std::string_view name) {
  return uuid5(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
}

bool any(const Uid2& uid2) {
  return std::any_of(uid2.begin(), uid2.end(), [](std::uint8_t b) { return b != 0; });
}

}  // namespace

std::optional<std::string> uid_text(std::uint64_t uid, const Uid2& uid2) {
  if (any(uid2)) {
    std::string text;
    for (const std::uint8_t b : uid2) fmt::format_to(std::back_inserter(text), "{:02x}", b);
    return text;
  }
  if (uid != 0) return fmt::format("{:016x}", uid);
  return std::nullopt;
}

std::optional<std::string> vid_from_uid(std::uint64_t uid, const Uid2& uid2) {
  if (any(uid2)) {
    std::vector<std::uint8_t> name = {'u', 'i', 'd', '2', ':'};
    name.insert(name.end(), uid2.begin(), uid2.end());
    return uuid5(std::span<const std::uint8_t>(name));
  }
  if (uid != 0) return uuid5(fmt::format("uid:{:016x}", uid));
  return std::nullopt;
}

std::optional<std::string> simulated_vid(std::string_view link, std::uint64_t uid, const Uid2& uid2) {
  const auto text = uid_text(uid, uid2);
  if (!text) return std::nullopt;
  return uuid5(fmt::format("simulation:{}|{}", link, *text));
}

std::string replay_vid(std::string_view name) { return uuid5(fmt::format("replay:{}", name)); }

std::string provisional_vid(std::string_view link, std::string_view peer, std::uint8_t system) {
  return uuid5(fmt::format("provisional:{}|{}|{}", link, peer, system));
}

}  // namespace tesmir_mavlink::identity
