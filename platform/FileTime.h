#pragma once
// Last-write times of files and folders, in whole seconds since 1970-01-01 00:00 UTC.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The time of what the path names, a link followed to its target (the link's own time when the
// target is missing); nullopt when nothing is there.
std::optional<int64_t> file_modified_time(std::string_view path);
// Sets the last-write time and leaves the access time alone.
bool set_file_modified_time(std::string_view path, int64_t seconds);

}  // namespace platform
