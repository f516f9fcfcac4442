// paktool pack <folder> <archive.pak>   packs every file below the folder, names relative to it
//                                       with backslash separators, in name order
// paktool list <archive.pak>            prints each entry's size, time and name
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "framework/media/PakFormat.h"
#include "platform/FileMapping.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"

namespace fs = std::filesystem;

namespace {

// Exit status 2 marks a wrong command line; the commands themselves answer 1 for a failure and 0
// for success.
int Usage() {
  std::cerr << "usage: paktool pack <folder> <archive.pak>\n"
               "       paktool list <archive.pak>\n";
  return 2;
}

// Collects the paths, loads every file into memory, sorts, builds the archive as one string and
// writes it last, so a failure before that leaves an existing archive untouched.
int Pack(const std::string& folder, const std::string& archive) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    std::cerr << "paktool: '" << folder << "' is not a folder\n";
    return 1;
  }
  std::vector<fs::path> files;
  // A failed step sets ec and ends the loop just as reaching the end does; the test after the loop
  // tells the two apart.
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    std::cerr << "paktool: cannot walk '" << folder << "': " << ec.message() << "\n";
    return 1;
  }
  std::vector<PakSource> entries;
  for (const fs::path& file : files) {
    PakSource e;
    // With folder "data", the file "data/gfx/a.png" is entered as "gfx\a.png".
    e.name = fs::relative(file, folder).generic_string();
    std::replace(e.name.begin(), e.name.end(), '/', '\\');
    std::optional<std::string> data = platform::read_whole_file(file.string());
    if (!data) {
      std::cerr << "paktool: cannot read '" << file.string() << "'\n";
      return 1;
    }
    e.data = std::move(*data);
    // A file whose time cannot be read is still packed, with the entry's default time.
    if (auto seconds = platform::file_modified_time(file.string())) e.fileTime = FileTimeFromUnixSeconds(*seconds);
    entries.push_back(std::move(e));
  }
  // Directory order is unspecified, so sorting makes the result repeatable. Names compare by byte
  // after the separators were changed: "aZ" comes before "a\b", since 'Z' is 0x5A and the
  // backslash 0x5C.
  std::sort(entries.begin(), entries.end(), [](const PakSource& a, const PakSource& b) { return a.name < b.name; });
  std::string pak, error;
  if (!BuildPak(entries, pak, error)) {
    std::cerr << "paktool: " << error << "\n";
    return 1;
  }
  if (!platform::write_file_atomically(archive, pak)) {
    std::cerr << "paktool: cannot write '" << archive << "': " << platform::error_text(platform::last_error()) << "\n";
    return 1;
  }
  std::cout << entries.size() << " files packed into " << archive << "\n";
  return 0;
}

// Reads only the archive's directory through the mapping and prints one line per record, in the
// order the directory gives them.
int List(const std::string& archive) {
  platform::MappedFile file;
  if (!file.open(archive)) {
    std::cerr << "paktool: cannot open '" << archive << "': " << platform::error_text(platform::last_error()) << "\n";
    return 1;
  }
  std::vector<PakRecord> records;
  std::string error;
  if (!ReadPakDirectory(file.data(), file.size(), records, error)) {
    std::cerr << "paktool: '" << archive << "': " << error << "\n";
    return 1;
  }
  for (const PakRecord& r : records) {
    std::time_t t = static_cast<std::time_t>(UnixSecondsFromFileTime(r.fileTime));
    // The dash stays when the record has no time (0) or gmtime_r cannot convert it. Times are
    // printed in UTC.
    char when[32] = "-";
    std::tm tm {};
    if (r.fileTime != 0 && gmtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    std::printf("%10u  %s  %s\n", r.size, when, r.name.c_str());
  }
  return 0;
}

}  // namespace

// argc counts the program's own name, so pack with its two paths makes 4 and list with one makes
// 3.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "pack") return Pack(argv[2], argv[3]);
  if (argc == 3 && std::string(argv[1]) == "list") return List(argv[2]);
  return Usage();
}
