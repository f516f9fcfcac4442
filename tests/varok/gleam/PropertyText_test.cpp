/*
 * Checks the conversion between property text and numbers, points, sizes and colours, in both
 * directions. The number reader takes a whole text or refuses it, and the typed readers build on
 * the same form but add their own rules: how many numbers are needed, which are ignored, and the
 * range each is held to. Tables pair texts with results, where nullopt means refused. The last
 * test writes values and reads them back.
 */
#include "src/varok/gleam/PropertyText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using varok::gleam::parse_property_numbers;

namespace {

struct NumbersCase {
  const char* name;
  const char* text;
  std::optional<std::vector<int>> numbers;
};

class PropertyNumbers : public testing::TestWithParam<NumbersCase> {};

// Between two numbers stands exactly one separator, with blanks allowed around it. Blanks alone do
// not separate, and neither does a sign: "10-20" is refused. Other characters do, so "1.5;2" reads
// as 1, 5, 2, while "20px" fails because no number follows the p. Numbers must fit a 32-bit int.
const NumbersCase kNumbersCases[] = {
    {"Semicolon", "10;20", std::vector<int>{10, 20}},
    {"WrittenForm", "10; 20", std::vector<int>{10, 20}},
    {"BlanksAroundTheSeparator", "  10 ;\t20  ", std::vector<int>{10, 20}},
    {"AnySeparator", "10,20x30", std::vector<int>{10, 20, 30}},
    {"Signs", "-5;+7;-0", std::vector<int>{-5, 7, 0}},
    {"OneNumber", "42", std::vector<int>{42}},
    {"Extremes", "-2147483648;2147483647", std::vector<int>{-2147483648, 2147483647}},
    {"BlankSeparatedIsMalformed", "10 20", std::nullopt},
    {"BlankThenSignIsMalformed", "10 -20", std::nullopt},
    {"SignAsSeparatorIsMalformed", "10-20", std::nullopt},
    {"DoubleSeparator", "10;;20", std::nullopt},
    {"TrailingSeparator", "10;20;", std::nullopt},
    {"TrailingText", "10;20px", std::nullopt},
    {"Empty", "", std::nullopt},
    {"OnlyBlanks", "   ", std::nullopt},
    {"Words", "left;top", std::nullopt},
    {"LoneSign", "-;5", std::nullopt},
    {"TooLarge", "2147483648;0", std::nullopt},
    {"TooSmall", "-2147483649;0", std::nullopt},
    {"AnyOtherCharacterSeparates", "1.5;2", std::vector<int>{1, 5, 2}},
};

TEST_P(PropertyNumbers, ReadTheWholeTextOrNothing) {
  const NumbersCase& c = GetParam();
  EXPECT_EQ(parse_property_numbers(c.text), c.numbers) << '"' << c.text << '"';
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, PropertyNumbers, testing::ValuesIn(kNumbersCases),
                         [](const testing::TestParamInfo<NumbersCase>& param) { return std::string(param.param.name); });

}  // namespace

TEST(PropertyText, KindsTakeTheirNumbersAndNeedEnoughOfThem) {
  using varok::gleam::parse_color_property;
  using varok::gleam::parse_dimensions_property;
  using varok::gleam::parse_point_property;
  EXPECT_EQ(parse_point_property("10;20"), (varok::math::Point2<int>{10, 20}));
  EXPECT_EQ(parse_point_property(" 10 ; 20 "), (varok::math::Point2<int>{10, 20}));
  EXPECT_EQ(parse_point_property("1;2;3"), (varok::math::Point2<int>{1, 2})) << "further numbers are not looked at";
  EXPECT_EQ(parse_point_property("10"), std::nullopt);
  EXPECT_EQ(parse_point_property("10 20"), std::nullopt);
  EXPECT_EQ(parse_dimensions_property("200; 40"), (varok::math::Dimensions2{200, 40}));
  EXPECT_EQ(parse_dimensions_property(""), std::nullopt);

  // A missing fourth number means full opacity, and a fifth is ignored.
  EXPECT_EQ(parse_color_property("255;128;0"), Gleam::Color(255, 128, 0, 255));
  EXPECT_EQ(parse_color_property("1;2;3;4;5"), Gleam::Color(1, 2, 3, 4));
  // Two kinds of bad text give different answers: readable but too few numbers yield a colour,
  // while unreadable text yields nullopt, as in the next line.
  EXPECT_EQ(parse_color_property("1;2"), Gleam::Color(0, 0, 0, 255)) << "too few numbers read as opaque black";
  EXPECT_EQ(parse_color_property("255 128 0"), std::nullopt);
}

// The store holds a skin's text as written: a place or a size from it keeps to the ends the skin's
// own readers hold it to (a control placed at 2^31 overflowed the hit test of every mouse move).
TEST(PropertyText, PlacesAndSizesKeepToTheSkinsEnds) {
  using varok::gleam::parse_dimensions_property;
  using varok::gleam::parse_point_property;
  // Positions are held to -4096 to 4096, so both extremes of an int land on an end and the text is
  // not refused.
  EXPECT_EQ(parse_point_property("2147483647; -2147483648"), (varok::math::Point2<int>{4096, -4096}));
  EXPECT_EQ(parse_point_property("-4096; 4096"), (varok::math::Point2<int>{-4096, 4096}));
  // Sizes have 0 as their lower end: -5 becomes 0.
  EXPECT_EQ(parse_dimensions_property("2147483647; -5"), (varok::math::Dimensions2{4096, 0}));
  EXPECT_EQ(parse_dimensions_property("4096; 0"), (varok::math::Dimensions2{4096, 0}));
}

// Each channel is kept to a byte; a number that does not fit an int is no colour at all.
TEST(PropertyText, ColourChannelsAreKeptToAByte) {
  using varok::gleam::parse_color_property;
  struct Case {
    const char* text;
    std::optional<Gleam::Color> colour;
  };
  // Numbers that fit an int are held to 0 to 255: -1 becomes 0 and 256 becomes 255. A number too
  // large for an int is not held but refuses the whole text.
  const Case cases[] = {
      {"0;255;0;255", Gleam::Color(0, 255, 0, 255)},
      {"-1;256;128;-7", Gleam::Color(0, 255, 128, 0)},
      {"2147483647;-2147483648;300", Gleam::Color(255, 0, 255, 255)},
      {"1;2;3;1000", Gleam::Color(1, 2, 3, 255)},
      {"99999999999;0;0", std::nullopt},
      {"nan;0;0", std::nullopt},
      {"inf;0;0", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_color_property(c.text), c.colour) << c.text;
}

TEST(PropertyText, WrittenFormsReadBack) {
  using namespace varok::gleam;
  EXPECT_EQ(format_point_property({10, 20}), "10; 20");
  EXPECT_EQ(format_offset_property({-3, 0}), "-3; 0");
  EXPECT_EQ(format_dimensions_property({200, 40}), "200; 40");
  EXPECT_EQ(format_color_property(Gleam::Color(255, 128, 0, 64)), "255; 128; 0; 64");
  // Includes the ends of the allowed range; a point beyond them would not read back equal.
  for (varok::math::Point2<int> p : {varok::math::Point2<int>{0, 0}, {-4096, 4096}, {-1, 1}}) {
    EXPECT_EQ(parse_point_property(format_point_property(p)), p);
    EXPECT_EQ(parse_offset_property(format_offset_property(p)), p);
  }
  EXPECT_EQ(parse_color_property(format_color_property(Gleam::Color(1, 2, 3, 4))), Gleam::Color(1, 2, 3, 4));
}
