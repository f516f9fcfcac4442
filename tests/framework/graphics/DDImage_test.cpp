/*
 * Exercises how a DDImage moves a picture between 32-bit words in memory and a DirectDraw surface,
 * on a scripted fake display that is run at 16 and at 32 bits per pixel. The fixture initialises a
 * device, Picture fills an image through SetBits, and the tests then build, drop, free or draw on
 * the surface. Results are checked on both sides: SurfacePixel reads the fake surface's raw bytes,
 * while GetBits and the bits field show the memory copy. Which of the two copies exists at a given
 * moment is the state most tests turn on.
 */
#include "framework/graphics/DDImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "support/GraphicsTestHost.h"
#include "support/FakeDirectDraw.h"

using Gleam::DDImage;
using Gleam::DDInterface;
using testing_support::FakeDisplayScript;
using testing_support::FakeSurface;

namespace {

// A display set up on the fake DirectDraw at 16 (5-6-5) or 32 bits per pixel.
class SurfaceTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SetUpDisplay(GetParam()); }

  void SetUpDisplay(int bits) {
    // At 32 bits the script keeps its own default masks. The format has to be in the script before
    // Init, which takes the display's masks from it.
    if (bits == 16) {
      script.bits = 16;
      script.redMask = 0xF800;
      script.greenMask = 0x07E0;
      script.blueMask = 0x001F;
    }
    app.request.width = 64;
    app.request.height = 48;
    app.request.want3D = false;
    device = std::make_unique<DDInterface>(&app, testing_support::MakeFakeLibrary(script));
    // A fatal failure here only leaves this helper, but googletest then skips the test body, so no
    // test runs on a device that is not set up.
    ASSERT_EQ(device->Init(7, true), DDInterface::RESULT_OK);
  }

  // The height is the pixel count divided by the width, so four pixels at width 2 make a 2x2
  // picture. The width must not be zero, and a count that is no multiple of it loses the rest.
  std::unique_ptr<DDImage> Picture(const std::vector<uint32_t>& pixels, int width) {
    auto image = std::make_unique<DDImage>(device.get());
    image->SetBits(pixels.data(), width, static_cast<int>(pixels.size()) / width, true);
    return image;
  }

  // The cast gives null when the image has no surface, and that null would be dereferenced, so
  // callers first assert that a surface was built. The reference lasts only as long as the image
  // keeps that surface.
  static FakeSurface& SurfaceOf(const DDImage& image) { return *dynamic_cast<FakeSurface*>(image.surface); }

  // Returns the stored value without converting it, so expectations differ by depth. Rows are
  // found by the pitch, which need not equal the width in bytes, and memcpy avoids an unaligned
  // read.
  static uint32_t SurfacePixel(const DDImage& image, int x, int y) {
    const FakeSurface& s = SurfaceOf(image);
    const uint8_t* row = s.pixels.data() + static_cast<ptrdiff_t>(y) * s.pitch;
    if (s.script.bits == 16) {
      uint16_t v;
      std::memcpy(&v, row + 2 * x, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
  }

  bool Is16() const { return script.bits == 16; }

  // Members are destroyed in reverse order, so the device goes first, while the application and
  // the script it was made with still exist.
  FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<DDInterface> device;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Depths, SurfaceTest, ::testing::Values(16, 32), [](const ::testing::TestParamInfo<int>& depth) {
  return "Bits" + std::to_string(depth.param);
});

TEST_P(SurfaceTest, PixelsConvertToTheSurfaceAndReadBackWithTheirLowBitsCut) {
  auto image = Picture({0xFFFFFFFF, 0xFF000000, 0xFF123456, 0xFF808080}, 2);
  ASSERT_TRUE(image->BuildSurface());
  EXPECT_TRUE(image->surfaceFromBits);
  EXPECT_EQ(SurfacePixel(*image, 0, 0), Is16() ? 0xFFFFu : 0xFFFFFFu);
  // At 16 bits 0x123456 becomes red 0x12 >> 3 = 2, green 0x34 >> 2 = 13 and blue 0x56 >> 3 = 10,
  // and 2 << 11 | 13 << 5 | 10 is 0x11AA.
  EXPECT_EQ(SurfacePixel(*image, 0, 1), Is16() ? 0x11AAu : 0x123456u);
  EXPECT_FALSE(SurfaceOf(*image).hasKey);

  // With the memory copies gone, GetBits has to rebuild the words from the surface.
  image->DropMemoryCopies();
  const uint32_t* back = image->GetBits();
  ASSERT_NE(back, nullptr);
  if (Is16()) {
    // The lost low bits come back as zeros and are not filled in: 31 << 3 is 0xF8 and 63 << 2 is
    // 0xFC, so white does not return as 0xFFFFFF.
    EXPECT_EQ(back[0], 0xFFF8FCF8u);
    EXPECT_EQ(back[2], 0xFF103450u);
  } else {
    EXPECT_EQ(back[0], 0xFFFFFFFFu);
    EXPECT_EQ(back[2], 0xFF123456u);
  }
  EXPECT_EQ(back[1], 0xFF000000u);
  // The picture has four words; the fifth is a guard value that the read-back must leave in place
  // behind them.
  EXPECT_EQ(back[4], Gleam::MemoryImage::kSentinel);
}

TEST_P(SurfaceTest, TransparentPixelsBecomeAKeyNoVisiblePixelUses) {
  // The first transparent pixel is black, and so is a visible one: the key moves to the smallest
  // value no visible pixel has.
  auto image = Picture({0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF}, 2);
  ASSERT_TRUE(image->BuildSurface());
  ASSERT_TRUE(SurfaceOf(*image).hasKey);
  EXPECT_EQ(SurfaceOf(*image).colourKey.low, 1u);
  EXPECT_EQ(SurfaceOf(*image).colourKey.high, 1u);
  EXPECT_EQ(SurfacePixel(*image, 0, 0), 1u);
  EXPECT_EQ(SurfacePixel(*image, 1, 0), 0u);
  // A transparent pixel is stored as the key whatever its own colour. Converted as it stands,
  // 0x00FFFFFF would equal the visible white beside it.
  EXPECT_EQ(SurfacePixel(*image, 1, 1), 1u);

  // A visible pixel on 1 pushes the key on to 2.
  auto taken = Picture({0x00000000, 0xFF000000, Is16() ? 0xFF000008u : 0xFF000001u, 0xFF000000}, 2);
  ASSERT_TRUE(taken->BuildSurface());
  EXPECT_EQ(SurfaceOf(*taken).colourKey.low, 2u);
}

// After a display change (or any read-back) a keyed sprite must keep its holes: pixels of the
// key's value come back transparent, not as opaque boxes of the key colour.
TEST_P(SurfaceTest, KeyColouredPixelsReadBackTransparentAcrossADisplayChange) {
  auto image = Picture({0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF}, 2);
  ASSERT_TRUE(image->BuildSurface());
  // From here the surface holds the only copy, so the next GetBits must recover the transparency
  // from the key. The transparent pixels' own colours are lost, which is why just their alpha is
  // compared.
  image->DropBitsIfCopied();
  ASSERT_NE(image->surface, nullptr);
  ASSERT_EQ(image->bits, nullptr);
  const uint32_t* back = image->GetBits();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0] >> 24, 0u);
  EXPECT_EQ(back[1], 0xFF000000u);
  EXPECT_EQ(back[2] >> 24, 255u);
  EXPECT_EQ(back[3] >> 24, 0u);

  // The application's display change: native data freed (the surface read back and let go),
  // then every image restored, which builds the keyed surface again.
  image->FreeNativeData();
  EXPECT_EQ(image->surface, nullptr);
  // The transparency must still be found in the pixels read back, since a wholly opaque picture is
  // built without a key and the holes would be gone for good.
  image->AnalyseBits();
  EXPECT_TRUE(image->hasTransparency);
  image->RestoreAfterModeChange();
  ASSERT_NE(image->surface, nullptr);
  EXPECT_TRUE(SurfaceOf(*image).hasKey);
  EXPECT_EQ(SurfacePixel(*image, 1, 1), SurfaceOf(*image).colourKey.low);
}

// An attached surface has no key of ours: every pixel reads back as it is.
TEST_P(SurfaceTest, AnAttachedSurfaceReadsBackOpaque) {
  DDImage image(device.get());
  image.AttachSurface(device->drawSurface);
  const uint32_t* back = image.GetBits();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back[0] >> 24, 255u);
}

TEST_P(SurfaceTest, AKeyThatCollidesWithNothingStaysTheFirstTransparentColour) {
  // The colour of a transparent pixel counts although its alpha is zero: red 255 becomes 31 << 11
  // = 0xF800 at 16 bits. The visible black converts to 0, so nothing forces the key to move.
  auto image = Picture({0xFF000000, 0x00FF0000}, 2);
  ASSERT_TRUE(image->BuildSurface());
  // At 32 bits the key is the pixel's own value; at 16 bits its converted value.
  EXPECT_EQ(SurfaceOf(*image).colourKey.low, Is16() ? 0xF800u : 0x00FF0000u);
  EXPECT_EQ(SurfacePixel(*image, 1, 0), Is16() ? 0xF800u : 0x00FF0000u);
}

TEST_P(SurfaceTest, AnImageWithoutPixelsGetsTheZeroKeyOnlyAt16Bits) {
  auto image = std::make_unique<DDImage>(device.get());
  image->CreateBlank(4, 4);
  ASSERT_TRUE(image->BuildSurface());
  EXPECT_EQ(SurfaceOf(*image).hasKey, Is16());
  if (Is16()) {
    EXPECT_EQ(SurfaceOf(*image).colourKey.low, 0u);
  }
}

TEST_P(SurfaceTest, PartlyTransparentPicturesStayInMemory) {
  // A colour key can express only wholly transparent or wholly opaque pixels. One alpha of 0x80 is
  // enough to refuse the surface, and drawing then works on the words in memory.
  auto image = Picture({0xFF000000, 0x80FFFFFF, 0xFF000000, 0xFF000000}, 2);
  EXPECT_FALSE(image->BuildSurface());
  EXPECT_FALSE(image->LockSurface());
  EXPECT_EQ(image->surface, nullptr);
  image->FillRect(Gleam::Rect(0, 0, 1, 1), Gleam::Color(255, 255, 255), 0);
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  EXPECT_EQ(image->bits[0], 0xFFFFFFFFu);
}

TEST_P(SurfaceTest, NestedLocksLockTheSurfaceOnce) {
  auto image = Picture({0xFF000000, 0xFF000000}, 2);
  ASSERT_TRUE(image->LockSurface());
  FakeSurface& surface = SurfaceOf(*image);
  // Counted after the first lock, because that call also had to build the surface and may have
  // locked it for the conversion.
  const int locksBefore = surface.lockCalls;
  ASSERT_TRUE(image->LockSurface());
  EXPECT_EQ(surface.lockCalls, locksBefore);
  EXPECT_EQ(image->lockedDesc.pixelFormat.rgbBitCount, static_cast<uint32_t>(GetParam()));
  // Locks nest by count: the first unlock leaves the surface locked, and the second, matching the
  // outermost lock, releases it.
  EXPECT_TRUE(image->UnlockSurface());
  EXPECT_TRUE(surface.locked);
  EXPECT_TRUE(image->UnlockSurface());
  EXPECT_FALSE(surface.locked);
}

TEST_P(SurfaceTest, ABuiltSurfaceChangesOnlyAfterMarkBitsChanged) {
  auto image = Picture({0xFF000000, 0xFF000000}, 2);
  ASSERT_TRUE(image->BuildSurface());
  // Writing to the words directly goes unnoticed. BuildSurface keeps the surface it already has
  // until MarkBitsChanged lets it go.
  image->bits[0] = 0xFFFFFFFF;
  ASSERT_TRUE(image->BuildSurface());
  EXPECT_EQ(SurfacePixel(*image, 0, 0), 0u);

  image->MarkBitsChanged();
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_TRUE(image->BuildSurface());
  EXPECT_NE(SurfacePixel(*image, 0, 0), 0u);
}

TEST_P(SurfaceTest, MovingToTheOtherMemoryKeepsThePicture) {
  auto image = Picture({0xFF112233, 0xFF445566}, 2);
  ASSERT_TRUE(image->BuildSurface());
  Gleam::DirectDrawSurface* first = image->surface;
  image->SetSurfaceInVideoMemory(false);
  EXPECT_EQ(image->surface, first);

  // Makes the surface the only copy, so the move has to read the picture back before it lets that
  // surface go.
  image->DropMemoryCopies();
  image->SetSurfaceInVideoMemory(true);
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  // The mask keeps the top three bits of each colour, which survive at both depths: 0x44, 0x55 and
  // 0x66 become 0x40, 0x40 and 0x60.
  EXPECT_EQ(image->bits[1] & 0xFFE0E0E0u, 0xFF404060u);
  ASSERT_TRUE(image->BuildSurface());
  EXPECT_EQ(SurfaceOf(*image).name, "Video");
}

TEST_P(SurfaceTest, DroppingKeepsOnlyTheSurfaceAndAModeChangeRebuildsIt) {
  auto image = Picture({0xFF000000, 0xFFFFFFFF}, 2);
  ASSERT_TRUE(image->BuildSurface());
  image->DropBitsIfCopied();
  EXPECT_EQ(image->bits, nullptr);
  EXPECT_TRUE(image->wantsBitsDropped);

  // A display change reads the picture back and lets the surface go...
  image->FreeNativeData();
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  EXPECT_EQ(image->bits[0], 0xFF000000u);
  // ...and the restore builds it again and drops the pixels as asked before.
  image->RestoreAfterModeChange();
  EXPECT_NE(image->surface, nullptr);
  EXPECT_EQ(image->bits, nullptr);
}

// Without the surface loops installed, fills draw on a memory copy of the part they touch.
TEST_P(SurfaceTest, FillsWithoutTheLoopsReachTheSurfaceThroughAMemoryCopy) {
  auto image = Picture(std::vector<uint32_t>(16, 0xFF000000), 4);
  image->FillRect(Gleam::Rect(0, 0, 2, 1), Gleam::Color(255, 255, 255), 0);
  ASSERT_NE(image->surface, nullptr);
  // The fill changed the surface, so the words set earlier no longer match it and are not kept.
  EXPECT_EQ(image->bits, nullptr);
  EXPECT_EQ(SurfacePixel(*image, 0, 0), Is16() ? 0xFFFFu : 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(*image, 2, 0), 0u);

  image->FillRect(Gleam::Rect(0, 2, 1, 1), Gleam::Color(40, 40, 40), 1);
  // On black the result is the colour itself; at 16 bits 40 gives 5, 10 and 5, and 5 << 11 | 10 <<
  // 5 | 5 is 0x2945.
  EXPECT_EQ(SurfacePixel(*image, 0, 2), Is16() ? 0x2945u : 0x282828u);
}

TEST_P(SurfaceTest, AMultiplyFillKeepsThePicture) {
  auto image = Picture(std::vector<uint32_t>(4, 0xFF808080), 2);
  image->FillRect(Gleam::Rect(0, 0, 1, 1), Gleam::Color(0, 0, 0), 2);
  ASSERT_NE(image->GetBits(), nullptr);
  EXPECT_EQ(image->GetBits()[3] & 0xFFF0F0F0u, 0xFF808080u);
}

TEST_P(SurfaceTest, TheScreenImageKeepsItsSurfaceWhenItsPixelsAreChanged) {
  DDImage* screen = device->GetScreenImage();
  ASSERT_NE(screen, nullptr);
  Gleam::DirectDrawSurface* drawBuffer = device->drawSurface;
  uint32_t* pixels = screen->GetBits();
  ASSERT_NE(pixels, nullptr);
  pixels[0] = 0xFFFFFFFF;
  // An attached surface belongs to the display, so the changed words are written into it, where an
  // image's own surface would be dropped and built again later.
  screen->MarkBitsChanged();
  EXPECT_EQ(screen->surface, drawBuffer);
  EXPECT_EQ(SurfacePixel(*screen, 0, 0), Is16() ? 0xFFFFu : 0xFFFFFFu);
  // Dropping and freeing leave the display's surface alone.
  screen->FreeNativeData();
  screen->DropBitsIfCopied();
  EXPECT_EQ(screen->surface, drawBuffer);
}

TEST_P(SurfaceTest, OperationsWithoutASurfaceLoopDrawThroughAMemoryCopy) {
  DDImage* screen = device->GetScreenImage();
  screen->FillRect(Gleam::Rect(0, 0, 64, 48), Gleam::Color(0, 0, 0), 0);
  Gleam::MemoryImage patch(nullptr);
  const std::vector<uint32_t> white(4, 0xFFFFFFFF);
  patch.SetBits(white.data(), 2, 2, true);
  // The 2x2 patch covers columns 10 and 11 and rows 20 and 21; columns 9 and 12 are checked to
  // show that nothing spills over its sides.
  screen->DrawImage(&patch, 10, 20, Gleam::Rect(0, 0, 2, 2), Gleam::Color::White, 0);
  EXPECT_EQ(screen->surface, device->drawSurface);
  EXPECT_EQ(SurfacePixel(*screen, 10, 20), Is16() ? 0xFFFFu : 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(*screen, 11, 21), Is16() ? 0xFFFFu : 0xFFFFFFu);
  EXPECT_EQ(SurfacePixel(*screen, 12, 20), 0u);
  EXPECT_EQ(SurfacePixel(*screen, 9, 20), 0u);
}

TEST_P(SurfaceTest, AttachingAgainLetsTheEarlierSurfaceGo) {
  const int before = script.liveObjects;
  {
    DDImage image(device.get());
    image.AttachSurface(device->drawSurface);
    image.AttachSurface(device->oldCursorSurface);
    EXPECT_EQ(image.Width(), 64);
    EXPECT_EQ(image.surface, device->oldCursorSurface);
  }
  // A reference the image failed to give back, on the second attach or on its destruction, would
  // keep an object alive past this call and the count above zero.
  device->ReleaseDevices();
  EXPECT_LT(script.liveObjects, before);
  EXPECT_EQ(script.liveObjects, 0);
}

TEST(SurfaceImage, WithoutADisplayItIsAMemoryImage) {
  DDImage image(nullptr);
  const uint32_t pixels[2] = {0xFF000000, 0xFF000000};
  image.SetBits(pixels, 2, 1, true);
  // Without a device there is nothing to build a surface on, so drawing and reading use the memory
  // words alone.
  EXPECT_FALSE(image.BuildSurface());
  EXPECT_FALSE(image.IsDrawnBy3D());
  EXPECT_FALSE(Gleam::IsImageDrawnBy3D(&image));
  Gleam::MemoryImage plain(nullptr);
  EXPECT_FALSE(Gleam::IsImageDrawnBy3D(&plain));
  image.FillRect(Gleam::Rect(0, 0, 1, 1), Gleam::Color(255, 255, 255), 0);
  EXPECT_EQ(image.GetBits()[0], 0xFFFFFFFFu);
}
