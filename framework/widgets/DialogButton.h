#pragma once
// A button of a dialog. With a component image it draws that image (or the state's rectangle of
// it) as a nine-part box under a centred label that shifts while the button is down; without
// one it is an ordinary button.
#include "framework/widgets/ButtonWidget.h"
#include "framework/graphics/Point.h"

namespace Gleam {

class DialogButton : public ButtonWidget {
 public:
  // The image is not owned and may be null.
  DialogButton(Image* image, int buttonId, ButtonListener* buttonListener);

  void Draw(Graphics* g) override;

  Image* componentImage;
  // How far the image or label moves while the button is down.
  Point downOffset{1, 1};
  Point labelOffset;
};

}  // namespace Gleam
