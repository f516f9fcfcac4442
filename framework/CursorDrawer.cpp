/*
 * Draws an image centred on the given point by subtracting half its size; a null target or image
 * draws nothing.
 */
#include "framework/CursorDrawer.h"

#include "framework/Graphics.h"
#include "framework/Image.h"

namespace Gleam {

CursorImageDrawer::CursorImageDrawer(Image* cursorImage) : image(cursorImage) {}

void CursorImageDrawer::Draw(Graphics* g, int x, int y) {
  if (g == nullptr || image == nullptr) return;
  g->DrawImage(image, x - image->Width() / 2, y - image->Height() / 2);
}

}  // namespace Gleam
