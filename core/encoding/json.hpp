#pragma once
// One declarative JSON codec for every record and wire type.
//
// A type takes part by declaring, in its own namespace, a constexpr function
// `json_describe(const T*)` that returns one of the descriptors below:
//   record(...)      a struct with a member table (declaration order = write order)
//   enumeration(...) an enum written as its word
//   tagged(...)      a tagged union (a type deriving from std::variant of records)
// Everything else (reading, writing, generic values, schemas) follows from it.
// A record may also name a stored form it is read through (older forms
// included): `using json_stored_form = S;` and `static T from(S)`.
//
// Two reading paths exist: from text (journal lines, checkpoints, files), whose
// errors end with " at line L column C" and where a member given twice is an
// error, and from an already parsed generic `Value` (requests), whose errors carry
// no position. Writing is always compact, members in declaration order.

#include <array>
#include <bitset>
#include <concepts>
#include <cstdint>
#include <deque>
#include <expected>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tesmir_core::encoding::json {

// ---------------------------------------------------------------------------
// Generic JSON value. Objects keep their members in the order given; values
// made by `to_value` have them ordered by name.

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
 public:
  enum class Kind : std::uint8_t { null, boolean, uint, sint, real, string, array, object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  template <std::integral I>
    requires(!std::same_as<I, bool> && !std::same_as<I, char>)
  Value(I i) {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0)
        v_ = static_cast<std::int64_t>(i);
      else
        v_ = static_cast<std::uint64_t>(i);
    } else {
      v_ = static_cast<std::uint64_t>(i);
    }
  }
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_object() const { return kind() == Kind::object; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_number() const { return kind() == Kind::uint || kind() == Kind::sint || kind() == Kind::real; }

  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(v_); }
  std::int64_t as_sint() const { return std::get<std::int64_t>(v_); }
  double as_real() const { return std::get<double>(v_); }
  // Any number as a double.
  double as_number() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // The member of an object with that name, or null when there is none.
  const Value* find(std::string_view key) const;
  // Sets (or adds at the end) a member of an object.
  Value& set(std::string_view key, Value v);

  friend bool operator==(const Value&, const Value&) = default;

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

// A JSON text held as it was read: for members whose typed record lives
// elsewhere and must pass through unchanged.
struct RawJson {
  std::string text = "null";
  friend bool operator==(const RawJson&, const RawJson&) = default;
};

// ---------------------------------------------------------------------------
// Errors.

struct Error {
  std::string message;         // the reader's text, without position
  std::uint32_t line = 0;      // 1-based; 0 when the error has no position
  std::uint32_t column = 0;
  // The whole text: the message, then " at line L column C" when positioned.
  std::string text() const;
};

// ---------------------------------------------------------------------------
// Writing primitives (compact form).

void write_string(std::string& out, std::string_view s);
void write_u64(std::string& out, std::uint64_t v);
void write_i64(std::string& out, std::int64_t v);
// Shortest text that reads back to the same double: 0.1, 1.0, 1e-7, 1e16.
// Non-finite values are written as null.
void write_f64(std::string& out, double v);
// The double with the same shortest decimal text as the float.
void write_f32(std::string& out, float v);
void write_value(std::string& out, const Value& v);

// The decimal text of a double in the plain form used by error texts:
// no exponent, and no decimal point for whole values (1, 18446744073709552000).
std::string plain_float_text(double v);
// The double whose shortest text is that of the float.
double widen_f32(float v);

// ---------------------------------------------------------------------------
// Parsed document: a flat tree of nodes over the parsed text.

struct Node {
  Value::Kind kind = Value::Kind::null;
  bool boolean = false;
  std::uint32_t size = 0;   // members of an object or elements of an array
  std::uint32_t skip = 1;   // nodes in this subtree, itself included
  std::uint32_t end = 0;    // offset just after the value in the text
  std::uint32_t key_end = 0;
  std::string_view key;     // for object members: the member's name
  std::string_view text;    // a string's contents, or a number's text
  union {
    std::uint64_t u;
    std::int64_t i;
    double d;
  } num{};
};

class Document {
 public:
  // Parses strict JSON text; a member given twice is kept twice.
  static std::expected<Document, Error> parse(std::string_view text);
  // Views a generic value as a document (no positions).
  static Document of(const Value& v);

  const Node& node(std::uint32_t i) const { return nodes_[i]; }
  std::uint32_t first_child(std::uint32_t i) const { return i + 1; }
  std::uint32_t next(std::uint32_t i) const { return i + nodes_[i].skip; }
  bool positioned() const { return positioned_; }
  std::string_view source() const { return source_; }
  // The 1-based line and the column of the byte before `offset`.
  std::pair<std::uint32_t, std::uint32_t> position(std::uint32_t offset) const;

  std::vector<Node> nodes_;
  std::deque<std::string> owned_;  // decoded strings that had escapes
  std::string_view source_;
  bool positioned_ = false;
};

// The generic value of a node (objects in their order; duplicates kept).
Value to_generic(const Document& doc, std::uint32_t node);
// Compact text of a node, number texts kept as they were read.
void write_node(std::string& out, const Document& doc, std::uint32_t node);

// ---------------------------------------------------------------------------
// Reading context.

inline constexpr std::uint32_t kNoPos = std::numeric_limits<std::uint32_t>::max();

class Reader {
 public:
  explicit Reader(const Document& d) : doc(d) {}

  const Document& doc;
  std::optional<Error> error;
  // While a tagged union's members are read, errors are placed at its end.
  std::uint32_t pinned_end = kNoPos;

  const Node& node(std::uint32_t i) const { return doc.node(i); }
  bool fail(std::uint32_t at_offset, std::string message);
  bool fail_at(std::uint32_t node, std::string message) { return fail(doc.node(node).end, std::move(message)); }
  // "invalid type: <what the node is>, expected <expected>"
  bool invalid_type(std::uint32_t node, std::string_view expected);
  // "invalid value: <what the node is>, expected <expected>"
  bool invalid_value(std::uint32_t node, std::string_view expected);
  bool invalid_length(std::uint32_t node, std::size_t len, std::string_view expected);
};

// The worded kind of a node's value: null, boolean `true`, integer `5`,
// floating point `1.5`, string "x", sequence, map.
std::string unexpected(const Node& n);
// "unknown variant `w`, expected ..." listing the accepted words.
std::string unknown_variant(std::string_view word, const std::string_view* words, std::size_t count);
std::string unknown_field(std::string_view word, const std::string_view* words, std::size_t count);

// ---------------------------------------------------------------------------
// Schema generation.

class SchemaGen {
 public:
  Object definitions;
  // Adds a named definition once; returns a reference to it.
  template <class F>
  Value define(std::string_view name, F&& make) {
    bool known = false;
    for (auto& [k, v] : definitions) known = known || k == name;
    for (auto& n : in_progress_) known = known || n == name;
    if (!known) {
      in_progress_.emplace_back(name);
      Value v = make();
      in_progress_.pop_back();
      definitions.emplace_back(std::string(name), std::move(v));
    }
    return ref(name);
  }
  static Value ref(std::string_view name);

 private:
  std::vector<std::string> in_progress_;
};

// ---------------------------------------------------------------------------
// Member rules.

enum Rule : std::uint32_t {
  // Always written; required on read (optionals: absent when missing or null,
  // written only when present).
  required = 0,
  // A missing member keeps the default of the record's default value.
  defaulted = 1u << 0,
  // Not written when equal to the default (empty list or text, false, zero...).
  skip_default = 1u << 1,
  // Both of the above: the usual rule of members that may be left out.
  optional_default = defaulted | skip_default,
  // An absent optional is written as null instead of being left out.
  write_null = 1u << 2,
  // The member's own members stand inline in this record's object.
  flatten = 1u << 3,
};

template <class T, class M>
struct Member {
  using Owner = T;
  using Type = M;
  std::string_view name;
  M T::*ptr;
  std::uint32_t rules = required;
  std::string_view description{};
  Value (*schema_fn)() = nullptr;
  // An older name the member is also read under (never written).
  std::string_view alias{};

  constexpr Member describe(std::string_view d) const {
    Member m = *this;
    m.description = d;
    return m;
  }
  constexpr Member also_read_as(std::string_view old_name) const {
    Member m = *this;
    m.alias = old_name;
    return m;
  }
  constexpr Member schema(Value (*fn)()) const {
    Member m = *this;
    m.schema_fn = fn;
    return m;
  }
};

template <class T, class M>
constexpr Member<T, M> member(std::string_view name, M T::*ptr, std::uint32_t rules = required) {
  return Member<T, M>{name, ptr, rules};
}

// A light tuple for member tables: std::tuple's constructor overloads cost far
// more compile time than member tables can afford.
template <std::size_t I, class T>
struct Leaf {
  T value;
};

template <class Seq, class... Ts>
struct MembersImpl;

template <std::size_t... I, class... Ts>
struct MembersImpl<std::index_sequence<I...>, Ts...> : Leaf<I, Ts>... {
  static constexpr std::size_t size = sizeof...(Ts);
};

template <class... Ts>
using Members = MembersImpl<std::index_sequence_for<Ts...>, Ts...>;

template <std::size_t I, class T>
constexpr const T& leaf(const Leaf<I, T>& l) {
  return l.value;
}

// Member I of a member table.
template <std::size_t I, class M>
constexpr const auto& get(const M& members) {
  return leaf<I>(members);
}

// Calls f with every member of a table, in order.
template <class M, class F>
constexpr decltype(auto) apply(F&& f, const M& members) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    return f(leaf<I>(members)...);
  }(std::make_index_sequence<M::size>{});
}

template <class T, class... Ms>
struct RecordDesc {
  using Self = T;
  std::string_view name;
  Members<Ms...> members;
  std::string_view description{};
  bool deny_unknown = false;
  bool accept_array = true;
  // A record with no members reads any object (and an empty array).
  constexpr RecordDesc describe(std::string_view d) const {
    RecordDesc r = *this;
    r.description = d;
    return r;
  }
  constexpr RecordDesc refuse_unknown() const {
    RecordDesc r = *this;
    r.deny_unknown = true;
    return r;
  }
  constexpr RecordDesc no_array() const {
    RecordDesc r = *this;
    r.accept_array = false;
    return r;
  }
};

template <class T, class... Ms>
constexpr RecordDesc<T, Ms...> record(std::string_view name, Ms... ms) {
  return RecordDesc<T, Ms...>{name, Members<Ms...>{{ms}...}};
}

template <class E>
struct Word {
  E value;
  std::string_view word;
  std::string_view description{};
};

template <class E, std::size_t N>
struct EnumDesc {
  std::string_view name;
  std::array<Word<E>, N> words;
  std::string_view description{};
  constexpr EnumDesc describe(std::string_view d) const {
    EnumDesc e = *this;
    e.description = d;
    return e;
  }
};

template <class E, std::size_t N>
constexpr EnumDesc<E, N> enumeration(std::string_view name, const Word<E> (&words)[N]) {
  EnumDesc<E, N> d{name, {}};
  for (std::size_t i = 0; i < N; ++i) d.words[i] = words[i];
  return d;
}

// U derives from std::variant<Alts...> and names it `Variant`.
template <class U, std::size_t N>
struct UnionDesc {
  std::string_view name;
  std::string_view tag;
  std::array<std::string_view, N> words;
  std::string_view description{};
  constexpr UnionDesc describe(std::string_view d) const {
    UnionDesc u = *this;
    u.description = d;
    return u;
  }
};

template <class U, std::size_t N>
constexpr UnionDesc<U, N> tagged(std::string_view name, std::string_view tag, const std::string_view (&words)[N]) {
  static_assert(N == std::variant_size_v<typename U::Variant>, "one word per alternative");
  UnionDesc<U, N> d{name, tag, {}};
  for (std::size_t i = 0; i < N; ++i) d.words[i] = words[i];
  return d;
}

// ---------------------------------------------------------------------------
// Descriptor lookup.

template <class T>
concept Described = requires { json_describe(static_cast<const T*>(nullptr)); };

template <class T>
inline constexpr auto descriptor = json_describe(static_cast<const T*>(nullptr));

template <class D>
struct is_record_desc : std::false_type {};
template <class T, class... Ms>
struct is_record_desc<RecordDesc<T, Ms...>> : std::true_type {};
template <class D>
struct is_enum_desc : std::false_type {};
template <class E, std::size_t N>
struct is_enum_desc<EnumDesc<E, N>> : std::true_type {};
template <class D>
struct is_union_desc : std::false_type {};
template <class U, std::size_t N>
struct is_union_desc<UnionDesc<U, N>> : std::true_type {};

template <class T>
concept RecordType = Described<T> && is_record_desc<std::remove_cvref_t<decltype(descriptor<T>)>>::value;
template <class T>
concept EnumType = Described<T> && is_enum_desc<std::remove_cvref_t<decltype(descriptor<T>)>>::value;
template <class T>
concept UnionType = Described<T> && is_union_desc<std::remove_cvref_t<decltype(descriptor<T>)>>::value;

// ---------------------------------------------------------------------------
// Codecs. Each gives write, read and schema for one type.

template <class T>
struct Codec;

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <>
struct Codec<bool> {
  static void write(std::string& out, bool v) { out += v ? "true" : "false"; }
  static bool read(Reader& r, std::uint32_t n, bool& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::boolean) return r.invalid_type(n, "a boolean");
    v = node.boolean;
    return true;
  }
  static Value schema(SchemaGen&) { return Object{{"type", "boolean"}}; }
};

template <class I>
constexpr std::string_view int_name() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  else if constexpr (std::is_same_v<I, std::int64_t>) return "i64";
  else if constexpr (std::is_unsigned_v<I>) return sizeof(I) == 8 ? "u64" : "u32";
  else return sizeof(I) == 8 ? "i64" : "i32";
}

Value integer_schema(std::string_view format, bool is_unsigned);

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct Codec<I> {
  static void write(std::string& out, I v) {
    if constexpr (std::is_signed_v<I>)
      write_i64(out, v);
    else
      write_u64(out, v);
  }
  static bool read(Reader& r, std::uint32_t n, I& v) {
    const Node& node = r.node(n);
    switch (node.kind) {
      case Value::Kind::uint:
        if (node.num.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
          return r.invalid_value(n, int_name<I>());
        v = static_cast<I>(node.num.u);
        return true;
      case Value::Kind::sint:
        if constexpr (std::is_unsigned_v<I>) {
          return r.invalid_value(n, int_name<I>());
        } else {
          if (node.num.i < static_cast<std::int64_t>(std::numeric_limits<I>::min()))
            return r.invalid_value(n, int_name<I>());
          v = static_cast<I>(node.num.i);
          return true;
        }
      default:
        return r.invalid_type(n, int_name<I>());
    }
  }
  static Value schema(SchemaGen&) { return integer_schema(format_name(), std::is_unsigned_v<I>); }
  static std::string_view format_name() {
    constexpr auto nm = int_name<I>();
    if (nm == "u8") return "uint8";
    if (nm == "u16") return "uint16";
    if (nm == "u32") return "uint32";
    if (nm == "u64") return "uint64";
    if (nm == "i8") return "int8";
    if (nm == "i16") return "int16";
    if (nm == "i32") return "int32";
    return "int64";
  }
};

bool read_double(Reader& r, std::uint32_t n, double& v, std::string_view expected);

template <>
struct Codec<double> {
  static void write(std::string& out, double v) { write_f64(out, v); }
  static bool read(Reader& r, std::uint32_t n, double& v) { return read_double(r, n, v, "f64"); }
  static Value schema(SchemaGen&) { return Object{{"type", "number"}, {"format", "double"}}; }
};

template <>
struct Codec<float> {
  static void write(std::string& out, float v) { write_f32(out, v); }
  static bool read(Reader& r, std::uint32_t n, float& v) {
    double d = 0;
    if (!read_double(r, n, d, "f32")) return false;
    v = static_cast<float>(d);
    return true;
  }
  static Value schema(SchemaGen&) { return Object{{"type", "number"}, {"format", "float"}}; }
};

template <>
struct Codec<std::string> {
  static void write(std::string& out, const std::string& v) { write_string(out, v); }
  static bool read(Reader& r, std::uint32_t n, std::string& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::string) return r.invalid_type(n, "a string");
    v.assign(node.text);
    return true;
  }
  static Value schema(SchemaGen&) { return Object{{"type", "string"}}; }
};

template <>
struct Codec<Value> {
  static void write(std::string& out, const Value& v) { write_value(out, v); }
  static bool read(Reader& r, std::uint32_t n, Value& v) {
    v = to_generic(r.doc, n);
    return true;
  }
  static Value schema(SchemaGen&) { return Object{}; }
};

template <>
struct Codec<RawJson> {
  static void write(std::string& out, const RawJson& v) { out += v.text; }
  static bool read(Reader& r, std::uint32_t n, RawJson& v) {
    v.text.clear();
    write_node(v.text, r.doc, n);
    return true;
  }
  static Value schema(SchemaGen&) { return Object{}; }
};

Value nullable(Value schema);

template <class T>
struct Codec<std::optional<T>> {
  static void write(std::string& out, const std::optional<T>& v) {
    if (v)
      Codec<T>::write(out, *v);
    else
      out += "null";
  }
  static bool read(Reader& r, std::uint32_t n, std::optional<T>& v) {
    if (r.node(n).kind == Value::Kind::null) {
      v.reset();
      return true;
    }
    if (!v) v.emplace();
    return Codec<T>::read(r, n, *v);
  }
  static Value schema(SchemaGen& g) { return nullable(Codec<T>::schema(g)); }
};

template <class T>
struct Codec<std::vector<T>> {
  static void write(std::string& out, const std::vector<T>& v) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      Codec<T>::write(out, e);
    }
    out += ']';
  }
  static bool read(Reader& r, std::uint32_t n, std::vector<T>& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::array) return r.invalid_type(n, "a sequence");
    v.clear();
    v.reserve(node.size);
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      v.emplace_back();
      if (!Codec<T>::read(r, c, v.back())) return false;
    }
    return true;
  }
  static Value schema(SchemaGen& g) { return Object{{"type", "array"}, {"items", Codec<T>::schema(g)}}; }
};

// A fixed number of values, written as an array of exactly that length (a
// pair of sizes, for example).
template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static void write(std::string& out, const std::array<T, N>& v) {
    out += '[';
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) out += ',';
      Codec<T>::write(out, v[i]);
    }
    out += ']';
  }
  static bool read(Reader& r, std::uint32_t n, std::array<T, N>& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::array) return r.invalid_type(n, "a tuple of size " + std::to_string(N));
    if (node.size < N) return r.invalid_length(n, node.size, "a tuple of size " + std::to_string(N));
    std::uint32_t c = r.doc.first_child(n);
    for (std::size_t i = 0; i < N; ++i, c = r.doc.next(c))
      if (!Codec<T>::read(r, c, v[i])) return false;
    if (node.size > N) {
      if (r.doc.positioned()) return r.fail(r.node(c).end, "trailing characters");
      return r.invalid_length(n, node.size, "fewer elements in array");
    }
    return true;
  }
  static Value schema(SchemaGen& g) {
    return Object{{"type", "array"}, {"items", Codec<T>::schema(g)}, {"minItems", N}, {"maxItems", N}};
  }
};

template <class T>
struct Codec<std::map<std::string, T>> {
  static void write(std::string& out, const std::map<std::string, T>& v) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out += ',';
      first = false;
      write_string(out, k);
      out += ':';
      Codec<T>::write(out, e);
    }
    out += '}';
  }
  static bool read(Reader& r, std::uint32_t n, std::map<std::string, T>& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::object) return r.invalid_type(n, "a map");
    v.clear();
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      T e{};
      if (!Codec<T>::read(r, c, e)) return false;
      v.insert_or_assign(std::string(r.node(c).key), std::move(e));
    }
    return true;
  }
  static Value schema(SchemaGen& g) {
    return Object{{"type", "object"}, {"additionalProperties", Codec<T>::schema(g)}};
  }
};

// A set, written as an array in its own (ascending) order; repeats in the
// array read as one element.
template <class T>
struct Codec<std::set<T>> {
  static void write(std::string& out, const std::set<T>& v) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      Codec<T>::write(out, e);
    }
    out += ']';
  }
  static bool read(Reader& r, std::uint32_t n, std::set<T>& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::array) return r.invalid_type(n, "a sequence");
    v.clear();
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      T e{};
      if (!Codec<T>::read(r, c, e)) return false;
      v.insert(std::move(e));
    }
    return true;
  }
  static Value schema(SchemaGen& g) {
    return Object{{"type", "array"}, {"items", Codec<T>::schema(g)}, {"uniqueItems", true}};
  }
};

// ---------------------------------------------------------------------------
// Enumerations.

template <EnumType E>
struct Codec<E> {
  static constexpr const auto& d = descriptor<E>;
  static constexpr std::size_t N = std::tuple_size_v<decltype(d.words)>;

  static std::string_view word(E v) {
    auto i = static_cast<std::size_t>(v);
    if (i < N && d.words[i].value == v) return d.words[i].word;
    for (const auto& w : d.words)
      if (w.value == v) return w.word;
    return {};
  }
  static std::optional<E> parse(std::string_view s) {
    for (const auto& w : d.words)
      if (w.word == s) return w.value;
    return std::nullopt;
  }
  static const std::array<std::string_view, N>& words() {
    static const std::array<std::string_view, N> ws = [] {
      std::array<std::string_view, N> a{};
      for (std::size_t i = 0; i < N; ++i) a[i] = d.words[i].word;
      return a;
    }();
    return ws;
  }
  static void write(std::string& out, E v) { write_string(out, word(v)); }
  static bool read(Reader& r, std::uint32_t n, E& v) {
    const Node& node = r.node(n);
    std::uint32_t word_node = n;
    if (node.kind == Value::Kind::object) {
      if (node.size != 1) return r.invalid_value(n, "map with a single key");
      word_node = r.doc.first_child(n);
      if (auto got = parse(r.node(word_node).key)) {
        if (r.node(word_node).kind != Value::Kind::null) return r.invalid_type(word_node, "unit variant");
        v = *got;
        return true;
      }
      return r.fail(r.node(word_node).key_end,
                    unknown_variant(r.node(word_node).key, words().data(), N));
    }
    if (node.kind != Value::Kind::string) return r.invalid_type(n, "variant identifier");
    if (auto got = parse(node.text)) {
      v = *got;
      return true;
    }
    return r.fail_at(n, unknown_variant(node.text, words().data(), N));
  }
  static Value schema(SchemaGen& g);
};

Value enum_schema(std::string_view description, const std::string_view* words, const std::string_view* descriptions,
                  std::size_t n);

// A map keyed by an enumeration: an object whose member names are the words,
// written in the enumeration's order; an unknown word fails as an unknown variant.
template <EnumType E, class T>
struct Codec<std::map<E, T>> {
  static void write(std::string& out, const std::map<E, T>& v) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out += ',';
      first = false;
      write_string(out, Codec<E>::word(k));
      out += ':';
      Codec<T>::write(out, e);
    }
    out += '}';
  }
  static bool read(Reader& r, std::uint32_t n, std::map<E, T>& v) {
    const Node& node = r.node(n);
    if (node.kind != Value::Kind::object) return r.invalid_type(n, "a map");
    v.clear();
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      const std::string_view key = r.node(c).key;
      auto k = Codec<E>::parse(key);
      if (!k) return r.fail(r.node(c).key_end, unknown_variant(key, Codec<E>::words().data(), Codec<E>::N));
      T e{};
      if (!Codec<T>::read(r, c, e)) return false;
      v.insert_or_assign(*k, std::move(e));
    }
    return true;
  }
  static Value schema(SchemaGen& g) {
    Object o{{"type", "object"}};
    Object props;
    for (auto w : Codec<E>::words()) props.emplace_back(std::string(w), Codec<T>::schema(g));
    o.emplace_back("properties", std::move(props));
    o.emplace_back("additionalProperties", false);
    return o;
  }
};

template <EnumType E>
Value Codec<E>::schema(SchemaGen& g) {
  return g.define(d.name, [] {
    std::array<std::string_view, N> descs{};
    for (std::size_t i = 0; i < N; ++i) descs[i] = d.words[i].description;
    return enum_schema(d.description, words().data(), descs.data(), N);
  });
}

// ---------------------------------------------------------------------------
// Records.

template <class M>
constexpr bool member_flattened(const M& m) {
  return (m.rules & flatten) != 0;
}

template <class T>
struct RecordSlots;

template <class M>
constexpr std::size_t slots_of() {
  using Ty = typename M::Type;
  if constexpr (RecordType<Ty>)
    return RecordSlots<Ty>::value;
  else
    return 1;
}

template <RecordType T>
struct RecordSlots<T> {
  static constexpr std::size_t value = [] {
    constexpr const auto& d = descriptor<T>;
    std::size_t total = 0;
    json::apply(
        [&](const auto&... m) {
          ((total += member_flattened(m) ? slots_of<std::remove_cvref_t<decltype(m)>>() : 1), ...);
        },
        d.members);
    return total;
  }();
};

Value record_schema_object(std::string_view description, Object properties, Array required);

template <RecordType T>
struct Codec<T> {
  static constexpr const auto& d = descriptor<T>;
  static constexpr std::size_t N = std::remove_cvref_t<decltype(d.members)>::size;
  static constexpr std::size_t kSlots = RecordSlots<T>::value;
  using Seen = std::bitset<kSlots == 0 ? 1 : kSlots>;

  static constexpr bool has_flatten() {
    return json::apply([](const auto&... m) { return (member_flattened(m) || ... || false); }, d.members);
  }

  static const T& default_value() {
    static const T v{};
    return v;
  }

  template <class M>
  static bool omitted(const M& m, const T& obj) {
    using Ty = typename M::Type;
    const Ty& val = obj.*(m.ptr);
    if constexpr (is_optional<Ty>::value) {
      if (!val.has_value()) return (m.rules & write_null) == 0;
    }
    if (m.rules & skip_default) return val == default_value().*(m.ptr);
    return false;
  }

  // `,"name":` of member I, spelled out at compile time; the comma is skipped
  // for the first member written.
  template <std::size_t I>
  static constexpr auto key_text = [] {
    constexpr std::string_view nm = json::get<I>(d.members).name;
    std::array<char, nm.size() + 4> a{};
    a[0] = ',';
    a[1] = '"';
    for (std::size_t k = 0; k < nm.size(); ++k) a[k + 2] = nm[k];
    a[nm.size() + 2] = '"';
    a[nm.size() + 3] = ':';
    return a;
  }();

  // Writes the members (without braces); `first` tracks the comma.
  static void write_members(std::string& out, const T& obj, bool& first) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (write_member<I>(out, obj, first), ...);
    }(std::make_index_sequence<N>{});
  }
  template <std::size_t I>
  static void write_member(std::string& out, const T& obj, bool& first) {
    constexpr const auto& m = json::get<I>(d.members);
    using Ty = typename std::remove_cvref_t<decltype(m)>::Type;
    if constexpr (RecordType<Ty> && ((m.rules & flatten) != 0)) {
      Codec<Ty>::write_members(out, obj.*(m.ptr), first);
    } else {
      if (omitted(m, obj)) return;
      constexpr const auto& key = key_text<I>;
      if (first)
        out.append(key.data() + 1, key.size() - 1);
      else
        out.append(key.data(), key.size());
      first = false;
      Codec<Ty>::write(out, obj.*(m.ptr));
    }
  }
  static void write(std::string& out, const T& obj) {
    out += '{';
    bool first = true;
    write_members(out, obj, first);
    out += '}';
  }

  // --- reading an object

  // Reads member I from node c. 1: read, -1: failed.
  template <std::size_t I>
  static int read_member(Reader& r, std::uint32_t c, T& obj, Seen& seen, std::size_t base) {
    constexpr const auto& m = json::get<I>(d.members);
    using Ty = typename std::remove_cvref_t<decltype(m)>::Type;
    constexpr std::size_t slot = slot_of<I>();
    if (seen[base + slot]) {
      r.fail(r.node(c).key_end, "duplicate field `" + std::string(m.name) + "`");
      return -1;
    }
    seen[base + slot] = true;
    return Codec<Ty>::read(r, c, obj.*(m.ptr)) ? 1 : -1;
  }

  // Offers a key to the flattened members, in order. 1: read, 0: not theirs, -1: failed.
  template <std::size_t I = 0>
  static int read_flattened(Reader& r, std::string_view key, std::uint32_t c, T& obj, Seen& seen, std::size_t base) {
    if constexpr (I == N) {
      return 0;
    } else {
      constexpr const auto& m = json::get<I>(d.members);
      using Ty = typename std::remove_cvref_t<decltype(m)>::Type;
      if constexpr (RecordType<Ty> && ((m.rules & flatten) != 0)) {
        constexpr std::size_t slot = slot_of<I>();
        typename Codec<Ty>::Seen inner;
        for (std::size_t k = 0; k < Codec<Ty>::kSlots; ++k) inner[k] = seen[base + slot + k];
        int got = Codec<Ty>::read_key(r, key, c, obj.*(m.ptr), inner, 0);
        for (std::size_t k = 0; k < Codec<Ty>::kSlots; ++k) seen[base + slot + k] = inner[k];
        if (got != 0) return got;
      }
      return read_flattened<I + 1>(r, key, c, obj, seen, base);
    }
  }

  using MemberFn = int (*)(Reader&, std::uint32_t, T&, Seen&, std::size_t);
  struct Lookup {
    std::array<std::string_view, N> names{};
    std::array<std::string_view, N> aliases{};
    std::array<MemberFn, N> fns{};
  };
  static const Lookup& lookup() {
    static const Lookup table = [] {
      Lookup l;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((l.names[I] = member_flattened(json::get<I>(d.members)) ? std::string_view() : json::get<I>(d.members).name,
          l.aliases[I] = member_flattened(json::get<I>(d.members)) ? std::string_view() : json::get<I>(d.members).alias,
          l.fns[I] = &read_member<I>),
         ...);
      }(std::make_index_sequence<N>{});
      return l;
    }();
    return table;
  }

  // Looks a member name up and reads its value. 1: read, 0: not a member, -1:
  // failed. `hint` is where the search starts: members usually come in
  // declaration order, so the one after the last found is tried first.
  static int read_key(Reader& r, std::string_view key, std::uint32_t c, T& obj, Seen& seen, std::size_t base,
                      std::size_t* hint = nullptr) {
    if constexpr (N > 0) {
      const Lookup& l = lookup();
      const std::size_t start = hint && *hint < N ? *hint : 0;
      for (std::size_t k = 0; k < N; ++k) {
        std::size_t i = start + k;
        if (i >= N) i -= N;
        if (!key.empty() && (l.names[i] == key || l.aliases[i] == key)) {
          if (hint) *hint = i + 1;
          return l.fns[i](r, c, obj, seen, base);
        }
      }
      if constexpr (has_flatten()) return read_flattened(r, key, c, obj, seen, base);
    }
    return 0;
  }

  template <std::size_t I>
  static constexpr std::size_t slot_of() {
    std::size_t s = 0;
    [&]<std::size_t... J>(std::index_sequence<J...>) {
      ((s += member_flattened(json::get<J>(d.members))
                 ? slots_of<std::remove_cvref_t<decltype(json::get<J>(d.members))>>()
                 : 1),
       ...);
    }(std::make_index_sequence<I>{});
    return s;
  }

  // After all members: the first missing required member fails.
  template <std::size_t I = 0>
  static bool finish(Reader& r, std::uint32_t at, T& obj, const Seen& seen, std::size_t base) {
    if constexpr (I == N) {
      return true;
    } else {
      constexpr const auto& m = json::get<I>(d.members);
      using Ty = typename std::remove_cvref_t<decltype(m)>::Type;
      constexpr std::size_t slot = slot_of<I>();
      if constexpr (RecordType<Ty> && ((m.rules & flatten) != 0)) {
        typename Codec<Ty>::Seen inner;
        for (std::size_t k = 0; k < Codec<Ty>::kSlots; ++k) inner[k] = seen[base + slot + k];
        if (!Codec<Ty>::finish(r, at, obj.*(m.ptr), inner, 0)) return false;
      } else if (!seen[base + slot] && !is_optional<Ty>::value && (m.rules & defaulted) == 0) {
        return r.fail(at, "missing field `" + std::string(m.name) + "`");
      }
      return finish<I + 1>(r, at, obj, seen, base);
    }
  }

  static const std::vector<std::string_view>& field_names() {
    static const std::vector<std::string_view> names = [] {
      std::vector<std::string_view> v;
      json::apply([&](const auto&... m) { (v.push_back(m.name), ...); }, d.members);
      return v;
    }();
    return names;
  }

  // Reads the members of an object node, skipping the member named `skip_key`.
  static bool read_object(Reader& r, std::uint32_t n, T& obj, std::string_view skip_key = {}) {
    const Node& node = r.node(n);
    Seen seen;
    std::size_t hint = 0;
    std::uint32_t c = r.doc.first_child(n);
    for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
      const std::string_view key = r.node(c).key;
      if (!skip_key.empty() && key == skip_key) continue;
      int got = read_key(r, key, c, obj, seen, 0, &hint);
      if (got < 0) return false;
      if (got == 0 && d.deny_unknown)
        return r.fail(r.node(c).key_end, unknown_field(key, field_names().data(), field_names().size()));
    }
    return finish(r, node.end, obj, seen, 0);
  }

  static std::string length_text(std::string_view prefix) {
    std::string s(prefix);
    if (!s.ends_with("::")) s += ' ';  // a variant's prefix ends in "Union::"
    s += d.name;
    s += " with ";
    s += std::to_string(N);
    s += N == 1 ? " element" : " elements";
    return s;
  }

  // Reads members by position from the elements of an array node, from `start`.
  template <std::size_t I = 0>
  static bool read_positional(Reader& r, std::uint32_t n, std::uint32_t c, std::uint32_t remaining, std::uint32_t len,
                              T& obj, std::string_view prefix) {
    if constexpr (I == N) {
      if (remaining > 0) {
        if (r.doc.positioned()) return r.fail(r.node(c).end, "trailing characters");
        return r.invalid_length(n, len, "fewer elements in array");
      }
      return true;
    } else {
      constexpr const auto& m = json::get<I>(d.members);
      using Ty = typename std::remove_cvref_t<decltype(m)>::Type;
      if (remaining == 0) {
        if (is_optional<Ty>::value || (m.rules & defaulted) != 0)
          return read_positional<I + 1>(r, n, c, remaining, len, obj, prefix);
        return r.invalid_length(n, len - 0, length_text(prefix));
      }
      if (!Codec<Ty>::read(r, c, obj.*(m.ptr))) return false;
      return read_positional<I + 1>(r, n, r.doc.next(c), remaining - 1, len, obj, prefix);
    }
  }

  static bool read(Reader& r, std::uint32_t n, T& obj, std::string_view prefix = "struct") {
    // A record that names a stored form is read through it (older forms
    // included) and converted; it is still written in its own form.
    if constexpr (requires { typename T::json_stored_form; }) {
      typename T::json_stored_form stored{};
      if (!Codec<typename T::json_stored_form>::read(r, n, stored)) return false;
      obj = T::from(std::move(stored));
      return true;
    }
    const Node& node = r.node(n);
    if (node.kind == Value::Kind::object) return read_object(r, n, obj);
    if (node.kind == Value::Kind::array && d.accept_array && !has_flatten()) {
      if constexpr (N == 0) {
        if (node.size != 0) return r.invalid_length(n, node.size, "fewer elements in array");
        return true;
      } else {
        return read_positional(r, n, r.doc.first_child(n), node.size, node.size, obj, prefix);
      }
    }
    return r.invalid_type(n, std::string(prefix) + " " + std::string(d.name));
  }

  static void schema_members(SchemaGen& g, Object& props, Array& required) {
    json::apply([&](const auto&... m) { (schema_member(g, m, props, required), ...); }, d.members);
  }
  template <class M>
  static void schema_member(SchemaGen& g, const M& m, Object& props, Array& required) {
    using Ty = typename M::Type;
    if constexpr (RecordType<Ty>) {
      if (m.rules & flatten) {
        Codec<Ty>::schema_members(g, props, required);
        return;
      }
    }
    Value s = m.schema_fn ? m.schema_fn() : Codec<Ty>::schema(g);
    if (!m.description.empty()) {
      if (s.find("$ref")) s = Object{{"allOf", Array{s}}};
      s.set("description", m.description);
    }
    // A member left out when it holds its default shows no default (it is never
    // written with it), as schema generators for serde-style types do.
    if ((m.rules & defaulted) && (m.rules & skip_default) == 0 && !is_optional<Ty>::value) {
      std::string text;
      Codec<Ty>::write(text, default_value().*(m.ptr));
      s.set("default", default_json(text));
    }
    if (!is_optional<Ty>::value && (m.rules & defaulted) == 0) required.emplace_back(m.name);
    props.emplace_back(std::string(m.name), std::move(s));
  }
  static Value default_json(const std::string& text);
  static Value schema_body(SchemaGen& g) {
    Object props;
    Array required;
    schema_members(g, props, required);
    return record_schema_object(d.description, std::move(props), std::move(required));
  }
  static Value schema(SchemaGen& g) {
    return g.define(d.name, [&] { return schema_body(g); });
  }
};

Value parse_default(const std::string& text);

template <RecordType T>
Value Codec<T>::default_json(const std::string& text) {
  return parse_default(text);
}

// ---------------------------------------------------------------------------
// Tagged unions (internally tagged: the tag is a member of the object).

std::string variant_index_expected(std::size_t n);

template <UnionType U>
struct Codec<U> {
  static constexpr const auto& d = descriptor<U>;
  using Variant = typename U::Variant;
  static constexpr std::size_t N = std::variant_size_v<Variant>;

  static void write(std::string& out, const U& u) {
    const Variant& v = u;
    out += '{';
    write_string(out, d.tag);
    out += ':';
    write_string(out, d.words[v.index()]);
    std::visit(
        [&](const auto& alt) {
          bool first = false;
          Codec<std::remove_cvref_t<decltype(alt)>>::write_members(out, alt, first);
        },
        v);
    out += '}';
  }

  template <std::size_t I>
  static bool read_alt(Reader& r, std::uint32_t n, U& u, bool positional, std::uint32_t c) {
    using Alt = std::variant_alternative_t<I, Variant>;
    Variant& v = u;
    Alt& alt = v.template emplace<I>();
    if (!positional) return Codec<Alt>::read_object(r, n, alt, d.tag);
    const std::uint32_t len = r.node(n).size;
    return Codec<Alt>::read_positional(r, n, c, len - 1, len - 1, alt, variant_prefix());
  }
  static std::string variant_prefix() { return "struct variant " + std::string(d.name) + "::"; }

  static bool dispatch(Reader& r, std::uint32_t n, U& u, std::size_t index, bool positional, std::uint32_t c) {
    using Fn = bool (*)(Reader&, std::uint32_t, U&, bool, std::uint32_t);
    static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<Fn, N>{&read_alt<I>...};
    }(std::make_index_sequence<N>{});
    return table[index](r, n, u, positional, c);
  }

  static std::optional<std::size_t> index_of(std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
      if (d.words[i] == word) return i;
    return std::nullopt;
  }

  // Reads a tag node into a kind index.
  static bool read_tag(Reader& r, std::uint32_t t, std::size_t& index) {
    const Node& tn = r.node(t);
    if (tn.kind == Value::Kind::string) {
      auto i = index_of(tn.text);
      if (!i) return r.fail_at(t, unknown_variant(tn.text, d.words.data(), N));
      index = *i;
      return true;
    }
    if (tn.kind == Value::Kind::uint) {
      if (tn.num.u >= N) return r.invalid_value(t, variant_index_expected(N));
      index = static_cast<std::size_t>(tn.num.u);
      return true;
    }
    return r.invalid_type(t, "variant identifier");
  }

  static bool read(Reader& r, std::uint32_t n, U& u) {
    const Node& node = r.node(n);
    const bool outer = r.pinned_end == kNoPos;
    if (node.kind == Value::Kind::object) {
      std::uint32_t tag = kNoPos;
      std::uint32_t c = r.doc.first_child(n);
      for (std::uint32_t i = 0; i < node.size; ++i, c = r.doc.next(c)) {
        if (r.node(c).key == d.tag) {
          if (tag != kNoPos) return r.fail(node.end, "duplicate field `" + std::string(d.tag) + "`");
          tag = c;
        }
      }
      if (tag == kNoPos) return r.fail(node.end, "missing field `" + std::string(d.tag) + "`");
      std::size_t index = 0;
      if (!read_tag(r, tag, index)) return false;
      if (outer) r.pinned_end = node.end;
      bool ok = dispatch(r, n, u, index, false, 0);
      if (outer) r.pinned_end = kNoPos;
      return ok;
    }
    if (node.kind == Value::Kind::array) {
      if (node.size == 0) return r.fail(node.end, "missing field `" + std::string(d.tag) + "`");
      std::uint32_t t = r.doc.first_child(n);
      std::size_t index = 0;
      if (!read_tag(r, t, index)) return false;
      if (outer) r.pinned_end = node.end;
      bool ok = dispatch(r, n, u, index, true, r.doc.next(t));
      if (outer) r.pinned_end = kNoPos;
      return ok;
    }
    return r.invalid_type(n, "internally tagged enum " + std::string(d.name));
  }

  static Value schema(SchemaGen& g) {
    return g.define(d.name, [&] {
      Array alts;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        (alts.push_back(alt_schema<I>(g)), ...);
      }(std::make_index_sequence<N>{});
      Object o;
      if (!d.description.empty()) o.emplace_back("description", d.description);
      o.emplace_back("oneOf", std::move(alts));
      return Value(std::move(o));
    });
  }
  template <std::size_t I>
  static Value alt_schema(SchemaGen& g) {
    using Alt = std::variant_alternative_t<I, Variant>;
    Object props;
    Array required;
    props.emplace_back(std::string(d.tag), Object{{"type", "string"}, {"enum", Array{Value(d.words[I])}}});
    required.emplace_back(d.tag);
    Codec<Alt>::schema_members(g, props, required);
    return record_schema_object(descriptor<Alt>.description, std::move(props), std::move(required));
  }
};

// ---------------------------------------------------------------------------
// Entry points.

// Compact JSON text.
template <class T>
std::string to_string(const T& v) {
  std::string out;
  Codec<T>::write(out, v);
  return out;
}

// The same text indented for people: two spaces per level, a space after
// each colon, empty objects and arrays kept as {} and [].
std::string indent(std::string_view compact);

// Indented JSON text, with the members and values of the compact form.
template <class T>
std::string to_pretty_string(const T& v) {
  return indent(to_string(v));
}

template <class T>
void write(std::string& out, const T& v) {
  Codec<T>::write(out, v);
}

// Parses JSON text; a member given twice in an object is an error.
template <class T>
std::expected<T, Error> from_string(std::string_view text) {
  auto doc = Document::parse(text);
  if (!doc) return std::unexpected(std::move(doc.error()));
  Reader r(*doc);
  T out{};
  if (!Codec<T>::read(r, 0, out)) return std::unexpected(std::move(*r.error));
  return out;
}

// Reads an already parsed value; errors carry no position.
template <class T>
std::expected<T, Error> from_value(const Value& v) {
  Document doc = Document::of(v);
  Reader r(doc);
  T out{};
  if (!Codec<T>::read(r, 0, out)) return std::unexpected(std::move(*r.error));
  return out;
}

// Parses JSON text into a generic value. Duplicate members collapse to the
// last one (as a request's parsed value does); `sorted` orders members by name.
std::expected<Value, Error> parse(std::string_view text, bool sorted = false);
// Orders every object's members by name, recursively.
void sort_members(Value& v);

// The generic value of a typed value: members ordered by name.
template <class T>
Value to_value(const T& v) {
  auto parsed = parse(to_string(v), true);
  return parsed ? std::move(*parsed) : Value{};
}

// JSON Schema of a type, with the definitions of the named types it uses.
template <class T>
Value schema() {
  SchemaGen g;
  Value body = Codec<T>::schema(g);
  Object root;
  root.emplace_back("$schema", "http://json-schema.org/draft-07/schema#");
  if (const Value* ref = body.find("$ref")) {
    std::string_view name = std::string_view(ref->as_string()).substr(std::string_view("#/definitions/").size());
    root.emplace_back("title", name);
    for (auto it = g.definitions.begin(); it != g.definitions.end(); ++it) {
      if (it->first == name) {
        for (auto& kv : it->second.as_object()) root.push_back(kv);
        g.definitions.erase(it);
        break;
      }
    }
  } else if (body.is_object()) {
    for (auto& kv : body.as_object()) root.push_back(kv);
  }
  if (!g.definitions.empty()) root.emplace_back("definitions", std::move(g.definitions));
  return Value(std::move(root));
}

}  // namespace tesmir_core::encoding::json
