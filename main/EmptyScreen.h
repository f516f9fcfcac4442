#pragma once
// The modal veil a tutor shows its hints on. It darkens the screen below with black of the given
// alpha or, when the skin's "fading_screen_below_type" of "menu/empty_screen" is
// "fading_to_black_and_white", fades it to grey over the skin's time. The controls lent to it
// show in full colour: under a lent control's highlight picture the dark thins, or the colour
// comes back. Once none of its lent controls is enabled, it pops itself and ends the tutor's hint.
// A lesson comes when its time has come, which may be just as the player clicks on the scene: a
// click on the veil outside the lessons closes them and goes on to the scene, so it is not lost.
//
// Also the screens' side of a tutor over the session controller.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "Gui/tutor/Tutor.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class ScreenSystem;
class SessionControllerBase;

class EmptyScreen : public BasicModalScreen {
 public:
  enum Mode { darkening = 0, fading_to_grey = 1 };

  EmptyScreen(SessionControllerBase& controller, Tutor& tutor, int veil_alpha);
  ~EmptyScreen() override;

  // The control becomes a child of the screen's control and keeps the veil open while enabled;
  // the highlight picture (placed on screen) shows in colour.
  void add_control(std::shared_ptr<gleam::Control> control, const RegionWithoutDark& highlight = {});
  // A tooltip lent with its region without dark as its highlight.
  void fade_below(std::shared_ptr<TutorTooltip> tooltip);
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  // A press on the veil away from its lessons: it closes them, and once the veil has gone the
  // press is made again, at the same place, on the screen below, for which it was meant.
  void on_select() override;
  void on_popped() override;
  // Where a press on the veil waits to be handed on, when one does.
  const std::optional<math::Point2<int>>& press_to_pass_on() const { return m_pass_on; }

  bool grey() const { return m_mode == fading_to_grey; }
  int veil_alpha() const { return m_alpha; }
  // 0 to 255: how far the grey picture has faded in.
  int grey_alpha() const;
  const TutorTooltips& tooltips() const { return m_tooltips; }
  Gleam::MemoryImage* overlay() const { return m_overlay.get(); }
  Gleam::MemoryImage* grey_picture() const { return m_grey.get(); }
  Gleam::MemoryImage* colour_picture() const { return m_colour.get(); }

 private:
  SessionControllerBase& m_controller;
  Tutor& m_tutor;
  int m_alpha;
  std::vector<std::shared_ptr<gleam::Control>> m_controls;
  TutorTooltips m_tooltips;
  int m_mode = darkening;
  math::Point2<int> m_below_position{};
  std::unique_ptr<Gleam::MemoryImage> m_overlay;
  float m_fade_time = 1.0f;
  std::unique_ptr<Gleam::MemoryImage> m_grey;
  std::unique_ptr<Gleam::MemoryImage> m_colour;
  // Whole milliseconds, so that the grey is complete exactly at the fade time.
  int64_t m_faded_ms = 0;
  bool m_ended = false;
  std::optional<math::Point2<int>> m_pass_on;
};

// The tutor's session over the session controller of the game's screen system.
class ScreenTutorSession : public TutorSession {
 public:
  explicit ScreenTutorSession(SessionControllerBase& controller) : m_controller(controller) {}

  logic::GamePacketSender& game_packet_sender() override;
  std::shared_ptr<core::CampaignPlayer> campaign_player() override;
  const screens::Screen* top_screen() const override;
  bool screen_commands_waiting() const override;
  bool select_held() const override;
  const screens::Screen* game_screen_of(const GameDesktop& desktop) const override;
  void show_hint(Tutor& tutor, const TutorTooltips& tooltips, int veil_alpha) override;

 private:
  SessionControllerBase& m_controller;
};

// A screen that the skin does not place covers the whole screen.
void fill_screen(gleam::Control& control);

}  // namespace varok::game::gui
