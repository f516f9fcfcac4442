#include "src/varok/gleam/XmlAttributesReader.h"

#include <cstdio>
#include <vector>

#include "framework/media/XMLParser.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam {

namespace {

using Counters = std::map<std::string, int>;

// Appends each counted component's occurrence number (five digits at least) to it.
std::string number_path(Counters& counters, const std::string& path) {
  if (!path.empty() && path.back() == '.') ++counters[path];
  std::string raw, out;
  size_t begin = 0;
  for (;;) {
    size_t end = path.find('/', begin);
    std::string component = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (begin > 0) {
      raw += '/';
      out += '/';
    }
    raw += component;
    out += component;
    auto it = counters.find(raw);
    if (it != counters.end()) {
      char number[16];
      std::snprintf(number, sizeof number, "%05d", it->second);
      out += number;
    }
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return out;
}

// A closed element restarts the numbering of everything below it; its own counter stays for
// its next sibling.
void reset_counters(Counters& counters, const std::string& path) {
  for (auto it = counters.begin(); it != counters.end();) {
    bool below = false;
    for (size_t at = it->first.find(path); at != std::string::npos; at = it->first.find(path, at + 1)) {
      if (at + path.size() < it->first.size()) {
        below = true;
        break;
      }
    }
    it = below ? counters.erase(it) : std::next(it);
  }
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

xml::ElementCount XmlAttributesReader::read_elements(xml::GleamXMLParser& parser) {
  const bool bytes = parser.is_8bit();
  Counters counters;
  xml::ElementCount count;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    count.add(e);
    if (e.kind == Gleam::XMLElement::KindStart && !e.attributes.empty()) {
      std::string path = detail::narrow_xml(e.path, bytes) + "/" + detail::narrow_xml(e.text, bytes);
      std::string prefix = number_path(counters, path) + "/@";
      for (const auto& [name, value] : e.attributes) {
        std::string key = prefix + detail::narrow_xml(name, bytes);
        key.erase(0, key.find('/') + 1);
        m_values[key] = detail::narrow_xml(value, bytes);
      }
    } else if (e.kind == Gleam::XMLElement::KindEnd) {
      reset_counters(counters, detail::narrow_xml(e.path, bytes));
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

}  // namespace varok::gleam
