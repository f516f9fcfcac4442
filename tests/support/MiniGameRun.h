#pragma once
// The real program with the input a player gives a mini-game: the mini-game actions of the demo
// campaign opened from the map, clicks, drags, keys held over frames and waits, and each kind
// solved or left as a player would. Each kind adds its solver here.
#include <gtest/gtest.h>

#include <string>

#include "Gui/MiniGameCompleteScreen.h"
#include "main/EmptyScreen.h"
#include "main/MiniGamePlaceholder.h"
#include "main/MiniGameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/MiniGameActions.h"
#include "support/SoftwareGameRun.h"

namespace testing_support {

class MiniGameRun : public SoftwareGameRun {
 public:
  // Action `index` of the campaign level opened through the map on top; the mini-game's screen on
  // top afterwards (past the lesson its kind teaches first), or null.
  varok::game::gui::MiniGameScreen* OpenMiniGameAction(varok::game::GameApp& app, const std::string& level,
                                                       uint32_t index) {
    varok::game::gui::ScreenSystem& screens = *app.game_screen_system();
    varok::game::gui::CampaignScreen& map = MapOnTop(app);
    auto screen = varok::game::gui::open_mini_game_action(screens, map.campaign_manager(), level, index);
    if (screen) screens.session_controller()->push_modal_screen(screen);
    Step(app, 3);
    PastTheLesson(app);
    return Top<varok::game::gui::MiniGameScreen>(app);
  }

  // The tutor's lessons over the screen, while one shows, each closed by its OK button.
  void PastTheLesson(varok::game::GameApp& app) {
    for (int i = 0; i < 8; ++i) {
      auto* veil = Top<varok::game::gui::EmptyScreen>(app);
      if (veil == nullptr || veil->tooltips().empty()) return;
      ClickControl(app, veil->tooltips()[0]->ok_button());
      Step(app, 2);
    }
  }

  // The key held down for `frames` updates, then let go, as a player presses it.
  void HoldKey(varok::game::GameApp& app, uint32_t key, int frames = 2) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, key, 0);
    Step(app, frames);
    platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, key, 0xC0000000u);
    Step(app);
  }

  // Pressed at one point, moved there in `moves` steps, released: a drag.
  void Drag(varok::game::GameApp& app, int from_x, int from_y, int to_x, int to_y, int moves = 8) {
    auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(from_x, from_y));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(from_x, from_y));
    Step(app);
    for (int i = 1; i <= moves; ++i) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1,
                             at(from_x + (to_x - from_x) * i / moves, from_y + (to_y - from_y) * i / moves));
      Step(app);
    }
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(to_x, to_y));
    Step(app);
  }

  // The mini-game on top won by its kind's way; the complete screen on top afterwards, or null.
  varok::game::gui::MiniGameCompleteScreen* SolveMiniGame(varok::game::GameApp& app) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) {
      ADD_FAILURE() << "no mini-game on top: " << TopName(app);
      return nullptr;
    }
    if (dynamic_cast<varok::game::gui::MiniGamePlaceholder*>(screen->mini_game()) != nullptr) {
      HoldKey(app, platform::VK_RETURN);
    } else {
      ADD_FAILURE() << "no solver for the kind of type " << screen->mini_game_type();
      return nullptr;
    }
    return WaitFor<varok::game::gui::MiniGameCompleteScreen>(app, 10);
  }

  // The complete screen's continue, once its push transition has run.
  void ContinueFromComplete(varok::game::GameApp& app, varok::game::gui::MiniGameCompleteScreen& complete) {
    Step(app, 20);
    ClickControl(app, complete.continue_button());
  }

  // The mini-game on top left by its close button.
  void CloseMiniGame(varok::game::GameApp& app) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    ASSERT_NE(screen, nullptr) << TopName(app);
    ClickControl(app, screen->close_button());
  }
};

}  // namespace testing_support
