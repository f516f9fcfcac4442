#pragma once
// The screen of a running hidden-object level: it owns the play field, starts the level on its
// first step and moves it on at every later one, pauses when the window loses the focus, and
// opens the pause, break, options and mission-failed screens.
#include <functional>
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "Gui/play/GameDesktop.h"
#include "main/ScreenData.h"

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::gui {

class ScreenSystem;

class GameScreen : public BasicScreen {
 public:
  explicit GameScreen(const GameScreenData& data);
  ~GameScreen() override;

  GameDesktop& desktop();
  bool started() const;
  void set_on_level_complete(std::function<void()> callback);
  void set_on_level_finished(std::function<void()> callback);
  void set_on_hud_leave(std::function<void()> callback);
  void set_on_failed(std::function<void()> callback);

  void on_activated() override;
  void on_deactivated() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;

  void open_pause_screen();
  void open_break_screen();
  void on_break_button(int id);
  void on_options_closed(int id);
  void on_mission_failed();
  void on_failed_button(int id);

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

// Null, with the report "game_data", for data of another kind; null, with the report
// "data.level_info", for game data without a level.
std::shared_ptr<GameScreen> make_game_screen(const ScreenDataBasic& data);

// A demo level played on its own, outside the campaign's levels: its id is its name, action 0.
GameScreenData demo_level_data(ScreenSystem& system, const std::string& level_name);

}  // namespace varok::game::gui
