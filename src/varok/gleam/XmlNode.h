#pragma once
// An editable XML document: trees of nodes that callers walk by element path ("skin/menu/game"),
// change and write back. Names are held in the ANSI code page, texts and attribute values as
// 16-bit text.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/media/XMLParser.h"

namespace varok::gleam::xml {

struct Node;
using NodePtr = std::shared_ptr<Node>;
using NodeList = std::vector<NodePtr>;

struct Attribute {
  std::string m_name;
  // The set orders attributes by name only, so the value may change in place.
  mutable std::u16string m_value;

  const std::string& name() const { return m_name; }
  const std::u16string& value() const { return m_value; }
  void set_value(const std::u16string& value) const { m_value = value; }
  // The value as a signed decimal number: leading white space and a sign allowed, reading stops
  // at the first other character, 0 without digits.
  int int_value() const;

  bool operator<(const Attribute& other) const { return m_name < other.m_name; }
};

struct Node {
  std::string name;
  std::u16string text;  // the last run of character data read
  std::set<Attribute> attributes;
  NodeList children;

  Node() = default;
  explicit Node(std::string node_name) : name(std::move(node_name)) {}
  // Takes deep trees apart without recursing once per level.
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // The node at an element path below the list ("/" or "\" between names, the first name that
  // of a node of the list), or null.
  static NodePtr find(const NodeList& list, const std::string& path);
  static bool attribute_text(const NodeList& list, const std::string& path, const std::string& name,
                             std::u16string& out);
  // Follows the path, creating missing nodes; the last component is always a new node.
  static NodePtr find_or_create(NodeList& list, const std::string& path);
  static NodePtr create(Node& parent, const std::string& name);
  // The node at the path (created when missing) with the attribute added unless it has one of
  // that name already.
  static NodePtr ensure_attribute(NodeList& list, const std::string& path, const std::string& name,
                                  const std::u16string& value);

  const Attribute* attribute(const std::string& attribute_name) const;
  const Attribute* find_attribute(const std::string& attribute_name) const { return attribute(attribute_name); }
  Node& self() { return *this; }
};

// The framework parser as the node document uses it.
class GleamXMLParser : public Gleam::XMLParser {
 public:
  ~GleamXMLParser() override;
  bool is_utf8() const { return CurrentDecoder() == Decoder::Utf8; }
  // Read one byte per character (no byte-order mark).
  bool is_8bit() const { return CurrentDecoder() == Decoder::Byte; }
  // Stops the document as damaged at the current line, for a reader that refuses what it read.
  void refuse(const std::u16string& why) { SetError(why); }
};

// Counts the elements a reader is given, to tell a whole document from one cut off between
// elements, which the parser reads without an error.
struct ElementCount {
  size_t open = 0;
  bool any = false;
  void add(const Gleam::XMLElement& e) {
    if (e.kind == Gleam::XMLElement::KindStart) {
      ++open;
      any = true;
    } else if (e.kind == Gleam::XMLElement::KindEnd && open > 0) {
      --open;
    }
  }
};

// Empty when the parser read the whole document; otherwise "<path> is damaged at line <n>: " and
// the parser's error, or "Unexpected End of File" for a document that ends before its root
// element was read or closed.
std::string damage_text(const std::string& path, const Gleam::XMLParser& parser, const ElementCount& count);

class XmlNodeReader {
 public:
  // Loads the path when it is not empty (the result is not reported).
  explicit XmlNodeReader(const std::string& path = std::string());
  ~XmlNodeReader();
  XmlNodeReader(const XmlNodeReader&) = delete;
  XmlNodeReader& operator=(const XmlNodeReader&) = delete;

  // Clears the document and reads the file; false only when it cannot be opened. A damaged file
  // keeps the nodes read before the damage, and error() names the file, the line and the fault.
  bool load(const std::string& path);
  // Empty unless the last load stopped at damage in its file.
  const std::string& error() const { return m_error; }
  // Writes the document (creating missing folders) through a temporary file that replaces the
  // target; a file that already holds the same text is left alone. False when it cannot be
  // written; the old file then stays.
  bool save(const std::string& path) const;
  // The document's text as save writes it.
  std::string to_text() const;

  NodeList& nodes() { return m_nodes; }
  const NodeList& nodes() const { return m_nodes; }

  NodeList m_nodes;
  int32_t m_encoding = 0;  // 1: read as (and written as) UTF-8; 0: windows-1251

 private:
  std::string m_error;
};

}  // namespace varok::gleam::xml
