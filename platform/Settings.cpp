#include "platform/Settings.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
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
//   [Test3D]                       (the values after it belong to that sub key; [] is the key)
// Names and texts escape bytes that would break a line or a field as \xHH.
//
// A user may have edited it: a rewrite changes only the lines of the values written or erased,
// and keeps every other line (comments, lines it cannot read) where and as it stands. Values
// after a header it cannot read belong to no sub key it knows of: they are kept, never read,
// and never taken for the values of the sub key before them.
struct Line {
  enum class Kind { Other, Header, Entry };
  Kind kind = Kind::Other;
  std::string text;
  // The sub key of an entry or header; an entry after an unreadable header has none.
  bool addressable = false;
  std::string section;
  std::string name;
  SettingValue value;
};
struct Document {
  std::vector<Line> lines;
};

// A settings file is a few hundred bytes; anything this large is not one, and is not taken in.
constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;
// How long a writer waits for another process to finish its write.
constexpr int kLockAttempts = 200;
constexpr useconds_t kLockRetryMicroseconds = 10000;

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

// "[name]", optionally followed by white space and a comment.
bool parse_header(std::string_view line, std::string& name) {
  size_t close = line.find(']');
  if (line.empty() || line.front() != '[' || close == std::string_view::npos) return false;
  std::string_view rest = line.substr(close + 1);
  size_t first = rest.find_first_not_of(" \t");
  if (first != std::string_view::npos && rest[first] != ';') return false;
  if (!unescape(line.substr(1, close - 1), name)) return false;
  name = section_name(name);
  return true;
}

bool parse_entry(std::string_view line, std::string& name, SettingValue& value) {
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  size_t equals = line.find('=', space);
  return equals != std::string_view::npos && unescape(line.substr(space + 1, equals - space - 1), name) &&
         !name.empty() && parse_value(line.substr(0, space), line.substr(equals + 1), value);
}

std::string entry_text(const std::string& name, const SettingValue& value) {
  std::string formatted = format_value(value);
  size_t eq = formatted.find('=');
  return formatted.substr(0, eq) + " " + escape(name) + formatted.substr(eq);
}

Document parse(std::string_view text, const std::string& file) {
  Document doc;
  std::string section;  // the key's own values come first, without a header
  bool addressable = true;
  size_t pos = 0;
  int line_number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    Line line;
    line.text = std::string(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_number;
    std::string_view content = line.text;
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);  // edited on Windows
    if (content.empty() || content.front() == ';') {
      line.addressable = addressable;
      line.section = section;
      doc.lines.push_back(std::move(line));
      continue;
    }
    bool ok = false;
    if (content.front() == '[') {
      std::string name;
      ok = parse_header(content, name);
      addressable = ok;
      section = ok ? name : std::string();
      if (ok) line.kind = Line::Kind::Header;
    } else if (parse_entry(content, line.name, line.value)) {
      ok = addressable;
      if (ok) line.kind = Line::Kind::Entry;
    }
    line.addressable = addressable;
    line.section = section;
    if (!ok) debug_output(file + ":" + std::to_string(line_number) + ": setting line not understood; kept as it is\n");
    doc.lines.push_back(std::move(line));
  }
  return doc;
}

bool is_entry(const Line& line, const std::string& section, std::string_view name) {
  return line.kind == Line::Kind::Entry && line.addressable && same_name(line.section, section) &&
         same_name(line.name, name);
}

// The last line holding the value counts, as it did when the file was read from top to bottom.
const Line* find_entry(const Document& doc, const std::string& section, std::string_view name) {
  const Line* found = nullptr;
  for (const Line& line : doc.lines)
    if (is_entry(line, section, name)) found = &line;
  return found;
}

void set_entry(Document& doc, const std::string& section, std::string_view name, const SettingValue& value) {
  bool replaced = false;
  for (Line& line : doc.lines) {
    if (!is_entry(line, section, name)) continue;
    line.value = value;
    line.text = entry_text(line.name, value);
    replaced = true;
  }
  if (replaced) return;
  Line entry;
  entry.kind = Line::Kind::Entry;
  entry.addressable = true;
  entry.section = section;
  entry.name = std::string(name);
  entry.value = value;
  entry.text = entry_text(entry.name, value);
  // After the section's last value, or its (last) header; the key's own values go before the
  // first header.
  size_t at = doc.lines.size();
  bool placed = false;
  for (size_t i = doc.lines.size(); i-- > 0 && !placed;) {
    const Line& line = doc.lines[i];
    if (line.kind == Line::Kind::Entry && line.addressable && same_name(line.section, section)) {
      at = i + 1;
      placed = true;
    }
  }
  for (size_t i = doc.lines.size(); i-- > 0 && !placed;) {
    const Line& line = doc.lines[i];
    if (line.kind == Line::Kind::Header && same_name(line.section, section)) {
      at = i + 1;
      placed = true;
    }
  }
  if (!placed && section.empty()) {
    at = doc.lines.size();
    for (size_t i = 0; i < doc.lines.size(); ++i) {
      if (doc.lines[i].kind == Line::Kind::Header || !doc.lines[i].addressable) {
        at = i;
        break;
      }
    }
    // Before the blank lines that set the first header apart.
    while (at > 0 && doc.lines[at - 1].kind == Line::Kind::Other && doc.lines[at - 1].text.empty()) --at;
    placed = true;
  }
  if (!placed) {
    Line header;
    header.kind = Line::Kind::Header;
    header.addressable = true;
    header.section = section;
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "[" + text + "]".
    header.text = "[";
    header.text += escape(section);
    header.text += ']';
    doc.lines.push_back(Line{});
    doc.lines.push_back(std::move(header));
    at = doc.lines.size();
  }
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

bool erase_entry(Document& doc, const std::string& section, std::string_view name) {
  size_t before = doc.lines.size();
  std::erase_if(doc.lines, [&](const Line& line) { return is_entry(line, section, name); });
  return doc.lines.size() != before;
}

std::string format(const Document& doc, std::string_view key) {
  std::string out;
  if (doc.lines.empty()) out = "; Settings of " + escape(key) + ", kept like registry values.\n";
  for (const Line& line : doc.lines) out += line.text + "\n";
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

enum class LoadResult { Read, Missing, Unreadable };

// What the last read of each file found, with the file's identity then: a value is looked up
// without reading the whole file again while the file stays the one that was read.
struct Cached {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  Document doc;
};

std::map<std::string, Cached>& cache() {
  static std::map<std::string, Cached> files;
  return files;
}

bool same_file(const struct stat& st, const Cached& cached) {
  return st.st_dev == cached.device && st.st_ino == cached.inode && st.st_size == cached.size &&
         st.st_mtim.tv_sec == cached.modified.tv_sec && st.st_mtim.tv_nsec == cached.modified.tv_nsec;
}

void report_unreadable(const std::string& file, const std::string& why) {
  debug_output(file + ": the settings cannot be read (" + why + "); they are left as they are and not written\n");
}

// The file as it is now; an unreadable one is reported, and the caller must not write over it,
// since everything the file held would be lost.
LoadResult load(const std::string& file, Document& doc) {
  struct stat before {};
  if (::stat(file.c_str(), &before) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    cache().erase(file);
    doc = Document{};
    return LoadResult::Missing;
  }
  auto it = cache().find(file);
  if (it != cache().end() && S_ISREG(before.st_mode) && same_file(before, it->second)) {
    doc = it->second.doc;
    return LoadResult::Read;
  }
  cache().erase(file);
  std::string text;
  switch (read_regular_file(file, kMaxSettingsFileBytes, text)) {
    case ReadOutcome::Read: break;
    case ReadOutcome::Missing: doc = Document{}; return LoadResult::Missing;
    case ReadOutcome::NotRegular: report_unreadable(file, "not a regular file"); return LoadResult::Unreadable;
    case ReadOutcome::TooLarge:
      report_unreadable(file, "larger than " + std::to_string(kMaxSettingsFileBytes) + " bytes");
      return LoadResult::Unreadable;
    case ReadOutcome::Failed: report_unreadable(file, error_text(last_error())); return LoadResult::Unreadable;
  }
  doc = parse(text, file);
  struct stat after {};
  // Kept only when nothing changed the file while it was read.
  if (::stat(file.c_str(), &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino &&
      after.st_size == static_cast<off_t>(text.size()) && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
    cache()[file] = Cached{after.st_dev, after.st_ino, after.st_size, after.st_mtim, doc};
  return LoadResult::Read;
}

// Another process writing the same store must not lose this one's change or have its own lost:
// writers hold a lock on the folder from reading the file to renaming the new one into place.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        held = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      ::usleep(kLockRetryMicroseconds);
    }
  }
  ~FolderLock() {
    if (fd >= 0) ::close(fd);  // closing releases the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool locked() const { return held; }

 private:
  int fd = -1;
  bool held = false;
};

std::string folder_of(const std::string& file) { return file.substr(0, file.rfind('/')); }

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
  Document doc;
  if (load(file, doc) != LoadResult::Read) return std::nullopt;
  if (const Line* entry = find_entry(doc, section_name(sub_key), name)) return entry->value;
  return std::nullopt;
}

bool write_setting(std::string_view key, std::string_view sub_key, std::string_view name, const SettingValue& value) {
  return write_settings(key, {SettingWrite{std::string(sub_key), std::string(name), value}});
}

bool write_settings(std::string_view key, const std::vector<SettingWrite>& values) {
  std::string file = settings_file(key);
  if (file.empty() || values.empty()) return false;
  for (const SettingWrite& v : values)
    if (v.name.empty()) return false;
  std::lock_guard lock(store_mutex());
  Document doc;
  // The file already holding every value is not written, nor is its folder made.
  if (load(file, doc) == LoadResult::Read && std::all_of(values.begin(), values.end(), [&](const SettingWrite& v) {
        const Line* entry = find_entry(doc, section_name(v.sub_key), v.name);
        return entry != nullptr && entry->value == v.value;
      }))
    return true;
  if (!make_folders(folder_of(file))) return false;
  FolderLock folder(folder_of(file));
  if (!folder.locked()) {
    debug_output(file + ": another process holds the settings; the value " + values.front().name +
                 (values.size() > 1 ? " and the others with it were" : " was") + " not written\n");
    return false;
  }
  // Read again under the lock: another process may have written since.
  const LoadResult loaded = load(file, doc);
  if (loaded == LoadResult::Unreadable) return false;
  bool changed = loaded == LoadResult::Missing;
  for (const SettingWrite& v : values) {
    const std::string section = section_name(v.sub_key);
    const Line* entry = find_entry(doc, section, v.name);
    if (entry != nullptr && entry->value == v.value) continue;
    set_entry(doc, section, v.name, v.value);
    changed = true;
  }
  return !changed || write_file_atomically(file, format(doc, key));
}

bool erase_setting(std::string_view key, std::string_view sub_key, std::string_view name) {
  std::string file = settings_file(key);
  if (file.empty() || name.empty()) return false;
  std::lock_guard lock(store_mutex());
  Document doc;
  if (load(file, doc) != LoadResult::Read) return false;
  FolderLock folder(folder_of(file));
  if (!folder.locked() || load(file, doc) != LoadResult::Read) return false;
  if (!erase_entry(doc, section_name(sub_key), name)) return false;
  return write_file_atomically(file, format(doc, key));
}

}  // namespace platform
