// The application's resource manager over the application's own shared images and sound manager.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ResourceManager.h"
#include "platform/Paths.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace {

// The application with a display device of its own and no window.
class ResourceApp : public Gleam::GleamAppBase {
 public:
  void CreateMainWindow() override {
    SetMainWindow(7);
    SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this));
  }
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

class AppResourcesTest : public ::testing::Test {
 protected:
  // The folder is changed after Init() so that the temporary folder is the current one when the
  // test asks for "data/..." by relative path. The manifest, the image paths inside it and the
  // use-count queries all depend on that.
  AppResourcesTest() {
    app.Init();
    platform::set_current_folder(temp.path());
  }
  ~AppResourcesTest() override { platform::set_current_folder(folder); }

  void WritePicture(const std::string& path, int width, int height) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(width, height));
    // The pixel's index is its colour, so the 24 pixels of a 6 x 4 picture all differ.
    for (int i = 0; i < width * height; ++i) image->GetBits()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    std::filesystem::create_directories(std::filesystem::path(temp / path).parent_path());
    ASSERT_TRUE(ImageLib::WritePngFile(temp / path, image.get()));
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
  ResourceApp app;
};

TEST_F(AppResourcesTest, GroupsShareTheApplicationsImagesAndFreeingAGroupDropsItsUse) {
  // Six by four divides evenly both into the two rows that group A asks for and into the three
  // columns of group B.
  WritePicture("data/p.png", 6, 4);
  testing_support::WriteBytes(temp / "data/resources.xml", R"(<ResourceManifest>
    <Resources id="A"><Image id="a" path="data/p.png" rows="2"/><Image id="made" path="!program"/></Resources>
    <Resources id="B"><Image id="b" path="data/p.png" cols="3"/></Resources></ResourceManifest>)");
  Gleam::ResourceManager& manager = *app.GetResourceManager();
  ASSERT_TRUE(manager.ReadManifestFile("data/resources.xml")) << manager.GetErrorText();

  // The order matters: B is loaded after A, so its three columns are what the shared image ends up
  // with.
  ASSERT_TRUE(manager.LoadResources("A")) << manager.GetErrorText();
  ASSERT_TRUE(manager.LoadResources("B")) << manager.GetErrorText();
  // Each group holds one use of the same picture, although they name it by different ids.
  EXPECT_EQ(app.GetSharedImageUseCount("data/p.png", ""), 2);
  Gleam::MemoryImage* shared = manager.GetImageOrThrow("a").GetMemoryImage();
  EXPECT_EQ(shared, manager.GetImageOrThrow("b").GetMemoryImage());
  EXPECT_EQ(shared->columns, 3) << "the last record loaded sets the shared image's cells";
  EXPECT_EQ(manager.GetImageOrThrow("b").GetDDImage()->ddInterface, app.GetDisplayDevice());
  // A result of -1 means the path has no shared entry at all; 0, as seen further down, means an
  // entry that nobody uses any more.
  EXPECT_EQ(app.GetSharedImageUseCount("!program", ""), -1) << "the program's image is not asked for";

  manager.ReleaseGroup("A");
  EXPECT_EQ(app.GetSharedImageUseCount("data/p.png", ""), 1);
  manager.ReleaseGroup("B");
  EXPECT_EQ(app.GetSharedImageUseCount("data/p.png", ""), 0);
  // Dropping the last use leaves the entry in place with a count of 0. Only this call removes it,
  // so the reload below cannot be served from a leftover entry.
  app.ReleaseUnusedSharedImages();
  EXPECT_EQ(app.GetSharedImageCount(), 0u);

  ASSERT_TRUE(manager.LoadResources("A")) << "a freed group loads again from the file";
  EXPECT_EQ(app.GetSharedImageUseCount("data/p.png", ""), 1);
}

}  // namespace
