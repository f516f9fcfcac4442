#pragma once
// Choosing files to open, several at once. The window layer installs a chooser that shows its
// file list in the main window; a test installs one that answers as a user would. Without one
// the request is written to standard error and answered as cancelled.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Extensions with their dot, compared without regard to case (".png"); empty: every file.
using FileChooserHandler = std::function<std::optional<std::vector<std::string>>(
    std::string_view title, const std::vector<std::string>& extensions)>;

// The chosen files' full paths in the order they were chosen, or none when cancelled.
std::optional<std::vector<std::string>> choose_files(std::string_view title,
                                                     const std::vector<std::string>& extensions);
// An empty handler restores the headless form. The token names this installation, for
// clear_file_chooser_handler.
using FileChooserToken = uint64_t;
FileChooserToken set_file_chooser_handler(FileChooserHandler handler);
// Restores the headless form only while the chooser installed with the token is still the one:
// whoever installed a chooser since keeps it.
void clear_file_chooser_handler(FileChooserToken token);

}  // namespace platform
