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
    const uint32_t scaled = (c[i] * a + (wide ? 127u : 128u)) >> 8;
    source += ((m[i] * scaled + m[i]) >> 8) & m[i];
  }
  const uint32_t keep = 256 - a;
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
  if (display.redAddTable.empty() || display.greenAddTable.empty() || display.blueAddTable.empty()) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const Rect area = Inside(rect, s);
  const uint32_t m[3] = {s.red, s.green, s.blue};
  const uint32_t shift[3] = {std::min(display.redShift, 31u), std::min(display.greenShift, 31u),
                             std::min(display.blueShift, 31u)};
  const uint32_t w[3] = {std::min(display.redBits, 8u), std::min(display.greenBits, 8u),
                         std::min(display.blueBits, 8u)};
  const std::vector<uint32_t>* table[3] = {&display.redAddTable, &display.greenAddTable, &display.blueAddTable};
  const int32_t c[3] = {colour.red, colour.green, colour.blue};
  uint32_t addend[3];
  for (int i = 0; i < 3; ++i) {
    addend[i] = static_cast<uint32_t>((c[i] * colour.alpha / 255) >> (8 - w[i]));
    if (!s.Wide()) addend[i] &= 0xFFFF;
  }
  // Each channel adds and saturates through the display's table; the look-up is kept inside the
  // table, whose 2 x max + 1 entries cover every sum of two channel values.
  auto add = [&](uint32_t d) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
      const size_t index = std::min<size_t>(((d & m[i]) >> shift[i]) + addend[i], table[i]->size() - 1);
      out |= (*table[i])[index] << shift[i];
    }
    return out;
  };
  if (s.Wide())
    EachPixel<uint32_t>(s, area, add);
  else
    EachPixel<uint16_t>(s, area, add);
  return true;
}

}  // namespace Gleam
