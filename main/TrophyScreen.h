#pragma once
// Stands in for the trophy screen until the menus are built: a full screen with the trophy
// room's tutor, which it moves on at every step.
#include <memory>

#include "Gui/BasicScreen.h"
#include "Gui/Tutor.h"

namespace varok::game::gui {

class ScreenSystem;

class TrophyScreen : public BasicScreen, public TutorTrophyHost {
 public:
  explicit TrophyScreen(ScreenSystem& system);
  ~TrophyScreen() override;

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  const screens::Screen& host_screen() const override { return *this; }
  gleam::Control& host_control() const override { return control(); }
  // Null without a session controller.
  Tutor* tutor() const { return m_tutor.get(); }

 private:
  std::unique_ptr<TutorSession> m_session;
  std::unique_ptr<Tutor> m_tutor;
};

}  // namespace varok::game::gui
