// The developer's on-screen holder editor and property panel in the real program, headless on the
// software path: Ctrl+H over the main menu frames the control under the mouse, a drag moves a
// button and Ctrl+Z puts it back, while no click reaches the menu; a right click opens the panel
// on the button's group, a position typed there moves the button, a value it cannot read is
// refused, and F9 writes both properties files, which a second run reads back as they were left.
#include "src/varok/gleam/GleamVisualHoldersManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Gui/screens/MainMenuScreen.h"
#include "main/GameApp.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Properties.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/EditRowList.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/PropertyPanel.h"
#include "support/GameProgram.h"
#include "support/ProgramData.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
using varok::math::Point2;

// Drives the program by window messages sent straight to its main window, so the helpers must
// supply what a real keyboard and mouse would, such as the character message that follows a key
// and the button flags of a drag.
class PropertyEditingTest : public testing_support::SoftwareGameRun {
 protected:
  void Send(varok::game::GameApp& app, uint32_t message, uintptr_t wparam, int x, int y) {
    // The position is packed as a mouse message carries it, y in the high 16 bits and x in the low
    // ones: 400, 300 becomes 300 * 65536 + 400 = 19661200. Nothing masks x, so a negative or
    // larger than 16-bit x would spill into y.
    platform::send_message(app.GetMainWindow(), message, wparam, static_cast<intptr_t>((y << 16) | x));
  }
  void CtrlKey(varok::game::GameApp& app, uint32_t key) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, platform::VK_CONTROL, 0);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    // Z is the 26th letter, so Ctrl+Z also arrives as control character 26. The key messages are
    // sent directly, so that character has to be sent by hand; for other keys only the key
    // messages go out.
    if (key == 'Z') platform::send_message(app.GetMainWindow(), platform::WM_CHAR, 26, 0);
    // Bits 30 and 31 mark a key that was down and is now going up, as Windows sets them in a
    // key-up message.
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, key, 0xC0000000u);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, platform::VK_CONTROL, 0xC0000000u);
    Step(app);
  }
  static varok::gleam::PropertyPanel* Panel() {
    // The cast gives null when there is no window or it is of another type, so callers check
    // before use.
    return dynamic_cast<varok::gleam::PropertyPanel*>(varok::gleam::property_window().window());
  }
  // Clicks the row's field, clears it and types the text with Return.
  void TypeInRow(varok::game::GameApp& app, int row, const std::u16string& text) {
    varok::gleam::PropertyPanel* panel = Panel();
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_NE(panel, nullptr);
    // Scrolled first, because the click below is aimed at the field's position as it stands after
    // the scroll.
    panel->rows().scroll_to(row);
    varok::gleam::EditBox* field = panel->rows().field_of(row);
    ASSERT_NE(field, nullptr) << row;
    const Gleam::Point at = field->GetManagerPosition();
    Click(app, at.x + 4, at.y + field->height / 2);
    // The click lands near the field's left edge, so End takes the caret behind the last character
    // before the Backspaces. Forty of them clear a text of up to 40 characters; a longer one would
    // keep its beginning in front of the typed text.
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, platform::VK_END, 0);
    for (int i = 0; i < 40; ++i) platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, platform::VK_BACK, 0);
    app.HandleQueuedMessage(false);
    Type(app, text);
    Press(app, platform::VK_RETURN);
  }
  static std::string Value(varok::gleam::GleamPropertyManager* store, const std::string& group, const std::string& name) {
    auto g = store != nullptr ? store->find_properties(group) : nullptr;
    auto p = g ? g->find_own(name) : nullptr;
    return p ? p->value() : "<none>";
  }
};

TEST_F(PropertyEditingTest, ControlsAreDraggedUndoneAndEditedInThePanelAndTheFilesKeepTheEdits) {
  testing_support::EditProgramData(program.path(), "config/config.cfg.xml", "use_visual_property_holders=\"false\"",
                                   "use_visual_property_holders=\"true\"");
  const std::filesystem::path common_file = program / "data/properties.xml";
  const std::filesystem::path lang_file = program / "data/properties_en.xml";
  {
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app);
    auto* menu = Top<gui::MainMenuScreen>(app);
    ASSERT_NE(menu, nullptr) << TopName(app);
    Settle(app, 20);
    varok::gleam::ImageTextPushButton& options = menu->options_button();
    const Point2<int> home = options.absolute_position();
    const int cx = home.x + 80, cy = home.y + 20;
    MoveTo(app, cx, cy);
    CtrlKey(app, 'H');
    ASSERT_TRUE(varok::gleam::visual_holders_shown());
    // Sent again to the same point, so that the holders, shown only since Ctrl+H, get a mouse move
    // of their own.
    MoveTo(app, cx, cy);
    ExpectGolden({"holders_hovered", 400, 280, 224, 200});

    // A click on Play presses nothing: the menu stays.
    const Point2<int> play = menu->play_button().absolute_position();
    Click(app, play.x + 80, play.y + 20);
    // A few steps give a wrongly accepted click time to change the screen before the top one is
    // compared.
    Step(app, 4);
    EXPECT_EQ(Top<gui::MainMenuScreen>(app), menu);
    EXPECT_EQ(menu->play_button().absolute_position(), play);

    Send(app, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, cx, cy);
    Step(app);
    // Offsets count from the press, not from the previous move: +20, +10 and then +40, +25 end at
    // home + 40, 25, not at the sum 60, 35.
    Send(app, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, cx + 20, cy + 10);
    Step(app);
    Send(app, platform::WM_MOUSEMOVE, platform::MK_LBUTTON, cx + 40, cy + 25);
    Step(app);
    Send(app, platform::WM_LBUTTONUP, 0, cx + 40, cy + 25);
    Step(app);
    const Point2<int> dragged = home + Point2<int>{40, 25};
    EXPECT_EQ(options.absolute_position(), dragged);
    ExpectGolden({"holders_dragged", 400, 280, 224, 200});
    CtrlKey(app, 'Z');
    // One undo takes back the whole drag, not just its last move, which would leave the button at
    // home + 20, 10.
    EXPECT_EQ(options.absolute_position(), home) << "undone";
    ExpectGolden({"holders_hovered", 400, 280, 224, 200});

    Send(app, platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, cx, cy);
    Send(app, platform::WM_RBUTTONUP, 0, cx, cy);
    Step(app, 2);
    varok::gleam::PropertyPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->is_shown());
    ExpectGolden({"property_panel_open", 400, 280, 624, 488});

    const int position = panel->row_of("menu/main/options", "lang", "position");
    // A negative index means the row was not found and must not reach TypeInRow.
    ASSERT_GE(position, 0);
    TypeInRow(app, position, u"300; 200");
    EXPECT_EQ(options.absolute_position(), (Point2<int>{300, 200})) << "a typed position moves the button";
    TypeInRow(app, position, u"nine");
    // Refusal shows in three places: the row is marked, the button stays at 300, 200, and the
    // store keeps the last good value.
    EXPECT_TRUE(panel->rows().row(position).marked) << "refused";
    EXPECT_EQ(options.absolute_position(), (Point2<int>{300, 200}));
    EXPECT_EQ(Value(varok::gleam::lang_property_manager(), "menu/main/options", "position"), "300; 200");
    const int text_path = panel->rows().row_count() > 0 ? panel->row_of("menu/main/options", "lang", "text_path") : -1;
    ASSERT_GE(text_path, 0);
    // Ampersand, angle brackets and quotes all have meaning in XML, so this value tests the
    // escaping when the file is written; xmllint checks the result below.
    TypeInRow(app, text_path, u"@a & <b> \"c\"");

    // A value of the common store, through the group list.
    int app_group = -1;
    for (int i = 0; i < panel->group_list().line_count(); ++i)
      if (panel->group_list().line_text(i) == u"app  [common]") app_group = i;
    ASSERT_GE(app_group, 0);
    // The handler is called directly, without a mouse click, and rows are looked up again
    // afterwards for the newly chosen group.
    panel->group_list().on_line_clicked(app_group);
    const int version = panel->row_of("app", "common", "ProductVersion");
    ASSERT_GE(version, 0);
    TypeInRow(app, version, u"0.1.7");
    EXPECT_FALSE(std::filesystem::exists(lang_file.string() + ".tmp"));

    Press(app, platform::VK_F9);
    EXPECT_FALSE(panel->is_shown());
    for (const auto& file : {common_file, lang_file}) {
      const std::string check = "xmllint --noout '" + file.string() + "'";
      // Exit code 0 means well-formed XML. The check needs xmllint installed, since a command that
      // cannot be found fails it too.
      EXPECT_EQ(std::system(check.c_str()), 0) << file;
    }
    const std::string lang_text = testing_support::ReadText(lang_file);
    EXPECT_NE(lang_text.find("300; 200"), std::string::npos);
    EXPECT_NE(testing_support::ReadText(common_file).find("0.1.7"), std::string::npos);

    // The text path put back; an unchanged store is not written again.
    const auto common_written = std::filesystem::last_write_time(common_file);
    Press(app, platform::VK_F9);
    // The button now stands at 300, 200, so this point is 10 pixels inside it.
    Send(app, platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, 310, 210);
    Send(app, platform::WM_RBUTTONUP, 0, 310, 210);
    Step(app);
    // Only the language store changes here, so the common file must keep its write time through
    // the next F9. The second run expects this restored value.
    TypeInRow(app, panel->row_of("menu/main/options", "lang", "text_path"), u"@options");
    Press(app, platform::VK_F9);
    EXPECT_EQ(std::filesystem::last_write_time(common_file), common_written);
    CtrlKey(app, 'H');
    EXPECT_FALSE(varok::gleam::visual_holders_shown());
    app.Shutdown();
  }
  {
    // The first program was destroyed at the end of its block; this one starts in the same folder,
    // on the files F9 left there.
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app);
    auto* menu = Top<gui::MainMenuScreen>(app);
    ASSERT_NE(menu, nullptr) << TopName(app);
    EXPECT_EQ(menu->options_button().absolute_position(), (Point2<int>{300, 200})) << "read back";
    EXPECT_EQ(Value(varok::gleam::lang_property_manager(), "menu/main/options", "text_path"), "@options");
    EXPECT_EQ(Value(varok::gleam::common_property_manager(), "app", "ProductVersion"), "0.1.7");
    app.Shutdown();
  }
}

}  // namespace
