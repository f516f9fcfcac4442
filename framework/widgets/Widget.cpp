/*
 * Gives every widget its default behaviour: state changes that keep the redraw marks and the
 * manager's mouse state in step, input hooks that mostly do nothing, and helpers for text and
 * digits. Setters change a field and then mark the widget dirty through its parent; changes that
 * uncover something mark the whole area, so that what lies below is redrawn too. Mouse codes from
 * the manager are split into button and click count before they reach the plain hooks. Without a
 * manager the setters still work, but focus, cursor and hover steps are skipped.
 */
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "framework/graphics/Font.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kTab = 9;
constexpr int kWidgetShift = 16;

// A null font measures every text as empty.
int TextWidth(Graphics* g, const std::u16string& text) { return g->font != nullptr ? g->font->StringWidth(text) : 0; }
int Ascent(Graphics* g) { return g->font != nullptr ? g->font->GetAscent() : 0; }
int FontHeight(Graphics* g) { return g->font != nullptr ? g->font->GetHeight() : 0; }

// Widgets turn colour tags on for their own text whatever the caller's context says.
class ColourTagsOn {
 public:
  explicit ColourTagsOn(Graphics* g) : g_(g), saved_(g->colourTags) { g->colourTags = true; }
  ColourTagsOn(const ColourTagsOn&) = delete;
  ColourTagsOn& operator=(const ColourTagsOn&) = delete;
  ~ColourTagsOn() { g_->colourTags = saved_; }

 private:
  Graphics* g_;
  bool saved_;
};

void TranslateClickCode(int clickCode, int& button, int& clickCount) {
  // Code 3 is tested first because it means the middle button and not three left clicks. Otherwise
  // the sign picks the button and the size is the click count: -2 is a right double click.
  if (clickCode == 3) {
    button = 2;
    clickCount = 1;
  } else if (clickCode < 0) {
    button = 1;
    clickCount = -clickCode;
  } else {
    button = 0;
    clickCount = clickCode;
  }
}

}  // namespace

Widget::Widget() = default;

Widget::~Widget() {
  // The owner should have taken it out; otherwise the tree and the manager would keep a
  // dangling pointer.
  if (parent != nullptr) parent->RemoveWidget(this);
}

void Widget::ZOrderChanged() {}

void Widget::SetVisible(bool isVisible) {
  if (visible == isVisible) return;
  visible = isVisible;
  // A widget that appears needs itself and what lies above it drawn; one that disappears also
  // needs what it covered.
  if (visible)
    MarkDirty();
  else
    MarkWholeDirty();
  if (manager != nullptr) manager->RetestMouseOver();
}

void Widget::SetColorsRgba(const int (*table)[4], int count) {
  colors.clear();
  for (int i = 0; i < count; ++i) SetColor(i, Color(table[i][0], table[i][1], table[i][2], table[i][3]));
  // SetColor marks the widget for each entry, but an empty table makes no such call and still
  // changes the look.
  MarkDirty();
}

void Widget::SetColorsRgb(const int (*table)[3], int count) {
  colors.clear();
  for (int i = 0; i < count; ++i) SetColor(i, Color(table[i][0], table[i][1], table[i][2], 255));
  MarkDirty();
}

void Widget::SetColor(int index, const Color& colour) {
  if (index < 0) return;
  // Index 3 on an empty table makes four entries, with 0 to 2 black.
  if (static_cast<size_t>(index) >= colors.size()) colors.resize(static_cast<size_t>(index) + 1, Color::Black);
  colors[static_cast<size_t>(index)] = colour;
  MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& fallback) const {
  if (index < 0 || static_cast<size_t>(index) >= colors.size()) return fallback;
  return colors[static_cast<size_t>(index)];
}

const Color& Widget::GetColor(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= colors.size()) return Color::Black;
  // The reference points into the table and is good until the table is next cleared or grown.
  return colors[static_cast<size_t>(index)];
}

void Widget::SetDisabled(bool isDisabled) {
  if (disabled == isDisabled) return;
  disabled = isDisabled;
  // The manager lets go of the widget while it is disabled, so that it holds no focus or mouse
  // state for it.
  if (disabled && manager != nullptr) manager->ForgetWidget(this);
  MarkDirty();
  if (!disabled && manager != nullptr) {
    // The manager's mouse position is in manager coordinates, whatever the nesting.
    const Point origin = GetManagerPosition();
    // Contains expects the parent's coordinates. With the parent at 100 and the widget at x 20,
    // the origin is 120, and a mouse at 125 becomes 25, five pixels into the widget.
    const int mouseX = manager->lastMouseX - origin.x + x;
    const int mouseY = manager->lastMouseY - origin.y + y;
    if (Contains(mouseX, mouseY)) manager->MousePosition(manager->lastMouseX, manager->lastMouseY);
  }
}

void Widget::ShowHandCursor(bool show) {
  if (manager == nullptr || manager->app == nullptr) return;
  manager->app->SetCursorType(show ? 1 : 0);
}

void Widget::ResizeRect(const Rect& rect) { Resize(rect.x, rect.y, rect.width, rect.height); }

void Widget::Resize(int newX, int newY, int newWidth, int newHeight) {
  if (x == newX && y == newY && width == newWidth && height == newHeight) return;
  // Has to come before the fields change, because the marking reads the old rectangle to find the
  // neighbours it uncovers.
  MarkWholeDirty();
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  // The old area left the widget dirty; without clearing it the new area's neighbours above
  // would not be marked, and the widget would be drawn over them.
  dirty = false;
  MarkDirty();
  if (manager != nullptr) manager->RetestMouseOver();
}

void Widget::Move(int newX, int newY) { Resize(newX, newY, width, height); }

bool Widget::WantsFocus() { return wantsFocus; }

// Widgets that draw the same overlay at any priority override DrawOverlayContent alone.
void Widget::DrawOverlay(Graphics* g, int /*priority*/) { DrawOverlayContent(g); }

void Widget::DrawOverlayContent(Graphics* /*g*/) {}

void Widget::GotFocus() { hasFocus = true; }

void Widget::LostFocus() { hasFocus = false; }

void Widget::KeyChar(char16_t /*character*/) {}

void Widget::KeyDown(int virtualKey) {
  if (virtualKey != kTab || manager == nullptr) return;
  // Shift picks the previous neighbour. Without a neighbour on that side the focus stays. An
  // override that does not call this one loses tabbing.
  Widget* next = manager->keyDown[kWidgetShift] ? tabPrevious : tabNext;
  if (next != nullptr) manager->SetFocus(next);
}

void Widget::KeyUp(int /*virtualKey*/) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int /*mouseX*/, int /*mouseY*/) {}

void Widget::MouseDown(int /*mouseX*/, int /*mouseY*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseDownCode(int mouseX, int mouseY, int clickCode) {
  int button = 0;
  int clickCount = 0;
  TranslateClickCode(clickCode, button, clickCount);
  MouseDown(mouseX, mouseY, button, clickCount);
}

void Widget::MouseUp(int /*mouseX*/, int /*mouseY*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseUpCode(int mouseX, int mouseY, int clickCode) {
  // A release reaches both hooks, the one without a button first, so a subclass should do its work
  // in one of them.
  MouseUpAt(mouseX, mouseY);
  int button = 0;
  int clickCount = 0;
  TranslateClickCode(clickCode, button, clickCount);
  MouseUp(mouseX, mouseY, button, clickCount);
}

void Widget::MouseUpAt(int /*mouseX*/, int /*mouseY*/) {}

void Widget::MouseDrag(int /*mouseX*/, int /*mouseY*/) {}

void Widget::MouseWheel(int /*delta*/) {}

bool Widget::IsPointVisible(int /*localX*/, int /*localY*/) { return true; }

Rect Widget::DrawCentredLineShadowed(Graphics* g, int baseline, const std::u16string& text, const Color& colour,
                                     const Color& shadowColour, const Point& shadowOffset) {
  const int textWidth = TextWidth(g, text);
  const int lineX = (width - textWidth) / 2;
  // The shadow is drawn first so that the text lies over it.
  g->SetColor(shadowColour);
  g->DrawString(text, lineX + shadowOffset.x, baseline + shadowOffset.y);
  g->SetColor(colour);
  g->DrawString(text, lineX, baseline);
  // Covers text and shadow together: a shadow offset of -2 moves the left edge 2 to the left and
  // adds 2 to the width, while +2 adds to the width alone.
  return Rect(lineX + std::min(shadowOffset.x, 0), baseline - Ascent(g) + std::min(shadowOffset.y, 0),
              textWidth + std::abs(shadowOffset.x), FontHeight(g) + std::abs(shadowOffset.y));
}

Rect Widget::DrawCentredLine(Graphics* g, int baseline, const std::u16string& text) {
  const int textWidth = TextWidth(g, text);
  const int lineX = (width - textWidth) / 2;
  g->DrawString(text, lineX, baseline);
  return Rect(lineX, baseline - Ascent(g), textWidth, FontHeight(g));
}

int Widget::DrawTextLine(Graphics* g, const std::u16string& text, int textX, int textY, int lineWidth,
                         int justification, bool draw, int offset, int length) {
  ColourTagsOn tags(g);
  return g->DrawTextLine(text, textX, textY, lineWidth, justification, draw, offset, length, -1);
}

int Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::u16string& text, int lineSpacing,
                            int justification) {
  ColourTagsOn tags(g);
  return g->DrawWrappedText(rect, text, lineSpacing, justification, nullptr, -1, nullptr);
}

int Widget::MeasureWrappedText(Graphics* g, int textWidth, const std::u16string& text, int lineSpacing) {
  return g->MeasureWrappedText(textWidth, text, lineSpacing, nullptr);
}

int Widget::CountDigits(int number) {
  // Zero and negative numbers count as one digit. For 1234 the powers 10, 100 and 1000 pass, which
  // gives 4.
  int digits = 1;
  // Wide enough that the power past the largest int does not wrap.
  for (int64_t power = 10; power <= number; power *= 10) ++digits;
  return digits;
}

int Widget::DrawNumberFromStrip(Graphics* g, int number, int stripX, int stripY, Image* strip, int spacing) {
  // The strip has no minus sign; a negative number shows as 0 rather than as a wrong cel.
  number = std::max(number, 0);
  const int digits = CountDigits(number);
  const int celWidth = strip->Width() / 10;
  int64_t divisor = 1;
  for (int i = 1; i < digits; ++i) divisor *= 10;
  // Digits are taken from the left: 305 starts with divisor 100 and gives 3, 0 and 5.
  for (int j = 0; j < digits; ++j, divisor /= 10) {
    const int digit = static_cast<int>(number / divisor % 10);
    const int celX = stripX + j * (celWidth + spacing);
    // A new context for each digit, since clips on a shared one would add up. The whole strip is
    // drawn shifted left until the wanted digit lies in the clip: with cels of 10, digit 5 moves
    // it by 50.
    Graphics cel(*g);
    cel.ClipRect(celX, stripY, celWidth, strip->Height());
    cel.DrawImage(strip, celX - digit * celWidth, stripY);
  }
  return digits;
}

bool Widget::Contains(int px, int py) { return px >= x && px < x + width && py >= y && py < y + height; }

Rect Widget::GetInsetRect() {
  // In the parent's coordinates, like Contains. Insets larger than the widget give a negative
  // size, which no point can hit.
  return Rect(x + insetLeft, y + insetTop, width - insetLeft - insetRight, height - insetTop - insetBottom);
}

}  // namespace Gleam
