/*
 * Turns mouse presses and drags along one axis into a value from 0 to 1 and draws the matching
 * thumb and track. The value is the state that counts: the thumb's place is worked out from it
 * each time, for drawing, hit testing and the cursor alike. A press on the thumb stores the grip
 * offset and starts a drag, moves then change the value, and the release ends the drag and
 * reports.
 */
#include "framework/widgets/Slider.h"

#include <algorithm>

#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

constexpr int kSliderArrowCursor = 0;
constexpr int kSliderDragCursor = 2;

}  // namespace

Slider::Slider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener)
    : listener(sliderListener), id(sliderId), trackImage(track), thumbImage(thumb) {}

bool Slider::DefaultQuery() { return true; }

void Slider::SetValue(double newValue) {
  value = std::clamp(newValue, 0.0, 1.0);
  MarkWholeDirty();
}

void Slider::SetCursor(int type) {
  if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(type);
}

int Slider::ThumbExtent() const {
  if (thumbImage == nullptr) return 0;
  return horizontal ? thumbImage->Width() : thumbImage->Height();
}

Point Slider::ThumbPlace() const {
  const int thumbWidth = thumbImage != nullptr ? thumbImage->Width() : 0;
  const int thumbHeight = thumbImage != nullptr ? thumbImage->Height() : 0;
  // The thumb's corner travels over the length minus the thumb, so value 1 puts its far edge at
  // the slider's end. Across the slider it is centred.
  if (horizontal) return Point(static_cast<int>((width - thumbWidth) * value), (height - thumbHeight) / 2);
  return Point((width - thumbWidth) / 2, static_cast<int>((height - thumbHeight) * value));
}

void Slider::MouseDownCode(int mouseX, int mouseY, int /*clickCode*/) {
  const int position = PositionOf(mouseX, mouseY);
  const Point place = ThumbPlace();
  const int thumbStart = horizontal ? place.x : place.y;
  // Only the position along the slider counts here, so a press beside the thumb still grabs it.
  if (position < thumbStart || position >= thumbStart + ThumbExtent()) {
    // The jump divides by the full length, which keeps the thumb under the mouse. With length 200
    // and a thumb of 20, a press at 50 gives 0.25 and the thumb covers 45 to 64. No drag starts.
    if (Length() > 0) SetValue(static_cast<double>(position) / Length());
    return;
  }
  SetCursor(kSliderDragCursor);
  dragging = true;
  dragOffsetX = mouseX - place.x;
  dragOffsetY = mouseY - place.y;
}

void Slider::MouseDrag(int mouseX, int mouseY) {
  if (!dragging) return;
  // A thumb as long as the slider has nowhere to go.
  const int travel = Length() - ThumbExtent();
  if (travel <= 0) return;
  const int offset = horizontal ? dragOffsetX : dragOffsetY;
  // Taking off the grip offset keeps the thumb from jumping to the mouse. With a travel of 180 and
  // a grip of 5, the mouse at 95 gives 90 / 180 = 0.5.
  const double newValue = std::clamp(static_cast<double>(PositionOf(mouseX, mouseY) - offset) / travel, 0.0, 1.0);
  if (newValue == value) return;
  value = newValue;
  // The slider is still used after this call, so the listener must not delete it here.
  if (listener != nullptr) listener->OnSliderValue(id, value);
  MarkWholeDirty();
}

void Slider::MouseUpAt(int /*mouseX*/, int /*mouseY*/) {
  dragging = false;
  SetCursor(kSliderArrowCursor);
  // Every release reports the final value, also that of a jump on the track.
  if (listener != nullptr) listener->OnSliderValue(id, value);
}

void Slider::MouseMove(int mouseX, int mouseY) {
  const Point place = ThumbPlace();
  const int thumbWidth = thumbImage != nullptr ? thumbImage->Width() : 0;
  const int thumbHeight = thumbImage != nullptr ? thumbImage->Height() : 0;
  const bool onThumb =
      mouseX >= place.x && mouseX < place.x + thumbWidth && mouseY >= place.y && mouseY < place.y + thumbHeight;
  SetCursor(onThumb ? kSliderDragCursor : kSliderArrowCursor);
}

void Slider::MouseLeave() {
  // During a drag the mouse may leave the slider; the drag cursor stays until the release.
  if (!dragging) SetCursor(kSliderArrowCursor);
}

void Slider::Draw(Graphics* g) {
  if (trackImage != nullptr) {
    if (horizontal) {
      const int celWidth = trackImage->Width() / 3;
      const int celHeight = trackImage->Height();
      // A picture less than three pixels wide has no cels, and the loop below would divide by
      // zero.
      if (celWidth > 0) {
        const int top = (height - celHeight) / 2;
        g->DrawImage(trackImage, 0, top, Rect(0, 0, celWidth, celHeight));
        Graphics middle(*g);
        middle.ClipRect(celWidth, top, width - 2 * celWidth, celHeight);
        // The count rounds up so that the middle has no gap, and the clip cuts the excess. Width
        // 100 with cels of 30 gives 69 / 30 = 2 copies, at 30 and 60, cut off at 70 where the end
        // cap starts.
        for (int i = 0; i < (width - celWidth - 1) / celWidth; ++i)
          middle.DrawImage(trackImage, celWidth * (i + 1), top, Rect(celWidth, 0, celWidth, celHeight));
        g->DrawImage(trackImage, width - celWidth, top, Rect(2 * celWidth, 0, celWidth, celHeight));
      }
    } else {
      const int celWidth = trackImage->Width();
      const int celHeight = trackImage->Height() / 3;
      if (celHeight > 0) {
        g->DrawImage(trackImage, 0, 0, Rect(0, 0, celWidth, celHeight));
        Graphics middle(*g);
        middle.ClipRect(0, celHeight, celWidth, height - 2 * celHeight);
        for (int i = 0; i < (height - celHeight - 1) / celHeight; ++i)
          middle.DrawImage(trackImage, 0, celHeight * (i + 1), Rect(0, celHeight, celWidth, celHeight));
        g->DrawImage(trackImage, 0, height - celHeight, Rect(0, 2 * celHeight, celWidth, celHeight));
      }
    }
  }
  if (thumbImage != nullptr) {
    const Point place = ThumbPlace();
    g->DrawImage(thumbImage, place.x, place.y);
  }
}

}  // namespace Gleam
