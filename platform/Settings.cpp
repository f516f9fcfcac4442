#include "platform/Settings.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/Debug.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace platform {
namespace {

// The file is text so that a user can read and mend it:
//   ; comment
//   dword MusicVolume=85           (type 4, four bytes)
//   sz RuntimeError=some text      (type 1, the bytes up to the terminating zero)
//   hex3 Blob=0a0b0c               (any other type and size: the type number and the bytes)
//   [Test3D]                       (the values after it belong to that sub key)
// Names and texts escape bytes that would break a line or a field as \xHH.
struct Entry {
  std::string name;
  SettingValue value;
};
struct Section {
  std::string name;
  std::vector<Entry> entries;
};
using Document = std::vector<Section>;

std::mutex& store_mutex() {
  static std::mutex m;
  return m;
}

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool split_components(std::string_view path, std::vector<std::string>& parts) {
  std::string part;
  auto flush = [&]() {
    if (part.empty()) return true;
    if (part == "." || part == "..") return false;
    parts.push_back(part);
    part.clear();
    return true;
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!flush()) return false;
    } else {
      part += c;
    }
  }
  return flush();
}

// "A/b\\C" and "a\\B\\c" name the same sub key.
std::string section_name(std::string_view sub_key) {
  std::string out;
  for (char c : sub_key) {
    if (c == '/') c = '\\';
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

bool needs_escape(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '\\' || c == '=' || c == '[' || c == ']' || c == ';';
}

std::string escape(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (needs_escape(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    int hi = hex_digit(text[i + 2]), lo = hex_digit(text[i + 3]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 3;
  }
  return true;
}

std::string format_value(const SettingValue& v) {
  if (v.type == kSettingInt32 && v.data.size() == 4) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
    return "dword=" + std::to_string(n);
  }
  if (v.type == kSettingString && !v.data.empty() && v.data.find('\0') == v.data.size() - 1)
    return "sz=" + escape(std::string_view(v.data).substr(0, v.data.size() - 1));
  static const char kHex[] = "0123456789abcdef";
  std::string out = "hex" + std::to_string(v.type) + "=";
  for (char ch : v.data) {
    auto c = static_cast<unsigned char>(ch);
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

bool parse_value(std::string_view type, std::string_view text, SettingValue& v) {
  if (type == "dword") {
    if (text.empty() || text.size() > 10) return false;
    uint64_t n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return false;
    v.type = kSettingInt32;
    v.data.clear();
    for (int i = 0; i < 4; ++i) v.data += static_cast<char>((n >> (8 * i)) & 0xFF);
    return true;
  }
  if (type == "sz") {
    v.type = kSettingString;
    if (!unescape(text, v.data)) return false;
    v.data += '\0';
    return true;
  }
  if (type.substr(0, 3) != "hex" || type.size() == 3 || type.size() > 13 || text.size() % 2 != 0) return false;
  uint64_t t = 0;
  for (char c : type.substr(3)) {
    if (c < '0' || c > '9') return false;
    t = t * 10 + static_cast<uint64_t>(c - '0');
  }
  if (t > 0xFFFFFFFFu) return false;
  v.type = static_cast<uint32_t>(t);
  v.data.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    v.data += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

Document parse(std::string_view text, const std::string& file) {
  Document doc(1);  // the key's own values come first, without a header
  size_t pos = 0;
  int line_number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // edited on Windows
    if (line.empty() || line[0] == ';') continue;
    bool ok = false;
    if (line.front() == '[' && line.back() == ']') {
      std::string name;
      if ((ok = unescape(line.substr(1, line.size() - 2), name))) {
        name = section_name(name);
        Section* found = nullptr;
        for (Section& s : doc)
          if (same_name(s.name, name)) found = &s;
        if (found) {
          // A repeated header continues its section; keep the order of first sight.
          Section moved = std::move(*found);
          doc.erase(doc.begin() + (found - doc.data()));
          doc.push_back(std::move(moved));
        } else {
          doc.push_back(Section{name, {}});
        }
      }
    } else {
      size_t space = line.find(' ');
      size_t equals = line.find('=', space == std::string_view::npos ? 0 : space);
      Entry e;
      if (space != std::string_view::npos && equals != std::string_view::npos &&
          unescape(line.substr(space + 1, equals - space - 1), e.name) && !e.name.empty() &&
          parse_value(line.substr(0, space), line.substr(equals + 1), e.value)) {
        ok = true;
        auto& entries = doc.back().entries;
        bool replaced = false;
        for (Entry& old : entries)
          if (same_name(old.name, e.name)) {
            old.value = e.value;
            replaced = true;
          }
        if (!replaced) entries.push_back(std::move(e));
      }
    }
    if (!ok) debug_output(file + ":" + std::to_string(line_number) + ": unreadable setting line skipped\n");
  }
  return doc;
}

std::string format(const Document& doc, std::string_view key) {
  std::string out = "; Settings of " + escape(key) + ", kept like registry values.\n";
  for (const Section& s : doc) {
    if (!s.name.empty()) {
      if (s.entries.empty()) continue;
      out += "\n[" + escape(s.name) + "]\n";
    }
    for (const Entry& e : s.entries) {
      std::string value = format_value(e.value);
      size_t eq = value.find('=');
      out += value.substr(0, eq) + " " + escape(e.name) + value.substr(eq) + "\n";
    }
  }
  return out;
}

bool make_folders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Document load(const std::string& file) {
  auto text = read_whole_file(file);
  return text ? parse(*text, file) : Document(1);
}

Section* find_section(Document& doc, const std::string& name) {
  for (Section& s : doc)
    if (same_name(s.name, name)) return &s;
  return nullptr;
}

}  // namespace

std::string settings_file(std::string_view key) {
  std::vector<std::string> parts;
  if (!split_components(key, parts) || parts.empty()) return {};
  std::string path = user_config_folder();
  for (const std::string& p : parts) path += p + "/";
  // A key names the same folders however its case is written.
  return resolve_path(path + "settings.ini");
}

std::optional<SettingValue> read_setting(std::string_view key, std::string_view sub_key, std::string_view name) {
  std::string file = settings_file(key);
  if (file.empty() || name.empty()) return std::nullopt;
  std::lock_guard lock(store_mutex());
  Document doc = load(file);
  if (Section* s = find_section(doc, section_name(sub_key)))
    for (const Entry& e : s->entries)
      if (same_name(e.name, name)) return e.value;
  return std::nullopt;
}

bool write_setting(std::string_view key, std::string_view sub_key, std::string_view name, const SettingValue& value) {
  std::string file = settings_file(key);
  if (file.empty() || name.empty()) return false;
  std::lock_guard lock(store_mutex());
  Document doc = load(file);
  std::string section = section_name(sub_key);
  Section* s = find_section(doc, section);
  if (!s) {
    doc.push_back(Section{section, {}});
    s = &doc.back();
  }
  bool replaced = false;
  for (Entry& e : s->entries)
    if (same_name(e.name, name)) {
      e.value = value;
      replaced = true;
    }
  if (!replaced) s->entries.push_back(Entry{std::string(name), value});
  if (!make_folders(file.substr(0, file.rfind('/')))) return false;
  return write_file_atomically(file, format(doc, key));
}

bool erase_setting(std::string_view key, std::string_view sub_key, std::string_view name) {
  std::string file = settings_file(key);
  if (file.empty() || name.empty()) return false;
  std::lock_guard lock(store_mutex());
  Document doc = load(file);
  Section* s = find_section(doc, section_name(sub_key));
  if (!s) return false;
  for (auto it = s->entries.begin(); it != s->entries.end(); ++it)
    if (same_name(it->name, name)) {
      s->entries.erase(it);
      return write_file_atomically(file, format(doc, key));
    }
  return false;
}

}  // namespace platform
