#pragma once
// An arrow button of a scroll bar: a bevelled grey box with a small black arrow.
#include "framework/widgets/ButtonWidget.h"

namespace Gleam {

class ScrollbuttonWidget : public ButtonWidget {
 public:
  // Arrow kinds: 0 follow the id (0 up or left, else down or right), 1 up, 2 down, 3 left,
  // 4 right.
  ScrollbuttonWidget(int buttonId, ButtonListener* buttonListener, int kind = 0);

  void Draw(Graphics* g) override;

  bool horizontal = false;
  int arrowKind;
};

}  // namespace Gleam
