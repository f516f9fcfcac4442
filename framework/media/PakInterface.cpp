/*
 * Serves opens, reads and searches from memory-mapped pak archives and falls back to the disk.
 * AddPakFile fills one sorted map keyed by upper-cased stored names, and lookups bring the
 * caller's name into the same form. An opened pak entry points straight into the mapping and is
 * descrambled as it is read, while a file with a stream is handed on to the C library. A search
 * walks the map first and then changes over to a disk listing for good. The p_ functions at the
 * end forward to the published interface when there is one.
 */
#include "framework/media/PakInterface.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakFormat.h"
#include "platform/FileMapping.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "platform/Paths.h"
#include "src/varok/Log.h"

// Held through unique_ptr so that its address stays the same while m_mappings grows; directory
// entries keep plain pointers to it.
struct PakMapping {
  std::string path;
  platform::MappedFile file;
};

// A search has two phases. While onDisk is false, lastKey, anyReturned and directories track the
// walk through the pak map; afterwards only the disk fields matter.
struct PakSearch {
  bool onDisk = false;
  std::vector<platform::FolderEntry> diskEntries;
  size_t diskNext = 0;
  std::string diskFolder;  // with a final "/", for the times of the entries
  bool anyReturned = false;
  // The map key of the last match. The next step resumes behind it by value, so the search keeps
  // no iterator between calls.
  std::string lastKey;
  std::string pattern;
  // Folder names already met, so that a folder holding many entries is reported at most once.
  std::set<std::string> directories;
};

PakInterface* gPakInterface = new PakInterface();

namespace {

varok::LogCategory& PakErrors() {
  // Built on first use, so it is ready even when a pak is added during static initialisation.
  static varok::LogCategory category("Gleam.PakInterface", varok::log_error_bit);
  return category;
}

// Only a to z change, whatever the locale; other bytes, such as those of non-ASCII names, pass
// through, so stored and requested names are folded alike.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Adds a separator only where one is needed: "img" and "a.png" give "img/a.png", "img/" gives the
// same, and an empty folder leaves "a.png" relative.
std::string PathInFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || IsSeparator(folder.back()) ? folder + name : folder + '/' + name;
}

bool IsReadMode(const char* mode) {
  std::string m;
  for (const char* p = mode; *p; ++p) m += UpperAscii(*p);
  // Modes that could write, such as "r+" or "w", do not match and so never reach a pak entry.
  return m == "R" || m == "RB" || m == "RT";
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Both separators count as equal, so "C:/Game/" matches "c:\game\".
    char x = IsSeparator(a[i]) ? '\\' : UpperAscii(a[i]);
    char y = IsSeparator(b[i]) ? '\\' : UpperAscii(b[i]);
    if (x != y) return false;
  }
  return true;
}

// The disk side of a search: the Windows pattern with "/" separators for the folder lister.
std::string DiskPattern(const std::string& normalized) {
  std::string p = normalized;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}

bool NextDiskEntry(PakSearch* search, PakFindData* data) {
  if (search->diskNext >= search->diskEntries.size()) return false;
  const platform::FolderEntry& e = search->diskEntries[search->diskNext++];
  *data = PakFindData();
  data->attributes = e.info.folder ? kPakAttributeDirectory : 0;
  uint64_t size = e.info.folder ? 0 : static_cast<uint64_t>(e.info.size);
  data->sizeLow = static_cast<uint32_t>(size & 0xFFFFFFFFu);
  data->sizeHigh = static_cast<uint32_t>(size >> 32);
  // When no time can be had, the three times keep the zeros of the fresh record.
  if (auto seconds = platform::file_modified_time(search->diskFolder + e.name)) {
    uint64_t t = FileTimeFromUnixSeconds(*seconds);
    data->creationTime = data->lastAccessTime = data->lastWriteTime = t;
  }
  data->fileName = e.name;
  return true;
}

bool StartDiskSearch(PakSearch* search, PakFindData* data) {
  // Set before anything is listed, so the change to the disk is final even when nothing is found
  // there.
  search->onDisk = true;
  std::string pattern = DiskPattern(search->pattern);
  size_t slash = pattern.rfind('/');
  search->diskFolder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  search->diskEntries = platform::list_folder(pattern);
  search->diskNext = 0;
  return NextDiskEntry(search, data);
}

}  // namespace

PakInterface::PakInterface() { PublishPakInterface(this); }

PakInterface::~PakInterface() {
  WithdrawPakInterface(this);
  // Entries point into the mappings, so they go first. Files still open on a pak entry must not be
  // read after this.
  m_directory.clear();
  m_mappings.clear();
}

std::string PakInterface::UpperCaseName(const std::string& name) {
  std::string key(name);
  for (char& c : key) c = UpperAscii(c);
  return key;
}

// Builds the key in one pass. For "Data/Images/../logo.png" the output has reached "DATA\IMAGES\"
// when the dots arrive; it is cut back to "DATA\" and ends as "DATA\LOGO.PNG". Null is treated as
// an empty name.
std::string PakInterface::NormalizePakPath(const char* name) {
  std::string in = name ? name : "";
  // A full path into the current folder names the same file as the relative rest of it.
  size_t skip = 0;
  // Only a name with a drive letter or a leading separator can be a full path, so the current
  // folder is not asked for otherwise.
  if (in.size() >= 2 && (in[1] == ':' || IsSeparator(in[0]))) {
    std::string prefix = platform::current_folder();
    // The final separator is part of the comparison, so the folder "C:/game" does not match
    // "C:/game2/a.png", and the rest starts without a separator.
    if (!prefix.empty() && !IsSeparator(prefix.back())) prefix += '/';
    if (!prefix.empty() && prefix.size() <= in.size() && EqualIgnoringCase(in.substr(0, prefix.size()), prefix))
      skip = prefix.size();
  }
  std::string out;
  out.reserve(in.size());
  bool lastWasSeparator = false;
  for (size_t i = skip; i < in.size(); ++i) {
    char c = in[i];
    if (IsSeparator(c)) {
      // A run of separators gives one backslash: "a//b" becomes "A\B".
      if (!lastWasSeparator) out += '\\';
      lastWasSeparator = true;
      continue;
    }
    bool afterSeparator = lastWasSeparator && !out.empty() && out.back() == '\\';
    lastWasSeparator = false;
    // Dots with no folder before them are kept, as there is nothing to step over: "a/../../b"
    // becomes "..\B".
    if (c == '.' && afterSeparator && i + 1 < in.size() && in[i + 1] == '.') {
      // "dir\.." steps back to the parent: over the separator, then over the folder's name.
      out.pop_back();
      size_t back = out.rfind('\\');
      out.resize(back == std::string::npos ? 0 : back + 1);
      ++i;  // the second dot
      // The parent left in the output already ends with a separator, so the one after the dots is
      // swallowed. Marking it as seen lets a directly following ".." step back again.
      if (i + 1 < in.size() && IsSeparator(in[i + 1])) {
        ++i;
        lastWasSeparator = true;
      }
      continue;
    }
    out += UpperAscii(c);
  }
  return out;
}

bool PakInterface::AddPakFile(const std::string& path) {
  auto mapping = std::make_unique<PakMapping>();
  mapping->path = path;
  if (!mapping->file.open(path)) {
    return false;
  }
  const PakMapping* collection = mapping.get();
  // Stored before the directory is read and kept even if that fails, because the pak's own entry
  // below points into it.
  m_mappings.push_back(std::move(mapping));

  std::string base = path;
  size_t slash = base.find_last_of('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t backslash = base.find_last_of('\\');
  if (backslash != std::string::npos) base = base.substr(backslash + 1);
  // The pak's own entry covers the whole file; it stays whatever the directory holds.
  size_t total = collection->file.size();
  PakEntry own;
  own.mapping = collection;
  own.name = base;
  own.start = 0;
  // Sizes and positions are signed 32-bit, so a larger file is covered only up to that limit.
  own.size = static_cast<int32_t>(std::min<size_t>(total, 0x7FFFFFFF));
  m_directory[UpperCaseName(base)] = own;

  std::vector<PakRecord> records;
  std::string error;
  if (!ReadPakDirectory(collection->file.data(), total, records, error)) {
    varok::LogLine line = PakErrors().begin_line();
    if (line.active()) {
      line << "'" << path << "': " << error << "; the archive is not used";
      line.end();
    }
    return false;
  }
  for (PakRecord& r : records) {
    PakEntry entry;
    entry.mapping = collection;
    entry.fileTime = r.fileTime;
    // ReadPakDirectory has kept starts and ends within 0x7FFFFFFF, so neither cast changes a
    // value.
    entry.start = static_cast<int32_t>(r.start);
    entry.size = static_cast<int32_t>(r.size);
    // The key has to be made before the name is moved out. Separators are not converted here,
    // while lookups ask with backslashes.
    std::string key = UpperCaseName(r.name);
    entry.name = std::move(r.name);
    m_directory[std::move(key)] = std::move(entry);
  }
  return true;
}

PakFile* PakInterface::OpenFile(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  if (IsReadMode(mode)) {
    auto it = m_directory.find(NormalizePakPath(name));
    if (it != m_directory.end()) {
      PakFile* file = new PakFile;
      // Map nodes do not move, so this pointer stays valid when later paks add entries.
      file->entry = &it->second;
      // No bytes are copied at the open; the pointer leads to still scrambled data, which each
      // read method must descramble.
      file->data = it->second.mapping->file.data() + it->second.start;
      file->size = it->second.size;
      return file;
    }
  }
  // Reached by every mode that is not a plain read, and by reads of names that no pak holds.
  return PakDiskOpen(name, mode);
}

int PakInterface::CloseFile(PakFile* file) {
  if (!file) return 0;
  if (file->stream) return PakDiskClose(file);
  // A pak file owns nothing but this record; the mapping stays for other files.
  delete file;
  return 0;
}

int PakInterface::Seek(PakFile* file, long offset, int origin) {
  if (!file) return -1;
  if (file->stream) return std::fseek(file->stream, offset, origin);
  int64_t size = file->size;
  // Widened to 64 bits so that adding the offset below cannot wrap a 32-bit position.
  int64_t position = file->position;
  // From the end counts like the disk: the size plus the (usually negative) offset.
  if (origin == SEEK_SET)
    position = offset;
  else if (origin == SEEK_CUR)
    position += offset;
  else if (origin == SEEK_END)
    position = size + offset;
  // A target outside the entry is pulled to its nearest end and still counts as success: at 90 of
  // 100 bytes, moving on by 20 stops at 100. The other methods rely on the position staying
  // between 0 and size. An unknown origin leaves it where it was.
  file->position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, size));
  return 0;
}

long PakInterface::Tell(PakFile* file) {
  if (!file) return -1;
  if (file->stream) return std::ftell(file->stream);
  return file->position;
}

size_t PakInterface::Read(void* buffer, size_t elementSize, size_t count, PakFile* file) {
  if (!file) return 0;
  if (file->stream) return std::fread(buffer, elementSize, count, file->stream);
  if (elementSize == 0 || count == 0) return 0;
  size_t left = static_cast<size_t>(file->size - file->position);
  // Asked for more than is left: whatever is left, a partial last element included.
  size_t bytes = count > left / elementSize ? left : elementSize * count;
  CopyDescrambled(static_cast<uint8_t*>(buffer), file->data + file->position, bytes);
  file->position += static_cast<int32_t>(bytes);
  return bytes / elementSize;
}

int PakInterface::ReadChar(PakFile* file) {
  if (!file) return EOF;
  if (file->stream) return std::fgetc(file->stream);
  // Carriage returns are skipped whatever the open mode, so CR LF arrives as a single line feed.
  // The bytes are unsigned, which keeps 0xFF apart from EOF.
  while (file->position < file->size) {
    int c = file->data[file->position++] ^ kPakScramble;
    if (c != '\r') return c;
  }
  return EOF;
}

uint16_t PakInterface::ReadWideChar(PakFile* file) {
  if (!file) return 0xFFFF;
  if (file->stream) {
    // Wide reads of binary files take two bytes, low byte first, as on Windows.
    int lo = std::fgetc(file->stream);
    if (lo == EOF) return 0xFFFF;
    int hi = std::fgetc(file->stream);
    if (hi == EOF) return 0xFFFF;
    return static_cast<uint16_t>(lo | hi << 8);
  }
  // Takes whole low-byte-first units and drops carriage returns as ReadChar does, here by unit
  // rather than by byte.
  while (file->size - file->position >= 2) {
    uint16_t unit = static_cast<uint16_t>((file->data[file->position] ^ kPakScramble) |
                                          (file->data[file->position + 1] ^ kPakScramble) << 8);
    file->position += 2;
    if (unit != '\r') return unit;
  }
  // A lone last byte makes no unit; it is passed over.
  file->position = file->size;
  return 0xFFFF;
}

int PakInterface::UnreadChar(int c, PakFile* file) {
  if (!file) return EOF;
  if (file->stream) return std::ungetc(c, file->stream);
  // The mapping is not written, so c is not stored: the next read returns the byte that is there.
  // ReadChar skips carriage returns before the character it returns, so one step back lands on
  // that character again.
  if (file->position > 0) --file->position;
  return c;
}

char* PakInterface::ReadLine(char* buffer, int size, PakFile* file) {
  if (!file || !buffer || size <= 0) return nullptr;
  if (file->stream) return std::fgets(buffer, size, file->stream);
  int stored = 0;
  bool readAny = false;
  // One place is kept for the closing zero. With size 1 the loop does not run and the result is an
  // empty string.
  while (stored < size - 1) {
    if (file->position >= file->size) {
      // Null means that not a single byte was left. If only carriage returns remained, the line is
      // empty but not null.
      if (!readAny) return nullptr;
      break;
    }
    char c = static_cast<char>(file->data[file->position++] ^ kPakScramble);
    readAny = true;
    // Dropped characters take no room: "ab\r\n" is stored as "ab\n".
    if (c == '\r') continue;
    buffer[stored++] = c;
    if (c == '\n') break;
  }
  buffer[stored] = 0;
  return buffer;
}

int PakInterface::AtEnd(PakFile* file) {
  if (!file) return 1;
  if (file->stream) return std::feof(file->stream);
  // True as soon as the last byte has been read, whereas a stream reports its end only after a
  // read has run into it.
  return file->position >= file->size ? 1 : 0;
}

bool PakInterface::FileExists(const char* name) {
  if (!name) return false;
  if (IsInPak(name)) return true;
  return platform::file_info(name).has_value();
}

std::vector<bool> PakInterface::FilesExist(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<bool> found(names.size(), false);
  std::vector<std::string> onDisk;
  // The index in names of each question put to the disk. If only the second of three names is in a
  // pak, this holds 0 and 2, and disk answer 1 goes to found[2].
  std::vector<size_t> where;
  for (size_t i = 0; i < names.size(); ++i) {
    if (IsInPak(PathInFolder(folder, names[i]).c_str())) {
      found[i] = true;
    } else {
      onDisk.push_back(names[i]);
      where.push_back(i);
    }
  }
  // When the paks answer every name, the folder is not read at all.
  if (onDisk.empty()) return found;
  const std::vector<bool> disk = platform::names_in_folder(folder, onDisk);
  for (size_t k = 0; k < where.size(); ++k) found[where[k]] = disk[k];
  return found;
}

bool PakInterface::IsInPak(const char* name) {
  return name && m_directory.count(NormalizePakPath(name)) != 0;
}

// Returns the next match in key order. Text before the first star must begin the key; text after
// it need only occur somewhere in the rest. For "DATA\*.PNG" the key "DATA\LOGO.PNG" gives
// "LOGO.PNG", while "DATA\IMAGES\A.PNG" gives the folder "IMAGES", which the suffix then rejects.
bool PakInterface::FindInPaks(PakSearch* search, PakFindData* data) {
  const std::string& pattern = search->pattern;
  size_t star = pattern.find('*');
  // A pattern without a star is left to the disk search.
  if (star == std::string::npos) return false;
  const std::string prefix = pattern.substr(0, star);
  const std::string suffix = pattern.substr(star + 1);
  auto it = search->anyReturned ? m_directory.upper_bound(search->lastKey) : m_directory.begin();
  for (; it != m_directory.end(); ++it) {
    const std::string& key = it->first;
    if (key.compare(0, prefix.size(), prefix) != 0 || key.size() < prefix.size()) continue;
    std::string candidate = key.substr(prefix.size());
    bool directory = false;
    size_t backslash = candidate.find('\\');
    if (backslash != std::string::npos) {
      candidate.resize(backslash);
      directory = true;
      // A folder met before is emptied here so that the next test skips it, as it skips a key that
      // equals the prefix.
      if (!search->directories.insert(candidate).second) candidate.clear();
    }
    if (candidate.empty()) continue;
    // A suffix of ".*" lets everything through, so "*.*" also finds names without a dot.
    if (!suffix.empty() && suffix != ".*" && candidate.find(suffix) == std::string::npos) continue;
    *data = PakFindData();
    data->attributes = directory ? kPakAttributeDirectory : 0;
    data->fileName = candidate;
    data->sizeLow = static_cast<uint32_t>(it->second.size);
    data->creationTime = data->lastAccessTime = data->lastWriteTime = it->second.fileTime;
    search->lastKey = key;
    search->anyReturned = true;
    return true;
  }
  return false;
}

PakFindHandle PakInterface::FindFirst(const char* pattern, PakFindData* data) {
  if (!pattern || !data) return nullptr;
  auto search = std::make_unique<PakSearch>();
  search->pattern = NormalizePakPath(pattern);
  // The disk is tried only when no pak entry matches. The caller owns the released search and ends
  // it with FindClose; on failure it is freed here.
  if (FindInPaks(search.get(), data) || StartDiskSearch(search.get(), data)) return search.release();
  return nullptr;
}

bool PakInterface::FindNext(PakFindHandle search, PakFindData* data) {
  if (!search || !data) return false;
  if (search->onDisk) return NextDiskEntry(search, data);
  if (FindInPaks(search, data)) return true;
  // The paks are exhausted, so the first disk match continues the same search.
  return StartDiskSearch(search, data);
}

bool PakInterface::FindClose(PakFindHandle search) {
  // A null handle is harmless here.
  delete search;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The file functions

PakFile* p_fopen(const char* name, const char* mode) { return PakFileOpen(name, mode); }
int p_fclose(PakFile* file) { return PakFileClose(file); }
int p_fseek(PakFile* file, long offset, int origin) { return PakFileSeek(file, offset, origin); }

long p_ftell(PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->Tell(file);
  // Without an interface only a file with a stream can be served; null or a pak file gives -1.
  return file && file->stream ? std::ftell(file->stream) : -1;
}

size_t p_fread(void* buffer, size_t elementSize, size_t count, PakFile* file) {
  return PakFileRead(buffer, elementSize, count, file);
}

int p_fgetc(PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->ReadChar(file);
  return file && file->stream ? std::fgetc(file->stream) : EOF;
}

uint16_t p_fgetwc(PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->ReadWideChar(file);
  if (!file || !file->stream) return 0xFFFF;
  int lo = std::fgetc(file->stream);
  // The second byte is not asked for once the first is missing, and either one missing gives
  // 0xFFFF.
  int hi = lo == EOF ? EOF : std::fgetc(file->stream);
  return hi == EOF ? 0xFFFF : static_cast<uint16_t>(lo | hi << 8);
}

void p_ungetc(int c, PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) {
    pak->UnreadChar(c, file);
  } else if (file && file->stream) {
    std::ungetc(c, file->stream);
  }
}

char* p_fgets(char* buffer, int size, PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->ReadLine(buffer, size, file);
  return file && file->stream ? std::fgets(buffer, size, file->stream) : nullptr;
}

int p_feof(PakFile* file) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->AtEnd(file);
  // Without a usable stream the answer is "at end", so a loop that reads until the end stops.
  return file && file->stream ? std::feof(file->stream) : 1;
}

bool p_FileExists(const char* name) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->FileExists(name);
  return name && platform::file_info(name).has_value();
}

std::vector<bool> p_FilesExist(const std::string& folder, const std::vector<std::string>& names) {
  if (PakInterfaceBase* pak = LocatePakInterface()) return pak->FilesExist(folder, names);
  return platform::names_in_folder(folder, names);
}
