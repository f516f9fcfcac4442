#include "src/varok/gleam/XmlAttributesReader.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string_view>
#include <vector>

#include "framework/media/XMLParser.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/ConfigAttribute.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam {

namespace {

// An occurrence number as it follows a numbered name: five digits at least.
void append_number(std::string& out, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", number);
  out += text;
}

constexpr uint32_t kNone = UINT32_MAX;

uint64_t hash_text(uint64_t seed, std::string_view text) {
  // FNV-1a over the bytes after the seed.
  uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9E3779B97F4A7C15ull);
  for (unsigned char c : text) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

}  // namespace

// Nodes are element paths: a path segment ("item.00002") below its parent node, each path kept
// once however many elements share it. Entries are keys: an attribute name of a node, with its
// text. The texts live one after another in `text`; two open-addressed tables find a node by
// (parent, segment) and an entry by (node, name).
struct XmlAttributesReader::Store {
  struct Node {
    uint32_t parent;
    uint32_t at;
    uint32_t size;
  };
  struct Entry {
    uint32_t node;
    uint32_t name_at;
    uint32_t name_size;
    uint32_t value_at;
    uint32_t value_size;
  };

  std::string text;
  std::deque<Node> nodes;
  std::deque<Entry> entries;
  // 1 + the index of a node or entry, 0 where none is; a power of two long.
  std::vector<uint32_t> node_slots = std::vector<uint32_t>(16);
  std::vector<uint32_t> entry_slots = std::vector<uint32_t>(16);

  // A text kept in `text`, by its place, which stays when `text` grows.
  struct Span {
    uint32_t at;
    uint32_t size;
  };
  // Orders spans of `text` by their texts, and finds them by a text.
  struct SpanLess {
    using is_transparent = void;
    const std::string* text;
    std::string_view of(Span s) const { return {text->data() + s.at, s.size}; }
    static std::string_view of(std::string_view s) { return s; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return of(a) < of(b);
    }
  };

  std::string_view view(uint32_t at, uint32_t size) const { return {text.data() + at, size}; }
  uint32_t keep(std::string_view part) {
    const auto at = static_cast<uint32_t>(text.size());
    text.append(part);
    return at;
  }

  static uint64_t node_hash(uint32_t parent, std::string_view segment) { return hash_text(parent, segment); }
  static uint64_t entry_hash(uint32_t node, std::string_view name) { return hash_text(~uint64_t{node}, name); }

  // The slot where (parent, segment) is, or the empty slot where it would go.
  size_t node_slot(uint32_t parent, std::string_view segment) const {
    const size_t mask = node_slots.size() - 1;
    for (size_t i = node_hash(parent, segment) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = node_slots[i];
      if (slot == 0) return i;
      const Node& n = nodes[slot - 1];
      if (n.parent == parent && view(n.at, n.size) == segment) return i;
    }
  }
  size_t entry_slot(uint32_t node, std::string_view name) const {
    const size_t mask = entry_slots.size() - 1;
    for (size_t i = entry_hash(node, name) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = entry_slots[i];
      if (slot == 0) return i;
      const Entry& e = entries[slot - 1];
      if (e.node == node && view(e.name_at, e.name_size) == name) return i;
    }
  }

  // Grows a table to keep it at most three quarters full.
  template <typename Hash>
  static void grow(std::vector<uint32_t>& slots, size_t count, Hash hash) {
    if ((count + 1) * 4 <= slots.size() * 3) return;
    std::vector<uint32_t> bigger(slots.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (uint32_t slot : slots) {
      if (slot == 0) continue;
      size_t i = hash(slot - 1) & mask;
      while (bigger[i] != 0) i = (i + 1) & mask;
      bigger[i] = slot;
    }
    slots.swap(bigger);
  }

  uint32_t find_node(uint32_t parent, std::string_view segment) const {
    const uint32_t slot = node_slots[node_slot(parent, segment)];
    return slot == 0 ? kNone : slot - 1;
  }

  uint32_t intern_node(uint32_t parent, std::string_view segment) {
    if (const uint32_t found = find_node(parent, segment); found != kNone) return found;
    grow(node_slots, nodes.size(), [this](uint32_t i) { return node_hash(nodes[i].parent, view(nodes[i].at, nodes[i].size)); });
    const auto index = static_cast<uint32_t>(nodes.size());
    nodes.push_back(Node{parent, keep(segment), static_cast<uint32_t>(segment.size())});
    node_slots[node_slot(parent, segment)] = index + 1;
    return index;
  }

  // A later attribute of the same key replaces the earlier one's text.
  void set(uint32_t node, std::string_view name, std::string_view value) {
    size_t slot = entry_slot(node, name);
    if (entry_slots[slot] != 0) {
      Entry& e = entries[entry_slots[slot] - 1];
      e.value_at = keep(value);
      e.value_size = static_cast<uint32_t>(value.size());
      return;
    }
    grow(entry_slots, entries.size(), [this](uint32_t i) {
      return entry_hash(entries[i].node, view(entries[i].name_at, entries[i].name_size));
    });
    const auto index = static_cast<uint32_t>(entries.size());
    const uint32_t name_at = keep(name);
    entries.push_back(Entry{node, name_at, static_cast<uint32_t>(name.size()), keep(value), static_cast<uint32_t>(value.size())});
    entry_slots[entry_slot(node, name)] = index + 1;
  }

  // The entry of a whole key ("a/b.00001/@x"), found segment by segment.
  const Entry* find(std::string_view key) const {
    // An element name may itself begin with "@": each "/@" may be where the attribute starts.
    for (size_t at = key.find("/@"); at != std::string_view::npos; at = key.find("/@", at + 1)) {
      uint32_t node = kNone;
      std::string_view path = key.substr(0, at);
      for (;;) {
        const size_t slash = path.find('/');
        node = find_node(node, path.substr(0, slash));
        if (node == kNone || slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
      }
      if (node == kNone) continue;
      if (const uint32_t slot = entry_slots[entry_slot(node, key.substr(at + 2))]; slot != 0) return &entries[slot - 1];
    }
    return nullptr;
  }

  // Reads the document's elements into the store.
  xml::ElementCount read(xml::GleamXMLParser& parser);

  std::string key_of(const Entry& e) const {
    std::vector<uint32_t> chain;
    for (uint32_t n = e.node; n != kNone; n = nodes[n].parent) chain.push_back(n);
    std::string key;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (it != chain.rbegin()) key += '/';
      key += view(nodes[*it].at, nodes[*it].size);
    }
    return key + "/@" + std::string(view(e.name_at, e.name_size));
  }
};

// Numbering follows the open elements, so that each element costs the length of its own name
// and keys, whatever the depth and however many numbered siblings came before. Every open
// element keeps the counters of its numbered children ("item." under it counts 1, 2, ...);
// closing it forgets them, while its own counter stays with its parent for its next sibling.
// A counter is known by its path's text, and closing a path restarts every counter whose path
// goes on past that text: so the counters of siblings whose names only begin with the closed
// element's name ("item" closing restarts "item.") restart too.
xml::ElementCount XmlAttributesReader::Store::read(xml::GleamXMLParser& parser) {
  const bool bytes = parser.is_8bit();
  xml::ElementCount count;
  struct Open {
    std::string name;
    uint32_t node = kNone;  // the element's path below the outermost element
    std::map<Span, int, SpanLess> counters;
  };
  // What the store keeps comes from the document's own bytes, names and texts, numbers only
  // where the document names a numbered element: its size is about the document's.
  text.reserve(parser.InputSize());
  const SpanLess by_text{&text};
  // The document level first, then one entry per open element.
  std::vector<Open> open(1, Open{std::string(), kNone, std::map<Span, int, SpanLess>(by_text)});
  Gleam::XMLElement e;
  std::string segment;
  while (parser.NextElement(e)) {
    count.add(e);
    if (e.kind == Gleam::XMLElement::KindStart) {
      std::string name = detail::narrow_xml(e.text, bytes);
      // Only elements with attributes are counted; the others still number their children.
      auto& counters = open.back().counters;
      auto counter = counters.find(std::string_view(name));
      const bool counted = !e.attributes.empty() && !name.empty() && name.back() == '.';
      const int number = (counter != counters.end() ? counter->second : 0) + (counted ? 1 : 0);
      segment = name;
      if (number > 0) append_number(segment, number);
      // The outermost element names its own attributes' keys, and no key below it.
      const bool outermost = open.size() == 1;
      const uint32_t node = intern_node(outermost ? kNone : open.back().node, segment);
      if (counter != counters.end()) {
        counter->second = number;
      } else if (counted) {
        // The counter's name is the start of its element's segment, kept already.
        counters.emplace(Span{nodes[node].at, static_cast<uint32_t>(name.size())}, number);
      }
      open.push_back(Open{std::move(name), outermost ? kNone : node, std::map<Span, int, SpanLess>(by_text)});
      for (const auto& [attribute, value] : e.attributes)
        set(node, detail::narrow_xml(attribute, bytes), detail::narrow_xml(value, bytes));
    } else if (e.kind == Gleam::XMLElement::KindEnd && open.size() > 1) {
      const std::string name = std::move(open.back().name);
      open.pop_back();
      auto& counters = open.back().counters;
      for (auto it = counters.lower_bound(std::string_view(name));
           it != counters.end() && by_text.of(it->first).starts_with(name);)
        it = it->first.size > name.size() ? counters.erase(it) : std::next(it);
    }
  }
  return count;
}

XmlAttributesReader::XmlAttributesReader() = default;

XmlAttributesReader::XmlAttributesReader(const char* path) {
  if (path) load(path);
}

bool XmlAttributesReader::load(const std::string& path, bool report_damage) {
  m_store.reset();
  m_path = path;
  m_error.clear();
  xml::GleamXMLParser parser;
  if (!parser.OpenFile(path)) return false;
  auto store = std::make_shared<Store>();
  m_error = xml::damage_text(path, parser, store->read(parser));
  m_store = std::move(store);
  // The records before the damage stay usable, as callers expect; the report says that the
  // rest of the file was not read.
  if (!m_error.empty() && report_damage) report_data_fault(m_error + "; only what comes before it was read");
  return true;
}

std::map<std::string, std::string> XmlAttributesReader::values() const {
  std::map<std::string, std::string> all;
  if (m_store)
    for (const Store::Entry& e : m_store->entries)
      all.emplace(m_store->key_of(e), std::string(m_store->view(e.value_at, e.value_size)));
  return all;
}

bool XmlAttributesReader::exists(const char* key) const { return key && m_store && m_store->find(key) != nullptr; }
bool XmlAttributesReader::exists(const std::string& key) const { return m_store && m_store->find(key) != nullptr; }

std::string XmlAttributesReader::value(const std::string& key) const { return value(key, std::string()); }

std::string XmlAttributesReader::value(const std::string& key, const std::string& missing) const {
  const Store::Entry* e = m_store ? m_store->find(key) : nullptr;
  return e ? std::string(m_store->view(e->value_at, e->value_size)) : missing;
}

float XmlAttributesReader::float_value_or(const std::string& key, float fallback) const {
  const Store::Entry* e = m_store ? m_store->find(key) : nullptr;
  return e ? static_cast<float>(ConfigAttribute(std::string(m_store->view(e->value_at, e->value_size)))) : fallback;
}

}  // namespace varok::gleam
