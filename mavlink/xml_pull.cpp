#include "mavlink/xml_pull.hpp"

#include <fmt/format.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <limits>
#include <mutex>

namespace tesmir_mavlink::xml {

namespace {

std::string_view text_of(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view{};
}

std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

struct Reader::State {
  xmlTextReaderPtr reader = nullptr;
  // The first error that stopped the parser, and the first one that did not
  // (such as an undeclared namespace prefix, which this format ignores).
  std::string fatal, error;

  static void on_error(void* self, xmlErrorPtr e) {
    auto* s = static_cast<State*>(self);
    if (!e || e->level < XML_ERR_ERROR) return;
    std::string& slot = e->level == XML_ERR_FATAL ? s->fatal : s->error;
    if (!slot.empty()) return;
    std::string message = trimmed(e->message ? e->message : "");
    slot = e->line > 0 ? fmt::format("{} at line {}", message, e->line) : message;
  }

  std::string why() const {
    if (!fatal.empty()) return fatal;
    if (!error.empty()) return error;
    return "the document is not well-formed";
  }
};

Reader::Reader(std::string_view document) : state_(std::make_unique<State>()) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: entities
  // stay references and no outside DTD or entity is ever read.
  if (document.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
  state_->reader = xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
  if (state_->reader) xmlTextReaderSetStructuredErrorHandler(state_->reader, &State::on_error, state_.get());
}

Reader::~Reader() {
  if (state_->reader) xmlFreeTextReader(state_->reader);
}

std::expected<std::optional<Event>, std::string> Reader::next() {
  xmlTextReaderPtr r = state_->reader;
  if (!r) return std::unexpected(std::string("the document cannot be read"));
  while (true) {
    const int got = xmlTextReaderRead(r);
    if (got == 0) return std::nullopt;
    if (got < 0) return std::unexpected(state_->why());
    switch (xmlTextReaderNodeType(r)) {
      case XML_READER_TYPE_ELEMENT:
        return Event{Event::Kind::Start, xmlTextReaderIsEmptyElement(r) == 1,
                     std::string(text_of(xmlTextReaderConstName(r))), {}};
      case XML_READER_TYPE_END_ELEMENT:
        return Event{Event::Kind::End, false, std::string(text_of(xmlTextReaderConstName(r))), {}};
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
        return Event{Event::Kind::Text, false, {}, std::string(text_of(xmlTextReaderConstValue(r)))};
      case XML_READER_TYPE_ENTITY_REFERENCE:
        return Event{Event::Kind::Reference, false, std::string(text_of(xmlTextReaderConstName(r))), {}};
      default:
        break;  // comments, processing instructions, the document type
    }
  }
}

std::optional<std::string> Reader::attribute(std::string_view name) const {
  xmlNodePtr node = state_->reader ? xmlTextReaderCurrentNode(state_->reader) : nullptr;
  if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    std::string qualified;
    if (a->ns && a->ns->prefix) qualified = fmt::format("{}:", text_of(a->ns->prefix));
    qualified += text_of(a->name);
    if (qualified != name) continue;
    std::string value;
    for (xmlNodePtr c = a->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE)
        value += text_of(c->content);
      else
        return std::nullopt;  // an entity that is not expanded
    }
    return trimmed(value);
  }
  return std::nullopt;
}

}  // namespace tesmir_mavlink::xml
