#include "src/varok/gleam/XmlAttributesReader.h"

#include <cstdio>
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

}  // namespace

XmlAttributesReader::XmlAttributesReader() = default;

XmlAttributesReader::XmlAttributesReader(const char* path) {
  if (path) load(path);
}

bool XmlAttributesReader::load(const std::string& path, bool report_damage) {
  m_values.clear();
  m_path = path;
  m_error.clear();
  xml::GleamXMLParser parser;
  if (!parser.OpenFile(path)) return false;
  m_error = xml::damage_text(path, parser, read_elements(parser));
  // The records before the damage stay usable, as callers expect; the report says that the
  // rest of the file was not read.
  if (!m_error.empty() && report_damage) report_data_fault(m_error + "; only what comes before it was read");
  return true;
}

// Numbering follows the open elements, so that each element costs the length of its own name
// and keys, whatever the depth and however many numbered siblings came before. Every open
// element keeps the counters of its numbered children ("item." under it counts 1, 2, ...);
// closing it forgets them, while its own counter stays with its parent for its next sibling.
// A counter is known by its path's text, and closing a path restarts every counter whose path
// goes on past that text: so the counters of siblings whose names only begin with the closed
// element's name ("item" closing restarts "item.") restart too.
xml::ElementCount XmlAttributesReader::read_elements(xml::GleamXMLParser& parser) {
  const bool bytes = parser.is_8bit();
  xml::ElementCount count;
  struct Open {
    std::string name;
    size_t below_size = 0;  // the length of `below` before this element's part
    std::map<std::string, int> counters;
  };
  // The document level first, then one entry per open element.
  std::vector<Open> open(1);
  // The numbered path of the innermost open element without the outermost element's name, which
  // no key carries below it.
  std::string below;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    count.add(e);
    if (e.kind == Gleam::XMLElement::KindStart) {
      std::string name = detail::narrow_xml(e.text, bytes);
      // Only elements with attributes are counted; the others still number their children.
      auto& counters = open.back().counters;
      if (!e.attributes.empty() && !name.empty() && name.back() == '.') ++counters[name];
      auto counter = counters.find(name);
      const int number = counter != counters.end() ? counter->second : 0;
      const size_t depth = open.size();
      const size_t below_size = below.size();
      std::string prefix;
      if (depth == 1) {
        prefix = name;
        if (number > 0) append_number(prefix, number);
      } else {
        if (depth > 2) below += '/';
        below += name;
        if (number > 0) append_number(below, number);
        prefix = below;
      }
      open.push_back(Open{std::move(name), below_size, {}});
      prefix += "/@";
      for (const auto& [attribute, value] : e.attributes)
        m_values[prefix + detail::narrow_xml(attribute, bytes)] = detail::narrow_xml(value, bytes);
    } else if (e.kind == Gleam::XMLElement::KindEnd && open.size() > 1) {
      const std::string name = std::move(open.back().name);
      below.resize(open.back().below_size);
      open.pop_back();
      auto& counters = open.back().counters;
      for (auto it = counters.lower_bound(name); it != counters.end() && it->first.starts_with(name);)
        it = it->first.size() > name.size() ? counters.erase(it) : std::next(it);
    }
  }
  return count;
}

bool XmlAttributesReader::exists(const char* key) const { return key && m_values.count(key) != 0; }
bool XmlAttributesReader::exists(const std::string& key) const { return m_values.count(key) != 0; }

std::string XmlAttributesReader::value(const std::string& key) const { return value(key, std::string()); }

std::string XmlAttributesReader::value(const std::string& key, const std::string& missing) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? missing : it->second;
}

float XmlAttributesReader::float_value_or(const std::string& key, float fallback) const {
  auto it = m_values.find(key);
  return it == m_values.end() ? fallback : static_cast<float>(ConfigAttribute(it->second));
}

}  // namespace varok::gleam
