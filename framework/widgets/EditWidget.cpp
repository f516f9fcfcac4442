/*
 * Turns key, character and mouse events into edits of one line of text and draws the result.
 * KeyDown and KeyChar both lead to ProcessKey, which applies the edit, enforces the length limits,
 * scrolls, and then asks the listener whether the outcome may stand. The mouse handlers move the
 * same cursor and anchor without going through ProcessKey. Cursor, anchor and firstVisibleChar are
 * indexes into the text, so code that shortens it must bring them back into range. Measuring needs
 * a font, which is made at the first key or draw if none was set.
 */
#include "framework/widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "framework/widgets/EditListener.h"
#include "framework/graphics/Font.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Text.h"

namespace Gleam {

namespace {

constexpr int kEditWidgetDefaultColours[][3] = {
    {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255},
};

constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kShift = 16;
constexpr int kControl = 17;
constexpr int kEnd = 35;
constexpr int kHome = 36;
constexpr int kLeft = 37;
constexpr int kRight = 39;
constexpr int kDelete = 46;
// Control with a letter arrives as a character numbered by the letter's place in the alphabet, so
// C is 3 and Z is 26. These are compared with the character, the codes above with the virtual key.
constexpr char16_t kCopy = 3;
constexpr char16_t kPaste = 22;
constexpr char16_t kCut = 24;
constexpr char16_t kUndo = 26;

constexpr int kEditWidgetArrowCursor = 0;
constexpr int kTextCursor = 3;

// Text lies this far inside the field on the left and right.
constexpr int kMargin = 4;
constexpr int kCursorWidth = 2;

}  // namespace

EditWidget::EditWidget(int editId, EditListener* editListener) : id(editId), listener(editListener) {
  SetColorsRgb(kEditWidgetDefaultColours, 5);
}

// Defined here because the header only forward-declares Font, and destroying the owned fonts needs
// the complete type.
EditWidget::~EditWidget() = default;

// The fallback relies on EditListener's defaults, which accept everything and do nothing, so one
// instance can serve all fields and callers need no null check.
EditListener& EditWidget::Listener() {
  static EditListener acceptsEverything;
  return listener != nullptr ? *listener : acceptsEverything;
}

void EditWidget::EnsureFont() {
  if (!font) font = MakeSystemFont({kWidgetFontFace, 10, kAnsiCharSet, false, false, false});
}

// Measures the prefix as one string instead of adding up single characters. An end outside the
// text is clamped, so callers may pass a position that is out of range.
int EditWidget::WidthTo(int end) {
  if (!font) return 0;
  end = std::clamp(end, 0, static_cast<int>(text.size()));
  return font->StringWidth(text.substr(0, static_cast<size_t>(end)));
}

bool EditWidget::IsVisibleChar(char16_t c) {
  // Control characters never show, whatever width a font gives its box for them: the window
  // sends one with every Backspace (8), Return and Escape, which would else be typed into the
  // text in place of what the key removed.
  if (c < 0x20 || c == 0x7F) return false;
  // Without any font nothing can be measured.
  if (!font) return true;
  return font->StringWidth(std::u16string(1, c)) >= 1;
}

void EditWidget::SetCursor(int type) {
  if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(type);
}

void EditWidget::MarkDirty() {
  if (GetColor(0).alpha == 255)
    WidgetContainer::MarkDirty();
  else
    MarkWholeDirty();
}

// The limit fonts are destroyed before widthLimitFont is duplicated, so it must not be one of the
// field's own. A null newFont leaves the field without a font until EnsureFont makes the default
// one.
void EditWidget::SetFont(Font* newFont, Font* widthLimitFont) {
  font.reset(newFont != nullptr ? newFont->Duplicate() : nullptr);
  ClearWidthLimitFonts();
  if (widthLimitFont != nullptr) AddWidthLimitFont(widthLimitFont, -1);
}

void EditWidget::AddWidthLimitFont(Font* limitFont, int pixelLimit) {
  if (limitFont == nullptr) return;
  widthLimitFonts.emplace_back(std::unique_ptr<Font>(limitFont->Duplicate()), pixelLimit);
}

void EditWidget::ClearWidthLimitFonts() { widthLimitFonts.clear(); }

// Neither the listener's filters nor the length limits run here; the limits apply to this text at
// the next ProcessKey.
void EditWidget::SetText(const std::u16string& newText, bool scrollToStart) {
  text = newText;
  cursor = static_cast<int>(text.size());
  anchor = 0;
  if (scrollToStart)
    firstVisibleChar = 0;
  else
    ScrollToCursor(true);
  MarkDirty();
}

bool EditWidget::IsWordCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         (c >= 0x0410 && c <= 0x044F);
}

// Every character from the first visible one on is tested, and the last whose middle lies left of
// the point wins.
int EditWidget::CursorPosAtPoint(int pointX, int /*pointY*/) {
  const int length = static_cast<int>(text.size());
  const int first = std::min(firstVisibleChar, length);
  // Left of the first visible character is that character, not the start of the text.
  int result = first;
  if (!font) return result;
  const int scrolled = WidthTo(first);
  for (int i = first; i < length; ++i) {
    const int before = WidthTo(i) - scrolled;
    const int through = WidthTo(i + 1) - scrolled;
    // The widths start at 0 but the text is drawn 4 pixels in, which the 5 allows for. A first
    // character 10 wide covers x 4 to 14, and from x = 10 on, (0 + 10) / 2 + 5, the cursor goes
    // behind it.
    if (pointX >= (before + through) / 2 + 5) result = i + 1;
  }
  return result;
}

// Moves firstVisibleChar, never the cursor, until the cursor is in view. The cursor must not be
// negative, or the first loop would not end.
void EditWidget::ScrollToCursor(bool bigSteps) {
  const int step = bigSteps ? 10 : 1;
  while (cursor < firstVisibleChar) {
    firstVisibleChar = std::max(0, firstVisibleChar - step);
    MarkDirty();
  }
  if (!font || width < 9) return;
  const int last = static_cast<int>(text.size()) - 1;
  // The 8 is the margin on both sides. In a field 108 wide the cursor must stay less than 100
  // pixels right of the first visible character. Stopping at the last character keeps at least one
  // in view.
  while (firstVisibleChar < last && WidthTo(cursor) - WidthTo(firstVisibleChar) >= width - 8) {
    firstVisibleChar = std::min(firstVisibleChar + step, last);
    MarkDirty();
  }
}

// Widens the selection both ways from the cursor. In "ab cd" with the cursor at 1, the anchor goes
// back to 0, the cursor stays on "b" and the final step puts it behind that letter, at 2. At the
// end of the text nothing is selected.
void EditWidget::SelectWordAtCaret() {
  const int length = static_cast<int>(text.size());
  if (cursor >= length) return;
  anchor = cursor;
  while (anchor > 0 && IsWordCharacter(text[static_cast<size_t>(anchor) - 1])) --anchor;
  while (cursor < length - 1 && IsWordCharacter(text[static_cast<size_t>(cursor) + 1])) ++cursor;
  if (cursor < length) ++cursor;
}

// Call only with a selection: an anchor of -1 would be taken as the start position.
void EditWidget::DeleteSelection() {
  const int start = std::min(cursor, anchor);
  const int end = std::max(cursor, anchor);
  text.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
  cursor = start;
  anchor = -1;
}

// Characters are dropped from the end of the text, wherever the edit took place. With limit fonts
// present, the text must fit each font's own limit and the field's font is not consulted.
void EditWidget::TrimToPixelLimits() {
  if (maxPixelWidth <= 0 && widthLimitFonts.empty()) return;
  if (widthLimitFonts.empty()) {
    if (!font) return;
    while (!text.empty() && font->StringWidth(text) > maxPixelWidth) text.pop_back();
    return;
  }
  for (auto& [limitFont, pixelLimit] : widthLimitFonts) {
    const int limit = pixelLimit > 0 ? pixelLimit : maxPixelWidth;
    if (limit <= 0) continue;
    while (!text.empty() && limitFont->StringWidth(text) > limit) text.pop_back();
  }
}

// Works in three stages: one branch edits or moves, the common tail cuts and clamps, and the
// listener's verdict then keeps or reverts the outcome. Branches may therefore leave the cursor
// one step out of range.
void EditWidget::ProcessKey(int virtualKey, char16_t character) {
  // Pressing a modifier alone must not drop the selection it is about to extend or copy.
  if (virtualKey == kShift || virtualKey == kControl) return;
  EnsureFont();
  cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
  const bool shift = manager != nullptr && manager->keyDown[kShift];
  const bool control = manager != nullptr && manager->keyDown[kControl];
  // A refused edit leaves the anchor as it was, not as Shift just set it.
  const int anchorBefore = anchor;
  // The first shifted key pins the selection's fixed end where the cursor stands before it moves.
  if (shift && anchor == -1) anchor = cursor;
  const std::u16string oldText = text;
  const int oldCursor = cursor;
  bool dropSelection = !shift;
  bool undoStep = false;
  WidgetHost* app = manager != nullptr && manager->app != nullptr ? manager->app : GetWidgetHost();
  const int length = static_cast<int>(text.size());

  if (character == kCopy || character == kCut) {
    if (HasSelection()) {
      const int start = std::min(cursor, anchor);
      const std::u16string selected =
          text.substr(static_cast<size_t>(start), static_cast<size_t>(std::abs(cursor - anchor)));
      // The clipboard holds code-page text; the same code page brings it back on paste.
      if (app != nullptr) app->CopyToClipboard(platform::from_utf16(selected, platform::kCodePageAnsi).value_or(""));
      if (character == kCut) {
        DeleteSelection();
        undoStep = true;
      }
    }
    if (character == kCopy) dropSelection = false;
  } else if (character == kPaste) {
    const std::u16string pasted =
        app != nullptr ? platform::to_utf16(app->GetClipboardText(), platform::kCodePageAnsi).value_or(u"") : u"";
    if (!pasted.empty()) {
      std::u16string taken;
      for (char16_t c : pasted) {
        // The field holds one line, so only the first line of the clipboard is taken: "ab", a line
        // break and "cd" paste as "ab".
        if (c == u'\r' || c == u'\n') break;
        const bool shows = font ? font->CharWidth(c) != 0 : IsVisibleChar(c);
        if (shows && Listener().AcceptsChar(id, c)) taken += c;
      }
      if (HasSelection()) DeleteSelection();
      cursor = std::clamp(cursor, 0, static_cast<int>(text.size()));
      text.insert(static_cast<size_t>(cursor), taken);
      cursor += static_cast<int>(taken.size());
      undoStep = true;
    }
  } else if (character == kUndo) {
    lastEditPosition = -1;
    // Swapping instead of copying keeps the current state in the undo fields, so a second Ctrl+Z
    // brings it back. No undo step may be recorded for this, as that would overwrite it.
    std::swap(text, undoText);
    std::swap(cursor, undoCursor);
    std::swap(anchor, undoAnchor);
    dropSelection = false;
  } else if (virtualKey == kLeft) {
    // Passes over separators first, then over the word before them: in "ab cd" the cursor goes
    // from 5 to 3, then to 0.
    if (control) {
      while (cursor > 0 && !IsWordCharacter(text[static_cast<size_t>(cursor) - 1])) --cursor;
      while (cursor > 0 && IsWordCharacter(text[static_cast<size_t>(cursor) - 1])) --cursor;
    } else if (shift || anchor == -1) {
      --cursor;
    } else {
      // Without Shift, an arrow key collapses the selection to its end on that side instead of
      // moving one further.
      cursor = std::min(cursor, anchor);
    }
  } else if (virtualKey == kRight) {
    // These loops look one character ahead and stop just short; the step below completes the move.
    // In "ab cd" from 0 they reach 2, and the step lands on "c" at 3.
    if (control) {
      while (cursor + 1 < length && IsWordCharacter(text[static_cast<size_t>(cursor) + 1])) ++cursor;
      while (cursor + 1 < length && !IsWordCharacter(text[static_cast<size_t>(cursor) + 1])) ++cursor;
    }
    if (shift || anchor == -1)
      ++cursor;
    else
      cursor = std::max(cursor, anchor);
  } else if (virtualKey == kBackspace) {
    if (!text.empty()) {
      if (HasSelection()) {
        DeleteSelection();
        undoStep = true;
      } else if (cursor > 0) {
        text.erase(static_cast<size_t>(cursor) - 1, 1);
        --cursor;
        anchor = -1;
        // The position expected next is stored, so a run of Backspaces is one step: from 5 the
        // cursor reaches 4 and stores 3, which the next Backspace matches.
        if (cursor != lastEditPosition) undoStep = true;
        lastEditPosition = cursor - 1;
      }
    }
  } else if (virtualKey == kDelete) {
    if (!text.empty()) {
      if (HasSelection()) {
        DeleteSelection();
        undoStep = true;
      } else if (cursor < length) {
        text.erase(static_cast<size_t>(cursor), 1);
        if (cursor != lastEditPosition) undoStep = true;
        lastEditPosition = cursor;
      }
    }
  } else if (virtualKey == kHome) {
    cursor = 0;
  } else if (virtualKey == kEnd) {
    cursor = length;
  } else if (virtualKey == kEnter) {
    // The field is still used after this call, so the listener must not destroy it from here.
    Listener().OnEditText(id, text);
  } else {
    // Keys without a branch of their own also end up here; they carry character 0, which is not
    // visible, so they change nothing and keep the selection.
    if (!IsVisibleChar(character) || !Listener().AcceptsChar(id, character)) {
      dropSelection = false;
    } else {
      if (!HasSelection()) {
        text.insert(static_cast<size_t>(cursor), 1, character);
        // Typing at 5 stores 5, so a character at 6 continues the run and undo goes back to before
        // the first one.
        if (cursor != lastEditPosition + 1) undoStep = true;
        lastEditPosition = cursor;
        // With Shift held the anchor was just set to the cursor; left there, a typed capital would
        // become selected.
        anchor = -1;
      } else {
        DeleteSelection();
        text.insert(static_cast<size_t>(cursor), 1, character);
        undoStep = true;
      }
      ++cursor;
      // Scrolling by single characters here leaves the larger steps below nothing to do while
      // typing.
      ScrollToCursor(false);
    }
  }

  if (maxChars != -1 && static_cast<int>(text.size()) > maxChars)
    text.resize(static_cast<size_t>(std::max(maxChars, 0)));
  TrimToPixelLimits();
  const int newLength = static_cast<int>(text.size());
  // Catches the -1 or length + 1 that an arrow key leaves at either end of the text.
  cursor = std::clamp(cursor, 0, newLength);
  // A shortened text must not leave the selection reaching past its end.
  if (anchor > newLength) anchor = newLength;
  // A moved cursor shows at once and stays lit for a whole blink period.
  if (cursor != oldCursor) {
    blinkCounter = 0;
    cursorVisible = true;
  }
  ScrollToCursor(true);
  if (dropSelection || anchor == cursor) anchor = -1;

  // Asked after every key, even one that only moved the cursor, so a refusal takes back that
  // movement too.
  if (!Listener().AcceptsText(id, text)) {
    text = oldText;
    cursor = oldCursor;
    anchor = anchorBefore;
  } else if (undoStep) {
    // The state before the edit is stored, and only once the edit has been accepted.
    undoText = oldText;
    undoCursor = oldCursor;
    undoAnchor = anchorBefore;
  }
  MarkDirty();
}

void EditWidget::KeyDown(int virtualKey) {
  const bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
  // A key the listener refuses skips the editing but still reaches the base class.
  if (!letter && Listener().AcceptsKey(id, virtualKey)) ProcessKey(virtualKey, 0);
  Widget::KeyDown(virtualKey);
}

void EditWidget::KeyChar(char16_t character) {
  ProcessKey(0, character);
  Widget::KeyChar(character);
}

void EditWidget::MouseEnter() {
  Widget::MouseEnter();
  SetCursor(kTextCursor);
}

void EditWidget::MouseLeave() {
  Widget::MouseLeave();
  SetCursor(kEditWidgetArrowCursor);
}

void EditWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
  anchor = -1;
  cursor = CursorPosAtPoint(mouseX, mouseY);
  if (clickCount > 1) {
    wordSelectionPending = true;
    SelectWordAtCaret();
  }
  MarkDirty();
  ScrollToCursor(false);
}

void EditWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseUp(mouseX, mouseY, button, clickCount);
  // A click without a drag must not leave an empty selection behind.
  if (anchor == cursor) anchor = -1;
  // After a double click the word is chosen anew where the button comes up, replacing whatever a
  // drag had marked.
  if (wordSelectionPending) {
    anchor = -1;
    cursor = CursorPosAtPoint(mouseX, mouseY);
    wordSelectionPending = false;
    SelectWordAtCaret();
  }
  MarkDirty();
}

void EditWidget::MouseDrag(int mouseX, int mouseY) {
  Widget::MouseDrag(mouseX, mouseY);
  // The first drag event pins the anchor at the place where the button went down.
  if (anchor == -1) anchor = cursor;
  cursor = CursorPosAtPoint(mouseX, mouseY);
  MarkDirty();
  ScrollToCursor(false);
}

void EditWidget::Resize(int newX, int newY, int newWidth, int newHeight) {
  Widget::Resize(newX, newY, newWidth, newHeight);
  // A narrower field could otherwise leave the cursor beyond its right edge.
  ScrollToCursor(false);
}

void EditWidget::GotFocus() {
  Widget::GotFocus();
  cursorVisible = true;
  blinkCounter = 0;
  MarkDirty();
}

void EditWidget::LostFocus() {
  Widget::LostFocus();
  cursorVisible = false;
  MarkDirty();
}

void EditWidget::Update() {
  Widget::Update();
  if (!hasFocus) return;
  // With a period of 40 the phase flips on every 41st update.
  if (++blinkCounter > blinkPeriod) {
    MarkDirty();
    blinkCounter = 0;
    cursorVisible = !cursorVisible;
  }
}

void EditWidget::Draw(Graphics* g) {
  EnsureFont();
  g->SetColor(GetColor(0));
  g->FillRect(0, 0, width, height);

  if (font) {
    const int length = static_cast<int>(text.size());
    const int first = std::min(firstVisibleChar, length);
    const int fontHeight = font->GetHeight();
    const int top = (height - fontHeight) / 2;
    const std::u16string visibleText = text.substr(static_cast<size_t>(first));
    const int textY = font->GetAscent() + top;
    const int scrolled = WidthTo(first);
    int cursorX = WidthTo(cursor) - scrolled;
    // Without a selection the span is just the bar, from the cursor to 2 pixels right of it.
    const int otherX = HasSelection() ? WidthTo(anchor) - scrolled : cursorX + kCursorWidth;
    // In the invisible phase the cursor's end of the span moves by the bar's width: the bar alone
    // shrinks to nothing, and a selection shows where the cursor is by its blinking edge.
    if (!cursorVisible) cursorX += kCursorWidth;
    // Kept at 0 or more because std::clamp needs an upper bound not below the lower one, even in a
    // field narrower than its margins.
    const int limit = std::max(0, width - 2 * kMargin);
    cursorX = std::clamp(cursorX, 0, limit);
    const int otherClamped = std::clamp(otherX, 0, limit);
    const Rect span(std::min(cursorX, otherClamped) + kMargin, top, std::abs(otherClamped - cursorX), fontHeight);

    Graphics plain(*g);
    plain.SetFont(font.get());
    plain.ClipRect(kMargin, 0, width - 2 * kMargin, height);
    plain.SetColor(GetColor(2));
    plain.DrawString(visibleText, kMargin, textY);

    // The same text is drawn again at the same place, clipped to the span, so just the selected
    // part changes colour. Working on copies keeps the font and clip away from the outline drawn
    // last.
    Graphics marked(*g);
    marked.SetFont(font.get());
    marked.ClipRect(span);
    if (hasFocus) {
      marked.SetColor(GetColor(3));
      marked.FillRect(span);
    }
    // Without focus the span gets no fill and the normal text colour, so a remaining selection
    // does not show.
    marked.SetColor(GetColor(hasFocus ? 4 : 2));
    marked.DrawString(visibleText, kMargin, textY);
  }

  g->SetColor(GetColor(1));
  g->DrawRect(0, 0, width - 1, height - 1);
}

}  // namespace Gleam
