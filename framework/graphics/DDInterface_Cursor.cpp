#include "framework/graphics/DDInterface.h"

#include <memory>
#include <utility>

#include "framework/common/CriticalSection.h"
#include "framework/graphics/CursorDrawer.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

namespace {

class CursorLockGuard {
 public:
  explicit CursorLockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~CursorLockGuard() { held.Leave(); }
  CursorLockGuard(const CursorLockGuard&) = delete;
  CursorLockGuard& operator=(const CursorLockGuard&) = delete;

 private:
  CriticalSection& held;
};

// A clipped part of a cursor area: where it lands on the target, and the same pixels inside the
// area (offset from the area's top-left corner).
struct AreaPart {
  Rect dest;
  Rect inArea;
};

AreaPart PartWithin(const Rect& area, const Rect& bounds) {
  const Rect dest = area.Intersection(bounds);
  return {dest, Rect(dest.x - area.x, dest.y - area.y, dest.width, dest.height)};
}

bool IsEmpty(const Rect& rect) { return rect.width <= 0 || rect.height <= 0; }

DDResult Copy(DirectDrawSurface* to, const Rect& dest, DirectDrawSurface* from, const Rect& source) {
  if (to == nullptr || from == nullptr || IsEmpty(dest) || IsEmpty(source)) return DDERR_INVALIDRECT;
  const DDRect d{dest.x, dest.y, dest.x + dest.width, dest.y + dest.height};
  const DDRect s{source.x, source.y, source.x + source.width, source.y + source.height};
  DDBltFx fx;
  fx.size = kBltFxSize;
  return to->Blt(&d, from, &s, DDBLT_WAIT, &fx);
}

// Copies what lies under the part into the area surface. A window partly off the screen makes
// the first copy fail on the visible surface; what is on the screen is then taken alone, and the
// part shrinks with it.
bool SaveBackground(DirectDrawSurface* area, DirectDrawSurface* from, AreaPart& part, const Rect& primaryRect) {
  if (!DDFailed(Copy(area, part.inArea, from, part.dest))) return true;
  const Rect onScreen = part.dest.Intersection(primaryRect);
  part.inArea = Rect(part.inArea.x + onScreen.x - part.dest.x, part.inArea.y + onScreen.y - part.dest.y,
                     onScreen.width, onScreen.height);
  part.dest = onScreen;
  return !DDFailed(Copy(area, part.inArea, from, part.dest));
}

void DrawCursor(BaseCursorDrawer& drawer, Image* target, int x, int y) {
  if (target == nullptr) return;
  Graphics g(target);
  drawer.Draw(&g, x, y);
}

}  // namespace

bool DDInterface::SetCursorImage(Image* image) {
  if (image == nullptr) return SetCursorDrawer(nullptr);
  return SetCursorDrawer(std::make_shared<CursorImageDrawer>(image));
}

bool DDInterface::SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer) {
  CursorLockGuard lock(displayLock);
  if (cursorDrawer == drawer) return false;
  cursorDrawer = std::move(drawer);
  return true;
}

void DDInterface::SetCursorPos(int x, int y) {
  cursorX = x;
  cursorY = y;
  // The present under way paints the cursor at the new position itself.
  if (inRedraw) return;
  CursorLockGuard lock(displayLock);
  if (cursorAreaSaved) {
    MoveDrawnCursor(primarySurface, true, x, y);
  } else {
    drawnCursorX = x;
    drawnCursorY = y;
    PaintCursor(primarySurface, true);
  }
}

void DDInterface::PaintCursor(DirectDrawSurface* surface, bool screenCoordinates) {
  CursorLockGuard lock(displayLock);
  if (!cursorDrawer || primarySurface == nullptr || !oldCursorImage || surface == nullptr) {
    cursorAreaSaved = false;
    return;
  }
  DDSurfaceDesc primary;
  primary.size = kSurfaceDescSize;
  primary.flags = DDSD_WIDTH | DDSD_HEIGHT;
  if (DDFailed(primarySurface->GetSurfaceDesc(&primary))) primary.width = primary.height = 0;
  const Rect primaryRect(0, 0, static_cast<int32_t>(primary.width), static_cast<int32_t>(primary.height));

  const Rect area(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                  cursorAreaHeight);
  AreaPart part = PartWithin(area, presentRect);
  if (screenCoordinates) {
    int32_t originX = 0;
    int32_t originY = 0;
    if (library.clientOrigin) library.clientOrigin(window, originX, originY);
    part.dest.x += originX;
    part.dest.y += originY;
  }
  cursorAreaSaved = SaveBackground(oldCursorSurface, surface, part, primaryRect);

  if (surface == drawSurface) {
    DrawCursor(*cursorDrawer, screenImage.get(), drawnCursorX, drawnCursorY);
    return;
  }
  // The visible surface is not drawn on directly: the cursor is drawn over a copy of the
  // background, which then goes up in one blit.
  Copy(newCursorSurface, part.inArea, oldCursorSurface, part.inArea);
  DrawCursor(*cursorDrawer, newCursorImage.get(), cursorAreaWidth / 2, cursorAreaHeight / 2);
  Copy(surface, part.dest, newCursorSurface, part.inArea);
}

void DDInterface::RestoreCursorBackground(DirectDrawSurface* surface, bool screenCoordinates) {
  CursorLockGuard lock(displayLock);
  if (!cursorAreaSaved || primarySurface == nullptr) return;
  const Rect area(drawnCursorX - cursorAreaWidth / 2, drawnCursorY - cursorAreaHeight / 2, cursorAreaWidth,
                  cursorAreaHeight);
  AreaPart part = PartWithin(area, Rect(0, 0, width, height));
  if (screenCoordinates) {
    int32_t originX = 0;
    int32_t originY = 0;
    if (library.clientOrigin) library.clientOrigin(window, originX, originY);
    part.dest.x += originX;
    part.dest.y += originY;
  }
  Copy(surface, part.dest, oldCursorSurface, part.inArea);
  cursorAreaSaved = false;
}

void DDInterface::MoveDrawnCursor(DirectDrawSurface* surface, bool screenCoordinates, int x, int y) {
  CursorLockGuard lock(displayLock);
  if (!cursorDrawer || primarySurface == nullptr || !oldCursorImage || surface == nullptr) {
    cursorAreaSaved = false;
    return;
  }
  DDSurfaceDesc primary;
  primary.size = kSurfaceDescSize;
  primary.flags = DDSD_WIDTH | DDSD_HEIGHT;
  if (DDFailed(primarySurface->GetSurfaceDesc(&primary))) primary.width = primary.height = 0;
  const Rect primaryRect(0, 0, static_cast<int32_t>(primary.width), static_cast<int32_t>(primary.height));

  const int32_t areaWidth = cursorAreaWidth;
  const int32_t areaHeight = cursorAreaHeight;
  AreaPart oldPart = PartWithin(
      Rect(drawnCursorX - areaWidth / 2, drawnCursorY - areaHeight / 2, areaWidth, areaHeight), presentRect);
  AreaPart newPart = PartWithin(Rect(x - areaWidth / 2, y - areaHeight / 2, areaWidth, areaHeight), presentRect);
  if (screenCoordinates) {
    int32_t originX = 0;
    int32_t originY = 0;
    if (library.clientOrigin) library.clientOrigin(window, originX, originY);
    oldPart.dest.x += originX;
    oldPart.dest.y += originY;
    newPart.dest.x += originX;
    newPart.dest.y += originY;
  }
  SaveBackground(newCursorSurface, surface, newPart, primaryRect);

  // Where the two areas overlap, the screen still shows the old cursor: the new background takes
  // those pixels from the old one, and the old area gets the new cursor drawn into it, so that
  // putting the old background back does not wipe out part of the new cursor.
  const int32_t offsetX = x - drawnCursorX;
  const int32_t offsetY = y - drawnCursorY;
  const Rect overlap = Rect(offsetX, offsetY, areaWidth, areaHeight).Intersection(Rect(0, 0, areaWidth, areaHeight));
  if (overlap.width > 0 || overlap.height > 0) {
    Copy(newCursorSurface, Rect(overlap.x - offsetX, overlap.y - offsetY, overlap.width, overlap.height),
         oldCursorSurface, overlap);
    DrawCursor(*cursorDrawer, oldCursorImage.get(), x + areaWidth / 2 - drawnCursorX,
               y + areaHeight / 2 - drawnCursorY);
  }
  Copy(surface, oldPart.dest, oldCursorSurface, oldPart.inArea);

  const Rect whole(0, 0, areaWidth, areaHeight);
  Copy(oldCursorSurface, whole, newCursorSurface, whole);
  DrawCursor(*cursorDrawer, newCursorImage.get(), areaWidth / 2, areaHeight / 2);
  Copy(surface, newPart.dest, newCursorSurface, newPart.inArea);

  drawnCursorX = x;
  drawnCursorY = y;
}

void DDInterface::DrawCursorOnScreenImage() {
  CursorLockGuard lock(displayLock);
  if (!cursorDrawer || !screenImage) return;
  DrawCursor(*cursorDrawer, screenImage.get(), cursorX, cursorY);
}

DDInterface::DrawnCursor DDInterface::GetDrawnCursor() {
  CursorLockGuard lock(displayLock);
  DrawnCursor drawn;
  drawn.x = drawnCursorX;
  drawn.y = drawnCursorY;
  drawn.millisPerRefresh = millisPerRefresh;
  return drawn;
}

}  // namespace Gleam
