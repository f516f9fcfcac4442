#pragma once
// The head-up display of a campaign level: the menu, leave, restart and tip buttons and the close
// button of a separate window, the play time as a clock, the level's score, the tip charge as
// frames, the fouls still allowed as small ghosts wandering in their box, and the background
// picture. It builds the task-list and bonus-task panels and the upper panel, which the scene
// draws as renderers, keeps the area that collected coins fly to, and paints itself into a
// picture for the zoom of the scaling game screen. The play field makes it for a level with a
// level-action id, draws it after the scene and asks it whether a click is its own.
#include <functional>
#include <memory>
#include <string>

#include "logic/PlacementArea.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class BasicButton;
class ImageTextPushButton;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game::gui {

class BonusTaskInterface;
class GameDesktop;
class Ghost;
class TaskListInterface;

// The clock's text of a play time: hours, minutes and seconds of its whole seconds, each of two
// digits at least ("00:00:11", "100:00:00").
std::string clock_text(float seconds);

// What the head-up display shows next when the clock is to show `target`: the play time at once
// for the first frame (`shown` below 0) and for a smaller target, otherwise catching up by at
// most `speed` seconds per second.
float clock_step(float shown, float target, float speed, float dt);

class Interface {
 public:
  explicit Interface(GameDesktop& desktop);
  virtual ~Interface();
  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  // Moves what the display shows (the clock, the fouls' ghosts) by dt, the play time since the
  // previous update (0 while paused), and shows, places and enables its buttons; once per update.
  void update(float dt);
  // Draws what the updates left; drawing moves nothing, so that a frame follows from the updates
  // alone, whenever and however often it is drawn. dt and step are not used.
  void draw(Gleam::Graphics& g, float dt, float step);
  bool is_active() const;
  bool shown() const;
  void set_shown(bool shown);
  void hide_buttons();
  void set_on_menu(std::function<void()> callback);
  // The game screen always sets it: leaving without it is the program's fault.
  void set_on_leave(std::function<void()> callback);
  // What the screens around the play field decide: whether a button may act now (no screen
  // command queued, the play field's screen on top) and how a restart is confirmed. Without them
  // the buttons act while the play field's screen is active, and restart asks nobody.
  void set_screen_hooks(std::function<bool()> can_act, std::function<void()> confirm_restart);
  // Whether the background picture is opaque enough at the point to take the click.
  bool hit_test(math::Point2<int> p) const;
  // The last ghost of the fouls box, taken out; empty, after a report, when the box is empty.
  std::shared_ptr<Ghost> take_ghost();
  // The developer's way back to play from the level editor: the panels empty and the bonus task
  // hides; the hint of the task list stays.
  void clear_panels();
  // A start or a restart: as clear_panels, and the task list's hint goes too.
  void reset_panels();

  TaskListInterface* task_list() const;
  size_t task_element_count() const;
  // The opacity (0 to 255, truncated) of the task list's element number i in list order; 0 past
  // the last.
  int task_element_alpha(size_t i) const;
  // Null when the common skin has no bonus-task panel.
  BonusTaskInterface* bonus_task() const;
  // Empty without the panel; shown once it has fully slid in.
  math::Rect2<int> bonus_task_rect() const;
  bool bonus_task_shown() const;
  gleam::BasicButton* tip_button() const;
  math::Rect2<int> tip_button_rect() const;
  math::Rect2<int> time_rect() const;
  math::Rect2<int> score_rect() const;
  // The score's rectangle with room for the digits it gains while a pop-up rises beside it.
  math::Rect2<int> score_room() const;
  math::Rect2<int> fouls_rect() const;
  math::Rect2<int> background_rect() const;
  const lib::PlacementArea& coins_area() const;
  std::shared_ptr<Gleam::MemoryImage> snapshot();

  // The buttons' handlers.
  void on_menu_button();
  void on_leave_button();
  void on_restart_button();
  void on_tip_button();
  void on_close_button();

  // What shows now, for the tutor and the tests.
  const std::u16string& time_text() const;
  const std::u16string& score_text() const;
  size_t ghost_count() const;
  const gleam::a3d::AnimationRender& tip_progress_3d() const;
  gleam::ImageTextPushButton& menu_button() const;
  gleam::ImageTextPushButton& leave_button() const;
  gleam::ImageTextPushButton& restart_button() const;
  gleam::ImageTextPushButton& close_window_button() const;

  struct Impl_;

 private:
  std::unique_ptr<Impl_> m;
};

}  // namespace varok::game::gui
