#pragma once
// The program's folders (its own, the user's and the product's under it) and the language copy
// of a resource path: a file under "data/<language>/" stands in for the same file under "data/".
// The folders are set up once per process by the first init_paths; a postfix set after that has
// no effect.
#include <string>
#include <string_view>

namespace varok::gleam {

// Stores the postfix (the product's folder under the user's), then init_paths.
void set_path_postfix(const std::string& postfix);
// Sets the folders up on the first call that finds them unset; later calls do nothing.
void init_paths();
// The product folder (or, without a postfix, the program's folder) followed by the name.
std::string user_data_path(const std::string& name);
// The program's folder with its trailing separator.
std::string process_path();
// The user's application-data folder followed by "/".
std::string user_path();
// Empty without a postfix; else the user path, the postfix and a final "/".
std::string product_path();
// Forgets the folders and the postfix, so that the next init_paths sets them up anew (tests).
void reset_paths();

// The language whose copies resource_local_path names. The language skin sets it with its
// language id; empty means there are no language copies.
void set_resource_language(const std::string& language);
std::string resource_language();

// The language copy of a resource path, in lower case: a relative path whose first folder is
// "data" (in any case) gets the language folder after "data"; an absolute path gets one only when
// it lies in the "data" folder right under the program's folder, and then keeps only the part from
// that "data" on. Empty (naming no file) for any other path, such as a per-user file under a
// folder of its own named "data", or when no language is set.
std::string resource_local_path(const std::string& path);
std::string resource_local_path(const std::string& path, const std::string& language);

// Whether a file (not a folder) of that path exists; a path without extension matches that name
// with any extension.
bool matching_file_exists(const std::string& path);

// Where the per-user copy of a data file lies under the folder: the data path made relative
// ("\" read as "/", empty and "." parts dropped). Empty when the folder is empty, the path steps
// out of it ("..") or names nothing.
std::string user_copy_path(const std::string& folder, const std::string& data_file);
// The per-user copy of the data file when a file of that name lies there (a name without extension
// matches any), else the data file itself. ".." parts step back over the part before them first,
// so "objects/shadows/../pier/cup" is looked for as "objects/pier/cup".
std::string user_copy_or_data(const std::string& folder, const std::string& data_file);

// A separator is "/" or "\"; the extension starts at the last "." after the last separator.
// The folder keeps its trailing separator ("" when there is none).
std::string folder_of(const std::string& path);
// The text after the last separator (the whole path without one).
std::string file_name_of(const std::string& path);
// The file name without its extension and its ".".
std::string file_stem_of(const std::string& path);
// Whether the file name's extension is that one (given with its dot, ".png"), ASCII letters
// compared without regard to case.
bool has_extension(const std::string& path, std::string_view extension);

}  // namespace varok::gleam
