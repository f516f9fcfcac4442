// The matrix blit and the textured triangles on the locked surface go to the software triangle
// rasteriser with the surface's memory, pitch and format code; the coverage spans blend their
// colour straight into the surface's pixels.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/surface/SurfacePixels.h"
#include "framework/surface/SurfaceSoftware.h"
#include "src/varok/Log.h"

namespace Gleam {

namespace {

constexpr int kFormat565 = 0x565;
constexpr int kFormat555 = 0x555;

varok::LogCategory& SurfaceErrors() {
  static varok::LogCategory category("Gleam.Surface", varok::log_error_bit);
  return category;
}

// Once for each operation and layout: a display of such a layout would otherwise fill the log
// every frame.
void ReportUnknownLayout(const char* operation, const surface::LockedSurface& s) {
  static std::mutex guard;
  static std::set<std::tuple<const char*, uint32_t, uint32_t, uint32_t>> reported;
  {
    std::lock_guard<std::mutex> hold(guard);
    if (!reported.insert({operation, s.red, s.green, s.blue}).second) return;
  }
  auto hex = [](uint32_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(v >> shift) & 0xF];
    return text;
  };
  varok::LogLine line = SurfaceErrors().begin_line();
  line << operation << ": the 16-bit layout red " << hex(s.red) << ", green " << hex(s.green) << ", blue "
       << hex(s.blue) << " has no triangle drawing; nothing is drawn";
  line.end();
}

// Expands a 16-bit pixel to 8-bit channels (low bits zero) and packs it back; the round trip
// gives the pixel back unchanged.
struct Widening {
  uint32_t mask[3];
  int shift[3];
  int width[3];

  explicit Widening(const surface::LockedSurface& s) : mask{s.red, s.green, s.blue} {
    for (int i = 0; i < 3; ++i) {
      shift[i] = mask[i] == 0 ? 0 : __builtin_ctz(mask[i]);
      width[i] = std::min(__builtin_popcount(mask[i]), 8);
    }
  }
  uint32_t Expand(uint32_t p) const {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= (((p & mask[i]) >> shift[i]) << (8 - width[i])) << (16 - 8 * i);
    return out;
  }
  uint32_t Pack(uint32_t argb) const {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= ((((argb >> (16 - 8 * i)) & 0xFF) >> (8 - width[i])) << shift[i]) & mask[i];
    return out;
  }
};

// The rasteriser adds light only into 32-bit pixels: a 16-bit area is widened into a scratch
// picture of 32-bit pixels, drawn there and packed back. draw(pixels, pitch, dx, dy) draws with
// coordinates moved by (dx, dy).
template <typename Draw>
void DrawWidened(const surface::LockedSurface& s, const Rect& area, Draw draw) {
  const Widening w(s);
  std::vector<uint32_t> wide(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
  for (int y = 0; y < area.height; ++y) {
    const uint16_t* row = s.Row16(area.y + y) + area.x;
    uint32_t* into = wide.data() + static_cast<size_t>(y) * static_cast<size_t>(area.width);
    for (int x = 0; x < area.width; ++x) into[x] = w.Expand(row[x]);
  }
  draw(wide.data(), area.width * 4, -area.x, -area.y);
  for (int y = 0; y < area.height; ++y) {
    uint16_t* row = s.Row16(area.y + y) + area.x;
    const uint32_t* from = wide.data() + static_cast<size_t>(y) * static_cast<size_t>(area.width);
    for (int x = 0; x < area.width; ++x) row[x] = static_cast<uint16_t>(w.Pack(from[x]));
  }
}

Rect Moved(const Rect& rect, int dx, int dy) { return Rect(rect.x + dx, rect.y + dy, rect.width, rect.height); }

// The pixels that points can touch: their bounding box with a pixel of slack on every side.
class Reach {
 public:
  void Add(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      unbounded = true;
      return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // Within `within`; all of it when a point was not finite.
  Rect Cut(const Rect& within) const {
    if (unbounded) return within;
    if (!(left <= right) || !(top <= bottom)) return Rect();
    auto edge = [](float v) { return static_cast<int>(std::clamp(v, -1e9f, 1e9f)); };
    const int x0 = edge(std::floor(left)) - 2;
    const int y0 = edge(std::floor(top)) - 2;
    return Rect(x0, y0, edge(std::ceil(right)) + 3 - x0, edge(std::ceil(bottom)) + 3 - y0).Intersection(within);
  }

 private:
  float left = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest();
  float top = std::numeric_limits<float>::max();
  float bottom = std::numeric_limits<float>::lowest();
  bool unbounded = false;
};

// Runs draw(pixels, pitch, format, clip, dx, dy) on the locked surface, or, when the rasteriser
// has no walker of the mode for the surface's layout, on a widened copy of the part of the clip
// that the triangles can reach.
template <typename Draw>
bool DrawTriangles(DDImage& target, const char* operation, const Rect& clip, const Reach& reach, int drawMode,
                   Draw draw) {
  surface::LockedSurface s(target);
  if (!s.locked) return false;
  if (!s.Drawable()) return true;
  const int format = SurfaceTriangleFormat(s.bitsPerPixel, s.red, s.green, s.blue);
  if (format == 0) {
    // The 32-bit walkers would write past the rows of such a surface.
    ReportUnknownLayout(operation, s);
    return true;
  }
  const Rect visible = clip.Intersection(Rect(0, 0, s.width, s.height));
  if (visible.width <= 0 || visible.height <= 0) return true;
  if (!s.Wide() && drawMode == 1) {
    const Rect area = reach.Cut(visible);
    if (area.width <= 0 || area.height <= 0) return true;
    DrawWidened(s, area, [&](uint32_t* pixels, int pitch, int dx, int dy) {
      draw(pixels, pitch, kTriangleFormat888, Moved(area, dx, dy), dx, dy);
    });
    return true;
  }
  draw(reinterpret_cast<uint32_t*>(s.base), s.pitch, format, visible, 0, 0);
  return true;
}

}  // namespace

int SurfaceTriangleFormat(uint32_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue) {
  if (bitsPerPixel == 32) return kTriangleFormat888;
  if (bitsPerPixel != 16) return 0;
  if (red == 0xF800 && green == 0x07E0 && blue == 0x001F) return kFormat565;
  if (red == 0x7C00 && green == 0x03E0 && blue == 0x001F) return kFormat555;
  return 0;
}

bool SurfaceDrawTransformed(DDImage& target, MemoryImage* source, float x, float y, const Matrix3& matrix,
                            const Rect& clip, const Color& colour, int drawMode, const Rect& sourceRect,
                            bool linearBlend) {
  if (target.ddInterface == nullptr || source == nullptr) return false;
  Reach reach;
  const float hw = static_cast<float>(sourceRect.width) / 2.0f;
  const float hh = static_cast<float>(sourceRect.height) / 2.0f;
  for (const auto& [cx, cy] : {std::pair{-hw, -hh}, std::pair{hw, -hh}, std::pair{-hw, hh}, std::pair{hw, hh}}) {
    const Vector3 p = matrix.TransformVector({cx, cy, 1.0f});
    reach.Add(p.x + x, p.y + y);
  }
  return DrawTriangles(target, "DrawImageTransformed", clip, reach, drawMode,
                       [&](uint32_t* pixels, int pitch, int format, const Rect& area, int dx, int dy) {
                         target.DrawTransformedSoftware(source, x + static_cast<float>(dx), y + static_cast<float>(dy),
                                                        matrix, area, colour, drawMode, sourceRect, pixels, pitch,
                                                        format, linearBlend);
                       });
}

bool SurfaceDrawTriangles(DDImage& target, MemoryImage* texture, const TriangleVertex (*triangles)[3], int count,
                          const Rect& clip, const Color& colour, int drawMode, float translateX, float translateY,
                          bool linearBlend, float uOffset, float vOffset, float uScale, float vScale) {
  if (target.ddInterface == nullptr) return false;
  Reach reach;
  for (int t = 0; t < count && triangles != nullptr; ++t)
    for (const TriangleVertex& v : triangles[t]) reach.Add(v.x + translateX, v.y + translateY);
  return DrawTriangles(target, "DrawTexturedTriangles", clip, reach, drawMode,
                       [&](uint32_t* pixels, int pitch, int format, const Rect& area, int dx, int dy) {
                         target.DrawTrianglesSoftware(texture, triangles, count, area, colour, drawMode, pixels, pitch,
                                                      format, translateX + static_cast<float>(dx),
                                                      translateY + static_cast<float>(dy), linearBlend, uOffset,
                                                      vOffset, uScale, vScale);
                       });
}

bool SurfaceFillCoverageSpans(DDImage& target, const SpanRect* spans, int count, const Color& colour,
                              const uint8_t* coverage, int coverageX, int coverageY, int coverageStride) {
  if (target.ddInterface == nullptr) return false;
  surface::LockedSurface s(target);
  if (!s.locked) return false;
  if (!s.Drawable() || spans == nullptr || coverage == nullptr) return true;
  auto channel = [](int32_t v) { return static_cast<uint64_t>(std::clamp(v, 0, 255)); };
  const uint32_t masks[3] = {s.red, s.green, s.blue};
  const uint64_t values[3] = {channel(colour.red), channel(colour.green), channel(colour.blue)};
  // The colour in the surface's layout: each channel scaled into its mask, without rounding.
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) v |= static_cast<uint32_t>((values[i] * masks[i]) >> 8) & masks[i];
  const uint32_t alpha = static_cast<uint32_t>(channel(colour.alpha));
  for (int n = 0; n < count; ++n) {
    const SpanRect& span = spans[n];
    // Spans are cut to the surface; the coverage map is the caller's to size.
    if (span.y < 0 || span.y >= s.height) continue;
    const int first = std::max(span.x, 0);
    const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(span.x) + span.width, s.width));
    const uint8_t* cover =
        coverage + static_cast<ptrdiff_t>(span.y - coverageY) * coverageStride - static_cast<ptrdiff_t>(coverageX);
    for (int x = first; x < end; ++x) {
      const uint64_t t = ((cover[x] + 1u) * alpha) >> 8;
      const uint32_t d = s.Wide() ? s.Row32(span.y)[x] : s.Row16(span.y)[x];
      uint32_t out = 0;
      for (uint32_t m : masks) out |= static_cast<uint32_t>((((d & m) * (256 - t) + (v & m) * t) >> 8) & m);
      if (s.Wide())
        s.Row32(span.y)[x] = out;
      else
        s.Row16(span.y)[x] = static_cast<uint16_t>(out);
    }
  }
  return true;
}

}  // namespace Gleam
