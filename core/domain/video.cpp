#include "core/domain/video.hpp"

#include "core/domain/white_space.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace tesmir_core::domain::video {

namespace {

constexpr std::string_view kSchemeMark = "://";

using white_space::trim;
using white_space::trim_start;

bool has_any(std::string_view s, std::string_view chars) { return s.find_first_of(chars) != std::string_view::npos; }

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_key_char(char c) { return is_alnum(c) || c == '%' || c == '-' || c == '_'; }

// The end of an address's authority in `rest`: its first '#', '/' or '?'.
std::size_t authority_end(std::string_view rest, std::size_t from = 0) {
  std::size_t e = rest.find_first_of("#/?", from);
  return e == std::string_view::npos ? rest.size() : e;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns bytes into valid UTF-8, each invalid sequence becoming U+FFFD.
std::string lossy_utf8(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  auto cont = [&](std::size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (b < 0x80) {
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = cont(i + 1) ? 2 : 0;
    } else if (b >= 0xE0 && b <= 0xEF) {
      const auto b1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      const bool ok1 = (b == 0xE0) ? (b1 >= 0xA0 && b1 <= 0xBF) : (b == 0xED) ? (b1 >= 0x80 && b1 <= 0x9F) : cont(i + 1);
      if (ok1 && cont(i + 2)) len = 3;
      else if (ok1) {
        out += "\xEF\xBF\xBD";
        i += 2;
        continue;
      }
    } else if (b >= 0xF0 && b <= 0xF4) {
      const auto b1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
      const bool ok1 = (b == 0xF0) ? (b1 >= 0x90 && b1 <= 0xBF) : (b == 0xF4) ? (b1 >= 0x80 && b1 <= 0x8F) : cont(i + 1);
      if (ok1 && cont(i + 2) && cont(i + 3)) len = 4;
      else if (ok1) {
        // A maximal valid prefix of 2 or 3 bytes becomes one replacement.
        out += "\xEF\xBF\xBD";
        i += cont(i + 2) ? 3 : 2;
        continue;
      }
    }
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      i += 1;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

// Lower case for the credential test. Only ASCII letters and the Kelvin sign
// lower-case to ASCII; every other character lower-cases to a non-ASCII one
// (or to 'i' followed by a combining mark, for U+0130), which can take no part
// in the ASCII words searched for, so it is left as it is.
std::string lower_for_keys(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if (s.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
      out += 'k';
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The first '=' of a segment whose value is empty: the key before it, or none.
std::optional<std::string_view> emptied_key(std::string_view segment) {
  const std::size_t eq = segment.find('=');
  if (eq == std::string_view::npos || eq + 1 != segment.size()) return std::nullopt;
  return segment.substr(0, eq);
}

}  // namespace

// ---------------------------------------------------------------------------

std::optional<KeyKind> login_key(std::string_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size()) {
      const int hi = hex_value(name[i + 1]);
      const int lo = hex_value(name[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += name[i];
  }
  std::string lowered = lower_for_keys(lossy_utf8(bytes));
  std::string key;
  key.reserve(lowered.size());
  for (char c : lowered)
    if (c != '-' && c != '_') key += c;

  if (contains(key, "pas") || contains(key, "pwd") || contains(key, "psw")) return KeyKind::Password;
  if (key == "p" || key == "pw") return KeyKind::Password;
  if (key == "u" || key == "usr" || key == "user" || key == "username") return KeyKind::User;
  if (contains(key, "login") && contains(key, "use")) return KeyKind::User;
  for (std::string_view word : {"token", "secret", "key", "auth", "sig", "login", "credential", "session",
                                "accesscode", "bearer"})
    if (contains(key, word)) return KeyKind::Secret;
  if (key == "jwt" || key == "sid") return KeyKind::Secret;
  return std::nullopt;
}

std::string map_segments(std::string_view text, const SegmentFn& f) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    bool separator = c == '#' || c == '&' || c == '+' || c == ',' || c == '/' || c == ';' || c == '?';
    if (c == '_') {
      // The underscore-joined form "user=..._password=..._channel=1": an '_'
      // ends a segment that holds a '=' when a key and a '=' follow it.
      const std::string_view so_far = text.substr(start, i - start);
      const std::string_view after = text.substr(i + 1);
      const std::size_t eq = after.find('=');
      separator = so_far.find('=') != std::string_view::npos && eq != std::string_view::npos && eq > 0 &&
                  std::all_of(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(eq), is_key_char);
    }
    if (separator) {
      f(text.substr(start, i - start), out);
      out += c;
      start = i + 1;
    }
  }
  f(text.substr(start), out);
  return out;
}

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (is_alnum(ch) || ch == '-' || ch == '.' || ch == '_' || ch == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    }
  }
  return out;
}

Login split_login(std::string_view address) {
  const std::string_view s = trim(address);
  const std::size_t mark = s.find(kSchemeMark);
  if (mark == std::string_view::npos) return Login{std::string(s), std::string(s), std::nullopt, false, false};
  const std::string_view scheme = s.substr(0, mark);
  const std::string_view rest = s.substr(mark + kSchemeMark.size());

  // Find the '@' that ends the login, if any.
  std::optional<std::size_t> login_end;
  const std::size_t slash = std::min(rest.find('/'), rest.size());
  if (const std::size_t at = rest.substr(0, slash).rfind('@'); at != std::string_view::npos) {
    // A '?' or '#' does not end this search, so a password may hold them.
    login_end = at;
  } else if (!rest.empty() && rest.front() != '[') {
    const std::size_t auth_end = authority_end(rest);
    const std::string_view authority = rest.substr(0, auth_end);
    const std::size_t colon = authority.rfind(':');
    const bool port_or_none =
        colon == std::string_view::npos ||
        (colon + 1 < authority.size() && all_digits(authority.substr(colon + 1)));
    if (!port_or_none) {
      // A password that holds a '/': the first '@' after the authority whose
      // host text is not empty and holds no further '@' ends the login.
      std::size_t query = rest.find_first_of("?#", auth_end);
      if (query == std::string_view::npos) query = rest.size();
      for (std::size_t at = rest.find('@', auth_end); at != std::string_view::npos && at < query;
           at = rest.find('@', at + 1)) {
        const std::string_view host = rest.substr(at + 1, authority_end(rest, at + 1) - (at + 1));
        if (!host.empty() && host.find('@') == std::string_view::npos) {
          login_end = at;
          break;
        }
      }
    }
  }

  Login out;
  std::size_t host_start = 0;
  if (login_end) {
    const std::string_view userinfo = rest.substr(0, *login_end);
    out.user = std::string(userinfo.substr(0, std::min(userinfo.find(':'), userinfo.size())));
    host_start = *login_end + 1;
    out.had_login = true;
  }
  const std::size_t host_end = authority_end(rest, host_start);

  bool blanked = false;
  const SegmentFn blank = [&](std::string_view segment, std::string& o) {
    const std::size_t eq = segment.find('=');
    if (eq != std::string_view::npos && eq + 1 < segment.size() && login_key(segment.substr(0, eq))) {
      o.append(segment.substr(0, eq + 1));
      blanked = true;
    } else {
      o.append(segment);
    }
  };
  const std::string_view host_part = rest.substr(host_start, host_end - host_start);
  std::string rewritten = map_segments(host_part, blank);
  rewritten += map_segments(rest.substr(host_end), blank);
  out.had_login = out.had_login || blanked;
  out.unclear = rewritten.find('@') != std::string::npos || has_any(host_part, "&+,;=");
  out.address = fmt::format("{}://{}", scheme, rewritten);
  out.after = std::string(rest.substr(host_start));
  return out;
}

std::string redact(std::string_view address) {
  Login login = split_login(address);
  const std::size_t mark = login.address.find(kSchemeMark);
  if (mark == std::string::npos) return std::move(login.address);
  const std::string_view scheme = std::string_view(login.address).substr(0, mark);
  const std::string_view r = std::string_view(login.address).substr(mark + kSchemeMark.size());
  if (login.unclear) {
    const std::size_t at = r.rfind('@');
    if (at != std::string_view::npos && r.substr(0, at).find(':') != std::string_view::npos)
      return fmt::format("{}://{}", scheme, r.substr(at + 1));
  }
  if (login.user && !login.user->empty()) return fmt::format("{}://{}@{}", scheme, *login.user, r);
  return std::move(login.address);
}

std::string with_login(std::string_view address, std::string_view user, const std::optional<std::string>& password) {
  const std::string base = split_login(address).address;
  const std::size_t mark = base.find(kSchemeMark);
  if (mark == std::string::npos) return base;
  const std::string_view scheme = std::string_view(base).substr(0, mark);
  const std::string_view rest = std::string_view(base).substr(mark + kSchemeMark.size());
  const std::size_t auth_end = authority_end(rest);
  const std::string_view authority = rest.substr(0, auth_end);

  bool placed = false;
  const std::string tail = map_segments(rest.substr(auth_end), [&](std::string_view segment, std::string& o) {
    const auto key = emptied_key(segment);
    const auto kind = key ? login_key(*key) : std::nullopt;
    if (kind == KeyKind::User) {
      o.append(segment);
      o += percent_encode(user);
      placed = true;
    } else if (kind == KeyKind::Password) {
      o.append(segment);
      if (password) o += percent_encode(*password);
      placed = true;
    } else {
      o.append(segment);
    }
  });
  if (placed) return fmt::format("{}://{}{}", scheme, authority, tail);
  if (password && !password->empty())
    return fmt::format("{}://{}:{}@{}{}", scheme, percent_encode(user), percent_encode(*password), authority, tail);
  return fmt::format("{}://{}@{}{}", scheme, percent_encode(user), authority, tail);
}

bool same_address(std::string_view a, std::string_view b) {
  const Login la = split_login(a);
  const Login lb = split_login(b);
  return la.after == lb.after && la.user == lb.user;
}

bool needs_its_address(std::string_view address) {
  const std::size_t mark = address.find(kSchemeMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view rest = address.substr(mark + kSchemeMark.size());
  bool secret = false;
  map_segments(rest.substr(authority_end(rest)), [&](std::string_view segment, std::string&) {
    if (const auto key = emptied_key(segment); key && login_key(*key) == KeyKind::Secret) secret = true;
  });
  return secret;
}

bool unclear_at_is_in_its_path(std::string_view address) {
  const std::string_view s = trim(address);
  const std::size_t mark = s.find(kSchemeMark);
  if (mark == std::string_view::npos) return false;
  const std::string_view rest = s.substr(mark + kSchemeMark.size());
  const std::string_view authority = rest.substr(0, authority_end(rest));

  const std::size_t colon = authority.find(':');
  const bool looks_like_login =
      has_any(authority, "@&+,;=") ||
      (!authority.starts_with('[') && colon != std::string_view::npos && colon + 1 < authority.size() &&
       !all_digits(authority.substr(colon + 1)));
  if (looks_like_login) return false;

  const std::size_t query = rest.find_first_of("?#");
  const std::size_t first_at = rest.find('@');
  if (query != std::string_view::npos && first_at != std::string_view::npos && first_at > query) return true;

  std::string_view host;
  if (const std::size_t last_at = rest.rfind('@'); last_at != std::string_view::npos) {
    host = rest.substr(last_at + 1);
    host = host.substr(0, authority_end(host));
  }
  return !has_any(host, ".:[");
}

std::string_view url_host(std::string_view address) {
  std::string_view rest = address;
  if (const std::size_t mark = address.find(kSchemeMark); mark != std::string_view::npos)
    rest = address.substr(mark + kSchemeMark.size());
  std::string_view hostport = rest.substr(0, authority_end(rest));
  if (const std::size_t at = hostport.rfind('@'); at != std::string_view::npos) hostport = hostport.substr(at + 1);
  if (hostport.starts_with('[')) {
    hostport.remove_prefix(1);
    return hostport.substr(0, std::min(hostport.find(']'), hostport.size()));
  }
  return hostport.substr(0, std::min(hostport.find(':'), hostport.size()));
}

std::string_view sender_host(std::string_view sender) {
  std::string_view host = sender;
  if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos && all_digits(host.substr(colon + 1)))
    host = host.substr(0, colon);
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);
  return host;
}

bool is_whep(std::string_view address) {
  const std::string_view s = trim_start(address);
  auto starts_no_case = [&](std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = s[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts_no_case("http://") || starts_no_case("https://");
}

std::string udp_name(std::string_view id, std::uint16_t port, std::string_view sender) {
  const std::string_view host = sender_host(sender);
  const std::string shown = host.find(':') != std::string_view::npos ? fmt::format("[{}]", host) : std::string(host);
  std::string base = fmt::format("udp://{}:{}", shown, port);
  if (const std::size_t from = id.rfind("-from-"); from != std::string_view::npos)
    return fmt::format("{} (from :{})", base, id.substr(from + 6));
  return base;
}

std::string split_source_id(std::uint16_t port, std::string_view sender) {
  const std::size_t colon = sender.rfind(':');
  const std::string_view sender_port = colon == std::string_view::npos ? std::string_view() : sender.substr(colon + 1);
  return fmt::format("{}-from-{}", fmt::format("udp-{}-{}", port, sender_host(sender)), sender_port);
}

std::string VideoReport::source_id() const {
  if (id) return *id;
  return fmt::format("udp-{}-{}", port, sender_host(sender));
}

std::string stored_address(std::string_view address) {
  const Login login = split_login(address);
  if (!login.had_login && !login.unclear) return std::string(address);
  return redact(address);
}

}  // namespace tesmir_core::domain::video
