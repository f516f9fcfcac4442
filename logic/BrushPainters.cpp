/*
 * Brush strokes here change only the alpha of what they touch: image pixels, tile pixels or mesh
 * points. A scan visits the elements near a horizontal run or a free segment and hands over each
 * one's distance as a callable; one shared rule turns distance, present alpha and limit into the
 * new alpha. The public painters just choose the target, the shape and the direction, appear or
 * disappear. Since the rule moves toward a target and does not add up, painting the same place
 * twice gives the same result as once. Further down are the conversion of a stroke to mesh units
 * and whole-picture alpha fills and copies.
 */
#include "logic/BrushPainters.h"

#include <cmath>

#include "framework/graphics/MemoryImage.h"
#include "logic/GridMesh.h"
#include "logic/ImageTiles.h"
#include "src/varok/Error.h"

namespace varok::game::lib {
namespace {

// Alpha sits in the top byte, colour in the lower 24 bits.
constexpr uint32_t kColourBits = 0xFFFFFFu;

// Alpha must be within 0 to 255, as higher bits are lost in the shift. 0x80112233 with alpha 255
// becomes 0xFF112233.
uint32_t with_alpha(uint32_t pixel, uint32_t alpha) { return (alpha << 24) | (pixel & kColourBits); }

// The unpainted picture's alpha at the place; transparent where that picture has no pixel.
uint32_t orig_alpha(Gleam::MemoryImage* image_orig, const uint32_t* bits, int x, int y) {
  // The null test comes first because the image pointer may be null as well. A result of 0 becomes
  // a limit of 0, so appearing changes nothing there.
  if (bits == nullptr || x >= image_orig->Width() || y >= image_orig->Height()) return 0;
  return bits[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(image_orig->Width())] >> 24;
}

// One segment's element rules. Appear raises an alpha toward min(opacity, limit); disappear lowers
// it toward 255 - opacity. No element gets more than the brush's middle, so one that already has
// what the middle would give is passed over without measuring its distance.
class ElementRule {
 public:
  // The middle opacity is cut to a whole number from 0 to 255, so 200.7 gives 200; a NaN fails
  // both comparisons and gives 0. The brush is kept by reference and must outlive the rule.
  ElementRule(const BrushParams& brush, float r, bool appearing) : m_brush(brush), m_r(r), m_appearing(appearing) {
    const float middle = brush.alpha_at(0);
    m_top = middle >= 255.0f ? 255u : middle >= 1.0f ? static_cast<uint32_t>(middle) : 0u;
  }

  // The alpha the element gets; `current` when it does not change.
  template <class Distance>
  uint32_t operator()(uint32_t current, uint32_t limit, Distance&& distance) const {
    // With a top of 200 and a limit of 150, an appearing element already at 150 is skipped; a
    // disappearing one is skipped at 55 or below.
    if (m_appearing ? current >= std::min(m_top, limit) : current <= 255 - m_top) return current;
    const float d = distance();
    // Written as a negation so that a NaN distance counts as outside the radius.
    if (!(d <= m_r)) return current;
    const int a = element_opacity(m_brush, d);
    if (a <= 0) return current;
    if (m_appearing) {
      // Opacity 120 under a limit of 100 raises an alpha of 60 to 100 and no further.
      const uint32_t target = std::min(static_cast<uint32_t>(a), limit);
      return current < target ? target : current;
    }
    // Opacity 120 gives a target of 135: an alpha of 200 drops to 135, one of 90 stays.
    const auto target = static_cast<uint32_t>(255 - a);
    return target < current ? target : current;
  }

 private:
  const BrushParams& m_brush;
  float m_r;
  bool m_appearing;
  uint32_t m_top = 0;
};

// The shape is fixed at compile time. A run takes its row from p alone and ignores q.y, so both
// ends must share one y.
template <bool Segment, class Visit>
void scan(PaintPoint p, PaintPoint q, float r, const math::Rect2<int>& clip, Visit&& visit) {
  if constexpr (Segment)
    scan_segment(p, q, r, clip, visit);
  else
    scan_run(p.x, q.x, p.y, r, clip, visit);
}

template <bool Segment>
void paint_simple(PaintPoint p, PaintPoint q, float r, const SimplePaintContext& context, bool appearing) {
  Gleam::MemoryImage& image = *context.image;
  uint32_t* bits = image.GetBits();
  if (bits == nullptr) return;
  // The original picture matters only when appearing; disappear leaves this null and passes a
  // limit of 255, which its rule does not use.
  const uint32_t* orig = appearing && context.image_orig != nullptr ? context.image_orig->GetBits() : nullptr;
  const auto width = static_cast<size_t>(image.Width());
  const ElementRule rule(context.brush, r, appearing);
  // The clip rectangle is what keeps the pixel index below inside the buffer, as the visitor makes
  // no range check of its own.
  scan<Segment>(p, q, r, {0, 0, image.Width(), image.Height()}, [&](int x, int y, auto&& distance) {
    uint32_t& pixel = bits[static_cast<size_t>(x) + static_cast<size_t>(y) * width];
    const uint32_t limit = appearing ? orig_alpha(context.image_orig, orig, x, y) : 255;
    pixel = with_alpha(pixel, rule(pixel >> 24, limit, distance));
  });
}

template <bool Segment>
void paint_tiles(PaintPoint p, PaintPoint q, float r, const TilesPaintContext& context, bool appearing) {
  ImageTiles& tiles = *context.tiles;
  const uint32_t* orig = appearing && context.image_orig != nullptr ? context.image_orig->GetBits() : nullptr;
  const ElementRule rule(context.brush, r, appearing);
  scan<Segment>(p, q, r, {0, 0, tiles.size_overall().x, tiles.size_overall().y}, [&](int x, int y, auto&& distance) {
    uint32_t* pixel = tiles.pixel(x, y);
    // Places for which the tiles return no pixel are passed over.
    if (pixel == nullptr) return;
    const uint32_t limit = appearing ? orig_alpha(context.image_orig, orig, x, y) : 255;
    *pixel = with_alpha(*pixel, rule(*pixel >> 24, limit, distance));
  });
}

// Coordinates and radius count in mesh points, not pixels, so strokes must be converted first.
// There is no original picture to cap the alpha, hence the fixed limit of 255.
template <bool Segment>
void paint_mesh(PaintPoint p, PaintPoint q, float r, const MeshPaintContext& context, bool appearing) {
  GridMesh& mesh = *context.mesh;
  const ElementRule rule(context.brush, r, appearing);
  scan<Segment>(p, q, r, {0, 0, mesh.points_by_x(), mesh.points_by_y()}, [&](int i, int j, auto&& distance) {
    const uint32_t colour = mesh.point_color(i, j);
    mesh.set_point_color(i, j, with_alpha(colour, rule(colour >> 24, 255, distance)));
  });
}

PaintPoint run_end(int x, int y) { return {x, y}; }

}  // namespace

// The range is tested before the cast, which would be undefined for NaN or huge values. Fractions
// just outside still truncate into range: -0.5 gives 0 and 255.9 gives 255. Beyond that the value
// is reported and clamped, so 300 gives 255, while -5 and NaN give 0.
int element_opacity(const BrushParams& brush, float d) {
  const float a = brush.alpha_at(d);
  if (a > -1.0f && a < 256.0f) return static_cast<int>(a);
  expect_failed("0 <= brush_alpha_ && brush_alpha_ <= 255");
  return a >= 256.0f ? 255 : 0;
}

// Sizes that differ are reported, yet the context is still built; pixels beyond the original then
// get a limit of 0 and do not appear. The context holds plain addresses, so both images must
// outlive it.
SimplePaintContext simple_appear_context(Gleam::MemoryImage& image_curr, Gleam::MemoryImage& image_orig,
                                         const BrushParams& brush) {
  if (image_curr.Width() != image_orig.Width() || image_curr.Height() != image_orig.Height())
    expect_failed("image_curr.GetWidth() == image_orig.GetWidth() && image_curr.GetHeight() == image_orig.GetHeight()");
  return {&image_curr, &image_orig, brush};
}

TilesPaintContext tiles_appear_context(ImageTiles& tiles, Gleam::MemoryImage& image_orig, const BrushParams& brush) {
  if (tiles.size_overall().x != image_orig.Width() || tiles.size_overall().y != image_orig.Height())
    expect_failed("image_curr.size_overall() == image_size(image_orig)");
  return {&tiles, &image_orig, brush};
}

void paint_run_simple_appear(int x_a, int x_b, int y, float r, const SimplePaintContext& context) {
  paint_simple<false>(run_end(x_a, y), run_end(x_b, y), r, context, true);
}
// Disappear does not read the original picture, so the context may leave it null.
void paint_run_simple_disappear(int x_a, int x_b, int y, float r, const SimplePaintContext& context) {
  paint_simple<false>(run_end(x_a, y), run_end(x_b, y), r, context, false);
}
void paint_run_tiles_appear(int x_a, int x_b, int y, float r, const TilesPaintContext& context) {
  paint_tiles<false>(run_end(x_a, y), run_end(x_b, y), r, context, true);
}
void paint_run_tiles_disappear(int x_a, int x_b, int y, float r, const TilesPaintContext& context) {
  paint_tiles<false>(run_end(x_a, y), run_end(x_b, y), r, context, false);
}
void paint_run_mesh_appear(int x_a, int x_b, int y, float r, const MeshPaintContext& context) {
  paint_mesh<false>(run_end(x_a, y), run_end(x_b, y), r, context, true);
}
void paint_run_mesh_disappear(int x_a, int x_b, int y, float r, const MeshPaintContext& context) {
  paint_mesh<false>(run_end(x_a, y), run_end(x_b, y), r, context, false);
}

// Unlike the runs, a segment may slope: both ends are passed on with their own x and y.
void paint_segment_simple_appear(PaintPoint p, PaintPoint q, float r, const SimplePaintContext& context) {
  paint_simple<true>(p, q, r, context, true);
}
void paint_segment_simple_disappear(PaintPoint p, PaintPoint q, float r, const SimplePaintContext& context) {
  paint_simple<true>(p, q, r, context, false);
}
void paint_segment_tiles_appear(PaintPoint p, PaintPoint q, float r, const TilesPaintContext& context) {
  paint_tiles<true>(p, q, r, context, true);
}
void paint_segment_tiles_disappear(PaintPoint p, PaintPoint q, float r, const TilesPaintContext& context) {
  paint_tiles<true>(p, q, r, context, false);
}
void paint_segment_mesh_appear(PaintPoint p, PaintPoint q, float r, const MeshPaintContext& context) {
  paint_mesh<true>(p, q, r, context, true);
}
void paint_segment_mesh_disappear(PaintPoint p, PaintPoint q, float r, const MeshPaintContext& context) {
  paint_mesh<true>(p, q, r, context, false);
}

// One averaged scale serves both axes, so cells must be nearly square: 10 by 10.5 passes with a
// ratio of 1.05, while 10 by 12 gives 1.2 and is reported. The caller's brush stays unchanged, as
// the segment carries its own copy.
MeshSegment to_mesh_units(const GridMesh& mesh, PaintPoint p, PaintPoint q, const BrushParams& brush) {
  const float sx = 1 / mesh.cell_size().x;
  const float sy = 1 / mesh.cell_size().y;
  if (!(std::fabs(1 - sx / sy) < 0.1f)) expect_failed("abs(1 - scale_by_x / scale_by_y) < 0.1f");
  const float scale = (sx + sy) / 2;
  const auto in_units = [scale](PaintPoint point) {
    return PaintPoint{static_cast<int>(brush_scan::truncated(static_cast<float>(point.x) * scale)),
                      static_cast<int>(brush_scan::truncated(static_cast<float>(point.y) * scale))};
  };
  MeshSegment segment{in_units(p), in_units(q), brush};
  segment.brush.scale(scale);
  // Added after scaling, so that the extra 2 counts in mesh points whatever the cell size.
  segment.brush.size += 2;
  segment.brush.smooth_len += 2;
  return segment;
}

// Existing alpha is overwritten, not blended, and colours are kept.
void set_alpha(Gleam::MemoryImage& image, uint32_t alpha) {
  uint32_t* bits = image.GetBits();
  if (bits == nullptr) return;
  const size_t count = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  for (size_t i = 0; i < count; ++i) bits[i] = with_alpha(bits[i], alpha);
}

void copy_alpha(Gleam::MemoryImage& image, Gleam::MemoryImage& mask) {
  if (image.Width() != mask.Width()) expect_failed("image.GetWidth() == mask.GetWidth()");
  if (image.Height() != mask.Height()) expect_failed("image.GetHeight() == mask.GetHeight()");
  uint32_t* bits = image.GetBits();
  const uint32_t* source = mask.GetBits();
  if (bits == nullptr || source == nullptr) return;
  // The smaller pixel count keeps the loop inside both buffers. Pixels pair up by plain index, so
  // rows match only when the widths are equal.
  const size_t count = std::min(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()),
                                static_cast<size_t>(mask.Width()) * static_cast<size_t>(mask.Height()));
  for (size_t i = 0; i < count; ++i) bits[i] = with_alpha(bits[i], source[i] >> 24);
}

void set_alpha(ImageTiles& tiles, uint32_t alpha) {
  for (int y = 0; y < tiles.size_overall().y; ++y) {
    for (int x = 0; x < tiles.size_overall().x; ++x) {
      uint32_t* pixel = tiles.pixel(x, y);
      *pixel = with_alpha(*pixel, alpha);
    }
  }
}

void copy_alpha(ImageTiles& tiles, Gleam::MemoryImage& mask) {
  if (tiles.size_overall().x != mask.Width() || tiles.size_overall().y != mask.Height())
    expect_failed("image.size_overall() == image_size(mask)");
  const uint32_t* source = mask.GetBits();
  if (source == nullptr) return;
  // Only the shared area is copied, by coordinates: the mask is stepped by its own width, so rows
  // line up even when the sizes differ, and tile pixels beyond the mask keep their alpha.
  const int width = std::min(tiles.size_overall().x, mask.Width());
  const int height = std::min(tiles.size_overall().y, mask.Height());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t* pixel = tiles.pixel(x, y);
      *pixel = with_alpha(
          *pixel, source[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(mask.Width())] >> 24);
    }
  }
}

}  // namespace varok::game::lib
