/*
 * Exercises the platform's file layer on disk: handles that lock out a second writer, streams,
 * listings, moves, copies and atomic writes. Each test works in a temporary folder of its own, and
 * FileKinds prepares the same FIFO, folder and small file for the two tests about what may be
 * read. Causes of failure travel through errno or last_error, so they are checked right after the
 * failing call, before another call can change them.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using testing_support::TempFolder;

namespace {
void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
// A file that cannot be read yields a text that no test writes, so the comparison fails with a
// readable message.
std::string read_text(const std::string& path) { return platform::read_whole_file(path).value_or("<missing>"); }
// A FIFO, a folder and a file of five bytes, each of its kind.
struct FileKinds {
  FileKinds() {
    // An ASSERT would not compile here, since it returns from the function and a constructor
    // cannot return a value.
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(tmp / "folder");
    write_text(tmp / "small", "12345");
  }
  // Has to stay above fifo, whose initialiser uses it: members are built in the order of their
  // declaration.
  TempFolder tmp;
  const std::string fifo = tmp / "fifo";
};
}  // namespace

TEST(FileSystem, ASecondWriterIsRefusedWhileReadersShare) {
  TempFolder tmp;
  const std::string path = tmp / "game.log";
  // This handle stays open until the end of the refusals below; it is what makes them happen.
  platform::FileHandle first = platform::open_file(path, platform::kAccessWrite, platform::Disposition::CreateAlways);
  ASSERT_NE(first, platform::kInvalidFile);
  ASSERT_EQ(platform::write_file(first, "abc", 3), 3);

  errno = 0;
  // CreateAlways empties a file it opens, so the check for another writer has to come before the
  // truncation.
  EXPECT_EQ(platform::open_file(path, platform::kAccessWrite, platform::Disposition::CreateAlways),
            platform::kInvalidFile);
  EXPECT_EQ(platform::last_error(), EBUSY);
  EXPECT_EQ(read_text(path), "abc") << "a refused writer must not empty the file";
  EXPECT_FALSE(platform::move_file(path, tmp / "moved.log"));
  EXPECT_FALSE(platform::delete_file(path));

  // Only writers exclude each other; a reader gets in while the first writer is still open.
  platform::FileHandle reader = platform::open_file(path, platform::kAccessRead, platform::Disposition::OpenExisting);
  EXPECT_NE(reader, platform::kInvalidFile);
  platform::close_file(reader);
  platform::close_file(first);

  // The same move now succeeds, which shows that the open writer was the reason for the refusal.
  EXPECT_TRUE(platform::move_file(path, tmp / "moved.log"));
}

TEST(FileSystem, OpeningFollowsTheDisposition) {
  TempFolder tmp;
  const std::string path = tmp / "f.txt";
  EXPECT_EQ(platform::open_file(path, platform::kAccessRead, platform::Disposition::OpenExisting), platform::kInvalidFile);
  EXPECT_EQ(platform::last_error(), ENOENT);
  write_text(path, "content");
  // OpenAlways keeps what is there, the seven bytes of "content", while CreateAlways below empties
  // the file. Each handle is closed before the next open, which would otherwise be refused as a
  // second writer.
  auto keep = platform::open_file(path, platform::kAccessWrite, platform::Disposition::OpenAlways);
  ASSERT_NE(keep, platform::kInvalidFile);
  EXPECT_EQ(platform::file_size(keep), 7);
  platform::close_file(keep);
  auto empty = platform::open_file(path, platform::kAccessWrite, platform::Disposition::CreateAlways);
  EXPECT_EQ(platform::file_size(empty), 0);
  platform::close_file(empty);
  EXPECT_EQ(platform::open_file(tmp.path(), platform::kAccessRead, platform::Disposition::OpenExisting), platform::kInvalidFile)
      << "a folder is not a file";
}

TEST(FileSystem, MoveRefusesAnExistingTargetAndCopyOverwritesOnlyWhenAsked) {
  TempFolder tmp;
  write_text(tmp / "a", "A");
  write_text(tmp / "b", "B");
  // A plain POSIX rename would replace the target silently, so the refusal has to come from
  // move_file itself.
  EXPECT_FALSE(platform::move_file(tmp / "a", tmp / "b"));
  EXPECT_EQ(read_text(tmp / "b"), "B");
  EXPECT_FALSE(platform::copy_file(tmp / "a", tmp / "b", false));
  EXPECT_EQ(read_text(tmp / "b"), "B");
  EXPECT_TRUE(platform::copy_file(tmp / "a", tmp / "b", true));
  EXPECT_EQ(read_text(tmp / "b"), "A");
  EXPECT_TRUE(platform::move_file(tmp / "a", tmp / "c"));
  EXPECT_FALSE(fs::exists(tmp / "a"));
}

TEST(FileSystem, ListingUsesWindowsPatterns) {
  TempFolder tmp;
  fs::create_directories(tmp / "Sub");
  // Created out of order and in mixed case, so the order expected below has to come from the
  // listing.
  for (const char* name : {"b.XML", "a.xml", "readme", "c.txt"}) write_text(tmp / name, "x");
  auto names = [&](const std::string& pattern) {
    std::string out;
    for (const auto& e : platform::list_folder(tmp / pattern)) out += e.name + (e.info.folder ? "/ " : " ");
    return out;
  };
  // As on Windows, *.* also matches names without a dot, such as readme and Sub, and the two dot
  // entries. The order ignores case: by byte value Sub would come before a.xml.
  EXPECT_EQ(names("*.*"), "./ ../ a.xml b.XML c.txt readme Sub/ ");
  EXPECT_EQ(names("*.xml"), "a.xml b.XML ");
  // The pattern's dot and star may match nothing at all, so a name without an extension is found,
  // whatever its case.
  EXPECT_EQ(names("README.*"), "readme ");
  EXPECT_EQ(names("?.txt"), "c.txt ");
  EXPECT_EQ(names("none*"), "");
  EXPECT_TRUE(platform::list_folder(tmp / "missing/*.*").empty());
}

TEST(FileSystem, InfoTellsFoldersLinksAndReadOnlyFiles) {
  TempFolder tmp;
  write_text(tmp / "f", "12345");
  fs::create_directories(tmp / "d");
  fs::create_directory_symlink(tmp / "d", tmp / "link");
  ASSERT_TRUE(platform::set_read_only(tmp / "f", true));
  auto f = platform::file_info(tmp / "f");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->read_only);
  EXPECT_EQ(f->size, 5);
  auto link = platform::file_info(tmp / "link");
  ASSERT_TRUE(link);
  // A link to a folder reports both: the kind of what it points to, and that it is a link.
  EXPECT_TRUE(link->folder && link->link);
  EXPECT_FALSE(platform::file_info(tmp / "none"));
  EXPECT_TRUE(platform::set_read_only(tmp / "f", false));
  EXPECT_FALSE(platform::file_info(tmp / "f")->read_only);
}

TEST(FileSystem, AtomicWriteReplacesWholeAndKeepsTheOldFileOnFailure) {
  TempFolder tmp;
  const std::string path = tmp / "settings.cfg";
  ASSERT_TRUE(platform::write_file_atomically(path, "first"));
  EXPECT_EQ(read_text(path), "first");
  // The inode tells whether the file was replaced: a temporary file renamed over the target would
  // bring another number, while a file left alone keeps its own.
  struct stat before {};
  ::stat(path.c_str(), &before);
  ASSERT_TRUE(platform::write_file_atomically(path, "first"));
  struct stat same {};
  ::stat(path.c_str(), &same);
  EXPECT_EQ(before.st_ino, same.st_ino) << "an unchanged file is not rewritten";
  ASSERT_TRUE(platform::write_file_atomically(path, "second"));
  EXPECT_EQ(read_text(path), "second");

  EXPECT_FALSE(platform::write_file_atomically(tmp / "missing/settings.cfg", "x"));
  int entries = 0;
  // Both successful writes and the one into a missing folder are behind us; only settings.cfg may
  // remain.
  for (auto& e : fs::directory_iterator(tmp.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";
}

TEST(FileSystem, ErrorTextNamesTheCause) {
  EXPECT_EQ(platform::error_text(ENOENT), "No such file or directory");
  // Zero means no error and gives an empty text, where the C library may have words such as
  // "Success".
  EXPECT_EQ(platform::error_text(0), "");
}

TEST(FileSystem, ReplaceRenamesOverTheTargetAndRefusesAWrittenFile) {
  TempFolder tmp;
  const std::string target = tmp / "store.xml";
  const std::string fresh = tmp / "store.xml.tmp";
  write_text(target, "old");
  write_text(fresh, "new");
  ASSERT_TRUE(platform::replace_file(fresh, target));
  EXPECT_EQ(read_text(target), "new");
  EXPECT_FALSE(fs::exists(fresh));

  // The first replacement moved the source away, so this one fails and must leave the target as it
  // is.
  EXPECT_FALSE(platform::replace_file(fresh, target)) << "nothing left to move";
  EXPECT_EQ(read_text(target), "new");

  write_text(fresh, "newer");
  // OpenAlways does not empty the target, so the text can still be compared after the refusal.
  platform::FileHandle writer = platform::open_file(target, platform::kAccessWrite, platform::Disposition::OpenAlways);
  ASSERT_NE(writer, platform::kInvalidFile);
  errno = 0;
  EXPECT_FALSE(platform::replace_file(fresh, target));
  EXPECT_EQ(platform::last_error(), EBUSY);
  platform::close_file(writer);
  EXPECT_EQ(read_text(target), "new");
}

namespace {
// A process id that no process has any more.
pid_t DeadProcess() {
  pid_t child = ::fork();
  // _exit ends the child at once, without flushing buffers or running exit handlers copied from
  // the test process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // Waiting has reaped the child. Without that it would remain as a zombie, and its id would still
  // count as taken.
  return child;
}
}  // namespace

TEST(FileSystem, AnAtomicWriteRemovesWhatInterruptedWritesInItsFolderLeftBehind) {
  TempFolder tmp;
  const std::string path = tmp / "settings.ini";
  const std::string dead = std::to_string(DeadProcess());
  const std::string own = std::to_string(::getpid());
  // A leftover has a non-empty name, then .tmp and a process id, and perhaps a dot and a short
  // number: .3 is accepted, .123 is not. It goes only if its process no longer runs.
  struct Case {
    std::string name;
    bool stays;
  } cases[] = {
      {"settings.ini.tmp" + dead, false},
      // Left by the same dead process for other files of the folder: the configuration's and the
      // sound cache's leftovers go at the next write of anything beside them.
      {"config.xml.tmp" + dead, false},
      {"cache.wav.tmp" + dead + ".3", false},
      // Process 1 always runs, and this one may be writing on another thread.
      {"settings.ini.tmp1", true},
      {"other.ini.tmp" + own, true},
      {"settings.ini.tmp" + own + ".1", true},
      // Not a temporary name.
      {"notes.tmp", true},
      {"notes.tmp" + dead + "x", true},
      {"notes.tmp" + dead + ".123", true},
      {".tmp" + dead, true},
  };
  for (const Case& c : cases) write_text(tmp / c.name, "half");
  // Named exactly like a leftover of the dead process, so only its being a folder can save it.
  fs::create_directory(tmp / ("folder.tmp" + dead));

  // One write of settings.ini has to clear the leftovers of the other files in the folder too.
  ASSERT_TRUE(platform::write_file_atomically(path, "whole"));
  EXPECT_EQ(read_text(path), "whole");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(tmp / c.name), c.stays) << c.name;
  EXPECT_TRUE(fs::is_directory(tmp / ("folder.tmp" + dead))) << "a folder is never removed";
}

TEST(FileSystem, AnAtomicWriteNeitherFollowsNorRemovesWhatItFindsAtItsTemporaryName) {
  TempFolder tmp;
  const std::string path = tmp / "crash.txt";
  write_text(tmp / "victim", "keep");
  // Planted under the names a write of this process tries first; an open that followed the link,
  // or that took an existing file, would write into the victim.
  const std::string first = path + ".tmp" + std::to_string(::getpid());
  // With the first two candidate names taken, the write has to go on to another one instead of
  // failing or reusing them.
  fs::create_symlink(tmp / "victim", first);
  fs::create_symlink(tmp / "victim", first + ".1");
  // The target is a link to the victim as well, so writing through it would change the victim even
  // if the temporary file were handled correctly.
  fs::create_symlink(tmp / "victim", path);
  ASSERT_TRUE(platform::write_file_atomically(path, "report"));
  EXPECT_EQ(read_text(tmp / "victim"), "keep");
  // The planted links carry the id of this running process, so the clean-up of leftovers has to
  // spare them too.
  EXPECT_TRUE(fs::is_symlink(first));
  EXPECT_TRUE(fs::is_symlink(first + ".1"));
  EXPECT_FALSE(fs::is_symlink(path)) << "the link at the place is replaced, not followed";
  EXPECT_EQ(read_text(path), "report");
}

// Without a writer on the FIFO, a blocking open would never return.
TEST(FileSystem, StreamsAndHandlesReadOnlyRegularFilesAndNeverWait) {
  FileKinds kinds;
  // The error of each, 0 for the one that opens.
  const std::pair<std::string, int> cases[] = {{kinds.tmp / "small", 0},
                                               {kinds.fifo, ENODEV},
                                               {"/dev/zero", ENODEV},
                                               {kinds.tmp / "folder", EISDIR},
                                               {kinds.tmp / "missing", ENOENT}};
  for (const auto& [path, error] : cases) {
    // r+ asks for writing as well, yet it must be refused with the same errors as the modes that
    // only read.
    for (const char* mode : {"r", "rb", "r+"}) {
      errno = 0;
      FILE* stream = platform::open_stream(path, mode);
      EXPECT_EQ(stream != nullptr, error == 0) << path << " " << mode;
      if (stream != nullptr) {
        char text[8] = {};
        // The buffer has room for eight bytes and the file holds five, so the read meets the end
        // and returns the short count.
        EXPECT_EQ(std::fread(text, 1, sizeof text, stream), 5u) << "the stream blocks and reads as usual";
        std::fclose(stream);
      } else {
        EXPECT_EQ(errno, error) << path << " " << mode;
      }
    }
    EXPECT_EQ(platform::read_whole_file(path).has_value(), error == 0) << path;
    errno = 0;
    platform::FileHandle handle = platform::open_file(path, platform::kAccessRead, platform::Disposition::OpenExisting);
    EXPECT_EQ(handle != platform::kInvalidFile, error == 0) << path;
    if (handle != platform::kInvalidFile) {
      char text[8] = {};
      EXPECT_EQ(platform::read_file(handle, text, sizeof text), 5);
      platform::close_file(handle);
    } else {
      EXPECT_EQ(errno, error) << path;
    }
  }
  // Writing still reaches a device, and a FIFO without a reader fails at once.
  platform::FileHandle null = platform::open_file("/dev/null", platform::kAccessWrite, platform::Disposition::OpenExisting);
  EXPECT_NE(null, platform::kInvalidFile);
  platform::close_file(null);
  EXPECT_EQ(platform::open_file(kinds.fifo, platform::kAccessWrite, platform::Disposition::OpenExisting), platform::kInvalidFile);
  // A mode that creates has to accept a missing path, although the reading modes above report
  // ENOENT for one.
  FILE* written = platform::open_stream(kinds.tmp / "new", "wb");
  ASSERT_NE(written, nullptr);
  std::fclose(written);
  EXPECT_TRUE(fs::exists(kinds.tmp / "new"));
}

TEST(FileSystem, AnAtomicWriteAsksBeforeItReplacesAndKeepsAHeldFile) {
  TempFolder tmp;
  const std::string path = tmp / "store.xml";
  write_text(path, "old");
  std::string seen;
  // The check runs after the temporary file is complete and before it takes the target's place.
  // Returning false abandons the write with ECANCELED.
  EXPECT_FALSE(platform::write_file_atomically(path, "new", [&](const std::string& temporary) {
    seen = read_text(temporary);
    return false;
  }));
  EXPECT_EQ(platform::last_error(), ECANCELED);
  EXPECT_EQ(seen, "new") << "the check sees the written file";
  EXPECT_EQ(read_text(path), "old");
  // An exception from the check passes through to the caller, and the target keeps its old text.
  EXPECT_THROW(platform::write_file_atomically(path, "new", [](const std::string&) -> bool { throw 1; }), int);
  EXPECT_EQ(read_text(path), "old");

  platform::FileHandle writer = platform::open_file(path, platform::kAccessWrite, platform::Disposition::OpenAlways);
  ASSERT_NE(writer, platform::kInvalidFile);
  EXPECT_FALSE(platform::write_file_atomically(path, "newer"));
  EXPECT_EQ(platform::last_error(), EBUSY);
  platform::close_file(writer);
  EXPECT_EQ(read_text(path), "old");
  int entries = 0;
  // Counts entries of every kind after a cancelled, a throwing and a refused write; each of them
  // had to clean up after itself.
  for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1) << "no temporary file is left behind";

  // The writer is closed by now, so with a check that agrees the replacement goes through.
  EXPECT_TRUE(platform::write_file_atomically(path, "new", [](const std::string&) { return true; }));
  EXPECT_EQ(read_text(path), "new");
}

TEST(FileSystem, OnlyRegularFilesAreReadAndOnlyUpToTheLimit) {
  FileKinds kinds;
  const TempFolder& tmp = kinds.tmp;
  const std::string& fifo = kinds.fifo;
  struct Case {
    std::string path;
    // The limit is inclusive: five bytes pass a limit of 5 and are TooLarge for a limit of 4. Too
    // large a file yields no text at all, not its first part.
    size_t limit;
    platform::ReadOutcome outcome;
    std::string text;
  } cases[] = {
      {tmp / "small", 5, platform::ReadOutcome::Read, "12345"},
      {tmp / "small", 4, platform::ReadOutcome::TooLarge, ""},
      {fifo, 100, platform::ReadOutcome::NotRegular, ""},
      {"/dev/zero", 100, platform::ReadOutcome::NotRegular, ""},
      {tmp / "folder", 100, platform::ReadOutcome::NotRegular, ""},
      {tmp / "missing", 100, platform::ReadOutcome::Missing, ""},
  };
  for (const Case& c : cases) {
    // Starts filled, so the empty text expected after a failure shows that the call cleared it.
    std::string out = "before";
    EXPECT_EQ(platform::read_regular_file(c.path, c.limit, out), c.outcome) << c.path << " " << c.limit;
    EXPECT_EQ(out, c.text) << c.path;
  }
  // A FIFO at the target of an atomic write is not opened to compare with either.
  EXPECT_TRUE(platform::write_file_atomically(fifo, "text"));
  // read_whole_file refuses a FIFO, so getting the text back proves that a regular file has taken
  // its place.
  EXPECT_EQ(read_text(fifo), "text");
}
