#include "src/varok/gleam/Config.h"

#include "platform/FileSystem.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam {

namespace {

LogCategory& config_errors() {
  static LogCategory category("Config", log_error_bit);
  return category;
}

constexpr const char* kLineEnd = "\r\n";
// The most bytes of element keys a configuration file may give per byte of its own, and in any
// case: far beyond any file the program writes, whose elements nest as deep as its keys' paths.
constexpr size_t kMaxKeyBytesPerByte = 8;
constexpr size_t kKeyBytesAlways = 4096;

// Attribute text for the file: the markup characters escaped, and every byte beyond ASCII (ANSI
// code page) written as a character reference, so that the text reads back unchanged through
// the parser's one-byte-per-character reading and the file is well-formed XML.
void write_text(std::string& out, const std::string& text) {
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '"': out += "&quot;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      default: break;
    }
    if (b < 0x20 || b >= 0x80) {
      std::u16string wide;
      to_wide_buffer(&c, 1, wide, ansi_code_page);
      unsigned code = wide.size() == 1 ? wide[0] : b;
      out += "&#" + std::to_string(code) + ";";
      continue;
    }
    out += c;
  }
}

std::string aside_name(const std::string& path) {
  std::string name = path + ".damaged";
  for (int n = 2; platform::file_info(name).has_value() && n < 1000; ++n) name = path + ".damaged" + std::to_string(n);
  return name;
}

}  // namespace

BasicConfigValue::~BasicConfigValue() = default;

std::pair<std::string, std::string> Config::split_key(const std::string& key) {
  size_t at = key.rfind('@');
  if (at == std::string::npos) return {key, key};
  return {key.substr(0, at == 0 ? 0 : at - 1), key.substr(at + 1)};
}

void Config::report_bad_value(const std::string& key, const std::string& text) {
  LogLine line = config_errors().begin_line();
  if (line.active()) {
    line << "the text \"" << text << "\" of " << key << " does not convert; the default is used";
    line.end();
  }
}

bool Config::load(const std::string& path) {
  m_elements.clear();
  m_error.clear();
  xml::GleamXMLParser parser;
  if (!parser.OpenFile(path)) return false;
  const bool bytes = parser.is_8bit();
  // Every element with attributes is keyed by its whole path, so a document nested deep could
  // make its keys many times larger than itself, and their making as slow. Past this, it is
  // refused as damaged.
  const size_t key_budget = kMaxKeyBytesPerByte * parser.InputSize() + kKeyBytesAlways;
  size_t key_bytes = 0;
  xml::ElementCount count;
  // The open elements' path below the outermost one, and its length before each of them.
  std::string below;
  std::vector<size_t> below_sizes;
  Gleam::XMLElement e;
  while (parser.NextElement(e)) {
    count.add(e);
    if (e.kind == Gleam::XMLElement::KindEnd && !below_sizes.empty()) {
      below.resize(below_sizes.back());
      below_sizes.pop_back();
      continue;
    }
    if (e.kind != Gleam::XMLElement::KindStart) continue;
    const std::string name = detail::narrow_xml(e.text, bytes);
    const bool outermost = below_sizes.empty();
    below_sizes.push_back(below.size());
    if (!outermost) {
      if (!below.empty()) below += '/';
      below += name;
    }
    if (e.attributes.empty()) continue;
    const std::string& element = outermost ? name : below;
    key_bytes += element.size();
    if (key_bytes > key_budget) {
      parser.refuse(u"Elements Nested Too Deep For The Size Of The File");
      break;
    }
    Attributes& list = m_elements[element];
    for (const auto& [attribute, value] : e.attributes)
      list.emplace_back(detail::narrow_xml(attribute, bytes), ConfigAttribute(detail::narrow_xml(value, bytes)));
  }
  m_error = xml::damage_text(path, parser, count);
  if (m_error.empty()) return true;
  m_elements.clear();
  return false;
}

std::string Config::keep_aside(const std::string& path) {
  const std::string aside = aside_name(path);
  if (platform::move_file(path, aside)) return aside;
  LogLine line = config_errors().begin_line();
  if (line.active()) {
    line << "'" << path << "' could not be kept aside: " << platform::error_text(platform::last_error());
    line.end();
  }
  return {};
}

std::string Config::to_text() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  out += kLineEnd;
  out += "<root>";
  out += kLineEnd;
  for (const auto& [path, attributes] : m_elements) {
    if (attributes.empty()) continue;
    // A path of several levels becomes nested elements, which read back as the same path.
    std::vector<std::string> parts;
    for (size_t begin = 0;;) {
      size_t slash = path.find('/', begin);
      parts.push_back(path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin));
      if (slash == std::string::npos) break;
      begin = slash + 1;
    }
    out += "  ";
    for (size_t i = 0; i + 1 < parts.size(); ++i) out += "<" + parts[i] + ">";
    out += "<" + parts.back();
    out += kLineEnd;
    for (size_t i = 0; i < attributes.size(); ++i) {
      out += "    " + attributes[i].first + "=\"";
      write_text(out, attributes[i].second.str());
      out += "\"";
      if (i + 1 == attributes.size()) {
        out += "/>";
        for (size_t j = parts.size() - 1; j-- > 0;) out += "</" + parts[j] + ">";
      }
      out += kLineEnd;
    }
  }
  out += "</root>";
  out += kLineEnd;
  return out;
}

bool Config::save(const std::string& path) const {
  if (platform::write_file_atomically(path, to_text())) return true;
  LogLine line = config_errors().begin_line();
  if (line.active()) {
    line << "'" << path << "' cannot be written: " << platform::error_text(platform::last_error());
    line.end();
  }
  return false;
}

bool Config::sync_values() {
  bool added = false;
  for (BasicConfigValue* value : m_registered) added = value->sync() || added;
  return added;
}

void Config::register_value(BasicConfigValue* value) { m_registered.push_back(value); }

bool Config::exists(const std::string& key) const { return lookup(key) != nullptr; }

Config::Attributes::iterator Config::find(const std::string& key, bool& found) {
  found = false;
  auto [element, name] = split_key(key);
  auto it = m_elements.find(element);
  if (it == m_elements.end()) return {};
  for (auto attribute = it->second.begin(); attribute != it->second.end(); ++attribute) {
    if (attribute->first == name) {
      found = true;
      return attribute;
    }
  }
  return {};
}

const ConfigAttribute* Config::lookup(const std::string& key) const {
  bool found = false;
  auto it = const_cast<Config*>(this)->find(key, found);
  return found ? &it->second : nullptr;
}

void Config::set(const std::string& key, const std::string& text) {
  auto [element, name] = split_key(key);
  m_elements[element].emplace_back(name, ConfigAttribute(text));
}

Config& app_config() {
  static Config config;
  return config;
}

Config& user_config() {
  static Config config;
  return config;
}

}  // namespace varok::gleam
