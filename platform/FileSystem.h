#pragma once
// Files and folders over POSIX. Every path goes through resolve_path. Failures return -1 or
// false and leave the cause in errno (last_error), as the Win32 calls leave theirs.
//
// Windows keeps a file that one handle writes from being written, moved or deleted through
// another; the game relies on that (a second instance logs to a numbered file). Writers here
// hold an exclusive advisory lock, and opening, moving or deleting a file that another handle
// writes fails with EBUSY.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

inline constexpr unsigned kAccessRead = 1;
inline constexpr unsigned kAccessWrite = 2;

enum class Disposition {
  OpenExisting,  // fails when missing
  OpenAlways,    // creates when missing, keeps the content
  CreateAlways,  // creates when missing, empties it otherwise
};

FileHandle open_file(std::string_view path, unsigned access, Disposition disposition);
bool close_file(FileHandle file);
// Bytes transferred, or -1.
int64_t read_file(FileHandle file, void* buffer, size_t count);
int64_t write_file(FileHandle file, const void* data, size_t count);
// origin 0 start, 1 current, 2 end; the new position or -1.
int64_t seek_file(FileHandle file, int64_t offset, int origin);
int64_t file_size(FileHandle file);
bool set_file_end(FileHandle file, int64_t size);
// Flushes to the disk (fsync).
bool flush_file(FileHandle file);

int last_error();
void set_last_error(int code);
// The system's text for an error code, "" when it has none.
std::string error_text(int code);

struct FileInfo {
  bool folder = false;     // the path, links followed, is a folder
  bool link = false;       // the path itself is a symbolic link
  bool read_only = false;  // the owner may not write it
  bool hidden = false;     // the name starts with a dot
  int64_t size = 0;
};
std::optional<FileInfo> file_info(std::string_view path);

bool delete_file(std::string_view path);
// Fails when the target exists.
bool move_file(std::string_view from, std::string_view to);
bool copy_file(std::string_view from, std::string_view to, bool overwrite);
bool make_folder(std::string_view path);
bool remove_folder(std::string_view path);
bool set_read_only(std::string_view path, bool read_only);

struct FolderEntry {
  std::string name;
  FileInfo info;
};
// Entries of a folder that a Windows search pattern ("dir/*.*", "dir/*.xml", "dir/name.*")
// matches, ASCII case ignored. "*.*" matches every name, "." and ".." included; "name.*" also
// matches "name". The order is ".", "..", then by name ignoring case. Empty when the folder
// cannot be read (errno tells why).
std::vector<FolderEntry> list_folder(std::string_view pattern);

// Writes a file that must not be left half written: a fresh temporary file of a name of its own
// in the same folder, flushed, renamed over the target, and the folder flushed. A failure keeps
// the old file; a file that already holds the contents is not rewritten, and one that a writer
// holds is not replaced (EBUSY). Temporary files that writes of processes no longer running left
// in the folder go first. `before_replace`, when given, is called with the temporary file's path
// once it is written and flushed; false abandons the write (ECANCELED), the old file staying.
using BeforeReplace = std::function<bool(const std::string& temporary)>;
bool write_file_atomically(std::string_view path, std::string_view contents,
                           const BeforeReplace& before_replace = {});
// Renames `from` over `to` in one step, so that `to` is never missing, then flushes the folder.
// Fails when `from` is missing or a writer holds either file.
bool replace_file(std::string_view from, std::string_view to);
// Flushes a folder's entries to the disk (fsync of the folder), so that the files made, renamed
// or deleted in it stay so after a crash.
bool flush_folder(std::string_view path);
// Reads a whole regular file; nullopt on failure (a folder, FIFO or device is not read).
std::optional<std::string> read_whole_file(std::string_view path);
// fopen through resolve_path, except that a mode that reads ("r", "rb", "r+") opens only a
// regular file and never waits: a folder fails with EISDIR, a FIFO, device or socket with ENODEV.
FILE* open_stream(std::string_view path, const char* mode);

enum class ReadOutcome {
  Read,
  Missing,     // no such file
  NotRegular,  // a folder, FIFO, device or socket: never opened for reading, so nothing blocks
  TooLarge,    // larger than the caller's limit: refused before anything is allocated
  Failed,      // it exists but could not be read (permission, I/O error); errno tells why
};
// Reads a regular file of at most max_bytes whole.
ReadOutcome read_regular_file(std::string_view path, size_t max_bytes, std::string& out);

// Deletes the temporary files ("<name>.tmp<pid>" and "<name>.tmp<pid>.<n>") that interrupted
// atomic writes of processes no longer running left in the folder of `path`, whatever file they
// were for. Answers how many went.
int remove_stale_temporaries(std::string_view path);

}  // namespace platform
