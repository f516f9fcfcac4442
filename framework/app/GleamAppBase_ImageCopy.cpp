/*
 * Copies an image, or a rectangle of it, by drawing it into a new DDImage that passes to the
 * caller.
 */
#include "framework/app/GleamAppBase.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

DDImage* GleamAppBase::CopyImageRect(Image* image, const Rect& rect) {
  auto* copy = new DDImage(GetDisplayDevice());
  copy->CreateBlank(rect.width, rect.height);
  if (image != nullptr) {
    Graphics g(copy);
    // With rect.x at 30, source column 30 lands in column 0 of the copy.
    g.DrawImage(image, -rect.x, -rect.y);
    copy->CopyAttributes(*image);
  }
  return copy;
}

DDImage* GleamAppBase::CopyImage(Image* image) {
  // A null image gives a 0 by 0 copy, not a null result.
  Rect whole(0, 0, image != nullptr ? image->Width() : 0, image != nullptr ? image->Height() : 0);
  return CopyImageRect(image, whole);
}

MemoryImage* GleamAppBase::CopyMediaImage(MemoryImage* image) { return CopyImage(image); }

}  // namespace Gleam
