/*
 * Checks a scrolling list that shows its rows through a few edit fields. The fields stay in their
 * slots while the rows move past them, so field_of() gives null for a row outside the view. Text
 * typed into a field goes to the commit callback, whose answer decides whether the row takes it.
 * The helpers build lettered rows and imitate typing followed by Return.
 */
#include "src/varok/gleam/gui/EditRowList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "SkinnedControls.h"

namespace {

using varok::gleam::EditRowList;

// 200 x 100 with rows of 25: four rows fit.
const char* const kRowsSkin = R"(<dev><rows position="10;20" dimensions="200;100" row_height="25" label_width="60"
  tag_width="30"><scrollbar dimensions="16;100"/><mark color="250;0;0"/></rows>
  <bad position="0;0" dimensions="50;10" row_height="-5" label_width="900"><scrollbar dimensions="16;10"/></bad></dev>)";

class EditRowListTest : public ::testing::Test {
 protected:
  static std::vector<EditRowList::Row> Rows(int count) {
    std::vector<EditRowList::Row> rows;
    for (int i = 0; i < count; ++i) {
      const std::u16string n(1, static_cast<char16_t>(u'a' + i));
      // Row 0 is the heading, and the letter follows the index: row 1 reads "text b", row 4 "text
      // e".
      rows.push_back({u"label " + n, u"text " + n, u"tag", i == 0, false, {}});
    }
    return rows;
  }
  // Types the text into the row's field and presses Return.
  static void Type(EditRowList& list, int row, const std::u16string& text) {
    varok::gleam::EditBox* field = list.field_of(row);
    // A fatal assertion leaves only this helper, not the test that called it; it keeps the null
    // field from being used below.
    ASSERT_NE(field, nullptr) << row;
    field->set_text(text);
    field->KeyDown(0x0D);
  }

  testing_support::SkinnedControls skin{kRowsSkin, {}, {"dev/rows/font", "dev/bad/font"}};
  Gleam::Widget host;
};

TEST_F(EditRowListTest, FieldsShowTheRowsFromTheFirstScrolledToAndHeadingsHaveNone) {
  EditRowList list(host, "dev/rows");
  EXPECT_EQ(list.GetRect(), Gleam::Rect(10, 20, 200, 100));
  ASSERT_EQ(list.rows_shown(), 4);
  list.set_rows(Rows(10));
  EXPECT_EQ(list.field_of(0), nullptr) << "a heading";
  ASSERT_NE(list.field_of(1), nullptr);
  EXPECT_EQ(list.field_of(1)->text(), u"text b");
  EXPECT_EQ(list.field_of(4), nullptr) << "below the view";
  struct Case {
    int wanted, first;
  };
  // With ten rows and four slots the first row can be at most 10 - 4 = 6, so 9 is brought down to
  // 6 and -2 up to 0.
  for (const Case& c : {Case{3, 3}, Case{9, 6}, Case{-2, 0}, Case{6, 6}}) {
    list.scroll_to(c.wanted);
    EXPECT_EQ(list.first_row(), c.first) << c.wanted;
    ASSERT_NE(list.field_of(c.first + 1), nullptr) << c.wanted;
    EXPECT_EQ(list.field_of(c.first + 1)->text(), list.row(c.first + 1).text) << c.wanted;
    // Slots are 25 high, so the second starts at 25; the field sits one pixel further down.
    EXPECT_EQ(list.field_of(c.first + 1)->y, 25 + 1) << "the second slot";
  }
  // A positive turn scrolls towards the start, from row 6 to row 5.
  list.MouseWheel(1);
  EXPECT_EQ(list.first_row(), 5);
  list.MouseWheel(-1);
  EXPECT_EQ(list.first_row(), 6) << "the last row stays at the bottom";
  list.scroll_bar()->step_up();
  EXPECT_EQ(list.first_row(), 5) << "the bar's arrows scroll the rows";
  list.set_rows(Rows(2));
  // The list stood at row 5. Two rows fit without scrolling, so it returns to the start, and the
  // slots past them have no field to give.
  EXPECT_EQ(list.first_row(), 0);
  EXPECT_FALSE(list.field_of(3) != nullptr);
}

TEST_F(EditRowListTest, ATextTakenIsKeptAndARefusedOneMarksTheRowUntilATextIsTaken) {
  EditRowList list(host, "dev/rows");
  list.set_rows(Rows(5));
  std::vector<std::pair<int, std::u16string>> handed;
  list.set_on_commit([&](int row, const std::u16string& text) {
    handed.emplace_back(row, text);
    // Returning false refuses the text.
    return text != u"bad";
  });
  Type(list, 2, u"bad");
  EXPECT_TRUE(list.row(2).marked);
  EXPECT_EQ(list.row(2).text, u"text c") << "the row keeps its text";
  EXPECT_EQ(list.field_of(2)->text(), u"bad") << "the field keeps what was typed, to be mended";
  Type(list, 2, u"good");
  EXPECT_FALSE(list.row(2).marked);
  EXPECT_EQ(list.row(2).text, u"good");
  // Five rows in four slots can scroll by one, so row 3 now sits in the slot that showed row 2
  // before.
  list.scroll_to(1);
  Type(list, 3, u"x");
  EXPECT_EQ(handed, (std::vector<std::pair<int, std::u16string>>{{2, u"bad"}, {2, u"good"}, {3, u"x"}}))
      << "each field hands over the row it shows";
  list.commit(0, u"heading");
  list.commit(7, u"none");
  EXPECT_EQ(handed.size(), 3u) << "neither a heading nor a row past the end is handed over";

  list.field_of(4)->hasFocus = true;
  // The row takes the new text at once, but a field with the focus keeps its own; without the
  // focus the field follows.
  list.set_text(4, u"from the store");
  EXPECT_EQ(list.row(4).text, u"from the store");
  EXPECT_EQ(list.field_of(4)->text(), u"text e") << "not under the developer's typing";
  list.field_of(4)->hasFocus = false;
  list.set_text(4, u"again");
  EXPECT_EQ(list.field_of(4)->text(), u"again");
  // A row past the end is passed over without effect.
  list.set_text(40, u"ignored");
}

TEST_F(EditRowListTest, UpAndDownStepARowThroughItsChoicesAndHandThemOver) {
  EditRowList list(host, "dev/rows");
  std::vector<EditRowList::Row> rows = Rows(3);
  rows[1].choices = {u"left", u"center", u"right"};
  rows[1].text = u"center";
  list.set_rows(rows);
  std::vector<std::u16string> handed;
  list.set_on_commit([&](int, const std::u16string& text) {
    handed.push_back(text);
    return true;
  });
  struct Case {
    int key;
    const char16_t* text;
  };
  // Starting from "center", Down (0x28) goes to "right" and then wraps round to "left"; Up (0x26)
  // wraps back to "right" and returns to "center".
  for (const Case& c : {Case{0x28, u"right"}, Case{0x28, u"left"}, Case{0x26, u"right"}, Case{0x26, u"center"}}) {
    list.field_of(1)->KeyDown(c.key);
    EXPECT_EQ(list.row(1).text, c.text);
    EXPECT_EQ(list.field_of(1)->text(), c.text);
  }
  // Every step was handed over like typed text, wrapped ones included.
  EXPECT_EQ(handed.size(), 4u);
  list.field_of(2)->KeyDown(0x28);
  EXPECT_EQ(handed.size(), 4u) << "a row of free text has no choices to step through";
  EXPECT_EQ(list.row(2).text, u"text c");
}

TEST_F(EditRowListTest, ASkinOfImpossibleSizesStillGivesAUsableList) {
  EditRowList list(host, "dev/bad");
  list.set_rows(Rows(3));
  EXPECT_GE(list.rows_shown(), 1);
  // Perhaps only one row fits, and row 0 is a heading without a field, so row 1 is brought to the
  // top first.
  list.scroll_to(1);
  ASSERT_NE(list.field_of(1), nullptr);
  EXPECT_GT(list.field_of(1)->width, 0);
  // The skin asks for a label 900 wide in a list of 50; the field must still have some width and
  // end inside the list.
  EXPECT_LE(list.field_of(1)->x + list.field_of(1)->width, list.width);
}

}  // namespace
