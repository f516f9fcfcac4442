#include "Core/ContourImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/ContourSkin.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/LogCapture.h"
#include "support/DataFolder.h"
#include "support/Pictures.h"

namespace varok::game::gui {
namespace {

using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

class ContourImageTest : public test::ContourSkinTest {};

uint32_t alpha_of(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.Width() + x] >> 24; }

// One pixel of the given alpha in the middle of a transparent square.
std::unique_ptr<Gleam::MemoryImage> dot(int size, uint32_t alpha) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size * size), 0);
  pixels[static_cast<size_t>(size / 2 * size + size / 2)] = alpha << 24 | 0x336699;
  return MakePicture(size, size, pixels);
}

enum class Form { Entry, Hard, Smooth, Wave };
const Gleam::Color kGold(255, 200, 40);

std::shared_ptr<Gleam::MemoryImage> outline(Form form, Gleam::MemoryImage& image, const ContourRegion& region,
                                            float k, uint32_t w, uint32_t a0, uint32_t a1) {
  switch (form) {
    case Form::Entry:
      return create_contour(image, region, k, ContourParams{kGold, w, a0, a1, true});
    case Form::Hard:
      return create_contour(image, region, k, kGold, w, a0, a1, false);
    case Form::Smooth:
      return create_contour_smooth(image, region, k, kGold, w, a0, a1);
    case Form::Wave:
      return create_contour_smooth_one_wave(image, region, k, kGold, w, a0, a1);
  }
  return nullptr;
}

ContourRegion whole(const Gleam::MemoryImage& image) { return {0, 0, image.Width(), image.Height()}; }

TEST_F(ContourImageTest, HardOutlineOfOnePixelFallsWithDistance) {
  auto image = dot(5, 255);
  auto result = create_contour(*image, whole(*image), 0, kGold, 3, 255, 0, false);
  ASSERT_EQ(result->Width(), 11);
  ASSERT_EQ(result->Height(), 11);
  // The pixel lies at (2, 2) of the source, (5, 5) of the outline.
  struct Case {
    int dx, dy;
    uint32_t argb;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0xAAFFC828}, Case{0, -1, 0xAAFFC828}, Case{2, 0, 0x55FFC828},
                        Case{0, 3, 0x00FFC828}, Case{1, 1, 0x86FFC828}, Case{3, 1, 0}, Case{2, 2, 0x0EFFC828}}) {
    EXPECT_EQ(result->GetBits()[(5 + c.dy) * 11 + 5 + c.dx], c.argb) << c.dx << ", " << c.dy;
  }
}

TEST_F(ContourImageTest, ResultPixelsLieOverTheRegionMovedByTheWidth) {
  // A visible pixel at (6, 1) of a 10 x 4 picture, a second one outside the region at (3, 1):
  // the region (5, 0)-(9, 3) sees the first at (1 + w, 1 + w), and the second only keeps the
  // outline off itself.
  std::vector<uint32_t> pixels(40, 0);
  pixels[1 * 10 + 6] = 0xFF000000;
  pixels[1 * 10 + 3] = 0xFF000000;
  auto image = MakePicture(10, 4, pixels);
  const ContourRegion region{5, 0, 9, 3};
  auto result = create_contour(*image, region, 0, kGold, 3, 255, 255, false);
  ASSERT_EQ(result->Width(), 4 + 6);
  ASSERT_EQ(result->Height(), 3 + 6);
  EXPECT_EQ(alpha_of(*result, 1 + 3, 1 + 3), 0u);
  EXPECT_EQ(alpha_of(*result, 1 + 3 + 1, 1 + 3), 255u);
  EXPECT_EQ(alpha_of(*result, 1 + 3 - 2, 1 + 3), 255u);
  // Source (3, 1) is visible: no outline over it, though (6, 1) is within 3 of it.
  EXPECT_EQ(result->GetBits()[(1 + 3) * 10 + 3 - 5 + 3], 0u);
}

TEST_F(ContourImageTest, AlphasClampToTheRangeOfBothEnds) {
  // The wave's first ring would be 255 and its far rings near 0: both ends clamp, whichever of
  // alpha_0 and alpha_1 is the larger.
  auto image = dot(9, 255);
  for (const auto& [a0, a1] : {std::pair<uint32_t, uint32_t>{200, 100}, {100, 200}}) {
    auto result = create_contour_smooth_one_wave(*image, whole(*image), 0, kGold, 5, a0, a1);
    std::map<uint32_t, int> seen;
    for (uint32_t p : PixelsOf(*result))
      if ((p >> 24) != 0) ++seen[p >> 24];
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.begin()->first, 100u) << a0 << " " << a1;
    EXPECT_EQ(seen.rbegin()->first, 200u) << a0 << " " << a1;
    EXPECT_EQ(alpha_of(*result, 4 + 5 + 1, 4 + 5), 200u);
  }
}

TEST_F(ContourImageTest, SmoothPicturesPastTheAreaLimitTakeTheWave) {
  // region area x width² = 1,000,000 stays smooth; one column more takes the wave.
  for (const int columns : {200, 201}) {
    auto image = MakeFilled(columns, 200, 0xFF102030);
    const ContourRegion region = whole(*image);
    auto chosen = outline(Form::Entry, *image, region, 0, 5, 255, 0);
    auto smooth = outline(Form::Smooth, *image, region, 0, 5, 255, 0);
    auto wave = outline(Form::Wave, *image, region, 0, 5, 255, 0);
    ASSERT_NE(PixelsOf(*smooth), PixelsOf(*wave));
    EXPECT_EQ(PixelsOf(*chosen), PixelsOf(columns == 200 ? *smooth : *wave)) << columns;
  }
}

TEST_F(ContourImageTest, AlphaKUndoesTheMultipliedAlpha) {
  struct Case {
    uint32_t alpha;
    float k;
    float orig;
    int orig_i;
  };
  for (const Case& c : {Case{200, 0, 200, 200}, Case{200, 1, 100, 100}, Case{255, 1, 127.5f, 128},
                        Case{254, 1, 127, 127}, Case{255, -0.5f, 255, 255}, Case{3, 3, 0.75f, 1}}) {
    auto image = MakeFilled(1, 1, c.alpha << 24);
    EXPECT_FLOAT_EQ(pixel_alpha_orig(*image, 0, 0, c.k), c.orig) << c.alpha << " " << c.k;
    EXPECT_EQ(pixel_alpha_orig_i(*image, 0, 0, c.k), c.orig_i) << c.alpha << " " << c.k;
  }
  // The hard outline's threshold (128 here) doubles: alpha 200 is visible only without k.
  auto faint = dot(3, 200);
  EXPECT_EQ(alpha_of(*outline(Form::Hard, *faint, whole(*faint), 0, 2, 255, 255), 3, 2), 255u);
  EXPECT_EQ(alpha_of(*outline(Form::Hard, *faint, whole(*faint), 1, 2, 255, 255), 3, 2), 0u);
  // The wave starts from the halved alpha: 254 becomes 127 next to the pixel, and the pixel
  // itself keeps (255 - 127) x 127 / 255.
  auto strong = dot(3, 254);
  for (const auto& [k, ring, own] : {std::tuple<float, uint32_t, uint32_t>{0, 254, 0}, {1, 127, 63}}) {
    auto wave = outline(Form::Wave, *strong, whole(*strong), k, 5, 255, 0);
    EXPECT_EQ(alpha_of(*wave, 6 + 1, 6), ring) << k;
    EXPECT_EQ(alpha_of(*wave, 6, 6), own) << k;
  }
  // The smooth form weighs the halved alpha as a farther pixel: the neighbour's alpha falls.
  auto near = outline(Form::Smooth, *strong, whole(*strong), 0, 5, 255, 0);
  auto halved = outline(Form::Smooth, *strong, whole(*strong), 1, 5, 255, 0);
  EXPECT_EQ(alpha_of(*near, 7, 6), 254u);
  EXPECT_EQ(alpha_of(*halved, 7, 6), 190u);
}

TEST_F(ContourImageTest, NoWidthOrNoVisiblePixelGivesATransparentPicture) {
  auto opaque = MakeFilled(7, 5, 0xFFFFFFFF);
  auto empty = MakeFilled(7, 5, 0x00FFFFFF);
  struct Case {
    Gleam::MemoryImage* image;
    uint32_t w;
  };
  for (const Form form : {Form::Entry, Form::Hard, Form::Smooth, Form::Wave})
    for (const Case& c : {Case{opaque.get(), 0}, Case{empty.get(), 0}, Case{empty.get(), 4}}) {
      auto result = outline(form, *c.image, whole(*c.image), 0, c.w, 255, 0);
      ASSERT_EQ(result->Width(), 7 + 2 * static_cast<int>(c.w));
      ASSERT_EQ(result->Height(), 5 + 2 * static_cast<int>(c.w));
      for (uint32_t p : PixelsOf(*result)) ASSERT_EQ(p, 0u) << static_cast<int>(form) << " w " << c.w;
    }
}

TEST_F(ContourImageTest, SmoothOutlineFadesUnderHalfTransparentPixels) {
  // An opaque pixel beside a half-transparent one (alpha 128): the outline over the half-
  // transparent pixel keeps (255 - 128) / 255 of its alpha.
  std::vector<uint32_t> pixels(25, 0);
  pixels[2 * 5 + 1] = 0xFF000000;
  pixels[2 * 5 + 2] = 0x80000000;
  auto image = MakePicture(5, 5, pixels);
  auto result = create_contour_smooth(*image, whole(*image), 0, kGold, 3, 255, 0);
  EXPECT_EQ(alpha_of(*result, 3 + 1, 3 + 2), 0u);
  EXPECT_EQ(alpha_of(*result, 3 + 2, 3 + 2), 127u);
  EXPECT_EQ(alpha_of(*result, 3 + 0, 3 + 2), 255u);
}

TEST_F(ContourImageTest, ParamsReadFromTheCommonSkin) {
  skin.values["game/outline/@color"] = "10; 20; 0";
  skin.values["game/outline/@alpha_1"] = "40";
  skin.values["game/outline/@smooth"] = "true";
  ContourParams params;
  params.read("game/outline");
  EXPECT_EQ(params.color, Gleam::Color(10, 20, 0, 255));
  EXPECT_EQ(params.width, 3u);
  EXPECT_EQ(params.alpha_0, 255u);
  EXPECT_EQ(params.alpha_1, 40u);
  EXPECT_TRUE(params.smooth);
  skin.values["game/outline/@width"] = "7";
  skin.values["game/outline/@color"] = "1;2;3";
  params.read("game/outline");
  EXPECT_EQ(params.width, 7u);
  EXPECT_EQ(params.color, Gleam::Color(1, 2, 3, 255));
}

// A damaged width or alpha in the skin is reported with its key and limited: -1 would read as
// 4294967295 and 20000 would never finish.
TEST_F(ContourImageTest, WidthsAndAlphasOutOfRangeAreReportedAndLimited) {
  struct Case {
    const char* attribute;
    const char* text;
    uint32_t width, alpha_0;
  };
  const Case cases[] = {
      {"width", "-1", 0, 255},
      {"width", "20000", max_contour_width, 255},
      {"alpha_0", "300", 3, 255},
      {"alpha_0", "-5", 3, 0},
  };
  for (const Case& c : cases) {
    skin.values.erase("game/outline/@width");
    skin.values.erase("game/outline/@alpha_0");
    skin.values[std::string("game/outline/@") + c.attribute] = c.text;
    logic::test::LogCapture log;
    ContourParams params;
    params.read("game/outline");
    EXPECT_EQ(params.width, c.width) << c.text;
    EXPECT_EQ(params.alpha_0, c.alpha_0) << c.text;
    EXPECT_TRUE(log.has(std::string("game/outline/@") + c.attribute + " = \"" + c.text + "\" lies outside"))
        << c.text;
  }
  // Called with such a width directly, every form reports it and outlines at the widest width.
  auto image = dot(5, 255);
  for (Form form : {Form::Entry, Form::Hard, Form::Smooth, Form::Wave}) {
    logic::test::LogCapture log;
    auto result = outline(form, *image, whole(*image), 0.f, 20000, 255, 0);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Width(), 5 + 2 * static_cast<int>(max_contour_width));
    EXPECT_TRUE(log.has("width <= max_contour_width"));
  }
}

TEST_F(ContourImageTest, VisiblePixelAlphaIsReadOnce) {
  EXPECT_FLOAT_EQ(visible_pixel_alpha(), 128);
  skin.values["menu/game/@visible_pixel_alpha"] = "3";
  EXPECT_FLOAT_EQ(visible_pixel_alpha(), 128);
}

// The demo's pictures with alpha, each drawn over its outline, side by side: one sheet per form.
TEST_F(ContourImageTest, DemoPicturesWithTheirOutlines) {
  std::vector<std::shared_ptr<Gleam::MemoryImage>> pictures;
  for (const char* file : {"images/badge.png", "icon.png", "gui/cursors/candle.png", "gui/cursors/magnify.png"}) {
    const std::string path = testing_support::RepositoryData() + "/" + file;
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadPngImage(path));
    ASSERT_TRUE(decoded) << path;
    auto picture = std::make_shared<Gleam::MemoryImage>(nullptr);
    picture->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), true);
    pictures.push_back(picture);
  }
  const uint32_t w = 6;
  for (const auto& [form, name] : {std::pair<Form, const char*>{Form::Hard, "hard"}, {Form::Smooth, "smooth"},
                                   {Form::Wave, "wave"}}) {
    Gleam::MemoryImage sheet(nullptr);
    int width = 0;
    for (const auto& p : pictures) width += p->Width() + 2 * static_cast<int>(w);
    sheet.CreateBlank(width, 96 + 2 * static_cast<int>(w));
    sheet.ClearAll();
    int x = 0;
    for (const auto& p : pictures) {
      auto contour = outline(form, *p, whole(*p), 0, w, 255, 40);
      sheet.DrawImage(contour.get(), x, 0, {0, 0, contour->Width(), contour->Height()}, Gleam::Color::White, 0);
      sheet.DrawImage(p.get(), x + static_cast<int>(w), static_cast<int>(w), {0, 0, p->Width(), p->Height()},
                      Gleam::Color::White, 0);
      x += contour->Width();
    }
    testing_support::ExpectMatchesGoldenAt(sheet, "Core/contour_" + std::string(name) + ".png");
  }
}

}  // namespace
}  // namespace varok::game::gui
