#pragma once
// An on-screen element of the widget tree: visibility, enabling, focus and hover state, a table
// of colours, insets of the hit rectangle, tab neighbours, and the input hooks that buttons,
// lists, edit fields, dialogs and the game's controls override.
//
// Mouse buttons: 0 left, 1 right, 2 middle. Click codes (what the manager passes): 1 left, 2
// left double, -1 right, -2 right double, 3 middle.
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Point.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetContainer.h"

namespace Gleam {

class Image;

class Widget : public WidgetContainer {
 public:
  Widget();
  // Leaves its container first when the owner has not taken it out.
  ~Widget() override;

  // Called after the container moved it among its siblings.
  virtual void ZOrderChanged();
  virtual void SetVisible(bool isVisible);
  // Tables of red, green, blue (and alpha) entries.
  virtual void SetColorsRgba(const int (*table)[4], int count);
  virtual void SetColorsRgb(const int (*table)[3], int count);
  // Grows the table with opaque black.
  virtual void SetColor(int index, const Color& colour);
  virtual Color GetColorOr(int index, const Color& fallback) const;
  // Opaque black past the end.
  virtual const Color& GetColor(int index) const;
  virtual void SetDisabled(bool isDisabled);
  virtual void ShowHandCursor(bool show);
  virtual void ResizeRect(const Rect& rect);
  virtual void Resize(int newX, int newY, int newWidth, int newHeight);
  virtual void Move(int newX, int newY);
  virtual bool WantsFocus();
  virtual void DrawOverlay(Graphics* g, int priority);
  virtual void DrawOverlayContent(Graphics* g);
  virtual void GotFocus();
  virtual void LostFocus();
  virtual void KeyChar(char16_t character);
  // Tab moves the focus to the tab neighbours.
  virtual void KeyDown(int virtualKey);
  virtual void KeyUp(int virtualKey);
  virtual void MouseEnter();
  virtual void MouseLeave();
  // Positions are in the widget's own coordinates.
  virtual void MouseMove(int mouseX, int mouseY);
  virtual void MouseDown(int mouseX, int mouseY, int button, int clickCount);
  virtual void MouseDownCode(int mouseX, int mouseY, int clickCode);
  virtual void MouseUp(int mouseX, int mouseY, int button, int clickCount);
  virtual void MouseUpCode(int mouseX, int mouseY, int clickCode);
  virtual void MouseUpAt(int mouseX, int mouseY);
  virtual void MouseDrag(int mouseX, int mouseY);
  virtual void MouseWheel(int delta);
  // False for points of the rectangle that must not take the mouse.
  virtual bool IsPointVisible(int localX, int localY);
  // The text drawing below uses the context's font. Returns the area drawn.
  virtual Rect DrawCentredLineShadowed(Graphics* g, int baseline, const std::u16string& text, const Color& colour,
                                       const Color& shadowColour, const Point& shadowOffset);
  virtual Rect DrawCentredLine(Graphics* g, int baseline, const std::u16string& text);
  // The context's tagged line with colour tags on; returns its width.
  virtual int DrawTextLine(Graphics* g, const std::u16string& text, int textX, int textY, int lineWidth,
                           int justification, bool draw = true, int offset = 0, int length = -1);
  // Word-wrapped with colour tags on; returns the height used.
  virtual int DrawWrappedText(Graphics* g, const Rect& rect, const std::u16string& text, int lineSpacing = -1,
                              int justification = -1);
  virtual int MeasureWrappedText(Graphics* g, int textWidth, const std::u16string& text, int lineSpacing = -1);
  virtual int CountDigits(int number);
  // The strip holds the digits 0 to 9 side by side; returns the number of digits drawn.
  virtual int DrawNumberFromStrip(Graphics* g, int number, int stripX, int stripY, Image* strip, int spacing);
  // In the parent's coordinates; the right and bottom edges are outside.
  virtual bool Contains(int px, int py);
  virtual Rect GetInsetRect();

  bool visible = true;
  // The widget itself can be under the mouse (its children may be either way).
  bool hitTestable = true;
  bool disabled = false;
  bool hasFocus = false;
  // A button went down on it and is still held.
  bool isDown = false;
  bool isOver = false;
  // Never counted as covering what lies under it.
  bool notOccluder = false;
  std::vector<Color> colors;
  int insetLeft = 0;
  int insetTop = 0;
  int insetRight = 0;
  int insetBottom = 0;
  bool wantsHandCursor = false;
  bool wantsFocus = false;
  // Shift+Tab and Tab move the focus here.
  Widget* tabPrevious = nullptr;
  Widget* tabNext = nullptr;
};

}  // namespace Gleam
