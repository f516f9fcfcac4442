/*
 * Checks pictures that are described by a small link file naming a texture and a rectangle in it.
 * The first tests feed text straight to the parser; the later ones write a texture and link files
 * to disk, ask the cache for a picture by name, and inspect the window that comes back. Windows
 * onto one texture share it by a use count, which drops as each window is destroyed. The cache is
 * global to the program, so its records carry over from one test to the next.
 */
#include "framework/media/ImageLinkCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "support/GraphicsTestHost.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace {

using Gleam::ImageLinkCache;
using Gleam::Rect;
using testing_support::WriteBytes;

// Windows onto an atlas give their use back through the host, as the application does.
class LinkHost : public testing_support::GraphicsTestHost {
 public:
  // Destroying a window reaches the cache by this call, and the use counts checked below depend on
  // it.
  void ForgetCachedImage(Gleam::Image* atlas) override { Gleam::GetImageLinkCache().ReleaseAtlasImage(atlas); }
};

// Link records are kept for the life of the program, so every test works under a folder of its
// own and names its images by absolute paths.
class ImageLinkTest : public ::testing::Test {
 protected:
  // A picture whose pixel at (x, y) is 0xFF000000 | x << 8 | y.
  void WriteAtlas(const std::string& path, int width, int height, uint32_t tint = 0) {
    // The position is readable from the colour: pixel (10, 20) is 0xFF000A14. This holds for sizes
    // up to 256, beyond which x or y would spill into the next byte. The tint is ORed in, so it
    // should keep to the red byte.
    std::unique_ptr<ImageLib::Image> image(ImageLib::NewImage(width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        image->GetBits()[y * width + x] = 0xFF000000u | tint | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y);
    // The PNG writer fails when the folder is missing, so it is made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ImageLib::WritePngFile(path, image.get()));
  }

  // The caller owns the window. Pictures held in a test's body are destroyed before the fixture's
  // members, so the host is still there when they give back their texture.
  std::unique_ptr<Gleam::MemoryImage> Get(const std::string& name) {
    return std::unique_ptr<Gleam::MemoryImage>(Gleam::GetImageLinkCache().GetLinkedImage(name, false));
  }

  LinkHost host;
  testing_support::TempFolder temp;
};

TEST(ImageLinkText, TheLinkFileReplacesTheExtension) {
  EXPECT_EQ(ImageLinkCache::LinkFilePath("data/img/ball.png"), "data/img/ball.ilnk");
  // A name with no extension gets one added.
  EXPECT_EQ(ImageLinkCache::LinkFilePath("ball"), "ball.ilnk");
}

struct RectCase {
  const char* name;
  const char* text;
  Rect want;
};

class RectLines : public ::testing::TestWithParam<RectCase> {};

TEST_P(RectLines, ReadFourNumbersEachWithOneSeparator) {
  // Starts with recognisable values, so a refused line shows as 1, 2, 3, 4. Parsing is all or
  // nothing: "10,20,32" must not leave the first three numbers behind.
  Rect rect(1, 2, 3, 4);
  ImageLinkCache::ParseRect(GetParam().text, rect);
  EXPECT_EQ(rect.x, GetParam().want.x);
  EXPECT_EQ(rect.y, GetParam().want.y);
  EXPECT_EQ(rect.width, GetParam().want.width);
  EXPECT_EQ(rect.height, GetParam().want.height);
}

// In "10 20 32 48" the separator read skips the space and takes the 2 of 20, leaving 0; it then
// takes the 3 of 32, leaving 2, and the 4 of 48, leaving 8.
INSTANTIATE_TEST_SUITE_P(ImageLink, RectLines,
                         ::testing::Values(RectCase{"Commas", "10,20,32,48", Rect(10, 20, 32, 48)},
                                           RectCase{"CommaAndSpace", "10, 20, 32, 48", Rect(10, 20, 32, 48)},
                                           // The separator read takes each next number's first digit.
                                           RectCase{"SpacesAlone", "10 20 32 48", Rect(10, 0, 2, 8)},
                                           RectCase{"Negative", "-5;-6;7;8", Rect(-5, -6, 7, 8)},
                                           RectCase{"ThreeNumbers", "10,20,32", Rect(1, 2, 3, 4)},
                                           RectCase{"FiveNumbers", "10,20,32,48,5", Rect(1, 2, 3, 4)},
                                           RectCase{"NotNumbers", "a,b,c,d", Rect(1, 2, 3, 4)},
                                           RectCase{"Empty", "", Rect(1, 2, 3, 4)}),
                         [](const ::testing::TestParamInfo<RectCase>& param) { return std::string(param.param.name); });

TEST(ImageLinkText, LinesEndWithCrLfOrLfAndUnknownLinesAreSkipped) {
  ImageLinkCache::LinkRecord record;
  ImageLinkCache::ParseLinkText("# atlas\r\ntexture=atlas1.png\r\nrect=10,20,32,48\r\n", record);
  EXPECT_EQ(record.textureName, "atlas1.png");
  EXPECT_EQ(record.rect.width, 32);
  ImageLinkCache::LinkRecord bare;
  // The last line has no line end and must still count, and the space belongs to the file name.
  ImageLinkCache::ParseLinkText("texture=a b.png\nrect=1,2,3,4", bare);
  EXPECT_EQ(bare.textureName, "a b.png");
  EXPECT_EQ(bare.rect.x, 1);
  EXPECT_EQ(bare.rect.height, 4);
  ImageLinkCache::LinkRecord none;
  // Keys are matched exactly from the start of the line: a capital T or a leading space makes the
  // line unknown.
  ImageLinkCache::ParseLinkText("Texture=x.png\n rect=1,2,3,4\n", none);
  EXPECT_EQ(none.textureName, "");
  EXPECT_EQ(none.rect.width, 0) << "a new record starts at zero";
}

TEST_F(ImageLinkTest, ALinkGivesAWindowIntoItsTexture) {
  const std::string folder = temp / "data/img";
  WriteAtlas(folder + "/atlas1.png", 64, 80);
  WriteBytes(folder + "/ball.ilnk", "texture=atlas1.png\r\nrect=10,20,32,48\r\n");
  auto ball = Get(folder + "/ball.png");
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->Width(), 32);
  EXPECT_EQ(ball->Height(), 48);
  ASSERT_NE(ball->atlasParent, nullptr);
  EXPECT_EQ(ball->atlasRect.x, 10);
  EXPECT_EQ(ball->atlasRect.y, 20);
  auto* atlas = static_cast<Gleam::MemoryImage*>(ball->atlasParent);
  // The texture name in the link is relative to the link's own folder, so the atlas carries the
  // joined path.
  EXPECT_EQ(atlas->filePath, folder + "/atlas1.png");
  EXPECT_EQ(atlas->Width(), 64);
  // Index 20 * 64 + 10 is the window's top left corner within the texture, whose rows are 64 wide.
  EXPECT_EQ(atlas->GetBits()[20 * 64 + 10], 0xFF000A14u);
}

TEST_F(ImageLinkTest, PicturesShareTheirTextureWhichGoesWithTheLast) {
  const std::string folder = temp / "img";
  const std::string atlasPath = folder + "/atlas.png";
  WriteAtlas(atlasPath, 16, 16);
  WriteBytes(folder + "/a.ilnk", "texture=atlas.png\r\nrect=0,0,8,8\r\n");
  WriteBytes(folder + "/b.ilnk", "texture=atlas.png\r\nrect=8,8,8,8\r\n");
  auto& cache = Gleam::GetImageLinkCache();
  auto a = Get(folder + "/a.png");
  auto b = Get(folder + "/b.png");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->atlasParent, b->atlasParent);
  EXPECT_EQ(cache.GetTextureUseCount(atlasPath), 2);
  // Destroying one window lowers the count while the other keeps the texture alive; the second
  // reset brings it to 0.
  a.reset();
  EXPECT_EQ(cache.GetTextureUseCount(atlasPath), 1);
  b.reset();
  EXPECT_EQ(cache.GetTextureUseCount(atlasPath), 0);
  // Gone: the next picture reads the file again.
  WriteAtlas(atlasPath, 16, 16, 0x00FF0000);
  auto again = Get(folder + "/a.png");
  ASSERT_NE(again, nullptr);
  // The file was rewritten with a red tint, so red at pixel (0, 0) proves a fresh read and not a
  // kept texture.
  EXPECT_EQ(static_cast<Gleam::MemoryImage*>(again->atlasParent)->GetBits()[0], 0xFFFF0000u);
  EXPECT_EQ(host.images.size(), 2u) << "the texture and its window, nothing left over";
}

TEST_F(ImageLinkTest, ANameWithoutAFolderKeepsTheTextureRelativeToTheDataFolder) {
  testing_support::ScopedCurrentFolder here(temp.path());
  WriteAtlas(temp / "rootatlas.png", 8, 8);
  WriteBytes(temp / "solo.ilnk", "texture=rootatlas.png\r\nrect=1,1,2,2\r\n");
  auto solo = Get("solo.png");
  ASSERT_NE(solo, nullptr);
  // With no folder in the requested name, the texture's path stays bare and is found through the
  // current folder.
  EXPECT_EQ(static_cast<Gleam::MemoryImage*>(solo->atlasParent)->filePath, "rootatlas.png");
}

TEST_F(ImageLinkTest, WithoutAUsableLinkThereIsNoImage) {
  const std::string folder = temp / "none";
  // The texture itself exists, so the first two misses are due to the link: no file at all, then
  // one without a texture line.
  WriteAtlas(folder + "/atlas.png", 8, 8);
  EXPECT_EQ(Get(folder + "/nolink.png"), nullptr);
  WriteBytes(folder + "/notexture.ilnk", "rect=0,0,4,4\r\n");
  EXPECT_EQ(Get(folder + "/notexture.png"), nullptr);
  WriteBytes(folder + "/missing.ilnk", "texture=missing.png\r\nrect=0,0,4,4\r\n");
  EXPECT_EQ(Get(folder + "/missing.png"), nullptr);
  // A link file made after a miss is found on the next request.
  WriteBytes(folder + "/nolink.ilnk", "texture=atlas.png\r\nrect=0,0,4,4\r\n");
  EXPECT_NE(Get(folder + "/nolink.png"), nullptr);
}

TEST_F(ImageLinkTest, OnlyTheFirst1024BytesOfALinkFileCount) {
  const std::string folder = temp / "long";
  WriteAtlas(folder + "/atlas.png", 8, 8);
  // The rect line takes 14 bytes and the filler with its line end 1102, so the texture line starts
  // at byte 1116, past the limit, and the link has no texture.
  WriteBytes(folder + "/late.ilnk", "rect=0,0,4,4\r\n" + std::string(1100, '#') + "\r\ntexture=atlas.png\r\n");
  EXPECT_EQ(Get(folder + "/late.png"), nullptr);
  // Both lines fit in the first 33 bytes here, so cutting the filler short does no harm.
  WriteBytes(folder + "/early.ilnk", "rect=0,0,4,4\r\ntexture=atlas.png\r\n" + std::string(1100, '#'));
  EXPECT_NE(Get(folder + "/early.png"), nullptr);
}

TEST_F(ImageLinkTest, AMalformedRectKeepsTheRecordsRectangleAndAWindowStaysOnItsTexture) {
  const std::string folder = temp / "odd";
  WriteAtlas(folder + "/atlas.png", 8, 8);
  WriteBytes(folder + "/three.ilnk", "texture=atlas.png\r\nrect=1,2,3\r\n");
  auto three = Get(folder + "/three.png");
  ASSERT_NE(three, nullptr);
  // Three numbers are refused, so the new record's zero rectangle stays. The result is a window of
  // no width, not a null picture.
  EXPECT_EQ(three->Width(), 0);
  // Clipped to the 8 by 8 texture: x runs from 6 to 16 and is cut at 8, leaving width 2; y runs
  // from -2 to 3 and is cut at 0, leaving height 3.
  WriteBytes(folder + "/outside.ilnk", "texture=atlas.png\r\nrect=6,-2,10,5\r\n");
  auto outside = Get(folder + "/outside.png");
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->atlasRect.x, 6);
  EXPECT_EQ(outside->atlasRect.y, 0);
  EXPECT_EQ(outside->Width(), 2);
  EXPECT_EQ(outside->Height(), 3);
}

}  // namespace
