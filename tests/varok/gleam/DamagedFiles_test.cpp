/*
 * Checks how reports of damaged saved files are collected and put into words. Code that finds a
 * damaged file tells of it through a free function, from any thread, and an inbox hands the
 * reports over and empties itself on take(). Reports made before an inbox exists are dropped.
 */
#include "src/varok/gleam/DamagedFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace varok::gleam {
namespace {

// Joins path and copy as "path>aside"; a file that couldn't be moved aside ends in ">".
std::vector<std::string> paths(const std::vector<DamagedFile>& files) {
  std::vector<std::string> out;
  for (const DamagedFile& file : files) out.push_back(file.path + ">" + file.aside);
  return out;
}

// A file is told once however often it is found in the same state (a folder at the players' path
// is found by every read); a new copy of it is news. Nothing is kept while no inbox collects.
TEST(DamagedFilesTest, EachFileAndCopyIsToldOnce) {
  tell_damaged_file({"lost.dat", "lost.dat.damaged", "before any inbox"});
  DamagedFilesInbox inbox;
  EXPECT_TRUE(inbox.take().empty());
  tell_damaged_file({"saves/profiles.dat", "saves/profiles.dat.damaged", "cut short"});
  tell_damaged_file({"saves/results.bin", "", "not a regular file"});
  tell_damaged_file({"saves/results.bin", "", "not a regular file"});
  EXPECT_EQ(paths(inbox.take()),
            (std::vector<std::string>{"saves/profiles.dat>saves/profiles.dat.damaged", "saves/results.bin>"}));
  // The same file in the same state stays old news even after take() and from another thread. The
  // join makes sure the report is in before the next take().
  std::thread worker([] { tell_damaged_file({"saves/results.bin", "", "not a regular file"}); });
  worker.join();
  // The path is known, but the new copy name makes it a new report.
  tell_damaged_file({"saves/profiles.dat", "saves/profiles.dat.damaged2", "cut short again"});
  EXPECT_EQ(paths(inbox.take()), (std::vector<std::string>{"saves/profiles.dat>saves/profiles.dat.damaged2"}));
  EXPECT_TRUE(inbox.take().empty());
}

TEST(DamagedFilesTest, TheMessageNamesEveryFileAndWhereItsCopyLies) {
  const std::string one = damaged_files_message({{"a/profiles.dat", "a/profiles.dat.damaged", "cut short"}});
  EXPECT_NE(one.find("A saved file"), std::string::npos) << one;
  EXPECT_NE(one.find("a/profiles.dat\nA copy is kept as a/profiles.dat.damaged"), std::string::npos) << one;
  EXPECT_EQ(one.find("cut short"), std::string::npos) << "the reason is for the log: " << one;
  // Two files change the opening words, and an empty copy name changes the sentence under that
  // file.
  const std::string two = damaged_files_message({{"a/profiles.dat", "a/profiles.dat.damaged", "x"}, {"a/results.bin", "", "y"}});
  EXPECT_NE(two.find("Some saved files"), std::string::npos) << two;
  EXPECT_NE(two.find("a/results.bin\nIt could not be moved aside."), std::string::npos) << two;
  EXPECT_EQ(damaged_file_log_line({"a/results.bin", "", "not a regular file"}),
            "Damaged file a/results.bin: not a regular file; it could not be moved aside");
}

}  // namespace
}  // namespace varok::gleam
