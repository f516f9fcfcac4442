/*
 * Turns mouse events and update ticks into listener calls and repaints, and paints the button in
 * its current look. The mouse handlers run the Widget version first and then report the button's
 * id through Listener(). MouseEnter and MouseLeave prepare overAlpha, Update steps it, and Draw
 * uses it as the opacity of the hover picture. Draw first settles pressed or unpressed, then
 * paints either a flat bevel or pictures.
 */
#include "framework/widgets/ButtonWidget.h"

#include <algorithm>

#include "framework/widgets/ButtonListener.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kButtonColours[][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

}  // namespace

ButtonWidget::ButtonWidget(int buttonId, ButtonListener* buttonListener) : id(buttonId), listener(buttonListener) {
  SetColorsRgb(kButtonColours, 6);
  // The label and pictures may leave parts uncovered.
  seeThrough = true;
}

ButtonWidget::~ButtonWidget() = default;

ButtonListener& ButtonWidget::Listener() {
  // One do-nothing object shared by the buttons that have no listener, so the handlers can call
  // through the reference without a null check.
  static ButtonListener nobody;
  return listener != nullptr ? *listener : nobody;
}

// Null drops the current font; the next Draw with a non-empty label then makes a system font in
// its place.
void ButtonWidget::SetFont(Font* newFont) { font.reset(newFont != nullptr ? newFont->Duplicate() : nullptr); }

bool ButtonWidget::IsButtonDown() { return isDown && isOver && !disabled; }

void ButtonWidget::SetDisabled(bool isDisabled) {
  Widget::SetDisabled(isDisabled);
  if (HasDisabledPicture()) MarkDirty();
}

void ButtonWidget::MouseEnter() {
  Widget::MouseEnter();
  // Drops what is left of a fade-out. With no fade-in, a value stuck at 0.4 would never be stepped
  // by Update while the mouse is over, and the hover picture would stay faint; at 0 Draw paints it
  // whole.
  if (overAlphaFadeInSpeed == 0 && overAlpha > 0) overAlpha = 0;
  // isDown counts because crossing the edge of a held button changes the result of IsButtonDown.
  if (isDown || HasOverPicture() || GetColor(1) != GetColor(0)) MarkDirty();
  Listener().OnButtonMouseEnter(id);
}

void ButtonWidget::MouseLeave() {
  Widget::MouseLeave();
  // Without a fade-out the normal picture returns at once. With one, a half-finished fade-in, say
  // 0.6, is kept and fades out from there.
  if (overAlphaFadeOutSpeed == 0 && overAlpha > 0)
    overAlpha = 0;
  else if (overAlphaFadeOutSpeed > 0 && overAlpha == 0)
    overAlpha = 1;  // the hover picture fades out from full
  if (isDown || HasOverPicture() || GetColor(1) != GetColor(0)) MarkDirty();
  Listener().OnButtonMouseLeave(id);
}

void ButtonWidget::MouseMove(int mouseX, int mouseY) {
  Widget::MouseMove(mouseX, mouseY);
  Listener().OnButtonMouseMove(id, mouseX, mouseY);
}

void ButtonWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
  Listener().OnButtonPressCount(id, clickCount);
  MarkDirty();
}

void ButtonWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseUp(mouseX, mouseY, button, clickCount);
  // A release that lands while another window has the focus is not a click.
  const bool appHasFocus = manager == nullptr || manager->appHasFocus;
  // A press dragged off the button before the release reports nothing. With no manager the focus
  // counts as present.
  if (isOver && appHasFocus) Listener().OnButtonDepress(id);
  MarkDirty();
}

void ButtonWidget::Update() {
  Widget::Update();
  if (isDown && isOver) Listener().OnButtonDownTick(id);
  // The fade-out waits until the mouse has left and the button is released. At a speed of 0.25 it
  // goes 1, 0.75, 0.5, 0.25, 0; the clamps here and below keep the opacity within 0 to 1.
  if (!isDown && !isOver && overAlpha > 0) {
    overAlpha = overAlphaFadeOutSpeed > 0 ? std::max(0.0, overAlpha - overAlphaFadeOutSpeed) : 0;
    MarkDirty();
  } else if (isOver && overAlphaFadeInSpeed > 0 && overAlpha < 1) {
    overAlpha = std::min(1.0, overAlpha + overAlphaFadeInSpeed);
    MarkDirty();
  }
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int drawX, int drawY) {
  if (rect.width != 0)
    g->DrawImage(normalImage, drawX, drawY, rect);
  else
    g->DrawImage(image, drawX, drawY);
}

void ButtonWidget::LabelPosition(int& labelX, int& labelY) {
  labelX = 0;
  labelY = 0;
  if (!font) return;
  // For a button 100 wide and a label 40 wide, x is 30 when centred and 60 when right-aligned.
  const int labelWidth = font->StringWidth(label);
  if (labelJustification == 0)
    labelX = (width - labelWidth) / 2;
  else if (labelJustification == 1)
    labelX = width - labelWidth;
  const int ascent = font->GetAscent();
  // The ascent is added, so y works as a text baseline: height 24 and ascent 12 give (24 + 12 - 2
  // - 1) / 2 = 16.
  labelY = (height + ascent - ascent / 6 - 1) / 2;
}

void ButtonWidget::Draw(Graphics* g) {
  if (drawNothing) return;
  // Has to come before LabelPosition, which measures with the font and gives 0, 0 without one.
  if (!font && !label.empty()) font = MakeSystemFont({kWidgetFontFace, 10, kAnsiCharSet, false, false, false});

  // Acts as an exclusive or: an inverted button looks pressed until it is held.
  const bool pressed = IsButtonDown() != inverted;
  int labelX = 0;
  int labelY = 0;
  LabelPosition(labelX, labelY);
  g->SetFont(font.get());
  const Color& labelColour = GetColor(isOver ? 1 : 0);

  // Only these two images decide. A button with just a hover image is still painted as a bevel.
  if (normalImage == nullptr && downImage == nullptr) {
    if (!frameless) {
      g->SetColor(GetColor(5));
      g->FillRect(0, 0, width, height);
    }
    if (!pressed) {
      if (!frameless) {
        // Light on the top and left, dark on the bottom and right, shadow just inside the dark
        // edge: the face looks raised. The pressed branch swaps light and dark and moves the
        // shadow to the top left, so it looks sunk.
        g->SetColor(GetColor(3));
        g->FillRect(0, 0, width - 1, 1);
        g->FillRect(0, 0, 1, height - 1);
        g->SetColor(GetColor(2));
        g->FillRect(0, height - 1, width, 1);
        g->FillRect(width - 1, 0, 1, height);
        g->SetColor(GetColor(4));
        g->FillRect(1, height - 2, width - 2, 1);
        g->FillRect(width - 2, 1, 1, height - 2);
      }
      g->SetColor(labelColour);
      g->DrawString(label, labelX, labelY);
    } else {
      if (!frameless) {
        g->SetColor(GetColor(2));
        g->FillRect(0, 0, width - 1, 1);
        g->FillRect(0, 0, 1, height - 1);
        g->SetColor(GetColor(3));
        g->FillRect(0, height - 1, width, 1);
        g->FillRect(width - 1, 0, 1, height);
        g->SetColor(GetColor(4));
        g->FillRect(1, 1, width - 3, 1);
        g->FillRect(1, 1, 1, height - 3);
      }
      g->SetColor(labelColour);
      g->DrawString(label, labelX + 1, labelY + 1);
    }
    return;
  }

  if (!pressed) {
    if (disabled && HasDisabledPicture()) {
      DrawButtonImage(g, disabledImage, disabledRect, 0, 0);
    } else if (overAlpha > 0 && HasOverPicture()) {
      // Below full opacity the normal picture must lie underneath, or the background would show
      // through the hover picture.
      if (HasNormalPicture() && overAlpha < 1) DrawButtonImage(g, normalImage, normalRect, 0, 0);
      g->SetTintImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * 255)));
      DrawButtonImage(g, overImage, overRect, 0, 0);
      // Tinting goes off again so that images drawn later are not affected by the current colour.
      g->SetTintImages(false);
    } else if ((isOver || isDown) && HasOverPicture()) {
      DrawButtonImage(g, overImage, overRect, 0, 0);
    } else if (HasNormalPicture()) {
      DrawButtonImage(g, normalImage, normalRect, 0, 0);
    }
    g->SetColor(labelColour);
    g->DrawString(label, labelX, labelY);
  } else {
    // Without a pressed picture, the hover or normal one is shifted by one pixel to show the
    // press.
    if (HasDownPicture())
      DrawButtonImage(g, downImage, downRect, 0, 0);
    else if (HasOverPicture())
      DrawButtonImage(g, overImage, overRect, 1, 1);
    else
      DrawButtonImage(g, normalImage, normalRect, 1, 1);
    g->SetColor(GetColor(1));
    g->DrawString(label, labelX + 1, labelY + 1);
  }
}

}  // namespace Gleam
