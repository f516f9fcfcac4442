/*
 * Tests loading of images, sounds and fonts by groups that an XML manifest describes. A test
 * writes small files into a scratch working folder, reads a manifest naming them, then loads a
 * group either whole with LoadResources or one resource at a time with start_loading and repeated
 * load_next. While loading, the manager prefers a copy under the language's folder and keeps the
 * chosen path in the resource's record. The language is state of the whole process, so the fixture
 * saves and restores it.
 */
#include "src/varok/gleam/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageFont.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/PakFiles.h"
#include "support/PngFile.h"
#include "support/ResourceTestHost.h"
#include "support/Sounds.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Writes a one-colour picture whose side length serves as its mark: a test gives two files
// different sizes and sees from the loaded width which one was taken.
void WriteSquare(const std::string& path, int size) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0xFF204060);
  ASSERT_TRUE(testing_support::WritePng(path, size, size, pixels.data()));
}

// A manager in a scratch folder made the working folder, with the language "en".
class GameResourceManagerTest : public ::testing::Test {
 protected:
  // The old language is read in the initializer list, before the body replaces it with "en"; the
  // destructor puts it back for other tests.
  GameResourceManagerTest() : here(temp.path()), language(varok::gleam::resource_language()) {
    varok::gleam::set_resource_language("en");
  }
  ~GameResourceManagerTest() override { varok::gleam::set_resource_language(language); }

  // Overwrites the same manifest file on each call. A failed ASSERT leaves only this helper, not
  // the calling test.
  void ReadManifest(const std::string& groups) {
    WriteBytes(temp / "data/resources.xml", "<ResourceManifest>" + groups + "</ResourceManifest>");
    ASSERT_TRUE(manager.ReadManifestFile("data/resources.xml")) << manager.GetErrorText();
  }
  // An unknown id throws from `at`, which ends the test with an error instead of reading a null
  // record.
  const Gleam::ResourceManager::BaseRes& Record(const Gleam::ResourceManager::ResMap& map, const std::string& id) {
    return *map.at(id);
  }

  // The order of the members matters: the working folder and the host's cache need `temp` to
  // exist, and the manager holds a pointer to the host. Destruction runs in reverse, so the
  // manager goes first and the folder last.
  TempFolder temp;
  testing_support::ScopedCurrentFolder here;
  std::string language;
  testing_support::ResourceTestHost host{temp / "cache"};
  varok::gleam::ResourceManager manager{&host};
};

TEST_F(GameResourceManagerTest, ALanguageCopyWinsOverTheCommonFileAndTheRecordKeepsItsPath) {
  WriteSquare(temp / "data/images/both.png", 4);
  WriteSquare(temp / "data/en/images/both.png", 2);
  WriteSquare(temp / "data/images/common.png", 4);
  fs::create_directories(temp / "data/en/sounds");
  fs::create_directories(temp / "data/sounds");
  // The two folders hold different formats under one name, and the manifest gives no extension;
  // the language's .ogg must win although the common file is a .wav.
  fs::copy_file(testing_support::TestSound("tone16m.wav"), temp / "data/sounds/click.wav");
  fs::copy_file(testing_support::TestSound("tone.ogg"), temp / "data/en/sounds/click.ogg");
  // Only the language's file has a width for b, so reading 6 below proves that the metrics came
  // from there.
  WriteBytes(temp / "data/fonts/strip.dat", "4 10\na 5\n");
  WriteBytes(temp / "data/en/fonts/strip.dat", "4 10\na 5 b 6\n");
  WriteSquare(temp / "data/fonts/strip.png", 12);
  // The default path is put before relative paths, giving "Data/Images/Both.png". Its language
  // copy is looked for in lower case, while a resource without a copy keeps the spelling of the
  // manifest, "Data/images/common.png".
  ReadManifest(R"(<Resources id="Init"><SetDefaults path="Data"/>
    <Image id="both" path="Images/Both.png"/><Image id="common" path="images/common.png"/>
    <Sound id="click" path="sounds/click"/>
    <Font id="strip" path="fonts/strip.dat" image="data/fonts/strip.png"/>
    <Font id="sys" path="!sys:Arial" size="10"/></Resources>)");

  ASSERT_TRUE(manager.LoadResources("Init")) << manager.GetErrorText();
  EXPECT_EQ(Record(manager.Images(), "both").path, "data/en/images/both.png");
  EXPECT_EQ(manager.GetImageOrThrow("both").GetMemoryImage()->width, 2);
  EXPECT_EQ(Record(manager.Images(), "common").path, "Data/images/common.png") << "no copy: the given path";
  EXPECT_EQ(Record(manager.Sounds(), "click").path, "data/en/sounds/click") << "any extension counts";
  EXPECT_EQ(Record(manager.Fonts(), "strip").path, "data/en/fonts/strip.dat");
  auto* strip = dynamic_cast<Gleam::ImageFont*>(manager.GetFontOrThrow("strip"));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->CharWidth(u'b'), 6) << "the language's metrics";
  // A system font is no file: the record keeps just the name after the "!sys:" prefix.
  EXPECT_EQ(Record(manager.Fonts(), "sys").path, "Arial");
}

TEST_F(GameResourceManagerTest, ALanguageCopyInsideAPak) {
  testing_support::FreshPakInterface pak;
  std::string picture;
  {
    WriteSquare(temp / "p.png", 3);
    picture = testing_support::ReadBytes(temp / "p.png");
  }
  // The entries use backslashes while the manifest asks with forward slashes. Neither path exists
  // as a loose file, so the language copy can only be found through the pak.
  testing_support::WritePak(temp / "main.pak", {{"data\\en\\images\\packed.png", picture}, {"data\\images\\packed.png", picture}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  ReadManifest(R"(<Resources id="G"><Image id="p" path="data/images/packed.png"/></Resources>)");
  ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
  EXPECT_EQ(Record(manager.Images(), "p").path, "data/en/images/packed.png");
}

TEST_F(GameResourceManagerTest, StepwiseLoadingCountsItsProgressAndMarksTheGroupAtItsEnd) {
  WriteSquare(temp / "data/a.png", 2);
  WriteSquare(temp / "data/b.png", 2);
  ReadManifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Image id="p" path="!program"/>
    <Image id="b" path="data/b.png"/><Font id="f" path="!sys:Arial" size="9"/></Resources>)");

  // Two pictures and the font make 3; the entry with the path "!program" has nothing to load.
  EXPECT_EQ(manager.start_loading("G"), 3u) << "the program's image is not counted";
  EXPECT_EQ(manager.loaded_count(), 0u);
  unsigned steps = 0;
  // load_next returns true after each resource it loads and false once none is left. The group is
  // marked by that last call, so even after the third step it does not yet count as loaded inside
  // the loop.
  while (manager.load_next()) {
    ++steps;
    EXPECT_EQ(manager.loaded_count(), steps);
    EXPECT_FALSE(manager.IsGroupLoaded("G"));
  }
  EXPECT_EQ(steps, 3u);
  EXPECT_EQ(manager.total_count(), 3u);
  EXPECT_TRUE(manager.IsGroupLoaded("G"));

  // A second start still reports the total of 3, but resources already loaded are passed over, so
  // the first call returns false and the count stays 0. The group's reference count still rises to
  // 2.
  EXPECT_EQ(manager.start_loading("G"), 3u);
  EXPECT_FALSE(manager.load_next()) << "everything is loaded already";
  EXPECT_EQ(manager.loaded_count(), 0u);
  EXPECT_EQ(manager.GetGroupRefCount("G"), 2);
}

TEST_F(GameResourceManagerTest, AGroupLoadOnAnotherThreadAndAManifestReadBetweenStepsLeaveTheStepsPlace) {
  for (const char* name : {"a", "b", "c", "h"}) WriteSquare(temp / ("data/" + std::string(name) + ".png"), 2);
  ReadManifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Image id="b" path="data/b.png"/>
    <Image id="c" path="data/c.png"/></Resources><Resources id="H"><Image id="h" path="data/h.png"/></Resources>)");
  WriteBytes(temp / "data/more.xml", R"(<ResourceManifest><Resources id="K"><Image id="k" path="data/h.png"/></Resources></ResourceManifest>)");

  manager.start_loading("G");
  // One of G's three resources is loaded before the interruptions, so a lost place would show as a
  // wrong number of steps or a missing picture.
  ASSERT_TRUE(manager.load_next());
  bool loaded = false;
  std::thread worker([&] { loaded = manager.LoadResources("H"); });
  // Joining here means the worker's load comes between two steps, never during one, and makes
  // `loaded` readable without a lock.
  worker.join();
  ASSERT_TRUE(loaded) << manager.GetErrorText();
  ASSERT_TRUE(manager.ReadManifestFile("data/more.xml")) << manager.GetErrorText();

  // Starts at 1 for the step taken before the interruptions; the loop has to add exactly two.
  unsigned steps = 1;
  while (manager.load_next()) ++steps;
  EXPECT_EQ(steps, 3u);
  for (const char* id : {"a", "b", "c", "h"}) EXPECT_NO_THROW(manager.GetImageOrThrow(id)) << id;
  EXPECT_TRUE(manager.IsGroupLoaded("G"));
  EXPECT_TRUE(manager.IsGroupLoaded("H"));
  EXPECT_FALSE(manager.IsGroupLoaded("K")) << "only read";
}

TEST_F(GameResourceManagerTest, AFailedLoadIsARuntimeErrorWithTheReason) {
  WriteSquare(temp / "data/a.png", 2);
  // The missing file stands second, so one step succeeds before the failure and another resource
  // is still waiting behind it.
  ReadManifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Image id="x" path="data/missing.png"/>
    <Image id="late" path="data/a.png" variant="late"/></Resources>)");
  manager.start_loading("G");
  EXPECT_TRUE(manager.load_next());
  // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
  // is thrown.
  try {
    manager.load_next();
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Can't load resourcesFailed to load image: data/missing.png");
  }
  EXPECT_FALSE(manager.IsGroupLoaded("G"));
  EXPECT_EQ(manager.loaded_count(), 1u);
  EXPECT_NE(manager.GetImageOrThrow("a").GetMemoryImage(), nullptr) << "what was loaded stays usable";

  // All three entries are counted again, the loaded one included. The next call passes over "a",
  // meets the missing file at once and throws again.
  EXPECT_EQ(manager.start_loading("G"), 3u) << "a new start clears the error";
  EXPECT_THROW(manager.load_next(), std::runtime_error);
}

}  // namespace
