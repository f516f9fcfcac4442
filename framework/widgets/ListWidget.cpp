/*
 * Stores, draws and sorts lines of text, and makes table-wide changes through ForEachColumn so
 * that linked lists stay in step. The index ties a table together: entry i of lines and of
 * lineColors belongs to row i in every column, so inserting, removing and sorting treat both
 * vectors alike. Mouse movement sets highlightIndex, which a click then reports; the mouse
 * handlers leave selectedIndex to the owner, who sets it through SetSharedValue. Line count and
 * page size go out to the scroll bar, and the position comes back through OnScrollPosition.
 */
#include "framework/widgets/ListWidget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/Font.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ListListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kListColours[][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}, {255, 255, 255},
};
// Lines start this far inside the widget on every side.
constexpr int kListMargin = 4;
constexpr int kListArrowCursor = 0;
constexpr int kListHandCursor = 1;

// Compares as C strings do: up to the first zero unit.
int CompareAsCString(const std::u16string& a, const std::u16string& b) {
  // A missing unit reads as zero, so a prefix sorts first: "ab" before "abc". The loop ends at the
  // latest just past the longer string, where both sides read zero.
  for (size_t i = 0;; ++i) {
    const char16_t ca = i < a.size() ? a[i] : u'\0';
    const char16_t cb = i < b.size() ? b[i] : u'\0';
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == u'\0') return 0;
  }
}

// The sign is tested before the cast, which would turn -1 into a huge index.
bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

// The item height is fixed from the font given here, so replacing the font later does not change
// the line height unless itemHeight is set to -1. With a null font it starts at -1.
ListWidget::ListWidget(int listId, Font* listFont, ListListener* listListener)
    : id(listId), font(listFont), listener(listListener), itemHeight(listFont != nullptr ? listFont->GetHeight() : -1) {
  SetColorsRgb(kListColours, 6);
}

ListWidget::~ListWidget() = default;

ListWidget* ListWidget::FirstColumn() {
  ListWidget* first = this;
  // A chain linked into a ring has no first list; this one serves.
  while (first->prevList != nullptr && first->prevList != this) first = first->prevList;
  return first;
}

template <typename Visit>
void ListWidget::ForEachColumn(Visit visit) {
  ListWidget* first = FirstColumn();
  ListWidget* column = first;
  // The first list is visited before the test, because in a ring that same list is also the end
  // mark. The next link is read after the visit, so a visitor must leave the links and the list
  // itself in place.
  do {
    visit(column);
    column = column->nextList;
  } while (column != nullptr && column != first);
}

int ListWidget::LineHeight() const {
  if (itemHeight != -1) return itemHeight;
  return font != nullptr ? font->GetHeight() : 0;
}

void ListWidget::SetCursor(int type) {
  if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(type);
}

void ListWidget::OnDetachedFromManager(WidgetManager* widgetManager) {
  Widget::OnDetachedFromManager(widgetManager);
  if (listener != nullptr) listener->OnListClosed(id);
}

void ListWidget::ZOrderChanged() {
  // Siblings are reordered by their own container; for a list at the top level that is the
  // widget manager.
  if (parent == nullptr) return;
  if (nextList != nullptr) parent->PutInFront(nextList, this);
  if (scrollbar != nullptr) parent->PutInFront(scrollbar, this);
}

void ListWidget::Resize(int newX, int newY, int newWidth, int newHeight) {
  Widget::Resize(newX, newY, newWidth, newHeight);
  const int lineHeight = LineHeight();
  // Fractions are kept: height 98 with lines of 20 gives (98 - 8) / 20 = 4.5. A list too low for
  // one line between its margins, or without a line height, gets 1.
  pageSize =
      lineHeight > 0 && lineHeight + 2 * kListMargin < height ? static_cast<double>(height - 2 * kListMargin) / lineHeight : 1;
  if (scrollbar != nullptr) scrollbar->SetPageSize(pageSize);
}

void ListWidget::Draw(Graphics* g) {
  g->SetColor(GetColor(0));
  g->FillRect(0, 0, width, height);

  // Two copies of the drawing state with different clips: text keeps the margin on all four sides,
  // while the selection bar may run the full width. Both keep partly scrolled lines out of the top
  // and bottom margins.
  Graphics text(*g);
  text.ClipRect(kListMargin, kListMargin, width - 2 * kListMargin, height - 2 * kListMargin);
  text.SetFont(font);
  Graphics bar(*g);
  bar.ClipRect(0, kListMargin, width, height - 2 * kListMargin);

  const int lineHeight = LineHeight();
  const int firstLine = static_cast<int>(scrollPosition);
  const int lastLine = std::min(firstLine + static_cast<int>(pageSize) + 1, GetLineCount() - 1);
  for (int i = std::max(firstLine, 0); i <= lastLine; ++i) {
    const int top = static_cast<int>(kListMargin + (i - scrollPosition) * lineHeight);
    if (i == selectedIndex || (i == highlightIndex && highlightAsSelection)) {
      bar.SetColor(GetColor(4));
      bar.FillRect(0, top, width, lineHeight);
    }
    // The highlight colour wins over the selection colour. With fewer than six colours there is no
    // entry 5, and a selected line keeps its own text colour.
    if (i == highlightIndex)
      text.SetColor(GetColor(3));
    else if (i == selectedIndex && colors.size() >= 6)
      text.SetColor(GetColor(5));
    else
      text.SetColor(InRange(i, lineColors.size()) ? lineColors[static_cast<size_t>(i)] : GetColor(2));
    // Without a font the selection bars are still painted; only the text is left out.
    if (font == nullptr) continue;
    const std::u16string& line = lines[static_cast<size_t>(i)];
    int textX = kListMargin;
    if (justification == 1)
      textX = (width - font->StringWidth(line)) / 2;
    else if (justification != 0)
      textX = width - kListMargin - font->StringWidth(line);
    int textY = top + font->GetAscent();
    // Centres the text in a line taller than the font: height 20 with a font of 14 moves it down
    // by 3.
    if (itemHeight != -1) textY += (itemHeight - font->GetHeight()) / 2;
    text.DrawString(line, textX, textY);
  }

  if (drawOutline) {
    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, width - 1, height - 1);
  }
}

std::u16string ListWidget::GetSortKey(int index) {
  std::u16string padded = GetLine(index);
  // Padding makes digits compare by value: at width 2, "7" becomes "07" and sorts before "10".
  // Longer lines are not cut.
  if (padded.size() < minSortKeyWidth) padded.insert(0, minSortKeyWidth - padded.size(), u'0');
  // The recursion lets each later column pad with its own minSortKeyWidth and follow its own
  // sortByNextFirst.
  if (nextList == nullptr || nextList == FirstColumn()) return padded;
  if (sortByNextFirst) return nextList->GetSortKey(index) + padded;
  return padded + nextList->GetSortKey(index);
}

void ListWidget::Sort(bool ascending) {
  const int count = GetLineCount();
  // Keys are taken once, before any line moves, and columns before this one have no part in them.
  // order records which old index ends up in each place: "b", "a", "c" ascending gives 1, 0, 2.
  std::vector<std::u16string> keys;
  std::vector<int> order;
  for (int i = 0; i < count; ++i) {
    keys.push_back(GetSortKey(i));
    order.push_back(i);
  }
  // Bubble sort: only strictly out-of-order neighbours swap, so equal keys keep their order.
  for (int i = 1; i < count; ++i) {
    // After each pass one more place at the end is final, so the next pass is one comparison
    // shorter.
    for (int j = 0; j < count - i; ++j) {
      const int compared = keys[static_cast<size_t>(j)].compare(keys[static_cast<size_t>(j) + 1]);
      if ((ascending && compared > 0) || (!ascending && compared < 0)) {
        std::swap(keys[static_cast<size_t>(j)], keys[static_cast<size_t>(j) + 1]);
        std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j) + 1]);
      }
    }
  }
  // One order is applied to every column, which keeps rows whole. Indices that a shorter column
  // lacks are passed over.
  ForEachColumn([&order](ListWidget* column) {
    std::vector<std::u16string> sortedLines;
    std::vector<Color> sortedColours;
    for (int from : order) {
      if (InRange(from, column->lines.size())) sortedLines.push_back(column->lines[static_cast<size_t>(from)]);
      if (InRange(from, column->lineColors.size()))
        sortedColours.push_back(column->lineColors[static_cast<size_t>(from)]);
    }
    column->lines = std::move(sortedLines);
    column->lineColors = std::move(sortedColours);
    column->MarkDirty();
  });
}

std::u16string ListWidget::GetLine(int index) {
  return InRange(index, lines.size()) ? lines[static_cast<size_t>(index)] : std::u16string();
}

int ListWidget::GetLineCount() { return static_cast<int>(lines.size()); }

void ListWidget::SetLine(int index, const std::u16string& text) {
  if (!InRange(index, lines.size())) return;
  lines[static_cast<size_t>(index)] = text;
  MarkDirty();
}

int ListWidget::AddLine(const std::u16string& text, bool sorted) {
  int index = GetLineCount();
  if (sorted) {
    for (int i = 0; i < GetLineCount(); ++i) {
      // Equal lines do not stop the search, so a duplicate goes after its equals: "b" added to
      // "a", "b", "c" gets index 2. The search counts on this column being in ascending order
      // already.
      if (CompareAsCString(text, lines[static_cast<size_t>(i)]) < 0) {
        index = i;
        break;
      }
    }
  }
  // Every column gets this list's colour for the new line, whatever its own entry 2 holds.
  const Color colour = GetColor(2);
  ForEachColumn([&](ListWidget* column) {
    // A column that fell short takes the line at its end.
    const size_t at = std::min(static_cast<size_t>(index), column->lines.size());
    column->lines.insert(column->lines.begin() + static_cast<std::ptrdiff_t>(at), column == this ? text : u"-");
    const size_t colourAt = std::min(static_cast<size_t>(index), column->lineColors.size());
    column->lineColors.insert(column->lineColors.begin() + static_cast<std::ptrdiff_t>(colourAt), colour);
    column->MarkDirty();
  });
  // Only the bar of the list that was called learns the new count.
  if (scrollbar != nullptr) scrollbar->SetMaxValue(GetLineCount());
  return index;
}

int ListWidget::FindLine(const std::u16string& text) {
  // Matches whole strings, and the first one among duplicates.
  auto found = std::find(lines.begin(), lines.end(), text);
  return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

void ListWidget::SetColorByText(const std::u16string& text, const Color& colour) {
  // A text that is not found gives -1, which SetLineColor ignores.
  SetLineColor(FindLine(text), colour);
}

void ListWidget::SetLineColor(int index, const Color& colour) {
  if (!InRange(index, lines.size())) return;
  ForEachColumn([&](ListWidget* column) {
    if (InRange(index, column->lineColors.size())) column->lineColors[static_cast<size_t>(index)] = colour;
    column->MarkDirty();
  });
}

void ListWidget::RemoveLine(int index) {
  if (index != -1) {
    ForEachColumn([index](ListWidget* column) {
      // Each vector is checked by itself, since a column may hold fewer lines or colours than the
      // others.
      if (InRange(index, column->lines.size())) column->lines.erase(column->lines.begin() + index);
      if (InRange(index, column->lineColors.size())) column->lineColors.erase(column->lineColors.begin() + index);
      column->MarkDirty();
    });
  }
  // With fewer lines the bar may have to clamp its value; it then reports through
  // OnScrollPosition, which pulls the view back into range.
  if (scrollbar != nullptr) scrollbar->SetMaxValue(GetLineCount());
}

void ListWidget::RemoveAll() {
  ForEachColumn([](ListWidget* column) {
    column->lines.clear();
    column->lineColors.clear();
    column->highlightIndex = -1;
    column->selectedIndex = -1;
    column->MarkDirty();
  });
  if (scrollbar != nullptr) scrollbar->SetMaxValue(GetLineCount());
}

int ListWidget::GetOptimalWidth() {
  int widest = 0;
  if (font != nullptr)
    for (const std::u16string& line : lines) widest = std::max(widest, font->StringWidth(line));
  return widest + 16;
}

// The 8 equals kListMargin above and below: ten lines of 20 need 208.
int ListWidget::GetOptimalHeight() { return LineHeight() * GetLineCount() + 8; }

// The index is not checked: -1 or one past the end simply paints no selection.
void ListWidget::SetSharedValue(int index) {
  ForEachColumn([index](ListWidget* column) {
    column->selectedIndex = index;
    column->MarkDirty();
  });
}

void ListWidget::SetHighlight(int index) {
  ForEachColumn([index](ListWidget* column) {
    const int old = column->highlightIndex;
    // Stored before the callback, so a listener that reads it sees the new index. Every column
    // with a listener reports under its own id.
    column->highlightIndex = index;
    if (old != index && column->listener != nullptr) column->listener->OnListHighlightChanged(column->id, old, index);
    column->MarkDirty();
  });
}

void ListWidget::MouseMove(int mouseX, int mouseY) {
  Widget::MouseMove(mouseX, mouseY);
  const int lineHeight = LineHeight();
  int line = -1;
  if (lineHeight > 0) {
    line = static_cast<int>(std::trunc(static_cast<double>(mouseY - kListMargin) / lineHeight + scrollPosition));
    if (line < 0 || line >= GetLineCount()) line = -1;
  }
  // An unchanged line is skipped, which spares redrawing all columns on every small mouse move.
  if (line != highlightIndex) SetHighlight(line);
  SetCursor(highlightIndex != -1 && handCursor ? kListHandCursor : kListArrowCursor);
}

void ListWidget::MouseLeave() {
  Widget::MouseLeave();
  SetHighlight(-1);
  SetCursor(kListArrowCursor);
}

void ListWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
  // The click position is not looked up again: the line is the one highlighted last.
  if (highlightIndex != -1 && listener != nullptr) listener->OnListClicked(id, highlightIndex, clickCount);
}

void ListWidget::MouseWheel(int delta) {
  Widget::MouseWheel(delta);
  if (scrollbar == nullptr || delta == 0) return;
  // The list does not move itself: SetValue clamps the target and reports it back. A positive
  // delta goes five lines towards the top.
  scrollbar->SetValue(delta > 0 ? scrollbar->value - 5 : scrollbar->value + 5);
}

void ListWidget::OnScrollPosition(int scrollbarId, double newPosition) {
  if (nextList != nullptr && nextList != FirstColumn()) nextList->OnScrollPosition(scrollbarId, newPosition);
  scrollPosition = newPosition;
  MarkDirty();
}

}  // namespace Gleam
