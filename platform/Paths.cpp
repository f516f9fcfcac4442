/*
 * Turns paths written for Windows into ones that exist on a case-sensitive disk, and names the
 * system's and the user's folders. resolve_path first tries the tidied path whole and only then
 * walks it part by part, reading a folder where a part is not found as written. names_in_folder
 * does the same for many names with one shared folder read. The folder functions build on
 * environment variables with fallbacks and end their results with a slash, so that a file name can
 * be appended directly.
 */
#include "platform/Paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// lstat doesn't follow links, so a link with a missing target still counts as existing and keeps
// its name.
bool exists_as_written(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case; the smallest such name
// when several do, so that the answer does not depend on the order of the folder.
bool find_case_insensitive(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* e = ::readdir(dir)) {
    // Compares by byte value: of "data", "Data" and "DATA" the last wins, capitals sorting before
    // small letters.
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && (!any || found > e->d_name)) {
      found = e->d_name;
      any = true;
    }
  }
  ::closedir(dir);
  return any;
}

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string with_slash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// A variable that is set but empty counts as unset, so the callers' fallbacks apply.
std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

}  // namespace

std::string resolve_path(std::string_view path) {
  std::string norm;
  norm.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Drops a separator that follows another, so "data\\/gui" becomes "data/gui".
    if (c == '/' && !norm.empty() && norm.back() == '/') continue;
    norm += c;
  }
  if (norm.empty()) return norm;
  // Nearly every path the game asks for is written as it stands on disk. Where the whole path
  // exists, the kernel has found every folder along it as written, so the walk below would keep
  // every part: one lookup in place of one per part.
  if (exists_as_written(norm)) return norm;

  const bool absolute = norm.front() == '/';
  const bool trailing = norm.size() > 1 && norm.back() == '/';
  std::vector<std::string> parts;
  size_t pos = absolute ? 1 : 0;
  while (pos < norm.size()) {
    size_t next = norm.find('/', pos);
    if (next == std::string::npos) next = norm.size();
    if (next > pos) parts.emplace_back(norm.substr(pos, next - pos));
    pos = next + 1;
  }

  std::string out = absolute ? "/" : "";
  // Goes false at the first part found nowhere: nothing can exist below it, so later parts are
  // copied without a lookup. With "Data/gui" on disk, "data\Gui\New\a.xml" gives
  // "Data/gui/New/a.xml".
  bool matching = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string piece = part;
    if (matching && part != "." && part != "..") {
      // Here out is empty or ends with a slash, so it serves both as prefix and as the folder to
      // search. An exact match wins over one that differs in case.
      if (!exists_as_written(out + part)) {
        std::string found;
        if (find_case_insensitive(out, part, found))
          piece = found;
        else
          matching = false;
      }
    }
    out += piece;
    if (i + 1 < parts.size()) out += '/';
  }
  if (trailing) out += '/';
  return out;
}

std::vector<bool> names_in_folder(std::string_view folder, const std::vector<std::string>& names) {
  std::vector<bool> found(names.size(), false);
  const std::string written(folder);
  // An empty folder must not gain a slash, or a relative name would turn into one under the root.
  const bool bare = written.empty() || written.back() == '/' || written.back() == '\\';
  const std::string prefix = with_slash(resolve_path(folder));
  // Indices rather than names, so that duplicates in the list each get their answer.
  std::vector<size_t> missing;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!is_plain_name(names[i]))
      found[i] = exists_as_written(resolve_path(bare ? written + names[i] : written + '/' + names[i]));
    else if (exists_as_written(prefix + names[i]))
      found[i] = true;
    else
      missing.push_back(i);
  }
  if (missing.empty()) return found;
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (!dir) return found;
  while (dirent* e = ::readdir(dir)) {
    for (size_t i : missing)
      if (::strcasecmp(e->d_name, names[i].c_str()) == 0) found[i] = true;
  }
  ::closedir(dir);
  return found;
}

std::string executable_path() {
  char buf[PATH_MAX + 1];
  // readlink adds no terminating zero, hence the string built from the length.
  ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string executable_folder() {
  std::string path = executable_path();
  size_t slash = path.rfind('/');
  // An unreadable executable path has no slash and gives "".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string current_folder() {
  char buf[PATH_MAX + 1];
  if (!::getcwd(buf, sizeof buf)) return {};
  return buf;
}

bool set_current_folder(std::string_view path) {
  return ::chdir(resolve_path(path).c_str()) == 0;
}

std::string temp_folder() {
  std::string t = env_or_empty("TMPDIR");
  return with_slash(t.empty() ? "/tmp" : t);
}

std::string home_folder() {
  std::string h = env_or_empty("HOME");
  return with_slash(h.empty() ? "/" : h);
}

std::string user_data_folder() {
  std::string d = env_or_empty("XDG_DATA_HOME");
  return with_slash(d.empty() ? home_folder() + ".local/share" : d);
}

std::string user_config_folder() {
  std::string d = env_or_empty("XDG_CONFIG_HOME");
  return with_slash(d.empty() ? home_folder() + ".config" : d);
}

// The three application data identifiers, shared data included, lead to one per-user folder.
std::string special_folder(int id) {
  switch (id) {
    case kFolderAppData:
    case kFolderLocalAppData:
    case kFolderCommonAppData: return user_data_folder();
    case kFolderPersonal: return home_folder();
    default: return {};
  }
}

}  // namespace platform
