#include <gtest/gtest.h>

#include "core/domain/video.hpp"

namespace tesmir_core::domain::video {
namespace {

struct SplitCase {
  const char* input;
  Login want;
  const char* redacted;
};

TEST(SplitLogin, SplitsAndRedactsAddresses) {
  const SplitCase cases[] = {
      // A bare host: trimmed, otherwise unchanged.
      {"  cam.local:5600 \t", {"cam.local:5600", "cam.local:5600", std::nullopt, false, false}, "cam.local:5600"},
      // Unicode white space around the address is trimmed too.
      {"\u3000rtsp://cam/x\u00A0", {"rtsp://cam/x", "cam/x", std::nullopt, false, false}, "rtsp://cam/x"},
      {"rtsp://", {"rtsp://", "", std::nullopt, false, false}, "rtsp://"},
      // The last '@' before the first '/' ends the login; the user ends at the first ':'.
      {"rtsp://admin:p@ss:w?rd@cam.local:554/live",
       {"rtsp://cam.local:554/live", "cam.local:554/live", "admin", true, false},
       "rtsp://admin@cam.local:554/live"},
      // A password holding '/': the first '@' after it with a clean host ends the login.
      {"rtsp://admin:pa/ss@cam.local/live",
       {"rtsp://cam.local/live", "cam.local/live", "admin", true, false},
       "rtsp://admin@cam.local/live"},
      // ...unless the part before the '/' is digits, read as a port: no login, unclear.
      {"rtsp://admin:12/ss@cam.local/live",
       {"rtsp://admin:12/ss@cam.local/live", "admin:12/ss@cam.local/live", std::nullopt, false, true},
       "rtsp://cam.local/live"},
      {"rtsp://host:554/path@x", {"rtsp://host:554/path@x", "host:554/path@x", std::nullopt, false, true}, "rtsp://x"},
      // An IPv6 host in brackets never yields a login.
      {"rtsp://[fe80::1]:554/a@b",
       {"rtsp://[fe80::1]:554/a@b", "[fe80::1]:554/a@b", std::nullopt, false, true},
       "rtsp://b"},
      // A user name alone; an empty user name is not shown.
      {"rtsp://admin@cam/x", {"rtsp://cam/x", "cam/x", "admin", true, false}, "rtsp://admin@cam/x"},
      {"rtsp://:secret@cam/x", {"rtsp://cam/x", "cam/x", "", true, false}, "rtsp://cam/x"},
      // Credential parameters keep their names and lose their values.
      {"rtsp://cam/live?user=bob&pwd=hunter2&channel=1",
       {"rtsp://cam/live?user=&pwd=&channel=1", "cam/live?user=bob&pwd=hunter2&channel=1", std::nullopt, true, false},
       "rtsp://cam/live?user=&pwd=&channel=1"},
      {"rtsp://cam/user=bob_password=hunter2_channel=1",
       {"rtsp://cam/user=_password=_channel=1", "cam/user=bob_password=hunter2_channel=1", std::nullopt, true, false},
       "rtsp://cam/user=_password=_channel=1"},
      // An '_' inside a value, followed by a key and '=', splits the segment.
      {"rtsp://cam/x?pass=a_b=c", {"rtsp://cam/x?pass=_b=c", "cam/x?pass=a_b=c", std::nullopt, true, false},
       "rtsp://cam/x?pass=_b=c"},
      // ...but not when no '=' follows.
      {"rtsp://cam/x?pass=a_b", {"rtsp://cam/x?pass=", "cam/x?pass=a_b", std::nullopt, true, false},
       "rtsp://cam/x?pass="},
      // An already empty value changes nothing.
      {"rtsp://cam/x?token=", {"rtsp://cam/x?token=", "cam/x?token=", std::nullopt, false, false},
       "rtsp://cam/x?token="},
      // A host part that holds '=' does not split cleanly.
      {"rtsp://cam=1/x", {"rtsp://cam=1/x", "cam=1/x", std::nullopt, false, true}, "rtsp://cam=1/x"},
      {"https://cam/whep?access_token=abc#f",
       {"https://cam/whep?access_token=#f", "cam/whep?access_token=abc#f", std::nullopt, true, false},
       "https://cam/whep?access_token=#f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(split_login(c.input), c.want);
    EXPECT_EQ(redact(c.input), c.redacted);
  }
}

// Whatever shape the login has, neither a redacted address nor a stored one
// holds the password.
TEST(Redact, NeverShowsThePassword) {
  const char* addresses[] = {
      "rtsp://admin:S3cr3tPw@cam.local:554/live",
      "rtsp://admin:S3cr3tPw@@cam.local/live",
      "rtsp://admin:S3cr3tPw/x@cam.local/live",
      "rtsp://admin:12/S3cr3tPw@cam.local/live",
      "rtsp://admin:S3cr3tPw?#x@cam.local/live",
      "rtsp://:S3cr3tPw@cam.local/live",
      "rtsp://cam.local/live?user=admin&password=S3cr3tPw",
      "rtsp://cam.local/live?PassWord=S3cr3tPw&channel=2",
      "rtsp://cam.local/user=admin_password=S3cr3tPw_channel=1",
      "rtsp://cam.local/live;pwd=S3cr3tPw",
      "http://cam.local/whep?token=S3cr3tPw",
      "rtsp://cam.local/live?auth=S3cr3tPw#track=2",
      "  rtsp://admin:S3cr3tPw@[fe80::1]:554/live  ",
      "rtsp://admin:S3cr3tPw@cam.local:554/path@x",
  };
  for (const char* a : addresses) {
    SCOPED_TRACE(a);
    EXPECT_EQ(redact(a).find("S3cr3tPw"), std::string::npos) << redact(a);
    EXPECT_EQ(stored_address(a).find("S3cr3tPw"), std::string::npos) << stored_address(a);
  }
}

TEST(StoredAddress, KeepsAddressesWithoutLoginAsGiven) {
  EXPECT_EQ(stored_address(" rtsp://cam.local/live?channel=1 "), " rtsp://cam.local/live?channel=1 ");
  EXPECT_EQ(stored_address("/home/me/clip.mp4"), "/home/me/clip.mp4");
  EXPECT_EQ(stored_address("rtsp://admin:pw@cam/x"), "rtsp://admin@cam/x");
}

TEST(LoginKey, NamesCredentialKeys) {
  const std::pair<const char*, std::optional<KeyKind>> cases[] = {
      {"PassWord", KeyKind::Password}, {"pass_word", KeyKind::Password}, {"PWD", KeyKind::Password},
      {"pswd", KeyKind::Password},     {"p", KeyKind::Password},         {"pw", KeyKind::Password},
      {"User_Name", KeyKind::User},    {"usr", KeyKind::User},           {"u", KeyKind::User},
      {"loginuser", KeyKind::User},    {"login", KeyKind::Secret},       {"apiKey", KeyKind::Secret},
      {"access_token", KeyKind::Secret}, {"auth", KeyKind::Secret},      {"signature", KeyKind::Secret},
      {"jwt", KeyKind::Secret},        {"sid", KeyKind::Secret},         {"keyframe", KeyKind::Secret},
      {"AccessCode", KeyKind::Secret}, {"userid", std::nullopt},         {"channel", std::nullopt},
      {"code", std::nullopt},          {"", std::nullopt},               {"sids", std::nullopt},
      // Percent-encoded letters are decoded first ("%70" is 'p', "%4B" is 'K').
      {"%70wd", KeyKind::Password},    {"to%4Ben", KeyKind::Secret},     {"%7", std::nullopt},
      // The Kelvin sign lower-cases to 'k'.
      {"\xE2\x84\xAA" "ey", KeyKind::Secret},
      {"p%ZZ", std::nullopt},
  };
  for (const auto& [key, want] : cases) {
    SCOPED_TRACE(key);
    EXPECT_EQ(login_key(key), want);
  }
}

TEST(MapSegments, GivesEverySegmentAndCopiesSeparators) {
  std::vector<std::string> seen;
  const std::string out = map_segments("/a=1&b=2_c=3+d,e;f?g#h_i", [&](std::string_view s, std::string& o) {
    seen.emplace_back(s);
    o += '<';
    o.append(s);
    o += '>';
  });
  EXPECT_EQ(out, "<>/<a=1>&<b=2>_<c=3>+<d>,<e>;<f>?<g>#<h_i>");
  EXPECT_EQ(seen.size(), 9u);
  EXPECT_EQ(map_segments("", [](std::string_view s, std::string& o) { o += s.empty() ? "empty" : "x"; }), "empty");
}

TEST(WithLogin, PutsTheLoginWhereTheAddressLeftRoom) {
  struct Case {
    const char* address;
    const char* user;
    std::optional<std::string> password;
    const char* want;
  };
  const Case cases[] = {
      {"rtsp://cam/x", "bob", "p:w", "rtsp://bob:p%3Aw@cam/x"},
      {"rtsp://cam/x", "bob", "", "rtsp://bob@cam/x"},
      {"rtsp://cam/x", "bob", std::nullopt, "rtsp://bob@cam/x"},
      // A stored login is replaced, not doubled.
      {"rtsp://old:pw@cam:554/x", "bob", "new", "rtsp://bob:new@cam:554/x"},
      // Emptied parameters are filled; no user-information part is written.
      {"rtsp://cam/live?user=&pwd=&channel=1", "bob b", "p@ss", "rtsp://cam/live?user=bob%20b&pwd=p%40ss&channel=1"},
      {"rtsp://cam/live?user=&pwd=", "bob", std::nullopt, "rtsp://cam/live?user=bob&pwd="},
      // Secret parameters stay empty.
      {"rtsp://cam/live?token=", "bob", "pw", "rtsp://bob:pw@cam/live?token="},
      {"cam.local", "bob", "pw", "cam.local"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(with_login(c.address, c.user, c.password), c.want);
  }
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(percent_encode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(percent_encode(":@ /"), "%3A%40%20%2F");
  EXPECT_EQ(percent_encode("\xC3\xA9"), "%C3%A9");
  EXPECT_EQ(percent_encode(""), "");
}

TEST(SameAddress, IgnoresPasswordAndScheme) {
  EXPECT_TRUE(same_address("rtsp://u:a@cam/x", "rtsp://u:b@cam/x"));
  EXPECT_TRUE(same_address("rtsp://cam/x", "http://cam/x"));
  EXPECT_TRUE(same_address("rtsp://cam/x?pwd=a", "rtsp://cam/x?pwd=a"));
  EXPECT_FALSE(same_address("rtsp://u@cam/x", "rtsp://cam/x"));
  EXPECT_FALSE(same_address("rtsp://:p@cam/x", "rtsp://cam/x"));  // empty user differs from none
  EXPECT_FALSE(same_address("rtsp://cam/x?token=a", "rtsp://cam/x?token=b"));
}

TEST(NeedsItsAddress, OnlyForEmptiedSecrets) {
  EXPECT_TRUE(needs_its_address("rtsp://cam/x?token="));
  EXPECT_TRUE(needs_its_address("rtsp://cam/x?channel=1&apiKey=#f"));
  EXPECT_FALSE(needs_its_address("rtsp://cam/x?pwd="));
  EXPECT_FALSE(needs_its_address("rtsp://cam/x?user="));
  EXPECT_FALSE(needs_its_address("rtsp://cam/x?token=abc"));
  EXPECT_FALSE(needs_its_address("cam/x?token="));
  // The authority is not looked at.
  EXPECT_FALSE(needs_its_address("rtsp://token=/x"));
}

TEST(UnclearAt, TellsPathFromLogin) {
  EXPECT_TRUE(unclear_at_is_in_its_path("rtsp://cam:554/x?a=@b.c"));
  EXPECT_TRUE(unclear_at_is_in_its_path("rtsp://host:554/path@x"));
  EXPECT_FALSE(unclear_at_is_in_its_path("rtsp://host:554/path@x.y"));
  EXPECT_FALSE(unclear_at_is_in_its_path("rtsp://user:pw@host/x"));
  EXPECT_FALSE(unclear_at_is_in_its_path("rtsp://user:pw/x@host/x"));
  EXPECT_FALSE(unclear_at_is_in_its_path("rtsp://a=b/x@y"));
  EXPECT_TRUE(unclear_at_is_in_its_path("rtsp://[fe80::1]:554/a@b"));
  EXPECT_TRUE(unclear_at_is_in_its_path("rtsp://host:/a@b"));  // an empty text after ':' is no login
  EXPECT_FALSE(unclear_at_is_in_its_path("cam/a@b"));
}

TEST(Hosts, AreTakenWithoutPortsLoginsAndBrackets) {
  EXPECT_EQ(url_host("rtsp://admin:pw@cam.local:554/x"), "cam.local");
  EXPECT_EQ(url_host("rtsp://[fe80::1]:554/x"), "fe80::1");
  EXPECT_EQ(url_host("rtsp://[fe80::1"), "fe80::1");
  EXPECT_EQ(url_host("host:5600"), "host");
  EXPECT_EQ(url_host("rtsp://user@"), "");
  EXPECT_EQ(url_host("http://cam?x=a@b"), "cam");

  EXPECT_EQ(sender_host("192.168.1.5:5600"), "192.168.1.5");
  EXPECT_EQ(sender_host("[fe80::1]:5600"), "fe80::1");
  EXPECT_EQ(sender_host("host:"), "host");
  EXPECT_EQ(sender_host("host:abc"), "host:abc");
  EXPECT_EQ(sender_host("[[x]]"), "x");

  // Both are parts of their argument.
  const std::string sender = "10.0.0.2:40001";
  EXPECT_EQ(sender_host(sender).data(), sender.data());
}

TEST(IsWhep, ForHttpAddressesInAnyCase) {
  EXPECT_TRUE(is_whep("HTTPS://cam/whep"));
  EXPECT_TRUE(is_whep(" http://cam/whep"));
  EXPECT_TRUE(is_whep("\u00A0hTtP://cam"));
  EXPECT_FALSE(is_whep("rtsp://cam/live"));
  EXPECT_FALSE(is_whep("http:/cam"));
  EXPECT_FALSE(is_whep(""));
}

TEST(UdpSources, AreNamedAndIdentifiedBySender) {
  EXPECT_EQ(udp_name("udp-5600-10.0.0.2", 5600, "10.0.0.2:40001"), "udp://10.0.0.2:5600");
  EXPECT_EQ(udp_name("udp-5600-fe80::1", 5600, "[fe80::1]:40001"), "udp://[fe80::1]:5600");
  EXPECT_EQ(udp_name("udp-5600-10.0.0.2-from-40001", 5600, "10.0.0.2:40001"), "udp://10.0.0.2:5600 (from :40001)");
  EXPECT_EQ(udp_name("a-from-b-from-7", 1, "h:2"), "udp://h:1 (from :7)");

  EXPECT_EQ(split_source_id(5600, "10.0.0.2:40001"), "udp-5600-10.0.0.2-from-40001");
  EXPECT_EQ(split_source_id(5600, "[fe80::1]:40001"), "udp-5600-fe80::1-from-40001");
  EXPECT_EQ(split_source_id(5600, "nocolon"), "udp-5600-nocolon-from-");

  EXPECT_EQ((VideoReport{std::nullopt, 5600, "10.0.0.2:40001"}.source_id()), "udp-5600-10.0.0.2");
  EXPECT_EQ((VideoReport{"rtsp-1", 5600, "10.0.0.2:40001"}.source_id()), "rtsp-1");
}

}  // namespace
}  // namespace tesmir_core::domain::video
