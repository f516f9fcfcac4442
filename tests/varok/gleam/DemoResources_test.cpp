// The demo data's resource manifests, read and loaded as the program loads them at start: every
// group loads headless and every resource of it can be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/PakFiles.h"
#include "support/ResourceTestHost.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The repository's folder, which holds data/.
std::string RepositoryFolder() {
  const char* tests = std::getenv("VAROK_TEST_DATA");
  std::string here = __FILE__;
  std::string folder = tests != nullptr ? std::string(tests) + "/../.." : here.substr(0, here.rfind('/')) + "/../../..";
  return fs::canonical(folder).string();
}

class DemoResourcesTest : public ::testing::Test {
 protected:
  DemoResourcesTest() : here(RepositoryFolder()), language(varok::gleam::resource_language()) {
    varok::gleam::set_resource_language("en");
  }
  ~DemoResourcesTest() override { varok::gleam::set_resource_language(language); }

  // Every resource of the group is loaded and answers its getter.
  void ExpectGroupLoaded(const std::string& group) {
    const auto* records = manager.GroupRecords(group);
    ASSERT_NE(records, nullptr) << group;
    for (const auto* record : *records) {
      if (record->fromProgram) continue;
      switch (record->kind) {
        case Gleam::ResourceManager::KindImage: {
          Gleam::MemoryImage* image = manager.GetImageOrThrow(record->id).GetMemoryImage();
          ASSERT_NE(image, nullptr) << record->id;
          EXPECT_GT(image->Width(), 0) << record->id;
          EXPECT_GT(image->Height(), 0) << record->id;
          break;
        }
        case Gleam::ResourceManager::KindSound:
          EXPECT_GE(manager.GetSoundOrThrow(record->id), 0) << record->id;
          break;
        case Gleam::ResourceManager::KindFont:
          EXPECT_GT(manager.GetFontOrThrow(record->id)->StringWidth(u"Hidden objects"), 0) << record->id;
          break;
        default:
          ADD_FAILURE() << "unknown kind of " << record->id;
      }
    }
  }

  testing_support::TempFolder temp;
  testing_support::ScopedCurrentFolder here;
  std::string language;
  testing_support::ResourceTestHost host{temp / "cache"};
  varok::gleam::ResourceManager manager{&host};
};

TEST_F(DemoResourcesTest, TheInitGroupAndEveryOtherGroupLoadWithAllTheirResources) {
  ASSERT_TRUE(manager.ReadManifestFile("data/resources.xml")) << manager.GetErrorText();
  // The language's manifest is optional, as for the skin that reads it.
  if (fs::exists("data/resources_en.xml")) {
    ASSERT_TRUE(manager.ReadManifestFile("data/resources_en.xml")) << manager.GetErrorText();
  }

  std::set<std::string> groups;
  for (const auto* map : {&manager.Images(), &manager.Sounds(), &manager.Fonts()})
    for (const auto& [id, record] : *map) groups.insert(record->group);
  ASSERT_EQ(groups.count("Init"), 1u);
  ASSERT_EQ(groups.count("menu/trophy-room"), 1u);  // a screen's group beside the start's

  const unsigned total = manager.start_loading("Init");
  EXPECT_GT(total, 0u);
  while (manager.load_next()) {
  }
  EXPECT_EQ(manager.loaded_count(), total);
  EXPECT_TRUE(manager.IsGroupLoaded("Init"));
  ExpectGroupLoaded("Init");

  for (const std::string& group : groups) {
    if (group == "Init") continue;
    ASSERT_TRUE(manager.LoadResources(group)) << group << ": " << manager.GetErrorText();
    ExpectGroupLoaded(group);
    manager.ReleaseGroup(group);
  }
  // Freeing the other groups leaves Init whole.
  ExpectGroupLoaded("Init");
}

}  // namespace
