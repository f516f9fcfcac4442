/*
 * Checks how text is broken into lines, measured, aligned and drawn. A spot is given a font, a
 * size and a text, and the tests read the lines, the extent and the layout count back from it.
 * Drawing is judged by what the test font records: the strings, their places, colours and clip.
 * The last test also paints and reads pixels. Spots take the font's address, so the font is
 * declared before them.
 */
#include "src/varok/gleam/TextSpot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"
#include "support/SpotTestFont.h"

using testing_support::SpotTestFont;
using varok::gleam::StringSpot;
using varok::gleam::TextSpot;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

struct Laid {
  std::u16string text;
  Point2<int> offset;
  bool operator==(const Laid&) const = default;
};

// Lets a failed comparison print a line as text@x,y. Cutting each char16_t to a char keeps the
// ASCII texts used here intact.
std::ostream& operator<<(std::ostream& out, const Laid& line) {
  return out << std::string(line.text.begin(), line.text.end()) << "@" << line.offset.x << "," << line.offset.y;
}

std::vector<Laid> lines_of(TextSpot& spot) {
  std::vector<Laid> lines;
  for (int i = 0; i < spot.line_count(); ++i) lines.push_back({spot.line_text(i), spot.line_offset(i)});
  return lines;
}

// Every character is 10 pixels wide.
TEST(TextSpotTest, LayoutBreaksAtLineBreaksAndByTheWidth) {
  struct Case {
    const char16_t* text;
    int width;
    bool word_break;
    Point2<int> line_offset;
    std::vector<Laid> lines;
  };
  // At 35 a line holds three characters, since a fourth needs 40; at 45 "ab cd" needs 50 and
  // wraps. A backslash followed by n breaks the line like the real character, and one followed by
  // t becomes four spaces. With the offset (10, 5), x moves the first line and the line after a
  // line break, y just the latter, and "gh", there through wrapping, gets neither.
  const Case cases[] = {
      {u"abcdefgh", 35, true, {}, {{u"abc", {}}, {u"def", {}}, {u"gh", {}}}},  // split to fit
      {u"abcdefgh", 35, false, {}, {{u"abcdefgh", {}}}},                       // longer than the spot
      {u"ab cd ef", 45, true, {}, {{u"ab", {}}, {u"cd", {}}, {u"ef", {}}}},    // the space at a wrap goes
      {u"ab  cd", 45, true, {}, {{u"ab ", {}}, {u"cd", {}}}},                  // only that one
      {u"ab\\n", 100, true, {}, {{u"ab", {}}}},                                // no empty last line
      {u"a\n\nb", 100, true, {}, {{u"a", {}}, {u"", {}}, {u"b", {}}}},
      {u"ab\ncdef gh", 60, true, {10, 5}, {{u"ab", {10, 0}}, {u"cdef", {10, 5}}, {u"gh", {0, 0}}}},
      {u"x\\ny", 100, true, {}, {{u"x", {}}, {u"y", {}}}},
      {u"a\\tb &quot;c&quot;", 200, true, {}, {{u"a    b \"c\"", {}}}},
  };
  SpotTestFont font;
  for (const Case& c : cases) {
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({c.width, 100});
    spot.set_word_break(c.word_break);
    spot.set_line_offset(c.line_offset.x, c.line_offset.y);
    spot.set_text(c.text);
    EXPECT_EQ(lines_of(spot), c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
}

TEST(TextSpotTest, ExtentAndWhatLaysOutAgain) {
  SpotTestFont font;
  TextSpot spot;
  EXPECT_EQ(spot.text_extent(), (Dimensions2{})) << "no font";
  EXPECT_EQ(spot.line_text(3), u"");
  spot.set_font(&font);
  spot.set_dimensions({45, 100});
  spot.set_text(u"ab cd ef");
  // Lines are 14 apart and the last goes without 2 of that, so three make 40; the widest has two
  // characters, 20.
  EXPECT_EQ(spot.text_extent(), (Dimensions2{20, 3 * 14 - 2}));
  // Read after the extent, so that the first layout is already in the count.
  const int layouts = spot.layout_count();
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  for (int i = 0; i < 5; ++i) spot.draw(g);
  spot.set_text(u"ab cd ef");
  spot.set_dimensions({45, 100});
  spot.set_align(1);
  spot.draw(g);
  EXPECT_EQ(spot.layout_count(), layouts) << "text, font and size unchanged";
  // Shrinks the spot from 45 x 100 to 20 x 40. Two characters still fit in 20, so the three lines
  // stay.
  spot.fit_to_text();
  EXPECT_EQ(spot.dimensions(), (Dimensions2{20, 40}));
  EXPECT_EQ(lines_of(spot).size(), 3u);
  EXPECT_EQ(spot.layout_count(), layouts + 1) << "laid out again at the new width";
}

TEST(TextSpotTest, DrawsTheShownCharactersThenTheFadedOnes) {
  struct Case {
    int shown;
    int fading;
    std::vector<std::u16string> strings;
  };
  // The line break is not counted, so showing 7 reaches the end of "ab". Fading stops with the
  // text: after 6 shown, a fading count of 9 leaves just "b".
  const Case cases[] = {
      {3, 2, {u"hel", u"lo"}},
      {0, 0, {}},
      {7, 0, {u"hello", u"ab"}},
      {6, 9, {u"hello", u"a", u"b"}},
  };
  SpotTestFont font;
  font.kerning[{u'l', u'l'}] = 2;
  for (const Case& c : cases) {
    font.drawn.clear();
    TextSpot spot;
    spot.set_font(&font);
    spot.set_rect({5, 6, 105, 106});
    spot.set_color(Gleam::Color(10, 20, 30, 200));
    spot.set_text(u"hello\nab");
    spot.set_shown_count(c.shown);
    spot.set_fading(c.fading, 0.5f);
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    Gleam::Graphics g(&target);
    g.Translate(3, 4);
    spot.draw(g);
    std::vector<std::u16string> strings;
    for (const SpotTestFont::Drawn& d : font.drawn) strings.push_back(d.text);
    EXPECT_EQ(strings, c.strings) << c.shown << "+" << c.fading;
  }
  // "hel" at the spot, the faded "lo" after it less the kerning of "ll".
  font.drawn.clear();
  TextSpot spot;
  spot.set_font(&font);
  spot.set_rect({5, 6, 105, 106});
  spot.set_color(Gleam::Color(10, 20, 30, 200));
  spot.set_text(u"hello");
  spot.set_shown_count(3);
  spot.set_fading(2, 0.5f);
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  g.Translate(3, 4);
  spot.draw(g);
  ASSERT_EQ(font.drawn.size(), 2u);
  EXPECT_EQ(font.drawn[0].x, 5);
  EXPECT_EQ(font.drawn[0].y, 6 + 8);
  EXPECT_EQ(font.drawn[0].colour, Gleam::Color(10, 20, 30, 200));
  // The clip carries the translation, 5 + 3 and 6 + 4, whereas the recorded x and y do not.
  EXPECT_EQ(font.drawn[0].clip, Gleam::Rect(8, 10, 101, 101));
  // The kerning holds across the change of colour: 5 + 30 - 2 = 33. The alpha of the faded part is
  // 200 * 0.5 = 100.
  EXPECT_EQ(font.drawn[1].x, 5 + 30 - 2);
  EXPECT_EQ(font.drawn[1].colour, Gleam::Color(10, 20, 30, 100));
}

TEST(TextSpotTest, LinesAndTheBlockAreAligned) {
  struct Case {
    // align places a line in the spot's width: "ab" is 20 wide, so 1 gives (100 - 20) / 2 = 40 and
    // 2 gives 80. With align 0, hor places the block of 40 instead, at 30 or 60; the row {1, 2, 0}
    // shows align winning over hor. ver moves the block, 26 high, down by 37 or 74.
    int align, hor, ver;
    int first_x, first_y;
  };
  // Lines "ab" and "abcd" (extent 40 x 26) in a spot 100 x 100 at (0, 0).
  const Case cases[] = {
      {0, 0, 0, 0, 8}, {1, 0, 0, 40, 8}, {2, 0, 0, 80, 8}, {0, 1, 0, 30, 8},
      {0, 2, 0, 60, 8}, {1, 2, 0, 40, 8}, {0, 0, 1, 0, 8 + 37}, {0, 0, 2, 0, 8 + 74},
  };
  SpotTestFont font;
  for (const Case& c : cases) {
    font.drawn.clear();
    TextSpot spot;
    spot.set_font(&font);
    spot.set_dimensions({100, 100});
    spot.set_text(u"ab\nabcd");
    spot.set_align(c.align);
    spot.set_rect_alignment_hor(c.hor);
    spot.set_rect_alignment_ver(c.ver);
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    Gleam::Graphics g(&target);
    spot.draw(g);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, c.first_x) << c.align << c.hor << c.ver;
    EXPECT_EQ(font.drawn[0].y, c.first_y) << c.align << c.hor << c.ver;
    EXPECT_EQ(font.drawn[1].y, c.first_y + 14);
  }
}

TEST(TextSpotTest, TheTextChangedCallbackRunsForANewText) {
  TextSpot spot;
  int calls = 0;
  spot.set_on_text_changed([&calls] { ++calls; });
  spot.set_text(u"a");
  spot.set_text(u"a");
  spot.set_text(u"a\\n");  // an escape is applied again each time
  spot.set_text(u"a\\n");
  // One call for the first "a", none for its repeat, and one for each of the two escaped texts.
  EXPECT_EQ(calls, 3);
}

TEST(StringSpotTest, RendersOnceAndDrawsOnlyTheSpotsWidth) {
  SpotTestFont font;
  font.paint = true;
  StringSpot spot;
  spot.set_font(&font);
  spot.set_text(u"abc");
  spot.set_color(Gleam::Color(255, 0, 0, 255));
  // Three characters take 30, and the picture has 10 more on either side, which is why the text is
  // drawn at x 10 below.
  EXPECT_EQ(spot.text_size(), (Dimensions2{50, 12}));
  spot.set_rect({0, 0, 25, 12});
  Gleam::MemoryImage target;
  target.CreateBlank(60, 12);
  target.ClearAll();
  Gleam::Graphics g(&target);
  spot.draw(g);
  spot.draw(g);
  ASSERT_EQ(font.drawn.size(), 1u) << "rendered once";
  EXPECT_EQ(font.drawn[0].x, 10);
  EXPECT_EQ(font.drawn[0].y, 8);
  const std::vector<uint32_t> pixels = testing_support::PixelsOf(target);
  // The text covers x 10 to 39 of the rendered picture, so columns 24 and 25 of row 6 would both
  // be painted if the spot's width of 25 did not cut between them.
  EXPECT_NE(pixels[static_cast<size_t>(6 * 60 + 24)], 0u) << "inside the spot";
  EXPECT_EQ(pixels[static_cast<size_t>(6 * 60 + 25)], 0u) << "cut at the spot's width";
  spot.set_color(Gleam::Color(0, 255, 0, 255));
  spot.draw(g);
  EXPECT_EQ(font.drawn.size(), 2u) << "a new colour renders again";
}

}  // namespace
