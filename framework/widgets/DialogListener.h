#pragma once
// What a dialog tells its listener when one of its buttons goes down and comes up again. Both
// default to nothing, so a listener overrides only what it cares about.

namespace Gleam {

class DialogListener {
 public:
  virtual ~DialogListener() = default;

  virtual void OnDialogButtonPress(int /*dialogId*/, int /*buttonId*/) {}
  virtual void OnDialogButtonDepress(int /*dialogId*/, int /*buttonId*/) {}
};

}  // namespace Gleam
