#pragma once
// What a dialog tells its listener when one of its buttons goes down and comes up again.

namespace Gleam {

class DialogListener {
 public:
  virtual ~DialogListener() = default;

  virtual void OnDialogButtonPress(int dialogId, int buttonId) = 0;
  virtual void OnDialogButtonDepress(int dialogId, int buttonId) = 0;
};

}  // namespace Gleam
