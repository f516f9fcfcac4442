/*
 * Paints a scroll bar's arrow button from plain rectangles, with no image or font. Draw fills the
 * face, then adds a raised bevel or, while the button is held with the mouse over it, a flat
 * outline. The arrow comes last and shifts one pixel right and down with the press. Size, id and
 * press state come from the base classes.
 */
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/graphics/Graphics.h"

namespace Gleam {

namespace {

constexpr Color kFace(212, 212, 212);
constexpr Color kShadow(132, 132, 132);
constexpr Color kLight(255, 255, 255);
constexpr Color kDark(0, 0, 0);

}  // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int buttonId, ButtonListener* buttonListener, int kind)
    : ButtonWidget(buttonId, buttonListener), arrowKind(kind) {}

void ScrollbuttonWidget::Draw(Graphics* g) {
  g->SetColor(kFace);
  g->FillRect(0, 0, width, height);
  const bool pressed = isDown && isOver && !disabled;
  int shift = 0;
  if (!pressed) {
    g->SetColor(kLight);
    g->FillRect(1, 1, width - 2, 1);
    g->FillRect(1, 1, 1, height - 2);
    g->SetColor(kDark);
    g->FillRect(0, height - 1, width, 1);
    g->FillRect(width - 1, 0, 1, height);
    g->SetColor(kShadow);
    g->FillRect(1, height - 2, width - 2, 1);
    g->FillRect(width - 2, 1, 1, height - 2);
  } else {
    g->SetColor(kShadow);
    g->DrawRect(0, 0, width - 1, height - 1);
    shift = 1;
  }

  g->SetColor(disabled ? kShadow : kDark);
  // An explicit kind wins over the id, so that a "down" arrow never points up.
  const bool vertical = !horizontal && arrowKind != 3 && arrowKind != 4;
  if (vertical) {
    const bool up = arrowKind == 1 || (arrowKind == 0 && id == 0);
    const int top = (height - 4) / 2;
    // Four rows of 1, 3, 5 and 7 pixels make the triangle. In a 16 by 16 box top is 6, so an up
    // arrow has its tip at column 7 of row 6 and its base on columns 4 to 10 of row 9.
    for (int i = 0; i < 4; ++i) {
      const int row = up ? top + i : top + 3 - i;
      g->FillRect(width / 2 - i - 1 + shift, row + shift, 2 * i + 1, 1);
    }
  } else {
    const bool left = arrowKind == 3 || (arrowKind != 4 && id == 0);
    const int leftEdge = (width - 4) / 2;
    for (int i = 0; i < 4; ++i) {
      const int column = left ? leftEdge + i : leftEdge + 3 - i;
      g->FillRect(column + shift, height / 2 - i - 1 + shift, 1, 2 * i + 1);
    }
  }
}

}  // namespace Gleam
