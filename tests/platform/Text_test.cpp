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
  EXPECT_FALSE(platform::to_utf16("a", 42));
  EXPECT_FALSE(platform::from_utf16(u"a", 42));
}
