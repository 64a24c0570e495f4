#include "core/encoding/json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tesmir_core::encoding::json {

// ---------------------------------------------------------------------------
// Value

double Value::as_number() const {
  switch (kind()) {
    case Kind::uint: return static_cast<double>(as_uint());
    case Kind::sint: return static_cast<double>(as_sint());
    case Kind::real: return as_real();
    default: return 0.0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, v] : as_object())
    if (k == key) return &v;
  return nullptr;
}

Value& Value::set(std::string_view key, Value v) {
  if (!is_object()) v_ = Object{};
  for (auto& [k, existing] : as_object()) {
    if (k == key) {
      existing = std::move(v);
      return existing;
    }
  }
  as_object().emplace_back(std::string(key), std::move(v));
  return as_object().back().second;
}

std::string Error::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// Bytes a JSON string cannot hold as they are: the quote, the backslash and
// the control characters.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

// Bytes that end a plain run inside a string being parsed: the quote, the
// backslash, control characters and the start of multi-byte characters.
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

}  // namespace

void write_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && !kEscaped[p[i]]) ++i;
  if (i == n) {
    // The usual case: nothing to escape.
    const std::size_t at = out.size();
    out.resize(at + n + 2);
    char* w = out.data() + at;
    w[0] = '"';
    if (n) std::memcpy(w + 1, s.data(), n);
    w[n + 1] = '"';
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (; i < n; ++i) {
    const unsigned char c = p[i];
    if (!kEscaped[c]) continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        const char esc[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        out.append(esc, 6);
      }
    }
  }
  out.append(s.data() + run, n - run);
  out += '"';
}

void write_u64(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void write_i64(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

namespace {

// Shortest round-trip digits of a finite, non-zero number: the digits without
// a decimal point and kk, the position of the decimal point (value =
// 0.digits * 10^kk).
struct Digits {
  bool negative = false;
  char digits[32];
  int length = 0;
  int kk = 0;
};

template <class F>
Digits shortest_digits(F v) {
  Digits d;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  while (p < r.ptr && *p != 'e') {
    if (*p != '.') d.digits[d.length++] = *p;
    ++p;
  }
  int exp = 0;
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exp);
  d.kk = exp + 1;
  return d;
}

// Lays digits out the way the journal writes numbers: plain decimals for
// moderate exponents, otherwise d.ddde±x.
void layout(std::string& out, const Digits& d) {
  if (d.negative) out += '-';
  const int length = d.length;
  const int kk = d.kk;
  const int k = kk - length;
  if (0 <= k && kk <= 16) {
    out.append(d.digits, length);
    out.append(static_cast<std::size_t>(kk - length), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(d.digits, kk);
    out += '.';
    out.append(d.digits + kk, length - kk);
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(d.digits, length);
  } else {
    out += d.digits[0];
    if (length > 1) {
      out += '.';
      out.append(d.digits + 1, length - 1);
    }
    out += 'e';
    write_i64(out, kk - 1);
  }
}

}  // namespace

void write_f64(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0.0) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  layout(out, shortest_digits(v));
}

void write_f32(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  if (v == 0.0f) {
    out += std::signbit(v) ? "-0.0" : "0.0";
    return;
  }
  layout(out, shortest_digits(v));
}

double widen_f32(float v) {
  if (!std::isfinite(v)) return static_cast<double>(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}

std::string plain_float_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0.0) return std::signbit(v) ? "-0" : "0";
  Digits d = shortest_digits(v);
  std::string out;
  if (d.negative) out += '-';
  if (d.kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-d.kk), '0');
    out.append(d.digits, d.length);
  } else if (d.kk >= d.length) {
    out.append(d.digits, d.length);
    out.append(static_cast<std::size_t>(d.kk - d.length), '0');
  } else {
    out.append(d.digits, d.kk);
    out += '.';
    out.append(d.digits + d.kk, d.length - d.kk);
  }
  return out;
}

void write_value(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: out += "null"; break;
    case Value::Kind::boolean: out += v.as_bool() ? "true" : "false"; break;
    case Value::Kind::uint: write_u64(out, v.as_uint()); break;
    case Value::Kind::sint: write_i64(out, v.as_sint()); break;
    case Value::Kind::real: write_f64(out, v.as_real()); break;
    case Value::Kind::string: write_string(out, v.as_string()); break;
    case Value::Kind::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v.as_array()) {
        if (!first) out += ',';
        first = false;
        write_value(out, e);
      }
      out += ']';
      break;
    }
    case Value::Kind::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.as_object()) {
        if (!first) out += ',';
        first = false;
        write_string(out, k);
        out += ':';
        write_value(out, e);
      }
      out += '}';
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

constexpr int kMaxDepth = 128;

class Parser {
 public:
  Parser(std::string_view text, Document& doc) : s_(text), doc_(doc) {}

  std::optional<Error> run() {
    doc_.nodes_.reserve(s_.size() / 8 + 4);
    skip_ws();
    if (!value(0)) return error_;
    skip_ws();
    if (i_ < s_.size()) fail_peek("trailing characters");
    return error_;
  }

 private:
  std::string_view s_;
  Document& doc_;
  std::size_t i_ = 0;
  std::optional<Error> error_;

  bool fail_at(std::size_t offset, const char* msg) {
    if (!error_) {
      auto [line, col] = doc_.position(static_cast<std::uint32_t>(std::min(offset, s_.size())));
      error_ = Error{msg, line, col};
    }
    return false;
  }
  bool fail_here(const char* msg) { return fail_at(i_, msg); }
  bool fail_peek(const char* msg) { return fail_at(i_ + 1, msg); }

  void skip_ws() {
    while (i_ < s_.size()) {
      char c = s_[i_];
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r')
        ++i_;
      else
        break;
    }
  }

  std::uint32_t push(Value::Kind k) {
    doc_.nodes_.emplace_back();
    doc_.nodes_.back().kind = k;
    return static_cast<std::uint32_t>(doc_.nodes_.size() - 1);
  }

  bool value(int depth) {
    if (i_ >= s_.size()) return fail_here("EOF while parsing a value");
    char c = s_[i_];
    switch (c) {
      case '{': return object(depth);
      case '[': return array(depth);
      case '"': {
        std::uint32_t n = push(Value::Kind::string);
        std::string_view text;
        if (!string(text)) return false;
        doc_.nodes_[n].text = text;
        doc_.nodes_[n].end = static_cast<std::uint32_t>(i_);
        return true;
      }
      case 't': return literal("true", Value::Kind::boolean, true);
      case 'f': return literal("false", Value::Kind::boolean, false);
      case 'n': return literal("null", Value::Kind::null, false);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return fail_peek("expected value");
    }
  }

  bool literal(std::string_view word, Value::Kind k, bool b) {
    for (std::size_t j = 0; j < word.size(); ++j) {
      if (i_ + j >= s_.size()) {
        i_ += j;
        return fail_here("EOF while parsing a value");
      }
      if (s_[i_ + j] != word[j]) {
        i_ += j;
        return fail_peek("expected ident");
      }
    }
    i_ += word.size();
    std::uint32_t n = push(k);
    doc_.nodes_[n].boolean = b;
    doc_.nodes_[n].end = static_cast<std::uint32_t>(i_);
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool number() {
    const std::size_t start = i_;
    bool negative = false;
    if (s_[i_] == '-') {
      negative = true;
      ++i_;
    }
    if (i_ >= s_.size()) return fail_here("EOF while parsing a value");
    if (!digit(s_[i_])) return fail_peek("invalid number");
    const std::size_t int_start = i_;
    if (s_[i_] == '0') {
      ++i_;
      if (i_ < s_.size() && digit(s_[i_])) return fail_peek("invalid number");
    } else {
      while (i_ < s_.size() && digit(s_[i_])) ++i_;
    }
    const std::size_t int_end = i_;
    bool is_float = false;
    if (i_ < s_.size() && s_[i_] == '.') {
      is_float = true;
      ++i_;
      if (i_ >= s_.size()) return fail_here("EOF while parsing a value");
      if (!digit(s_[i_])) return fail_peek("invalid number");
      while (i_ < s_.size() && digit(s_[i_])) ++i_;
    }
    bool negative_exp = false;
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      is_float = true;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) {
        negative_exp = s_[i_] == '-';
        ++i_;
      }
      if (i_ >= s_.size()) return fail_here("EOF while parsing a value");
      if (!digit(s_[i_])) return fail_peek("invalid number");
      while (i_ < s_.size() && digit(s_[i_])) ++i_;
    }
    std::uint32_t n = push(Value::Kind::uint);
    Node& node = doc_.nodes_[n];
    node.text = s_.substr(start, i_ - start);
    node.end = static_cast<std::uint32_t>(i_);
    if (!is_float) {
      std::uint64_t mag = 0;
      auto r = std::from_chars(s_.data() + int_start, s_.data() + int_end, mag);
      if (r.ec == std::errc()) {
        if (!negative) {
          node.kind = Value::Kind::uint;
          node.num.u = mag;
          return true;
        }
        if (mag == 0) {
          node.kind = Value::Kind::real;
          node.num.d = -0.0;
          return true;
        }
        if (mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
          node.kind = Value::Kind::sint;
          node.num.i = static_cast<std::int64_t>(0 - mag);
          return true;
        }
      }
    }
    double d = 0;
    auto r = std::from_chars(s_.data() + start, s_.data() + i_, d);
    if (r.ec == std::errc::result_out_of_range) {
      if (!negative_exp || !is_float) return fail_here("number out of range");
      d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc()) {
      return fail_here("invalid number");
    }
    if (!std::isfinite(d)) return fail_here("number out of range");
    node.kind = Value::Kind::real;
    node.num.d = d;
    return true;
  }

  static int hexval(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& v) {
    v = 0;
    for (int k = 0; k < 4; ++k) {
      if (i_ >= s_.size()) return fail_here("EOF while parsing a string");
      int h = hexval(s_[i_]);
      if (h < 0) return fail_peek("invalid escape");
      v = v * 16 + static_cast<unsigned>(h);
      ++i_;
    }
    return true;
  }

  static void append_utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Length of a valid UTF-8 sequence starting at i_, or 0.
  std::size_t utf8_len() const {
    const auto* p = reinterpret_cast<const unsigned char*>(s_.data());
    const std::size_t n = s_.size();
    unsigned char c = p[i_];
    auto cont = [&](std::size_t k) { return i_ + k < n && (p[i_ + k] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(1) || !cont(2)) return 0;
      unsigned char c1 = p[i_ + 1];
      if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
      if (c == 0xED && c1 >= 0xA0) return 0;  // surrogate
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(1) || !cont(2) || !cont(3)) return 0;
      unsigned char c1 = p[i_ + 1];
      if (c == 0xF0 && c1 < 0x90) return 0;
      if (c == 0xF4 && c1 >= 0x90) return 0;
      return 4;
    }
    return 0;
  }

  // Parses a string starting at the opening quote. Plain strings are viewed in
  // place; strings with escapes are decoded into the document's own storage.
  bool string(std::string_view& out) {
    ++i_;  // opening quote
    const std::size_t start = i_;
    std::string* decoded = nullptr;
    std::size_t run = start;
    const auto* bytes = reinterpret_cast<const unsigned char*>(s_.data());
    const std::size_t n = s_.size();
    while (true) {
      while (i_ < n && !kStringStop[bytes[i_]]) ++i_;
      if (i_ >= n) return fail_here("EOF while parsing a string");
      const auto c = bytes[i_];
      if (c == '"') {
        if (decoded) {
          decoded->append(s_.data() + run, i_ - run);
          out = *decoded;
        } else {
          out = s_.substr(start, i_ - start);
        }
        ++i_;
        return true;
      }
      if (c < 0x20) {
        ++i_;
        return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
      }
      if (c >= 0x80) {
        std::size_t len = utf8_len();
        if (len == 0) {
          ++i_;
          return fail_here("invalid unicode code point");
        }
        i_ += len;
        continue;
      }
      if (c != '\\') {
        ++i_;
        continue;
      }
      if (!decoded) decoded = &doc_.owned_.emplace_back();
      decoded->append(s_.data() + run, i_ - run);
      ++i_;
      if (i_ >= s_.size()) return fail_here("EOF while parsing a string");
      char e = s_[i_++];
      switch (e) {
        case '"': *decoded += '"'; break;
        case '\\': *decoded += '\\'; break;
        case '/': *decoded += '/'; break;
        case 'b': *decoded += '\b'; break;
        case 'f': *decoded += '\f'; break;
        case 'n': *decoded += '\n'; break;
        case 'r': *decoded += '\r'; break;
        case 't': *decoded += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u') {
              if (i_ >= s_.size()) return fail_here("unexpected end of hex escape");
              return fail_here("unexpected end of hex escape");
            }
            i_ += 2;
            unsigned lo = 0;
            if (!hex4(lo)) return false;
            if (lo < 0xDC00 || lo > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          append_utf8(*decoded, cp);
          break;
        }
        default: return fail_here("invalid escape");
      }
      run = i_;
    }
  }

  bool array(int depth) {
    if (depth >= kMaxDepth) return fail_peek("recursion limit exceeded");
    std::uint32_t n = push(Value::Kind::array);
    ++i_;
    std::uint32_t count = 0;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == ']') {
      ++i_;
    } else {
      while (true) {
        skip_ws();
        if (i_ >= s_.size()) return fail_here("EOF while parsing a list");
        if (!value(depth + 1)) return false;
        ++count;
        skip_ws();
        if (i_ >= s_.size()) return fail_here("EOF while parsing a list");
        if (s_[i_] == ',') {
          ++i_;
          skip_ws();
          if (i_ < s_.size() && s_[i_] == ']') return fail_peek("trailing comma");
          continue;
        }
        if (s_[i_] == ']') {
          ++i_;
          break;
        }
        return fail_peek("expected `,` or `]`");
      }
    }
    Node& node = doc_.nodes_[n];
    node.size = count;
    node.skip = static_cast<std::uint32_t>(doc_.nodes_.size() - n);
    node.end = static_cast<std::uint32_t>(i_);
    return true;
  }

  bool object(int depth) {
    if (depth >= kMaxDepth) return fail_peek("recursion limit exceeded");
    std::uint32_t n = push(Value::Kind::object);
    ++i_;
    std::uint32_t count = 0;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == '}') {
      ++i_;
    } else {
      while (true) {
        skip_ws();
        if (i_ >= s_.size()) return fail_here("EOF while parsing an object");
        if (s_[i_] != '"') return fail_peek("key must be a string");
        std::string_view key;
        if (!string(key)) return false;
        const auto key_end = static_cast<std::uint32_t>(i_);
        skip_ws();
        if (i_ >= s_.size()) return fail_here("EOF while parsing an object");
        if (s_[i_] != ':') return fail_peek("expected `:`");
        ++i_;
        skip_ws();
        const auto child = static_cast<std::uint32_t>(doc_.nodes_.size());
        if (!value(depth + 1)) return false;
        doc_.nodes_[child].key = key;
        doc_.nodes_[child].key_end = key_end;
        ++count;
        skip_ws();
        if (i_ >= s_.size()) return fail_here("EOF while parsing an object");
        if (s_[i_] == ',') {
          ++i_;
          skip_ws();
          if (i_ < s_.size() && s_[i_] == '}') return fail_peek("trailing comma");
          continue;
        }
        if (s_[i_] == '}') {
          ++i_;
          break;
        }
        return fail_peek("expected `,` or `}`");
      }
    }
    Node& node = doc_.nodes_[n];
    node.size = count;
    node.skip = static_cast<std::uint32_t>(doc_.nodes_.size() - n);
    node.end = static_cast<std::uint32_t>(i_);
    return true;
  }
};

void add_value_nodes(Document& doc, const Value& v, std::string_view key) {
  const auto n = static_cast<std::uint32_t>(doc.nodes_.size());
  doc.nodes_.emplace_back();
  doc.nodes_[n].kind = v.kind();
  doc.nodes_[n].key = key;
  switch (v.kind()) {
    case Value::Kind::null: break;
    case Value::Kind::boolean: doc.nodes_[n].boolean = v.as_bool(); break;
    case Value::Kind::uint: doc.nodes_[n].num.u = v.as_uint(); break;
    case Value::Kind::sint: doc.nodes_[n].num.i = v.as_sint(); break;
    case Value::Kind::real: doc.nodes_[n].num.d = v.as_real(); break;
    case Value::Kind::string: doc.nodes_[n].text = v.as_string(); break;
    case Value::Kind::array:
      for (const auto& e : v.as_array()) add_value_nodes(doc, e, {});
      doc.nodes_[n].size = static_cast<std::uint32_t>(v.as_array().size());
      break;
    case Value::Kind::object:
      for (const auto& [k, e] : v.as_object()) add_value_nodes(doc, e, k);
      doc.nodes_[n].size = static_cast<std::uint32_t>(v.as_object().size());
      break;
  }
  doc.nodes_[n].skip = static_cast<std::uint32_t>(doc.nodes_.size() - n);
}

}  // namespace

std::expected<Document, Error> Document::parse(std::string_view text) {
  Document doc;
  doc.source_ = text;
  doc.positioned_ = true;
  Parser p(text, doc);
  if (auto err = p.run()) return std::unexpected(std::move(*err));
  return doc;
}

Document Document::of(const Value& v) {
  Document doc;
  add_value_nodes(doc, v, {});
  return doc;
}

std::pair<std::uint32_t, std::uint32_t> Document::position(std::uint32_t offset) const {
  std::uint32_t line = 1;
  std::size_t line_start = 0;
  const std::size_t end = std::min<std::size_t>(offset, source_.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (source_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return {line, static_cast<std::uint32_t>(end - line_start)};
}

namespace {

void write_number_node(std::string& out, const Node& n) {
  if (!n.text.empty()) {
    out += n.text;
    return;
  }
  switch (n.kind) {
    case Value::Kind::uint: write_u64(out, n.num.u); break;
    case Value::Kind::sint: write_i64(out, n.num.i); break;
    default: write_f64(out, n.num.d); break;
  }
}

}  // namespace

void write_node(std::string& out, const Document& doc, std::uint32_t i) {
  const Node& n = doc.node(i);
  switch (n.kind) {
    case Value::Kind::null: out += "null"; break;
    case Value::Kind::boolean: out += n.boolean ? "true" : "false"; break;
    case Value::Kind::uint:
    case Value::Kind::sint:
    case Value::Kind::real: write_number_node(out, n); break;
    case Value::Kind::string: write_string(out, n.text); break;
    case Value::Kind::array:
    case Value::Kind::object: {
      const bool obj = n.kind == Value::Kind::object;
      out += obj ? '{' : '[';
      std::uint32_t c = doc.first_child(i);
      for (std::uint32_t k = 0; k < n.size; ++k, c = doc.next(c)) {
        if (k) out += ',';
        if (obj) {
          write_string(out, doc.node(c).key);
          out += ':';
        }
        write_node(out, doc, c);
      }
      out += obj ? '}' : ']';
      break;
    }
  }
}

Value to_generic(const Document& doc, std::uint32_t i) {
  const Node& n = doc.node(i);
  switch (n.kind) {
    case Value::Kind::null: return Value{};
    case Value::Kind::boolean: return Value(n.boolean);
    case Value::Kind::uint: return Value(n.num.u);
    case Value::Kind::sint: return Value(n.num.i);
    case Value::Kind::real: return Value(n.num.d);
    case Value::Kind::string: return Value(std::string(n.text));
    case Value::Kind::array: {
      Array a;
      a.reserve(n.size);
      std::uint32_t c = doc.first_child(i);
      for (std::uint32_t k = 0; k < n.size; ++k, c = doc.next(c)) a.push_back(to_generic(doc, c));
      return Value(std::move(a));
    }
    case Value::Kind::object: {
      Object o;
      o.reserve(n.size);
      std::uint32_t c = doc.first_child(i);
      for (std::uint32_t k = 0; k < n.size; ++k, c = doc.next(c))
        o.emplace_back(std::string(doc.node(c).key), to_generic(doc, c));
      return Value(std::move(o));
    }
  }
  return Value{};
}

namespace {

void collapse_duplicates(Value& v) {
  if (v.is_array()) {
    for (auto& e : v.as_array()) collapse_duplicates(e);
  } else if (v.is_object()) {
    Object& o = v.as_object();
    Object out;
    out.reserve(o.size());
    for (auto& [k, e] : o) {
      collapse_duplicates(e);
      auto it = std::find_if(out.begin(), out.end(), [&](const auto& kv) { return kv.first == k; });
      if (it != out.end())
        it->second = std::move(e);
      else
        out.emplace_back(std::move(k), std::move(e));
    }
    o = std::move(out);
  }
}

}  // namespace

void sort_members(Value& v) {
  if (v.is_array()) {
    for (auto& e : v.as_array()) sort_members(e);
  } else if (v.is_object()) {
    Object& o = v.as_object();
    for (auto& kv : o) sort_members(kv.second);
    std::stable_sort(o.begin(), o.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
}

std::expected<Value, Error> parse(std::string_view text, bool sorted) {
  auto doc = Document::parse(text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  Value v = to_generic(*doc, 0);
  collapse_duplicates(v);
  if (sorted) sort_members(v);
  return v;
}

// ---------------------------------------------------------------------------
// Reader errors

bool Reader::fail(std::uint32_t at_offset, std::string message) {
  if (!error) {
    Error e{std::move(message)};
    if (doc.positioned()) {
      auto [line, col] = doc.position(pinned_end != kNoPos ? pinned_end : at_offset);
      e.line = line;
      e.column = col;
    }
    error = std::move(e);
  }
  return false;
}

bool Reader::invalid_type(std::uint32_t n, std::string_view expected) {
  return fail_at(n, "invalid type: " + unexpected(node(n)) + ", expected " + std::string(expected));
}

bool Reader::invalid_value(std::uint32_t n, std::string_view expected) {
  return fail_at(n, "invalid value: " + unexpected(node(n)) + ", expected " + std::string(expected));
}

bool Reader::invalid_length(std::uint32_t n, std::size_t len, std::string_view expected) {
  return fail_at(n, "invalid length " + std::to_string(len) + ", expected " + std::string(expected));
}

namespace {

std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (c >= 16) out += kHex[c >> 4];
          out += kHex[c & 0xF];
          out += '}';
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string one_of(const std::string_view* words, std::size_t n) {
  std::string out;
  if (n == 1) {
    out = "`" + std::string(words[0]) + "`";
  } else if (n == 2) {
    out = "`" + std::string(words[0]) + "` or `" + std::string(words[1]) + "`";
  } else {
    out = "one of ";
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out += ", ";
      out += '`';
      out += words[i];
      out += '`';
    }
  }
  return out;
}

}  // namespace

std::string unexpected(const Node& n) {
  switch (n.kind) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return n.boolean ? "boolean `true`" : "boolean `false`";
    case Value::Kind::uint: return "integer `" + std::to_string(n.num.u) + "`";
    case Value::Kind::sint: return "integer `" + std::to_string(n.num.i) + "`";
    case Value::Kind::real: return "floating point `" + plain_float_text(n.num.d) + "`";
    case Value::Kind::string: return "string " + debug_quoted(n.text);
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
  }
  return "value";
}

std::string unknown_variant(std::string_view word, const std::string_view* words, std::size_t count) {
  if (count == 0) return "unknown variant `" + std::string(word) + "`, there are no variants";
  return "unknown variant `" + std::string(word) + "`, expected " + one_of(words, count);
}

std::string unknown_field(std::string_view word, const std::string_view* words, std::size_t count) {
  if (count == 0) return "unknown field `" + std::string(word) + "`, there are no fields";
  return "unknown field `" + std::string(word) + "`, expected " + one_of(words, count);
}

std::string variant_index_expected(std::size_t n) { return "variant index 0 <= i < " + std::to_string(n); }

bool read_double(Reader& r, std::uint32_t n, double& v, std::string_view expected) {
  const Node& node = r.node(n);
  switch (node.kind) {
    case Value::Kind::uint: v = static_cast<double>(node.num.u); return true;
    case Value::Kind::sint: v = static_cast<double>(node.num.i); return true;
    case Value::Kind::real: v = node.num.d; return true;
    default: return r.invalid_type(n, expected);
  }
}

// ---------------------------------------------------------------------------
// Schemas

Value SchemaGen::ref(std::string_view name) { return Object{{"$ref", "#/definitions/" + std::string(name)}}; }

Value integer_schema(std::string_view format, bool is_unsigned) {
  Object o{{"type", "integer"}, {"format", std::string(format)}};
  if (is_unsigned) o.emplace_back("minimum", 0.0);
  return o;
}

Value nullable(Value s) {
  if (s.is_object()) {
    if (Value* t = const_cast<Value*>(s.find("type")); t && t->is_string()) {
      *t = Array{Value(t->as_string()), Value("null")};
      return s;
    }
  }
  return Object{{"anyOf", Array{std::move(s), Object{{"type", "null"}}}}};
}

Value enum_schema(std::string_view description, const std::string_view* words, const std::string_view* descriptions,
                  std::size_t n) {
  Object o;
  if (!description.empty()) o.emplace_back("description", description);
  bool any_described = false;
  for (std::size_t i = 0; i < n; ++i) any_described = any_described || !descriptions[i].empty();
  if (!any_described) {
    Array ws;
    for (std::size_t i = 0; i < n; ++i) ws.emplace_back(words[i]);
    o.emplace_back("type", "string");
    o.emplace_back("enum", std::move(ws));
    return o;
  }
  Array alts;
  Array plain;
  for (std::size_t i = 0; i < n; ++i)
    if (descriptions[i].empty()) plain.emplace_back(words[i]);
  if (!plain.empty()) alts.push_back(Object{{"type", "string"}, {"enum", std::move(plain)}});
  for (std::size_t i = 0; i < n; ++i) {
    if (descriptions[i].empty()) continue;
    alts.push_back(Object{{"description", descriptions[i]}, {"type", "string"}, {"enum", Array{Value(words[i])}}});
  }
  o.emplace_back("oneOf", std::move(alts));
  return o;
}

Value record_schema_object(std::string_view description, Object properties, Array required) {
  Object o;
  if (!description.empty()) o.emplace_back("description", description);
  o.emplace_back("type", "object");
  if (!required.empty()) o.emplace_back("required", std::move(required));
  o.emplace_back("properties", std::move(properties));
  return o;
}

Value parse_default(const std::string& text) {
  auto v = parse(text);
  return v ? std::move(*v) : Value{};
}

std::string indent(std::string_view compact) {
  std::string out;
  out.reserve(compact.size() * 2);
  std::size_t depth = 0;
  const auto newline = [&] {
    out += '\n';
    out.append(depth * 2, ' ');
  };
  for (std::size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    switch (c) {
      case '"': {
        // Copy the whole string, escapes included, so nothing inside it is read as structure.
        const std::size_t start = i++;
        while (i < compact.size() && compact[i] != '"') i += compact[i] == '\\' ? 2 : 1;
        out.append(compact.substr(start, i - start + 1));
        break;
      }
      case '{':
      case '[': {
        const char close = c == '{' ? '}' : ']';
        if (i + 1 < compact.size() && compact[i + 1] == close) {
          out += c;
          out += close;
          ++i;
          break;
        }
        out += c;
        ++depth;
        newline();
        break;
      }
      case '}':
      case ']':
        if (depth > 0) --depth;
        newline();
        out += c;
        break;
      case ',':
        out += ',';
        newline();
        break;
      case ':':
        out += ": ";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace tesmir_core::encoding::json
