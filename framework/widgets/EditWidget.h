#pragma once
// A one-line text entry field: a cursor with a selection anchored at one end, horizontal
// scrolling, word-wise movement and selection, clipboard cut, copy and paste, a one-step undo
// that also redoes, limits on characters and pixel width, and a blinking bar cursor. Every key
// and character passes the EditListener, which can refuse keys, characters and whole texts.
//
// Colours: 0 background, 1 outline, 2 text, 3 selection and cursor bar, 4 selected text.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/widgets/Widget.h"

namespace Gleam {

class EditListener;
class Font;

class EditWidget : public Widget {
 public:
  // A null listener accepts everything.
  EditWidget(int editId, EditListener* editListener);
  ~EditWidget() override;

  // A background that is not opaque shows what lies under the field, which must then be redrawn
  // with it.
  void MarkDirty() override;
  void Update() override;
  void Draw(Graphics* g) override;
  void Resize(int newX, int newY, int newWidth, int newHeight) override;
  void GotFocus() override;
  void LostFocus() override;
  void KeyChar(char16_t character) override;
  // Letters are left to KeyChar, where they arrive again as characters.
  void KeyDown(int virtualKey) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseDrag(int mouseX, int mouseY) override;

  // The editing engine: key-down events come with character 0, characters with key code 0.
  virtual void ProcessKey(int virtualKey, char16_t character);
  virtual void SelectWordAtCaret();
  // Keeps duplicates; the width-limit font, when given, limits the text to the field's maximum
  // pixel width as that font measures it.
  virtual void SetFont(Font* newFont, Font* widthLimitFont = nullptr);
  // The whole new text ends up selected, the cursor at its end.
  virtual void SetText(const std::u16string& newText, bool scrollToStart = true);
  // Latin letters, digits, "_" and the basic Cyrillic letters.
  virtual bool IsWordCharacter(char16_t c);
  virtual int CursorPosAtPoint(int pointX, int pointY);
  virtual void ScrollToCursor(bool bigSteps);

  // A limit of 0 or less means the field's maximum pixel width.
  void AddWidthLimitFont(Font* limitFont, int pixelLimit);
  void ClearWidthLimitFonts();
  bool HasSelection() const { return anchor != -1 && anchor != cursor; }

  int id;
  std::u16string text;
  std::unique_ptr<Font> font;
  std::vector<std::pair<std::unique_ptr<Font>, int>> widthLimitFonts;
  // The blink phase.
  bool cursorVisible = false;
  // A double click selects words until the button comes up.
  bool wordSelectionPending = false;
  EditListener* listener;
  int cursor = 0;
  // The other end of the selection; -1 for none.
  int anchor = -1;
  int blinkCounter = 0;
  // In updates.
  int blinkPeriod = 40;
  int firstVisibleChar = 0;
  // -1 for no limit.
  int maxChars = -1;
  int maxPixelWidth = -1;
  // What Ctrl+Z swaps in.
  std::u16string undoText;
  int undoCursor = 0;
  int undoAnchor = 0;
  // Consecutive typing, Backspace or Delete at the same place share one undo step.
  int lastEditPosition = 0;

 private:
  EditListener& Listener();
  void EnsureFont();
  // The width of text[0, end), 0 without a font.
  int WidthTo(int end);
  // Whether the character can be shown.
  bool IsVisibleChar(char16_t c);
  void TrimToPixelLimits();
  void DeleteSelection();
  void SetCursor(int type);
};

}  // namespace Gleam
