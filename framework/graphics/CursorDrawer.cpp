/*
 * Paints an image around the pointer, or nothing without one: 33 pixels wide at x 100, it starts
 * at 84.
 */
#include "framework/graphics/CursorDrawer.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace Gleam {

CursorImageDrawer::CursorImageDrawer(Image* cursorImage) : image(cursorImage) {}

void CursorImageDrawer::Draw(Graphics* g, int x, int y) {
  if (g == nullptr || image == nullptr) return;
  g->DrawImage(image, x - image->Width() / 2, y - image->Height() / 2);
}

}  // namespace Gleam
