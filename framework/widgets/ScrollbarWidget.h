#pragma once
// A position in a scrollable range with a page size: two arrow buttons step by 1 (repeating
// after a wait while held), a press on the track pages (repeating until the thumb reaches the
// mouse), and the thumb can be dragged. Repeats count widget updates, not time. Not scrollable
// (the page covers the whole range), the bar and its arrows are disabled, or hidden on request.
#include <memory>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

class ScrollListener;
class ScrollbuttonWidget;

class ScrollbarWidget : public Widget, public ButtonListener {
 public:
  // A null listener hears nothing.
  ScrollbarWidget(int scrollbarId, ScrollListener* scrollListener);
  // Takes its arrows out of the tree and deletes them.
  ~ScrollbarWidget() override;

  void Update() override;
  void Draw(Graphics* g) override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseDrag(int mouseX, int mouseY) override;
  // The arrows.
  void OnButtonPress(int buttonId) override;
  void OnButtonDownTick(int buttonId) override;

  virtual void SetHiddenWhenNotScrollable(bool hide);
  virtual void SetMaxValue(double newMax);
  virtual void SetPageSize(double newPageSize);
  // Reports the position even when it did not change.
  virtual void SetValue(double newValue);
  virtual void SetHorizontal(bool isHorizontal);
  // Places the arrows at the two ends.
  virtual void ResizeScrollbar(int newX, int newY, int newWidth, int newHeight);
  virtual bool IsAtEnd();
  virtual void ScrollToEnd();
  virtual void DrawThumb(Graphics* g, int thumbX, int thumbY, int thumbWidth, int thumbHeight);
  // The length between the arrows.
  virtual int GetTrackSize();
  virtual int GetThumbSize();
  // Along the bar, from its start (the first arrow included).
  virtual int GetThumbPosition();
  // Keeps the value inside the range, enables or disables (and hides) by scrollability, and
  // reports a value it changed.
  virtual void ClampValue();
  virtual void ValueAtThumbPosition(int position);
  // -1 before the thumb, 0 on it, 1 after it.
  virtual int HitTestThumb(int mouseX, int mouseY);

  std::unique_ptr<ScrollbuttonWidget> upButton;
  std::unique_ptr<ScrollbuttonWidget> downButton;
  bool hideWhenNotScrollable = false;
  int id;
  bool dragging = false;
  double value = 0;
  double maxValue = 0;
  double pageSize = 0;
  bool horizontal = false;
  int dragStartThumbPosition = 0;
  int dragStartX = 0;
  int dragStartY = 0;
  // 0 none, 1 paging back, 2 paging forward.
  int pagingState = 0;
  int pagingCounter = 0;
  int arrowCounter = 0;
  int lastMouseX = 0;
  int lastMouseY = 0;
  ScrollListener* listener;
};

}  // namespace Gleam
