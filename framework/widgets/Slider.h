#pragma once
// A value from 0 to 1 shown as a thumb picture on a three-part track picture (start cap, middle,
// end cap). A press on the thumb drags it and reports every change; a press elsewhere on the
// track jumps there, and the listener hears of it when the button comes up.
#include "framework/widgets/Widget.h"

namespace Gleam {

class Image;
class SliderListener;

class Slider : public Widget {
 public:
  // The images are not owned; a null listener hears nothing.
  Slider(Image* track, Image* thumb, int sliderId, SliderListener* sliderListener);

  void Draw(Graphics* g) override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseDownCode(int mouseX, int mouseY, int clickCode) override;
  void MouseUpAt(int mouseX, int mouseY) override;
  void MouseDrag(int mouseX, int mouseY) override;

  // Clamped to [0, 1]; the listener is not told.
  virtual void SetValue(double newValue);
  virtual bool DefaultQuery();

  // Where the thumb's top-left corner goes for the current value.
  Point ThumbPlace() const;

  SliderListener* listener;
  double value = 0;
  int id;
  Image* trackImage;
  Image* thumbImage;
  bool dragging = false;
  // Where in the thumb the press landed.
  int dragOffsetX = 0;
  int dragOffsetY = 0;
  bool horizontal = true;

 private:
  // Along the slider's direction.
  int PositionOf(int mouseX, int mouseY) const { return horizontal ? mouseX : mouseY; }
  int ThumbExtent() const;
  int Length() const { return horizontal ? width : height; }
  void SetCursor(int type);
};

}  // namespace Gleam
