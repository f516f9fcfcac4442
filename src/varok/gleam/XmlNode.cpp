/*
 * Reads XML into a tree of shared nodes, finds and adds nodes by slash-separated paths, and writes
 * the tree back as text. Loading keeps names as narrow text and values as UTF-16, and remembers
 * the file's encoding, which later decides the declaration and how characters are written.
 * Reading, writing and destruction each use a list of their own instead of recursion, so the depth
 * of a document does not load the call stack. Where siblings share a name, path lookups take the
 * first one.
 */
#include "src/varok/gleam/XmlNode.h"

#include <cwctype>

#include "platform/FileSystem.h"
#include "src/varok/Folder.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam::xml {

namespace {

// Both kinds of slash separate. For "a//b/" the parts are "a" and "b" when empty ones are skipped,
// and "a", "", "b", "" when they are kept; an empty path then still gives one empty part.
std::vector<std::string> split(const std::string& path, bool skip_empty) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!skip_empty || !part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // No separator follows the last part, so it is added after the loop.
  if (!skip_empty || !part.empty()) parts.push_back(part);
  return parts;
}

// Null entries in the list are passed over, and of several nodes with the name the earliest wins.
NodePtr first_named(const NodeList& list, const std::string& name) {
  for (const NodePtr& node : list)
    if (node && node->name == name) return node;
  return nullptr;
}

// Escapes the text and converts it to the file's encoding. The ampersand is escaped too, and line
// ends are written as character references, so that every text reads back unchanged and the file
// is well-formed XML. A windows-1251 file holds ASCII only: the parser reads 8-bit files one byte
// per character without a code page, so every other character is written as a reference.
class Escaper {
 public:
  explicit Escaper(int32_t encoding) : m_utf8(encoding == 1) {}

  void write(std::string& out, const std::u16string& text) {
    std::u16string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      switch (c) {
        // Each `continue` goes to the next character of the loop, past the code below the switch,
        // so the escapes are not processed a second time.
        case u'&': escaped += u"&amp;"; continue;
        case u'"': escaped += u"&quot;"; continue;
        case u'<': escaped += u"&lt;"; continue;
        case u'>': escaped += u"&gt;"; continue;
        case u'\'': escaped += u"&apos;"; continue;
        case u'\n': escaped += u"&#10;"; continue;
        case u'\r': escaped += u"&#13;"; continue;
        default: break;
      }
      if (!m_utf8 && c >= 0x80) {
        char32_t code = c;
        // A character beyond 16 bits is two units here but needs a single reference: D83D and DE00
        // combine to 0x1F600, written as "&#128512;". The increment inside the expression steps
        // over the second unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
          code = 0x10000 + ((c - 0xD800u) << 10) + (text[++i] - 0xDC00u);
        std::string ref = "&#" + std::to_string(static_cast<uint32_t>(code)) + ";";
        escaped.append(ref.begin(), ref.end());
        continue;
      }
      escaped += c;
    }
    if (!m_utf8) {
      // Everything from 0x80 up has become a reference by now, so the narrowing cast loses
      // nothing.
      for (char16_t c : escaped) out += static_cast<char>(c);
      return;
    }
    std::string bytes;
    to_narrow_buffer(escaped.data(), escaped.size(), bytes, utf8_code_page);
    out += bytes;
  }

 private:
  bool m_utf8;
};

constexpr const char* kXmlLineEnd = "\r\n";

void write_indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth) * 2, ' '); }

// The node and its descendants, with an explicit stack so that deep documents cannot exhaust
// the call stack.
void write_node(std::string& out, const Node& root, Escaper& escaper) {
  struct Frame {
    const Node* node;
    size_t next_child;
    int depth;
  };
  std::vector<Frame> stack;
  // Writes a start tag and returns true only if the element stays open for children or text. False
  // means that nothing is left to do: the element closed itself with "/>", or it has no name and
  // is left out along with its descendants.
  auto open = [&](const Node& node, int depth) {
    if (node.name.empty()) return false;
    write_indent(out, depth);
    out += "<" + node.name;
    if (!node.attributes.empty()) {
      out += kXmlLineEnd;
      for (const Attribute& a : node.attributes) {
        write_indent(out, depth + 1);
        out += a.m_name + "=\"";
        escaper.write(out, a.m_value);
        out += "\"";
        out += kXmlLineEnd;
      }
      write_indent(out, depth);
    }
    if (node.children.empty() && node.text.empty()) {
      out += "/>";
      return false;
    }
    out += ">";
    return true;
  };
  if (open(root, 0)) stack.push_back({&root, 0, 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const Node& node = *frame.node;
    // The index is advanced before the child is pushed, so that the parent goes on with the next
    // child when its frame is on top again.
    if (frame.next_child < node.children.size()) {
      const NodePtr& child = node.children[frame.next_child++];
      out += kXmlLineEnd;
      int depth = frame.depth + 1;
      // Pushing can move the stack's storage and leave `frame` dangling; the depth is therefore
      // copied beforehand and the loop starts over right after.
      if (child && open(*child, depth)) stack.push_back({child.get(), 0, depth});
      continue;
    }
    // A node holds one text without its position among the children, so it is written after all of
    // them.
    if (!node.text.empty()) {
      out += kXmlLineEnd;
      write_indent(out, frame.depth + 1);
      escaper.write(out, node.text);
    }
    out += kXmlLineEnd;
    write_indent(out, frame.depth);
    out += "</" + node.name + ">";
    stack.pop_back();
  }
}

}  // namespace

// Reads leading whitespace, one optional sign and then digits up to the first other character: "
// -12px" gives -12, and a text without digits gives 0.
int Attribute::int_value() const {
  size_t i = 0;
  while (i < m_value.size() && std::iswspace(static_cast<wint_t>(m_value[i]))) ++i;
  bool negative = false;
  if (i < m_value.size() && (m_value[i] == u'-' || m_value[i] == u'+')) negative = m_value[i++] == u'-';
  int64_t v = 0;
  for (; i < m_value.size() && m_value[i] >= u'0' && m_value[i] <= u'9'; ++i) {
    v = v * 10 + (m_value[i] - u'0');
    // The C library's conversion saturates; so does this one.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  // The cap is one above the largest int so that the smallest can be reached: "-9999999999" ends
  // at -2147483648, while the same digits without the sign come down to 2147483647.
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return static_cast<int>(v);
}

Node::~Node() {
  // Children that only this node holds are moved to a work list, and their children with them,
  // so destruction never nests deeper than one level.
  NodeList pending = std::move(children);
  while (!pending.empty()) {
    NodePtr node = std::move(pending.back());
    pending.pop_back();
    // A node that is also held elsewhere keeps its children and only loses this reference. For the
    // others, the children move to the list first, so the node is empty when it is released at the
    // end of the pass.
    if (node && node.use_count() == 1) {
      for (NodePtr& child : node->children) pending.push_back(std::move(child));
      node->children.clear();
    }
  }
}

// Empty parts count here, so a leading or doubled slash looks for a node with an empty name. The
// search does not go back: if the first "a" has no "b", then "a/b" is not found even when a second
// "a" has one.
NodePtr Node::find(const NodeList& list, const std::string& path) {
  if (path.empty()) return nullptr;
  const NodeList* current = &list;
  NodePtr found;
  for (const std::string& part : split(path, false)) {
    found = first_named(*current, part);
    if (!found) return nullptr;
    current = &found->children;
  }
  return found;
}

// `out` is written only on success, so a caller can put a default in it beforehand.
bool Node::attribute_text(const NodeList& list, const std::string& path, const std::string& name,
                          std::u16string& out) {
  NodePtr node = find(list, path);
  if (!node) return false;
  const Attribute* a = node->attribute(name);
  if (!a) return false;
  out = a->m_value;
  return true;
}

// Nodes along the way are reused or made, but the last one is new on every call: "a/b" twice gives
// one "a" with two "b", and find goes on returning the first. A path without any name gives null.
NodePtr Node::find_or_create(NodeList& list, const std::string& path) {
  std::vector<std::string> parts = split(path, true);
  if (parts.empty()) return nullptr;
  NodeList* current = &list;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    NodePtr node = first_named(*current, parts[i]);
    if (!node) {
      node = std::make_shared<Node>(parts[i]);
      current->push_back(node);
    }
    // The list shares ownership of the node, so this pointer stays good after the local one goes
    // out of scope at the end of the pass.
    current = &node->children;
  }
  NodePtr last = std::make_shared<Node>(parts.back());
  current->push_back(last);
  return last;
}

// Appends without looking for a child of the same name, so duplicates are possible.
NodePtr Node::create(Node& parent, const std::string& name) {
  NodePtr node = std::make_shared<Node>(name);
  parent.children.push_back(node);
  return node;
}

NodePtr Node::ensure_attribute(NodeList& list, const std::string& path, const std::string& name,
                               const std::u16string& value) {
  // Looking first avoids the duplicate that find_or_create would add for an existing path. An
  // attribute that is already there keeps its value.
  NodePtr node = find(list, path);
  if (!node) node = find_or_create(list, path);
  if (node && !node->attribute(name)) node->attributes.insert(Attribute{name, value});
  return node;
}

const Attribute* Node::attribute(const std::string& attribute_name) const {
  // The lookup entry carries only the name and an empty value, so it depends on attributes being
  // compared by name alone. The returned pointer refers to the node's own entry.
  auto it = attributes.find(Attribute{attribute_name, {}});
  return it == attributes.end() ? nullptr : &*it;
}

GleamXMLParser::~GleamXMLParser() = default;

XmlNodeReader::XmlNodeReader(const std::string& path) {
  if (!path.empty()) load(path);
}

XmlNodeReader::~XmlNodeReader() = default;

std::string damage_text(const std::string& path, const Gleam::XMLParser& parser, const ElementCount& count) {
  // Meant to be called once reading has ended: a document counts as whole only if the parser did
  // not fail, no element is still open and something was read at all.
  if (!parser.Failed() && count.open == 0 && count.any) return {};
  // The parser's own message comes first; without one, the document simply stopped too early.
  const std::string fault = parser.Failed() ? to_narrow(parser.ErrorText()) : "Unexpected End of File";
  return path + " is damaged at line " + std::to_string(parser.LineNumber()) + ": " + fault;
}

bool XmlNodeReader::load(const std::string& path) {
  // Earlier contents are dropped before anything can fail, so a failed load leaves an empty reader
  // and not the previous document.
  m_nodes.clear();
  m_encoding = 0;
  m_error.clear();
  std::string name = path;
  for (char& c : name)
    if (c == '/') c = '\\';
  if (name.empty()) return false;
  GleamXMLParser parser;
  try {
    if (!parser.OpenFile(name)) return false;
  } catch (...) {
    return false;
  }
  m_encoding = parser.is_utf8() ? 1 : 0;
  const bool bytes = parser.is_8bit();
  // The open elements; an end tag with none open ends the reading, as does the parser's end.
  std::vector<Node*> open;
  ElementCount count;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    count.add(e);
    if (e.kind == Gleam::XMLElement::KindStart) {
      // Only names are narrowed. Values and texts stay as they were parsed, and are converted when
      // the document is written.
      NodePtr node = std::make_shared<Node>(detail::narrow_xml(e.text, bytes));
      for (const auto& [attribute_name, value] : e.attributes)
        node->attributes.insert(Attribute{detail::narrow_xml(attribute_name, bytes), value});
      (open.empty() ? m_nodes : open.back()->children).push_back(node);
      open.push_back(node.get());
    } else if (e.kind == Gleam::XMLElement::KindText) {
      // A later text replaces an earlier one in the same element, so of text on both sides of a
      // child the second part is kept.
      if (!open.empty()) open.back()->text = e.text;
    } else if (e.kind == Gleam::XMLElement::KindEnd) {
      if (open.empty()) break;
      open.pop_back();
    }
  }
  // A damaged document still counts as loaded: the nodes read so far are kept, the result is true,
  // and only the error text tells the difference.
  m_error = damage_text(path, parser, count);
  return true;
}

std::string XmlNodeReader::to_text() const {
  std::string out;
  // These three bytes are the UTF-8 byte order mark; they have to come before the declaration.
  if (m_encoding == 1) out += "\xEF\xBB\xBF";
  out += "<?xml version=\"1.0\" encoding=\"";
  out += m_encoding == 1 ? "utf-8" : "windows-1251";
  out += "\"?>";
  out += kXmlLineEnd;
  out += kXmlLineEnd;
  Escaper escaper(m_encoding);
  for (const NodePtr& node : m_nodes)
    if (node) write_node(out, *node, escaper);
  return out;
}

bool XmlNodeReader::save(const std::string& path) const {
  try {
    // The whole text is built before the disk is touched, so an exception while building it leaves
    // an existing file alone. Exceptions from any of the steps are reported as false.
    std::string text = to_text();
    create_folder_chain(path);
    return platform::write_file_atomically(path, text);
  } catch (...) {
    return false;
  }
}

}  // namespace varok::gleam::xml
