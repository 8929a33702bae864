/*
 * Turns the event stream of libyaml into a tree of nodes by recursive descent. LoadKsyYaml owns
 * the parser and handles the stream and document events; it hands the first event of a document's
 * body to TYamlBuilder::Node, which pulls the rest of that node through Next and calls itself for
 * children. Each event sits in a guard that frees it, and a refused or malformed input leaves as
 * EKsyDescriptionError, so unwinding releases the events and the parser.
 */
#include "structure/KsyYaml.h"

#include <yaml.h>

#include <memory>

EKsyDescriptionError::EKsyDescriptionError(const String& file, int line, int column, const String& what)
    : Exception(Format(L"%s:%d:%d: %s", {file, line, column, what})), File(file), Line(line), Column(column) {}

// Scans the entries in file order; null means the key is absent, which is also the answer for a
// node that is no map. A key written without a value still gives a pointer, to a node of kind
// Null. The pointer leads into Items and dies when Items changes.
const TKsyYamlNode* TKsyYamlNode::Find(std::string_view key) const {
  for (const auto& [k, v] : Items)
    if (k == key) return &v;
  return nullptr;
}

namespace {

// Deeper nesting than any description needs; guards the recursion.
constexpr int kMaxYamlDepth = 64;

struct TYamlParserGuard {
  yaml_parser_t Parser;
  TYamlParserGuard() { yaml_parser_initialize(&Parser); }
  ~TYamlParserGuard() { yaml_parser_delete(&Parser); }
};

// Valid stays false until Next has parsed into Event, so a failed parse leaves nothing to delete.
struct TYamlEventGuard {
  yaml_event_t Event{};
  bool Valid = false;
  ~TYamlEventGuard() {
    if (Valid) yaml_event_delete(&Event);
  }
};

class TYamlBuilder {
 public:
  TYamlBuilder(yaml_parser_t* parser, const String& file) : parser_(parser), file_(file) {}

  void Next(TYamlEventGuard& e) {
    if (!yaml_parser_parse(parser_, &e.Event)) {
      // libyaml counts lines and columns from 0, hence the + 1 here and in Fail.
      const auto& mark = parser_->problem ? parser_->problem_mark : parser_->context_mark;
      String what = Utf8ToString(parser_->problem ? parser_->problem : "YAML error");
      if (parser_->context) what = Utf8ToString(parser_->context) + L": " + what;
      throw EKsyDescriptionError(file_, static_cast<int>(mark.line) + 1, static_cast<int>(mark.column) + 1, what);
    }
    e.Valid = true;
  }

  [[noreturn]] void Fail(const yaml_mark_t& m, const String& what) {
    throw EKsyDescriptionError(file_, static_cast<int>(m.line) + 1, static_cast<int>(m.column) + 1, what);
  }

  // Reads the node that starts with `e`.
  TKsyYamlNode Node(yaml_event_t& e, int depth) {
    // The root has depth 0, so a node at depth 64 is still read and one at 65 is refused.
    if (depth > kMaxYamlDepth) Fail(e.start_mark, L"nesting too deep");
    TKsyYamlNode n;
    n.Line = static_cast<int>(e.start_mark.line) + 1;
    n.Column = static_cast<int>(e.start_mark.column) + 1;
    switch (e.type) {
      case YAML_ALIAS_EVENT:
        Fail(e.start_mark, L"unsupported YAML alias");
      case YAML_SCALAR_EVENT:
        if (e.data.scalar.anchor) Fail(e.start_mark, L"unsupported YAML anchor");
        n.Kind = TKsyYamlNode::Scalar;
        n.Text.assign(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
        n.Quoted = e.data.scalar.style == YAML_SINGLE_QUOTED_SCALAR_STYLE ||
                   e.data.scalar.style == YAML_DOUBLE_QUOTED_SCALAR_STYLE;
        // Only an unquoted scalar can be Null: an empty value, ~ or null. The quoted "null" and ""
        // stay Scalar, and so does an unquoted NULL, as the comparison is exact.
        if (!n.Quoted && (n.Text.empty() || n.Text == "~" || n.Text == "null")) n.Kind = TKsyYamlNode::Null;
        return n;
      case YAML_SEQUENCE_START_EVENT: {
        if (e.data.sequence_start.anchor) Fail(e.start_mark, L"unsupported YAML anchor");
        n.Kind = TKsyYamlNode::Seq;
        for (;;) {
          TYamlEventGuard c;
          Next(c);
          if (c.Event.type == YAML_SEQUENCE_END_EVENT) break;
          n.Elements.push_back(Node(c.Event, depth + 1));
        }
        return n;
      }
      case YAML_MAPPING_START_EVENT: {
        if (e.data.mapping_start.anchor) Fail(e.start_mark, L"unsupported YAML anchor");
        n.Kind = TKsyYamlNode::Map;
        for (;;) {
          TYamlEventGuard k;
          Next(k);
          if (k.Event.type == YAML_MAPPING_END_EVENT) break;
          TKsyYamlNode key = Node(k.Event, depth + 1);
          if (key.Kind == TKsyYamlNode::Map || key.Kind == TKsyYamlNode::Seq)
            Fail(k.Event.start_mark, L"a map key must be a scalar");
          TYamlEventGuard v;
          Next(v);
          TKsyYamlNode value = Node(v.Event, depth + 1);
          // Keys compare by text alone, so a and "a" collide. The value has already been read, so
          // an error inside it is reported before the duplicate.
          for (const auto& [existing, unused] : n.Items)
            if (existing == key.Text) Fail(k.Event.start_mark, L"duplicate key '" + Utf8ToString(key.Text) + L"'");
          // Errors about a key point at the key.
          value.KeyLine = key.Line;
          value.KeyColumn = key.Column;
          n.Items.emplace_back(std::move(key.Text), std::move(value));
        }
        return n;
      }
      default:
        Fail(e.start_mark, L"unexpected YAML event");
    }
  }

 private:
  yaml_parser_t* parser_;
  const String& file_;
};

}  // namespace

TKsyYamlNode LoadKsyYaml(std::string_view text, const String& file) {
  TYamlParserGuard guard;
  yaml_parser_set_input_string(&guard.Parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  TYamlBuilder builder(&guard.Parser, file);
  TKsyYamlNode root;
  bool haveDocument = false;
  for (;;) {
    TYamlEventGuard e;
    builder.Next(e);
    switch (e.Event.type) {
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_END_EVENT:
        break;
      case YAML_DOCUMENT_START_EVENT: {
        if (haveDocument) builder.Fail(e.Event.start_mark, L"more than one YAML document");
        haveDocument = true;
        TYamlEventGuard body;
        builder.Next(body);
        // Node consumes exactly the body; the document end event is left for the outer loop.
        root = builder.Node(body.Event, 0);
        break;
      }
      case YAML_STREAM_END_EVENT:
        return root;
      default:
        builder.Fail(e.Event.start_mark, L"unexpected YAML event");
    }
  }
}
