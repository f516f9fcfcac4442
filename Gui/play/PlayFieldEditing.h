#pragma once
// What the play field asks of the developer's tools over it: the level editor with its dialog and
// file list, and the developer's overlays. They live above play; whoever builds the play field
// installs them (the game screen for every play field of the program, a test for its own), and
// the play field hands them the input its own play leaves and a draw over its frame.
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::gui {

class PlayFieldEditing {
 public:
  PlayFieldEditing() = default;
  PlayFieldEditing(const PlayFieldEditing&) = delete;
  PlayFieldEditing& operator=(const PlayFieldEditing&) = delete;
  virtual ~PlayFieldEditing() = default;

  // A fresh key press the play field's own keys left.
  virtual void on_key(int key) = 0;
  // Whether a press at the point is the tools' alone (their dialog panel lies there, or it
  // answered their file list): neither the level nor the tools' place handling sees it. Asked
  // once for every fresh press.
  virtual bool takes_press(math::Point2<int> at) = 0;
  // A fresh press of the select (true) or context button on the play field, after the level had
  // its click.
  virtual void on_press(bool select) = 0;
  // A release of the select (true) or context button.
  virtual void on_release(bool select) = 0;
  // Over the play field's frame, after the scene and the differences' cursor.
  virtual void draw_over(Gleam::Graphics& g) = 0;
  // The play field is about to go, its level (if it has one: has_game) still there: what points
  // into the level lets go.
  virtual void before_play_field_goes(bool has_game) = 0;
};

}  // namespace varok::game::gui
