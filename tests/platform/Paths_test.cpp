/*
 * Checks how paths with the wrong case or with backslashes are matched to the names on disk, how
 * many names are looked up in one folder, and which folders the environment selects. resolve_path
 * is compared with spelled-out results, while names_in_folder has to agree with file_info on the
 * joined path. The current folder and the environment belong to the whole process, so changing
 * them reaches beyond the test that does it.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FileSystem.h"
#include "support/ScopedCurrentFolder.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

TEST(Paths, ResolverMatchesEachComponentIgnoringCase) {
  testing_support::TempFolder tmp;
  fs::create_directories(tmp / "Data/Gui");
  std::ofstream(tmp / "Data/Gui/Button.PNG") << "x";
  const std::string root = tmp.path();
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {root + "/Data/Gui/Button.PNG", root + "/Data/Gui/Button.PNG"},
      {root + "/data/gui/button.png", root + "/Data/Gui/Button.PNG"},
      {root + "\\data\\GUI\\button.png", root + "/Data/Gui/Button.PNG"},
      {root + "//data///gui//button.png", root + "/Data/Gui/Button.PNG"},
      // A file still to be created keeps its name; the folders before it are matched.
      {root + "/data/gui/new.png", root + "/Data/Gui/new.png"},
      // Nothing after a component that matches nothing is matched.
      {root + "/data/missing/gui", root + "/Data/missing/gui"},
      {root + "/data/gui/", root + "/Data/Gui/"},
      {root + "/data/./gui/../gui/button.png", root + "/Data/./Gui/../Gui/Button.PNG"},
      {root + "/Data/./Gui/../Gui/Button.PNG", root + "/Data/./Gui/../Gui/Button.PNG"},
      {root + "/Data/Gui/Button.PNG/", root + "/Data/Gui/Button.PNG/"},
  };
  // Repeated separators shrink to one slash and a trailing one is kept. The components . and ..
  // stay in the result instead of being folded away.
  for (const Case& c : cases) EXPECT_EQ(platform::resolve_path(c.in), c.out) << c.in;
}

TEST(Paths, ResolverWorksOnRelativePaths) {
  testing_support::TempFolder tmp;
  fs::create_directories(tmp / "Levels/One");
  const fs::path old = fs::current_path();
  fs::current_path(tmp.path());
  // A relative path stays relative: the result gains neither a leading slash nor the current
  // folder.
  EXPECT_EQ(platform::resolve_path("levels\\one"), "Levels/One");
  EXPECT_EQ(platform::resolve_path(""), "");
  // Leaves the temporary folder before tmp goes out of scope.
  fs::current_path(old);
}

TEST(Paths, ResolverPicksOneNameWhenSeveralDifferOnlyInCase) {
  testing_support::TempFolder tmp;
  fs::create_directories(tmp / "b");
  fs::create_directories(tmp / "B");
  // An exact spelling wins over one that differs only in case, so each of the two folders stays
  // reachable.
  EXPECT_EQ(platform::resolve_path(tmp / "b"), tmp / "b");
  EXPECT_EQ(platform::resolve_path(tmp / "B"), tmp / "B");
  EXPECT_EQ(platform::resolve_path(tmp.path() + "/\\b"), tmp / "b");
}

TEST(Paths, NamesInAFolderAreFoundAsTheResolverFindsThem) {
  testing_support::TempFolder tmp;
  fs::create_directories(tmp / "Pics/Sub");
  // Three files differ only in the case of alpha.tga, and the spelling alpha.tga itself is not
  // among them, so asking for it has to work without an exact match.
  for (const char* file : {"Pic.PNG", "pic_.tga", "ALPHA.tga", "Alpha.TGA", "alpha.Tga", "Sub/x.png"})
    std::ofstream(tmp / (std::string("Pics/") + file)) << "x";
  struct Name {
    std::string name;
    bool there;  // in the folder, whichever of the spellings below names it
  } names[] = {
      {"Pic.PNG", true},   {"pic.png", true},     {"PIC.png", true},  {"alpha.tga", true},
      {"ALPHA.TGA", true}, {"Alpha.TGA", true},   {"pic_.TGA", true}, {"_pic.png", false},
      {"pic.gif", false},  {"Pic.PNG.bak", false}, {"sub", true},      {"SUB/X.PNG", true},
      {"sub\\x.png", true}, {"sub/y.png", false},  {".", true},        {"..", true},
      {"", true},
  };
  std::vector<std::string> asked;
  for (const Name& n : names) asked.push_back(n.name);

  // The folder missing/../Pics counts as absent although Pics exists: a path cannot step back out
  // of a folder that is not there.
  struct Folder {
    std::string folder;
    bool there;
  } folders[] = {
      {tmp / "Pics", true},          {tmp / "pics/", true},         {tmp.path() + "\\PICS\\", true},
      {tmp.path() + "//pics//", true}, {tmp / "pics/sub/..", true}, {"pics", true},
      {"PICS/", true},               {"", false},                   {tmp / "missing", false},
      {tmp / "missing/../Pics", false},
  };
  // The relative entries pics and PICS/ can only be found from here.
  testing_support::ScopedCurrentFolder here(tmp.path());
  for (const Folder& f : folders) {
    // All names are asked in one call, and the answers come back by position.
    const std::vector<bool> found = platform::names_in_folder(f.folder, asked);
    ASSERT_EQ(found.size(), asked.size());
    for (size_t i = 0; i < asked.size(); ++i) {
      const std::string& name = asked[i];
      // An empty folder or one that already ends in either separator gets no further slash.
      const bool bare = f.folder.empty() || f.folder.back() == '/' || f.folder.back() == '\\';
      const std::string path = bare ? f.folder + name : f.folder + "/" + name;
      EXPECT_EQ(found[i], platform::file_info(path).has_value()) << path;
      if (f.folder.empty()) continue;  // the current folder holds Pics, not the pictures
      EXPECT_EQ(found[i], f.there && names[i].there) << path;
    }
  }
  EXPECT_TRUE(platform::names_in_folder(tmp / "Pics", {}).empty());
}

TEST(Paths, FoldersFollowTheEnvironment) {
  // Copied before HOME is changed below, since the environment's own text may not survive that.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  ::setenv("XDG_CONFIG_HOME", "/x/config/", 1);
  // The result ends in exactly one slash: /x/data gains one, and /x/config/ does not get a second.
  EXPECT_EQ(platform::user_data_folder(), "/x/data/");
  EXPECT_EQ(platform::user_config_folder(), "/x/config/");
  EXPECT_EQ(platform::special_folder(platform::kFolderAppData), "/x/data/");
  EXPECT_EQ(platform::special_folder(12345), "");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/player", 1);
  // Without XDG_DATA_HOME the folder is derived from HOME.
  EXPECT_EQ(platform::user_data_folder(), "/home/player/.local/share/");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", home.c_str(), 1);
}

TEST(Paths, ExecutableFolderHoldsTheTestBinary) {
  const std::string exe = platform::executable_path();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::exists(exe));
  // The folder ends in its separator, so adding the bare file name restores the full path.
  EXPECT_EQ(platform::executable_folder() + fs::path(exe).filename().string(), exe);
}
