#pragma once
// A pull reader over one XML document in memory, for the dialect files of
// operators and plugins. Outside files are never consulted: no DTD is loaded,
// no entity is substituted and nothing goes to the network, so a document
// that declares an entity gets its reference back unexpanded.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tesmir_mavlink::xml {

struct Event {
  enum class Kind { Start, End, Text, Reference };
  Kind kind = Kind::Text;
  bool empty = false;  // a start tag written as an empty element: no End follows
  std::string name;    // element name (Start, End) or entity name (Reference)
  std::string text;    // character data or CDATA (Text)
};

class Reader {
 public:
  explicit Reader(std::string_view document);
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The next event; nothing at the end of the document; the parser's
  // description of the problem when the document cannot be read further.
  std::expected<std::optional<Event>, std::string> next();

  // On a Start event: the value of the first attribute of exactly that name,
  // with references expanded and XML's attribute whitespace normalisation,
  // trimmed. Nothing when it is missing or refers to an entity other than
  // XML's five.
  std::optional<std::string> attribute(std::string_view name) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tesmir_mavlink::xml
