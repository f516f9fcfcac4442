// Images by path through the whole application: decoded from their files, or windows into an
// atlas through image links, shared by path, and the atlas freed with its last window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkCache.h"
#include "platform/Paths.h"
#include "support/PakFiles.h"
#include "support/ReferenceDecoders.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace {

// The application with a display device of its own and no window.
class ImageLoadingApp : public Gleam::GleamAppBase {
 public:
  // The handle 7 has no real window behind it. The device made here is the one the tests later
  // compare with a loaded image's ddInterface, so it has to be in place before an image is loaded.
  void CreateMainWindow() override {
    SetMainWindow(7);
    SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this));
  }
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

// Members are built in the order declared and destroyed in reverse, so the application goes before
// the folders it was started with. The destructor body runs before either, so the process has left
// the temporary folder by the time that folder object is destroyed.
class AppImagesTest : public ::testing::Test {
 protected:
  AppImagesTest() { app.Init(); }
  ~AppImagesTest() override { platform::set_current_folder(folder); }

  // Pixel (x, y) is 0xFF000000 | tint | x << 8 | y.
  void WritePicture(const std::string& path, int width, int height, uint32_t tint = 0) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(width, height));
    // Coordinates must stay below 256: a larger x would run into the red byte and a larger y into
    // the green one. With no tint, pixel (2, 3) is 0xFF000203.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image->GetBits()[y * width + x] = 0xFF000000u | tint | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on and fails
    // again at its own checks.
    ASSERT_TRUE(ImageLib::WritePngFile(path, image.get()));
  }

  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
  ImageLoadingApp app;
};

TEST_F(AppImagesTest, LoadImageFromFileDecodesTheFileIntoASurfaceImage) {
  WritePicture(temp / "pics/p.png", 5, 4);
  // The caller owns the returned image, hence the unique_ptr.
  std::unique_ptr<Gleam::MemoryImage> image(app.LoadImageFromFile(temp / "pics/p.png", true));
  ASSERT_NE(image, nullptr);
  auto* surface = dynamic_cast<Gleam::DDImage*>(image.get());
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->ddInterface, app.GetDisplayDevice());
  EXPECT_EQ(image->filePath, temp / "pics/p.png");
  ASSERT_EQ(image->Width(), 5);
  ASSERT_EQ(image->Height(), 4);
  // Index 3 * 5 + 2 is pixel (2, 3), which also shows that rows are stored top first without
  // padding.
  EXPECT_EQ(image->GetBits()[3 * 5 + 2], 0xFF000203u);
  EXPECT_TRUE(app.IsMemoryImageRegistered(image.get()));
  // A file that is not there gives a null result, not an exception.
  EXPECT_EQ(app.LoadImageFromFile(temp / "pics/missing.png", false), nullptr);
}

TEST_F(AppImagesTest, LoadImageFromFileTakesTheAlphaFile) {
  WritePicture(temp / "pics/p.png", 2, 2);
  WritePicture(temp / "pics/_p.png", 2, 2);
  // The call names only the colour file; the alpha comes from the file of the same name with an
  // underscore in front. Index 2 of a picture two wide is pixel (0, 1), 0xFF000001 in both files,
  // so the alpha file's blue of 1 replaces the alpha and gives 0x01000001.
  std::unique_ptr<Gleam::MemoryImage> image(app.LoadImageFromFile(temp / "pics/p.png", false));
  ASSERT_NE(image, nullptr);
  // The alpha file's blue is y.
  EXPECT_EQ(image->GetBits()[2], 0x01000001u);
}

TEST_F(AppImagesTest, GetImageByPathGivesTheDecodedPictureOnce) {
  const std::string path = testing_support::ImageDataFolder() + "/colour.jpg";
  bool created = false;
  Gleam::SharedImageHandle first = app.GetImageByPath(path, "", &created);
  EXPECT_TRUE(created);
  ASSERT_NE(first.GetMemoryImage(), nullptr);
  testing_support::RgbaPicture reference = testing_support::DjpegDecode(path);
  ASSERT_TRUE(reference.failure.empty()) << reference.failure;
  ASSERT_EQ(first.GetMemoryImage()->Width(), reference.width);
  const uint32_t* bits = first.GetMemoryImage()->GetBits();
  EXPECT_EQ(std::vector<uint32_t>(bits, bits + reference.pixels.size()), reference.pixels);
  // The flag is still true from the first call, so the second must write false to it and not
  // merely leave it alone.
  Gleam::SharedImageHandle second = app.GetImageByPath(path, "", &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(second.GetMemoryImage(), first.GetMemoryImage());
}

TEST_F(AppImagesTest, ALinkedImageIsAWindowAndItsAtlasGoesWithTheLastWindow) {
  WritePicture(temp / "atlas/sheet.png", 32, 32);
  // There is no icon.png on disk, only this link under the same base name. The rectangle is x, y,
  // width, height: it covers columns 4 to 19 and rows 8 to 15 of the sheet.
  testing_support::WriteBytes(temp / "atlas/icon.ilnk", "texture=sheet.png\r\nrect=4,8,16,8\r\n");
  // Counts are compared with this starting value, so images the application already holds do not
  // matter.
  const size_t before = app.GetMemoryImageCount();
  {
    Gleam::SharedImageHandle icon = app.GetImageByPath(temp / "atlas/icon.png", "");
    Gleam::MemoryImage* image = icon.GetMemoryImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 16);
    EXPECT_EQ(image->Height(), 8);
    ASSERT_NE(image->atlasParent, nullptr);
    EXPECT_EQ(Gleam::GetImageLinkCache().GetTextureUseCount(temp / "atlas/sheet.png"), 1);
    // Two images are added: the window and the atlas it looks into.
    EXPECT_EQ(app.GetMemoryImageCount(), before + 2);
  }
  // The next update deletes the released image, and with it the atlas.
  app.UpdateOnce();
  EXPECT_EQ(Gleam::GetImageLinkCache().GetTextureUseCount(temp / "atlas/sheet.png"), 0);
  EXPECT_EQ(app.GetMemoryImageCount(), before);
}

TEST_F(AppImagesTest, TheApplicationLoadsTheJ2kCodecAndFreesItAtShutDown) {
  EXPECT_TRUE(ImageLib::IsJ2kCodecLoaded());
  app.Shutdown();
  EXPECT_FALSE(ImageLib::IsJ2kCodecLoaded());
  // The codec's state is reached through free functions and is not held by the application object,
  // so it is loaded again for whatever runs later in this process.
  ImageLib::LoadJ2kCodec();
}

}  // namespace
