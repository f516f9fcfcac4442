/*
 * Splits, joins and creates paths, deletes and lists folders, and opens files through a chain of
 * fallback folders, leaving the system work to the platform layer. A listing is read whole when a
 * Folder opens; its iterators share that snapshot and filter it as they advance. Opening starts in
 * open_anywhere, which hands open_in_folder as the step to open_with_fallbacks. That function
 * picks the folders, and each step may move an old file aside and end in numbered names from
 * open_unique. Failures come back as false, 0 or an empty path.
 */
#include "src/varok/Folder.h"

#include <cerrno>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "src/varok/File.h"
#include "src/varok/Log.h"

namespace varok {

namespace detail {
// Filled once by Folder::open and shared as const afterwards, so an iterator stays usable when its
// Folder is reopened or destroyed.
struct FolderListing {
  std::string folder;
  std::vector<platform::FolderEntry> entries;
};
}  // namespace detail

namespace {

// A backslash separates on every system here, so "a\b.txt" is folder "a" and name "b".
bool is_separator(char c) { return c == '/' || c == '\\'; }

// The folder and a separator unless it is empty or has one already.
std::string folder_prefix(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && !is_separator(result.back())) result += '/';
  return result;
}

// Empty text counts as a failure just like text too long for the target; both leave the target
// empty, so 0 and an empty path go together.
size_t fill(FixedPath& target, const std::string& text) {
  if (text.empty() || !target.assign(text.data(), text.size())) {
    target.clear();
    return 0;
  }
  return target.size();
}

// A text that is too long gives an empty path, not a shortened one, which would name another
// folder.
FixedPath folder_path(const std::string& text) {
  FixedPath result;
  std::string_view folder = text;
  // Folders come back without a final separator, except the root itself.
  if (folder.size() > 1 && is_separator(folder.back())) folder.remove_suffix(1);
  if (!result.assign(StringRange(folder))) result.clear();
  return result;
}

// Sets three of the entry's bits; archive and system stay clear here.
unsigned attributes_of(const platform::FileInfo& info) {
  unsigned attributes = 0;
  if (info.folder) attributes |= FolderEntry::folder_bit;
  if (info.read_only) attributes |= FolderEntry::read_only;
  if (info.hidden) attributes |= FolderEntry::hidden;
  return attributes;
}

bool is_dot_entry(const std::string& name) { return name == "." || name == ".."; }

}  // namespace

// Two scans from the end: the last separator ends the folder, then the last dot behind it starts
// the extension. "a/b.c.txt" gives "a", "b.c" and ".txt"; "a/b/" gives "a/b" and two empty parts;
// ".cfg" is all extension with an empty name.
PathParts split_path(StringRange path) {
  PathParts parts;
  const char* rest = path.begin;
  for (const char* p = path.end; p != path.begin; --p)
    if (is_separator(p[-1])) {
      rest = p;
      break;
    }
  // Without a separator rest is still at the beginning, and rest - 1 would point before the range.
  parts.folder = StringRange(path.begin, rest == path.begin ? path.begin : rest - 1);
  const char* dot = path.end;
  // Stops at rest, so the dot in "a.b/c" belongs to the folder and the extension stays empty.
  for (const char* p = path.end; p != rest; --p)
    if (p[-1] == '.') {
      dot = p - 1;
      break;
    }
  parts.name = StringRange(rest, dot);
  parts.extension = StringRange(dot, path.end);
  return parts;
}

// Builds in a local path first, which keeps the target whole on failure and lets the ranges point
// into the target itself.
bool join_path(FixedPath& target, StringRange folder, StringRange name, StringRange extension) {
  FixedPath joined;
  bool ok = joined.assign(folder);
  if (ok && !folder.empty() && !is_separator(folder.end[-1])) ok = joined.append('/');
  ok = ok && joined.append(name) && joined.append(extension);
  if (ok) target = joined;
  return ok;
}

size_t current_directory(FixedPath& target) { return fill(target, platform::current_folder()); }

size_t temp_folder(FixedPath& target) { return fill(target, platform::temp_folder()); }

size_t module_file_path(FixedPath& target) {
  // File names are bytes here; a round trip through wide text could only spoil them.
  return fill(target, platform::executable_path());
}

std::u16string short_path(const std::u16string& path) { return path; }

FixedPath special_folder(int id) { return folder_path(platform::special_folder(id)); }

FixedPath user_app_data_folder() { return special_folder(folder_app_data); }

bool create_folder_chain(const std::string& path) {
  // Only the folder part counts: a last component without a separator behind it is a file name.
  std::string_view folder = path;
  size_t cut = folder.find_last_of("/\\");
  // Keeps the separator: "a/b/c.txt" leaves "a/b/". A bare name leaves nothing to create, which
  // counts as success.
  folder = cut == std::string_view::npos ? std::string_view() : folder.substr(0, cut + 1);

  std::string built;
  size_t pos = 0;
  if (folder.size() >= 3 && is_separator(folder[0]) && is_separator(folder[1])) {
    // A network path: the server is not a folder to create.
    size_t server_end = folder.find_first_of("/\\", 2);
    if (server_end == std::string_view::npos) return true;
    built.assign(folder.substr(0, server_end));
    // Starts on the separator behind the server, so "//host/share/x/" tries "//host/share" first
    // and then "//host/share/x".
    pos = server_end;
  } else if (!folder.empty() && is_separator(folder[0])) {
    built = "/";
  }

  // Each round adds one component to built and makes that folder if it is missing, parents before
  // children. Doubled separators give empty components, which are skipped.
  while (pos < folder.size()) {
    size_t next = folder.find_first_of("/\\", pos);
    if (next == std::string_view::npos) next = folder.size();
    std::string_view component = folder.substr(pos, next - pos);
    pos = next + 1;
    if (component.empty()) continue;
    if (!built.empty() && !is_separator(built.back())) built += '/';
    built.append(component);
    // Dot components stay in the path but are not made: they name folders that are there already.
    if (component == "." || component == "..") continue;
    if (file_exists(built)) continue;
    // Another process may have made it meanwhile.
    if (!platform::make_folder(built) && !file_exists(built)) return false;
  }
  return true;
}

bool create_path(std::string_view path) { return create_folder_chain(std::string(path)); }

bool delete_folder_tree(std::string_view path) {
  // An embedded null would end the path early for the system, and a shorter path, perhaps a
  // parent, would be deleted.
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  // With a final separator the system would look through a link to its target, and the link test
  // below would miss it.
  if (path.size() > 1 && is_separator(path.back())) path.remove_suffix(1);
  const std::string folder(path);

  // A link given as the tree goes alone; its target is someone else's.
  auto self = platform::file_info(folder);
  if (self && self->link) return platform::delete_file(folder);

  std::vector<platform::FolderEntry> entries = platform::list_folder(folder + "/*.*");
  // No entry at all, not even a dot entry, is taken as a folder that could not be listed.
  if (entries.empty()) return false;

  bool all_files_deleted = true;
  for (const platform::FolderEntry& entry : entries) {
    // Without this the recursion would enter the folder itself and its parent.
    if (is_dot_entry(entry.name)) continue;
    const std::string entry_path = folder + "/" + entry.name;
    if (entry.info.link) {
      // Never followed: the link goes, whatever it points at stays.
      all_files_deleted = platform::delete_file(entry_path) && all_files_deleted;
    } else if (entry.info.folder) {
      // A folder its owner may not write keeps its content here; Windows would not stop.
      if (entry.info.read_only) platform::set_read_only(entry_path, false);
      // The result is dropped: all_files_deleted speaks for the files and links of this level
      // only.
      delete_folder_tree(entry_path);
    } else {
      if (entry.info.read_only) platform::set_read_only(entry_path, false);
      // The delete stands before the &&, so one file that stays does not keep the rest from being
      // tried.
      all_files_deleted = platform::delete_file(entry_path) && all_files_deleted;
    }
  }
  // When a file or link stayed, removing the folder is not even tried.
  return all_files_deleted && platform::remove_folder(folder);
}

std::string FolderEntry::path() const { return folder_prefix(folder) + name; }

FolderIterator::FolderIterator(std::shared_ptr<const detail::FolderListing> listing,
                               unsigned filter)
    : m_listing(std::move(listing)), m_filter(filter) {
  // Moves to the first wanted entry, so a new iterator is either valid or already equal to end().
  settle();
}

// Looks from m_index onward, that index included, for an entry the filter wants and copies it into
// m_entry; operator++ therefore has to step the index first. At the end it drops the listing, and
// the iterator compares equal to a default-made one.
void FolderIterator::settle() {
  for (; m_listing && m_index < m_listing->entries.size(); ++m_index) {
    const platform::FolderEntry& found = m_listing->entries[m_index];
    const unsigned wanted = found.info.folder ? Folder::folders : Folder::files;
    if (!(m_filter & wanted)) continue;
    m_entry.attributes = attributes_of(found.info);
    m_entry.folder = m_listing->folder;
    m_entry.name = found.name;
    m_valid = true;
    return;
  }
  m_valid = false;
  m_listing.reset();
}

FolderIterator& FolderIterator::operator++() {
  // Advancing an iterator that is at the end does nothing.
  if (m_valid) {
    ++m_index;
    settle();
  }
  return *this;
}

Folder::Folder(std::string_view pattern, unsigned filter) { open(pattern, filter); }

Folder::~Folder() = default;

// Replaces the listing instead of changing it, so iterators from an earlier search keep walking
// the old one. A pattern with an embedded null matches nothing.
void Folder::open(std::string_view pattern, unsigned filter) {
  auto listing = std::make_shared<detail::FolderListing>();
  size_t cut = pattern.find_last_of("/\\");
  if (cut != std::string_view::npos) listing->folder.assign(pattern.substr(0, cut));
  if (pattern.find('\0') == std::string_view::npos)
    listing->entries = platform::list_folder(pattern);
  m_filter = filter;
  m_listing = listing->entries.empty() ? nullptr : std::move(listing);
}

FolderIterator Folder::begin() const {
  if (!m_listing) return end();
  return FolderIterator(m_listing, m_filter);
}

// "save/slot" is searched as "save/slot.*", while "save/slot.dat" is searched as it is. Dot
// entries do not count, since "save/" becomes "save/.*", which may match them.
bool exists_with_any_extension(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return false;
  std::string pattern(path);
  if (split_path(path).extension.empty()) pattern += ".*";
  for (const platform::FolderEntry& entry : platform::list_folder(pattern))
    if (!is_dot_entry(entry.name)) return true;
  return false;
}

void to_lower(std::string& text, const std::locale& locale) {
  if (text.empty()) return;
  std::use_facet<std::ctype<char>>(locale).tolower(text.data(), text.data() + text.size());
}

// A target longer than the range keeps its tail: "XY" over "abcdef" gives "xycdef". A reversed
// range, or one with an end but no beginning, leaves the target untouched.
void to_lower_copy(StringRange range, std::string& target, const std::locale& locale) {
  if (range.begin > range.end || (!range.begin && range.end)) return;
  const size_t n = range.size();
  if (target.size() < n) target.resize(n);
  if (n == 0) return;
  const auto& ctype = std::use_facet<std::ctype<char>>(locale);
  for (size_t i = 0; i < n; ++i) target[i] = ctype.tolower(range.begin[i]);
}

std::string to_lower_ascii(const std::string& text, const std::locale& locale) {
  std::string result = text;
  to_lower(result, locale);
  return result;
}

bool open_with_fallbacks(File& file, std::string_view path, int mode, OpenInFolderStep step) {
  if (file.handle() != File::invalid_handle || !step) return false;
  const PathParts parts = split_path(path);
  const std::string_view name = parts.name.view(), extension = parts.extension.view();
  // A folder alone names no file; writing would only spread numbered files over the fallbacks.
  if (name.empty() && extension.empty()) return false;
  // File::in alone decides what counts as reading, also when File::out is set with it.
  const bool reading = (mode & File::in) != 0;

  // path.front() is valid here because a path with a name or an extension is not empty.
  if (!parts.folder.empty() || is_separator(path.front())) {
    // "/x.log" has an empty folder part, yet names the root, not a bare name.
    std::string_view folder = parts.folder.empty() ? std::string_view("/") : parts.folder.view();
    if (step(file, folder, name, extension, mode)) return true;
    // A read that names a folder looks nowhere else; only a bare name is read from the
    // executable's folder.
    if (reading) return false;
  }

  FixedPath executable;
  if (module_file_path(executable) > 0) {
    ptrdiff_t cut = executable.find_last_of(StringRange("\\/"));
    // Keeps the separator: "/opt/app/tool" has cut 8 and becomes "/opt/app/".
    executable.truncate(static_cast<size_t>(cut + 1));
    if (step(file, executable.view(), name, extension, mode)) return true;
  }
  if (reading) return false;

  FixedPath app_data = user_app_data_folder();
  if (!app_data.empty()) {
    std::string folder = folder_prefix(app_data.view());
    folder.append(name);
    // The added "/" makes the chain count the last component as a folder, so "game.log" ends up in
    // a folder "game" of its own.
    if (create_folder_chain(folder + "/") && step(file, folder, name, extension, mode))
      return true;
  }

  FixedPath temp;
  if (temp_folder(temp) > 0 && step(file, temp.view(), name, extension, mode)) return true;

  return step(file, "./", name, extension, mode);
}

bool open_in_folder(File& file, std::string_view folder, std::string_view name,
                    std::string_view extension, int mode) {
  const std::string prefix = folder_prefix(folder);
  const std::string path = prefix + std::string(name) + std::string(extension);

  // A plain read must not move away the file it is about to open.
  if (mode & (File::out | File::trunc)) {
    // The previous run's file is kept once, as name.prev.ext. Only a file is moved aside.
    auto existing = platform::file_info(path);
    if (existing && !existing->folder) {
      const std::string previous = prefix + std::string(name) + ".prev" + std::string(extension);
      // The old ".prev" goes only when the move can follow: a file that another instance still
      // writes stays where it is, and so does that instance's previous file.
      if (!platform::move_file(path, previous) && platform::last_error() == EEXIST &&
          platform::delete_file(previous))
        platform::move_file(path, previous);
    }
  }
  if (file.open(path, mode)) return true;
  if (mode & File::in) return false;
  // The base ends in "_", so when "game.log" cannot be opened, "game_1.log", "game_2.log" and so
  // on are tried.
  return open_unique(file, prefix + std::string(name) + "_", extension, mode);
}

bool open_unique(File& file, std::string_view base, std::string_view extension, int mode) {
  constexpr uint32_t attempts = 101;
  for (uint32_t n = 1; n <= attempts; ++n) {
    if (n > 1) {
      // The line lives in this block only, so its hold on the stream ends before the next open.
      LogLine line = log_unnamed_information().begin_line();
      if (line.active()) {
        line << "can't create unique file, trying again";
        line.end();
      }
    }
    FixedPath number;
    // Base 36 keeps the names short: 35 is still one digit, and 36 gives "10".
    number.append_base36(n, false);
    std::string path(base);
    path.append(number.view());
    path.append(extension);
    if (file.open(path, mode)) return true;
  }
  return false;
}

bool open_anywhere(File& file, std::string_view name, int mode) {
  return open_with_fallbacks(file, name, mode, open_in_folder);
}

}  // namespace varok
