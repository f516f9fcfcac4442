#pragma once
// A vertical list of text lines in one font: a line highlighted under the mouse, a selected line,
// per-line text colours, an optional scroll bar and sorting. Lists chained side by side through
// their previous and next links are the columns of one table: they keep the same number of lines
// and share highlight, selection, line colours, sort order and scrolling. The list reports clicks
// and highlight changes; it never selects by itself.
//
// Colours: 0 background, 1 outline, 2 text of new lines, 3 text of the highlighted line,
// 4 background of the selected line, 5 text of the selected line.
#include <string>
#include <vector>

#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

class Font;
class ListListener;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener {
 public:
  // Font and listener are not owned; either may be null.
  ListWidget(int listId, Font* listFont, ListListener* listListener);
  ~ListWidget() override;

  // Tells the listener that the list closed.
  void OnDetachedFromManager(WidgetManager* widgetManager) override;
  void Draw(Graphics* g) override;
  // Keeps the next column and the scroll bar just in front of the list.
  void ZOrderChanged() override;
  // Recomputes the page size.
  void Resize(int newX, int newY, int newWidth, int newHeight) override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseWheel(int delta) override;

  // The line padded with leading "0"s to the minimum width, joined with the next column's key:
  // after it by default, before it with sortByNextFirst.
  virtual std::u16string GetSortKey(int index);
  // Stable; highlight and selection keep their indices.
  virtual void Sort(bool ascending);
  // Empty past the end.
  virtual std::u16string GetLine(int index);
  // Inserts into every column ("-" in the others); sorted puts it before the first line it sorts
  // before. Returns its index.
  virtual int AddLine(const std::u16string& text, bool sorted);
  // This column only.
  virtual void SetLine(int index, const std::u16string& text);
  virtual int GetLineCount();
  // -1 when no line equals the text.
  virtual int FindLine(const std::u16string& text);
  virtual void SetColorByText(const std::u16string& text, const Color& colour);
  // Every column; an index outside the lines is ignored.
  virtual void SetLineColor(int index, const Color& colour);
  // Every column; -1 removes nothing.
  virtual void RemoveLine(int index);
  virtual void RemoveAll();
  virtual int GetOptimalWidth();
  virtual int GetOptimalHeight();
  // Selects the line in every column.
  virtual void SetSharedValue(int index);

  // The first visible line of every later column follows.
  void OnScrollPosition(int scrollbarId, double newPosition) override;

  // The item height, or the font's height while it is -1.
  int LineHeight() const;
  // The first list of the chain.
  ListWidget* FirstColumn();

  int id;
  Font* font;
  // Not owned; the owner creates it with this list as its listener.
  ScrollbarWidget* scrollbar = nullptr;
  // 0 left, 1 centred, anything else right.
  int justification = 0;
  std::vector<std::u16string> lines;
  std::vector<Color> lineColors;
  // The first visible line; may be fractional.
  double scrollPosition = 0;
  // Lines that fit; 0 until the first resize.
  double pageSize = 0;
  int highlightIndex = -1;
  int selectedIndex = -1;
  ListListener* listener;
  ListWidget* prevList = nullptr;
  ListWidget* nextList = nullptr;
  bool sortByNextFirst = false;
  bool drawOutline = true;
  unsigned minSortKeyWidth = 0;
  // -1: the font's height at each use.
  int itemHeight;
  // The highlighted line also gets the selection background.
  bool highlightAsSelection = false;
  bool handCursor = true;

 private:
  // Calls visit on every list of the chain, from the first.
  template <typename Visit>
  void ForEachColumn(Visit visit);
  void SetHighlight(int index);
  void SetCursor(int type);
};

}  // namespace Gleam
