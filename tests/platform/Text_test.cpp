/*
 * Checks conversion between narrow bytes and UTF-16, with windows-1251 as the code page when none
 * is named. Damaged text still converts, with replacement characters, while an unknown code page
 * gives no value at all. The last two tests cover helpers for bytes of uncertain encoding: one
 * turns mixed text into UTF-8, the other measures a sequence cut off at the end.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

TEST(Text, Windows1251RoundTrips) {
  // "Привет" in windows-1251, and the ruble-free punctuation of the upper half.
  const std::string narrow = "\xCF\xF0\xE8\xE2\xE5\xF2 \xAB\xE0\xBB \x96 \xB9";
  const std::u16string wide = u"Привет «а» – №";
  EXPECT_EQ(platform::to_utf16(narrow), wide);
  EXPECT_EQ(platform::from_utf16(wide), narrow);
}

TEST(Text, Utf8RoundTrips) {
  // The tree is four bytes in UTF-8 and a surrogate pair in UTF-16, so both long forms are
  // crossed.
  const std::u16string wide = u"Ёлка 🎄";
  auto narrow = platform::from_utf16(wide, platform::kCodePageUtf8);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(*narrow, "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xF0\x9F\x8E\x84");
  EXPECT_EQ(platform::to_utf16(*narrow, platform::kCodePageUtf8), wide);
}

TEST(Text, UnmappableTextIsReplacedNotRefused) {
  EXPECT_EQ(platform::from_utf16(u"a\u4E2Db"), "a?b");
  EXPECT_EQ(platform::to_utf16("a\x98z"), u"a\uFFFDz");              // a hole in windows-1251
  EXPECT_EQ(platform::to_utf16("a\xC3", platform::kCodePageUtf8), u"a\uFFFD");  // cut short
  EXPECT_EQ(platform::from_utf16(u"x\xD800y", platform::kCodePageUtf8), "x?y");  // lone surrogate
}

TEST(Text, EmptyTextAndUnknownCodePages) {
  EXPECT_EQ(platform::to_utf16(""), u"");
  EXPECT_EQ(platform::from_utf16(u""), "");
  // No value differs from the empty string above, which is a successful conversion.
  EXPECT_FALSE(platform::to_utf16("a", 42));
  EXPECT_FALSE(platform::from_utf16(u"a", 42));
}

// The choice is made sequence by sequence, not once for the whole text, so one line may mix both
// kinds.
TEST(Text, ReadableUtf8KeepsUtf8AndReadsTheRestAsWindows1251) {
  const struct {
    std::string narrow;
    std::string utf8;
  } cases[] = {
      {"plain ascii\n", "plain ascii\n"},
      {"\xF0\xE0\xE7\xEC\xE5\xF0 = 64", "\xD1\x80\xD0\xB0\xD0\xB7\xD0\xBC\xD0\xB5\xD1\x80 = 64"},  // "размер"
      {"\xD1\x80\xD0\xB0\xD0\xB7", "\xD1\x80\xD0\xB0\xD0\xB7"},                                     // already UTF-8
      {"\xD0\xB0 \xE0", "\xD0\xB0 \xD0\xB0"},       // the two kinds in one line
      {"\xA8\xD0", "\xD0\x81\xD0\xA0"},              // "ЁР": a lead byte cut short is windows-1251
      {"a\x98z", "a\xEF\xBF\xBDz"},                  // a hole in windows-1251
  };
  for (const auto& c : cases) EXPECT_EQ(platform::readable_utf8(c.narrow), c.utf8) << c.narrow;
}

TEST(Text, AnUnfinishedUtf8SequenceAtTheEndIsCounted) {
  EXPECT_EQ(platform::unfinished_utf8_tail(""), 0u);
  EXPECT_EQ(platform::unfinished_utf8_tail("abc"), 0u);
  EXPECT_EQ(platform::unfinished_utf8_tail("a\xD1\x80"), 0u);
  EXPECT_EQ(platform::unfinished_utf8_tail("a\xD1"), 1u);
  // F0 announces four bytes and three are there, so 3 are unfinished. FF can start no sequence, so
  // it counts as 0.
  EXPECT_EQ(platform::unfinished_utf8_tail("a\xF0\x9F\x8E"), 3u);
  EXPECT_EQ(platform::unfinished_utf8_tail("a\xE0\xBB"), 2u);
  EXPECT_EQ(platform::unfinished_utf8_tail("\xFF"), 0u);
}
