#pragma once
// Stands in for the mini-game screen until the mini-games are built: a full screen that runs a
// bare mini-game of a kind (its play time moves at every step while it is not paused) with the
// mini-game screen's tutor. Whoever drives it posts the mini-game's events on the session's bus:
// 16 to 22, 47 (the pipe-move test switched early) and 50 to 53 (the lock's warnings, a
// successful turn and a foul).
#include <memory>

#include "Gui/BasicScreen.h"
#include "Gui/Tutor.h"
#include "src/varok/gleam/MiniGameBase.h"

namespace varok::game::gui {

class ScreenSystem;

class MiniGameScreen : public BasicScreen, public TutorMiniGameHost {
 public:
  MiniGameScreen(ScreenSystem& system, int mini_game_type);
  ~MiniGameScreen() override;

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  const screens::Screen& host_screen() const override { return *this; }
  gleam::Control& host_control() const override { return control(); }
  gleam::MiniGameBase* mini_game() const override { return m_game.get(); }
  int mini_game_type() const override { return m_type; }

  // Sends the action on the session's bus.
  void post(int action_id);
  // Null without a session controller.
  Tutor* tutor() const { return m_tutor.get(); }

 private:
  ScreenSystem& m_system;
  int m_type;
  std::unique_ptr<gleam::MiniGameBase> m_game = std::make_unique<gleam::MiniGameBase>();
  std::unique_ptr<TutorSession> m_session;
  std::unique_ptr<Tutor> m_tutor;
};

}  // namespace varok::game::gui
