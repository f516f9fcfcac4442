#include "src/varok/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/LogFileBuf.h"

namespace varok {
namespace {

using Bytes = std::vector<unsigned char>;

class FileTest : public ::testing::Test {
 protected:
  FileTest() {
    m_folder = platform::temp_folder() + "varok_file_test_" + std::to_string(std::random_device()());
    platform::make_folder(m_folder);
  }
  ~FileTest() override { delete_folder_tree(m_folder); }

  std::string path(const std::string& name) const { return m_folder + "/" + name; }
  void put(const std::string& name, const Bytes& bytes) const {
    ASSERT_TRUE(platform::write_file_atomically(path(name), std::string(bytes.begin(), bytes.end())));
  }
  void put(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(platform::write_file_atomically(path(name), text));
  }
  std::string contents(const std::string& name) const {
    return platform::read_whole_file(path(name)).value_or("<missing>");
  }

 private:
  std::string m_folder;
};

// Lets every line of "varok.io" at the selected levels through and reads back what reached the
// log file; restores the filters afterwards.
class IoLogCapture {
 public:
  explicit IoLogCapture(unsigned level_mask) {
    log_read_ini();  // once per run: a later first line must not reload it over these filters
    m_global = log_global_filter();
    m_io = log_filter_for("varok.io");
    log_global_filter() = LogLevelFilter();
    LogLevelFilter io;
    for (int level = 0; level < 3; ++level)
      io.max_verbosity[level] = (level_mask & (1u << level)) ? 100 : -100;
    log_filter_for("varok.io") = io;
    // A log file not opened yet counts as empty: it is emptied when it opens.
    m_start = read_log().size();
  }
  ~IoLogCapture() {
    log_global_filter() = m_global;
    log_filter_for("varok.io") = m_io;
  }
  std::string text() const { return since_start(read_log(true)); }
  // What reached the file without a flush from here: every line must flush itself.
  std::string text_written() const { return since_start(read_log(false)); }

 private:
  std::string since_start(const std::string& all) const {
    return all.size() > m_start ? all.substr(m_start) : std::string();
  }
  static std::string read_log(bool flush = true) {
    LogStream& stream = default_log_stream();
    if (flush) stream.flush();
    if (!stream.buffer().file_open()) return {};  // nothing written yet
    return platform::read_whole_file(stream.buffer().readable_path()).value_or("");
  }

  LogLevelFilter m_global;
  LogLevelFilter m_io;
  size_t m_start = 0;
};

Bytes read_all(File& file, size_t chunk) {
  Bytes result;
  std::vector<unsigned char> buffer(chunk);
  for (size_t n; (n = file.read(buffer.data(), chunk)) > 0;)
    result.insert(result.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n));
  return result;
}

struct TextReadCase {
  Bytes file;
  size_t count;
  Bytes delivered;
  int32_t position;  // afterwards
};

TEST_F(FileTest, TextModeReadTranslatesLineEndsAndStopsAtByte26) {
  const TextReadCase cases[] = {
      {{65, 13, 10, 66, 13, 67}, 16, {65, 10, 66, 13, 67}, 6},
      {{65, 26, 66}, 16, {65}, 1},
      {{26, 66}, 16, {}, 0},
      {{65, 13}, 16, {65, 13}, 2},               // 13 last in the file: kept
      {{65, 13, 10, 66}, 2, {65}, 2},            // 13 last read, 10 next: dropped, 10 stays
      {{65, 13, 66}, 2, {65, 13}, 2},            // 13 last read, 66 next: kept
      {{13, 10, 13, 10}, 16, {10, 10}, 4},
      {{13, 10, 66}, 1, {10}, 2},                // a lone 13 of a pair never reads as the end
  };
  for (const auto& c : cases) {
    put("t.txt", c.file);
    File file;
    ASSERT_TRUE(file.open(path("t.txt"), File::in));
    Bytes buffer(c.count);
    size_t n = file.read(buffer.data(), c.count);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n)), c.delivered)
        << ::testing::PrintToString(c.file);
    EXPECT_EQ(file.seek(0, 1), c.position) << ::testing::PrintToString(c.file);
  }
}

TEST_F(FileTest, TextEndStaysInTheWayOfLaterReads) {
  put("t.txt", Bytes{65, 26, 66});
  File file;
  ASSERT_TRUE(file.open(path("t.txt"), File::in));
  EXPECT_EQ(read_all(file, 1), Bytes{65});
  unsigned char byte = 0;
  EXPECT_EQ(file.read(&byte, 1), 0u);
  EXPECT_EQ(file.seek(0, 1), 1);
}

TEST_F(FileTest, WholeTextReadInSmallChunksMatchesOneBigRead) {
  const Bytes text{'a', 13, 10, 'b', 13, 13, 10, 13, 'c', 13, 10, 26, 'x'};
  const Bytes expected{'a', 10, 'b', 13, 10, 13, 'c', 10};
  put("t.txt", text);
  for (size_t chunk : {1u, 2u, 3u, 64u}) {
    File file;
    ASSERT_TRUE(file.open(path("t.txt"), File::in));
    EXPECT_EQ(read_all(file, chunk), expected) << chunk;
  }
}

TEST_F(FileTest, BinaryReadDeliversBytesAsStored) {
  const Bytes bytes{65, 13, 10, 66, 26, 67, 13};
  put("b.bin", bytes);
  File file;
  ASSERT_TRUE(file.open(path("b.bin"), File::in | File::binary));
  EXPECT_EQ(read_all(file, 64), bytes);
}

struct OpenModeCase {
  int mode;
  bool opens;
  uint32_t size;     // after opening a file that held "abc"
  int32_t position;  // after opening
};

TEST_F(FileTest, OpenModes) {
  const int in = File::in, out = File::out, ate = File::ate, app = File::app,
            trunc = File::trunc, binary = File::binary;
  const OpenModeCase cases[] = {
      {in, true, 3, 0},
      {in | binary, true, 3, 0},
      {in | ate, true, 3, 3},
      {out, true, 3, 0},  // content kept, writing starts at 0
      {out | app, true, 3, 0},
      {out | ate, true, 3, 3},
      {out | trunc, true, 0, 0},
      {in | out, true, 3, 0},
      {in | out | trunc, true, 0, 0},
      {in | out | trunc | binary | ate, true, 0, 0},
      {0, false, 3, 0},
      {binary, false, 3, 0},
      {trunc, false, 3, 0},
      {in | trunc, false, 3, 0},
      {in | app, false, 3, 0},
      {in | out | app, false, 3, 0},
      {app, false, 3, 0},
  };
  for (const auto& c : cases) {
    put("m.txt", "abc");
    File file;
    EXPECT_EQ(file.open(path("m.txt"), c.mode), c.opens) << std::hex << c.mode;
    EXPECT_EQ(file.mode(), c.opens ? c.mode : 0);
    if (c.opens) {
      EXPECT_EQ(file.size(), c.size) << std::hex << c.mode;
      EXPECT_EQ(file.seek(0, 1), c.position) << std::hex << c.mode;
    }
    file.close();
    EXPECT_EQ(contents("m.txt").size(), c.size) << std::hex << c.mode;
  }
}

TEST_F(FileTest, EachOpenIsALineOfItsOwnThatReachesTheFileAtOnce) {
  put("a.txt", "abc");
  put("b.txt", "xyz");
  IoLogCapture capture(log_information_bit);
  for (const char* name : {"a.txt", "b.txt"}) {
    File file;
    ASSERT_TRUE(file.open(path(name), File::in));
  }
  const std::string expected = "[varok.io] '" + path("a.txt") + "' file opened.\n" +
                               "[varok.io] '" + path("b.txt") + "' file opened.\n";
  EXPECT_EQ(capture.text_written(), expected);
}

TEST_F(FileTest, MeaninglessModesFailWithoutALogLine) {
  put("m.txt", "abc");
  IoLogCapture capture(log_all_levels);
  for (int mode : {File::trunc, File::in | File::trunc, File::in | File::app, File::app, 0}) {
    File file;
    EXPECT_FALSE(file.open(path("m.txt"), mode)) << mode;
  }
  EXPECT_EQ(capture.text().find("open failed"), std::string::npos) << capture.text();
}

struct FailedOpenCase {
  const char* name;
  int mode;
  unsigned level_bit;   // the level the line goes to
  unsigned other_bit;   // a level it must not reach
};

TEST_F(FileTest, FailedReadOpenIsAWarningAndFailedWriteOpenAnError) {
  const FailedOpenCase cases[] = {
      {"missing.txt", File::in, log_warning_bit, log_error_bit},
      {"missing.txt", File::in | File::binary, log_warning_bit, log_error_bit},
      {"no_folder/new.txt", File::out | File::trunc, log_error_bit, log_warning_bit},
      {"no_folder/new.txt", File::out, log_error_bit, log_warning_bit},
  };
  for (const auto& c : cases) {
    const std::string expected = "'" + path(c.name) + "' open failed: ";
    {
      IoLogCapture capture(c.level_bit);
      File file;
      EXPECT_FALSE(file.open(path(c.name), c.mode));
      EXPECT_EQ(file.error_info().code(), static_cast<uint32_t>(ENOENT));
      std::string text = capture.text();
      EXPECT_NE(text.find(expected), std::string::npos) << c.name << ": " << text;
      EXPECT_NE(text.find(platform::error_text(ENOENT)), std::string::npos) << text;
    }
    {
      IoLogCapture capture(c.other_bit);
      File file;
      EXPECT_FALSE(file.open(path(c.name), c.mode));
      EXPECT_EQ(capture.text().find(expected), std::string::npos) << c.name;
    }
  }
}

TEST_F(FileTest, SecondOpenOfAnOpenFileIsRefused) {
  put("a.txt", "abc");
  put("b.txt", "xyz");
  File file;
  ASSERT_TRUE(file.open(path("a.txt"), File::in));
  EXPECT_FALSE(file.open(path("b.txt"), File::in));
  char text[3] = {};
  EXPECT_EQ(file.read(text, 3), 3u);
  EXPECT_EQ(std::string(text, 3), "abc");
}

TEST_F(FileTest, FileHeldByAWriterCannotBeOpenedForWriting) {
  File holder;
  ASSERT_TRUE(holder.open(path("held.log"), File::out | File::trunc));
  IoLogCapture capture(log_error_bit);
  File second;
  EXPECT_FALSE(second.open(path("held.log"), File::out | File::trunc));
  EXPECT_EQ(second.error_info().code(), static_cast<uint32_t>(EBUSY));
  EXPECT_NE(capture.text().find("'" + path("held.log") + "' open failed: "), std::string::npos);
  File reader;
  EXPECT_TRUE(reader.open(path("held.log"), File::in));
}

struct SeekCase {
  int32_t offset;
  int origin;
  int32_t result;
  int32_t position;  // afterwards
};

TEST_F(FileTest, Seek) {
  put("ten.bin", "0123456789");
  const SeekCase cases[] = {
      {0, 0, 0, 0},    {5, 0, 5, 5},    {-1, 0, -1, 4},  {2, 1, 6, 6},  {-4, 1, 0, 0},
      {-5, 1, -1, 4},  {-3, 2, 7, 7},   {-10, 2, 0, 0},  {-11, 2, -1, 4}, {0, 2, 10, 10},
      {3, 2, 13, 13},  {1, 3, -1, 4},   {1, -1, -1, 4},
  };
  File file;
  ASSERT_TRUE(file.open(path("ten.bin"), File::in | File::binary));
  for (const auto& c : cases) {
    ASSERT_EQ(file.seek(4, 0), 4);
    EXPECT_EQ(file.seek(c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(file.seek(0, 1), c.position) << c.offset << " from " << c.origin;
  }
}

TEST_F(FileTest, TextExtentCountsLineFeedsOnlyInTextMode) {
  put("e.txt", "");
  const std::string run = "a\nbc\n\nd";
  File text, binary;
  ASSERT_TRUE(text.open(path("e.txt"), File::in));
  ASSERT_TRUE(binary.open(path("e.txt"), File::in | File::binary));
  EXPECT_EQ(text.text_extent(run.data(), run.data() + run.size()), run.size() + 3);
  EXPECT_EQ(binary.text_extent(run.data(), run.data() + run.size()), run.size());
  EXPECT_EQ(text.text_extent(run.data(), run.data()), 0u);
}

TEST_F(FileTest, WriteWithAppGoesToTheEnd) {
  put("w.txt", "abc");
  File file;
  ASSERT_TRUE(file.open(path("w.txt"), File::out | File::app));
  ASSERT_EQ(file.seek(0, 0), 0);
  EXPECT_EQ(file.write_all("de", 2), 2u);
  ASSERT_EQ(file.seek(1, 0), 1);
  const std::string more = "f\n";
  EXPECT_EQ(file.write_range(more.data(), more.data() + more.size()), more.data() + more.size());
  EXPECT_TRUE(file.flush());
  file.close();
  EXPECT_EQ(contents("w.txt"), "abcdef\n");  // no line-end translation on writing
}

TEST_F(FileTest, WriteWithoutAppOverwritesAtThePosition) {
  put("w.txt", "abcdef");
  File file;
  ASSERT_TRUE(file.open(path("w.txt"), File::out));
  ASSERT_EQ(file.seek(2, 0), 2);
  EXPECT_EQ(file.write_all("XY", 2), 2u);
  EXPECT_EQ(file.size(), 6u);
  file.close();
  EXPECT_EQ(contents("w.txt"), "abXYef");
}

TEST_F(FileTest, FailedWriteIsLoggedAndCounted) {
  put("r.txt", "abc");
  File file;
  ASSERT_TRUE(file.open(path("r.txt"), File::in));
  IoLogCapture capture(log_error_bit);
  EXPECT_EQ(file.write_all("x", 1), 0u);
  EXPECT_EQ(file.error_info().code(), static_cast<uint32_t>(EBADF));
  EXPECT_NE(capture.text().find("writing failed: "), std::string::npos);
}

TEST_F(FileTest, ClosedFileRefusesEverything) {
  File file;
  char byte = 0;
  EXPECT_FALSE(file.close());
  EXPECT_FALSE(file.flush());
  EXPECT_EQ(file.read(&byte, 1), 0u);
  EXPECT_EQ(file.write_all(&byte, 1), 0u);
  EXPECT_EQ(file.seek(0, 0), -1);
  EXPECT_EQ(file.size(), 0u);
  EXPECT_FALSE(file.is_open());
}

TEST_F(FileTest, CloseReleasesTheFileOnce) {
  File file;
  ASSERT_TRUE(file.open(path("c.txt"), File::out | File::trunc));
  EXPECT_TRUE(file.close());
  EXPECT_EQ(file.mode(), 0);
  EXPECT_EQ(file.handle(), File::invalid_handle);
  EXPECT_FALSE(file.close());
  File other;  // the write lock went with the handle
  EXPECT_TRUE(other.open(path("c.txt"), File::out | File::trunc));
}

TEST_F(FileTest, AttachedHandleIsNotClosed) {
  put("a.txt", "abcdef");
  platform::FileHandle handle =
      platform::open_file(path("a.txt"), platform::kAccessRead, platform::Disposition::OpenExisting);
  ASSERT_NE(handle, platform::kInvalidFile);
  {
    File file;
    EXPECT_FALSE(file.attach(File::invalid_handle, File::in));
    ASSERT_TRUE(file.attach(handle, File::in | File::binary));
    EXPECT_EQ(file.mode(), File::in | File::binary);
    EXPECT_FALSE(file.attach(handle, File::in));
    char text[3] = {};
    EXPECT_EQ(file.read(text, 3), 3u);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(file.handle(), File::invalid_handle);
    ASSERT_TRUE(file.attach(handle, File::in));
  }  // the destructor only forgets it too
  char rest[3] = {};
  EXPECT_EQ(platform::read_file(handle, rest, 3), 3);
  EXPECT_EQ(std::string(rest, 3), "def");
  EXPECT_TRUE(platform::close_file(handle));
}

TEST_F(FileTest, MoveAndCopyCreateTheTargetFolders) {
  put("a.txt", "abc");
  EXPECT_TRUE(copy_file(path("a.txt"), path("x/y/copy.txt"), false));
  EXPECT_EQ(contents("x/y/copy.txt"), "abc");
  put("b.txt", "new");
  EXPECT_FALSE(copy_file(path("b.txt"), path("x/y/copy.txt"), false));
  EXPECT_EQ(contents("x/y/copy.txt"), "abc");
  EXPECT_TRUE(copy_file(path("b.txt"), path("x/y/copy.txt"), true));
  EXPECT_EQ(contents("x/y/copy.txt"), "new");

  EXPECT_TRUE(move_file(path("a.txt"), path("m/n/moved.txt")));
  EXPECT_FALSE(file_exists(path("a.txt")));
  EXPECT_EQ(contents("m/n/moved.txt"), "abc");
  EXPECT_FALSE(move_file(path("b.txt"), path("m/n/moved.txt")));  // the target exists
  EXPECT_EQ(contents("m/n/moved.txt"), "abc");
}

TEST_F(FileTest, DeleteAndExists) {
  put("d.txt", "x");
  EXPECT_TRUE(file_exists(path("d.txt")));
  EXPECT_TRUE(file_exists(path("")));  // the folder itself
  EXPECT_TRUE(delete_file(path("d.txt")));
  EXPECT_FALSE(file_exists(path("d.txt")));
  EXPECT_FALSE(delete_file(path("d.txt")));
}

}  // namespace
}  // namespace varok
