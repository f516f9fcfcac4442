#pragma once
// What a button tells the object that listens to it. Every default does nothing, except that a
// press with a click count is an ordinary press unless the listener cares about the count.

namespace Gleam {

class ButtonListener {
 public:
  virtual ~ButtonListener() = default;

  virtual void OnButtonPressCount(int id, int /*clickCount*/) { OnButtonPress(id); }
  virtual void OnButtonPress(int /*id*/) {}
  virtual void OnButtonDepress(int /*id*/) {}
  virtual void OnButtonDownTick(int /*id*/) {}
  virtual void OnButtonMouseEnter(int /*id*/) {}
  virtual void OnButtonMouseLeave(int /*id*/) {}
  virtual void OnButtonMouseMove(int /*id*/, int /*x*/, int /*y*/) {}
};

}  // namespace Gleam
