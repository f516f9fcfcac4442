/*
 * Builds the dialog and its buttons, measures and paints the text, follows the mouse while dragged
 * and records the answer. The dialog owns the buttons, but they sit beside it in the manager, so
 * attaching, detaching, stacking, label colours and layout are each passed on to them explicitly.
 * A released button calls OnButtonDepress, which sets the result that RunUntilResult waits for.
 * GetPreferredHeight adds up header, body and footer in the order Draw paints them, so a change to
 * the spacing of one usually needs the same change in the other.
 */
#include "framework/widgets/Dialog.h"

#include <algorithm>

#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/graphics/Font.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kDialogDefaultColours[][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {80, 80, 80}, {255, 255, 255},
};
constexpr int kArrowCursor = 0;
constexpr int kDragCursor = 2;
// How far a dragged dialog may leave the manager's area, and how far inside it the mouse keeps
// hold of it.
constexpr int kDragMargin = 8;

}  // namespace

// The buttons are only created here: Resize gives them their bounds and OnAttachedToManager puts
// them in the manager. A mode outside 1 to 3 leaves both null, and mode 3 leaves the second null,
// so the other methods test each pointer. Without a widget host the listener is null as well.
Dialog::Dialog(Image* component, Image* buttonImage, int id, bool isModal, const std::u16string& headerText,
               const std::u16string& linesText, const std::u16string& footerText, int mode)
    : componentImage(component),
      listener(GetWidgetHost() != nullptr ? GetWidgetHost()->GetDefaultDialogListener() : nullptr),
      header(headerText),
      footer(footerText),
      lines(linesText),
      buttonMode(mode),
      buttonHeight(buttonImage != nullptr ? buttonImage->Height() : 24),
      dialogId(id),
      modal(isModal) {
  auto makeButton = [&](int buttonId, const std::u16string& label) {
    auto button = std::make_unique<DialogButton>(buttonImage, buttonId, this);
    button->label = label;
    return button;
  };
  if (buttonMode == 1) {
    firstButton = makeButton(kFirstButtonId, u"YES");
    secondButton = makeButton(kSecondButtonId, u"NO");
  } else if (buttonMode == 2) {
    firstButton = makeButton(kFirstButtonId, u"OK");
    secondButton = makeButton(kSecondButtonId, u"CANCEL");
  } else if (buttonMode == 3) {
    firstButton = makeButton(kFirstButtonId, footer);
  }

  // The buttons exist already, so the label colours reach them too.
  SetColorsRgb(kDialogDefaultColours, 7);
  if (buttonImage == nullptr) {
    // Labels on the buttons' grey frames.
    SetColor(3, Color(0, 0, 0));
    SetColor(4, Color(0, 0, 0));
  }
  zPriority = 1;
  seeThrough = true;
  notOccluder = true;
}

Dialog::~Dialog() = default;

void Dialog::OnAttachedToManager(WidgetManager* widgetManager) {
  Widget::OnAttachedToManager(widgetManager);
  // Of the dialog's priority, so that they land above it rather than under its frame.
  for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
    if (button == nullptr) continue;
    // Copied on attaching rather than on creation, so a priority given to the dialog in between
    // still reaches the buttons.
    button->zPriority = zPriority;
    widgetManager->AddWidget(button);
  }
}

// The manager only lets go of the buttons. They stay owned by the dialog and can be attached again
// with it.
void Dialog::OnDetachedFromManager(WidgetManager* widgetManager) {
  Widget::OnDetachedFromManager(widgetManager);
  if (firstButton) widgetManager->RemoveWidget(firstButton.get());
  if (secondButton) widgetManager->RemoveWidget(secondButton.get());
}

void Dialog::ZOrderChanged() {
  if (manager == nullptr) return;
  // Raising the dialog alone would leave its buttons covered by its own frame.
  if (firstButton) manager->PutInFront(firstButton.get(), this);
  if (secondButton) manager->PutInFront(secondButton.get(), this);
}

void Dialog::SetColor(int index, const Color& colour) {
  Widget::SetColor(index, colour);
  for (DialogButton* button : {firstButton.get(), secondButton.get()}) {
    if (button == nullptr) continue;
    if (index == 3) button->SetColor(0, colour);
    if (index == 4) button->SetColor(1, colour);
  }
}

void Dialog::Resize(int newX, int newY, int newWidth, int newHeight) {
  // Goes first, because the layout below reads the new x, y, width and height.
  Widget::Resize(newX, newY, newWidth, newHeight);
  const int left = contentLeft + outerLeft;
  const int right = contentRight + outerRight;
  const int bottom = contentBottom + outerBottom;
  const int buttonY = y + height - bottom - buttonHeight;
  if (firstButton && secondButton) {
    // With width 300, side insets of 24, no side margin and a gap of 8, each button is (300 - 48 -
    // 8) / 2 = 122 wide. They start at 24 and 154, and the second ends at 276, exactly 24 from the
    // right edge.
    const int buttonWidth = (width - left - right - 2 * buttonSideMargin - buttonGap) / 2;
    const int firstX = x + left + buttonSideMargin;
    firstButton->Resize(firstX, buttonY, buttonWidth, buttonHeight);
    secondButton->Resize(firstX + buttonWidth + buttonGap, buttonY, buttonWidth, buttonHeight);
  } else if (firstButton) {
    // A lone button fills the space between the insets; buttonSideMargin applies only to a pair.
    firstButton->Resize(x + left, buttonY, width - left - right, buttonHeight);
  }
}

void Dialog::SetButtonFont(Font* newFont) {
  if (firstButton) firstButton->SetFont(newFont);
  if (secondButton) secondButton->SetFont(newFont);
}

void Dialog::SetHeaderFont(Font* newFont) { headerFont.reset(newFont != nullptr ? newFont->Duplicate() : nullptr); }

void Dialog::SetLinesFont(Font* newFont) { linesFont.reset(newFont != nullptr ? newFont->Duplicate() : nullptr); }

// Called before measuring and before painting, so both work with the same fonts. A font that was
// set by the caller is kept.
void Dialog::EnsureFonts() {
  if (!headerFont) headerFont = MakeSystemFont({kWidgetFontFace, 14, kAnsiCharSet, false, false, false});
  if (!linesFont) linesFont = MakeSystemFont({kWidgetFontFace, 12, kAnsiCharSet, false, false, false});
}

bool Dialog::IsModal() { return modal; }

// Shared by measuring and painting, so that the body takes the same height in both.
int Dialog::BodyLineSpacing() const { return (linesFont ? linesFont->GetLineSpacing() : 0) + extraLineSpacing; }

// With the default insets, a header font of height 20 and ascent padding 2, a body 36 high and
// buttons 24 high, this gives 48 + 18 + 10 + 36 + 8 + 24 + 8 = 152.
int Dialog::GetPreferredHeight(int forWidth) {
  EnsureFonts();
  int preferred = contentTop + contentBottom + outerTop + outerBottom;
  // Gaps are added only between parts that are present, so a dialog without a header does not
  // begin with an empty gap.
  bool somethingBefore = false;
  if (!header.empty()) {
    if (headerFont) preferred += headerFont->GetHeight() - headerFont->GetAscentPadding();
    somethingBefore = true;
  }
  if (!lines.empty()) {
    if (somethingBefore) preferred += spaceAfterHeader;
    // Has no image to paint on; it only carries the font for the wrapping.
    Graphics measure(nullptr);
    measure.SetFont(linesFont.get());
    // The 4 is two pixels on each side, as in Draw. A different width here would wrap the text
    // differently and give the wrong height.
    const int textWidth = forWidth - contentLeft - outerLeft - contentRight - outerRight - 4;
    preferred += MeasureWrappedText(&measure, textWidth, lines, BodyLineSpacing());
    somethingBefore = true;
  }
  if (!footer.empty() && buttonMode != 3) {
    if (somethingBefore) preferred += 8;
    if (headerFont) preferred += headerFont->GetLineSpacing();
    somethingBefore = true;
  }
  if (firstButton) {
    if (somethingBefore) preferred += 8;
    preferred += buttonHeight + 8;
  }
  return preferred;
}

void Dialog::Draw(Graphics* g) {
  EnsureFonts();
  if (componentImage != nullptr) {
    g->DrawNineSlice(Rect(outerLeft, outerTop, width - outerLeft - outerRight, height - outerTop - outerBottom),
                     componentImage);
  } else {
    g->SetColor(GetColor(6));
    // The drawn box stands 12 pixels inside the bounds; the strip left free at the right and
    // bottom holds the shadow.
    g->DrawRect(12, 12, width - 25, height - 25);
    g->SetColor(GetColor(5));
    g->FillRect(13, 13, width - 26, height - 26);
    // Half-transparent black. The right strip ends at height - 12, where the bottom one begins, so
    // the corner is not darkened twice.
    g->SetColor(Color(0, 0, 0, 128));
    g->FillRect(width - 12, 24, 12, height - 36);
    g->FillRect(24, height - 12, width - 24, 12);
  }

  int lineY = contentTop + outerTop;
  if (!header.empty() && headerFont) {
    // Moves down to the header's baseline; after drawing, the rest of the font's height is added.
    // Height 20, ascent 15 and padding 2 give 13 and then 5, the same 18 that is measured.
    lineY += headerFont->GetAscent() - headerFont->GetAscentPadding();
    g->SetFont(headerFont.get());
    g->SetColor(GetColor(0));
    DrawCentredLine(g, lineY, header);
    lineY += headerFont->GetHeight() - headerFont->GetAscent();
    lineY += spaceAfterHeader;
  }

  g->SetFont(linesFont.get());
  g->SetColor(GetColor(1));
  const int textX = outerLeft + contentLeft + 2;
  const int textWidth = width - contentLeft - contentRight - outerLeft - outerRight - 4;
  lineY +=
      DrawWrappedText(g, Rect(textX, lineY, textWidth, height - lineY), lines, BodyLineSpacing(), linesJustification);

  if (!footer.empty() && buttonMode != 3 && headerFont) {
    lineY += 8 + headerFont->GetLineSpacing();
    g->SetFont(headerFont.get());
    g->SetColor(GetColor(2));
    DrawCentredLine(g, lineY, footer);
  }
}

void Dialog::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  // Further clicks of a multiple click do not start a drag. The grab point is kept relative to the
  // dialog.
  if (clickCount == 1) {
    dragging = true;
    if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(kDragCursor);
    dragX = mouseX;
    dragY = mouseY;
  }
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
}

void Dialog::MouseDrag(int mouseX, int mouseY) {
  Widget::MouseDrag(mouseX, mouseY);
  if (!dragging || manager == nullptr) return;
  const Point origin = GetManagerPosition();
  const int absoluteX = origin.x + mouseX;
  const int absoluteY = origin.y + mouseY;
  int newX = absoluteX - dragX;
  int newY = absoluteY - dragY;
  // In a manager 800 wide, a dialog 300 wide can go from -8 to 508. The lower limit is applied
  // last, so a dialog wider than the manager stays at -8.
  newX = std::max(std::min(newX, manager->width + kDragMargin - width), -kDragMargin);
  newY = std::max(std::min(newY, manager->height + kDragMargin - height), -kDragMargin);
  // Once the dialog is stopped at a limit, the grab point slides along it with the mouse, so
  // turning back moves the dialog at once. For a width of 300 it stays within 8 to 291.
  dragX = std::min(std::max(absoluteX - newX, kDragMargin), std::max(kDragMargin, width - kDragMargin - 1));
  dragY = std::min(std::max(absoluteY - newY, kDragMargin), std::max(kDragMargin, height - kDragMargin - 1));
  // The new place is in manager coordinates; Move takes the parent's.
  Move(x + newX - origin.x, y + newY - origin.y);
}

void Dialog::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseUp(mouseX, mouseY, button, clickCount);
  dragging = false;
  if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(kArrowCursor);
}

void Dialog::OnButtonPress(int buttonId) {
  if (buttonId != kFirstButtonId && buttonId != kSecondButtonId) return;
  if (listener != nullptr) listener->OnDialogButtonPress(dialogId, buttonId);
}

void Dialog::OnButtonDepress(int buttonId) {
  if (buttonId != kFirstButtonId && buttonId != kSecondButtonId) return;
  // Stored before the listener is told, and no member is touched after that call.
  result = buttonId;
  if (listener != nullptr) listener->OnDialogButtonDepress(dialogId, buttonId);
}

int Dialog::RunUntilResult(bool removeWhenDone) {
  // Held in a local because the manager pointer can become null while the loop runs.
  WidgetHost* app = manager != nullptr && manager->app != nullptr ? manager->app : GetWidgetHost();
  if (app == nullptr) return result;
  // The loop steps deliver the events that change result and manager. The result is not reset
  // beforehand, so a dialog already answered returns its old answer at once.
  while (result == kNoResult && manager != nullptr && app->PumpAndUpdateStep(nullptr)) {
  }
  // The dialog may be deleted by the removal; the answer is taken first.
  const int answer = result;
  if (removeWhenDone) app->RemoveDialogById(dialogId);
  return answer;
}

}  // namespace Gleam
