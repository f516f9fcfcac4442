/*
 * Tests the helpers that take paths apart and decide which file stands for a resource: the
 * language's copy, the user's copy or the given path. Most are checked through tables of input and
 * expected result, some against real files in a scratch folder. The language, the postfix and the
 * folders worked out from it are state of the whole process, so tests that change them restore the
 * language or call reset_paths.
 */
#include "src/varok/gleam/ResourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/PakFiles.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace {

namespace fs = std::filesystem;
using namespace varok::gleam;
using testing_support::TempFolder;

// Both kinds of slash separate, and the folder keeps its last one, so folder plus name gives the
// path back. The stem ends at the last dot of the name alone: "logo.big.jpg" gives "logo.big", and
// the dot in "folder.d/noext" does not count.
TEST(ResourcePathsTest, FolderNameAndStemOfAPath) {
  struct Case {
    std::string path, folder, name, stem;
  } cases[] = {
      {"data/images/logo.png", "data/images/", "logo.png", "logo"},
      {"data\\images\\logo.big.jpg", "data\\images\\", "logo.big.jpg", "logo.big"},
      {"data/mixed\\name", "data/mixed\\", "name", "name"},
      {"plain.txt", "", "plain.txt", "plain"},
      {"folder.d/noext", "folder.d/", "noext", "noext"},
      {"ends/", "ends/", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(folder_of(c.path), c.folder) << c.path;
    EXPECT_EQ(file_name_of(c.path), c.name) << c.path;
    EXPECT_EQ(file_stem_of(c.path), c.stem) << c.path;
  }
}

// The extension is compared with its dot, so "png" does not match "chair.png". A name that is
// nothing but ".png" does count as having it.
TEST(ResourcePathsTest, AnExtensionIsTheFileNamesLastDotOnWhateverItsCase) {
  struct Case {
    const char* path;
    const char* extension;
    bool has;
  } cases[] = {
      {"art/Chair.png", ".png", true},   {"C:\\art\\CHAIR.PNG", ".png", true}, {"walk.A3d", ".a3D", true},
      {"chair.png.txt", ".png", false},  {"chair", ".png", false},            {"dir.png/chair", ".png", false},
      {"chair.png", "png", false},       {"chair.pngs", ".png", false},       {".png", ".png", true},
  };
  for (const Case& c : cases) EXPECT_EQ(has_extension(c.path, c.extension), c.has) << c.path << " " << c.extension;
}

TEST(ResourcePathsTest, TheLanguageCopyOfAPathIsUnderTheLanguageFolderInLowerCase) {
  // The table below builds paths from process_path(), which has to be set up first.
  init_paths();
  // A leading "./" or the program's folder is dropped, the rest is put in lower case and "/en"
  // goes in right after "data". Separators stay as given, hence "DATA\Sounds\Click" becomes
  // "data/en\sounds\click". An empty result means that the path has no language copy.
  struct Case {
    std::string path, local;
  } cases[] = {
      {"data/images/logo.png", "data/en/images/logo.png"},
      {"Data/Images/Logo.PNG", "data/en/images/logo.png"},
      {"DATA\\Sounds\\Click", "data/en\\sounds\\click"},
      {"data", "data/en"},
      {process_path() + "Data/Fonts/Main.txt", "data/en/fonts/main.txt"},
      {"./data/gui/objects/pier/cup.png", "data/en/gui/objects/pier/cup.png"},
      {"images/logo.png", ""},
      {"", ""},
      // Only the program's own data folder has language copies: never a per-user file that lies
      // under a folder of its own named "data", nor a folder whose name only begins with it.
      {"/home/u/.local/share/Vantorel41/Hidden Harbour/pub/data/gui/objects/pier/cup.png", ""},
      {"/srv/data/images/logo.png", ""},
      {process_path() + "saves/data/images/logo.png", ""},
      {"images/data/logo.png", ""},
      {"database/logo.png", ""},
      {"datas", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(resource_local_path(c.path, "en"), c.local) << c.path;
  EXPECT_EQ(resource_local_path("data/x.png", ""), "") << "no language, no copy";

  // Called without a language, the function uses the process-wide one, which is put back
  // afterwards.
  const std::string previous = resource_language();
  set_resource_language("de");
  EXPECT_EQ(resource_local_path("data/x.png"), "data/de/x.png");
  set_resource_language(previous);
}

TEST(ResourcePathsTest, AMatchingFileIsAFileOfTheNameWithAnyExtensionWhenNoneIsGiven) {
  TempFolder temp;
  testing_support::WriteBytes(temp / "sounds/click.ogg", "x");
  testing_support::WriteBytes(temp / "sounds/readme", "x");
  // A folder whose name would fit "folder" with any extension; only files may match.
  fs::create_directories(temp / "sounds/folder.d");
  // A given extension must be the file's own, so "click.wav" fails beside "click.ogg", whereas
  // "click" matches. Case is ignored, even in the folder's name.
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {temp / "sounds/click", true},      {temp / "sounds/click.ogg", true}, {temp / "sounds/click.wav", false},
      {temp / "sounds/readme", true},     {temp / "sounds/folder", false},   {temp / "sounds/folder.d", false},
      {temp / "SOUNDS/Click", true},      {temp / "sounds/none", false},     {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matching_file_exists(c.path), c.exists) << c.path;
}

TEST(ResourcePathsTest, TheProductFolderIsMadeUnderTheUsersFolderOnce) {
  TempFolder temp;
  testing_support::UserFolders folders(temp);
  // Drops whatever folders an earlier test in the same process has set up, as the postfix only has
  // effect before the first use.
  reset_paths();
  set_path_postfix("Vantorel41/Demo/Publisher");
  const std::string user = temp / "data/";
  EXPECT_EQ(user_path(), user);
  EXPECT_EQ(product_path(), user + "Vantorel41/Demo/Publisher/");
  EXPECT_TRUE(fs::is_directory(product_path()));
  EXPECT_EQ(user_data_path("user.cfg"), user + "Vantorel41/Demo/Publisher/user.cfg");
  EXPECT_EQ(process_path().back(), '/');
  // On Linux /proc/self/exe links to the running program, so its file name must be found in the
  // process folder.
  EXPECT_TRUE(fs::exists(process_path() + fs::path(fs::read_symlink("/proc/self/exe")).filename().string()));

  set_path_postfix("Other/");
  EXPECT_EQ(product_path(), user + "Vantorel41/Demo/Publisher/") << "set up once per process";

  // Resetting forgets the postfix as well as the folders, which leaves the product path empty and
  // sends user files to the program's folder.
  reset_paths();
  const std::string beside = user_data_path("user.cfg");
  EXPECT_EQ(beside, process_path() + "user.cfg") << "without a postfix: the program's folder";
  EXPECT_EQ(product_path(), "");
  reset_paths();
  // A slash at the start is dropped and one at the end is not doubled.
  set_path_postfix("/Ends/With/");
  EXPECT_EQ(product_path(), user + "Ends/With/");
  reset_paths();
}

// A data file is read from the per-user copy when one of that name lies there (any extension for a
// name without one), after ".." steps back over the part before it; otherwise from the data.
TEST(ResourcePathsTest, TheUserCopyStandsForTheDataFileWhenItExists) {
  testing_support::TempFolder user;
  std::filesystem::create_directories(user / "data/objects/pier");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // lookups.
  std::ofstream(user / "data/objects/pier/cup.png") << "x";
  const std::string copy = user / "data/objects/pier/cup.png";
  // A name without an extension comes back without one: the match only proves that some such file
  // exists. Paths that climb out of the data with "..", and those naming a folder, are returned as
  // given.
  struct Case {
    std::string data, read;
  } cases[] = {
      {"data/objects/pier/cup.png", copy},
      {"data\\objects\\pier\\cup", user / "data/objects/pier/cup"},
      {"data/objects/shadows/../pier/cup.png", copy},
      {"./data/objects/pier/./cup.png", copy},
      {"data/objects/pier/plate.png", "data/objects/pier/plate.png"},
      {"../data/objects/pier/cup.png", "../data/objects/pier/cup.png"},
      {"data/objects/pier", "data/objects/pier"},
  };
  for (const Case& c : cases) EXPECT_EQ(user_copy_or_data(user.path(), c.data), c.read) << c.data;
  EXPECT_EQ(user_copy_or_data("", "data/objects/pier/cup.png"), "data/objects/pier/cup.png") << "no user folder";
}

}  // namespace
