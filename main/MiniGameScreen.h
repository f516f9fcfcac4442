#pragma once
// Stands in for the mini-game screen until the mini-games are built: a full screen that runs a
// bare mini-game of a kind (its play time moves at every step while it is not paused) with the
// mini-game screen's tutor, and names its kind and key on a slate. "solve" or Enter solves it:
// the mini-game complete screen shows, and its continue takes both screens away and calls the
// completion callback. Escape leaves (the screen pops itself; the leave callback is asked not to
// pop). Space or a loss of the window's focus pauses it under the pause screen. Whoever drives
// it posts the mini-game's events on the session's bus: 16 to 22, 47 (the pipe-move test switched
// early) and 50 to 53 (the lock's warnings, a successful turn and a foul).
#include <functional>
#include <memory>
#include <string>

#include "Gui/BasicScreen.h"
#include "Gui/Tutor.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

class ScreenSystem;
class ScreenDataBasic;
class InputControl;

class MiniGameScreen : public BasicScreen, public TutorMiniGameHost {
 public:
  MiniGameScreen(ScreenSystem& system, int mini_game_type, std::string key = {});
  ~MiniGameScreen() override;

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_forward() override { solve(); }
  void on_cancel() override { leave(); }
  const screens::Screen& host_screen() const override { return *this; }
  gleam::Control& host_control() const override { return control(); }
  gleam::MiniGameBase* mini_game() const override { return m_game.get(); }
  int mini_game_type() const override { return m_type; }
  const std::string& key() const { return m_key; }

  void set_on_complete(std::function<void()> callback) { m_on_complete = std::move(callback); }
  // The bool asks the receiver to pop the top screen.
  void set_on_close(std::function<void(bool)> callback) { m_on_close = std::move(callback); }
  // Called once the screen has left the stack.
  void set_on_removed(std::function<void()> callback) { m_on_removed = std::move(callback); }
  void on_popped() override;
  // The mini-game is won: the complete screen follows (once).
  void solve();
  void leave();
  // Pauses the mini-game under the pause screen, unless it is paused already.
  void open_pause_screen();
  gleam::ImageTextPushButton& solve_button() { return *m_solve; }

  // Sends the action on the session's bus.
  void post(int action_id);
  // Null without a session controller.
  Tutor* tutor() const { return m_tutor.get(); }

 private:
  void on_continue();
  // Modally, through the session controller when there is one.
  void push_over(std::shared_ptr<BasicScreen> screen);

  ScreenSystem& m_system;
  int m_type;
  std::string m_key;
  std::unique_ptr<gleam::MiniGameBase> m_game = std::make_unique<gleam::MiniGameBase>();
  std::unique_ptr<TutorSession> m_session;
  std::unique_ptr<Tutor> m_tutor;
  std::unique_ptr<gleam::ImageTextPushButton> m_solve;
  std::unique_ptr<InputControl> m_keys;
  std::function<void()> m_on_complete;
  std::function<void(bool)> m_on_close;
  // Whether losing the focus leaves the game running; asked every update, read once.
  bool m_keep_running_without_focus = false;
  std::function<void()> m_on_removed;
  // The last screen pushed over this one, kept alive also without a session controller.
  std::shared_ptr<BasicScreen> m_over;
  bool m_solved = false;
};

// The mini-game screen of the mini-game data's kind and key; null, noted, for other data.
std::shared_ptr<MiniGameScreen> make_mini_game_screen(const std::shared_ptr<ScreenDataBasic>& data);

}  // namespace varok::game::gui
