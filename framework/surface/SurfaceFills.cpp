/*
 * Fills a rectangle of a locked surface with one colour, blended or added. Both fills cut the
 * rectangle to the surface and work out the colour's part once, so that the pixel loops only
 * handle the destination. Row helpers serve the common cases, and a templated loop applies a
 * per-pixel rule to the rest. An empty rectangle counts as success.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Rect.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceRuns.h"
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

namespace {

// The drawing context clips before it fills; cutting to the surface again only keeps a direct
// caller from writing outside it.
Rect Inside(const Rect& rect, const surface::LockedSurface& s) {
  return rect.Intersection(Rect(0, 0, s.width, s.height));
}

template <typename Pixel, typename Rule>
void EachPixel(const surface::LockedSurface& s, const Rect& area, Rule rule) {
  for (int r = 0; r < area.height; ++r) {
    // The row offset is applied before the cast, in the units of base, and area.x after it, in
    // pixels.
    Pixel* row = reinterpret_cast<Pixel*>(s.base + static_cast<ptrdiff_t>(area.y + r) * s.pitch) + area.x;
    for (int i = 0; i < area.width; ++i) row[i] = static_cast<Pixel>(rule(row[i]));
  }
}

}  // namespace

bool SurfaceFillNormal(DDImage& target, const Rect& rect, const Color& colour) {
  if (target.hardwareOnly) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const Rect area = Inside(rect, s);
  const uint32_t m[3] = {s.red, s.green, s.blue};
  const uint32_t c[3] = {static_cast<uint32_t>(colour.red), static_cast<uint32_t>(colour.green),
                         static_cast<uint32_t>(colour.blue)};
  const auto a = static_cast<uint32_t>(colour.alpha);
  const bool wide = s.Wide();

  // At 16 bits an added mask keeps full channels full; the 32-bit loops leave it out, so a full
  // channel lands one step short there.
  if (a == 255) {
    uint32_t solid = 0;
    // For 255 in a 5-bit field, 255 * 31 >> 8 is 30, and the added 31 brings it to 31. At 32 bits,
    // 255 comes out as 254.
    for (int i = 0; i < 3; ++i) solid |= wide ? ((c[i] * m[i] >> 8) & m[i]) : (((c[i] * m[i] + m[i]) >> 8) & m[i]);
    if (area.width <= 0 || area.height <= 0) return true;
    if (wide) {
      for (int r = 0; r < area.height; ++r) surface::FillRow32(s.Row32(area.y + r) + area.x, area.width, solid);
    } else {
      for (int r = 0; r < area.height; ++r)
        surface::FillRow16(s.Row16(area.y + r) + area.x, area.width, static_cast<uint16_t>(solid));
    }
    return true;
  }
  uint32_t source = 0;
  for (int i = 0; i < 3; ++i) {
    // The colour is weighed by alpha first: 200 at alpha 128 gives 100. The two roundings differ
    // only when the remainder is exactly 128, which goes up at 16 bits and down at 32.
    const uint32_t scaled = (c[i] * a + (wide ? 127u : 128u)) >> 8;
    source += ((m[i] * scaled + m[i]) >> 8) & m[i];
  }
  // Alpha 0 gives 256 here and a source of 0, which leaves the channels as they were.
  const uint32_t keep = 256 - a;
  // The row helper is used only with the usual channel places; other 32-bit layouts go through
  // their masks.
  if (wide && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF) {
    if (area.width > 0)
      for (int r = 0; r < area.height; ++r) surface::KeepShareRun(s.Row32(area.y + r) + area.x, area.width, keep, source);
  } else if (wide) {
    EachPixel<uint32_t>(s, area, [&](uint32_t d) {
      return source + (((d & m[0]) * keep >> 8) & m[0]) + (((d & m[1]) * keep >> 8) & m[1]) +
             (((d & m[2]) * keep >> 8) & m[2]);
    });
  } else {
    EachPixel<uint16_t>(s, area, [&](uint32_t d) {
      return source + ((((d & m[0]) * keep + m[0]) >> 8) & m[0]) + ((((d & m[1]) * keep + m[1]) >> 8) & m[1]) +
             ((((d & m[2]) * keep + m[2]) >> 8) & m[2]);
    });
  }
  return true;
}

bool SurfaceFillAdditive(DDImage& target, const Rect& rect, const Color& colour) {
  if (target.hardwareOnly || target.ddInterface == nullptr) return false;
  const DDInterface& display = *target.ddInterface;
  // Checked before the lock, so an unready display is refused without touching the surface.
  if (!surface::ChannelAdder::Ready(display)) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const Rect area = Inside(rect, s);
  // Built once from display, masks and colour, then called as the rule for each pixel.
  const surface::ChannelAdder add(display, s, colour);
  if (s.Wide())
    EachPixel<uint32_t>(s, area, add);
  else
    EachPixel<uint16_t>(s, area, add);
  return true;
}

}  // namespace Gleam
