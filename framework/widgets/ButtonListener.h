#pragma once
// What a button tells the object that listens to it. Every default does nothing, except that a
// press with a click count is an ordinary press unless the listener cares about the count.

namespace Gleam {

class ButtonListener {
 public:
  virtual ~ButtonListener() = default;

  // Any mouse button; a double click comes with count 2.
  virtual void OnButtonPressCount(int id, int /*clickCount*/) { OnButtonPress(id); }
  virtual void OnButtonPress(int /*id*/) {}
  // Released while the mouse is over the button and the application has the focus: a click.
  virtual void OnButtonDepress(int /*id*/) {}
  // Once per widget update while the button is held with the mouse over it.
  virtual void OnButtonDownTick(int /*id*/) {}
  virtual void OnButtonMouseEnter(int /*id*/) {}
  virtual void OnButtonMouseLeave(int /*id*/) {}
  // In the button's own coordinates.
  virtual void OnButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

}  // namespace Gleam
