#include "core/domain/formula.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/encoding/utf8.hpp"

namespace tesmir_core::domain::formula {

namespace utf8 = tesmir_core::encoding::utf8;

namespace {

constexpr std::array<std::string_view, 10> kFunctionNames = {"abs",   "min",  "max",  "avg",   "round",
                                                               "floor", "ceil", "sqrt", "clamp", "if"};

constexpr std::array<std::string_view, 10> kArityMessages = {
    "abs takes one value, such as abs(speed.climb_mps).",
    "min takes one or more values.",
    "max takes one or more values.",
    "avg takes one or more values.",
    "round takes a value and, if you like, a number of decimals, such as round(battery.voltage_v, 1).",
    "floor takes one value.",
    "ceil takes one value.",
    "sqrt takes one value.",
    "clamp takes a value, a lowest and a highest, such as clamp(x, 0, 100).",
    "if takes a test, a value when it is true and one when it is false, such as if(speed.ground_mps > 1, 1, 0).",
};

bool arity_fits(Function f, std::size_t n) {
  switch (f) {
    case Function::Min:
    case Function::Max:
    case Function::Avg: return n >= 1;
    case Function::Round: return n == 1 || n == 2;
    case Function::Clamp:
    case Function::If: return n == 3;
    default: return n == 1;
  }
}

std::optional<Function> function_of(std::string_view name) {
  for (std::size_t i = 0; i < kFunctionNames.size(); ++i)
    if (kFunctionNames[i] == name) return static_cast<Function>(i);
  return std::nullopt;
}

FormulaError error_at(std::uint32_t at, std::string message) { return FormulaError{at, std::move(message)}; }

// ---------------------------------------------------------------------------
// Tokens.

struct Open {
  bool operator==(const Open&) const = default;
};
struct Close {
  bool operator==(const Close&) const = default;
};
struct Comma {
  bool operator==(const Comma&) const = default;
};
struct Name {
  std::string text;
};
struct Quoted {
  std::string text;
};

using Token = std::variant<double, Name, Quoted, Op, Open, Close, Comma>;

struct Positioned {
  Positioned(Token t, std::uint32_t a) : token(std::move(t)), at(a) {}
  Token token;
  std::uint32_t at = 0;
};

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text as characters with the byte offset of each.
struct Chars {
  std::vector<char32_t> c;
  std::vector<std::size_t> offset;  // one more than c: the end offset last
  char32_t at(std::size_t i) const { return i < c.size() ? c[i] : 0; }
};

Chars decode(std::string_view text) {
  Chars out;
  std::size_t at = 0;
  while (at < text.size()) {
    out.offset.push_back(at);
    out.c.push_back(utf8::next(text, at));
  }
  out.offset.push_back(text.size());
  return out;
}

std::optional<double> read_number(const std::string& s) {
  double v = 0;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ptr != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) return std::strtod(s.c_str(), nullptr);  // infinity or zero
  if (ec != std::errc()) return std::nullopt;
  return v;
}

// g++ 12 wrongly thinks the strings of a token variant may be read uninitialised.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::expected<std::vector<Positioned>, FormulaError> tokenize(std::string_view text, const Chars& ch) {
  std::vector<Positioned> out;
  const std::size_t n = ch.c.size();
  std::size_t i = 0;
  while (i < n) {
    const char32_t c = ch.c[i];
    const auto pos = static_cast<std::uint32_t>(i + 1);
    if (utf8::is_space(c)) {
      ++i;
      continue;
    }
    if (is_digit(c) || (c == '.' && is_digit(ch.at(i + 1)))) {
      std::size_t j = i;
      while (j < n && (is_digit(ch.c[j]) || ch.c[j] == '.')) ++j;
      if (j < n && (ch.c[j] == 'e' || ch.c[j] == 'E')) {
        std::size_t k = j + 1;
        if (ch.at(k) == '+' || ch.at(k) == '-') ++k;
        if (k < n && is_digit(ch.c[k])) {
          while (k < n && is_digit(ch.c[k])) ++k;
          j = k;
        }
      }
      std::string gathered(text.substr(ch.offset[i], ch.offset[j] - ch.offset[i]));
      auto v = read_number(gathered);
      if (!v) return std::unexpected(error_at(pos, fmt::format("\u201c{}\u201d is not a number.", gathered)));
      out.emplace_back(Token(*v), pos);
      i = j;
      continue;
    }
    if (is_ascii_letter(c) || c == '_') {
      std::size_t j = i;
      while (j < n && (is_ascii_letter(ch.c[j]) || is_digit(ch.c[j]) || ch.c[j] == '.' || ch.c[j] == '_')) ++j;
      out.emplace_back(Name{std::string(text.substr(ch.offset[i], ch.offset[j] - ch.offset[i]))}, pos);
      i = j;
      continue;
    }
    if (c == '"' || c == '\'') {
      std::size_t j = i + 1;
      while (j < n && ch.c[j] != c) ++j;
      if (j >= n)
        return std::unexpected(error_at(
            pos, fmt::format("The text started at character {} has no closing {}.", pos, static_cast<char>(c))));
      out.emplace_back(Quoted{std::string(text.substr(ch.offset[i + 1], ch.offset[j] - ch.offset[i + 1]))}, pos);
      i = j + 1;
      continue;
    }
    if (c == '(' || c == ')' || c == ',') {
      if (c == '(') out.emplace_back(Open{}, pos);
      else if (c == ')') out.emplace_back(Close{}, pos);
      else out.emplace_back(Comma{}, pos);
      ++i;
      continue;
    }
    std::optional<Op> op;
    std::size_t width = 1;
    const bool eq_follows = ch.at(i + 1) == '=';
    switch (c) {
      case '+': op = Op::Add; break;
      case '-':
      case U'\u2212': op = Op::Sub; break;
      case '*':
      case U'\u00D7': op = Op::Mul; break;
      case '/':
      case U'\u00F7': op = Op::Div; break;
      case '%': op = Op::Rem; break;
      case '^': op = Op::Pow; break;
      case '<': op = eq_follows ? Op::Le : Op::Lt; break;
      case '>': op = eq_follows ? Op::Ge : Op::Gt; break;
      case '=':
        if (!eq_follows)
          return std::unexpected(
              error_at(pos, fmt::format("Compare with == at character {}, such as gps.fix_type == 3.", pos)));
        op = Op::Eq;
        break;
      case '!':
        if (eq_follows) op = Op::Ne;
        break;
      default: break;
    }
    if (!op) {
      std::string shown;
      utf8::append(shown, c);
      return std::unexpected(
          error_at(pos, fmt::format("\u201c{}\u201d at character {} is not part of a formula.", shown, pos)));
    }
    if (*op == Op::Le || *op == Op::Ge || *op == Op::Eq || *op == Op::Ne) width = 2;
    out.emplace_back(*op, pos);
    i += width;
  }
  return out;
}
#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------
// Parser.

bool is_comparison(Op op) { return op >= Op::Lt; }

class Parser {
 public:
  Parser(std::vector<Positioned> tokens, std::uint32_t end) : tokens_(std::move(tokens)), end_(end) {}

  using Result = std::expected<Expr, FormulaError>;

  Result comparison() {
    auto left = additive();
    if (!left) return left;
    while (auto op = peek_op([](Op o) { return is_comparison(o); })) {
      ++next_;
      auto right = additive();
      if (!right) return right;
      left = Binary{*op, std::move(*left), std::move(*right)};
    }
    return left;
  }

  Result additive() {
    auto left = multiplicative();
    if (!left) return left;
    while (auto op = peek_op([](Op o) { return o == Op::Add || o == Op::Sub; })) {
      ++next_;
      auto right = multiplicative();
      if (!right) return right;
      left = Binary{*op, std::move(*left), std::move(*right)};
    }
    return left;
  }

  Result multiplicative() {
    auto left = unary();
    if (!left) return left;
    while (auto op = peek_op([](Op o) { return o == Op::Mul || o == Op::Div || o == Op::Rem; })) {
      ++next_;
      auto right = unary();
      if (!right) return right;
      left = Binary{*op, std::move(*left), std::move(*right)};
    }
    return left;
  }

  Result unary() {
    const Positioned* t = take();
    if (!t) return fail(end_, "The formula ends where a number, an item or a bracket should be.");
    const std::uint32_t at = t->at;
    if (const Op* op = std::get_if<Op>(&t->token)) {
      if (*op == Op::Sub || *op == Op::Add) {
        if (auto e = enter(); !e) return std::unexpected(e.error());
        auto operand = unary();
        --depth_;
        if (!operand) return operand;
        if (*op == Op::Add) return operand;
        return Negation{std::move(*operand)};
      }
      return fail(at, fmt::format("A number, an item or a bracket should come at character {}.", at));
    }
    if (std::holds_alternative<Close>(t->token) || std::holds_alternative<Comma>(t->token))
      return fail(at, fmt::format("A number, an item or a bracket should come at character {}.", at));
    if (std::holds_alternative<Quoted>(t->token))
      return fail(at, fmt::format("Text in quotes at character {} goes only in param(), such as "
                                  "param(\"BATT_CAPACITY\").",
                                  at));
    Result primary;
    if (const double* v = std::get_if<double>(&t->token)) {
      primary = Number{*v};
    } else if (std::holds_alternative<Open>(t->token)) {
      if (auto e = enter(); !e) return std::unexpected(e.error());
      primary = comparison();
      if (primary) {
        if (auto c = close(at); !c) primary = std::unexpected(c.error());
      }
      --depth_;
    } else {
      primary = named(std::get<Name>(t->token).text, at);
    }
    if (!primary) return primary;
    return power(std::move(*primary));
  }

  // The exponent of a power, when one follows.
  Result power(Expr base) {
    if (!peek_op([](Op o) { return o == Op::Pow; })) return base;
    ++next_;
    if (auto e = enter(); !e) return std::unexpected(e.error());
    auto exponent = unary();
    --depth_;
    if (!exponent) return exponent;
    return Binary{Op::Pow, std::move(base), std::move(*exponent)};
  }

  // A name in operand place: param(), a call, or a telemetry item.
  Result named(const std::string& name, std::uint32_t at) {
    if (name == "param") {
      const Positioned* open = take();
      const Positioned* quoted = open && std::holds_alternative<Open>(open->token) ? take() : nullptr;
      if (!quoted || !std::holds_alternative<Quoted>(quoted->token))
        return fail(at, "param takes a parameter's name in quotes, such as param(\"BATT_CAPACITY\").");
      const Positioned* closing = take();
      if (!closing || !std::holds_alternative<Close>(closing->token))
        return fail(at, fmt::format("The bracket at character {} is not closed.", at));
      const std::string& p = std::get<Quoted>(quoted->token).text;
      if (!param_name_ok(p))
        return fail(at, fmt::format("\u201c{}\u201d is not a parameter's name. Names are up to {} capital letters, "
                                    "digits and _, such as BATT_CAPACITY.",
                                    p, kMaxParamChars));
      return Param{p};
    }
    const bool bracket = next_ < tokens_.size() && std::holds_alternative<Open>(tokens_[next_].token);
    if (auto f = function_of(name)) {
      if (!bracket) return fail(at, fmt::format("{0} needs its values in brackets, such as {0}(x).", name));
      ++next_;
      if (auto e = enter(); !e) return std::unexpected(e.error());
      Call call{*f, {}};
      if (!(next_ < tokens_.size() && std::holds_alternative<Close>(tokens_[next_].token))) {
        for (;;) {
          auto arg = comparison();
          if (!arg) {
            --depth_;
            return arg;
          }
          call.args.push_back(std::move(*arg));
          if (next_ < tokens_.size() && std::holds_alternative<Comma>(tokens_[next_].token)) {
            ++next_;
            continue;
          }
          break;
        }
      }
      auto c = close(at);
      --depth_;
      if (!c) return std::unexpected(c.error());
      if (!arity_fits(*f, call.args.size()))
        return fail(at, std::string(kArityMessages[static_cast<std::size_t>(*f)]));
      return call;
    }
    if (bracket)
      return fail(at, fmt::format("There is no function called \u201c{}\u201d. The functions are abs, min, max, avg, "
                                  "round, floor, ceil, sqrt, clamp, if and param.",
                                  name));
    auto checked = item(name, at);
    if (!checked) return std::unexpected(checked.error());
    return Item{std::move(*checked)};
  }

  // Consumes the next token: a closing bracket, or the unclosed-bracket error
  // naming `at`.
  std::expected<void, FormulaError> close(std::uint32_t at) {
    const Positioned* t = take();
    if (t && std::holds_alternative<Close>(t->token)) return {};
    return std::unexpected(error_at(at, fmt::format("The bracket at character {} is not closed.", at)));
  }

  static bool param_name_ok(std::string_view p) {
    if (p.empty() || p.size() > kMaxParamChars) return false;
    for (char c : p)
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
  }

  const Positioned* take() { return next_ < tokens_.size() ? &tokens_[next_++] : nullptr; }
  const Positioned* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
  std::size_t left_over() const { return tokens_.size() - next_; }

 private:
  template <class Pred>
  std::optional<Op> peek_op(Pred pred) const {
    if (next_ >= tokens_.size()) return std::nullopt;
    const Op* op = std::get_if<Op>(&tokens_[next_].token);
    if (op && pred(*op)) return *op;
    return std::nullopt;
  }

  // Enters one nesting level, just after the token that opens it.
  std::expected<void, FormulaError> enter() {
    if (depth_ + 1 > kMaxDepth) {
      const std::uint32_t at = next_ < tokens_.size() ? tokens_[next_].at : end_;
      return std::unexpected(error_at(at, "This formula nests too deeply."));
    }
    ++depth_;
    return {};
  }

  static Result fail(std::uint32_t at, std::string message) { return std::unexpected(error_at(at, std::move(message))); }

  std::vector<Positioned> tokens_;
  std::size_t next_ = 0;
  std::uint32_t depth_ = 0;
  std::uint32_t end_ = 0;
};

bool finite(double v) { return std::isfinite(v); }

std::optional<double> checked(double v) { return finite(v) ? std::optional(v) : std::nullopt; }

}  // namespace

std::string_view function_name(Function f) { return kFunctionNames[static_cast<std::size_t>(f)]; }

std::expected<std::string, FormulaError> item(std::string_view name, std::uint32_t at) {
  const auto is_param_char = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; };
  bool all_param = !name.empty();
  for (char c : name) all_param = all_param && is_param_char(c);
  if (all_param)
    return std::unexpected(
        error_at(at, fmt::format("\u201c{0}\u201d looks like a parameter. Read it as param(\"{0}\").", name)));
  bool ok = name.find('.') != std::string_view::npos;
  std::size_t part = 0;
  for (std::size_t i = 0; ok && i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '.') {
      ok = part > 0;
      part = 0;
      continue;
    }
    const char c = name[i];
    ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    ++part;
  }
  if (!ok)
    return std::unexpected(error_at(at, fmt::format("\u201c{}\u201d is not a telemetry item. Items are named in "
                                                    "lowercase with a dot, such as battery.voltage_v.",
                                                    name)));
  if (name.starts_with("custom."))
    return std::unexpected(error_at(at, fmt::format("A formula reads what the vehicle sends and what Tesmir works "
                                                    "out, not another calculated value such as {}.",
                                                    name)));
  return std::string(name);
}

std::expected<Formula, FormulaError> Formula::parse(std::string_view text) {
  if (utf8::trim(text).empty())
    return std::unexpected(FormulaError{std::nullopt, "Write a formula, such as battery.voltage_v * battery.current_a."});
  const Chars ch = decode(text);
  const std::size_t count = ch.c.size();
  if (count > kMaxChars)
    return std::unexpected(FormulaError{
        std::nullopt, fmt::format("A formula is at most {} characters, and this is {}. Tesmir works a formula out step "
                                  "inside step, and a longer one could run it out of room.",
                                  kMaxChars, count)});
  auto tokens = tokenize(text, ch);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  Parser parser(std::move(*tokens), static_cast<std::uint32_t>(count + 1));
  auto expr = parser.comparison();
  if (!expr) return std::unexpected(std::move(expr.error()));
  if (const auto* t = parser.peek()) {
    if (std::holds_alternative<Close>(t->token))
      return std::unexpected(error_at(t->at, fmt::format("The bracket at character {} closes nothing.", t->at)));
    return std::unexpected(
        error_at(t->at, fmt::format("Something is missing before character {}, such as an operator.", t->at)));
  }
  Formula f;
  f.expr = std::move(*expr);
  names(f.expr, f.items, f.params);
  if (f.items.empty())
    return std::unexpected(
        FormulaError{std::nullopt, "A formula reads at least one telemetry item, such as battery.voltage_v."});
  return f;
}

void names(const Expr& expr, std::vector<std::string>& items, std::vector<std::string>& params) {
  const auto add = [](std::vector<std::string>& list, const std::string& name) {
    for (const auto& n : list)
      if (n == name) return;
    list.push_back(name);
  };
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Item>) {
          add(items, e.name);
        } else if constexpr (std::is_same_v<E, Param>) {
          add(params, e.name);
        } else if constexpr (std::is_same_v<E, Negation>) {
          names(*e.operand, items, params);
        } else if constexpr (std::is_same_v<E, Binary>) {
          names(*e.left, items, params);
          names(*e.right, items, params);
        } else if constexpr (std::is_same_v<E, Call>) {
          for (const auto& a : e.args) names(a, items, params);
        }
      },
      static_cast<const Expr::Variant&>(expr));
}

namespace {

std::optional<double> binary(Op op, double l, double r) {
  switch (op) {
    case Op::Add: return checked(l + r);
    case Op::Sub: return checked(l - r);
    case Op::Mul: return checked(l * r);
    case Op::Div: return r == 0 ? std::nullopt : checked(l / r);
    case Op::Rem: return r == 0 ? std::nullopt : checked(std::fmod(l, r));
    case Op::Pow: return checked(std::pow(l, r));
    case Op::Lt: return l < r ? 1.0 : 0.0;
    case Op::Le: return l <= r ? 1.0 : 0.0;
    case Op::Gt: return l > r ? 1.0 : 0.0;
    case Op::Ge: return l >= r ? 1.0 : 0.0;
    case Op::Eq: return l == r ? 1.0 : 0.0;
    case Op::Ne: return l != r ? 1.0 : 0.0;
  }
  return std::nullopt;
}

std::optional<double> call(const Call& c, const Lookup& item_value, const Lookup& param_value) {
  if (c.function == Function::If) {
    if (c.args.size() != 3) return std::nullopt;
    auto test = evaluate(c.args[0], item_value, param_value);
    if (!test) return std::nullopt;
    return evaluate(c.args[*test != 0 ? 1 : 2], item_value, param_value);
  }
  // Formulas hold at most a few hundred characters, so a call has few arguments.
  std::vector<double> v;
  v.reserve(c.args.size());
  for (const auto& a : c.args) {
    auto x = evaluate(a, item_value, param_value);
    if (!x) return std::nullopt;
    v.push_back(*x);
  }
  if (v.empty() || !arity_fits(c.function, v.size())) return std::nullopt;
  switch (c.function) {
    case Function::Abs: return std::fabs(v[0]);
    case Function::Min: {
      double m = v[0];
      for (double x : v) m = x < m ? x : m;
      return m;
    }
    case Function::Max: {
      double m = v[0];
      for (double x : v) m = x > m ? x : m;
      return m;
    }
    case Function::Avg: {
      double sum = 0;
      for (double x : v) sum += x;
      return checked(sum / static_cast<double>(v.size()));
    }
    case Function::Round: {
      static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
      const double d = v.size() == 2 ? v[1] : 0;
      for (int i = 0; i <= 6; ++i) {
        if (d == i) return checked(std::round(v[0] * kScale[i]) / kScale[i]);
      }
      return std::nullopt;
    }
    case Function::Floor: return std::floor(v[0]);
    case Function::Ceil: return std::ceil(v[0]);
    case Function::Sqrt: return v[0] < 0 ? std::nullopt : checked(std::sqrt(v[0]));
    case Function::Clamp: {
      const double x = v[0], lo = v[1], hi = v[2];
      if (lo > hi) return std::nullopt;
      return x < lo ? lo : x > hi ? hi : x;
    }
    case Function::If: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> evaluate(const Expr& expr, const Lookup& item_value, const Lookup& param_value) {
  return std::visit(
      [&](const auto& e) -> std::optional<double> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, Number>) {
          return checked(e.value);
        } else if constexpr (std::is_same_v<E, Item>) {
          auto v = item_value ? item_value(e.name) : std::nullopt;
          return v ? checked(*v) : std::nullopt;
        } else if constexpr (std::is_same_v<E, Param>) {
          auto v = param_value ? param_value(e.name) : std::nullopt;
          return v ? checked(*v) : std::nullopt;
        } else if constexpr (std::is_same_v<E, Negation>) {
          auto v = evaluate(*e.operand, item_value, param_value);
          return v ? std::optional(-*v) : std::nullopt;
        } else if constexpr (std::is_same_v<E, Binary>) {
          auto l = evaluate(*e.left, item_value, param_value);
          if (!l) return std::nullopt;
          auto r = evaluate(*e.right, item_value, param_value);
          if (!r) return std::nullopt;
          return binary(e.op, *l, *r);
        } else {
          return call(e, item_value, param_value);
        }
      },
      static_cast<const Expr::Variant&>(expr));
}

}  // namespace tesmir_core::domain::formula
