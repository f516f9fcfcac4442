#include "src/varok/gleam/GleamPropertyManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/gleam/PropertyText.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam {

namespace {

constexpr const char* kPropertyLineEnd = "\r\n";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
// Wraps the top-level elements when they alone would not make one document.
constexpr const char* kWrapper = "root";
// A properties file holds look values; one larger than this is not read whole to keep it.
constexpr size_t kMaxFileBytes = size_t{64} << 20;

PropertyManagerRegistry* g_registry = nullptr;

void log_error(const std::string& text) { log_property_error(text); }

// ---------------------------------------------------------------------------------------------
// Reading

// The elements of a document in one flat list, so that neither reading nor freeing a deeply
// nested file recurses.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<size_t> children;
};

struct Document {
  std::vector<Element> elements;
  std::vector<size_t> top;
};

// Reads the whole document; false, with the reason, when it stops in damage, ends inside an
// element or holds no XML at all. What was read before the damage stays in `doc`.
bool parse(xml::GleamXMLParser& parser, Document& doc, std::string& error) {
  const bool bytes = parser.is_8bit();
  std::vector<size_t> open;
  bool any_markup = false;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    if (e.kind == Gleam::XMLElement::KindInstruction) {
      any_markup = true;
    } else if (e.kind == Gleam::XMLElement::KindStart) {
      any_markup = true;
      Element element;
      element.name = detail::narrow_xml(e.text, bytes);
      for (const auto& [name, value] : e.attributes)
        element.attributes[detail::narrow_xml(name, bytes)] = detail::narrow_xml(value, bytes);
      size_t index = doc.elements.size();
      doc.elements.push_back(std::move(element));
      (open.empty() ? doc.top : doc.elements[open.back()].children).push_back(index);
      open.push_back(index);
    } else if (e.kind == Gleam::XMLElement::KindEnd && !open.empty()) {
      open.pop_back();
    }
  }
  if (parser.Failed()) {
    error = detail::narrow_xml(parser.ErrorText()) + " at line " + std::to_string(parser.LineNumber());
    return false;
  }
  if (!open.empty()) {
    error = "the file ends inside the element " + doc.elements[open.back()].name;
    return false;
  }
  if (!any_markup) {
    error = "it holds no XML";
    return false;
  }
  return true;
}

// Groups from the elements, depth first in document order, with one counter per numbered path.
void add_groups(properties::PropertyManager& store, const Document& doc) {
  std::vector<size_t> top = doc.top;
  if (top.size() == 1) {
    const Element& only = doc.elements[top.front()];
    if (only.name == kWrapper && only.attributes.empty()) top = only.children;
  }
  struct Pending {
    size_t element;
    std::string parent;
  };
  std::vector<Pending> stack;
  for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back({*it, std::string()});
  std::map<std::string, int> counters;
  while (!stack.empty()) {
    Pending item = std::move(stack.back());
    stack.pop_back();
    const Element& element = doc.elements[item.element];
    std::string path = item.parent.empty() ? element.name : item.parent + "/" + element.name;
    if (!path.empty() && path.back() == '.') {
      char number[16];
      std::snprintf(number, sizeof number, "%05d", ++counters[path]);
      path += number;
    }
    if (!element.attributes.empty() && !store.find_properties(path)) {
      auto group = store.add_properties(path);
      for (const auto& [name, value] : element.attributes)
        group->add(std::make_shared<properties::Property>(name, value));
    }
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it)
      stack.push_back({*it, path});
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

// Names that every XML reader takes as they stand: a letter or "_" first, then letters, digits,
// "_", "-" and "."; bytes beyond ASCII are letters of the code page.
bool is_xml_name(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
    bool later = c == '-' || c == '.' || (c >= '0' && c <= '9');
    if (!letter && !(i > 0 && later)) return false;
  }
  return true;
}

constexpr size_t kNumberDigits = 5;

// The number of a numbered component ("item.00002" gives 2), 0 for a component without one.
int component_number(const std::string& component) {
  size_t dot = component.find('.');
  if (dot == std::string::npos || component.size() - dot - 1 != kNumberDigits) return 0;
  return std::atoi(component.c_str() + dot + 1);
}

// A path component reads back as itself only when a dot is the end of a numbered element's
// name, followed by the five digits of a number that reading counts to (from 00001). A bare
// "item." would read back as "item.00001", another store's path.
bool is_writable_component(const std::string& component) {
  if (!is_xml_name(component)) return false;
  size_t dot = component.find('.');
  if (dot == std::string::npos) return true;
  return component.size() - dot - 1 == kNumberDigits &&
         std::all_of(component.begin() + static_cast<std::ptrdiff_t>(dot) + 1, component.end(),
                     [](char c) { return c >= '0' && c <= '9'; }) &&
         component_number(component) > 0;
}

// XML holds no other control characters, not even as references.
bool is_xml_text(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
  });
}

std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    size_t end = path.find('/', begin);
    parts.push_back(path.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

// Markup characters as references; control characters too, since a reader turns them into
// blanks inside attribute values. Other bytes stay as they are (the file is windows-1251).
void write_value(std::string& out, const std::string& text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    if (b < 0x20) {
      out += "&#" + std::to_string(b) + ";";
      continue;
    }
    out += c;
  }
}

struct TreeNode {
  std::string name;  // as written: the text after the first "." dropped
  std::vector<const properties::Property*> properties;
  std::map<std::string, size_t> children;  // by path component, in byte order
  // Written as two elements: the values alone, then the children. The framework reader takes a
  // value ending in "/" just before the ">" of an element with children for the mark of an
  // empty element, and here every value ends so.
  bool split = false;
};

bool ends_in_slash(const properties::Property* p) { return !p->value().empty() && p->value().back() == '/'; }

void write_indent(std::string& out, size_t depth) { out.append(depth * 2, ' '); }

void write_tree(std::string& out, const std::vector<TreeNode>& nodes, size_t root) {
  struct Frame {
    size_t node;
    std::map<std::string, size_t>::const_iterator next;
    size_t depth;
  };
  auto open = [&](size_t index, size_t depth) {
    const TreeNode& node = nodes[index];
    write_indent(out, depth);
    out += "<" + node.name;
    if (!node.properties.empty()) {
      out += kPropertyLineEnd;
      std::vector<const properties::Property*> order = node.properties;
      // The framework reader takes a value ending in "/" just before the ">" of an element
      // with children for the mark of an empty element, so such values go first there.
      if (!node.children.empty()) std::stable_partition(order.begin(), order.end(), ends_in_slash);
      for (const properties::Property* property : order) {
        write_indent(out, depth + 1);
        out += property->name() + "=\"";
        write_value(out, property->value());
        out += "\"";
        out += kPropertyLineEnd;
      }
      write_indent(out, depth);
      if (node.split && !node.children.empty()) {
        out += "/>";
        out += kPropertyLineEnd;
        write_indent(out, depth);
        out += "<" + node.name;
      }
    }
    out += node.children.empty() ? "/>" : ">";
    return !node.children.empty();
  };
  std::vector<Frame> stack;
  if (open(root, 0)) stack.push_back({root, nodes[root].children.begin(), 0});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const TreeNode& node = nodes[frame.node];
    if (frame.next != node.children.end()) {
      size_t child = (frame.next++)->second;
      size_t depth = frame.depth + 1;
      out += kPropertyLineEnd;
      if (open(child, depth)) stack.push_back({child, nodes[child].children.begin(), depth});
      continue;
    }
    out += kPropertyLineEnd;
    write_indent(out, frame.depth);
    out += "</" + node.name + ">";
    stack.pop_back();
  }
}

// Every group that a save writes, with the values it must read back as.
using GroupValues = GleamPropertyManager::GroupValues;

GroupValues values_of(const properties::PropertyManager& store) {
  GroupValues values;
  for (const auto& [name, group] : store.groups())
    for (const auto& property : group->properties()) values[name][property->name()] = property->value();
  return values;
}

// Reading counts the numbered elements of each parent from 1, so every number below one that is
// written gets an element of its own, empty where no group of that number exists; a store keeps
// its numbers, gaps and all.
void add_number_placeholders(std::vector<TreeNode>& nodes) {
  const size_t count = nodes.size();
  for (size_t index = 0; index < count; ++index) {
    std::map<std::string, int> highest;  // by the written name ("item.")
    for (const auto& [component, child] : nodes[index].children)
      if (int number = component_number(component)) highest[nodes[child].name] = std::max(highest[nodes[child].name], number);
    for (const auto& [base, number] : highest) {
      for (int n = 1; n < number; ++n) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d", n);
        auto [it, added] = nodes[index].children.try_emplace(base + digits, nodes.size());
        if (!added) continue;
        TreeNode placeholder;
        placeholder.name = base;
        nodes.push_back(std::move(placeholder));
      }
    }
  }
}

struct Written {
  std::string text;
  GroupValues groups;
};

Written write_store(const properties::PropertyManager& store) {
  std::vector<TreeNode> nodes(1);  // nodes[0] holds the top-level elements
  std::vector<std::pair<std::string, size_t>> holders;  // group path and node of each written group
  for (const auto& [name, group] : store.groups()) {
    if (group->read_only()) continue;
    std::vector<const properties::Property*> written;
    for (const auto& property : group->properties()) {
      if (property->read_only()) continue;
      if (!is_xml_name(property->name()) || !is_xml_text(property->value())) {
        log_error("The property " + name + "/@" + property->name() +
                  " has a name or a value that a properties file cannot hold; it is not saved");
        continue;
      }
      written.push_back(property.get());
    }
    if (written.empty()) continue;
    std::vector<std::string> parts = split_path(name);
    if (!std::all_of(parts.begin(), parts.end(), is_writable_component)) {
      log_error("The property group " + name + " has no path that a properties file can hold; it is not saved");
      continue;
    }
    size_t at = 0;
    for (const std::string& part : parts) {
      auto [it, added] = nodes[at].children.try_emplace(part, nodes.size());
      if (added) {
        TreeNode node;
        node.name = part.substr(0, part.find('.') == std::string::npos ? part.size() : part.find('.') + 1);
        nodes.push_back(std::move(node));
      }
      at = it->second;
    }
    std::sort(written.begin(), written.end(),
              [](const properties::Property* a, const properties::Property* b) { return a->name() < b->name(); });
    nodes[at].properties = std::move(written);
    holders.emplace_back(name, at);
  }

  Written result;
  for (const auto& [name, index] : holders) {
    TreeNode& node = nodes[index];
    if (!node.children.empty() && std::all_of(node.properties.begin(), node.properties.end(), ends_in_slash)) {
      // A second element of a numbered name would take the next number, and its children with it.
      if (node.name.back() == '.') {
        log_error("The property group " + name +
                  " has only values ending in \"/\" and groups below it, which a numbered element cannot hold; "
                  "its values are not saved");
        node.properties.clear();
        continue;
      }
      node.split = true;
    }
    for (const properties::Property* property : node.properties) result.groups[name][property->name()] = property->value();
  }
  add_number_placeholders(nodes);

  std::string& out = result.text;
  out = kDeclaration;
  out += kPropertyLineEnd;
  out += kPropertyLineEnd;
  const TreeNode& top = nodes[0];
  bool wrap = top.children.size() != 1;
  if (!wrap) {
    const TreeNode& only = nodes[top.children.begin()->second];
    wrap = (only.name == kWrapper && only.properties.empty()) || (only.split && !only.children.empty());
  }
  if (wrap && top.children.empty()) {
    out += std::string("<") + kWrapper + "/>";
    return result;
  }
  if (wrap) out += std::string("<") + kWrapper + ">" + kPropertyLineEnd;
  bool first = true;
  for (const auto& [component, index] : top.children) {
    if (!first) {
      out += kPropertyLineEnd;
      out += kPropertyLineEnd;
    }
    first = false;
    write_tree(out, nodes, index);
  }
  if (wrap) out += std::string(kPropertyLineEnd) + "</" + kWrapper + ">";
  return result;
}

[[noreturn]] void fail_save(const std::string& path, const std::string& reason) {
  platform::message_box("Properties was not saved: " + path, "Error",
                        platform::kMbOk | platform::kMbIconInformation);
  throw_runtime_error(VAROK_PLACE, "Properties was not saved: " + path + ": " + reason);
}

std::string system_reason() { return platform::error_text(platform::last_error()); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// GleamPropertyManager

GleamPropertyManager::GleamPropertyManager() = default;

GleamPropertyManager::~GleamPropertyManager() {
  try {
    save_if_modified();
  } catch (const std::exception&) {
    // save_xml has shown and logged it; nothing is left to keep the changes in.
  }
  // The base would otherwise write its own stream format over the properties file.
  set_modified(false);
}

bool GleamPropertyManager::load(const std::string& path) {
  load_xml(path);
  return true;
}

void GleamPropertyManager::save(const std::string& path) { save_xml(path); }

bool GleamPropertyManager::read_xml(const std::string& bytes, const std::string& name, std::string& error) {
  xml::GleamXMLParser parser;
  parser.OpenMemory(bytes, name);
  Document doc;
  bool whole = parse(parser, doc, error);
  add_groups(*this, doc);
  return whole;
}

void GleamPropertyManager::load_xml(const std::string& path) {
  if (path.empty()) return;
  xml::GleamXMLParser parser;
  bool opened = false;
  try {
    opened = parser.OpenFile(path);
  } catch (const std::exception&) {
    opened = false;
  }
  std::string error;
  if (!opened) {
    // A store whose file does not exist yet starts empty; its first save creates the file.
    if (!platform::file_info(path)) return;
    error = "it cannot be opened";
  } else {
    Document doc;
    bool whole = parse(parser, doc, error);
    // What came before the damage still counts: those values are the file's own.
    add_groups(*this, doc);
    if (whole) return;
  }
  // Never to be written over the file, which keeps what a reader could not take in.
  set_read_only();
  throw_runtime_error(VAROK_PLACE, "Properties file " + path + " cannot be read: " + error +
                                       "; it is kept as it is and its store is not saved");
}

std::string GleamPropertyManager::to_xml() const { return write_store(*this).text; }

bool GleamPropertyManager::reads_back_as(const std::string& bytes, const std::string& name, const GroupValues& groups,
                                         std::string& error) {
  GleamPropertyManager check;
  return check.read_xml(bytes, name, error) && values_of(check) == groups;
}

void GleamPropertyManager::save_xml(const std::string& path) {
  Written written;
  try {
    written = write_store(*this);
  } catch (const std::exception& e) {
    fail_save(path, e.what());
  }
  const std::string& text = written.text;
  std::string old;
  const platform::ReadOutcome previous = platform::read_regular_file(path, kMaxFileBytes, old);
  if (previous == platform::ReadOutcome::Read && old == text) return;

  if (auto info = platform::file_info(path); info && info->read_only) platform::set_read_only(path, false);
  const std::string backup = path + ".bak";
  create_folder_chain(path);

  std::string failure;
  const bool saved = platform::write_file_atomically(path, text, [&](const std::string& temp) {
    // What is on the disk must give the same groups and values back before it may replace the
    // target; comparing texts alone would miss a path that reads back as another.
    std::string bytes;
    if (platform::read_regular_file(temp, text.size(), bytes) != platform::ReadOutcome::Read) {
      failure = "the temporary file " + temp + " cannot be read back: " + system_reason();
      return false;
    }
    std::string error;
    if (!reads_back_as(bytes, temp, written.groups, error)) {
      failure = "the temporary file " + temp + " does not read back as written" + (error.empty() ? std::string() : ": " + error);
      return false;
    }
    const bool kept = previous == platform::ReadOutcome::Read && platform::write_file_atomically(backup, old);
    if (previous != platform::ReadOutcome::Missing && !kept)
      log_error("The previous " + path + " could not be kept as " + backup + ": " + system_reason());
    return true;
  });
  if (!saved) fail_save(path, failure.empty() ? "it cannot be written: " + system_reason() : failure);
}

// ---------------------------------------------------------------------------------------------
// The registry

std::unique_ptr<PropertyManagerRegistry> init_property_manager_registry() {
  return std::make_unique<PropertyManagerRegistry>();
}

void set_property_managers(PropertyManagerRegistry* registry) { g_registry = registry; }

PropertyManagerRegistry* property_managers() { return g_registry; }

GleamPropertyManagerPtr create_property_manager(PropertyManagerRegistry& registry, const std::string& id,
                                                const std::string& file_name) {
  // The store it replaces goes first, so that it has saved itself before the new one reads.
  remove_property_manager(registry, id);
  auto store = std::make_shared<GleamPropertyManager>();
  registry[id] = store;
  if (!file_name.empty()) store->load_file(file_name);
  return store;
}

void remove_property_manager(PropertyManagerRegistry& registry, const std::string& id) {
  auto it = registry.find(id);
  if (it == registry.end()) return;
  GleamPropertyManagerPtr store = std::move(it->second);
  registry.erase(it);
  store.reset();
}

GleamPropertyManager* find_property_manager(const PropertyManagerRegistry& registry, const std::string& id) {
  auto it = registry.find(id);
  return it == registry.end() ? nullptr : it->second.get();
}

GleamPropertyManagerPtr create_property_manager(const std::string& id, const std::string& file_name) {
  if (!g_registry) throw_logic_error(VAROK_PLACE, "No property store registry is published to create " + id + " in");
  return create_property_manager(*g_registry, id, file_name);
}

void remove_property_manager(const std::string& id) {
  if (g_registry) remove_property_manager(*g_registry, id);
}

GleamPropertyManager* find_property_manager(const std::string& id) {
  return g_registry ? find_property_manager(*g_registry, id) : nullptr;
}

GleamPropertyManager* common_property_manager() { return find_property_manager(common_property_manager_id); }

GleamPropertyManager* lang_property_manager() { return find_property_manager(lang_property_manager_id); }

}  // namespace varok::gleam
