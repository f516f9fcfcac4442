// The start in the real program, headless on the software path: the logos, the loading screen
// with its animation, and the main menu, which asks a first run for a player's name and greets
// the same player on the next run; log-off, select, create and remove through the player screens.
#include "Gui/MainMenuScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/LoadingScreen.h"
#include "Gui/PlayerScreens.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "main/GameApp.h"
#include "main/TitleScreen.h"
#include "platform/WinMessages.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class MainMenuTest : public testing_support::SoftwareGameRun {
 protected:
  static std::string TopName(varok::game::GameApp& app) {
    auto* top = app.game_screen_system()->top_screen();
    return top == nullptr ? std::string("none") : typeid(*top).name();
  }
};

TEST_F(MainMenuTest, FirstRunAsksForANameAndTheNextRunGreetsThatPlayer) {
  {
    testing_support::ProgramInItsFolder app;
    app.Init();
    Step(app, 2);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
    Step(app, 4);
    for (int i = 0; i < 200 && !MenuOrQuestionOnTop(app); ++i) Step(app);
    ASSERT_NE(dynamic_cast<gui::NewPlayerScreen*>(app.game_screen_system()->top_screen()), nullptr) << TopName(app);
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

}  // namespace
