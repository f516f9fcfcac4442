#pragma once
// Paths: the one resolver every file access goes through, and the folders the system names.
#include <string>
#include <string_view>

namespace platform {

// Data written for Windows names one folder as "Data/", "data\Gui" or "data/gui". The resolver
// turns "\" into "/", collapses repeated separators, and matches each component that does not
// exist as written case-insensitively (ASCII) against its folder. Components after the first
// one that matches nothing stay as written, so a path to a file still to be created resolves too.
std::string resolve_path(std::string_view path);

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
