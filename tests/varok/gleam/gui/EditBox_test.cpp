/*
 * Checks how the edit box takes its look from the skin, how it reports typing to its callbacks,
 * and how edit boxes, list boxes and slide bars are numbered. Keys are fed straight into the
 * widget and Update() is called by hand, so a test decides where one update ends and the next
 * begins.
 */
#include "src/varok/gleam/gui/EditBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "SkinnedControls.h"

namespace {

using varok::gleam::EditBox;

const char* const kSkin = R"(<menu><dlg>
  <name position="5;6" dimensions="150;24">
    <background color="10;20;30"/><border color="40;50;60"/><text color="1;2;3"/><hilite color="4;5;6"/>
  </name>
  <pictured position="0;0" dimensions="150;24"><background color="10;20;30"/><text color="7;7;7"/></pictured>
  <list position="0;0" dimensions="100;100"/>
  <slider position="1;2" dimensions="100;20"/>
</dlg></menu>)";

class EditBoxTest : public ::testing::Test {
 protected:
  testing_support::SkinnedControls skin{
      kSkin,
      {{"menu/dlg/pictured", 150, 24, 0xFF808080}, {"menu/dlg/slider/thumb", 8, 8, 0xFFFFFFFF}},
      {"menu/dlg/name/font", "menu/dlg/list/font"}};
  Gleam::Widget parent;
};

TEST_F(EditBoxTest, FlatColoursComeFromTheSkinUnlessAPictureIsTheBackground) {
  EditBox flat(parent, "menu/dlg/name");
  EditBox pictured(parent, "menu/dlg/pictured");
  EXPECT_EQ(flat.GetRect(), Gleam::Rect(5, 6, 150, 24));
  EXPECT_NE(flat.font, nullptr);
  // Only the elements listed with a font in the fixture have one; this element is not among them.
  EXPECT_EQ(pictured.font, nullptr);
  EXPECT_EQ(flat.GetColor(0), Gleam::Color(10, 20, 30));
  EXPECT_EQ(flat.GetColor(1), Gleam::Color(40, 50, 60));
  EXPECT_EQ(flat.GetColor(2), Gleam::Color(1, 2, 3));
  EXPECT_EQ(flat.GetColor(3), Gleam::Color(4, 5, 6));
  // With a picture behind the text, background and border become fully transparent so they do not
  // cover it. The text colour still applies.
  EXPECT_EQ(pictured.GetColor(0), Gleam::Color(0, 0, 0, 0));
  EXPECT_EQ(pictured.GetColor(1), Gleam::Color(0, 0, 0, 0));
  EXPECT_EQ(pictured.GetColor(2), Gleam::Color(7, 7, 7));
  EXPECT_EQ(parent.children.size(), 2u);
}

// Refuses digits, as a name field would.
class NameBox : public EditBox {
 public:
  using EditBox::EditBox;
  // Asked for each typed character: of A, 7 and n only the digit is dropped, leaving "An".
  bool accepts_char(char16_t c) override { return c < u'0' || c > u'9'; }
};

TEST_F(EditBoxTest, ChangesAreReportedOncePerUpdateAndReturnHandsOverTheText) {
  NameBox box(parent, "menu/dlg/name");
  int changes = 0;
  std::vector<std::u16string> entered;
  box.set_on_change([&] { ++changes; });
  box.set_on_enter([&](const std::u16string& text) { entered.push_back(text); });
  box.KeyChar(u'A');
  box.KeyChar(u'7');
  box.KeyChar(u'n');
  box.Update();
  // Two accepted characters make one report at the first update, and the second update finds
  // nothing new.
  box.Update();
  EXPECT_EQ(box.text(), u"An");
  EXPECT_EQ(changes, 1);
  box.listener->OnEditText(box.id(), u"ignored");
  // The callback receives the box's own text, not the argument passed to the listener.
  EXPECT_EQ(entered, std::vector<std::u16string>{u"An"});
  box.set_text(u"Bob");
  box.Update();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(box.cursor, 3);
}

TEST_F(EditBoxTest, EachKindNumbersItsControlsFromOneCounterNeverReusingANumber) {
  auto edits = [&] { return std::make_unique<EditBox>(parent); };
  auto lists = [&] { return std::make_unique<varok::gleam::ListBox>(parent, "menu/dlg/list"); };
  auto sliders = [&] { return std::make_unique<varok::gleam::Slidebar>(parent, "menu/dlg/slider"); };
  auto check = [](auto make) {
    auto a = make();
    auto b = make();
    auto c = make();
    // Ids are compared with the first one, because earlier controls of the same kind may have
    // moved the counter on.
    EXPECT_EQ(b->id(), a->id() + 1);
    EXPECT_EQ(c->id(), a->id() + 2);
    const int last = c->id();
    // Freed before the next control is made, so that reusing a released number would show up.
    c.reset();
    EXPECT_EQ(make()->id(), last + 1) << "a freed number is not given again";
  };
  check(edits);
  check(lists);
  check(sliders);
  // The controls died when check() returned, and each took itself out of the parent.
  EXPECT_TRUE(parent.children.empty());
}

}  // namespace
