/*
 * These tests fix how a SysFont picks its face file, measures text and draws. Measuring works on a
 * new font at once, while the first draw converts it into an image font whose glyphs lie on one
 * picture, the sheet. Several tests therefore draw before they look at converted or
 * convertedImage. Equal fonts share a sheet through shared ownership, also across threads, but
 * each keeps its own image font. Test hosts stand in for the application and the graphics side,
 * and drawn pictures are compared pixel by pixel.
 */
#include "framework/media/SysFont.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "support/FontGolden.h"
#include "support/FontTestHost.h"
#include "support/GraphicsTestHost.h"
#include "support/Pictures.h"

namespace {

using Gleam::Color;
using Gleam::SysFont;
using testing_support::FontTestHost;
using testing_support::MakeFilled;
using testing_support::PixelsOf;

// Courier New and Lucida Console give the monospaced file and the other names here, the empty one
// included, give the sans file. The lower-case "courier new" shows that letter case does not
// matter.
TEST(SysFontTest, RequestedFacesMapToTheDejaVuFaces) {
  struct Case {
    const char* face;
    bool bold;
    bool italic;
    const char* file;
  };
  const Case cases[] = {
      {"Arial", false, false, "DejaVuSans.ttf"},
      {"Arial Unicode MS", false, false, "DejaVuSans.ttf"},
      {"Tahoma", true, false, "DejaVuSans-Bold.ttf"},
      {"Times New Roman", false, true, "DejaVuSans-Oblique.ttf"},
      {"Courier New", false, false, "DejaVuSansMono.ttf"},
      {"courier new", true, true, "DejaVuSansMono-BoldOblique.ttf"},
      {"Lucida Console", true, false, "DejaVuSansMono-Bold.ttf"},
      {"", false, false, "DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    const std::string file = SysFont::FaceFile(c.face, c.bold, c.italic);
    // An empty path means that no face file was found. The assertion ends the test there, so a
    // missing package gives one clear message instead of a list of wrong names.
    ASSERT_FALSE(file.empty()) << "the DejaVu faces are installed (fonts-dejavu-core)";
    // Only the part after the last slash counts, as the folder differs between systems. Without a
    // slash, npos + 1 wraps to 0 and the whole string is compared.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.face;
  }
}

// A point is 1/72 inch, so the height is points * dpi / 72 rounded to the nearest pixel: 10 * 96 /
// 72 = 13.3 gives 13, and 8 * 96 / 72 = 10.7 gives 11.
TEST(SysFontTest, PixelHeightsFollowTheResolution) {
  EXPECT_EQ(SysFont::PixelHeight(12, 96), 16);
  EXPECT_EQ(SysFont::PixelHeight(10, 96), 13);
  EXPECT_EQ(SysFont::PixelHeight(8, 96), 11);
  EXPECT_EQ(SysFont::PixelHeight(9, 120), 15);
}

TEST(SysFontTest, MetricsComeFromTheFaceAt96DotsPerInch) {
  FontTestHost host;
  // DejaVu Sans: ascender 1901 and descender 483 units of 2048, at 16 pixels.
  SysFont font("Arial", 12, false, false, false);
  // 1901 * 16 / 2048 = 14.9 rounds to 15 and 483 * 16 / 2048 = 3.8 rounds to 4; the height is
  // their sum, 19.
  EXPECT_EQ(font.GetAscent(), 15);
  EXPECT_EQ(font.GetHeight(), 19);
  EXPECT_EQ(font.GetDescent(), 4);
  EXPECT_EQ(font.GetAscentPadding(), 0);
  EXPECT_EQ(font.GetLineSpacingOffset(), 0);
  // The constructor used above takes no host, so the font has to find the living one itself. The
  // host must be made before the font.
  EXPECT_EQ(font.app, &host);
  SysFont bigger(&host, "Arial", 24, 0, false, false, false);
  EXPECT_GT(bigger.GetHeight(), font.GetHeight() * 3 / 2);
}

TEST(SysFontTest, WidthsAreSumsOfAdvancesWithoutKerning) {
  FontTestHost host;
  SysFont font(&host, "Arial", 10, 0, false, false, false);
  EXPECT_EQ(font.StringWidth(u""), 0);
  EXPECT_GT(font.CharWidth(u'W'), font.CharWidth(u'i'));
  // A and V are a pair that kerning would pull together, so an equal sum shows that none is
  // applied.
  EXPECT_EQ(font.StringWidth(u"AV"), font.CharWidth(u'A') + font.CharWidth(u'V'));
  EXPECT_EQ(font.CharWidthKerned(u'V', u'A'), font.CharWidth(u'V'));
  // The width of a text with several lines is that of its widest line, and the line break
  // characters add nothing to it.
  EXPECT_EQ(font.StringWidth(u"ab\ncdef\r\ngh"), font.StringWidth(u"cdef"));
  EXPECT_GT(font.StringWidth(u"\u041c\u0438\u0440"), 0);
  SysFont bold(&host, "Arial", 10, 0, true, false, false);
  EXPECT_GT(bold.StringWidth(u"Hello"), font.StringWidth(u"Hello"));
  SysFont mono(&host, "Courier New", 10, 0, false, false, false);
  EXPECT_EQ(mono.CharWidth(u'i'), mono.CharWidth(u'W'));
}

TEST(SysFontTest, TheFirstDrawConvertsTheFontIntoAnImageFont) {
  FontTestHost host;
  SysFont font(&host, "Tahoma", 8, 0, false, false, false);
  EXPECT_EQ(font.converted, nullptr);
  auto canvas = MakeFilled(60, 20, 0xFF000000);
  Gleam::Graphics g(canvas.get());
  font.DrawString(&g, 2, font.GetAscent(), u"FPS: 60", Color(255, 255, 255), g.clipRect);
  ASSERT_NE(font.converted, nullptr);
  EXPECT_EQ(font.converted->GetAscent(), font.GetAscent());
  EXPECT_EQ(font.converted->GetHeight(), font.GetHeight());
  EXPECT_EQ(font.converted->StringWidth(u"FPS: 60"), font.StringWidth(u"FPS: 60"));
  // A cell is two W widths wide and two font heights high, which leaves room around a glyph for
  // ink that reaches beyond its advance.
  const int cell = 2 * font.CharWidth(u'W');
  EXPECT_EQ(font.convertedImage->Width(), 514 * cell);
  EXPECT_EQ(font.convertedImage->Height(), 2 * font.GetHeight());
  const Gleam::FontLayer& layer = font.converted->fontData->layers.front();
  // Each character's rectangle is its cell cut to the ink, the offset moved along with it.
  for (char16_t c : {u'A', u'g', u'\u0410', u' '}) {
    const Gleam::CharData& data = *layer.Find(c);
    // The cells stand in one row. Characters below 256 start with the space in cell 1, so 'A' (65)
    // is in cell 34; the Cyrillic block follows from cell 225, so U+0410 is in cell 241.
    const int cellX = (c < 256 ? c - 31 : 225 + (c - 0x400)) * cell;
    EXPECT_GE(data.imageX, cellX) << static_cast<int>(c);
    EXPECT_LE(data.imageX + data.imageWidth, cellX + cell) << static_cast<int>(c);
    // The pen starts a quarter of a cell from the left edge. If the ink begins 3 pixels right of
    // the pen, imageX is cellX + cell / 4 + 3 and offsetX is 3, so the difference stays cell / 4
    // however much was cut off.
    EXPECT_EQ(data.imageX - cellX - data.offsetX, cell / 4) << static_cast<int>(c);
    EXPECT_EQ(data.imageY - data.offsetY, font.GetHeight() / 2) << static_cast<int>(c);
  }
  EXPECT_EQ(layer.Find(u' ')->imageWidth, 0) << "a space has no ink";
  EXPECT_LT(layer.Find(u'A')->imageHeight, font.GetHeight() + 1);
  int lit = 0;
  // The canvas is opaque black and the text white, so the lowest colour byte is enough to tell
  // text from background.
  for (uint32_t pixel : PixelsOf(*canvas)) lit += (pixel & 0xFF) > 0x80 ? 1 : 0;
  EXPECT_GT(lit, 20) << "the text shows";

  std::unique_ptr<Gleam::Font> copy(font.Duplicate());
  auto& twin = static_cast<SysFont&>(*copy);
  // A duplicate takes over the measures but not the image font; it makes its own at its first draw
  // below.
  EXPECT_EQ(twin.converted, nullptr);
  EXPECT_EQ(twin.GetHeight(), font.GetHeight());
  EXPECT_EQ(twin.StringWidth(u"FPS"), font.StringWidth(u"FPS"));
  auto again = MakeFilled(60, 20, 0xFF000000);
  Gleam::Graphics g2(again.get());
  twin.DrawString(&g2, 2, twin.GetAscent(), u"FPS: 60", Color(255, 255, 255), g2.clipRect);
  EXPECT_EQ(PixelsOf(*again), PixelsOf(*canvas));
}

// Equal system fonts of one graphics host draw from one sheet; each keeps its own image font.
TEST(SysFontTest, EqualFontsShareTheirSheetButNotTheirImageFont) {
  FontTestHost host;
  testing_support::GraphicsTestHost graphics;
  // Each call draws on a fresh canvas at the same place, so two results are equal only when the
  // glyphs are. Drawing also makes the font convert itself.
  auto draw = [](SysFont& font) {
    auto canvas = MakeFilled(90, 24, 0xFF000000);
    Gleam::Graphics g(canvas.get());
    font.DrawString(&g, 2, 16, u"Share \u0416", Color(255, 255, 255), g.clipRect);
    return PixelsOf(*canvas);
  };
  auto first = std::make_unique<SysFont>(&host, "Arial", 10, 0, false, false, false);
  const auto picture = draw(*first);
  // Tahoma and Arial lead to the same face file, so these fonts are equal although they were
  // requested by different names.
  auto equal = std::make_unique<SysFont>(&host, "Tahoma", 10, 0, false, false, false);
  EXPECT_EQ(draw(*equal), picture);
  EXPECT_EQ(equal->convertedImage, first->convertedImage);
  EXPECT_NE(equal->converted, first->converted);
  // A plain pointer does not keep the sheet alive. After the last font is gone it serves only as a
  // key for the lookup in the host.
  Gleam::MemoryImage* sheet = first->convertedImage.get();
  EXPECT_EQ(graphics.images.count(sheet), 1u);

  std::unique_ptr<Gleam::Font> copy(first->Duplicate());
  auto& twin = static_cast<SysFont&>(*copy);
  EXPECT_EQ(draw(twin), picture);
  EXPECT_EQ(twin.convertedImage.get(), sheet);

  // Scaling one font's image font makes a copy of the glyphs; the sheet and the others stay.
  first->converted->SetScale(2.0);
  EXPECT_NE(draw(*first), picture);
  EXPECT_EQ(draw(*equal), picture);

  struct Case {
    const char* face;
    int points;
    bool bold;
    bool underline;
  };
  // Each case differs from the first font in one property: size, weight, underline or face. Each
  // such difference must lead to another sheet.
  for (const Case& c : {Case{"Arial", 11, false, false}, Case{"Arial", 10, true, false},
                        Case{"Arial", 10, false, true}, Case{"Courier New", 10, false, false}}) {
    SysFont other(&host, c.face, c.points, 0, c.bold, false, c.underline);
    draw(other);
    EXPECT_NE(other.convertedImage.get(), sheet) << c.face << " " << c.points;
  }
  {
    // Another host's images are its own.
    testing_support::GraphicsTestHost otherGraphics;
    SysFont other(&host, "Arial", 10, 0, false, false, false);
    EXPECT_EQ(draw(other), picture);
    EXPECT_NE(other.convertedImage.get(), sheet);
    EXPECT_EQ(otherGraphics.images.count(other.convertedImage.get()), 1u);
  }

  // The sheet lives while a font holds it and leaves its host with the last one.
  first.reset();
  equal.reset();
  EXPECT_EQ(graphics.images.count(sheet), 1u);
  // The duplicate is the last owner, so the sheet must survive the two resets above and go with
  // this one.
  copy.reset();
  EXPECT_EQ(graphics.images.count(sheet), 0u);
}

TEST(SysFontTest, FontsConvertedOnSeveralThreadsShareOneSheet) {
  FontTestHost host;
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<SysFont>> fonts;
  for (int i = 0; i < 2 * kThreads; ++i) fonts.push_back(std::make_unique<SysFont>(&host, "Arial", 9, 0, false, false, false));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&fonts, t] {
      auto canvas = MakeFilled(40, 16, 0xFF000000);
      Gleam::Graphics g(canvas.get());
      // Thread t takes the fonts t and t + 4, so no font is used by two threads; only the making
      // of the shared sheet is contested.
      for (int i = t; i < static_cast<int>(fonts.size()); i += kThreads)
        fonts[static_cast<size_t>(i)]->DrawString(&g, 1, 12, u"abc", Color(255, 255, 255), g.clipRect);
    });
  }
  // The fonts' fields may be read only after all threads have been joined.
  for (std::thread& thread : threads) thread.join();
  for (const auto& font : fonts) EXPECT_EQ(font->convertedImage, fonts[0]->convertedImage);
}

TEST(SysFontTest, ACharacterOutsideTheRenderedSetShowsItsLowByteInBlockZero) {
  FontTestHost host;
  SysFont font(&host, "Arial", 10, 0, false, false, false);
  auto drawn = [&font](const std::u16string& text) {
    auto canvas = MakeFilled(20, 20, 0xFF000000);
    Gleam::Graphics g(canvas.get());
    font.DrawString(&g, 2, 14, text, Color(255, 255, 255), g.clipRect);
    return PixelsOf(*canvas);
  };
  // U+0531 has the low byte 0x31, which is the digit 1. The next check shows that different digits
  // do give different pictures, so this equality is not just two blank canvases.
  EXPECT_EQ(drawn(u"\u0531"), drawn(u"1"));
  EXPECT_NE(drawn(u"2"), drawn(u"1"));
}

TEST(SysFontTest, AMissingFaceFolderGivesAnEmptyFontThatDrawsNothing) {
  FontTestHost host;
  // The variable is set only while the font is constructed. The font stays empty after it is
  // removed, so the folder matters at construction and not at the first draw.
  setenv("VAROK_FONT_DIR", "/nonexistent-font-folder", 1);
  SysFont font(&host, "Arial", 10, 0, false, false, false);
  unsetenv("VAROK_FONT_DIR");
  EXPECT_EQ(font.GetHeight(), 0);
  EXPECT_EQ(font.StringWidth(u"abc"), 0);
  auto canvas = MakeFilled(10, 10, 0xFF000000);
  Gleam::Graphics g(canvas.get());
  font.DrawString(&g, 0, 5, u"abc", Color(255, 255, 255), g.clipRect);
  for (uint32_t pixel : PixelsOf(*canvas)) EXPECT_EQ(pixel, 0xFF000000u);
}

// System text in several faces, sizes and colours, Cyrillic included, one line underlined and
// one drawn through the converted font scaled up.
TEST(SysFontTest, DrawsTheGoldenPicture) {
  FontTestHost host;
  auto canvas = MakeFilled(220, 110, 0xFF102030);
  Gleam::Graphics g(canvas.get());
  SysFont small(&host, "Arial Unicode MS", 10, 0, false, false, false);
  SysFont bold(&host, "Tahoma", 12, 0, true, false, false);
  SysFont mono(&host, "Courier New", 9, 0, false, true, true);
  g.SetColor(Color(255, 255, 255));
  g.SetFont(&small);
  g.DrawString(u"AVAWAY Hello, \u041c\u0438\u0440!", 4, 14);
  g.SetColor(Color(255, 200, 40));
  g.SetFont(&bold);
  g.DrawString(u"Bold text 0123", 4, 34);
  g.SetColor(Color(120, 255, 160, 160));
  g.SetFont(&mono);
  g.DrawString(u"mono_{x}", 4, 52);
  // The image font exists only because this font has already drawn a line above; before that draw,
  // converted would be null.
  small.converted->SetScale(2.0);
  g.SetColor(Color(200, 160, 255));
  g.SetFont(&small);
  g.DrawString(u"Big\u0416", 4, 96);
  testing_support::ExpectMatchesFontGolden(*canvas, "system_font.png");
}

}  // namespace
