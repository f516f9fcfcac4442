/*
 * Turns arrow presses, paging clicks and thumb drags into a value between 0 and maxValue -
 * pageSize and reports it to the listener. User input goes through SetValue, and ClampValue keeps
 * the range, the disabled state and the optional hiding consistent whenever value, maximum or page
 * size changes. Thumb size and position are computed from these numbers at each use, so drawing
 * and hit testing agree. Update repeats paging while the mouse is held on the track; arrow repeats
 * arrive through OnButtonDownTick.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"

namespace Gleam {

namespace {

constexpr Color kTrack(232, 232, 232);
constexpr Color kTrackPaging(48, 48, 48);
constexpr Color kThumbFace(212, 212, 212);
constexpr Color kThumbShadow(132, 132, 132);

// The first repeat waits this many updates; arrows then repeat every update, paging every
// kPagingRepeat updates.
constexpr int kRepeatDelay = 25;
constexpr int kPagingRepeat = 5;

// The cast cuts toward zero, so this rounds properly only from zero upward: 12.5 gives 13.
int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

ScrollbarWidget::ScrollbarWidget(int scrollbarId, ScrollListener* scrollListener)
    : upButton(std::make_unique<ScrollbuttonWidget>(0, this)),
      downButton(std::make_unique<ScrollbuttonWidget>(1, this)),
      id(scrollbarId),
      listener(scrollListener) {
  // The buttons are children for layout and input but owned by this object. They start disabled
  // with the bar until ClampValue finds more than one page to scroll.
  AddWidget(upButton.get());
  AddWidget(downButton.get());
  SetDisabled(true);
  upButton->SetDisabled(true);
  downButton->SetDisabled(true);
}

ScrollbarWidget::~ScrollbarWidget() {
  // The buttons leave the child list while they still exist; their owning pointers destroy them
  // after this body.
  RemoveWidget(upButton.get());
  RemoveWidget(downButton.get());
}

void ScrollbarWidget::SetHiddenWhenNotScrollable(bool hide) {
  hideWhenNotScrollable = hide;
  // Turning the option off leaves the current visibility as it is.
  if (!hide) return;
  // Hidden only while there is nothing to scroll; a bar that already scrolls stays.
  const bool scrollable = pageSize < maxValue;
  SetVisible(scrollable);
  upButton->SetVisible(scrollable);
  downButton->SetVisible(scrollable);
}

void ScrollbarWidget::SetMaxValue(double newMax) {
  maxValue = newMax;
  ClampValue();
  MarkDirty();
}

void ScrollbarWidget::SetPageSize(double newPageSize) {
  pageSize = newPageSize;
  ClampValue();
  MarkDirty();
}

void ScrollbarWidget::SetValue(double newValue) {
  value = newValue;
  ClampValue();
  // Reported even when the value stays the same. If clamping changed it, ClampValue has already
  // reported once, so a listener must bear repeats.
  if (listener != nullptr) listener->OnScrollPosition(id, value);
  MarkDirty();
}

// Only the direction changes here; ResizeScrollbar has to follow to put the buttons in their new
// places.
void ScrollbarWidget::SetHorizontal(bool isHorizontal) {
  horizontal = isHorizontal;
  upButton->horizontal = isHorizontal;
  downButton->horizontal = isHorizontal;
}

void ScrollbarWidget::ResizeScrollbar(int newX, int newY, int newWidth, int newHeight) {
  Resize(newX, newY, newWidth, newHeight);
  // The buttons are squares as wide as the bar is thick: a vertical bar of 16 by 200 has them at 0
  // and 184.
  if (horizontal) {
    upButton->Resize(0, 0, newHeight, newHeight);
    downButton->Resize(newWidth - newHeight, 0, newHeight, newHeight);
  } else {
    upButton->Resize(0, 0, newWidth, newWidth);
    downButton->Resize(0, newHeight - newWidth, newWidth, newWidth);
  }
}

// Allows for one unit of slack: with maximum 20 and page 5, the value 14 already counts as the
// end. So does a range that fits on the page.
bool ScrollbarWidget::IsAtEnd() { return maxValue - pageSize - value <= 1; }

void ScrollbarWidget::ScrollToEnd() {
  // Negative when the page is larger than the range; ClampValue then makes it 0.
  value = maxValue - pageSize;
  ClampValue();
  SetValue(value);
}

// The up button's width serves both directions because both buttons are squares of one size.
int ScrollbarWidget::GetTrackSize() { return (horizontal ? width : height) - 2 * upButton->width; }

int ScrollbarWidget::GetThumbSize() {
  // An empty range (0 of 0) has no thumb rather than a ratio of nothing.
  if (maxValue < pageSize || maxValue <= 0) return 0;
  // The thumb takes the page's share of the track: track 100, page 5 and maximum 20 give 25. The
  // floor of 8 keeps it large enough to grab in long ranges.
  const int size = RoundHalfUp(GetTrackSize() * pageSize / maxValue);
  return size < 8 ? 8 : size;
}

int ScrollbarWidget::GetThumbPosition() {
  if (maxValue <= pageSize) return upButton->width;
  // The thumb travels over what it leaves free of the track. With track 100, thumb 25, buttons of
  // 16 and maximum 20 less page 5, the value 6 gives 75 * 6 / 15 + 16 = 46.
  return RoundHalfUp((GetTrackSize() - GetThumbSize()) * value / (maxValue - pageSize)) + upButton->width;
}

void ScrollbarWidget::ClampValue() {
  const double before = value;
  // The upper limit comes first, so a page larger than the range ends at 0: maximum 3, page 5 and
  // value 1 give -2, then 0.
  if (value > maxValue - pageSize) value = maxValue - pageSize;
  if (value < 0) value = 0;
  const bool scrollable = pageSize < maxValue;
  SetDisabled(!scrollable);
  upButton->SetDisabled(!scrollable);
  downButton->SetDisabled(!scrollable);
  if (hideWhenNotScrollable) {
    SetVisible(scrollable);
    downButton->SetVisible(scrollable);
    upButton->SetVisible(scrollable);
  }
  if (value != before && listener != nullptr) listener->OnScrollPosition(id, value);
}

void ScrollbarWidget::ValueAtThumbPosition(int position) {
  // A thumb that fills the track cannot be dragged anywhere.
  const int travel = GetTrackSize() - GetThumbSize();
  if (travel <= 0) return;
  // Inverse of GetThumbPosition: with its numbers, position 46 gives 30 * 15 / 75 = 6. Positions
  // beyond the track are left to SetValue to clamp.
  SetValue((position - upButton->width) * (maxValue - pageSize) / travel);
}

int ScrollbarWidget::HitTestThumb(int mouseX, int mouseY) {
  // Only the coordinate along the bar counts, so a mouse that drifts sideways still hits the same
  // part.
  const int position = horizontal ? mouseX : mouseY;
  const int thumbPosition = GetThumbPosition();
  if (position < thumbPosition) return -1;
  if (position >= thumbPosition + GetThumbSize()) return 1;
  return 0;
}

void ScrollbarWidget::OnButtonPress(int buttonId) {
  arrowCounter = 0;
  if (buttonId == 0)
    SetValue(value - 1);
  else if (buttonId == 1)
    SetValue(value + 1);
}

void ScrollbarWidget::OnButtonDownTick(int buttonId) {
  // The press has already moved one step. Ticks 1 to 24 do nothing and tick 25 steps; the counter
  // then stays at 24, so each further tick steps again.
  if (++arrowCounter < kRepeatDelay) return;
  if (buttonId == 0)
    SetValue(value - 1);
  else if (buttonId == 1)
    SetValue(value + 1);
  arrowCounter = kRepeatDelay - 1;
}

void ScrollbarWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
  if (!disabled) {
    switch (HitTestThumb(mouseX, mouseY)) {
      case -1:
        // The first page moves at once; pagingState then lets Update repeat it, 1 towards the
        // start and 2 towards the end.
        SetValue(value - pageSize);
        pagingState = 1;
        pagingCounter = 0;
        break;
      case 1:
        SetValue(value + pageSize);
        pagingState = 2;
        pagingCounter = 0;
        break;
      default:
        dragging = true;
        // Thumb and mouse are both remembered so the thumb does not jump to the pointer: grabbed
        // at 50 with its start at 46, it goes to 56 when the mouse reaches 60.
        dragStartThumbPosition = GetThumbPosition();
        dragStartX = mouseX;
        dragStartY = mouseY;
        break;
    }
  }
  lastMouseX = mouseX;
  lastMouseY = mouseY;
}

void ScrollbarWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseUp(mouseX, mouseY, button, clickCount);
  pagingState = 0;
  dragging = false;
  MarkDirty();
}

void ScrollbarWidget::MouseDrag(int mouseX, int mouseY) {
  Widget::MouseDrag(mouseX, mouseY);
  if (dragging) {
    if (horizontal)
      ValueAtThumbPosition(mouseX + dragStartThumbPosition - dragStartX);
    else
      ValueAtThumbPosition(mouseY + dragStartThumbPosition - dragStartY);
  }
  // Paging in Update compares the thumb with this position, so it follows a mouse moved while
  // held.
  lastMouseX = mouseX;
  lastMouseY = mouseY;
}

void ScrollbarWidget::Update() {
  Widget::Update();
  if (pagingState == 0) return;
  // Despite its name, this is the side of the thumb on which the mouse must still be for paging to
  // go on.
  const int stopAt = pagingState == 1 ? -1 : 1;
  // Paging ends once the thumb has reached the mouse.
  if (HitTestThumb(lastMouseX, lastMouseY) != stopAt) {
    pagingState = 0;
    MarkDirty();
    return;
  }
  if (++pagingCounter < kRepeatDelay) return;
  SetValue(pagingState == 1 ? value - pageSize : value + pageSize);
  // Leaves five updates to the next page, after 25 for the first repeat.
  pagingCounter = kRepeatDelay - kPagingRepeat;
}

void ScrollbarWidget::DrawThumb(Graphics* g, int thumbX, int thumbY, int thumbWidth, int thumbHeight) {
  g->SetColor(kThumbFace);
  g->FillRect(thumbX, thumbY, thumbWidth, thumbHeight);
  g->SetColor(Color(255, 255, 255));
  g->FillRect(thumbX + 1, thumbY + 1, thumbWidth - 2, 1);
  g->FillRect(thumbX + 1, thumbY + 1, 1, thumbHeight - 2);
  g->SetColor(Color(0, 0, 0));
  g->FillRect(thumbX, thumbY + thumbHeight - 1, thumbWidth, 1);
  g->FillRect(thumbX + thumbWidth - 1, thumbY, 1, thumbHeight);
  // Drawn last, so the shadow covers the far ends of the white edges where they meet.
  g->SetColor(kThumbShadow);
  g->FillRect(thumbX + 1, thumbY + thumbHeight - 2, thumbWidth - 2, 1);
  g->FillRect(thumbX + thumbWidth - 2, thumbY + 1, 1, thumbHeight - 2);
}

void ScrollbarWidget::Draw(Graphics* g) {
  const int thumbPosition = GetThumbPosition();
  const int thumbSize = GetThumbSize();
  const int length = horizontal ? width : height;
  const int after = thumbPosition + thumbSize;
  g->SetColor(pagingState == 1 ? kTrackPaging : kTrack);
  if (horizontal)
    g->FillRect(0, 0, thumbPosition, height);
  else
    g->FillRect(0, 0, width, thumbPosition);
  // Without a thumb the two track parts meet at thumbPosition and leave no gap.
  if (thumbSize > 0) {
    if (horizontal)
      DrawThumb(g, thumbPosition, 0, thumbSize, height);
    else
      DrawThumb(g, 0, thumbPosition, width, thumbSize);
  }
  g->SetColor(pagingState == 2 ? kTrackPaging : kTrack);
  if (horizontal)
    g->FillRect(after, 0, length - after, height);
  else
    g->FillRect(0, after, width, length - after);
}

}  // namespace Gleam
