// A 256 x 256 picture rendered into a trapezoid cache (cut into pieces, each drawn with exact
// coverage), beside pixman compositing the same picture through the same projective map with
// its bilinear filter. The cutting alone is timed too. Items are cache pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Gui/scene/PresentationDrawer.h"
#include "Gui/scene/QuadWorkSet.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/AnimationData.h"

namespace {

namespace gui = varok::game::gui;
using varok::game::logic::Vector2F;

constexpr int kWorkSetSize = 256;
// The corners run round the quad in the order that the unit square's (0,0), (1,0), (1,1) and (0,1)
// map to; SquareToQuad relies on it. The left side is 256 high and the right 216 - 40 = 176, so
// the map is truly projective, not affine.
constexpr Vector2F kCorners[4] = {{0.f, 0.f}, {256.f, 40.f}, {256.f, 216.f}, {0.f, 256.f}};
// Corner coordinates reach from 0 to 256 inclusive, which touches 257 pixels each way.
constexpr int kCache = kWorkSetSize + 1;

// Opaque pixels whose colour tells their place: (3, 5) gives 0xFF030506. The unmasked shifts need
// x and y below 256, or y would spill into red.
std::vector<uint32_t> Pixels() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kWorkSetSize) * kWorkSetSize);
  for (int y = 0; y < kWorkSetSize; ++y)
    for (int x = 0; x < kWorkSetSize; ++x)
      pixels[static_cast<size_t>(y * kWorkSetSize + x)] = 0xFF000000u | static_cast<uint32_t>(x) << 16 |
                                                          static_cast<uint32_t>(y) << 8 |
                                                          static_cast<uint32_t>((x ^ y) & 0xFF);
  return pixels;
}

// Fills in by hand the fields that the two drawer benchmarks work from, so that no picture
// preparation is timed. The 1 x 1 grid makes frame 0 the whole texture.
gui::PresentationDrawer Drawer() {
  gui::PresentationDrawer drawer;
  drawer.params.sized = true;
  for (int i = 0; i < 4; ++i) drawer.params.corners[i] = kCorners[i];
  drawer.presentation_data = std::make_shared<varok::game::logic::PresentationData>();
  drawer.animation_orig_data = std::make_shared<varok::gleam::AnimationRegularData>(
      varok::gleam::AnimationFrameSize{kWorkSetSize, kWorkSetSize}, 1, 1);
  std::vector<uint32_t> pixels = Pixels();
  auto texture = std::make_shared<Gleam::MemoryImage>(nullptr);
  texture->SetBits(pixels.data(), kWorkSetSize, kWorkSetSize, true);
  drawer.texture_prepared = texture;
  return drawer;
}

void BM_QuadCache(benchmark::State& state) {
  gui::PresentationDrawer drawer = Drawer();
  const gui::TexturedQuad full =
      gui::full_quad(drawer.params, drawer.animation_orig_data->frame(0), drawer.animation_orig_data->frame_size());
  // The full quad depends only on fixed parameters, so it is made once, outside the timing.
  for (auto _ : state) {
    gui::build_quad_cache(drawer, full);
    benchmark::DoNotOptimize(drawer.image_cache->GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kCache * kCache);
}

void BM_QuadCacheCutting(benchmark::State& state) {
  gui::PresentationDrawer drawer = Drawer();
  const gui::TexturedQuad full =
      gui::full_quad(drawer.params, drawer.animation_orig_data->frame(0), drawer.animation_orig_data->frame_size());
  size_t pieces = 0;
  for (auto _ : state) {
    // A fresh set for each pass keeps pieces of the last one out; reset_work_set must supply the
    // full quad before there is anything to cut.
    gui::QuadWorkSet work;
    work.reset_work_set(full, drawer.params);
    work.subdivide_work_set();
    pieces = work.size();
    benchmark::DoNotOptimize(pieces);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

// The map from the unit square onto the corners, as a 3 x 3 matrix on (u, v, 1).
pixman_f_transform SquareToQuad() {
  const double x0 = kCorners[0].x, y0 = kCorners[0].y, x1 = kCorners[1].x, y1 = kCorners[1].y;
  const double x2 = kCorners[2].x, y2 = kCorners[2].y, x3 = kCorners[3].x, y3 = kCorners[3].y;
  // Both sums are zero for a parallelogram, which makes g and h zero and the map affine. Here sx =
  // 0 and sy = -80.
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  // Non-zero as long as corners 1, 2 and 3 are not in one line; here 0 * 40 - (-256) * (-176) =
  // -45056.
  const double det = dx1 * dy2 - dx2 * dy1;
  // Here g = -20480 / -45056 = 5/11 and h = 0, so the divisor grows from 1 at the left to 16/11 at
  // the right: u = 0.5 lands at x = 151.7, not 128.
  const double g = (sx * dy2 - dx2 * sy) / det, h = (dx1 * sy - sx * dy1) / det;
  pixman_f_transform m{};
  m.m[0][0] = x1 - x0 + g * x1;
  m.m[0][1] = x3 - x0 + h * x3;
  m.m[0][2] = x0;
  m.m[1][0] = y1 - y0 + g * y1;
  m.m[1][1] = y3 - y0 + h * y3;
  m.m[1][2] = y0;
  m.m[2][0] = g;
  m.m[2][1] = h;
  m.m[2][2] = 1.0;
  return m;
}

void BM_PixmanProjectiveBilinear(benchmark::State& state) {
  std::vector<uint32_t> pixels = Pixels();
  // pixman draws straight into this vector and reads the other in place, so both must outlive the
  // images; strides are in bytes.
  std::vector<uint32_t> cache(static_cast<size_t>(kCache) * kCache);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kWorkSetSize, kWorkSetSize, pixels.data(), kWorkSetSize * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kCache, kCache, cache.data(), kCache * 4);
  // Texture pixels to the quad, inverted: pixman maps destination points to source points.
  pixman_f_transform forward = SquareToQuad();
  pixman_f_transform scale;
  pixman_f_transform_init_scale(&scale, 1.0 / kWorkSetSize, 1.0 / kWorkSetSize);
  pixman_f_transform texture_to_quad;
  // The right-hand factor applies first: texture pixels shrink to the unit square, then go to the
  // quad.
  pixman_f_transform_multiply(&texture_to_quad, &forward, &scale);
  pixman_f_transform quad_to_texture;
  pixman_f_transform_invert(&quad_to_texture, &texture_to_quad);
  pixman_transform_t map;
  // Converts to pixman's 16.16 fixed point. Check: destination (256, 40) gives (176, 0, 0.6875),
  // which divides to texture point (256, 0).
  pixman_transform_from_pixman_f_transform(&map, &quad_to_texture);
  pixman_image_set_transform(src, &map);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    // SRC overwrites the whole box, so no pass builds on the last; points that map outside the
    // texture become transparent.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kCache, kCache);
    benchmark::DoNotOptimize(cache.data());
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  // Counts the whole 257 x 257 box, as BM_QuadCache does, including the pixels outside the
  // trapezoid, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kCache * kCache);
}

BENCHMARK(BM_QuadCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadCacheCutting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanProjectiveBilinear)->Unit(benchmark::kMillisecond);

}  // namespace
