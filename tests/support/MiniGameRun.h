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
#include "support/MiniGameSolutions.h"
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
    } else if (IsSolvedByPresses(*screen)) {
      PlayPresses(app, SolutionPresses(*screen));
    } else if (auto* walk = dynamic_cast<varok::walk::Walk*>(screen->mini_game())) {
      WalkTheRoute(app, *walk, WalkRoute(*walk));
    } else {
      ADD_FAILURE() << "no solver for the kind of type " << screen->mini_game_type();
      return nullptr;
    }
    return WaitFor<varok::game::gui::MiniGameCompleteScreen>(app, 10);
  }

  // The kinds whose solution is a list of presses.
  static bool IsSolvedByPresses(const varok::game::gui::MiniGameScreen& screen) {
    return dynamic_cast<const varok::pipe::PipeConnection*>(screen.mini_game()) != nullptr ||
           dynamic_cast<const varok::puzzle_rotation::PuzzleRotation*>(screen.mini_game()) != nullptr;
  }
  static std::vector<MiniGamePress> SolutionPresses(const varok::game::gui::MiniGameScreen& screen) {
    if (const auto* pipes = dynamic_cast<const varok::pipe::PipeConnection*>(screen.mini_game()))
      return PipeSolution(*pipes);
    if (const auto* puzzle = dynamic_cast<const varok::puzzle_rotation::PuzzleRotation*>(screen.mini_game()))
      return RotationSolution(*puzzle);
    return {};
  }

  // A press of the mini-game on top at its point (in the game's coordinates), let go, as a player
  // clicks; then the steps until the game rests again.
  void PressAt(varok::game::GameApp& app, const MiniGamePress& press) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr) return;
    const auto origin = screen->control().absolute_position();
    const uint32_t at = static_cast<uint32_t>(((origin.y + press.y) << 16) | (origin.x + press.x));
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), press.context ? platform::WM_RBUTTONDOWN : platform::WM_LBUTTONDOWN,
                           press.context ? 2 : 1, at);
    Step(app);
    platform::send_message(app.GetMainWindow(), press.context ? platform::WM_RBUTTONUP : platform::WM_LBUTTONUP, 0, at);
    Step(app);
  }
  void WaitAtRest(varok::game::GameApp& app) {
    for (int i = 0; i < 200; ++i) {
      auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
      if (screen == nullptr || MiniGameAtRest(screen->mini_game())) return;
      Step(app);
    }
    ADD_FAILURE() << "the mini-game never came to rest";
  }
  void PlayPresses(varok::game::GameApp& app, const std::vector<MiniGamePress>& presses) {
    for (const MiniGamePress& press : presses) {
      PressAt(app, press);
      WaitAtRest(app);
    }
  }

  // The walk's button held with the mouse on each waypoint in turn until the hero is there (or,
  // past the last, the game is won), then let go.
  void WalkTheRoute(varok::game::GameApp& app, varok::walk::Walk& walk, const std::vector<varok::walk::Vec2>& route,
                    int limit = 200) {
    auto* screen = Top<varok::game::gui::MiniGameScreen>(app);
    if (screen == nullptr || route.empty()) {
      ADD_FAILURE() << "no way to walk";
      return;
    }
    const auto origin = screen->control().absolute_position();
    auto at = [&origin](varok::walk::Vec2 p) {
      return static_cast<uint32_t>(((origin.y + static_cast<int>(p.y)) << 16) | (origin.x + static_cast<int>(p.x)));
    };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(route[0]));
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(route[0]));
    int steps = 0;
    for (const varok::walk::Vec2& point : route) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1, at(point));
      while (steps++ < limit && Top<varok::game::gui::MiniGameScreen>(app) == screen && !walk.is_finished() &&
             walk.hero() != nullptr && (walk.hero()->position() - point).length() > 2)
        Step(app);
    }
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, at(route.back()));
    Step(app);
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
