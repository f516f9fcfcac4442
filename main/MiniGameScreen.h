#pragma once
// The one screen that hosts any mini-game. It builds the game of the screen data's type with its
// settings read from the mini-games document, runs it every frame, hands it the mouse buttons,
// pauses it while another screen covers it or the window is not active, and draws its
// background, the game, the progress bar of the match-lines kind and a frame. When the game is
// won it posts game action 16, shows the complete screen with a sound, and once that is
// confirmed takes both away and calls its owner's completion callback; the close button calls the
// close callback instead. Space pauses the game under the pause screen. The screen keeps a tutor
// for the mini-game lessons. With debug/@cheating the developer's keys answer: C completes the
// game at once, E and G switch the gears' edit mode and teeth (E the walk editor's mode), S saves
// the gears' points or the walk room, P writes the profiler's report, F4 opens and leaves the walk
// editor; all of them write into the per-user folder.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "Gui/tutor/Tutor.h"

namespace varok::gleam {
class ImageCheckButton;
class ImageTextPushButton;
class MiniGameBase;
}  // namespace varok::gleam

namespace varok::radio {
class RadioControls;
}

namespace varok::game::gui {

class MiniGameBasicScreenData;
class PickLockPlaneControls;
class ScreenDataBasic;
class WalkEditorControls;

class MiniGameScreen : public BasicScreen, public TutorMiniGameHost {
 public:
  // Raises when the game cannot run: "Incorrect mini-game type" for a type outside the table, the
  // settings' error for a value its kind cannot read, and the kind's own error when its finished
  // test cannot answer (the painter). Nothing of the game has run then.
  explicit MiniGameScreen(const MiniGameBasicScreenData& data);
  ~MiniGameScreen() override;

  void on_calculate() override;
  void on_deactivated() override;
  void on_popped() override;
  void on_draw(Gleam::Graphics& g) override;

  const screens::Screen& host_screen() const override { return *this; }
  gleam::Control& host_control() const override { return control(); }
  gleam::MiniGameBase* mini_game() const override;
  int mini_game_type() const override;
  std::optional<bool> radio_transmitting() const override;
  const std::string& key() const;

  void set_on_complete(std::function<void()> callback);
  // Before the close button pops the screen.
  void set_on_close(std::function<void()> callback);
  // Once the screen has left the stack.
  void set_on_removed(std::function<void()> callback);

  gleam::ImageTextPushButton& close_button() const;
  gleam::ImageTextPushButton& test_button() const;
  gleam::ImageCheckButton& test_check_button() const;
  // The value the progress bar shows, 0 to 1.
  float progress_shown() const;
  // The cursor request last applied; -1 before the first frame.
  int last_cursor_request() const;
  // The playing handle of the complete sound; 0 before the game is complete.
  int complete_sound() const;
  // Null without a session controller.
  Tutor* tutor() const;
  // The radio's buttons; null for the other kinds.
  radio::RadioControls* radio_controls() const;
  // The pick lock's plane buttons; null for the other kinds.
  PickLockPlaneControls* plane_controls() const;
  // The walk editor's controls; null until F4 makes them.
  WalkEditorControls* walk_editor_controls() const;
  // Sends a game action through the screen's client on the session's bus.
  void post(int action_id);

 private:
  struct Impl_;
  std::unique_ptr<Impl_> m;
};

// The screen of a mini-game's screen data. Data of another kind is noted ("EXPECT: data") and a
// game that cannot run is reported with its key and why; both give no screen, so the level
// action that asked stays open.
std::shared_ptr<MiniGameScreen> make_mini_game_screen(const std::shared_ptr<ScreenDataBasic>& data);

}  // namespace varok::game::gui
