// The surface image's turned and matrix drawing into a 5-6-5 and a 32-bit surface, beside pixman
// compositing the same picture through the same affine map with its bilinear filter (OVER of the
// premultiplied pixels): the turned blit of a 640 x 480 picture by 0.5 radians about its centre,
// in the middle of a 1024 x 768 frame, and the matrix blit of the same picture turned by 0.5 and
// scaled by 1.25, filtered. At the end the ratios are printed: above 1 means ours is faster.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/Rect.h"
#include "SurfaceBench.h"

namespace {

constexpr int kTurnWidth = 1024;
constexpr int kTurnHeight = 768;
constexpr int kSpriteWidth = 640;
constexpr int kSpriteHeight = 480;
constexpr double kTurnAngle = 0.5;
constexpr float kScale = 1.25f;

// A quarter of the pixels transparent, a quarter of partial alpha, half opaque, in runs.
std::vector<uint32_t> TurnMakeSprite() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kSpriteWidth) * kSpriteHeight);
  for (int y = 0; y < kSpriteHeight; ++y)
    for (int x = 0; x < kSpriteWidth; ++x) {
      const int band = (x / 40 + y / 30) % 4;
      const uint32_t alpha = band == 0 ? 0u : band == 1 ? 1u + static_cast<uint32_t>((x * 7 + y * 3) % 254) : 255u;
      const auto r = static_cast<uint32_t>(x * 255 / kSpriteWidth);
      const auto g = static_cast<uint32_t>(y * 255 / kSpriteHeight);
      const auto b = static_cast<uint32_t>((x ^ y) & 0xFF);
      pixels[static_cast<size_t>(y) * kSpriteWidth + static_cast<size_t>(x)] = alpha << 24 | r << 16 | g << 8 | b;
    }
  return pixels;
}

using bench_support::Premultiplied;

// Frames per second of each benchmark, for the ratios printed at the end.
bench_support::RateTable gTurnResults("frames/s", {"Rotated565", "Rotated8888", "Matrix565", "Matrix8888"});

template <typename Body>
void TurnMeasure(benchmark::State& state, const std::string& name, Body body) {
  gTurnResults.Measure(state, name, 1, 1, body);
}

struct TurnSetup : bench_support::SurfaceSetup {
  explicit TurnSetup(bool sixteen)
      : SurfaceSetup(sixteen, kTurnWidth, kTurnHeight, TurnMakeSprite(), kSpriteWidth, kSpriteHeight) {}
};

// The sprite's top-left corner when it is centred in the frame.
constexpr float kLeft = (kTurnWidth - kSpriteWidth) / 2.0f;
constexpr float kTop = (kTurnHeight - kSpriteHeight) / 2.0f;

void RotatedOurs(benchmark::State& state, bool sixteen, const char* name) {
  TurnSetup setup(sixteen);
  const Gleam::Rect all(0, 0, kTurnWidth, kTurnHeight);
  TurnMeasure(state, name, [&] {
    setup.target->DrawImageRotated(setup.sprite.get(), kLeft, kTop, Gleam::Rect(0, 0, kSpriteWidth, kSpriteHeight), all,
                                   Gleam::Color::White, 0, kTurnAngle, kSpriteWidth / 2.0f, kSpriteHeight / 2.0f);
  });
}

void MatrixOurs(benchmark::State& state, bool sixteen, const char* name) {
  TurnSetup setup(sixteen);
  Gleam::Matrix3 matrix;
  matrix.Scale(kScale, kScale);
  matrix.Rotate(static_cast<float>(kTurnAngle));
  TurnMeasure(state, name, [&] {
    setup.target->DrawImageTransformed(setup.sprite.get(), kTurnWidth / 2.0f, kTurnHeight / 2.0f, matrix,
                                       Gleam::Rect(0, 0, kTurnWidth, kTurnHeight), Gleam::Color::White, 0,
                                       Gleam::Rect(0, 0, kSpriteWidth, kSpriteHeight), true);
  });
}

// pixman's map from destination to source: the inverse of turning by the angle (and scaling)
// about the sprite's centre placed at the frame's centre.
void OverPixman(benchmark::State& state, pixman_format_code_t format, int bytes, double scale, const char* name) {
  std::vector<uint32_t> premultiplied = Premultiplied(TurnMakeSprite());
  std::vector<uint32_t> dest(static_cast<size_t>(kTurnWidth) * kTurnHeight * static_cast<size_t>(bytes) / 4 + 1,
                             0x40608040);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteWidth, kSpriteHeight, premultiplied.data(), kSpriteWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(format, kTurnWidth, kTurnHeight, dest.data(), kTurnWidth * bytes);
  const double c = std::cos(kTurnAngle) / scale;
  const double s = std::sin(kTurnAngle) / scale;
  pixman_transform_t map;
  pixman_transform_init_identity(&map);
  map.matrix[0][0] = pixman_double_to_fixed(c);
  map.matrix[0][1] = pixman_double_to_fixed(-s);
  map.matrix[0][2] = pixman_double_to_fixed(kSpriteWidth / 2.0 - c * kTurnWidth / 2.0 + s * kTurnHeight / 2.0);
  map.matrix[1][0] = pixman_double_to_fixed(s);
  map.matrix[1][1] = pixman_double_to_fixed(c);
  map.matrix[1][2] = pixman_double_to_fixed(kSpriteHeight / 2.0 - s * kTurnWidth / 2.0 - c * kTurnHeight / 2.0);
  pixman_image_set_transform(src, &map);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  TurnMeasure(state, name, [&] {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kTurnWidth, kTurnHeight);
  });
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_Rotated565_Ours(benchmark::State& state) { RotatedOurs(state, true, "Rotated565/ours"); }
void BM_Rotated565_Pixman(benchmark::State& state) { OverPixman(state, PIXMAN_r5g6b5, 2, 1.0, "Rotated565/pixman"); }
void BM_Rotated8888_Ours(benchmark::State& state) { RotatedOurs(state, false, "Rotated8888/ours"); }
void BM_Rotated8888_Pixman(benchmark::State& state) {
  OverPixman(state, PIXMAN_x8r8g8b8, 4, 1.0, "Rotated8888/pixman");
}
void BM_Matrix565_Ours(benchmark::State& state) { MatrixOurs(state, true, "Matrix565/ours"); }
void BM_Matrix565_Pixman(benchmark::State& state) { OverPixman(state, PIXMAN_r5g6b5, 2, kScale, "Matrix565/pixman"); }
void BM_Matrix8888_Ours(benchmark::State& state) { MatrixOurs(state, false, "Matrix8888/ours"); }
void BM_Matrix8888_Pixman(benchmark::State& state) {
  OverPixman(state, PIXMAN_x8r8g8b8, 4, kScale, "Matrix8888/pixman");
}

BENCHMARK(BM_Rotated565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotated565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotated8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotated8888_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix565_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix565_Pixman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix8888_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matrix8888_Pixman)->Unit(benchmark::kMillisecond);

}  // namespace
