/*
 * Works out the program's, the user's and the product's folders once, and derives language and
 * per-user copies of data paths from them. Folders and language live in one record behind one
 * mutex. A non-empty process folder is the sign that set-up is done, so a postfix has to come
 * before the first call that sets up. The plain folder getters only read and answer empty strings
 * before that, while user_data_path does the set-up itself. The remaining helpers work on path
 * text, some of them asking the disk whether a file is there.
 */
#include "src/varok/gleam/ResourcePaths.h"

#include <mutex>
#include <string_view>
#include <vector>

#include "src/varok/Folder.h"
#include "src/varok/Log.h"

namespace varok::gleam {

namespace {

struct Paths {
  std::mutex mutex;
  std::string process;
  std::string user;
  std::string postfix;
  std::string product;
  std::string language;
};

Paths& paths() {
  static Paths instance;
  return instance;
}

LogCategory& path_log() {
  static LogCategory category("GleamWrapper.PathManager", log_information_bit);
  return category;
}

void log_path(const char* label, const std::string& value) {
  LogLine line = path_log().begin_line();
  if (line.active()) {
    line << label << value;
    line.end();
  }
}

// The folders are read from any thread; they are made once, under the lock.
void init_paths_locked(Paths& p) {
  // Set-up leaves this folder non-empty even when the module path can't be read ("./"), so the
  // test serves as the "already done" flag.
  if (!p.process.empty()) return;
  FixedPath module;
  if (module_file_path(module) > 0) {
    std::string full = module.str();
    // Keeps the separator, because names are appended directly: "C:\Games\app.exe" gives
    // "C:\Games\".
    size_t cut = full.find_last_of("/\\");
    p.process = cut == std::string::npos ? std::string("./") : full.substr(0, cut + 1);
  } else {
    p.process = "./";
  }
  // The system's folder may come with its separator already.
  p.user = user_app_data_folder().str();
  while (!p.user.empty() && (p.user.back() == '/' || p.user.back() == '\\')) p.user.pop_back();
  p.user += '/';
  if (!p.postfix.empty()) {
    // The user path already ends in "/", so one leading separator of the postfix is dropped:
    // "/home/u/" with "/Studio/Game" gives "/home/u/Studio/Game/".
    const bool postfix_separated = p.postfix[0] == '/' || p.postfix[0] == '\\';
    p.product = p.user + p.postfix.substr(postfix_separated ? 1 : 0);
    if (p.product.back() != '/') p.product += '/';
    create_path(p.product);
  }
  log_path("Postfix: ", p.postfix);
  log_path("Process path: ", p.process);
  log_path("System's user path: ", p.user);
  log_path("System's product path: ", p.product);
}

size_t last_separator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

void set_path_postfix(const std::string& postfix) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  // Once the folders stand, a new postfix is ignored, so the stored postfix keeps matching the
  // product path made from it.
  if (p.process.empty()) p.postfix = postfix;
  init_paths_locked(p);
}

void init_paths() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  init_paths_locked(p);
}

std::string user_data_path(const std::string& name) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  init_paths_locked(p);
  return (p.product.empty() ? p.process : p.product) + name;
}

std::string process_path() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  return p.process;
}

std::string user_path() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  return p.user;
}

std::string product_path() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  return p.product;
}

// The resource language is kept; only the folders and the postfix are forgotten.
void reset_paths() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  p.process.clear();
  p.user.clear();
  p.postfix.clear();
  p.product.clear();
}

void set_resource_language(const std::string& language) {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  p.language = language;
}

std::string resource_language() {
  Paths& p = paths();
  std::lock_guard lock(p.mutex);
  return p.language;
}

// The language is copied and the lock released before the longer form runs, which may take the
// same non-recursive mutex through process_path.
std::string resource_local_path(const std::string& path) { return resource_local_path(path, resource_language()); }

std::string resource_local_path(const std::string& path, const std::string& language) {
  // Without a language the copy would be the common file itself under another spelling.
  if (language.empty()) return {};
  std::string_view rest = path;
  const bool absolute = !rest.empty() && (rest[0] == '/' || rest[0] == '\\' || (rest.size() > 1 && rest[1] == ':'));
  if (absolute) {
    // Only the program's own data folder has language copies: a per-user file that happens to
    // lie under some other "data" folder (an imported picture) is never stood in for.
    const std::string process = process_path();
    // The comparison is exact in case and separators. Since the process folder ends in a
    // separator, a sibling such as "app2/" doesn't pass for "app/". Before set-up the folder is
    // empty and no absolute path gets a copy.
    if (process.empty() || !rest.starts_with(process)) return {};
    rest.remove_prefix(process.size());
  }
  while (rest.starts_with("./") || rest.starts_with(".\\")) rest.remove_prefix(2);
  // The first folder must be "data" itself, not a name that begins with it.
  if (rest.size() < 4 || to_lower_ascii(std::string(rest.substr(0, 4))) != "data") return {};
  // The name must end after four letters, so "database/cup.png" is refused.
  if (rest.size() > 4 && rest[4] != '/' && rest[4] != '\\') return {};
  // With the language "en", "./Data/UI/Logo.png" becomes "data/en/ui/logo.png". The language id
  // keeps its case and the separators stay as written.
  return "data/" + language + to_lower_ascii(std::string(rest.substr(4)));
}

bool matching_file_exists(const std::string& path) {
  if (path.empty()) return false;
  std::string pattern = path;
  size_t slash = last_separator(path);
  // The dot is sought only after the last separator, so a dotted folder doesn't count as an
  // extension: "data.v2/cup" is searched as "data.v2/cup.*".
  if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) pattern += ".*";
  Folder listing(pattern, Folder::files);
  return listing.begin() != listing.end();
}

std::string file_name_of(const std::string& path) {
  size_t slash = last_separator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string& path) {
  size_t slash = last_separator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_stem_of(const std::string& path) {
  std::string name = file_name_of(path);
  size_t dot = name.rfind('.');
  // Only the last extension goes: "a.tar.gz" gives "a.tar".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool has_extension(const std::string& path, std::string_view extension) {
  const std::string name = file_name_of(path);
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && to_lower_ascii(name.substr(dot)) == to_lower_ascii(std::string(extension));
}

std::string user_copy_path(const std::string& folder, const std::string& data_file) {
  if (folder.empty()) return {};
  std::string relative;
  size_t at = 0;
  // The "<=" allows a last, empty part after a trailing separator; "at" then becomes size + 1 and
  // ends the loop.
  while (at <= data_file.size()) {
    size_t end = data_file.find_first_of("/\\", at);
    if (end == std::string::npos) end = data_file.size();
    const std::string part = data_file.substr(at, end - at);
    // Refuses a ".." anywhere, even one that would stay inside the folder. user_copy_or_data
    // resolves such steps before it calls here.
    if (part == "..") return {};
    if (!part.empty() && part != ".") relative += (relative.empty() ? "" : "/") + part;
    at = end + 1;
  }
  if (relative.empty()) return {};
  return (folder.back() == '/' ? folder : folder + "/") + relative;
}

std::string user_copy_or_data(const std::string& folder, const std::string& data_file) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= data_file.size()) {
    size_t end = data_file.find_first_of("/\\", at);
    if (end == std::string::npos) end = data_file.size();
    std::string part = data_file.substr(at, end - at);
    // A ".." with nothing before it would leave the folder: no copy can stand for it.
    if (part == "..") {
      if (parts.empty()) return data_file;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    at = end + 1;
  }
  std::string relative;
  for (const std::string& part : parts) relative += (relative.empty() ? "" : "/") + part;
  const std::string copy = user_copy_path(folder, relative);
  // An empty copy path matches no file, so an empty folder or a path that names nothing falls back
  // to the data file as it was given.
  return matching_file_exists(copy) ? copy : data_file;
}

}  // namespace varok::gleam
