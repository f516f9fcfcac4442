/*
 * Checks how numbers from text and binary data are brought into a range. Text is parsed first,
 * then the number is judged against its two ends, and Outside selects whether a number beyond them
 * is clamped or raised as a ValueError. Absent text quietly gives the fallback, while unreadable
 * text gives it only in clamp mode and is an error in refuse mode. The same rule is followed for
 * single values, pairs, lists and fields of a stream, where a bad field also fails the stream.
 */
#include "src/varok/Bounded.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok {
namespace {

// One text and the number expected from it; nullopt stands for text that is no number at all, as
// opposed to one that is too large.
struct IntCase {
  const char* text;
  std::optional<int64_t> parsed;  // as int32
};

TEST(BoundedParse, IntegersAreReadAsIntegers) {
  // Fractions and exponents are accepted and cut toward zero, so 12.9 gives 12 and 1e3 gives 1000.
  // Blanks around the number are skipped, but anything else left over rejects the whole text:
  // 12abc is not read as 12.
  const IntCase cases[] = {
      {"16777217", 16777217},   // a float would give 16777216
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MAX},   // beyond the type: its end, which a range then refuses or clamps
      {"-99999999999999999999", INT32_MIN},
      {"  42\t", 42},
      {"+7", 7},
      {"12.9", 12},  // toward zero
      {"-12.9", -12},
      {"1e3", 1000},
      {"1e300", INT32_MAX},
      {"", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
      {"nan", std::nullopt},
      {"+-3", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int32_t> v = parse_number<int32_t>(c.text);
    // An ASSERT, so that a mismatch stops here and *c.parsed below is never taken from an empty
    // optional.
    ASSERT_EQ(v.has_value(), c.parsed.has_value());
    if (v) {
      EXPECT_EQ(*v, *c.parsed);
    }
  }
}

TEST(BoundedParse, FloatsKeepTheirSpecialValuesForTheRangeToJudge) {
  EXPECT_FLOAT_EQ(*parse_number<float>("0.25"), 0.25f);
  EXPECT_TRUE(std::isnan(*parse_number<float>("nan")));
  // 1e39 lies past the largest float, about 3.4e38, and becomes infinity rather than a parse
  // failure. A range can then clamp it to its high end, which it could not do with a missing
  // value.
  EXPECT_EQ(*parse_number<float>("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(*parse_number<float>("-1e400"), -std::numeric_limits<float>::infinity());
  // Too small for a float is still a number: it becomes zero, not nullopt.
  EXPECT_EQ(*parse_number<float>("1e-400"), 0.0f);
  EXPECT_FALSE(parse_number<float>("1,5").has_value());
  EXPECT_FALSE(parse_number<double>("").has_value());
}

// One text judged twice: clamped is the result in clamp mode, refused tells whether refuse mode
// throws for it.
struct RangeCase {
  std::optional<std::string> text;
  float clamped;
  bool refused;
};

TEST(BoundedValue, BothEndsAndTheirNeighboursAreJudged) {
  constexpr Range<float> speed{0.5f, 100.0f};
  const RangeCase cases[] = {
      {std::nullopt, 10.0f, false},  // absent: the fallback
      {"0.5", 0.5f, false},
      {"100", 100.0f, false},
      {"0.4999", 0.5f, true},  // the neighbour of the named end
      {"0", 0.5f, true},
      {"-3", 0.5f, true},
      {"100.01", 100.0f, true},
      {"1e30", 100.0f, true},
      {"inf", 100.0f, true},
      {"nan", 0.5f, true},
      {"fast", 10.0f, true},  // no number: the fallback
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    // The view points into the case's own string, which outlives both calls. Absent stays nullopt
    // and is not turned into empty text, because the two are treated differently.
    const std::optional<std::string_view> text =
        c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
    // Clamp mode gives a usable value for every row: 0.4999 becomes 0.5, inf becomes 100, and NaN,
    // which compares with neither end, goes to the low one.
    EXPECT_FLOAT_EQ(bounded_value<float>(text, 10.0f, speed, Outside::clamp, {"skin.xml", "coins/@speed"}),
                    c.clamped);
    if (c.refused) {
      EXPECT_THROW(bounded_value<float>(text, 10.0f, speed, Outside::refuse, {"skin.xml", "coins/@speed"}),
                   ValueError);
    } else {
      EXPECT_NO_THROW(bounded_value<float>(text, 10.0f, speed, Outside::refuse, {"skin.xml", "coins/@speed"}));
    }
  }
}

TEST(BoundedValue, NegativeTextForAnUnsignedValueIsBelowNotMissing) {
  constexpr Range<uint32_t> count{1, 64};
  // Converted straight to unsigned, -5 would wrap to 4294967291 and clamp to 64. The sign has to
  // be seen first, so that the result is the low end, 1.
  EXPECT_EQ(bounded_value<uint32_t>(std::string_view("-5"), 10u, count, Outside::clamp, {"a.xml", "k"}), 1u);
  EXPECT_EQ(bounded_value<uint32_t>(std::string_view("-5.5"), 10u, count, Outside::clamp, {"a.xml", "k"}), 1u);
  // 4294967296 is one more than a uint32_t holds. Wrapped it would be 0 and clamp to 1; it has to
  // count as too large and give 64.
  EXPECT_EQ(bounded_value<uint32_t>(std::string_view("4294967296"), 10u, count, Outside::clamp, {"a.xml", "k"}), 64u);
  try {
    bounded_value<uint32_t>(std::string_view("-5"), 10u, count, Outside::refuse, {"a.xml", "board/@count"});
    FAIL() << "no error";
  } catch (const ValueError& e) {
    // The error quotes the text as written, not the number made of it, so that it can be searched
    // for in the file.
    EXPECT_EQ(std::string(e.what()), "A value outside [1, 64]: board/@count = \"-5\" in a.xml");
    EXPECT_EQ(e.key(), "board/@count");
    EXPECT_EQ(e.file(), "a.xml");
  }
}

TEST(BoundedValue, NumbersFromBinaryDataAreJudgedAlike) {
  constexpr Range<float> place = bounds::place_f;
  // Without text there is no fallback to pass: NaN goes to the low end here too, and refuse mode
  // returns only numbers that lie inside.
  EXPECT_EQ(bounded_value(std::nanf(""), place, Outside::clamp, {"save", "pos"}), place.low);
  EXPECT_EQ(bounded_value(3e9f, place, Outside::clamp, {"save", "pos"}), place.high);
  EXPECT_THROW(bounded_value(3e9f, place, Outside::refuse, {"save", "pos"}), ValueError);
  EXPECT_EQ(bounded_value(12.0f, place, Outside::refuse, {"save", "pos"}), 12.0f);
}

// Each number of a pair has its own two ends; both ends, their neighbours past them and texts
// that are no pair, read as clamped values and as refusals.
TEST(BoundedPair, EachNumberIsJudgedAgainstItsOwnEnds) {
  // The two ranges differ in both ends, so judging a number against its neighbour's range would
  // show: -10 is fine across but would become 0 down.
  constexpr Range<float> across{-10.0f, 10.0f};
  constexpr Range<float> down{0.0f, 100.0f};
  const struct {
    std::optional<std::string> text;
    Pair<float> clamped;
    bool refused;
  } cases[] = {
      {std::nullopt, {1, 2}, false},  // absent: the fallback
      {"-10; 0", {-10, 0}, false},
      {"10;100", {10, 100}, false},
      {" 10 , 100 ", {10, 100}, false},
      {"-10.01; -0.01", {-10, 0}, true},
      {"10.01; 100.01", {10, 100}, true},
      {"3; 1e30", {3, 100}, true},  // one number out, the other kept
      {"-1e39; inf", {-10, 100}, true},
      {"nan; nan", {-10, 0}, true},  // NaN to the low end
      {"5", {1, 2}, true},          // no pair: the fallback whole
      {"5; 6; 7", {1, 2}, true},
      {"380 60", {1, 2}, true},  // blanks alone do not separate
      {"5; x", {1, 2}, true},
      {"", {1, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    const std::optional<std::string_view> text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
    const ValueSource source{"skin.xml", "menu/a/@shift"};
    // A number out of range is replaced alone, so "3; 1e30" gives 3 and 100. A text that is no
    // pair gives the whole fallback, never one number of each.
    EXPECT_EQ(bounded_pair<float>(text, {1, 2}, across, down, Outside::clamp, source), c.clamped);
    if (c.refused)
      EXPECT_THROW(bounded_pair<float>(text, {1, 2}, across, down, Outside::refuse, source), ValueError);
    else
      EXPECT_NO_THROW(bounded_pair<float>(text, {1, 2}, across, down, Outside::refuse, source));
  }
}

TEST(BoundedPair, IntegerPairsKeepEveryDigitAndClampPastTheType) {
  constexpr Range<int> wide{INT32_MIN, INT32_MAX};
  const ValueSource source{"skin.xml", "menu/a/@position"};
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so a detour through float
  // would show up as 16777216.
  EXPECT_EQ(bounded_pair<int>("16777217; -16777217", {0, 0}, wide, wide, Outside::clamp, source),
            (Pair<int>{16777217, -16777217}));
  // Two steps in a row: 3000000000 first stops at INT32_MAX and then at the 4096 of the place
  // range; -3e9 stops at INT32_MIN and then at the 0 of the size range.
  EXPECT_EQ(bounded_pair<int>("3000000000; -3e9", {0, 0}, bounds::place, bounds::size, Outside::clamp, source),
            (Pair<int>{4096, 0}));
  EXPECT_EQ(bounded_pair<int>("4096; 4096", {0, 0}, bounds::place, bounds::size, Outside::clamp, source),
            (Pair<int>{4096, 4096}));
  EXPECT_EQ(bounded_pair<int>("nan; 3", {7, 8}, bounds::place, bounds::size, Outside::clamp, source),
            (Pair<int>{7, 8}))
      << "NaN is no integer: the text is no pair";
  // A fallback outside its range is kept to it as well.
  EXPECT_EQ(bounded_pair<int>(std::nullopt, {-9000, -1}, bounds::place, bounds::size, Outside::clamp, source),
            (Pair<int>{-4096, 0}));
}

// The array arrives filled with defaults and only the numbers taken are written over it. With
// three numbers the fourth channel keeps its 255, a fifth number is dropped, and with fewer than
// three or an unreadable one nothing is written and the count is 0.
TEST(BoundedValues, ColoursTakeThreeOrMoreNumbersAndKeepTheFirstFour) {
  constexpr Range<int> byte{0, 255};
  const Range<int> ranges[4] = {byte, byte, byte, byte};
  const ValueSource source{"skin.xml", "menu/a/@color"};
  const struct {
    const char* text;
    size_t taken;
    int channels[4];
  } cases[] = {
      {"1; 2; 3", 3, {1, 2, 3, 255}},      {"1; 2; 3; 4", 4, {1, 2, 3, 4}}, {"1; 2; 3; 4; 5", 4, {1, 2, 3, 4}},
      {"256; -1; 255; 0", 4, {255, 0, 255, 0}}, {"1; 2", 0, {0, 0, 0, 255}},   {"1; 2; x", 0, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Filled afresh for every case, since the channels that are not taken must show these defaults
    // and not the previous case's numbers.
    int channels[4] = {0, 0, 0, 255};
    EXPECT_EQ(bounded_values<int>(c.text, channels, ranges, 3, SIZE_MAX, Outside::clamp, source), c.taken);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(channels[i], c.channels[i]) << i;
  }
}

TEST(BoundedStream, AFieldOutsideItsRangeFailsTheStreamAsDamage) {
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    // Written as unsigned and read back signed: the bits of 0xFFFFFFFF are -1, which lies below
    // the range of 0 to 100.
    out.write_u32(0xFFFFFFFFu);
    out.write_f32(std::nanf(""));
    out.write_u32(7);
  }
  io::IStream in(&buffer);
  // With the exception mask empty the damage shows in the stream's state, and the clamped value
  // can still be looked at.
  in.set_exceptions(0);
  EXPECT_EQ(in.read_i32_in({0, 100}, "fouls left"), 0);  // -1 read, clamped
  EXPECT_FALSE(in.ok());
  // The stream has already failed by now, yet the caller still gets a number inside the range and
  // not NaN.
  EXPECT_EQ(in.read_f32_in({0.0f, 1.0f}, "alpha"), 0.0f);
}

TEST(BoundedStream, FieldsInsideTheirRangeReadAsThemselves) {
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    out.write_u32(100);
    out.write_f32(0.5f);
  }
  io::IStream in(&buffer);
  // 100 is the range's upper end itself: the ends belong to the range, so the stream must stay
  // good.
  EXPECT_EQ(in.read_u32_in({0, 100}, "count"), 100u);
  EXPECT_EQ(in.read_f32_in({0.0f, 1.0f}, "alpha"), 0.5f);
  EXPECT_TRUE(in.ok());
}

}  // namespace
}  // namespace varok
