#pragma once
// The push button: a label over either a bevelled frame in flat colours or pictures for the
// normal, hovered, pressed and disabled states, with a hover picture that can fade in and out.
// Presses, releases, hold ticks and hover go to its ButtonListener.
//
// Colours: 0 label, 1 label while hovered (and in the pressed look with pictures), 2 dark bevel
// edge, 3 light bevel edge, 4 bevel shadow, 5 background.
#include <memory>
#include <string>

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

class ButtonListener;
class Font;
class Image;

class ButtonWidget : public Widget {
 public:
  // A null listener hears nothing.
  ButtonWidget(int buttonId, ButtonListener* buttonListener);
  ~ButtonWidget() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void SetDisabled(bool isDisabled) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;

  // With a rectangle of non-zero width the picture is that part of the normal picture (one sheet
  // holds every state); otherwise the image itself, whole.
  virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int drawX, int drawY);
  // Keeps the font's own duplicate.
  virtual void SetFont(Font* newFont);
  // Held with the mouse over it, and enabled.
  virtual bool IsButtonDown();

  bool HasNormalPicture() const { return normalImage != nullptr || normalRect.width != 0; }
  bool HasOverPicture() const { return overImage != nullptr || overRect.width != 0; }
  bool HasDownPicture() const { return downImage != nullptr || downRect.width != 0; }
  bool HasDisabledPicture() const { return disabledImage != nullptr || disabledRect.width != 0; }

  int id;
  std::u16string label;
  // 0 centred, 1 right-aligned, anything else left-aligned.
  int labelJustification = 0;
  std::unique_ptr<Font> font;
  // Not owned.
  Image* normalImage = nullptr;
  Image* overImage = nullptr;
  Image* downImage = nullptr;
  Image* disabledImage = nullptr;
  Rect normalRect;
  Rect overRect;
  Rect downRect;
  Rect disabledRect;
  // Swaps the pressed and unpressed looks.
  bool inverted = false;
  bool drawNothing = false;
  // Without pictures: no background and no bevel.
  bool frameless = false;
  ButtonListener* listener;
  // Opacity of the hover picture while it fades; the steps are per update, 0 for no fade.
  double overAlpha = 0;
  double overAlphaFadeOutSpeed = 0;
  double overAlphaFadeInSpeed = 0;

 protected:
  // The listener, or one that does nothing.
  ButtonListener& Listener();
  // The label's top-left placement for the current font: x by the justification, y centred.
  void LabelPosition(int& labelX, int& labelY);
};

}  // namespace Gleam
