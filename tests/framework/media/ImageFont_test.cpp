/*
 * Measures and draws strings with ImageFont and compares the results with worked numbers. Fonts
 * are built from descriptor text over a plain image, with extra commands appended by each test.
 * Instead of looking at pixels, most drawing tests use an image that records each glyph's
 * position, source rectangle, colour and mode in the order drawn. Point size, scale and tags
 * decide which layers apply and how large they are, and these settings pass through a preparation
 * step before they show. The last test draws real pixels and compares them with a stored picture.
 */
#include "framework/media/ImageFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/media/FontData.h"
#include "support/FontGolden.h"
#include "support/FontTestHost.h"
#include "support/PakFiles.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace {

using Gleam::Color;
using Gleam::ImageFont;
using Gleam::Rect;
using testing_support::FontTestHost;
using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Notes every glyph drawn on it instead of drawing it.
class RecordingImage : public Gleam::MemoryImage {
 public:
  // One glyph as it reached the image, after layer offset, order and colour were applied.
  struct Draw {
    int x;
    int y;
    Rect source;
    Color colour;
    int mode;
  };
  // The canvas is wide enough that even the longest string drawn here, 2048 characters of 3
  // pixels, is not cut off at the right.
  RecordingImage() : Gleam::MemoryImage(nullptr) { CreateBlank(100000, 400); }
  // The image argument is not kept, so tests recognise a glyph by its source rectangle: x 0 is A,
  // 7 is V, 12 is a and 16 is b.
  void DrawImage(Gleam::Image*, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode) override {
    draws.push_back({x, y, sourceRect, colour, drawMode});
  }
  std::vector<Draw> draws;
};

class ImageFontTest : public ::testing::Test {
 protected:
  ImageFontTest() { host.AddImage(temp / "glyphs.png", MakeFilled(64, 32, 0xFFFFFFFF)); }

  // A font over one layer Main of 64 x 32 pixels whose characters A, V, a, b are 7, 5, 4 and 3
  // wide, each with a rectangle as wide as its width and 10 high.
  std::unique_ptr<ImageFont> Make(const std::string& more) {
    const std::string path = temp / "font.txt";
    // The extra commands run last, so they can change Main or copy it with the widths and
    // rectangles already in place. A later call overwrites the same file, which does no harm to a
    // font that has been loaded from it.
    WriteBytes(path,
               "CreateLayer Main; LayerSetImage Main 'glyphs.png'; LayerSetAscent Main 8;\n"
               "LayerSetCharWidths Main ('A', 'V', 'a', 'b') (7, 5, 4, 3);\n"
               "LayerSetImageMap Main ('A', 'V', 'a', 'b') ((0, 0, 7, 10), (7, 0, 5, 10), (12, 0, 4, 10), "
               "(16, 0, 3, 10));\n" +
                   more);
    auto font = std::make_unique<ImageFont>(&host, path);
    EXPECT_TRUE(font->fontData->initialised) << Gleam::WideToString(font->fontData->errorText);
    return font;
  }

  TempFolder temp;
  FontTestHost host;
};

TEST_F(ImageFontTest, MeasuresWithKerningAndSpacingBetweenCharacters) {
  auto font = Make("LayerSetKerningPairs Main ('AV') (-3)");
  EXPECT_EQ(font->StringWidth(u"A"), 7);
  EXPECT_EQ(font->StringWidth(u"AV"), 7 + 5 - 3);
  EXPECT_EQ(font->StringWidth(u"VA"), 12);
  EXPECT_EQ(font->StringWidthNarrow("AV"), 9);
  // The second argument is the character before: V is 5 wide and follows A at -3, which leaves 2.
  EXPECT_EQ(font->CharWidthKerned(u'V', u'A'), 2);
  EXPECT_EQ(font->CharWidth(u'V'), 5);
  EXPECT_EQ(font->GetAscent(), 8);
  EXPECT_EQ(font->GetHeight(), 10);

  auto spaced = Make("LayerSetSpacing Main 2");
  EXPECT_EQ(spaced->StringWidth(u"A"), 7) << "one character gets no spacing";
  // Spacing is charged to each character after the first: 7, then 4 + 2 = 6, then 3 + 2 = 5.
  EXPECT_EQ(spaced->StringWidth(u"Aab"), 7 + 6 + 5);
}

TEST_F(ImageFontTest, ScaleAndLayerPointSizeScaleWidthsKerningAndMetrics) {
  auto font = Make("LayerSetKerningPairs Main ('AV') (-1)");
  font->SetScale(2.0);
  EXPECT_EQ(font->CharWidth(u'A'), 14);
  // Kerning is scaled along with the widths, so -1 becomes -2.
  EXPECT_EQ(font->StringWidth(u"AV"), 14 + 10 - 2);
  EXPECT_EQ(font->GetHeight(), 20);
  EXPECT_EQ(font->GetAscent(), 16);

  // The factor is the font's point size over the layer's, 24 / 16 = 1.5. Height 10 becomes 15 and
  // the width of a becomes 6.
  auto sized = Make("LayerSetPointSize Main 16; SetDefaultPointSize 24");
  EXPECT_EQ(sized->GetPointSize(), 24);
  EXPECT_EQ(sized->GetHeight(), 15);
  EXPECT_EQ(sized->CharWidth(u'a'), 6);
  RecordingImage image;
  Gleam::Graphics g(&image);
  int width = 0;
  std::vector<Rect> rects;
  sized->DrawStringWide(&g, 10, 50, u"ab", Color::White, Rect(), &rects, &width);
  // The scaled width of b is 4.5 and is cut to 4. The top of the glyphs is 50 - 8 x 1.5 = 38.
  EXPECT_EQ(width, 6 + 4);
  ASSERT_EQ(rects.size(), 2u);
  // The scaled glyphs: 4 x 10 becomes 6 x 15, at the baseline less 1.5 times the ascent.
  EXPECT_EQ(rects[0], Rect(10, 38, 6, 15));
  EXPECT_EQ(rects[1], Rect(16, 38, 4, 15));
}

TEST_F(ImageFontTest, PointSizeChangesShowOnlyAfterTheNextPreparation) {
  auto font = Make("LayerSetPointSize Main 10; SetDefaultPointSize 10");
  EXPECT_EQ(font->GetHeight(), 10);
  font->SetPointSize(20);
  // SetPointSize does not touch the metrics already worked out; EnsurePrepared brings them up to
  // date, here by the factor 20 / 10.
  EXPECT_EQ(font->GetHeight(), 10);
  font->EnsurePrepared();
  EXPECT_EQ(font->GetHeight(), 20);
}

TEST_F(ImageFontTest, LayersApplyByPointRangeAndTags) {
  struct Case {
    const char* range;
    int pointSize;
    bool applies;
  };
  // Both ends of the range belong to it, and -1 as the upper end means no limit: 500 still matches
  // "10 -1", while 13 falls outside "8 12".
  const Case cases[] = {
      {"10 -1", 10, true}, {"10 -1", 9, false}, {"10 -1", 500, true}, {"8 12", 8, true},
      {"8 12", 12, true},  {"8 12", 13, false}, {"8 12", 7, false},   {"-1 -1", 0, true},
  };
  for (const Case& c : cases) {
    auto font = Make(std::string("LayerPointRange Main ") + c.range);
    font->SetPointSize(c.pointSize);
    font->SetScale(1.0);
    EXPECT_EQ(font->CharWidth(u'A') != 0, c.applies) << c.range << " at " << c.pointSize;
  }

  // A layer with required tags stays out until the font has them. Tags compare without regard to
  // case, and AddTag and RemoveTag return whether they changed anything, so adding BOLD after bold
  // is refused.
  auto tagged = Make("LayerRequireTags Main ('bold')");
  EXPECT_EQ(tagged->StringWidth(u"A"), 0);
  EXPECT_EQ(tagged->GetHeight(), 0) << "no layer applies: every metric is 0";
  EXPECT_TRUE(tagged->AddTag("bold"));
  EXPECT_TRUE(tagged->HasTag("Bold"));
  EXPECT_FALSE(tagged->AddTag("BOLD"));
  EXPECT_EQ(tagged->tags.size(), 1u);
  EXPECT_EQ(tagged->StringWidth(u"A"), 7);
  EXPECT_TRUE(tagged->RemoveTag("BoLd"));
  EXPECT_FALSE(tagged->RemoveTag("bold"));
  EXPECT_EQ(tagged->StringWidth(u"A"), 0);

  auto excluded = Make("LayerExcludeTags Main ('italic')");
  EXPECT_EQ(excluded->StringWidth(u"A"), 7);
  excluded->AddTag("Italic");
  EXPECT_EQ(excluded->StringWidth(u"A"), 0);
}

TEST_F(ImageFontTest, EachCharacterAdvancesByTheWidestLayer) {
  auto font = Make("CreateLayerFrom Wide Main; LayerSetCharWidths Wide ('a', 'V') (9, 1)");
  // The advance is the largest width among the layers: 9 against 4 for a, and 5 against 1 for V,
  // together 14.
  EXPECT_EQ(font->StringWidth(u"a"), 9);
  EXPECT_EQ(font->StringWidth(u"V"), 5);
  RecordingImage image;
  Gleam::Graphics g(&image);
  int width = 0;
  font->DrawStringWide(&g, 0, 20, u"aV", Color::White, Rect(), nullptr, &width);
  EXPECT_EQ(width, 14);
  ASSERT_EQ(image.draws.size(), 4u);
  EXPECT_EQ(image.draws[2].x, 9) << "the second character starts after the wider layer";
}

TEST_F(ImageFontTest, GlyphsDrawByOrderThenStringThenLayer) {
  // Shadow is copied before the character orders are set, so its a does not inherit the 500 given
  // to Main.
  auto font = Make(
      "CreateLayerFrom Shadow Main; LayerSetBaseOrder Shadow -200; LayerSetOffset Shadow (1, 1);\n"
      "LayerSetCharOrders Main ('a') (500); LayerSetCharOrders Shadow ('b') (327)");
  RecordingImage image;
  Gleam::Graphics g(&image);
  font->DrawStringWide(&g, 0, 20, u"ab", Color::White, Rect());
  ASSERT_EQ(image.draws.size(), 4u);
  // Shadow a is order -200 (bucket 0), Main b 0 (bucket 128), Main a 500 and Shadow b
  // -200 + 327 = 127 share bucket 255 in string order.
  std::vector<std::pair<int, int>> order;
  for (const auto& draw : image.draws) order.emplace_back(draw.x, draw.source.x);
  // Each pair is the drawn x and the source x. The b starts at 4, after the width of a, and the
  // glyphs of Shadow lie one pixel further right through their offset.
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 12}, {4, 16}, {0, 12}, {5, 16}}));
}

TEST_F(ImageFontTest, OrdersClampIntoTheBuckets) {
  struct Case {
    int first;
    int second;
    bool firstDrawnFirst;
  };
  // Orders outside -128 to 127 share the bucket at that end, and glyphs in one bucket keep string
  // order: -200 and -128 tie, as do 500 and 127. Inside the range a difference of one is enough,
  // so 0 comes after -1.
  const Case cases[] = {
      {-128, 127, true}, {127, -128, false}, {-200, -128, true}, {500, 127, true}, {127, 500, true}, {0, -1, false},
  };
  for (const Case& c : cases) {
    auto font = Make("LayerSetCharOrders Main ('a', 'b') (" + std::to_string(c.first) + ", " +
                     std::to_string(c.second) + ")");
    RecordingImage image;
    Gleam::Graphics g(&image);
    font->DrawStringWide(&g, 0, 20, u"ab", Color::White, Rect());
    ASSERT_EQ(image.draws.size(), 2u);
    // Source x 12 marks a, the first character of the string.
    EXPECT_EQ(image.draws[0].source.x == 12, c.firstDrawnFirst) << c.first << " " << c.second;
  }
}

TEST_F(ImageFontTest, LayerColoursMultiplyAddAndSaturate) {
  auto font = Make("LayerSetColorMult Main (0.503, 1, 1, 1); LayerSetColorAdd Main (0.393, 0, 0.4, 0)");
  RecordingImage image;
  Gleam::Graphics g(&image);
  // An unusual colour is set so that a missing restore would be noticed. The glyph's colour comes
  // from the argument of DrawStringWide, not from here.
  g.SetColor(Color(1, 2, 3, 4));
  font->DrawStringWide(&g, 0, 20, u"a", Color(200, 200, 200, 255), Rect());
  ASSERT_EQ(image.draws.size(), 1u);
  // 0.503 · 255 = 128 and 0.393 · 255 = 100: 200 · 128 div 255 + 100 = 200; 200 + 102 saturates.
  EXPECT_EQ(image.draws[0].colour, Color(200, 200, 255, 255));
  EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4)) << "the context's colour comes back";
  EXPECT_FALSE(g.GetTintImages());
}

TEST_F(ImageFontTest, DrawModeIsSetPerGlyphAndRestored) {
  // Glow is a copy of Main drawn after it with its own mode. The mode is changed for that glyph
  // and must be back at 0 when the call returns.
  auto font = Make("CreateLayerFrom Glow Main; LayerSetDrawMode Glow 1");
  RecordingImage image;
  Gleam::Graphics g(&image);
  g.SetDrawMode(0);
  font->DrawStringWide(&g, 0, 20, u"a", Color::White, Rect());
  ASSERT_EQ(image.draws.size(), 2u);
  EXPECT_EQ(image.draws[0].mode, 0);
  EXPECT_EQ(image.draws[1].mode, 1);
  EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST_F(ImageFontTest, ALongStringStopsAtTheCommandLimit) {
  auto font = Make("CreateLayerFrom Second Main");
  RecordingImage image;
  Gleam::Graphics g(&image);
  int width = 0;
  // Each character needs one command per layer, two here, so 4096 commands are used up after 2048
  // characters. The width returned covers those characters only, not all 2100.
  font->DrawStringWide(&g, 0, 20, std::u16string(2100, u'b'), Color::White, Rect(), nullptr, &width);
  EXPECT_EQ(image.draws.size(), 4096u);
  EXPECT_EQ(width, 2048 * 3);
}

TEST_F(ImageFontTest, AWideCharacterWithoutItsBlockShowsTheBlockZeroCharacter) {
  auto font = Make("");
  // U+0141 belongs to block 1, which this font lacks, so the low byte is looked up in block 0.
  // Measuring and drawing have to agree on that.
  EXPECT_EQ(font->CharWidth(u'\u0141'), 7);  // 0x41 is A
  RecordingImage image;
  Gleam::Graphics g(&image);
  font->DrawStringWide(&g, 0, 20, u"\u0141", Color::White, Rect());
  ASSERT_EQ(image.draws.size(), 1u);
  EXPECT_EQ(image.draws[0].source, Rect(0, 0, 7, 10));
}

TEST_F(ImageFontTest, TheCharacterMapAppliesBeforeEveryLookup) {
  // Kerning is given for the mapped characters, A and b. The string xy finds it because both
  // letters are mapped first: 7 + 3 - 2 = 8.
  auto font = Make("SetCharMap ('x', 'y') ('A', 'b'); LayerSetKerningPairs Main ('Ab') (-2)");
  EXPECT_EQ(font->StringWidth(u"xy"), 7 + 3 - 2);
  EXPECT_EQ(font->StringWidthNarrow("xy"), 8);
}

TEST_F(ImageFontTest, DuplicatesShareTheDataAndKeepTheirSettings) {
  auto font = Make("DEFINE Greeting 'hello'; Define Box (1, (2, 3))");
  font->SetScale(2.0);
  font->AddTag("x");
  font->EnsurePrepared();
  // Duplicate hands over a plain pointer that the caller must own. The copy takes a second
  // reference to the same FontData but keeps its own scale and tags.
  std::unique_ptr<Gleam::Font> copy(font->Duplicate());
  auto& image = static_cast<ImageFont&>(*copy);
  EXPECT_EQ(image.fontData, font->fontData);
  EXPECT_EQ(font->fontData->refCount, 2);
  EXPECT_EQ(image.CharWidth(u'A'), 14);
  EXPECT_TRUE(image.HasTag("X"));
  ASSERT_EQ(image.activeLayers.size(), 1u);
  EXPECT_NE(image.activeLayers.front().image, font->activeLayers.front().image) << "a scaled image is copied";
  // Destroying the original gives back its reference only; the copy must go on reading the defines
  // from the shared data.
  font.reset();
  EXPECT_EQ(image.fontData->refCount, 1);
  // The lookup ignores case and returns the value in descriptor form, with quotes and nested
  // brackets kept.
  EXPECT_EQ(image.GetDefine("greeting"), u"'hello'");
  EXPECT_EQ(image.GetDefine("box"), u"(1, (2, 3))");
  EXPECT_EQ(image.GetDefine("none"), u"");
}

TEST_F(ImageFontTest, AFailedLoadGivesAFontThatDrawsNothing) {
  // Layer A is created before the unknown command stops the file, yet a font whose data is not
  // initialised must neither measure nor draw.
  WriteBytes(temp / "bad.txt", "CreateLayer A; Bogus");
  ImageFont font(&host, temp / "bad.txt");
  EXPECT_FALSE(font.fontData->initialised);
  EXPECT_EQ(font.StringWidth(u"abc"), 0);
  RecordingImage image;
  Gleam::Graphics g(&image);
  // Starting from 7 proves that the call writes 0 and does not merely leave the variable alone.
  int width = 7;
  font.DrawStringWide(&g, 0, 0, u"A", Color::White, Rect(), nullptr, &width);
  EXPECT_EQ(width, 0);
  EXPECT_TRUE(image.draws.empty());
}

TEST_F(ImageFontTest, HugeSizesFromDataDoNotAllocateWithoutBound) {
  // The factor of 100,000 would turn the 64 x 32 image into one of 6,400,000 x 3,200,000 pixels.
  // No scaled image is made, but the layer stays active and still measures: 7 x 100,000 = 700,000.
  auto font = Make("LayerSetPointSize Main 1; SetDefaultPointSize 100000");
  ASSERT_EQ(font->activeLayers.size(), 1u);
  EXPECT_EQ(font->activeLayers.front().image, nullptr);
  EXPECT_EQ(font->CharWidth(u'A'), 700000);
  font->SetScale(1e300);
  // Widths stop at the largest int, and adding a second one must not wrap round to a negative
  // number.
  EXPECT_EQ(font->StringWidth(u"AA"), 2147483647);
}

// A picture font: three glyphs with coloured pixels, drawn on a dark background with a shadow
// layer, kerning, a tint and a scaled copy.
TEST_F(ImageFontTest, DrawsTheGoldenPicture) {
  // The sheet is one row of three 8 x 8 cells that hold the shapes for A, D and I.
  std::vector<uint32_t> pixels(24 * 8, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 24; ++x) {
      const int glyph = x / 8;
      const int lx = x % 8;
      bool on = glyph == 0 ? (lx == 1 || lx == 6 || y == 0 || y == 4) && lx >= 1 && lx <= 6
                : glyph == 1 ? (lx == 1 || y == 0 || y == 7 || (lx == 6 && y != 0 && y != 7)) && lx <= 6
                             : (lx == 3 || lx == 4) && y >= 1;
      // The upper four rows are opaque white and the lower four partly transparent and coloured,
      // so that blending and colour multiplication both leave a mark in the result.
      if (on) pixels[static_cast<size_t>(y * 24 + x)] = y < 4 ? 0xFFFFFFFF : 0xC0FFE0A0;
    }
  }
  host.AddImage(temp / "picture.png", MakePicture(24, 8, pixels));
  const std::string path = temp / "picture.txt";
  // The three spans give rectangles at x 0, 8 and 16. Shadow is copied before Main receives its
  // colours and so does not inherit them. Its order of -1 places it beneath Main, and its factors
  // turn it black at half alpha.
  WriteBytes(path,
             "Define Chars ('A', 'D', 'I');\n"
             "CreateLayer Main; LayerSetImage Main 'picture.png'; LayerSetAscent Main 8;\n"
             "CreateHorzSpanRectList Rects (0, 0, 0, 8) (8, 8, 8);\n"
             "LayerSetImageMap Main Chars Rects; LayerSetCharWidths Main Chars (8, 8, 5);\n"
             "LayerSetKerningPairs Main ('AD', 'DI') (-1, -2);\n"
             "CreateLayerFrom Shadow Main; LayerSetOffset Shadow (1, 1); LayerSetBaseOrder Shadow -1;\n"
             "LayerSetColorMult Shadow (0, 0, 0, 0.5);\n"
             "LayerSetColorMult Main (1, 0.8, 0.6, 1); LayerSetColorAdd Main (0, 0, 0.2, 0)");
  ImageFont font(&host, path);
  ASSERT_TRUE(font.fontData->initialised) << Gleam::WideToString(font.fontData->errorText);
  auto canvas = MakeFilled(80, 40, 0xFF203040);
  Gleam::Graphics g(canvas.get());
  g.SetFont(&font);
  g.SetColor(Color(255, 255, 255));
  // Kerning applies to AD and DI, but not to ID or DA: 8 + 7 + 3 + 8 + 8 = 34 pixels.
  g.DrawString(u"ADIDA", 2, 10);
  // The scale changes while the context still holds this font, so the second string comes out at
  // double size, 2 x (8 + 3 + 8) = 38 pixels wide.
  font.SetScale(2.0);
  g.SetColor(Color(255, 200, 100));
  g.DrawString(u"DIA", 4, 36);
  testing_support::ExpectMatchesFontGolden(*canvas, "bitmap_font.png");
}

}  // namespace
