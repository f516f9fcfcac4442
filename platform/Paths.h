#pragma once
// Paths: the one resolver every file access goes through, and the folders the system names.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Data written for Windows names one folder as "Data/", "data\Gui" or "data/gui". The resolver
// turns "\" into "/", collapses repeated separators, and matches each component that does not
// exist as written case-insensitively (ASCII) against its folder. Components after the first
// one that matches nothing stay as written, so a path to a file still to be created resolves too.
std::string resolve_path(std::string_view path);

// Which of `names` exist in `folder`: answer i is what file_info(folder + "/" + names[i]) would
// say, found as resolve_path finds it. A picture is looked for under a dozen and more names of
// one folder, most of them missing, and each miss would read the folder again; here the names are
// each looked up as written and the folder is read at most once for all the others. A name that
// is empty, "." or "..", or holds a separator, is resolved on its own.
std::vector<bool> names_in_folder(std::string_view folder, const std::vector<std::string>& names);

// The executable's full path ("" when it cannot be read) and the folder of it, with a final "/".
std::string executable_path();
std::string executable_folder();

std::string current_folder();
bool set_current_folder(std::string_view path);

// The folders below end with "/". The temporary folder is $TMPDIR or /tmp.
std::string temp_folder();
// $XDG_DATA_HOME, else ~/.local/share: where the per-user folder lives.
std::string user_data_folder();
// $XDG_CONFIG_HOME, else ~/.config: where the settings store lives.
std::string user_config_folder();
// The user's home ($HOME).
std::string home_folder();

// Shell folder identifiers that the game asks for, with their Windows numbers.
inline constexpr int kFolderPersonal = 0x05;
inline constexpr int kFolderAppData = 0x1A;
inline constexpr int kFolderLocalAppData = 0x1C;
inline constexpr int kFolderCommonAppData = 0x23;
// The folder of a shell folder identifier, "" for one that has no counterpart here.
std::string special_folder(int id);

}  // namespace platform
