#pragma once
// One move of the soft brush over a picture: every element within the brush's reach of a segment
// gets its opacity from the brush profile, and the picture's alpha there is raised (appear) or
// lowered (disappear). Three kinds of picture: a plain memory image, a picture cut into tiles
// and a grid of coloured points; each element rule keeps the colour bits. Appear never lowers and
// disappear never raises an alpha, so painting the same segment twice changes nothing more.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "logic/BrushParams.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::lib {

class GridMesh;
class ImageTiles;

using PaintPoint = math::Point2<int>;

namespace brush_scan {

// Points further out than this are pulled in to it, and radii are held below it: beyond, the
// integer squares of the distances would overflow, and no picture is that large.
inline constexpr int64_t kCoordinateLimit = int64_t{1} << 28;
inline constexpr float kRadiusLimit = 1 << 24;

inline int64_t limited(int64_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }
inline int64_t truncated(float v) {
  return static_cast<int64_t>(
      std::clamp(v, -static_cast<float>(int64_t{1} << 60), static_cast<float>(int64_t{1} << 60)));
}
inline float root(int64_t squares) { return std::sqrt(static_cast<float>(squares)); }

}  // namespace brush_scan

// The elements that the run painters examine for a horizontal run from x_a to x_b on row y:
// visit(x, y, distance) for each one inside the clip, `distance()` giving its distance to the run
// (measured only when asked: the painters skip elements that cannot change any more). The
// painters change only those at r or nearer.
template <class Visit>
void scan_run(int x_a, int x_b, int y, float r, const math::Rect2<int>& clip, Visit&& visit) {
  using namespace brush_scan;
  if (!(r >= 0)) return;
  r = std::min(r, kRadiusLimit);
  const int64_t xmin = limited(std::min(x_a, x_b)), xmax = limited(std::max(x_a, x_b)), row = limited(y);
  const auto reach = static_cast<int64_t>(r);
  const int64_t y0 = std::max<int64_t>(row - reach - 1, clip.top),
                y1 = std::min<int64_t>(row + reach + 1, clip.bottom - int64_t{1});
  const int64_t x0 = std::max<int64_t>(xmin - reach - 1, clip.left),
                x1 = std::min<int64_t>(xmax + reach + 1, clip.right - int64_t{1});
  for (int64_t yy = y0; yy <= y1; ++yy) {
    const int64_t dy = yy - row;
    for (int64_t xx = x0; xx <= x1; ++xx) {
      visit(static_cast<int>(xx), static_cast<int>(yy), [&] {
        return xx < xmin   ? root((xx - xmin) * (xx - xmin) + dy * dy)
               : xx > xmax ? root((xx - xmax) * (xx - xmax) + dy * dy)
                           : static_cast<float>(dy < 0 ? -dy : dy);
      });
    }
  }
}

// The elements that the segment painters examine for the segment from p to q: the rows of the
// segment and r further, and in each the columns of the band around the line. visit(x, y,
// distance) as for runs; a horizontal segment is a run.
template <class Visit>
void scan_segment(PaintPoint p, PaintPoint q, float r, const math::Rect2<int>& clip, Visit&& visit) {
  using namespace brush_scan;
  if (p.y == q.y) {
    scan_run(p.x, q.x, p.y, r, clip, visit);
    return;
  }
  if (!(r >= 0)) return;
  r = std::min(r, kRadiusLimit);
  const int64_t px = limited(p.x), py = limited(p.y), qx = limited(q.x), qy = limited(q.y);
  const int64_t ylo = std::min(py, qy), yhi = std::max(py, qy);
  const int64_t x_lo = py < qy ? px : qx, x_hi = py < qy ? qx : px;
  const int64_t xmin = std::min(px, qx), xmax = std::max(px, qx);
  const auto dx = static_cast<float>(xmax - xmin), dy = static_cast<float>(yhi - ylo);
  const float len = std::sqrt(dx * dx + dy * dy);
  const float h = std::fabs(len * r / dy);
  const float slope = static_cast<float>(x_hi - x_lo) / dy;
  const int64_t reach = truncated(r + 0.5f);
  // The band's left edge on the first row examined, `reach` rows above the segment: the line's x
  // there less h. Its columns run from the floor of that edge to the floor of the right edge, so
  // that every element of the capsule lies in them.
  const float start = static_cast<float>(x_lo) - (h + static_cast<float>(reach) * slope);
  const int64_t vx = qx - px, vy = qy - py;
  const int64_t v2 = vx * vx + vy * vy;
  const float v_len = root(v2);
  const int64_t first_row = ylo - reach;
  const int64_t y0 = std::max<int64_t>(first_row, clip.top),
                y1 = std::min<int64_t>(yhi + reach, clip.bottom - int64_t{1});
  for (int64_t y = y0; y <= y1; ++y) {
    const float left = static_cast<float>(y - first_row) * slope + start;
    int64_t c0 = truncated(std::floor(left));
    int64_t c1 = truncated(std::floor(left + 2 * h));
    c0 = std::max({c0, xmin - reach, static_cast<int64_t>(clip.left)});
    c1 = std::min({c1, xmax + reach, clip.right - int64_t{1}});
    const int64_t uy = y - py;
    for (int64_t x = c0; x <= c1; ++x) {
      visit(static_cast<int>(x), static_cast<int>(y), [&] {
        const int64_t ux = x - px;
        const int64_t dot = ux * vx + uy * vy;
        if (dot < 0) return root(ux * ux + uy * uy);
        if (dot > v2) return root((x - qx) * (x - qx) + (y - qy) * (y - qy));
        return static_cast<float>(std::llabs(vy * ux - uy * vx)) / v_len;
      });
    }
  }
}

// What each painter works on. An appear painter also reads the unpainted picture's alphas, which
// bound what it reveals.
struct SimplePaintContext {
  Gleam::MemoryImage* image = nullptr;
  Gleam::MemoryImage* image_orig = nullptr;
  BrushParams brush;
};
struct TilesPaintContext {
  ImageTiles* tiles = nullptr;
  Gleam::MemoryImage* image_orig = nullptr;
  BrushParams brush;
};
struct MeshPaintContext {
  GridMesh* mesh = nullptr;
  BrushParams brush;
};

// Appear contexts report pictures of different sizes; painting goes on, reading the unpainted
// picture only where it has pixels.
SimplePaintContext simple_appear_context(Gleam::MemoryImage& image_curr, Gleam::MemoryImage& image_orig,
                                         const BrushParams& brush);
TilesPaintContext tiles_appear_context(ImageTiles& tiles, Gleam::MemoryImage& image_orig, const BrushParams& brush);

void paint_run_simple_appear(int x_a, int x_b, int y, float r, const SimplePaintContext& context);
void paint_run_simple_disappear(int x_a, int x_b, int y, float r, const SimplePaintContext& context);
void paint_run_tiles_appear(int x_a, int x_b, int y, float r, const TilesPaintContext& context);
void paint_run_tiles_disappear(int x_a, int x_b, int y, float r, const TilesPaintContext& context);
void paint_run_mesh_appear(int x_a, int x_b, int y, float r, const MeshPaintContext& context);
void paint_run_mesh_disappear(int x_a, int x_b, int y, float r, const MeshPaintContext& context);

void paint_segment_simple_appear(PaintPoint p, PaintPoint q, float r, const SimplePaintContext& context);
void paint_segment_simple_disappear(PaintPoint p, PaintPoint q, float r, const SimplePaintContext& context);
void paint_segment_tiles_appear(PaintPoint p, PaintPoint q, float r, const TilesPaintContext& context);
void paint_segment_tiles_disappear(PaintPoint p, PaintPoint q, float r, const TilesPaintContext& context);
void paint_segment_mesh_appear(PaintPoint p, PaintPoint q, float r, const MeshPaintContext& context);
void paint_segment_mesh_disappear(PaintPoint p, PaintPoint q, float r, const MeshPaintContext& context);

// The opacity an element at distance d gets, truncated; an opacity outside 0 to 255 (from an
// alpha_max outside that range) is reported and held inside it.
int element_opacity(const BrushParams& brush, float d);

// A segment and brush in the mesh's units: grid points instead of pixels, the brush scaled by the
// mean of the grid's two scales and then grown by 2, so that a point between two painted pixels
// is still reached. A grid much longer one way than the other is reported.
struct MeshSegment {
  PaintPoint p;
  PaintPoint q;
  BrushParams brush;
};
MeshSegment to_mesh_units(const GridMesh& mesh, PaintPoint p, PaintPoint q, const BrushParams& brush);

// The alphas of the whole picture for the start of a stroke; colours stay. Copying takes the
// unpainted picture's alpha at the same place, and where sizes differ reports it and copies what
// both have.
void set_alpha(Gleam::MemoryImage& image, uint32_t alpha);
void copy_alpha(Gleam::MemoryImage& image, Gleam::MemoryImage& mask);
void set_alpha(ImageTiles& tiles, uint32_t alpha);
void copy_alpha(ImageTiles& tiles, Gleam::MemoryImage& mask);

}  // namespace varok::game::lib
