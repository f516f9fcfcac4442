#pragma once
// Paths and folders: splitting and joining paths, the folders the system names, creating and
// deleting folder trees, listing by pattern, and opening a file with folder fallbacks (the log
// keeps the previous run's file as ".prev" and falls back to numbered names). Paths are narrow
// texts handed to the system byte for byte. Nothing here throws.
#include <cstddef>
#include <cstdint>
#include <locale>
#include <memory>
#include <string>
#include <string_view>

#include "src/varok/Strings.h"

namespace varok {

class File;

// The pieces of a path; each points into the path that was split.
struct PathParts {
  StringRange folder;     // before the last "\" or "/", without it
  StringRange name;       // the rest up to the extension
  StringRange extension;  // from the last "." of the rest, dot included; may be empty
};
PathParts split_path(StringRange path);
// The folder, a "/" unless the folder is empty or ends with a separator, the name and the
// extension. False (target unchanged) when the result does not fit.
bool join_path(FixedPath& target, StringRange folder, StringRange name, StringRange extension);

// Each fills `target` and returns its number of characters, 0 on failure.
size_t current_directory(FixedPath& target);
size_t temp_folder(FixedPath& target);
// The executable's full path.
size_t module_file_path(FixedPath& target);
// The short (8.3) form of a path; names have no short form here, so the path itself.
std::u16string short_path(const std::u16string& path);

// Shell folder identifiers.
inline constexpr int folder_personal = 0x05;
inline constexpr int folder_app_data = 0x1A;
inline constexpr int folder_local_app_data = 0x1C;
inline constexpr int folder_common_app_data = 0x23;
// The folder of an identifier, empty when unknown or too long.
FixedPath special_folder(int id);
FixedPath user_app_data_folder();

// Create every missing folder of the path's folder part: the last component counts as a file
// name unless the path ends with a separator. True on success.
bool create_folder_chain(const std::string& path);
bool create_path(std::string_view path);
// Deletes the folder and everything in it (read-only files too). Symbolic links inside are
// removed as links; what they point at stays. True when the folder itself was removed.
bool delete_folder_tree(std::string_view path);

struct FolderEntry {
  static constexpr unsigned archive = 1;
  static constexpr unsigned hidden = 2;
  static constexpr unsigned read_only = 4;
  static constexpr unsigned folder_bit = 8;
  static constexpr unsigned system = 16;

  unsigned attributes = 0;
  std::string folder;
  std::string name;  // with its extension

  bool is_folder() const { return (attributes & folder_bit) != 0; }
  // The folder and the name joined as join_path joins them.
  std::string path() const;
};

namespace detail {
struct FolderListing;
}

// Walks the entries of a Folder; compares equal to another when both are valid or both not.
class FolderIterator {
 public:
  FolderIterator() = default;
  const FolderEntry& operator*() const { return m_entry; }
  const FolderEntry* operator->() const { return &m_entry; }
  FolderIterator& operator++();
  bool operator!=(const FolderIterator& other) const { return m_valid != other.m_valid; }
  bool operator==(const FolderIterator& other) const { return m_valid == other.m_valid; }

 private:
  friend class Folder;
  FolderIterator(std::shared_ptr<const detail::FolderListing> listing, unsigned filter);
  void settle();

  std::shared_ptr<const detail::FolderListing> m_listing;
  size_t m_index = 0;
  unsigned m_filter = 0;
  FolderEntry m_entry;
  bool m_valid = false;
};

// The entries a Windows search pattern matches ("dir/*.*", "dir/*.xml"); "." and ".." are folders
// like any other.
class Folder {
 public:
  static constexpr unsigned folders = 1;
  static constexpr unsigned files = 2;

  Folder(std::string_view pattern, unsigned filter);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Starts the search again.
  void open(std::string_view pattern, unsigned filter);
  // The end iterator when nothing matched.
  FolderIterator begin() const;
  FolderIterator end() const { return FolderIterator(); }

 private:
  std::shared_ptr<const detail::FolderListing> m_listing;
  unsigned m_filter = 0;
};

// A file matches; a name without extension is searched as the path followed by ".*".
bool exists_with_any_extension(std::string_view path);

// Lower-casing through the locale's character classification.
void to_lower(std::string& text, const std::locale& locale = std::locale::classic());
// The target is lengthened to the range's length when shorter, then its first characters are
// overwritten with the lower-cased range.
void to_lower_copy(StringRange range, std::string& target,
                   const std::locale& locale = std::locale::classic());
std::string to_lower_ascii(const std::string& text,
                           const std::locale& locale = std::locale::classic());

// The step that tries one folder.
using OpenInFolderStep = bool (*)(File& file, std::string_view folder, std::string_view name,
                                  std::string_view extension, int mode);

// Tries the path's own folder, then the executable's; a write goes on to a folder named after
// the file under the user's application data, the temporary folder and the current folder.
bool open_with_fallbacks(File& file, std::string_view path, int mode, OpenInFolderStep step);
// Opens folder + name + extension. A write first keeps an existing file as name ".prev"
// extension, and when the file cannot be opened tries numbered names.
bool open_in_folder(File& file, std::string_view folder, std::string_view name,
                    std::string_view extension, int mode);
// base + n (base 36, from 1) + extension for the first of 101 names that opens.
bool open_unique(File& file, std::string_view base, std::string_view extension, int mode);
bool open_anywhere(File& file, std::string_view name, int mode);

}  // namespace varok
