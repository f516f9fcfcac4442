/*
 * Paints a dialog button from nine-slice pictures, or leaves the painting to ButtonWidget when
 * there is no component image. Hover, fade and press state all come from the base class; only the
 * default colours, the hand cursor and Draw are its own. The label goes on last, moved along with
 * a pressed button.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetFont.h"

namespace Gleam {

namespace {

constexpr int kDialogButtonDefaultColours[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

}  // namespace

DialogButton::DialogButton(Image* image, int buttonId, ButtonListener* buttonListener)
    : ButtonWidget(buttonId, buttonListener), componentImage(image) {
  // Runs after the base constructor and replaces its colours, turning the label from black to
  // white.
  SetColorsRgb(kDialogButtonDefaultColours, 6);
  wantsHandCursor = true;
}

void DialogButton::Draw(Graphics* g) {
  if (drawNothing) return;
  if (componentImage == nullptr) {
    ButtonWidget::Draw(g);
    return;
  }
  if (!label.empty() && !font) font = MakeSystemFont({kWidgetFontFace, 12, kDefaultCharSet, false, false, false});

  const bool down = IsButtonDown();
  const Rect whole(0, 0, width, height);
  bool shifted = false;
  // A normal rectangle means the image is a sheet with one area for each state. Otherwise the
  // whole image serves every state and only the shift shows a press.
  if (normalRect.width != 0) {
    if (disabled && disabledRect.width > 0 && disabledRect.height > 0) {
      g->DrawNineSliceRect(disabledRect, whole, componentImage);
    } else if (down) {
      g->DrawNineSliceRect(downRect, whole, componentImage);
    } else if (overAlpha > 0) {
      if (overAlpha < 1) g->DrawNineSliceRect(normalRect, whole, componentImage);
      // The caller's tint setting and colour are saved here and put back after the faded picture.
      const bool tinted = g->GetTintImages();
      const Color colour = g->GetColor();
      g->SetTintImages(true);
      g->SetColor(Color(255, 255, 255, static_cast<int>(overAlpha * 255)));
      g->DrawNineSliceRect(overRect, whole, componentImage);
      g->SetTintImages(tinted);
      g->SetColor(colour);
    } else {
      g->DrawNineSliceRect(isOver ? overRect : normalRect, whole, componentImage);
    }
    // The picture is already painted, so only the label moves; in the branch below the shift comes
    // first and moves both.
    if (down) {
      g->Translate(downOffset.x, downOffset.y);
      shifted = true;
    }
  } else {
    if (down) {
      g->Translate(downOffset.x, downOffset.y);
      shifted = true;
    }
    g->DrawNineSlice(whole, componentImage);
  }

  if (font) {
    g->SetFont(font.get());
    g->SetColor(GetColor(isOver ? 1 : 0));
    const int ascent = font->GetAscent();
    const int labelX = (width - font->StringWidth(label)) / 2 + labelOffset.x;
    const int labelY = (ascent + height - font->GetAscentPadding() - ascent / 6 - 1) / 2 + labelOffset.y;
    g->DrawString(label, labelX, labelY);
  }
  // Undone so that later drawing with the same Graphics is not displaced.
  if (shifted) g->Translate(-downOffset.x, -downOffset.y);
}

}  // namespace Gleam
