/*
 * Checks the font base class through two small subclasses: one adds nothing but Duplicate, the
 * other overrides StringWidth with known widths and logs the strings it is asked to measure. The
 * tests set the four metric members directly and read them back through the getters, then follow
 * character widths down to the string measuring they rest on. The last test checks that a copy
 * keeps both metrics and measuring.
 */
#include "framework/graphics/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Gleam::Font;

namespace {

// Only what every concrete font must add.
class BareFont : public Font {
 public:
  Font* Duplicate() const override { return new BareFont(*this); }
};

// Widths that tell the characters apart: 'a' is 1 wide, 'b' 2, and so on.
class MeasuringFont : public BareFont {
 public:
  int StringWidth(const std::u16string& text) override {
    measured.push_back(text);
    int width = 0;
    for (const char16_t c : text) width += c - u'a' + 1;
    return width;
  }
  Font* Duplicate() const override { return new MeasuringFont(*this); }

  std::vector<std::u16string> measured;
};

}  // namespace

TEST(Font, MetricsFollowFromTheFourMembers) {
  BareFont font;
  font.height = 20;
  font.ascent = 15;
  font.lineSpacingOffset = -2;
  font.ascentPadding = 3;
  EXPECT_EQ(font.GetAscent(), 15);
  EXPECT_EQ(font.GetAscentPadding(), 3);
  EXPECT_EQ(font.GetHeight(), 20);
  EXPECT_EQ(font.GetLineSpacingOffset(), -2);
  // Height less ascent, 20 - 15 = 5; the line spacing below is height plus offset, 20 - 2 = 18.
  EXPECT_EQ(font.GetDescent(), 5);
  EXPECT_EQ(font.GetLineSpacing(), 18);
}

TEST(Font, WithoutItsOwnMeasuringEverythingIsZeroWide) {
  BareFont font;
  EXPECT_EQ(font.StringWidth(u"Hello"), 0);
  EXPECT_EQ(font.CharWidth(u'W'), 0);
  EXPECT_EQ(font.CharWidthKerned(u'W', u'A'), 0);
}

TEST(Font, CharacterWidthsMeasureOneCharacterStrings) {
  MeasuringFont font;
  EXPECT_EQ(font.CharWidth(u'c'), 3);
  EXPECT_EQ(font.CharWidthKerned(u'd', u'z'), 4);
  EXPECT_EQ(font.CharWidthKerned(u'd', 0), 4);
  // The second character, u'z' or 0, is not measured.
  EXPECT_EQ(font.measured, (std::vector<std::u16string>{u"c", u"d", u"d"}));
}

TEST(Font, DuplicateCopiesTheMetrics) {
  MeasuringFont font;
  font.ascent = 7;
  font.ascentPadding = 1;
  font.height = 9;
  font.lineSpacingOffset = 4;
  // Duplicate returns a raw pointer that the caller owns.
  const std::unique_ptr<Font> copy(font.Duplicate());
  EXPECT_EQ(copy->GetAscent(), 7);
  EXPECT_EQ(copy->GetAscentPadding(), 1);
  EXPECT_EQ(copy->GetHeight(), 9);
  EXPECT_EQ(copy->GetLineSpacingOffset(), 4);
  EXPECT_EQ(copy->StringWidth(u"ab"), 3);
}
