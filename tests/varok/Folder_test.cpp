/*
 * Checks path splitting and joining, creating, deleting and listing folders, lower-casing, and the
 * rules by which a file is opened under a substitute name or in a substitute folder. The disk
 * tests work on real files below a randomly named folder that FolderTest makes in its constructor
 * and removes in its destructor. Tests of the folder fallbacks pass record_step in place of a real
 * opening step; it notes its arguments in g_tried and reports success according to g_succeed_in.
 * Both are globals that outlive a test, so a test that reads g_tried clears it first. Tests that
 * could reach the user's application data point XDG_DATA_HOME at the scratch folder for their
 * duration.
 */
#include "src/varok/Folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "src/varok/File.h"

namespace varok {
namespace {

// Owns one scratch folder per test. The names given to its helpers are relative to that folder,
// while root() and path() give the full paths that the functions under test receive.
class FolderTest : public ::testing::Test {
 protected:
  FolderTest() {
    m_folder =
        platform::temp_folder() + "varok_folder_test_" + std::to_string(std::random_device()());
    platform::make_folder(m_folder);
  }
  ~FolderTest() override {
    // Clean-up runs through delete_folder_tree, itself under test here, so a fault there also
    // shows up as scratch folders left in the temp folder.
    if (platform::file_info(m_folder)) delete_folder_tree(m_folder);
  }

  const std::string& root() const { return m_folder; }
  std::string path(const std::string& name) const { return m_folder + "/" + name; }
  // A failed ASSERT in this helper leaves the helper, not the calling test: the test is marked as
  // failed but runs on.
  void put(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(platform::write_file_atomically(path(name), text));
  }
  void make(const std::string& name) const { ASSERT_TRUE(platform::make_folder(path(name))); }
  bool exists(const std::string& name) const { return file_exists(path(name)); }
  std::string contents(const std::string& name) const {
    // The marker keeps an absent file apart from an empty one, which reads as "".
    return platform::read_whole_file(path(name)).value_or("<missing>");
  }

 private:
  std::string m_folder;
};

// Points the user's application data at a folder for the length of a test.
class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::string& folder) {
    // The old value is copied before setenv runs, because the pointer from getenv may not survive
    // a change to the environment. m_had tells a variable that was unset from one that was set to
    // an empty text, so that the destructor can restore either state.
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old, m_had = true;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (m_had)
      setenv("XDG_DATA_HOME", m_old.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }

 private:
  std::string m_old;
  bool m_had = false;
};

struct SplitCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* extension;
};

// The split falls at the last separator of either kind, and the extension starts at the last dot
// after it. So "dir.d/file" has no extension, "dir/file.tar.gz" gives "file.tar" and ".gz", and
// "name." keeps the lone dot as its extension. The separator itself is dropped, which leaves
// "/x.log" with the same empty folder as a bare file name.
TEST(SplitPath, Pieces) {
  const SplitCase cases[] = {
      {"dir/file.tar.gz", "dir", "file.tar", ".gz"},
      {"dir.d/file", "dir.d", "file", ""},
      {"file", "", "file", ""},
      {"a\\b/c.txt", "a\\b", "c", ".txt"},
      {"a/b\\c.txt", "a/b", "c", ".txt"},
      {"/x.log", "", "x", ".log"},
      {"dir/", "dir", "", ""},
      {".log.ini", "", ".log", ".ini"},
      {"name.", "", "name", "."},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    PathParts parts = split_path(c.path);
    EXPECT_EQ(parts.folder.view(), c.folder) << c.path;
    EXPECT_EQ(parts.name.view(), c.name) << c.path;
    EXPECT_EQ(parts.extension.view(), c.extension) << c.path;
  }
}

struct JoinCase {
  const char* folder;
  const char* name;
  const char* extension;
  const char* path;
};

// A final backslash counts as a separator as well and is kept as it is, and an empty folder gets
// no separator, so the result stays relative.
TEST(JoinPath, AddsASeparatorOnlyWhenMissing) {
  const JoinCase cases[] = {
      {"dir", "f", ".x", "dir/f.x"},
      {"dir/", "f", ".x", "dir/f.x"},
      {"dir\\", "f", "", "dir\\f"},
      {"", "f", ".x", "f.x"},
  };
  for (const auto& c : cases) {
    FixedPath joined;
    ASSERT_TRUE(join_path(joined, c.folder, c.name, c.extension));
    EXPECT_EQ(joined.view(), c.path);
  }
  // The name alone already has max_length characters, so with "dir/" and ".x" around it the result
  // cannot fit. The call must then fail as a whole and leave the earlier content of its target
  // alone, not a shortened path.
  FixedPath kept(StringRange("kept"));
  std::string long_name(FixedPath::max_length, 'n');
  EXPECT_FALSE(join_path(kept, "dir", long_name, ".x"));
  EXPECT_EQ(kept.view(), "kept");
}

TEST(SystemFolders, AreFilled) {
  // One path serves three calls in a row, so the comparisons also show that each call replaces the
  // earlier content instead of adding to it.
  FixedPath path;
  ASSERT_GT(module_file_path(path), 0u);
  EXPECT_EQ(path.view(), platform::executable_path());
  ASSERT_GT(current_directory(path), 0u);
  EXPECT_EQ(path.view(), platform::current_folder());
  ASSERT_GT(temp_folder(path), 0u);
  EXPECT_EQ(path.view(), platform::temp_folder());
  EXPECT_TRUE(special_folder(0x7777).empty());
  EXPECT_EQ(short_path(u"/a/b"), u"/a/b");
}

TEST_F(FolderTest, UserAppDataFolderHasNoFinalSeparator) {
  ScopedDataHome home(root() + "/");
  EXPECT_EQ(user_app_data_folder().view(), root());
}

// A chain ends at the last separator: "a/b/c" makes a and a/b, while "x/y/z/" makes z too. Callers
// can thus pass the full path of a file they are about to write. Folders that exist already count
// as success, and backslashes divide components just as slashes do.
TEST_F(FolderTest, CreateFolderChainTakesTheLastComponentAsAFileName) {
  EXPECT_TRUE(create_folder_chain(path("a/b/c")));
  EXPECT_TRUE(exists("a"));
  EXPECT_TRUE(exists("a/b"));
  EXPECT_FALSE(exists("a/b/c"));

  EXPECT_TRUE(create_folder_chain(path("x/y/z/")));
  EXPECT_TRUE(exists("x/y/z"));
  EXPECT_TRUE(create_folder_chain(path("x/y/z/")));  // all there already

  EXPECT_TRUE(create_path(path("w1\\w2\\w3\\")));
  EXPECT_TRUE(exists("w1/w2/w3"));
}

// The components are taken from left to right without shortening the path first: e is made before
// ".." steps back out of it, so both d/e and d/f exist at the end.
TEST_F(FolderTest, CreateFolderChainSkipsDotComponents) {
  EXPECT_TRUE(create_folder_chain(path("d/./e/../f/")));
  EXPECT_TRUE(exists("d/e"));
  EXPECT_TRUE(exists("d/f"));
}

TEST_F(FolderTest, CreateFolderChainFailsBelowAFile) {
  put("plain", "x");
  // A file already has the name that the chain needs for a folder, so nothing can be made below
  // it.
  EXPECT_FALSE(create_folder_chain(path("plain/sub/")));
}

TEST_F(FolderTest, NetworkPathKeepsItsServerPart) {
  // "//" + an absolute path: the first component stands for the server and is not created; the
  // folders below it are.
  ASSERT_EQ(root().front(), '/');
  // root() begins with one slash, and the added one makes two, which marks a network path. For a
  // root such as /tmp/t the first component, tmp, is taken for the server.
  EXPECT_TRUE(create_folder_chain("/" + path("share/a/")));
  EXPECT_TRUE(exists("share/a"));
  // With nothing after the server there is no folder to make, and that counts as success.
  EXPECT_TRUE(create_folder_chain("//server_only"));
  EXPECT_TRUE(create_folder_chain("\\\\server\\"));
}

// Covers what could stop a deletion halfway: a read-only file, a file whose name starts with a
// dot, and a nested folder that must be emptied before it can go. The final separator on the path
// is accepted.
TEST_F(FolderTest, DeleteFolderTreeRemovesReadOnlyFilesAndSubfolders) {
  make("t");
  make("t/sub");
  put("t/a.txt", "a");
  put("t/sub/b.txt", "b");
  put("t/sub/.hidden", "h");
  ASSERT_TRUE(platform::set_read_only(path("t/sub/b.txt"), true));
  EXPECT_TRUE(delete_folder_tree(path("t/")));
  EXPECT_FALSE(exists("t"));
}

// Following a link would empty a folder outside the tree. The links sit at three places, inside a
// subfolder, directly in the tree and as the tree itself, and keep.txt must survive each time.
TEST_F(FolderTest, DeleteFolderTreeRemovesLinksNotTheirTargets) {
  make("outside");
  put("outside/keep.txt", "keep");
  make("t");
  make("t/sub");
  std::filesystem::create_directory_symlink(path("outside"), path("t/sub/link_to_outside"));
  std::filesystem::create_symlink(path("outside/keep.txt"), path("t/file_link"));
  EXPECT_TRUE(delete_folder_tree(path("t")));
  EXPECT_FALSE(exists("t"));
  EXPECT_EQ(contents("outside/keep.txt"), "keep");

  // A link handed over as the tree goes alone as well.
  std::filesystem::create_directory_symlink(path("outside"), path("top_link"));
  EXPECT_TRUE(delete_folder_tree(path("top_link")));
  EXPECT_FALSE(platform::file_info(path("top_link")));
  EXPECT_EQ(contents("outside/keep.txt"), "keep");
}

TEST_F(FolderTest, DeleteFolderTreeKeepsAFolderWithAFileItCannotRemove) {
  make("t");
  put("t/held.log", "x");
  put("t/other.txt", "y");
  File holder;
  // The open writer is what makes held.log impossible to remove, so holder has to stay open until
  // delete_folder_tree has returned.
  ASSERT_TRUE(holder.open(path("t/held.log"), File::out));
  EXPECT_FALSE(delete_folder_tree(path("t")));
  EXPECT_TRUE(exists("t/held.log"));
  // One failure does not end the work: the other file is still removed, and the false result
  // reports that something was left.
  EXPECT_FALSE(exists("t/other.txt"));
}

TEST_F(FolderTest, DeleteFolderTreeRefusesBadPaths) {
  EXPECT_FALSE(delete_folder_tree(""));
  EXPECT_FALSE(delete_folder_tree(path("missing")));
}

struct ListingCase {
  const char* pattern;
  unsigned filter;
  std::vector<std::string> names;
};

// The names are compared in order, so the listing order is part of the contract: "." and ".." come
// first and letter case is ignored, as a.txt stands before B.log, where byte order would put the
// capital first. Case is ignored in patterns too, and "*.*" also matches sub, which has no dot.
// The dot entries are folders subject to the pattern, so "*.txt" with the folders filter yields
// nothing.
TEST_F(FolderTest, ListingByPatternAndFilter) {
  make("l");
  make("l/sub");
  put("l/a.txt", "a");
  put("l/B.log", "b");
  const ListingCase cases[] = {
      {"/*.*", Folder::folders, {".", "..", "sub"}},
      {"/*.*", Folder::files, {"a.txt", "B.log"}},
      {"/*.*", Folder::folders | Folder::files, {".", "..", "a.txt", "B.log", "sub"}},
      {"/*.TXT", Folder::files, {"a.txt"}},
      {"/*.xml", Folder::files | Folder::folders, {}},
      {"/*.txt", Folder::folders, {}},
  };
  for (const auto& c : cases) {
    Folder folder(path("l") + c.pattern, c.filter);
    std::vector<std::string> names;
    for (FolderIterator it = folder.begin(); it != folder.end(); ++it) names.push_back(it->name);
    EXPECT_EQ(names, c.names) << c.pattern << " " << c.filter;
  }
  Folder missing(path("nowhere/*.*"), Folder::files | Folder::folders);
  // A folder that does not exist gives an empty range, so a caller can loop over it without a
  // check beforehand.
  EXPECT_FALSE(missing.begin() != missing.end());
}

TEST_F(FolderTest, EntriesCarryFolderAttributesAndPath) {
  make("l");
  make("l/sub");
  put("l/ro.txt", "r");
  ASSERT_TRUE(platform::set_read_only(path("l/ro.txt"), true));
  Folder folder(path("l/*.*"), Folder::files | Folder::folders);
  std::vector<std::pair<std::string, unsigned>> seen;
  for (FolderIterator it = folder.begin(); it != folder.end(); ++it) {
    const FolderEntry& entry = *it;
    EXPECT_EQ(entry.folder, path("l"));
    EXPECT_EQ(entry.path(), path("l/") + entry.name);
    // The mask leaves just the two bits of interest, so that other attributes an entry may carry
    // do not disturb the comparison.
    seen.emplace_back(entry.name, entry.attributes & (FolderEntry::folder_bit | FolderEntry::read_only));
  }
  const std::vector<std::pair<std::string, unsigned>> expected = {
      {".", FolderEntry::folder_bit},
      {"..", FolderEntry::folder_bit},
      {"ro.txt", FolderEntry::read_only},
      {"sub", FolderEntry::folder_bit}};
  EXPECT_EQ(seen, expected);

  // Opening again replaces the earlier listing: ro.txt is now the first entry, where "." stood
  // before.
  folder.open(path("l/*.txt"), Folder::files);
  ASSERT_TRUE(folder.begin() != folder.end());
  EXPECT_EQ(folder.begin()->name, "ro.txt");
}

// A name without an extension matches a file with one, so "a" finds a.txt. A name that brings its
// own extension must match it, so "a.log" fails although a.txt is there. Folders count as found,
// and an empty path is refused.
TEST_F(FolderTest, ExistsWithAnyExtension) {
  put("a.txt", "a");
  make("sub");
  const std::pair<std::string, bool> cases[] = {
      {"a", true}, {"a.txt", true}, {"a.log", false}, {"b", false}, {"sub", true}};
  for (const auto& [name, found] : cases)
    EXPECT_EQ(exists_with_any_extension(path(name)), found) << name;
  EXPECT_FALSE(exists_with_any_extension(""));
}

TEST(Lower, InPlaceCopyAndAscii) {
  std::string text = "Data/GUI/Menu.XML";
  to_lower(text);
  EXPECT_EQ(text, "data/gui/menu.xml");

  // The target is eight characters long and three are written, so the last five stay. A target
  // shorter than the source grows to hold it, as the one-character case below shows.
  std::string target = "########";
  to_lower_copy("AbC", target);
  EXPECT_EQ(target, "abc#####");  // only the first characters are overwritten
  std::string short_target = "#";
  to_lower_copy("XYZ", short_target);
  EXPECT_EQ(short_target, "xyz");

  EXPECT_EQ(to_lower_ascii("MiXeD 42"), "mixed 42");
}

// Opening for writing moves x.log to x.prev.log and only then starts a new x.log. One earlier run
// is kept, so the text "run before" is lost.
TEST_F(FolderTest, WriteKeepsThePreviousFileAsPrev) {
  put("x.log", "last run");
  put("x.prev.log", "run before");
  File file;
  ASSERT_TRUE(open_in_folder(file, root(), "x", ".log", File::out | File::trunc));
  EXPECT_EQ(file.write_all("this run", 8), 8u);
  file.close();
  EXPECT_EQ(contents("x.prev.log"), "last run");
  EXPECT_EQ(contents("x.log"), "this run");
  // The wanted name was free once the old file had moved, so no numbered name was needed.
  EXPECT_FALSE(exists("x_1.log"));
}

TEST_F(FolderTest, FileHeldByAnotherWriterFallsBackToNumberedNames) {
  put("x.log", "before");
  File first;
  // This first opening moves "before" to x.prev.log and then holds x.log. The two later ones find
  // the name taken and go on to x_1.log and x_2.log. The folder is given both with and without a
  // final separator, and either works.
  ASSERT_TRUE(open_in_folder(first, root() + "/", "x", ".log", File::out | File::trunc));
  first.write_all("first", 5);

  File second;
  ASSERT_TRUE(open_in_folder(second, root() + "/", "x", ".log", File::out | File::trunc));
  second.write_all("second", 6);
  File third;
  ASSERT_TRUE(open_in_folder(third, root(), "x", ".log", File::out | File::trunc));
  first.close();
  second.close();
  third.close();
  EXPECT_EQ(contents("x.log"), "first");  // neither replaced nor moved aside while held
  EXPECT_EQ(contents("x_1.log"), "second");
  // Nothing was written through third, yet the file exists: an absent one would read as
  // "<missing>".
  EXPECT_EQ(contents("x_2.log"), "");
  EXPECT_EQ(contents("x.prev.log"), "before");  // kept: x.log could not take its place
}

// A reader sent to another name would get the wrong content without noticing, so a mode that
// includes File::in fails instead. That holds for in and out together as well, although x_1.log is
// there to be opened.
TEST_F(FolderTest, ReadIsNeverRedirectedToANumberedName) {
  put("x_1.log", "numbered");
  File holder;
  ASSERT_TRUE(holder.open(path("x.log"), File::out | File::trunc));
  File file;
  EXPECT_FALSE(open_in_folder(file, root(), "x", ".log", File::in | File::out));
  EXPECT_FALSE(open_in_folder(file, root(), "missing", ".log", File::in));
  EXPECT_FALSE(exists("missing_1.log"));
  EXPECT_EQ(contents("x_1.log"), "numbered");
}

// The digits run from 0 to 9 and then a to z. Attempt 11 is therefore "b", and 37 = 1 * 36 + 1 is
// "11".
TEST_F(FolderTest, NumberedNamesCountInBase36) {
  // Folders stand in the way of the names before the one wanted.
  const std::pair<uint32_t, const char*> cases[] = {{11, "x_b.log"}, {37, "x_11.log"}};
  for (const auto& [nth, expected] : cases) {
    // Each case has its own folder, so the blocking folders of the first do not affect the second.
    const std::string folder = std::to_string(nth) + "/";
    make(folder);
    FixedPath name;
    for (uint32_t n = 1; n < nth; ++n) {
      name.assign(StringRange("x_"));
      name.append_base36(n, false);
      name.append(StringRange(".log"));
      make(folder + name.str());
    }
    File file;
    ASSERT_TRUE(open_unique(file, path(folder + "x_"), ".log", File::out | File::trunc));
    file.close();
    auto info = platform::file_info(path(folder + expected));
    ASSERT_TRUE(info.has_value()) << expected;
    // The blockers are folders, so this proves that the entry found is the file just opened.
    EXPECT_FALSE(info->folder) << expected;
  }
}

// The blocked names run from y_1 to y_2t, since 101 = 2 * 36 + 29 and digit 29 is t. The next
// name, y_2u, is free, so the failure comes from the limit and not from a lack of names.
TEST_F(FolderTest, NumberedNamesEndAfter101Attempts) {
  FixedPath name;
  for (uint32_t n = 1; n <= 101; ++n) {
    name.assign(StringRange("y_"));
    name.append_base36(n, false);
    make(name.str());
  }
  File file;
  EXPECT_FALSE(open_unique(file, path("y_"), "", File::out));
  EXPECT_FALSE(exists("y_2u"));  // the 102nd name is never tried
}

// The calls record_step has received, in order, as "folder|name|extension".
std::vector<std::string> g_tried;
// The folder in which record_step reports success; while it is empty, each step fails and the
// search runs to its end.
std::string g_succeed_in;

// Takes the place of a step that opens a file. It leaves the File alone and ignores the mode, so
// the tests see the order of attempts without depending on what is on disk.
bool record_step(File&, std::string_view folder, std::string_view name,
                 std::string_view extension, int) {
  g_tried.push_back(std::string(folder) + "|" + std::string(name) + "|" + std::string(extension));
  return !g_succeed_in.empty() && folder == g_succeed_in;
}

// A read looks in one place: the folder in the path or, for a bare name, the folder of the
// executable. A write that keeps failing goes on through the executable's folder, a folder named
// after the file in the application data, the temp folder and the current folder. The first
// success ends the search.
TEST_F(FolderTest, FallbackFoldersInOrder) {
  // The search creates a folder in the application data, so that must point into the scratch
  // folder before the first case runs.
  ScopedDataHome home(root());
  FixedPath executable;
  module_file_path(executable);
  // The + 1 keeps the final slash, because the steps receive the folder with it and the texts are
  // compared exactly.
  const std::string exe_folder(executable.begin(), executable.begin() + executable.find_last_of("/") + 1);
  FixedPath temp;
  temp_folder(temp);

  struct Case {
    std::string path;
    int mode;
    std::string succeed_in;
    std::vector<std::string> tried;
  };
  const Case cases[] = {
      {"dir/x.log", File::in, "", {"dir|x|.log"}},
      {"x.log", File::in, "", {exe_folder + "|x|.log"}},
      {"x.log", File::in | File::out, "", {exe_folder + "|x|.log"}},
      {"dir/x.log", File::out, "", {"dir|x|.log", exe_folder + "|x|.log", root() + "/x|x|.log",
                                    temp.str() + "|x|.log", "./|x|.log"}},
      {"x.log", File::out, exe_folder, {exe_folder + "|x|.log"}},
      {"dir/x.log", File::out, "dir", {"dir|x|.log"}},
  };
  for (const auto& c : cases) {
    g_tried.clear();
    g_succeed_in = c.succeed_in;
    File file;
    EXPECT_EQ(open_with_fallbacks(file, c.path, c.mode, record_step), !c.succeed_in.empty());
    EXPECT_EQ(g_tried, c.tried) << c.path << " " << c.mode;
  }
  EXPECT_TRUE(exists("x"));  // the application-data folder of the name was made
}

// The refusal comes before the first step, so the file already open is not swapped for another
// one.
TEST_F(FolderTest, AnOpenFileIsNotOpenedAgain) {
  put("a.txt", "a");
  File file;
  ASSERT_TRUE(file.open(path("a.txt"), File::in));
  g_tried.clear();
  EXPECT_FALSE(open_with_fallbacks(file, path("a.txt"), File::in, record_step));
  EXPECT_TRUE(g_tried.empty());
}

// An empty path and one that ends in a separator both leave the name empty, and the call gives up
// before trying a folder.
TEST_F(FolderTest, PathWithoutAFileNameIsRefused) {
  g_tried.clear();
  File file;
  EXPECT_FALSE(open_with_fallbacks(file, "", File::out, record_step));
  EXPECT_FALSE(open_with_fallbacks(file, root() + "/", File::out, record_step));
  EXPECT_TRUE(g_tried.empty());
}

TEST_F(FolderTest, OpenAnywhereFindsAFileInItsFolder) {
  put("found.txt", "here");
  File file;
  ASSERT_TRUE(open_anywhere(file, path("found.txt"), File::in));
  // The four bytes fill the array without a terminating zero, so text must not be used as a C
  // string.
  char text[4] = {};
  EXPECT_EQ(file.read(text, 4), 4u);
  File missing;
  EXPECT_FALSE(open_anywhere(missing, path("not_here.txt"), File::in));
}

}  // namespace
}  // namespace varok
