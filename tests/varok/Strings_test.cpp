/*
 * Checks interned text handles, conversion between narrow and UTF-16 text, number formatting and
 * fixed-capacity paths. Interned handles are compared through their character pointers, since
 * equal text has to give the same address whatever buffer it came from. The conversion tests tell
 * a refusal, which returns -1 and keeps the target, from an empty source, which returns 0 and
 * clears it. The path tests look at both the return value and the remaining text, because an
 * operation that does not fit must leave the old text whole.
 */
#include "src/varok/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace varok {
namespace {

TEST(StrDup, SameTextFromDifferentBuffersGivesOnePointer) {
  std::string a = "level/room_12";
  std::vector<char> b(a.begin(), a.end());
  StrDup x(a);
  // The vector holds the 13 characters without a terminator, so this constructor has to go by the
  // length alone.
  StrDup y(b.data(), b.size());
  EXPECT_EQ(x.c_str(), y.c_str());
  EXPECT_TRUE(x == y);
  EXPECT_NE(x.c_str(), a.c_str());
  EXPECT_STREQ(x.c_str(), "level/room_12");
  EXPECT_FALSE(StrDup("level/room_13") == x);
}

TEST(StrDup, DefaultIsTheInternedEmptyText) {
  StrDup empty;
  EXPECT_EQ(empty.c_str(), StrDup("", 0).c_str());
  EXPECT_EQ(empty.c_str(), StrDup(std::string()).c_str());
  // The cast selects the pointer overload; a null pointer counts as empty text.
  EXPECT_EQ(empty.c_str(), StrDup(static_cast<const char*>(nullptr)).c_str());
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(StrDup("x").empty());
}

TEST(StrDup, PointerAndLengthInternOnlyThePrefix) {
  const char text[] = "campaign_unterminated";
  StrDup prefix(text, 8);
  EXPECT_EQ(prefix.c_str(), StrDup(std::string("campaign")).c_str());
  EXPECT_STREQ(prefix.c_str(), "campaign");  // terminated although the source was not cut
  EXPECT_NE(prefix.c_str(), StrDup(text).c_str());
}

TEST(StrDup, CopiesShareThePointer) {
  StrDup a("shared_key");
  StrDup b = a;
  StrDup c;
  c = b;
  EXPECT_EQ(c.c_str(), a.c_str());
}

TEST(StrDup, SequenceFollowsTheOrderOfFirstInterning) {
  // These texts must not be interned by another test: if the second were known earlier, it would
  // have the lower number and the comparison would fail.
  StrDup first("sequence test: first of its kind");
  StrDup second("sequence test: second of its kind");
  EXPECT_LT(first.sequence(), second.sequence());
  EXPECT_EQ(StrDup("sequence test: first of its kind").sequence(), first.sequence());
  EXPECT_TRUE(StrDupSequenceLess()(first, second));
  EXPECT_FALSE(StrDupSequenceLess()(second, first));
}

// Screens load their data on a worker thread while the main thread interns too.
TEST(StrDup, InterningFromSeveralThreadsGivesOnePointerPerText) {
  constexpr int thread_count = 6;
  constexpr int text_count = 2003;  // prime: every stride below walks all texts
  // Sized before the threads start, and each thread writes only to its own row, so the table needs
  // no lock.
  std::vector<std::vector<const char*>> seen(thread_count,
                                             std::vector<const char*>(text_count));
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([t, &seen] {
      // Each thread walks the texts in its own order, so that first insertions collide.
      for (int k = 0; k < text_count; ++k) {
        // Thread 1 visits 97, 100, 103 and so on; thread 5 starts at 485 and steps by 11. The
        // strides 1 to 11 share no factor with 2003, so each thread reaches every index once and
        // leaves no null slot in its row.
        int i = (k * (2 * t + 1) + t * 97) % text_count;
        std::string text = "threaded/" + std::to_string(i);
        // The handle dies at the end of this statement, yet the pointer is compared and read after
        // the join, so interned text has to outlive its handles.
        seen[t][i] = StrDup(text).c_str();
      }
    });
  for (auto& thread : threads) thread.join();

  std::vector<const char*> distinct;
  for (int i = 0; i < text_count; ++i) {
    for (int t = 1; t < thread_count; ++t) ASSERT_EQ(seen[t][i], seen[0][i]) << i;
    ASSERT_EQ(std::string(seen[0][i]), "threaded/" + std::to_string(i));
    distinct.push_back(seen[0][i]);
  }
  // std::unique compares neighbours only, so equal pointers must be sorted together first. Getting
  // the end back means that no two texts share a pointer.
  std::sort(distinct.begin(), distinct.end());
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
}

struct CodePageCase {
  const char* narrow;  // windows-1251 bytes
  std::u16string wide;
};

TEST(TextConversion, AnsiRoundTrips) {
  // The calls below name no code page, so these bytes also pin the default one. In the fourth row
  // the space ends the escape, which would otherwise take the 5 as another hex digit.
  const CodePageCase cases[] = {
      {"abc", u"abc"},
      {"\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041F\u0440\u0438\u0432\u0435\u0442"},  // "Привет"
      {"\xA8\xB8", u"\u0401\u0451"},                                          // Ё ё
      {"\xB9 5", u"\u2116 5"},                                                // №
      {"line\r\nend", u"line\r\nend"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_wide(c.narrow), c.wide) << c.narrow;
    EXPECT_EQ(to_narrow(c.wide), c.narrow) << c.narrow;
  }
}

TEST(TextConversion, Utf8TargetForTheXmlWriter) {
  const std::u16string wide = u"\u041F\u0440\u0438\u0432\u0435\u0442 \u65E5";
  std::string target = "stale";
  // Six Cyrillic letters take two bytes each, the space one and the last character three, so n is
  // 16. The way back counts UTF-16 units, hence 8. Neither count includes a terminator.
  int n = to_narrow_buffer(wide.data(), wide.size(), target, utf8_code_page);
  EXPECT_EQ(target, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5");
  EXPECT_EQ(n, static_cast<int>(target.size()));

  std::u16string back;
  EXPECT_EQ(to_wide_buffer(target.data(), target.size(), back, utf8_code_page), 8);
  EXPECT_EQ(back, wide);
}

TEST(TextConversion, CountLimitsTheSource) {
  std::u16string target;
  EXPECT_EQ(to_wide_buffer("abcdef", 3, target), 3);
  EXPECT_EQ(target, u"abc");
}

TEST(TextConversion, CharacterWithoutAnsiFormBecomesQuestionMark) {
  EXPECT_EQ(to_narrow(u"a\u65E5b"), "a?b");
}

TEST(TextConversion, RefusedConversionLeavesTargetUntouched) {
  constexpr unsigned unknown_code_page = 4242;
  std::string narrow = "keep";
  EXPECT_EQ(to_narrow_buffer(u"abc", 3, narrow, unknown_code_page), -1);
  EXPECT_EQ(narrow, "keep");
  std::u16string wide = u"keep";
  EXPECT_EQ(to_wide_buffer("abc", 3, wide, unknown_code_page), -1);
  EXPECT_EQ(wide, u"keep");
  // A null source with a nonzero count is refused like an unknown code page, not taken as empty
  // text.
  EXPECT_EQ(to_wide_buffer(nullptr, 3, wide), -1);
  EXPECT_EQ(wide, u"keep");
}

TEST(TextConversion, EmptySourceGivesEmptyText) {
  EXPECT_EQ(to_wide(""), u"");
  EXPECT_EQ(to_narrow(u""), "");
  std::string narrow = "stale";
  EXPECT_EQ(to_narrow_buffer(u"", 0, narrow), 0);
  EXPECT_EQ(narrow, "");
  std::u16string wide = u"stale";
  EXPECT_EQ(to_wide_buffer("", 0, wide), 0);
  EXPECT_EQ(wide, u"");
}

TEST(ToString, Int) {
  // The literal 2147483648 does not fit an int, so the smallest value is written as a subtraction.
  // It has no positive counterpart either, so a conversion that simply negates the int would
  // overflow on it.
  const std::pair<int, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-42, "-42"}, {1234567, "1234567"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(to_string(value), text);
}

TEST(ToString, FloatAsPercentG) {
  // %g keeps six significant digits, so a third ends after 0.333333. It changes to exponent form
  // from 1e6 up and below 1e-4, which is why 123456 stays plain while 1e7 and 1e-5 do not.
  const std::pair<float, const char*> cases[] = {
      {0.5f, "0.5"},      {100.0f, "100"},     {-2.25f, "-2.25"},  {1.0f / 3.0f, "0.333333"},
      {1e7f, "1e+07"},    {123456.0f, "123456"}, {1e-5f, "1e-05"}, {0.0f, "0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(to_string<float>(value), text) << text;
}

TEST(ToString, StrDupGivesItsCharacters) {
  EXPECT_EQ(to_string(StrDup("hotspot_7")), "hotspot_7");
  EXPECT_EQ(to_string(StrDup()), "");
}

struct Base36Case {
  uint32_t number;
  bool pad;
  const char* text;
};

TEST(FixedPath, AppendBase36) {
  // Padding fills up to six digits with leading zeros, and six is also the limit without padding.
  // A seven-digit number loses its last digit, so such a number cannot be recovered from the text.
  const Base36Case cases[] = {
      {0, true, "000000"},      {0, false, "0"},          {35, false, "z"},
      {36, false, "10"},        {36, true, "000010"},     {11, false, "b"},
      {37, false, "11"},        {2176782335u, false, "zzzzzz"},  // 36^6 - 1
      {2176782336u, false, "100000"},                            // 36^6: first six digits
      {2176782336u, true, "100000"},
      {4294967295u, false, "1z141z"},                            // "1z141z3"
  };
  for (const auto& c : cases) {
    FixedPath path(StringRange("x_"));
    ASSERT_TRUE(path.append_base36(c.number, c.pad));
    EXPECT_EQ(path.view(), std::string("x_") + c.text) << c.number;
  }
}

struct FindLastCase {
  const char* path;
  ptrdiff_t start;
  ptrdiff_t index;
};

TEST(FixedPath, FindLastOfSeparators) {
  // The start is an exclusive upper bound: in "a/b/c" a start of 3 skips the separator at 3 and
  // finds the one at 1, while 4 finds 3. A start of -1 or one past the end searches the whole
  // text, and -1 as a result means not found.
  const FindLastCase cases[] = {
      {"a/b\\c", -1, 3}, {"abc", -1, -1}, {"a/b/c", 3, 1}, {"a/b/c", 4, 3},
      {"a/b/c", 100, 3}, {"/abc", 0, -1}, {"/abc", 1, 0}, {"", -1, -1},
  };
  for (const auto& c : cases) {
    FixedPath path(StringRange(c.path));
    EXPECT_EQ(path.find_last_of(StringRange("\\/"), c.start), c.index)
        << c.path << " from " << c.start;
  }
}

TEST(FixedPath, RunLongerThanTheCapacityIsRefused) {
  FixedPath path(StringRange("keep"));
  std::string longest(FixedPath::max_length, 'a');
  std::string too_long(FixedPath::max_length + 1, 'a');
  EXPECT_FALSE(path.assign(StringRange(too_long)));
  EXPECT_EQ(path.view(), "keep");
  // The four characters of "keep" plus max_length - 3 more are one too many, so nothing is
  // appended, not even the part that would fit.
  EXPECT_FALSE(path.append(StringRange(std::string(FixedPath::max_length - 3, 'b'))));
  EXPECT_EQ(path.view(), "keep");

  ASSERT_TRUE(path.assign(StringRange(longest)));
  EXPECT_EQ(std::strlen(path.c_str()), FixedPath::max_length);
  EXPECT_FALSE(path.append('x'));
  EXPECT_FALSE(path.append_base36(1, false));
  // The end lies before the beginning; such a range is refused.
  EXPECT_FALSE(path.assign_range(longest.data() + 2, longest.data()));
}

TEST(FixedPath, AssignSetsTheLastSlotToZeroAndAppendPathAddsNoSeparator) {
  FixedPath folder(StringRange("data"));
  FixedPath name(StringRange("gui.xml"));
  // Index max_length is the slot after the last character of a full path, so a zero there
  // terminates even a path that uses the whole capacity.
  EXPECT_EQ(folder[FixedPath::max_length], 0);
  folder.append_path(name);
  EXPECT_EQ(folder.view(), "datagui.xml");
  EXPECT_STREQ(folder.c_str(), "datagui.xml");
  folder.truncate(4);
  EXPECT_EQ(folder.str(), "data");
}

TEST(FixedPath, NullTextGivesAnEmptyRange) {
  StringRange range(static_cast<const char*>(nullptr));
  EXPECT_TRUE(range.empty());
  FixedPath path(range);
  EXPECT_TRUE(path.empty());
}

TEST(FixedWidePath, ResizeFillsNewSlots) {
  FixedWidePath path;
  ASSERT_TRUE(path.assign(u"ab"));
  // Growing from 2 to 5 keeps "ab", fills slots 2 to 4 and puts the terminator at 5. Shrinking
  // cuts the text, and a size past the capacity changes nothing.
  ASSERT_TRUE(path.resize(5, u'x'));
  EXPECT_EQ(path.view(), u"abxxx");
  EXPECT_EQ(path.c_str()[5], 0);
  ASSERT_TRUE(path.resize(1));
  EXPECT_EQ(path.view(), u"a");
  EXPECT_FALSE(path.resize(FixedWidePath::max_length + 1));
  EXPECT_EQ(path.view(), u"a");
}

}  // namespace
}  // namespace varok
