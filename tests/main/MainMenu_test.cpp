// The start in the real program, headless on the software path: the logos, the loading screen
// with its animation, and the main menu, which asks a first run for a player's name and greets
// the same player on the next run; log-off, select, create and remove through the player screens;
// a new game's start comics before the map; the drawing board under the title.
#include "Gui/screens/MainMenuScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/LoadingScreen.h"
#include "Gui/screens/Painter.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/GameApp.h"
#include "main/CampaignScreen.h"
#include "platform/Cursor.h"
#include "platform/Shell.h"
#include "platform/WinMessages.h"
#include "src/varok/Strings.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/utils.h"
#include "support/PngFile.h"
#include "support/ProgramData.h"
#include "support/TempFolder.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class MainMenuTest : public testing_support::SoftwareGameRun {
 protected:
  static varok::game::core::Session& SessionOf(varok::game::GameApp& app) {
    return *app.game_screen_system()->session_controller()->session();
  }
  // The menu with Ann logged in, and its Change player clicked: the player list on top, or null;
  // the menu under it.
  gui::SelectPlayerScreen* AnnsPlayerList(varok::game::GameApp& app, gui::MainMenuScreen** menu = nullptr) {
    ToTheMainMenu(app, u"Ann");
    auto* shown = Top<gui::MainMenuScreen>(app);
    if (menu != nullptr) *menu = shown;
    if (shown == nullptr) return nullptr;
    ClickControl(app, shown->logoff_button());
    return Top<gui::SelectPlayerScreen>(app);
  }
  // The first run's question on top.
  void ToTheFirstQuestion(varok::game::GameApp& app) {
    app.Init();
    Step(app, 2);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
    Step(app, 4);
    UpdateWhile(app, 200, [&] { return !MenuOrQuestionOnTop(app); });
  }
  // The screens above the menu taken off.
  void BackToTheMenu(varok::game::GameApp& app) {
    for (int i = 0; i < 8 && !MenuOnTop(app); ++i) {
      app.game_screen_system()->pop();
      Step(app, 2);
    }
  }
};

// The pointer is hidden over the logos and while loading; the first question has it back.
TEST_F(MainMenuTest, FirstRunAsksForANameAndTheNextRunGreetsThatPlayer) {
  {
    testing_support::ProgramInItsFolder app;
    app.Init();
    Step(app, 2);
    EXPECT_FALSE(platform::cursor_shown()) << "over the logos";
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
    Step(app, 4);
    ASSERT_NE(Top<gui::LoadingScreen>(app), nullptr) << TopName(app);
    EXPECT_FALSE(platform::cursor_shown()) << "while loading";
    UpdateWhile(app, 200, [&] { return !MenuOrQuestionOnTop(app); });
    ASSERT_NE(dynamic_cast<gui::NewPlayerScreen*>(app.game_screen_system()->top_screen()), nullptr) << TopName(app);
    EXPECT_TRUE(platform::cursor_shown()) << "once the loading has closed";
    Type(app, u"Ann Lee");
    {
      auto* ask = dynamic_cast<gui::NewPlayerScreen*>(app.game_screen_system()->top_screen());
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(varok::to_narrow(ask->name_box().text()), "Ann Lee");
      EXPECT_TRUE(ask->ok_button().is_enabled());
    }
    Press(app, platform::VK_RETURN);
    Step(app, 4);
    auto* menu = dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen());
    ASSERT_NE(menu, nullptr) << TopName(app);
    EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, Ann Lee!");
    app.Shutdown();
  }
  {
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app, u"Nobody");
    auto* menu = dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen());
    ASSERT_NE(menu, nullptr) << TopName(app);
    EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, Ann Lee!");
  }
}

// The name is taken without the spaces around it: spaces alone leave the question open with its
// OK off (Enter too does nothing), and "  Anna  " greets and stores Anna.
TEST_F(MainMenuTest, ANameOfSpacesIsRefusedAndSpacesAroundANameAreNotKept) {
  testing_support::ProgramInItsFolder app;
  ToTheFirstQuestion(app);
  auto* ask = Top<gui::NewPlayerScreen>(app);
  ASSERT_NE(ask, nullptr) << TopName(app);
  Settle(app, 20);
  Type(app, u"   ");
  EXPECT_FALSE(ask->ok_button().is_enabled());
  Press(app, platform::VK_RETURN);
  Step(app, 4);
  EXPECT_EQ(Top<gui::NewPlayerScreen>(app), ask) << "still asking";
  EXPECT_TRUE(SessionOf(app).profiles().profiles().empty());
  Type(app, u"Anna  ");
  EXPECT_TRUE(ask->ok_button().is_enabled());
  Press(app, platform::VK_RETURN);
  Step(app, 4);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr) << TopName(app);
  EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, Anna!");
  ASSERT_EQ(SessionOf(app).profiles().profiles().size(), 1u);
  EXPECT_EQ(SessionOf(app).profiles().profiles()[0]->name(), "Anna");
}

// The loading animation at two moments (the wheel fading in, the lighthouse's beam half revealed
// with the progress text in the second font left of its edge; then the gulls), the first
// question over the menu, and the menu greeting the player.
TEST_F(MainMenuTest, LoadingAnimationQuestionAndMenuGoldenFrames) {
  testing_support::ProgramInItsFolder app;
  app.Init();
  Step(app, 2);
  platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
  Step(app, 2);
  ASSERT_NE(Top<gui::LoadingScreen>(app), nullptr) << TopName(app);
  Step(app, 8);
  ExpectGolden(Area{"loading_early", 0, 0, kWidth, kHeight});
  Settle(app, 20);
  ASSERT_NE(Top<gui::LoadingScreen>(app), nullptr) << TopName(app);
  ExpectGolden(Area{"loading_late", 0, 0, kWidth, kHeight});
  UpdateWhile(app, 200, [&] { return !MenuOrQuestionOnTop(app); });
  Step(app, 4);
  ASSERT_NE(Top<gui::NewPlayerScreen>(app), nullptr) << TopName(app);
  Type(app, u"Ann Lee");
  ExpectGolden(Area{"menu_new_player", 0, 0, kWidth, kHeight});
  Press(app, platform::VK_RETURN);
  Step(app, 4);
  ASSERT_NE(Top<gui::MainMenuScreen>(app), nullptr) << TopName(app);
  ExpectGolden(Area{"menu_welcome", 0, 0, kWidth, kHeight});
}

// Cancelling the first question makes no player: the menu, uncovered, asks again. The box
// refuses a name wider than its configured width.
TEST_F(MainMenuTest, CancellingTheFirstQuestionMakesNoPlayerAndTheMenuAsksAgain) {
  testing_support::ProgramInItsFolder app;
  ToTheFirstQuestion(app);
  ASSERT_NE(Top<gui::NewPlayerScreen>(app), nullptr) << TopName(app);
  gui::NewPlayerScreen* first = Top<gui::NewPlayerScreen>(app);
  // A name wider than new_player_screen/@name_max_width is not taken whole by the box.
  const std::u16string wide(30, u'W');
  Type(app, wide);
  EXPECT_GT(first->name_box().text().size(), 0u);
  EXPECT_LT(first->name_box().text().size(), wide.size());
  Press(app, platform::VK_ESCAPE);
  Step(app, 4);
  EXPECT_FALSE(SessionOf(app).logged_in());
  EXPECT_TRUE(SessionOf(app).profiles().profiles().empty());
  ASSERT_NE(Top<gui::NewPlayerScreen>(app), nullptr) << TopName(app);
  EXPECT_NE(Top<gui::NewPlayerScreen>(app), first) << "a new question";
}

// Change player: the chosen name's bar lies on the list's box, and nothing of it runs past the
// box's right edge.
TEST_F(MainMenuTest, TheChosenPlayersBarStaysInsideTheListsBox) {
  testing_support::ProgramInItsFolder app;
  auto* select = AnnsPlayerList(app);
  ASSERT_NE(select, nullptr) << TopName(app);
  ASSERT_EQ(select->list().selected_index(), 0);
  Settle(app, 30);
  Gleam::Image* box = varok::gleam::skin_access().find_image("menu/select-player/list-box/background");
  ASSERT_NE(box, nullptr);
  const Gleam::Point at = select->list().GetManagerPosition();
  Gleam::MemoryImage screen;
  screen.CreateBlank(kWidth, kHeight);
  varok::gleam::capture_screen(screen);
  // The skin's "select" colour, 168; 128; 84, on the first line (within the frame's rounding).
  const auto bar = [&screen](int x, int y) {
    const uint32_t p = screen.GetBits()[static_cast<size_t>(y * kWidth + x)];
    return std::abs(static_cast<int>((p >> 16) & 0xFF) - 168) <= 2 && std::abs(static_cast<int>((p >> 8) & 0xFF) - 128) <= 2 &&
           std::abs(static_cast<int>(p & 0xFF) - 84) <= 2;
  };
  const int y = at.y + 8;
  EXPECT_TRUE(bar(at.x + 2, y)) << "the chosen name's bar";
  for (int x = at.x + box->width; x < at.x + box->width + 24; ++x) EXPECT_FALSE(bar(x, y)) << "the bar at x " << x;
}

// Log-off opens the player list; a new player is made there and logged in, both screens go; a
// confirmed removal of the logged-in player logs it out first, and the menu asks for a player.
// Every step is a click or a key on the window.
TEST_F(MainMenuTest, PlayersAreSelectedCreatedAndRemovedThroughThePlayerScreens) {
  testing_support::ProgramInItsFolder app;
  gui::MainMenuScreen* menu = nullptr;
  auto* select = AnnsPlayerList(app, &menu);
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(select, nullptr) << TopName(app);
  EXPECT_EQ(select->list().line_count(), 1);
  EXPECT_EQ(select->list().selected_index(), 0);
  Settle(app, 20);

  ClickControl(app, select->new_player_button());
  ASSERT_NE(Top<gui::NewPlayerScreen>(app), nullptr) << TopName(app);
  Type(app, u"Ann");
  EXPECT_FALSE(Top<gui::NewPlayerScreen>(app)->ok_button().is_enabled()) << "a taken name";
  // Enter is refused as OK is: a taken name never logs in the player who has it.
  Press(app, platform::VK_RETURN);
  Step(app, 4);
  ASSERT_NE(Top<gui::NewPlayerScreen>(app), nullptr) << TopName(app);
  Type(app, u"a");
  EXPECT_TRUE(Top<gui::NewPlayerScreen>(app)->ok_button().is_enabled());
  Settle(app, 20);
  ClickControl(app, Top<gui::NewPlayerScreen>(app)->ok_button());
  Step(app, 2);
  ASSERT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);
  EXPECT_EQ(SessionOf(app).profile()->name(), "Anna");
  EXPECT_EQ(menu->welcome_text(), u"Welcome aboard, Anna!");

  ClickControl(app, menu->logoff_button());
  select = Top<gui::SelectPlayerScreen>(app);
  ASSERT_NE(select, nullptr) << TopName(app);
  ASSERT_EQ(select->list().line_count(), 2);
  EXPECT_EQ(select->list().selected_index(), 1) << "the last logged player";
  Settle(app, 20);
  ClickControl(app, select->remove_player_button());
  ASSERT_NE(Top<gui::ConfirmRemovePlayerScreen>(app), nullptr) << TopName(app);
  Press(app, platform::VK_RETURN);
  Step(app, 2);
  EXPECT_FALSE(SessionOf(app).logged_in()) << "the removed player is logged out";
  EXPECT_EQ(SessionOf(app).profiles().profiles().size(), 1u);
  ASSERT_EQ(Top<gui::SelectPlayerScreen>(app), select) << TopName(app);
  EXPECT_EQ(select->list().line_count(), 1);
  EXPECT_EQ(select->list().selected_index(), 0);
  Press(app, platform::VK_ESCAPE);
  Step(app, 4);
  ASSERT_NE(Top<gui::SelectPlayerScreen>(app), nullptr) << "the menu asks for a player: " << TopName(app);
  Press(app, platform::VK_RETURN);
  Step(app, 4);
  ASSERT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);
  EXPECT_EQ(SessionOf(app).profile()->name(), "Ann");
}

// Play for a player who never played shows the start comics; read to their end, they give way to
// the campaign map, which starts the chapter's first level by itself. Once the player has played,
// Play asks whether to go on: cancel stays on the menu, going on opens the map, and a new game
// starts the campaign anew, again with the start comics before the map.
TEST_F(MainMenuTest, ANewGameShowsTheStartComicsThenTheMapAndAPlayedCampaignAsksWhetherToGoOn) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr) << TopName(app);
  ClickControl(app, menu->play_button());
  auto* comics = Top<gui::ComicsScreen>(app);
  ASSERT_NE(comics, nullptr) << "a new game opens with the start comics: " << TopName(app);
  EXPECT_EQ(comics->fragments().size(), 3u) << "every picture of the start page";
  EXPECT_EQ(MapShown(app), nullptr) << "the map waits for the comics";
  Settle(app, 20);
  EXPECT_EQ(comics->text().text(), u"A storm came down on the coast that night.");
  ReadTheStartComics(app);
  ASSERT_NE(MapShown(app), nullptr) << TopName(app);
  EXPECT_EQ(SessionOf(app).progress()->level_id_curr(), varok::StrDup("0;0")) << "the first level is started";
  BackToTheMenu(app);
  ASSERT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);

  SessionOf(app).progress()->add_play_time(5);
  struct Case {
    int answer;
    bool comics;
    bool map;
  };
  for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{2, true, true}}) {
    SCOPED_TRACE(c.answer);
    ClickControl(app, menu->play_button());
    auto* ask = Top<gui::ContinueSavedGameScreen>(app);
    ASSERT_NE(ask, nullptr) << TopName(app);
    Settle(app, 20);
    ClickControl(app, c.answer == 0   ? ask->cancel_button()
                      : c.answer == 1 ? ask->load_button()
                                      : ask->start_new_button());
    EXPECT_EQ(Top<gui::ComicsScreen>(app) != nullptr, c.comics) << TopName(app);
    ReadTheStartComics(app);
    EXPECT_EQ(MapShown(app) != nullptr, c.map) << TopName(app);
    BackToTheMenu(app);
    EXPECT_EQ(SessionOf(app).progress()->play_time() == 0, c.answer == 2) << "a new game starts the campaign anew";
    if (c.answer == 2) SessionOf(app).progress()->add_play_time(5);
  }
}

// A finished campaign is kept until the player chooses to start anew: Play asks first, as for a
// campaign in progress, and only "start new" wipes it.
TEST_F(MainMenuTest, PlayAfterAFinishedCampaignAsksBeforeStartingAnew) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr) << TopName(app);
  varok::game::core::CampaignProgressBase& progress = *SessionOf(app).progress();
  for (int round = 0; round < 20 && !progress.open_levels().empty(); ++round) {
    for (const varok::StrDup& level : progress.open_levels()) {
      progress.start_level(level);
      while (!progress.level_info(level).complete)
        progress.on_level_action_done(level, progress.level_action_curr_index(level));
      progress.finish_level(level);
    }
  }
  ASSERT_TRUE(progress.open_levels().empty()) << "the campaign is finished";
  progress.add_play_time(600);
  const auto finished = [&] {
    return SessionOf(app).progress()->open_levels().empty() && SessionOf(app).progress()->play_time() > 0;
  };

  ClickControl(app, menu->play_button());
  auto* ask = Top<gui::ContinueSavedGameScreen>(app);
  ASSERT_NE(ask, nullptr) << "a finished campaign is not wiped unasked: " << TopName(app);
  EXPECT_TRUE(finished());
  Settle(app, 20);
  ClickControl(app, ask->cancel_button());
  ASSERT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);
  EXPECT_TRUE(finished()) << "cancelled, the finished campaign stays";

  ClickControl(app, menu->play_button());
  ask = Top<gui::ContinueSavedGameScreen>(app);
  ASSERT_NE(ask, nullptr) << TopName(app);
  Settle(app, 20);
  ClickControl(app, ask->load_button());
  Settle(app, 20);
  EXPECT_NE(Top<gui::BestResultsScreen>(app), nullptr) << "going on shows the campaign's results: " << TopName(app);
  EXPECT_TRUE(finished()) << "going on keeps the finished campaign";
  BackToTheMenu(app);
  ASSERT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);

  ClickControl(app, menu->play_button());
  ask = Top<gui::ContinueSavedGameScreen>(app);
  ASSERT_NE(ask, nullptr) << TopName(app);
  Settle(app, 20);
  ClickControl(app, ask->start_new_button());
  EXPECT_NE(Top<gui::ComicsScreen>(app), nullptr) << "start new begins the story: " << TopName(app);
  EXPECT_FALSE(SessionOf(app).progress()->open_levels().empty()) << "a fresh campaign";
  EXPECT_EQ(SessionOf(app).progress()->play_time(), 0);
}

// The drawing board moved under the title: wherever the title's lettering is opaque it shows as
// drawn, neither tinted by the board's lighting nor covered by the board.
TEST_F(MainMenuTest, TheBoardLiesUnderTheTitle) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "common_skin.xml", "<Painter position=\"40; 272\"",
                                               "<Painter position=\"360; 60\""));
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr) << TopName(app);
  ASSERT_NE(menu->painter(), nullptr);
  const varok::math::Rect2<int> box = menu->painter()->box();
  const testing_support::PngPicture title = testing_support::ReadPng(program / "data/gui/backgrounds/menu-title.png");
  ASSERT_EQ(title.width, kWidth);
  Gleam::MemoryImage screen;
  screen.CreateBlank(kWidth, kHeight);
  screen.ClearAll();
  varok::gleam::capture_screen(screen);
  int opaque = 0;
  int differing = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      const uint32_t lettering = title.pixels[static_cast<size_t>(y * kWidth + x)];
      if (lettering >> 24 != 0xFF) continue;
      ++opaque;
      differing += (screen.GetBits()[static_cast<size_t>(y * kWidth + x)] & 0xFFFFFFu) != (lettering & 0xFFFFFFu);
    }
  EXPECT_GT(opaque, 1000) << "the board lies under the lettering";
  EXPECT_EQ(differing, 0);
}

// The publisher's page opens only when "website.url" holds a web address, through the desktop's
// opener with the address as its one argument.
TEST_F(MainMenuTest, ThePublisherButtonOpensOnlyAWebAddress) {
  testing_support::TempFolder temp;
  // The opener runs beside the program; it renames its output into place so that the file the test
  // waits for is never seen half written.
  std::ofstream(temp / "opener.sh") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (temp / "opening.txt") +
                                           "' && mv '" + (temp / "opening.txt") + "' '" + (temp / "opened.txt") + "'\n";
  std::filesystem::permissions(temp / "opener.sh", std::filesystem::perms::owner_all);
  const std::string previous = platform::set_web_opener(temp / "opener.sh");
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* menu = Top<gui::MainMenuScreen>(app);
  ASSERT_NE(menu, nullptr) << TopName(app);
  for (const char* refused : {"[InternetShortcut]\nURL=file:///etc/passwd\n", "URL=notepad.exe data\n", "no address"}) {
    std::ofstream(program / "website.url") << refused;
    menu->on_publisher();
    EXPECT_FALSE(std::filesystem::exists(temp / "opened.txt")) << refused;
  }
  std::ofstream(program / "website.url") << "[InternetShortcut]\r\nURL=https://harbour.example/news?a=1&b=2\r\n";
  menu->on_publisher();
  // The opener runs on its own; wait for its record, however long the machine takes.
  for (int i = 0; i < 6000 && !std::filesystem::exists(temp / "opened.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(temp / "opened.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "https://harbour.example/news?a=1&b=2\n");
  platform::set_web_opener(previous);
}

}  // namespace
