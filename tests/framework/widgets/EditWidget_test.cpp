/*
 * Tests a one-line text field: editing keys, selection, clipboard, undo, limits, scrolling,
 * blinking and painting. Small helpers build scripts of window messages, which the rig feeds
 * through the widget manager to the focused field; the tests then compare text, cursor and anchor.
 * The listener sits between input and text, as it can refuse a character or a whole change. The
 * field's state lives in public members, which the drawing test sets directly instead of sending
 * messages.
 */
#include "framework/widgets/EditWidget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/EditListener.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"
#include "platform/Text.h"

using Gleam::Color;
using Gleam::EditWidget;
using Gleam::Graphics;
using platform::VK_BACK;
using platform::VK_CONTROL;
using platform::VK_DELETE;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SHIFT;
using platform::WM_CHAR;
using platform::WM_KEYDOWN;
using platform::WM_KEYUP;
using platform::WM_LBUTTONDBLCLK;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::RecordingImage;
using standard_widgets_test::SystemFonts;
using standard_widgets_test::TextFont;
using standard_widgets_test::Utf8;
using widget_test::Feed;
using widget_test::Key;
using widget_test::Message;
using widget_test::Mouse;

namespace {

using Script = std::vector<Message>;

// Script is an alias for a std::vector, so this operator is found because its callers share this
// namespace, not through its arguments. Taking a by value lets a chain of + extend its own copy.
Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Characters as the keyboard delivers them.
Script Type(const std::u16string& text) {
  Script out;
  for (char16_t c : text) out.push_back(Message{WM_CHAR, c, 0});
  return out;
}

// No WM_CHAR is sent, so pressing a letter this way types nothing.
Script Press(uint32_t key) { return {Key(WM_KEYDOWN, key), Key(WM_KEYUP, key)}; }

Script Repeat(const Script& s, int times) {
  Script out;
  for (int i = 0; i < times; ++i) out = out + s;
  return out;
}

// Shift stays down for the whole script, so repeated arrow keys extend one selection.
Script Shifted(const Script& s) { return Script{Key(WM_KEYDOWN, VK_SHIFT)} + s + Script{Key(WM_KEYUP, VK_SHIFT)}; }

// Control with a letter: the letter's key-down, then its control character.
Script Control(char letter) {
  // The letter must be a capital, since it doubles as the key code. 'A' maps to 1, so 'C' gives 3
  // and 'V' gives 22; the field must not take that character as text.
  return {Key(WM_KEYDOWN, VK_CONTROL), Key(WM_KEYDOWN, static_cast<uint32_t>(letter)),
          Message{WM_CHAR, static_cast<uintptr_t>(letter - 'A' + 1), 0}, Key(WM_KEYUP, static_cast<uint32_t>(letter)),
          Key(WM_KEYUP, VK_CONTROL)};
}

Script ControlKey(uint32_t key) {
  return Script{Key(WM_KEYDOWN, VK_CONTROL)} + Press(key) + Script{Key(WM_KEYUP, VK_CONTROL)};
}

// Keys are logged and accepted, while input can be refused in two ways: one character through
// refusedChar, or whole changes through acceptTexts. Character 0 stands for refusing no ordinary
// character.
class EditWidgetRecordingListener : public Gleam::EditListener {
 public:
  void OnEditText(int id, const std::u16string& text) override {
    log.push_back("enter " + std::to_string(id) + " " + Utf8(text));
  }
  bool AcceptsKey(int /*id*/, int key) override {
    log.push_back("key " + std::to_string(key));
    return true;
  }
  bool AcceptsChar(int /*id*/, char16_t c) override { return refusedChar != c; }
  bool AcceptsText(int /*id*/, const std::u16string& /*text*/) override { return acceptTexts; }

  Log log;
  char16_t refusedChar = 0;
  bool acceptTexts = true;
};

// A focused field of 200 x 20 at (100, 100); characters are 6 wide.
struct EditRig {
  explicit EditRig(const std::u16string& initial = u"") {
    edit.SetFont(&font);
    edit.Resize(100, 100, 200, 20);
    app.manager.AddWidget(&edit);
    app.manager.SetFocus(&edit);
    if (!initial.empty()) {
      edit.SetText(initial);
      // SetText leaves the whole text selected. End drops the selection and puts the cursor last;
      // without it the first typed character would replace the initial text. An empty field skips
      // this, so its key log starts empty.
      Feed(app.manager, {Key(WM_KEYDOWN, VK_END), Key(WM_KEYUP, VK_END)});
    }
  }
  void Run(const Script& script) {
    for (const Message& m : script) Feed(app.manager, {m});
  }
  std::string Text() const { return Utf8(edit.text); }

  App app;
  TextFont font;
  EditWidgetRecordingListener listener;
  EditWidget edit{3, &listener};
};

// Undo exchanges the current state with the saved one, so a second Control+Z redoes. A run of
// typing or of backspaces is undone in one step, and undoing a cut brings its selection back.
TEST(EditWidget, KeyScriptsEditTheText) {
  struct Case {
    const char* name;
    std::u16string initial;
    Script script;
    std::string text;
    // The cursor is a position between characters; the anchor is the selection's other end, or -1
    // for none. Three shifted lefts in "hello" take the cursor from 5 to 2 and leave the anchor at
    // 5.
    int cursor, anchor;
  } cases[] = {
      {"typing", u"", Type(u"abc"), "abc", 3, -1},
      {"typing replaces the selection SetText made", u"", Script{}, "", 0, -1},
      {"shift+left selects", u"hello", Shifted(Repeat(Press(VK_LEFT), 3)), "hello", 2, 5},
      {"left drops the selection at its start", u"hello", Shifted(Repeat(Press(VK_LEFT), 3)) + Press(VK_LEFT), "hello",
       2, -1},
      {"right drops the selection at its end", u"hello",
       Press(VK_HOME) + Shifted(Repeat(Press(VK_RIGHT), 2)) + Press(VK_RIGHT), "hello", 2, -1},
      {"control+left skips a word", u"foo bar", ControlKey(VK_LEFT), "foo bar", 4, -1},
      {"control+left twice", u"foo bar", Repeat(ControlKey(VK_LEFT), 2), "foo bar", 0, -1},
      {"control+right skips a word and the blank", u"foo bar", Press(VK_HOME) + ControlKey(VK_RIGHT), "foo bar", 4, -1},
      {"control+right to the end", u"foo bar", Press(VK_HOME) + Repeat(ControlKey(VK_RIGHT), 2), "foo bar", 7, -1},
      {"backspace at the start", u"abc", Press(VK_HOME) + Press(VK_BACK), "abc", 0, -1},
      {"delete at the end", u"abc", Press(VK_DELETE), "abc", 3, -1},
      {"backspace", u"abc", Press(VK_BACK), "ab", 2, -1},
      {"delete", u"abc", Press(VK_HOME) + Press(VK_DELETE), "bc", 0, -1},
      {"backspace removes the selection", u"hello", Shifted(Repeat(Press(VK_LEFT), 3)) + Press(VK_BACK), "he", 2, -1},
      {"typing replaces the selection", u"hello", Press(VK_HOME) + Shifted(Press(VK_END)) + Type(u"x"), "x", 1, -1},
      {"control characters are not text", u"ab", Type(u"\b\t\r"), "ab", 2, -1},
      {"cut", u"hello", Shifted(Repeat(Press(VK_LEFT), 2)) + Control('X'), "hel", 3, -1},
      {"copy keeps the selection", u"hello", Shifted(Repeat(Press(VK_LEFT), 2)) + Control('C'), "hello", 3, 5},
      {"copy then paste at the start", u"hello",
       Shifted(Repeat(Press(VK_LEFT), 2)) + Control('C') + Press(VK_HOME) + Control('V'), "lohello", 2, -1},
      {"undo one typing run", u"", Type(u"abc") + Control('Z'), "", 0, -1},
      {"undo again redoes", u"", Type(u"abc") + Control('Z') + Control('Z'), "abc", 3, -1},
      {"undo a backspace run", u"abcd", Repeat(Press(VK_BACK), 2) + Control('Z'), "abcd", 4, -1},
      {"undo a cut", u"hello", Shifted(Repeat(Press(VK_LEFT), 2)) + Control('X') + Control('Z'), "hello", 3, 5},
  };
  for (const Case& c : cases) {
    EditRig rig(c.initial);
    rig.Run(c.script);
    EXPECT_EQ(rig.Text(), c.text) << c.name;
    EXPECT_EQ(rig.edit.cursor, c.cursor) << c.name;
    EXPECT_EQ(rig.edit.anchor, c.anchor) << c.name;
  }
}

TEST(EditWidget, SetTextSelectsTheWholeText) {
  EditRig rig;
  rig.edit.SetText(u"abc", false);
  EXPECT_EQ(rig.edit.cursor, 3);
  EXPECT_EQ(rig.edit.anchor, 0);
  rig.Run(Type(u"x"));
  EXPECT_EQ(rig.Text(), "x");
}

TEST(EditWidget, LettersAreNotAskedAsKeys) {
  EditRig rig;
  rig.Run(Press('A') + Press(VK_LEFT) + Press('9') + Press(VK_RETURN));
  rig.Run(Type(u"hi") + Press(VK_RETURN));
  // 37 is the left arrow, 57 the '9' and 13 Return. The pressed 'A' leaves no entry and types
  // nothing, so the first Return reports an empty text. The listener is asked about Return before
  // it gets the text.
  EXPECT_EQ(rig.listener.log, (Log{"key 37", "key 57", "key 13", "enter 3 ", "key 13", "enter 3 hi"}));
}

// Pasting stops at the first line break, leaves out control characters and refused ones singly,
// and cuts at maxChars, where -1 means no limit. So "a\tb-c" with '-' refused becomes "abc".
TEST(EditWidget, PasteTakesTheFirstLineWithinTheLimits) {
  struct Case {
    std::string clipboard;
    int maxChars;
    char16_t refused;
    std::string text;
    int cursor;
  } cases[] = {
      {"hello", 3, 0, "hel", 3},
      {"one\r\ntwo", -1, 0, "one", 3},
      {"two\nlines", -1, 0, "two", 3},
      {"a\tb-c", -1, u'-', "abc", 3},
      {"", -1, 0, "", 0},
  };
  for (const Case& c : cases) {
    EditRig rig;
    rig.edit.maxChars = c.maxChars;
    rig.listener.refusedChar = c.refused;
    rig.app.app.CopyToClipboard(c.clipboard);
    rig.Run(Control('V'));
    EXPECT_EQ(rig.Text(), c.text) << c.clipboard;
    EXPECT_EQ(rig.edit.cursor, c.cursor) << c.clipboard;
  }
}

TEST(EditWidget, CyrillicSurvivesCopyAndPaste) {
  EditRig rig(u"Привет");
  rig.Run(Press(VK_HOME) + Shifted(Press(VK_END)) + Control('C'));
  // The host keeps the clipboard as code-page text.
  EXPECT_EQ(platform::to_utf16(rig.app.app.clipboard, platform::kCodePageAnsi).value_or(u""), u"Привет");
  // Copying kept the text selected, so End has to come first; otherwise the space would replace
  // it.
  rig.Run(Press(VK_END) + Type(u" ") + Control('V'));
  EXPECT_EQ(rig.Text(), "Привет Привет");
}

TEST(EditWidget, RefusedTextsLeaveEverythingAsItWas) {
  EditRig rig(u"hello");
  // The selection is made while changes are still accepted. Once they are refused, cursor moves
  // are undone as well: Home leaves the cursor at 3.
  rig.Run(Shifted(Repeat(Press(VK_LEFT), 2)));
  rig.listener.acceptTexts = false;
  rig.Run(Type(u"xy") + Press(VK_BACK) + Press(VK_HOME) + Control('X') + Control('Z'));
  EXPECT_EQ(rig.Text(), "hello");
  EXPECT_EQ(rig.edit.cursor, 3);
  EXPECT_EQ(rig.edit.anchor, 5);
}

// A refused key leaves the anchor as it was before the key, not where Shift put it: otherwise
// the anchor would sit on the cursor and swallow the next arrow key.
TEST(EditWidget, ARefusedShiftedKeyLeavesNoAnchorBehind) {
  EditRig rig(u"hello");
  rig.listener.acceptTexts = false;
  rig.Run(Shifted(Press(VK_LEFT)) + Shifted(Type(u"X")));
  EXPECT_EQ(rig.Text(), "hello");
  EXPECT_EQ(rig.edit.cursor, 5);
  EXPECT_EQ(rig.edit.anchor, -1);
  rig.listener.acceptTexts = true;
  rig.Run(Press(VK_LEFT));
  EXPECT_EQ(rig.edit.cursor, 4) << "the next arrow key moves the cursor";
}

TEST(EditWidget, DoubleClickSelectsTheWordsAroundTheCursor) {
  // The cursor goes after the character whose middle lies at least 5 pixels left of the mouse:
  // x 35 puts it at 5, x 23 at 3 (the text starts at the field's left edge in these positions).
  struct Case {
    int x;
    int from, to;
  } cases[] = {{35, 4, 7}, {23, 0, 7}, {5, 0, 3}};
  // Character i has its middle at 6 * i + 3. For x 35 the limit is 30, so the last one is
  // character 4 (middle 27) and the cursor is 5, inside "bar". Position 3 touches the blank
  // between the words and selects both; x 5 gives position 0 and selects "foo".
  for (const Case& c : cases) {
    EditRig rig(u"foo bar");
    const int px = 100 + c.x;
    // A double click arrives as a second press after a complete click, so the plain click goes
    // first.
    rig.Run({Mouse(WM_MOUSEMOVE, px, 110), Mouse(WM_LBUTTONDOWN, px, 110), Mouse(WM_LBUTTONUP, px, 110),
             Mouse(WM_LBUTTONDBLCLK, px, 110)});
    EXPECT_EQ(std::min(rig.edit.cursor, rig.edit.anchor), c.from) << c.x;
    EXPECT_EQ(std::max(rig.edit.cursor, rig.edit.anchor), c.to) << c.x;
    // The release after a double click must not collapse the selection to the mouse position.
    rig.Run({Mouse(WM_LBUTTONUP, px, 110)});
    EXPECT_EQ(std::min(rig.edit.cursor, rig.edit.anchor), c.from) << c.x << " after the release";
    EXPECT_EQ(std::max(rig.edit.cursor, rig.edit.anchor), c.to) << c.x << " after the release";
  }
}

TEST(EditWidget, DraggingSelectsFromThePress) {
  EditRig rig(u"foo bar");
  rig.Run({Mouse(WM_MOUSEMOVE, 109, 110), Mouse(WM_LBUTTONDOWN, 109, 110), Mouse(WM_MOUSEMOVE, 133, 110),
           Mouse(WM_LBUTTONUP, 133, 110)});
  // The press at x 9 lands after the first character and fixes the anchor there; the move to x 33
  // carries the cursor behind the fifth.
  EXPECT_EQ(rig.edit.anchor, 1);
  EXPECT_EQ(rig.edit.cursor, 5);
  EXPECT_EQ(rig.app.app.GetCursorType(), 3);
  rig.Run({Mouse(WM_MOUSEMOVE, 500, 500)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
}

// Thirty characters are typed. Width 40 leaves 32 pixels: from character 25 on, 5 * 6 = 30 fits,
// while starting at 24 would need 36. Width 200 holds all 180 pixels. Width 8 leaves no room, and
// the field does not scroll.
TEST(EditWidget, ScrollsToKeepTheCursorInView) {
  struct Case {
    int width;
    int firstVisible;
  } cases[] = {{8, 0}, {40, 25}, {200, 0}};
  for (const Case& c : cases) {
    EditRig rig;
    rig.edit.Resize(100, 100, c.width, 20);
    rig.Run(Type(u"abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(rig.edit.firstVisibleChar, c.firstVisible) << c.width;
    if (c.width >= 9) {
      // The text up to the cursor fits into the field.
      EXPECT_LT(6 * (rig.edit.cursor - rig.edit.firstVisibleChar), c.width - 8) << c.width;
    }
  }
}

TEST(EditWidget, ClickInAScrolledFieldStaysInTheVisibleText) {
  EditRig rig;
  rig.edit.Resize(100, 100, 40, 20);
  rig.Run(Type(u"abcdefghijklmnopqrstuvwxyz0123"));
  const int first = rig.edit.firstVisibleChar;
  ASSERT_GT(first, 0);
  // One pixel inside the left edge, the cursor goes to the first visible character and not before
  // it, so the click causes no scrolling.
  rig.Run({Mouse(WM_MOUSEMOVE, 101, 110), Mouse(WM_LBUTTONDOWN, 101, 110), Mouse(WM_LBUTTONUP, 101, 110)});
  EXPECT_EQ(rig.edit.cursor, first);
  EXPECT_EQ(rig.edit.firstVisibleChar, first);
}

// Several samples sit on the edges of the accepted ranges: '@' and '[' enclose the capitals, and
// U+0450 follows U+044F. U+0401 and U+00E9 are letters, yet they do not count as word characters.
TEST(EditWidget, WordCharacters) {
  for (char16_t c : {u'A', u'Z', u'a', u'z', u'0', u'9', u'_', u'\u0410', u'\u044F'})
    EXPECT_TRUE(EditWidget(1, nullptr).IsWordCharacter(c)) << static_cast<int>(c);
  for (char16_t c : {u' ', u'-', u'@', u'[', u'\u0401', u'\u0450', u'\u00E9'})
    EXPECT_FALSE(EditWidget(1, nullptr).IsWordCharacter(c)) << static_cast<int>(c);
}

TEST(EditWidget, PixelLimitsCutTheText) {
  struct Case {
    int maxPixels;
    int limitFontPixels;
    bool withLimitFont;
    std::string text;
  } cases[] = {
      {-1, 0, false, "abcdef"}, {20, 0, false, "abc"},  // 3 x 6 = 18
      {20, 0, true, "abc"},                             // the limit font with the field's limit
      {20, 13, true, "ab"},                             // the limit font's own limit
      {-1, -1, true, "abcdef"},                         // no limit anywhere
  };
  for (const Case& c : cases) {
    EditRig rig;
    rig.edit.maxPixelWidth = c.maxPixels;
    // The limit font is the same as the field's font, so just the limits differ: 13 leaves two
    // characters, 12 pixels wide, although the field itself allows 20.
    if (c.withLimitFont) rig.edit.AddWidthLimitFont(&rig.font, c.limitFontPixels);
    rig.Run(Type(u"abcdef"));
    EXPECT_EQ(rig.Text(), c.text) << c.maxPixels << "/" << c.limitFontPixels;
  }
}

TEST(EditWidget, CursorBlinksEveryFortyUpdatesWhileFocused) {
  EditRig rig;
  std::vector<int> flips;
  bool visible = rig.edit.cursorVisible;
  EXPECT_TRUE(visible);
  for (int update = 1; update <= 100; ++update) {
    rig.app.manager.UpdateFrame();
    if (rig.edit.cursorVisible != visible) flips.push_back(update);
    visible = rig.edit.cursorVisible;
  }
  // Forty updates pass and the next one flips, so the flips are 41 apart; a third would come at
  // 123, after the loop.
  EXPECT_EQ(flips, (std::vector<int>{41, 82}));
  // After the flip at 82 the cursor is visible again, so the check below shows that losing the
  // focus hides it.
  rig.app.manager.SetFocus(nullptr);
  EXPECT_FALSE(rig.edit.cursorVisible);
}

TEST(EditWidget, DrawsTheCursorBarOrTheSelection) {
  struct Case {
    const char* name;
    int cursor, anchor;
    bool visible, focused;
    Log ops;
    // The text is drawn twice: in black inside the margins, then in white clipped to the bar or
    // selection, which inverts it there. It starts at x 4, so cursor 2 lies at 4 + 2 * 6 = 16, and
    // a selection from 1 to 3 spans 10 to 22. Without focus nothing is filled and the second pass
    // stays black.
    Log text;
  } cases[] = {
      {"cursor bar",
       2,
       -1,
       true,
       true,
       {"fill 0,0,60,20 255,255,255", "fill 16,5,2,10 0,0,0", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 255,255,255 clip 16,5,2,10"}},
      {"blinked away",
       2,
       -1,
       false,
       true,
       {"fill 0,0,60,20 255,255,255", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 255,255,255 clip 18,5,0,10"}},
      {"selection",
       3,
       1,
       true,
       true,
       {"fill 0,0,60,20 255,255,255", "fill 10,5,12,10 0,0,0", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 255,255,255 clip 10,5,12,10"}},
      // In the invisible phase the cursor's end of a selection moves by the bar's width.
      {"selection, cursor at its right end, blinked",
       3,
       1,
       false,
       true,
       {"fill 0,0,60,20 255,255,255", "fill 10,5,14,10 0,0,0", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 255,255,255 clip 10,5,14,10"}},
      {"selection, cursor at its left end, blinked",
       1,
       3,
       false,
       true,
       {"fill 0,0,60,20 255,255,255", "fill 12,5,10,10 0,0,0", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 255,255,255 clip 12,5,10,10"}},
      {"unfocused",
       3,
       1,
       true,
       false,
       {"fill 0,0,60,20 255,255,255", "outline 0,0,59,19 0,0,0"},
       {"\"abcd\" at 4,13 in 0,0,0 clip 4,0,52,20", "\"abcd\" at 4,13 in 0,0,0 clip 10,5,12,10"}},
  };
  for (const Case& c : cases) {
    TextFont font;
    EditWidget edit(1, nullptr);
    edit.SetFont(&font);
    edit.Resize(0, 0, 60, 20);
    edit.SetText(u"abcd");
    // Replaces the selection SetText made. The flags are set by hand too, so neither a manager nor
    // blink timing is involved.
    edit.cursor = c.cursor;
    edit.anchor = c.anchor;
    edit.cursorVisible = c.visible;
    edit.hasFocus = c.focused;
    RecordingImage image(100, 100);
    Graphics g(&image);
    edit.Draw(&g);
    EXPECT_EQ(image.ops, c.ops) << c.name;
    EXPECT_EQ(*font.drawn, c.text) << c.name;
  }
}

// An empty field asks for its font on the first draw, unlike a button without a label; the second
// draw reuses it.
TEST(EditWidget, FieldWithoutFontGetsTheSystemFontOnFirstDraw) {
  SystemFonts fonts;
  EditWidget edit(1, nullptr);
  edit.Resize(0, 0, 60, 20);
  RecordingImage image(100, 100);
  Graphics g(&image);
  edit.Draw(&g);
  edit.Draw(&g);
  EXPECT_EQ(fonts.requests, (Log{"Arial Unicode MS 10 charset 0"}));
}

}  // namespace
