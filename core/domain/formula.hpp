#pragma once
// The formula language of calculated telemetry values: a short arithmetic
// expression over the telemetry items a vehicle sends, its parameters (read
// with param("NAME")) and number literals. Parsing gives a tree with the
// names it reads, or one sentence for the operator; evaluation over one
// vehicle's values gives a number or nothing.
//
// Parsing is one pass over the characters and one recursive descent over the
// tokens; the length limit and the nesting limit bound both recursions.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tesmir_core::domain::formula {

// The longest formula, in characters.
inline constexpr std::size_t kMaxChars = 400;
// The deepest nesting of signs, brackets, calls and exponents.
inline constexpr std::uint32_t kMaxDepth = 32;
// The longest parameter name, in characters.
inline constexpr std::size_t kMaxParamChars = 16;

// A value-semantic box: copies deeply and compares what it holds.
template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  bool operator==(const Box& o) const { return p_ && o.p_ ? *p_ == *o.p_ : p_ == o.p_; }

 private:
  std::unique_ptr<T> p_;
};

// Two-operand operators, in the order of their codes.
enum class Op : std::uint8_t { Add, Sub, Mul, Div, Rem, Pow, Lt, Le, Gt, Ge, Eq, Ne };

// Functions, in the order of their codes.
enum class Function : std::uint8_t { Abs, Min, Max, Avg, Round, Floor, Ceil, Sqrt, Clamp, If };

// A function's name as formulas write it.
std::string_view function_name(Function f);

struct Expr;

struct Number {
  double value = 0;
  bool operator==(const Number&) const = default;
};
// A telemetry item, by its key.
struct Item {
  std::string name;
  bool operator==(const Item&) const = default;
};
// A vehicle parameter, written param("NAME").
struct Param {
  std::string name;
  bool operator==(const Param&) const = default;
};
struct Negation {
  Box<Expr> operand;
  bool operator==(const Negation&) const = default;
};
struct Binary {
  Op op = Op::Add;
  Box<Expr> left;
  Box<Expr> right;
  bool operator==(const Binary&) const = default;
};
struct Call {
  Function function = Function::Abs;
  std::vector<Expr> args;
  bool operator==(const Call&) const = default;
};

struct Expr : std::variant<Number, Item, Param, Negation, Binary, Call> {
  using Variant = std::variant<Number, Item, Param, Negation, Binary, Call>;
  using Variant::Variant;
  bool operator==(const Expr&) const = default;
};

// Why a text is not a formula.
struct FormulaError {
  // The character (counted from 1, leading white space included) the message
  // speaks of; absent when it concerns the whole text.
  std::optional<std::uint32_t> at;
  std::string message;
  bool operator==(const FormulaError&) const = default;
  // What the operator is shown: the message alone.
  const std::string& text() const { return message; }
};

struct Formula {
  // The telemetry items read, each once, in order of first occurrence; never empty.
  std::vector<std::string> items;
  // The parameters read through param(), each once, in order of first occurrence.
  std::vector<std::string> params;
  Expr expr;
  bool operator==(const Formula&) const = default;

  static std::expected<Formula, FormulaError> parse(std::string_view text);
};

using Lookup = std::function<std::optional<double>(std::string_view name)>;

// The value of an expression, or nothing when a value it needs is missing or
// any value on the way is not finite.
std::optional<double> evaluate(const Expr& expr, const Lookup& item_value, const Lookup& param_value);

// Appends the item and parameter names an expression reads, depth first, each
// name once per list.
void names(const Expr& expr, std::vector<std::string>& items, std::vector<std::string>& params);

// The check of a name in operand place that is neither a function nor param:
// the name back, or why it is no telemetry item. `at` is the name's position.
std::expected<std::string, FormulaError> item(std::string_view name, std::uint32_t at);

}  // namespace tesmir_core::domain::formula
