// The dialog screen on the real program's screen stack, headless on the software path, with the
// demo's dialogs: pages step by the buttons' clicks, a phrase's picture replaces the background
// while it shows, a question offers a button per answer, and the screen leaves by skip, OK or
// the last answer. Golden pictures of the four kinds of page.
#include "main/DialogScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "main/GameApp.h"
#include "framework/widgets/WidgetManager.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "logic/LogCapture.h"
#include "main/ScreenData.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/quests/Quest.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"
#include "varok/LogTestSupport.h"

namespace {

namespace gui = varok::game::gui;

class DialogScreenTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    return *app.game_screen_system();
  }
  // The dialog's screen from the cache, pushed modally as the play field pushes it.
  gui::DialogScreen* Open(testing_support::ProgramInItsFolder& app, const std::string& id) {
    gui::ScreenSystem& screens = *app.game_screen_system();
    auto data = std::make_shared<gui::DialogScreenData>(screens, gui::string_from_default(), id);
    app.screens_data_cache()->request(data);
    std::shared_ptr<gui::BasicScreen> screen = app.screens_data_cache()->take_screen(data);
    auto* dialog = dynamic_cast<gui::DialogScreen*>(screen.get());
    if (dialog == nullptr) return nullptr;
    dialog->set_notify([this] { ++notified; });
    screens.session_controller()->push_modal_screen(screen);
    Settle(app, 12);  // past the fade
    return dialog;
  }
  void Click(testing_support::ProgramInItsFolder& app, varok::gleam::Control& button) {
    const auto at = button.position();
    const auto size = button.dimensions();
    const uint32_t p = At(at.x + size.width / 2, at.y + size.height / 2);
    platform::send_message(window, platform::WM_MOUSEMOVE, 0, p);
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, p);
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONUP, 0, p);
    Step(app, 2);
  }
  // The button's click pops the dialog and tells its pusher once.
  void ClickToEnd(testing_support::ProgramInItsFolder& app, varok::gleam::Control& button, gui::DialogScreen* dialog) {
    EXPECT_EQ(notified, 0);
    Click(app, button);
    EXPECT_EQ(notified, 1);
    EXPECT_NE(app.game_screen_system()->top_screen(), dialog);
  }

  using gleam_screen = varok::gleam::BasicScreen;
  Gleam::WindowHandle window{};
  int notified = 0;
};

// The intro steps by the next and previous buttons; the third phrase's picture stands for the
// background only while it shows; the last phrase's OK ends the dialog and tells its pusher.
TEST_F(DialogScreenTest, PhrasesStepAndThePictureReplacesTheBackgroundWhileItShows) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::DialogScreen* dialog = Open(app, "intro");
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(screens.top_screen(), dialog);
  gui::DialogScreen::DialogPage& page = dialog->page();
  const std::string key = "menu/dialogs/quests/q/sub_quests/intro/dialog";
  EXPECT_EQ(dialog->dialog_text_key(), key);
  EXPECT_EQ(dialog->current_text_key(), key + "/phrase_1/@text");
  EXPECT_EQ(page.talker_name().spot()->text(), u"Sailor");
  EXPECT_NE(page.talker().image(), nullptr);
  ExpectGolden(Area{"dialog_phrase", 0, 470, kWidth, kHeight - 470});

  Click(app, page.next_button());
  Click(app, page.next_button());
  EXPECT_EQ(page.index(), 2);
  EXPECT_EQ(dialog->current_text_key(), key + "/phrase_3/@text");
  ASSERT_NE(page.phrase_picture(), nullptr);
  ExpectGolden(Area{"dialog_phrase_picture", 0, 0, kWidth, kHeight});

  Click(app, page.next_button());
  EXPECT_EQ(page.phrase_picture(), nullptr);
  ASSERT_EQ(page.item_buttons().size(), 1u);
  EXPECT_TRUE(page.item_buttons()[0]->is_visible()) << "OK on the last phrase";
  ExpectGolden(Area{"dialog_last_phrase", 0, 470, kWidth, kHeight - 470});
  Click(app, page.prev_button());
  EXPECT_EQ(page.index(), 2);
  Click(app, page.next_button());
  ClickToEnd(app, *page.item_buttons()[0], dialog);
}

// The text's paragraph offset is a place on the screen, read as the scenario action's pages read
// it: one far out ("2147483647; 6" once overflowed the text's lines) is reported with the skin's
// file and key and clamped, and the dialog shows and steps.
TEST_F(DialogScreenTest, AParagraphOffsetFarOutIsClampedAndReported) {
  const std::string skin_file = program / "data/skin_en.xml";
  std::string skin = varok::test::read_text(skin_file);
  const size_t dialog_at = skin.find("<quest_dialog");
  ASSERT_NE(dialog_at, std::string::npos);
  const size_t offset_at = skin.find("paragraph_offset=\"0; 6\"", dialog_at);
  ASSERT_NE(offset_at, std::string::npos);
  skin.replace(offset_at, std::string("paragraph_offset=\"0; 6\"").size(), "paragraph_offset=\"2147483647; 6\"");
  varok::test::write_text(skin_file, skin);
  varok::game::logic::test::LogCapture log;
  testing_support::ProgramInItsFolder app;
  ToTheMap(app);
  gui::DialogScreen* dialog = Open(app, "intro");
  ASSERT_NE(dialog, nullptr);
  Click(app, dialog->page().next_button());
  EXPECT_EQ(dialog->page().index(), 1);
  EXPECT_TRUE(log.has("menu/quest_dialog/text/@paragraph_offset in ")) << log.text();
}

// The pantry hint asks with a button per answer; the first answer's own dialog follows, a
// single phrase whose only way on is OK, under the answer's texts.
TEST_F(DialogScreenTest, AQuestionOffersItsAnswersAndTheChosenOneGoesOn) {
  testing_support::ProgramInItsFolder app;
  ToTheMap(app);
  gui::DialogScreen* dialog = Open(app, "pantry_hint");
  ASSERT_NE(dialog, nullptr);
  gui::DialogScreen::DialogPage& page = dialog->page();
  const std::string key = "menu/dialogs/quests/q/sub_quests/pantry_hint/dialog";
  Click(app, page.next_button());
  EXPECT_EQ(dialog->current_text_key(), key + "/question/@text");
  EXPECT_EQ(page.text().text_key(), key + "/question/@text");
  EXPECT_NE(page.talker().image(), nullptr);
  ASSERT_EQ(page.item_buttons().size(), 2u);
  EXPECT_EQ(page.item_buttons()[1]->position().y - page.item_buttons()[0]->position().y, 46);
  EXPECT_EQ(page.item_buttons()[0]->text(), u"I will look behind the flour sacks.");
  EXPECT_TRUE(page.skip_button().is_visible());
  ExpectGolden(Area{"dialog_question", 0, 470, kWidth, kHeight - 470});

  Click(app, *page.item_buttons()[0]);
  EXPECT_EQ(dialog->current_text_key(), key + "/question/answer_1/phrase_1/@text");
  EXPECT_EQ(page.text().spot()->text(), u"Mind the mice. They have opinions about flour.");
  EXPECT_FALSE(page.next_button().is_visible());
  EXPECT_FALSE(page.prev_button().is_visible());
  EXPECT_FALSE(page.skip_button().is_visible());
  ASSERT_EQ(page.item_buttons().size(), 1u);
  EXPECT_TRUE(page.item_buttons()[0]->is_visible());
  ClickToEnd(app, *page.item_buttons()[0], dialog);
}

// The navigation buttons on the first, middle and last items of a dialog of several; skip ends
// the dialog from any of them.
TEST_F(DialogScreenTest, ButtonStatesFollowTheIndex) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::DialogScreen* dialog = Open(app, "intro");
  ASSERT_NE(dialog, nullptr);
  gui::DialogScreen::DialogPage& page = dialog->page();
  struct Case {
    int index;
    bool prev, next, ok;
  };
  const Case cases[] = {{0, false, true, false}, {1, true, true, false}, {3, true, false, true}, {0, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    while (page.index() < c.index) page.next();
    while (page.index() > c.index) page.previous();
    EXPECT_EQ(page.prev_button().is_enabled(), c.prev);
    EXPECT_EQ(page.next_button().is_enabled(), c.next);
    EXPECT_TRUE(page.skip_button().is_visible());
    EXPECT_TRUE(page.skip_button().is_enabled());
    EXPECT_EQ(page.item_buttons().at(0)->is_visible(), c.ok);
  }
  // Escape and Enter neither step nor leave; only the buttons do.
  for (uint32_t key : {platform::VK_ESCAPE, platform::VK_RETURN, uint32_t{'P'}}) {
    platform::send_message(window, platform::WM_KEYDOWN, key, 0);
    Step(app, 2);
  }
  EXPECT_EQ(screens.top_screen(), dialog);
  EXPECT_EQ(page.index(), 0);
  ClickToEnd(app, page.skip_button(), dialog);
}

// A sub-quest without a dialog still gets its screen: an empty page whose only way out is skip.
TEST_F(DialogScreenTest, ASubQuestWithoutADialogOffersSkipOnly) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  varok::gleam::quests::Quests quests;
  auto quest = std::make_shared<varok::gleam::quests::Quest>(&quests, "q");
  auto data = std::make_shared<gui::DialogScreenData>(screens, gui::string_from_default(), "silent");
  data->sub_quest = std::make_shared<varok::gleam::quests::SubQuest>(quest.get(), "silent");
  std::shared_ptr<gui::DialogScreen> screen = gui::DialogScreen::create(data);
  ASSERT_NE(screen, nullptr);
  screen->set_notify([this] { ++notified; });
  screens.session_controller()->push_modal_screen(screen);
  Settle(app, 12);
  gui::DialogScreen::DialogPage& page = screen->page();
  EXPECT_TRUE(page.item_buttons().empty());
  EXPECT_FALSE(page.next_button().is_enabled());
  EXPECT_FALSE(page.prev_button().is_enabled());
  EXPECT_TRUE(page.skip_button().is_visible());
  EXPECT_EQ(page.talker().image(), nullptr);
  ClickToEnd(app, page.skip_button(), screen.get());
}

// The first dialog on top in a run writes the profiler's report, with the program's time, to the
// per-user folder (never into the program's own), and no later dialog writes it again.
TEST_F(DialogScreenTest, TheFirstDialogOfARunWritesTheProfilersReport) {
  testing_support::ProgramInItsFolder app;
  ToTheMap(app);
  varok::game::logic::test::LogCapture log;
  const std::filesystem::path report = varok::gleam::user_data_path("profile.log");
  ASSERT_EQ(report.string().rfind(user.path(), 0), 0u) << report;
  ASSERT_FALSE(std::filesystem::exists(report));
  gui::DialogScreen* dialog = Open(app, "intro");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(log.count("ProfileBlock::report_to_log() time = "), 1) << log.text();
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_FALSE(std::filesystem::exists(program / "profile.log"));

  ClickToEnd(app, dialog->page().skip_button(), dialog);
  std::filesystem::remove(report);
  ASSERT_NE(Open(app, "intro"), nullptr);
  EXPECT_EQ(log.count("ProfileBlock::report_to_log() time = "), 1);
  EXPECT_FALSE(std::filesystem::exists(report));
}

// P on a dialog writes the profiler's report again (to the per-user folder) only as a developer
// key: with debug/@cheating, and not while a text box has the keyboard, where P (or p) is typing.
TEST_F(DialogScreenTest, PWritesTheReportOnlyWhenCheatingAndNoTextBoxHasTheKeyboard) {
  testing_support::ProgramInItsFolder app;
  ToTheMap(app);
  gui::DialogScreen* dialog = Open(app, "intro");
  ASSERT_NE(dialog, nullptr);
  const std::filesystem::path report = varok::gleam::user_data_path("profile.log");
  struct Case {
    const char* name;
    bool cheating;
    bool typing;
    bool written;
  };
  for (const Case& c : {Case{"no cheating", false, false, false}, Case{"cheating", true, false, true},
                        Case{"cheating, typing", true, true, false}, Case{"typing", false, true, false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(report);
    varok::gleam::app_config().set<bool>("debug/@cheating", c.cheating);
    std::unique_ptr<varok::gleam::EditBox> box;
    if (c.typing) {
      box = std::make_unique<varok::gleam::EditBox>(*app.GetWidgetManager());
      box->focus();
      ASSERT_TRUE(varok::gleam::text_entry_focused());
    }
    // Shift+P and p are the same key; only the typed character differs.
    for (char16_t typed : {u'P', u'p'}) {
      platform::send_message(window, platform::WM_KEYDOWN, 'P', 0);
      platform::send_message(window, platform::WM_CHAR, typed, 0);
      platform::send_message(window, platform::WM_KEYUP, 'P', 0xC0000000u);
      Step(app);
    }
    EXPECT_EQ(std::filesystem::exists(report), c.written);
    EXPECT_FALSE(std::filesystem::exists(program / "profile.log"));
  }
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
}

}  // namespace
