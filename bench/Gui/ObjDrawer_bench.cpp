// The object drawers' two costs: preparing the pictures of a level's objects (once, while the
// level loads) and drawing a frame of prepared objects (every frame).
//
// Caches: 100 objects from one 96 x 96 picture, a fifth each still, turned, trapezoid, shrunk
// (down-scaled, then rendered) and frame strips, beside pixman compositing the same pictures
// through the same quads with a bilinear projective transform. Items are objects.
//
// Frame: 500 prepared still objects of 64 x 64 drawn into a 1024 x 768 picture, beside pixman's
// OVER composite of the same pictures at the same places. Items are objects; the goal is at
// least 0.9 of pixman's rate.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/AnimationData.h"

namespace {

using varok::game::gui::ObjDrawer;
using varok::game::gui::PresentationDrawer;
using varok::game::gui::PresentationPicture;
using varok::game::logic::ObjDrawingParams;
using varok::game::logic::PresentationData;
using varok::game::logic::Vector2F;

constexpr int kDrawerWidth = 1024;
constexpr int kDrawerHeight = 768;

// A round picture with a soft edge: opaque, partly transparent and transparent pixels.
std::shared_ptr<Gleam::MemoryImage> Picture(int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double r = std::hypot((x - w / 2.0) / (w / 2.0), (y - h / 2.0) / (h / 2.0));
      const uint32_t alpha = r >= 1 ? 0 : r < 0.6 ? 255 : static_cast<uint32_t>(255 * (1 - r) / 0.4);
      pixels[static_cast<size_t>(y * w + x)] = alpha << 24 | static_cast<uint32_t>(x * 255 / w) << 16 |
                                               static_cast<uint32_t>(y * 255 / h) << 8 | 0x40;
    }
  }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), w, h, true);
  return image;
}

ObjDrawingParams Fitted(float w, float h) {
  ObjDrawingParams p;
  p.set_image_params({{w, h}, {0.5f, 0.5f}});
  return p;
}

enum Kind { still, turned, trapezoid, shrunk, strip, kinds };

ObjDrawingParams ParamsOf(int i) {
  ObjDrawingParams p = Fitted(96.f, 96.f);
  switch (i % kinds) {
    case turned:
      p.set_angle(0.2f + 0.01f * static_cast<float>(i));
      break;
    case trapezoid:
      p.corners[0].x += 12.f + static_cast<float>(i % 7);
      p.corners[1].x -= 12.f + static_cast<float>(i % 7);
      break;
    case shrunk:
      p.set_scale(0.6f);
      break;
    default:
      break;
  }
  return p;
}

struct Sources {
  std::shared_ptr<Gleam::MemoryImage> picture = Picture(96, 96);
  std::shared_ptr<Gleam::MemoryImage> strip_picture = Picture(96, 4 * 96);
  std::shared_ptr<varok::gleam::AnimationData> frames =
      std::make_shared<varok::gleam::AnimationRegularData>(varok::gleam::AnimationFrameSize{96, 96}, 1, 1);
  std::shared_ptr<varok::gleam::AnimationData> strip_frames =
      std::make_shared<varok::gleam::AnimationRegularData>(varok::gleam::AnimationFrameSize{96, 4 * 96}, 1, 4);
  std::shared_ptr<PresentationData> data = [] {
    auto d = std::make_shared<PresentationData>();
    d->junction_point = {48.f, 48.f};
    d->play_time = 1.f;
    return d;
  }();
};

void BM_BuildCaches100(benchmark::State& state) {
  const Sources s;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      PresentationDrawer drawer;
      drawer.presentation_data = s.data;
      const bool is_strip = i % kinds == strip;
      drawer.build_caches(is_strip ? Fitted(96.f, 96.f) : ParamsOf(i), is_strip ? s.strip_picture : s.picture,
                          is_strip ? s.strip_frames : s.frames);
      benchmark::DoNotOptimize(drawer.image_cache);
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BuildCaches100)->Unit(benchmark::kMillisecond);

// The homography that takes the unit square's corners to the quad's (Heckbert's construction).
void SquareToQuad(const Vector2F q[4], double m[3][3]) {
  const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y, x2 = q[2].x, y2 = q[2].y, x3 = q[3].x,
               y3 = q[3].y;
  const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
  const double den = dx1 * dy2 - dx2 * dy1;
  const double g = den != 0 ? (sx * dy2 - dx2 * sy) / den : 0, h = den != 0 ? (dx1 * sy - sx * dy1) / den : 0;
  const double a = x1 - x0 + g * x1, b = x3 - x0 + h * x3, d = y1 - y0 + g * y1, e = y3 - y0 + h * y3;
  const double r[3][3] = {{a, b, x0}, {d, e, y0}, {g, h, 1}};
  std::copy(&r[0][0], &r[0][0] + 9, &m[0][0]);
}

// pixman_transform maps destination pixels to source pixels: the inverse of source -> quad.
pixman_transform_t DestinationToSource(const ObjDrawingParams& p, float w, float h, float min_x, float min_y) {
  double m[3][3];
  SquareToQuad(p.corners, m);
  // Source pixels to the unit square, then to the quad, then into the cache's box.
  pixman_f_transform_t f;
  for (int r = 0; r < 3; ++r) {
    f.m[r][0] = m[r][0] / w;
    f.m[r][1] = m[r][1] / h;
    f.m[r][2] = m[r][2];
  }
  for (int c = 0; c < 3; ++c) {
    f.m[0][c] -= min_x * f.m[2][c];
    f.m[1][c] -= min_y * f.m[2][c];
  }
  pixman_f_transform_t inverse;
  pixman_f_transform_invert(&inverse, &f);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &inverse);
  return t;
}

void BM_PixmanProjective100(benchmark::State& state) {
  const Sources s;
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 96, 96, s.picture->GetBits(), 96 * 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  std::vector<ObjDrawingParams> params;
  for (int i = 0; i < 100; ++i) params.push_back(ParamsOf(i));
  for (auto _ : state) {
    for (const ObjDrawingParams& p : params) {
      float min_x = p.corners[0].x, max_x = min_x, min_y = p.corners[0].y, max_y = min_y;
      for (const Vector2F& c : p.corners) {
        min_x = std::min(min_x, c.x), max_x = std::max(max_x, c.x);
        min_y = std::min(min_y, c.y), max_y = std::max(max_y, c.y);
      }
      const int w = static_cast<int>(max_x - min_x) + 1, h = static_cast<int>(max_y - min_y) + 1;
      std::vector<uint32_t> cache(static_cast<size_t>(w) * static_cast<size_t>(h));
      pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, cache.data(), w * 4);
      const pixman_transform_t t = DestinationToSource(p, 96.f, 96.f, min_x, min_y);
      pixman_image_set_transform(src, &t);
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
      pixman_image_unref(dst);
      benchmark::DoNotOptimize(cache.data());
    }
  }
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PixmanProjective100)->Unit(benchmark::kMillisecond);

constexpr int kObjects = 500;

Vector2F PlaceOf(int i) {
  uint32_t seed = 977u * static_cast<uint32_t>(i) + 13u;
  seed = seed * 214013u + 2531011u;
  const auto x = static_cast<float>((seed >> 16) % (kDrawerWidth - 64));
  seed = seed * 214013u + 2531011u;
  const auto y = static_cast<float>((seed >> 16) % (kDrawerHeight - 64));
  return {x, y};
}

void BM_DrawFrame500(benchmark::State& state) {
  const std::shared_ptr<Gleam::MemoryImage> picture = Picture(64, 64);
  auto data = std::make_shared<PresentationData>();
  data->junction_point = {32.f, 32.f};
  const auto frames =
      std::make_shared<varok::gleam::AnimationRegularData>(varok::gleam::AnimationFrameSize{64, 64}, 1, 1);
  ObjDrawer::Host host;
  host.presentation = [data](varok::StrDup) { return data; };
  host.picture = [picture, frames](const PresentationData&) { return PresentationPicture{picture, frames}; };
  std::vector<std::unique_ptr<ObjDrawer>> drawers;
  for (int i = 0; i < kObjects; ++i) {
    drawers.push_back(std::make_unique<ObjDrawer>(host));
    drawers.back()->update(varok::StrDup("still"), PlaceOf(i), {}, 0.f);
  }
  // An opaque picture, as the screen's back buffer is.
  const std::vector<uint32_t> background(static_cast<size_t>(kDrawerWidth) * kDrawerHeight, 0xff466e3cu);
  Gleam::MemoryImage frame(nullptr);
  frame.SetBits(background.data(), kDrawerWidth, kDrawerHeight, true);
  Gleam::Graphics g(&frame);
  for (auto _ : state) {
    for (const auto& drawer : drawers) drawer->draw_with_light(g, false);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_DrawFrame500)->Unit(benchmark::kMicrosecond);

void BM_PixmanOver500(benchmark::State& state) {
  const std::shared_ptr<Gleam::MemoryImage> picture = Picture(64, 64);
  std::vector<uint32_t> frame(static_cast<size_t>(kDrawerWidth) * kDrawerHeight, 0xff466e3cu);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, picture->GetBits(), 64 * 4);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kDrawerWidth, kDrawerHeight, frame.data(), kDrawerWidth * 4);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      // The drawer places a still by its junction point, here the picture's centre.
      const Vector2F p = PlaceOf(i);
      pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, static_cast<int>(p.x) - 32,
                               static_cast<int>(p.y) - 32, 64, 64);
    }
    benchmark::DoNotOptimize(frame.data());
  }
  pixman_image_unref(dst);
  pixman_image_unref(src);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_PixmanOver500)->Unit(benchmark::kMicrosecond);

}  // namespace
