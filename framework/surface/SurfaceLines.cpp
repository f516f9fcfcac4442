#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

namespace {

// Toward zero, as the walk's set-up wants; values past the int range (which a clipped line never
// has) land at its edges rather than being undefined.
int32_t Trunc(double value) {
  if (!(value > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  if (!(value < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// Toward zero to 64 bits, keeping the low 32.
uint32_t Trunc64(double value) {
  if (!(value > -9.2e18)) return 0;
  if (!(value < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(value));
}

bool Finite(double x1, double y1, double x2, double y2) {
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

// The stepping walk shared by the normal and the additive line: the start pixel first, then one
// pixel per step along the major axis, stopping at the first step that would leave the box of
// the two end points. `plot` gets pixels inside that box only.
template <typename Plot>
void StepLine(double x1, double y1, double x2, double y2, bool additiveStart, Plot plot) {
  const double minX = std::min(x1, x2);
  const double maxX = std::max(x1, x2);
  const double minY = std::min(y1, y2);
  const double maxY = std::max(y1, y2);
  double dx = x2 - x1;
  double dy = y2 - y1;
  auto outside = [&](int32_t x, int32_t y) { return x < minX || y < minY || x > maxX || y > maxY; };
  if (std::fabs(dx) > std::fabs(dy)) {
    if (dx < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    int32_t rowStep = 1;
    if (dy < 0) {
      dy = -dy;
      rowStep = -1;
    }
    plot(Trunc(x1), Trunc(y1));
    int32_t x = additiveStart ? Trunc(x1 + 1) : Trunc(x1) + 1;
    int32_t y = Trunc(y1);
    const int32_t incrE = Trunc(2 * dy);
    const int32_t incrNE = Trunc((dy - dx) * 2);
    int32_t err = Trunc(2 * dy - dx);
    // The start's fraction shifts the first decision.
    err = Trunc(incrE * (y1 - Trunc(y1)) + err);
    while (x <= x2) {
      if (err > 0) {
        err += incrNE;
        y += rowStep;
        if (outside(x, y)) break;
      } else {
        err += incrE;
      }
      plot(x, y);
      ++x;
    }
    return;
  }
  if (dy < 0) {
    std::swap(x1, x2);
    std::swap(y1, y2);
    dx = -dx;
    dy = -dy;
  }
  int32_t columnStep = 1;
  if (dx < 0) {
    dx = -dx;
    columnStep = -1;
  }
  plot(Trunc(x1), Trunc(y1));
  int32_t y = Trunc(y1 + 1);
  int32_t x = Trunc(x1);
  const int32_t incrE = Trunc(2 * dx);
  const int32_t incrNE = Trunc((dx - dy) * 2);
  int32_t err = Trunc(2 * dx - dy);
  err = Trunc(incrE * (x1 - Trunc(x1)) + err);
  while (y <= y2) {
    if (err > 0) {
      err += incrNE;
      x += columnStep;
      if (outside(x, y)) break;
    } else {
      err += incrE;
    }
    plot(x, y);
    ++y;
  }
}

// Writes one pixel of the locked surface through `rule`; pixels off the surface are left out,
// which a line clipped by the drawing context never has.
template <typename Rule>
void Put(const surface::LockedSurface& s, int32_t x, int32_t y, Rule rule) {
  if (!s.Inside(x, y)) return;
  if (s.Wide()) {
    uint32_t& p = s.Row32(y)[x];
    p = rule(p);
  } else {
    uint16_t& p = s.Row16(y)[x];
    p = static_cast<uint16_t>(rule(p));
  }
}

}  // namespace

bool SurfaceLineNormal(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour) {
  if (target.hardwareOnly || !Finite(x1, y1, x2, y2)) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const uint32_t m[3] = {s.red, s.green, s.blue};
  const uint32_t c[3] = {static_cast<uint32_t>(colour.red), static_cast<uint32_t>(colour.green),
                         static_cast<uint32_t>(colour.blue)};
  const auto a = static_cast<uint32_t>(colour.alpha);
  // Lines round with half the mask, unlike the fills.
  if (a == 255) {
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) v |= ((c[i] * m[i] + (m[i] >> 1)) >> 8) & m[i];
    StepLine(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) { Put(s, x, y, [v](uint32_t) { return v; }); });
    return true;
  }
  uint32_t source = 0;
  for (int i = 0; i < 3; ++i) source += ((m[i] * ((c[i] * a + 128) >> 8) + (m[i] >> 1)) >> 8) & m[i];
  const uint32_t keep = 256 - a;
  auto blend = [&](uint32_t d) {
    uint32_t out = source;
    for (int i = 0; i < 3; ++i) out += ((((d & m[i]) * keep + (m[i] >> 1)) >> 8) & m[i]);
    return out;
  };
  StepLine(x1, y1, x2, y2, false, [&](int32_t x, int32_t y) { Put(s, x, y, blend); });
  return true;
}

bool SurfaceLineAdditive(DDImage& target, double x1, double y1, double x2, double y2, const Color& colour) {
  if (target.hardwareOnly || target.ddInterface == nullptr || !Finite(x1, y1, x2, y2)) return false;
  const DDInterface& display = *target.ddInterface;
  if (!surface::ChannelAdder::Ready(display)) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const surface::ChannelAdder add(display, s, colour);
  StepLine(x1, y1, x2, y2, true, [&](int32_t x, int32_t y) { Put(s, x, y, add); });
  return true;
}

bool SurfaceLineAntiAliasedNormal(DDImage& target, double x1, double y1, double x2, double y2,
                                  const Color& colour) {
  if (!Finite(x1, y1, x2, y2)) return false;
  surface::LockedSurface s(target);
  if (!s.Drawable()) return false;
  const uint32_t m[3] = {s.red, s.green, s.blue};
  const uint32_t c[3] = {static_cast<uint32_t>(colour.red), static_cast<uint32_t>(colour.green),
                         static_cast<uint32_t>(colour.blue)};
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) v |= (c[i] * m[i] >> 8) & m[i];
  const auto a = static_cast<uint32_t>(colour.alpha);

  enum class Kernel { Wide, Spread555, Spread565, Masks };
  Kernel kernel = Kernel::Masks;
  if (s.Wide())
    kernel = Kernel::Wide;
  else if (s.green == 0x03E0)
    kernel = Kernel::Spread555;
  else if (s.green == 0x07E0)
    kernel = Kernel::Spread565;
  auto blend = [&](int32_t x, int32_t y, uint32_t weight) {
    const uint32_t w = a == 255 ? weight : (weight * (a + 1)) >> 8;
    const uint32_t rest = 256 - w;
    Put(s, x, y, [&](uint32_t d) -> uint32_t {
      switch (kernel) {
        case Kernel::Wide:
          return ((((v & 0xFF00FF) * w + (d & 0xFF00FF) * rest) >> 8) & 0xFF00FF) |
                 ((((v & 0xFF00) * w + (d & 0xFF00) * rest) >> 8) & 0xFF00);
        case Kernel::Spread555:
        case Kernel::Spread565: {
          const uint32_t mask = kernel == Kernel::Spread555 ? surface::kSpread555 : surface::kSpread565;
          const uint32_t p = w >> 3;
          const uint32_t q = rest >> 3;
          const uint32_t sv = ((surface::Spread(v, mask) * p) >> 5) & mask;
          const uint32_t tv = ((surface::Spread(d, mask) * q) >> 5) & mask;
          return (sv | sv >> 16) + (tv | tv >> 16);
        }
        case Kernel::Masks:
          break;
      }
      uint32_t out = 0;
      for (int i = 0; i < 3; ++i) out |= ((((v & m[i]) * w + (d & m[i]) * rest) >> 8) & m[i]);
      return out;
    });
  };

  int32_t X0 = Trunc(x1);
  int32_t Y0 = Trunc(y1);
  int32_t X1 = Trunc(x2);
  int32_t Y1 = Trunc(y2);
  if (Y0 > Y1) {
    std::swap(X0, X1);
    std::swap(Y0, Y1);
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Differences of clipped coordinates; 64 bits keep a direct caller's extreme values defined.
  int64_t DX = int64_t{X1} - X0;
  const int64_t DY = int64_t{Y1} - Y0;
  double fdx = x2 - x1;
  const double fdy = y2 - y1;
  int32_t column = 1;
  if (DX < 0) {
    DX = -DX;
    fdx = -fdx;
    column = -1;
  }
  uint32_t E = Trunc64(std::fabs(x1 - X0) * std::fabs(y1 - Y0) * 65536);
  auto weight = [&E] { return 255 - ((E >> 8) & 255); };
  int32_t x = X0;
  int32_t y = Y0;
  // A line whose integer end points coincide runs no steps: its start and end blends fall on one
  // pixel. Every blend is kept inside the image, since a fractional slope steeper than the
  // integer one can carry the walk a row or column past its end.
  if (DX >= DY) {
    blend(x, y, weight());
    if (DX - 1 > 0) {
      const uint32_t step = Trunc64(fdy / fdx * 65536);
      for (int64_t i = 0; i < DX - 1; ++i) {
        E += step;
        if (E >= 65536) {
          E &= 0xFFFF;
          ++y;
        }
        x += column;
        const uint32_t w = weight();
        blend(x, y, w);
        if (y < s.height - 1) blend(x, y + 1, 255 - w);
      }
    }
  } else {
    blend(x, y, weight());
    if (DY - 1 > 0) {
      const uint32_t step = Trunc64(fdx / fdy * 65536);
      for (int64_t i = 0; i < DY - 1; ++i) {
        E += step;
        if (E >= 65536) {
          E &= 0xFFFF;
          x += column;
        }
        ++y;
        const uint32_t w = weight();
        blend(x, y, w);
        if (x < s.RowPixels() - 1 && x + column >= 0) blend(x + column, y, 255 - w);
      }
    }
  }
  blend(X1, Y1, weight());
  return true;
}

}  // namespace Gleam
