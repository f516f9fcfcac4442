#include "src/varok/gleam/TextGrid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/varok/gleam/BasicSpot.h"
#include "src/varok/gleam/Control.h"
#include "support/ScreenTestApp.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

using varok::gleam::Control;
using varok::gleam::TextGrid;
using varok::math::Point2;
using varok::math::Rect2;

namespace {

// Each test writes its own skin file: documents are cached by file name for the whole run.
class TextGridTest : public ::testing::Test {
 protected:
  std::string Skin(const std::string& table) {
    const std::string file = temp / ("skin" + std::to_string(++files) + ".xml");
    std::ofstream(file) << "<menu><page>" << table << "</page></menu>";
    return file;
  }
  std::unique_ptr<Control> Sized(int w, int h) {
    auto c = std::make_unique<Control>();
    c->set_dimensions({w, h});
    return c;
  }

  testing_support::TestAppAccess app;
  testing_support::TempFolder temp;
  int files = 0;
};

TEST_F(TextGridTest, OnlyAPositionOfTwoNumbersMovesTheTable) {
  struct Case {
    const char* attribute;
    Point2<int> first_cell;
  };
  for (const Case& c : {Case{"", {0, 0}}, Case{" position=\"5 7\"", {5, 7}}, Case{" position=\"5\"", {0, 0}},
                        Case{" position=\"5 7 9\"", {0, 0}}}) {
    TextGrid grid(Skin(std::string("<t") + c.attribute + "><r><c cn=\"a\"/></r></t>"), "menu/page/t");
    auto content = Sized(10, 4);
    grid.attach_control(content.get(), "a");
    grid.layout();
    EXPECT_EQ(content->position(), c.first_cell) << c.attribute;
    EXPECT_EQ(grid.extent(), (Point2<int>{c.first_cell.x + 11, c.first_cell.y + 5})) << c.attribute;
  }
}

TEST_F(TextGridTest, CellsTakeTheRowStyleAndTheirOwnOverIt) {
  TextGrid grid(Skin(R"(<t><r align="right" padding_left="3" padding="2">
      <c align="bottom"/><c align="center" padding_top="9"/><c align="left"/><c align="middle"/></r></t>)"),
                "menu/page/t");
  struct Case {
    int column, halign, valign, pad_left, pad_top;
  };
  for (const Case& c : {Case{0, 2, 2, 2, 2}, Case{1, 1, 1, 2, 9}, Case{2, 0, 0, 2, 2}, Case{3, 2, 0, 2, 2}}) {
    const TextGrid::CellStyle s = grid.style(0, c.column);
    EXPECT_EQ(s.halign, c.halign) << c.column;
    EXPECT_EQ(s.valign, c.valign) << c.column;
    EXPECT_EQ(s.pad_left, c.pad_left) << c.column;
    EXPECT_EQ(s.pad_top, c.pad_top) << c.column;
  }
}

// A padding is a size within the screen's range: past either end, or no number, it is held at the
// nearer end (no number: none), so that a row's summed widths cannot overflow.
TEST_F(TextGridTest, PaddingsAreHeldWithinTheScreensRange) {
  struct Case {
    const char* text;
    int padding;
  };
  for (const Case& c : {Case{"4096", 4096}, Case{"0", 0}, Case{"4097", 4096}, Case{"-5", 0}, Case{"2e9", 4096},
                        Case{"99999999999", 4096}, Case{"-99999999999", 0}, Case{"nan", 0}, Case{"7", 7}}) {
    SCOPED_TRACE(c.text);
    TextGrid grid(Skin(std::string(R"(<t><r padding=")") + c.text + R"("><c cn="a" padding_left=")" + c.text +
                       R"("/><c cn="b"/></r></t>)"),
                  "menu/page/t");
    const TextGrid::CellStyle a = grid.style(0, 0), b = grid.style(0, 1);
    EXPECT_EQ(a.pad_left, c.padding);
    EXPECT_EQ(b.pad_top, c.padding);
    EXPECT_EQ(b.pad_right, c.padding);
    auto first = Sized(10, 4), second = Sized(10, 4);
    grid.attach_control(first.get(), "a");
    grid.attach_control(second.get(), "b");
    grid.layout();
    // The widths add up without overflow: both contents and the paddings between them.
    EXPECT_GE(grid.extent().x, 20 + 3 * c.padding);
  }
}

TEST_F(TextGridTest, ContentsArePlacedByAlignmentAndRowsAndColumnsFitThem) {
  // Two rows of two columns; the empty third column and third row take no room.
  TextGrid grid(Skin(R"(<t><r><c cn="a" padding="2"/><c cn="b" align="center"/><c cn="e1"/></r>
                          <r><c cn="c" align="right"/><c cn="d" align="bottom"/><c cn="e2"/></r>
                          <r><c cn="e3"/><c cn="e4"/><c cn="e5"/></r></t>)"),
                "menu/page/t");
  auto a = Sized(10, 6), b = Sized(4, 4), c = Sized(6, 3), d = Sized(20, 5);
  grid.attach_control(a.get(), "a");
  grid.attach_control(b.get(), "b");
  grid.attach_control(c.get(), "c");
  grid.attach_control(d.get(), "d");
  grid.attach_control(Sized(1, 1).get(), "nowhere");
  grid.layout();
  // Column 0 is 14 wide (10 + padding), column 1 20; row 0 is 10 high, row 1 5.
  EXPECT_EQ(a->position(), (Point2<int>{2, 2}));
  EXPECT_EQ(b->position(), (Point2<int>{22, 3}));
  EXPECT_EQ(c->position(), (Point2<int>{8, 10}));
  EXPECT_EQ(d->position(), (Point2<int>{14, 10}));
  EXPECT_EQ(grid.cell_rect("e5"), (Rect2<int>{34, 15, 34, 15}));
  EXPECT_EQ(grid.cell_rect("nowhere"), (Rect2<int>{}));
  EXPECT_EQ(grid.extent(), (Point2<int>{35, 16}));
}

TEST_F(TextGridTest, WideContentWidensEachColumnOfItsSpanByItsShareRoundedUp) {
  TextGrid grid(Skin(R"(<t><r><c cn="a"/><c cn="a"/><c cn="x"/></r>
                          <r><c cn="b"/><c cn="c"/><c cn="d"/></r></t>)"),
                "menu/page/t");
  auto a = Sized(31, 2), b = Sized(10, 2), c = Sized(10, 2), d = Sized(30, 2);
  grid.attach_control(a.get(), "a");
  grid.attach_control(b.get(), "b");
  grid.attach_control(c.get(), "c");
  grid.attach_control(d.get(), "d");
  grid.layout();
  // 11 more than the two columns: 6 each.
  EXPECT_EQ(grid.cell_rect("a"), (Rect2<int>{0, 0, 32, 2}));
  EXPECT_EQ(grid.cell_rect("c"), (Rect2<int>{16, 2, 32, 4}));
  // The column behind it lost 12 of its 30 to the span; its own content takes them back.
  EXPECT_EQ(grid.cell_rect("x"), (Rect2<int>{32, 0, 62, 2}));
}

TEST_F(TextGridTest, ColumnsBehindAWidenedSpanKeepTheirWidth) {
  // The first row is laid out before the span of the second widens: "d" and "e" keep their room
  // and the two-column span behind it gets no column of negative width.
  TextGrid grid(Skin(R"(<t><r><c cn="b"/><c cn="c"/><c cn="d"/><c cn="e"/></r>
                          <r><c cn="a"/><c cn="a"/><c cn="x"/><c cn="x"/></r></t>)"),
                "menu/page/t");
  auto a = Sized(60, 2), b = Sized(10, 2), c = Sized(10, 2), d = Sized(5, 2), e = Sized(5, 2);
  for (auto [control, name] : {std::pair{a.get(), "a"}, {b.get(), "b"}, {c.get(), "c"}, {d.get(), "d"},
                               {e.get(), "e"}})
    grid.attach_control(control, name);
  grid.layout();
  EXPECT_EQ(grid.cell_rect("a"), (Rect2<int>{0, 2, 60, 4}));
  EXPECT_EQ(grid.cell_rect("d"), (Rect2<int>{60, 0, 65, 2}));
  EXPECT_EQ(grid.cell_rect("e"), (Rect2<int>{65, 0, 70, 2}));
  EXPECT_EQ(grid.cell_rect("x"), (Rect2<int>{60, 2, 70, 4}));
  EXPECT_EQ(e->position(), (Point2<int>{65, 0}));
}

TEST_F(TextGridTest, ShortRowsAreCompletedAndAGridWithoutContentsStillLaysOut) {
  {
    TextGrid grid(Skin(R"(<t><r><c cn="a"/><c cn="b"/><c cn="c"/></r><r><c cn="d"/></r><r/></t>)"), "menu/page/t");
    EXPECT_EQ(grid.row_count(), 3);
    EXPECT_EQ(grid.cell_rect("b"), (Rect2<int>{}));
  }
  auto late = Sized(4, 4);
  {
    TextGrid grid(Skin(R"(<t><r><c padding="3"/><c cn="late" align="right"/></r></t>)"), "menu/page/t");
    grid.attach_control(late.get(), "late");
  }
  EXPECT_EQ(late->position(), (Point2<int>{6, 0})) << "laid out when the grid went";
  varok::gleam::BasicSpot spot;
  spot.set_dimensions({8, 2});
  auto replaced = Sized(50, 50);
  {
    TextGrid grid(Skin(R"(<t><r><c cn="a" padding="1"/><c cn="b" align="center"/></r><r><c/><c cn="b"/></r></t>)"),
                  "menu/page/t");
    grid.attach_control(replaced.get(), "a");
    grid.attach_spot(&spot, "a");
    grid.attach_spot(&spot, "none");
  }
  EXPECT_EQ(spot.position(), (Point2<int>{1, 1})) << "the spot took the control's place";
  EXPECT_EQ(replaced->position(), (Point2<int>{0, 0}));
  TextGrid missing(Skin("<t/>"), "menu/page/none");
  EXPECT_EQ(missing.row_count(), 0);
}

// A place is two integers, each kept to the screen's range with a report naming the file and the
// key; a part that is no integer makes the text no place, also reported.
TEST(TextGridParseTest, APositionIsTwoIntegersEachKeptToThePlaceRange) {
  testing_support::TempFolder folder;
  const std::string log = folder / "log.txt";
  varok::test::DefaultSinkRedirect redirect(log);
  struct Case {
    const char* text;
    std::optional<Point2<int>> place;
    const char* reported;  // the part named in the report; null: none
  };
  const Case cases[] = {
      {"5 7", Point2<int>{5, 7}, nullptr},
      {" 1\t-2 ", Point2<int>{1, -2}, nullptr},
      {"-4096 4096", Point2<int>{-4096, 4096}, nullptr},
      {"-4097 0", Point2<int>{-4096, 0}, "-4097"},
      {"0 4097", Point2<int>{0, 4096}, "4097"},
      {"1e9 5", Point2<int>{4096, 5}, "1e9"},
      {"3 -99999999999999999999", Point2<int>{3, -4096}, "-99999999999999999999"},
      {"nan 0", std::nullopt, "nan"},
      {"0 inf", Point2<int>{0, 4096}, "inf"},
      {"3x 4", std::nullopt, "3x"},
      {"5", std::nullopt, nullptr},
      {"5 7 9", std::nullopt, nullptr},
      {"", std::nullopt, nullptr},
  };
  int file = 0;
  for (const Case& c : cases) {
    const std::string name = "skin" + std::to_string(++file) + ".xml";
    EXPECT_EQ(TextGrid::parse_position(c.text, name, "menu/t/@position"), c.place) << c.text;
    const std::string text = varok::test::read_text(log);
    const std::string report = "menu/t/@position in " + name + ": \"" + (c.reported ? c.reported : "");
    EXPECT_EQ(text.find(report) != std::string::npos, c.reported != nullptr) << c.text << "\n" << text;
  }
}

}  // namespace
