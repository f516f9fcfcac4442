#include "platform/FileMapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

using testing_support::TempFolder;

// An archive is mapped whole; only a regular file can be, and a FIFO in its place must not hold
// the start for ever waiting for a writer.
TEST(MappedFile, MapsOnlyRegularFilesAndNeverWaits) {
  TempFolder tmp;
  const std::string fifo = tmp / "main.pak";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(tmp / "folder");
  std::ofstream(tmp / "data.pak") << "archive";
  std::ofstream(tmp / "empty.pak").flush();
  struct Case {
    std::string path;
    bool maps;
    size_t size;
  } cases[] = {{tmp / "data.pak", true, 7},  {tmp / "empty.pak", true, 0}, {fifo, false, 0},
               {"/dev/zero", false, 0},      {tmp / "folder", false, 0},   {tmp / "missing", false, 0}};
  for (const Case& c : cases) {
    platform::MappedFile file;
    errno = 0;
    EXPECT_EQ(file.open(c.path), c.maps) << c.path;
    EXPECT_EQ(file.is_open(), c.maps) << c.path;
    EXPECT_EQ(file.size(), c.size) << c.path;
    if (!c.maps) {
      EXPECT_NE(errno, 0) << c.path;
    }
  }
}
