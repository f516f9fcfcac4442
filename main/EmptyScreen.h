#pragma once
// Stands in for the empty screen of the flow screens until they are built: the modal veil a
// tutor shows its hint on. It covers the screen below with black of the given alpha, or, when
// the skin's "fading_screen_below_type" of "menu/empty_screen" is "fading_to_black_and_white",
// with a grey copy of the screen below that fades in. Each tooltip's region without dark stays
// clear of the veil (in colour under the grey copy). Once none of its tooltips is enabled, the
// screen pops itself and ends the tutor's hint.
//
// Also the screens' side of a tutor over the session controller.
#include <memory>
#include <vector>

#include "Gui/BasicScreen.h"
#include "Gui/Tutor.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class ScreenSystem;
class SessionControllerBase;

class EmptyScreen : public BasicModalScreen {
 public:
  EmptyScreen(SessionControllerBase& controller, Tutor& tutor, int veil_alpha);
  ~EmptyScreen() override;

  // The tooltip becomes a child of the screen's control; its region without dark stays clear.
  void fade_below(std::shared_ptr<TutorTooltip> tooltip);
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;

  bool grey() const { return m_grey; }
  int veil_alpha() const { return m_alpha; }
  const TutorTooltips& tooltips() const { return m_tooltips; }

 private:
  void build_veil();

  SessionControllerBase& m_controller;
  Tutor& m_tutor;
  int m_alpha;
  bool m_grey = false;
  float m_fade_time = 1.0f;
  float m_time = 0;
  bool m_ended = false;
  TutorTooltips m_tooltips;
  // The covered screen's grey picture; empty for the black veil.
  std::unique_ptr<Gleam::MemoryImage> m_below;
  std::unique_ptr<Gleam::MemoryImage> m_veil;
};

// The tutor's session over the session controller of the game's screen system.
class ScreenTutorSession : public TutorSession {
 public:
  explicit ScreenTutorSession(SessionControllerBase& controller) : m_controller(controller) {}

  logic::GamePacketSender& game_packet_sender() override;
  std::shared_ptr<core::CampaignPlayer> campaign_player() override;
  const screens::Screen* top_screen() const override;
  bool screen_commands_waiting() const override;
  const screens::Screen* game_screen_of(const GameDesktop& desktop) const override;
  void show_hint(Tutor& tutor, const TutorTooltips& tooltips, int veil_alpha) override;

 private:
  SessionControllerBase& m_controller;
};

// The stand-in screens cover the whole screen unless the skin places them.
void fill_screen(gleam::Control& control);

}  // namespace varok::game::gui
