// The surface image's turned and matrix drawing into a 5-6-5 and a 32-bit surface, beside pixman
// compositing the same picture through the same affine map with its bilinear filter (OVER of the
// premultiplied pixels): the turned blit of a 640 x 480 picture by 0.5 radians about its centre,
// in the middle of a 1024 x 768 frame, and the matrix blit of the same picture turned by 0.5 and
// scaled by 1.25, filtered. At the end the ratios are printed: above 1 means ours is faster.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceSoftware.h"
#include "support/FakeDirectDraw.h"
#include "support/GraphicsTestHost.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSpriteWidth = 640;
constexpr int kSpriteHeight = 480;
constexpr double kAngle = 0.5;
constexpr float kScale = 1.25f;

// A quarter of the pixels transparent, a quarter of partial alpha, half opaque, in runs.
std::vector<uint32_t> MakeSprite() {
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

uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
  return a << 24 | channel(16) | channel(8) | channel(0);
}

struct Setup {
  explicit Setup(bool sixteen) {
    if (sixteen) {
      script.bits = 16;
      script.redMask = 0xF800;
      script.greenMask = 0x07E0;
      script.blueMask = 0x001F;
    }
    app.request.width = kWidth;
    app.request.height = kHeight;
    app.request.want3D = false;
    device = std::make_unique<Gleam::DDInterface>(&app, testing_support::MakeFakeLibrary(script));
    device->Init(7, true);
    Gleam::InstallSurfaceSoftware();
    Gleam::InstallSoftwareTriangles();
    target = std::make_unique<Gleam::DDImage>(device.get());
    const std::vector<uint32_t> background(static_cast<size_t>(kWidth) * kHeight, 0xFF406080);
    target->SetBits(background.data(), kWidth, kHeight, true);
    target->BuildSurface();
    sprite = std::make_unique<Gleam::MemoryImage>(nullptr);
    const std::vector<uint32_t> pixels = MakeSprite();
    sprite->SetBits(pixels.data(), kSpriteWidth, kSpriteHeight, true);
  }

  testing_support::FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<Gleam::DDInterface> device;
  std::unique_ptr<Gleam::DDImage> target;
  std::unique_ptr<Gleam::MemoryImage> sprite;
};

class Results {
 public:
  ~Results() {
    if (rates.empty()) return;
    std::printf("\n%-24s %12s %12s %12s\n", "operation", "ours frames/s", "pixman", "ours/pixman");
    for (const char* name : {"Rotated565", "Rotated8888", "Matrix565", "Matrix8888"}) {
      const std::string ours = std::string(name) + "/ours";
      const std::string other = std::string(name) + "/pixman";
      if (!rates.count(ours) || !rates.count(other)) continue;
      std::printf("%-24s %12.1f %12.1f %12.2f\n", name, rates[ours], rates[other], rates[ours] / rates[other]);
    }
  }
  std::map<std::string, double> rates;
};
Results gResults;

template <typename Body>
void Measure(benchmark::State& state, const std::string& name, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > 0) gResults.rates[name] = static_cast<double>(state.iterations()) / seconds;
}

// The sprite's top-left corner when it is centred in the frame.
constexpr float kLeft = (kWidth - kSpriteWidth) / 2.0f;
constexpr float kTop = (kHeight - kSpriteHeight) / 2.0f;

void RotatedOurs(benchmark::State& state, bool sixteen, const char* name) {
  Setup setup(sixteen);
  const Gleam::Rect all(0, 0, kWidth, kHeight);
  Measure(state, name, [&] {
    setup.target->DrawImageRotated(setup.sprite.get(), kLeft, kTop, Gleam::Rect(0, 0, kSpriteWidth, kSpriteHeight), all,
                                   Gleam::Color::White, 0, kAngle, kSpriteWidth / 2.0f, kSpriteHeight / 2.0f);
  });
}

void MatrixOurs(benchmark::State& state, bool sixteen, const char* name) {
  Setup setup(sixteen);
  Gleam::Matrix3 matrix;
  matrix.Scale(kScale, kScale);
  matrix.Rotate(static_cast<float>(kAngle));
  Measure(state, name, [&] {
    setup.target->DrawImageTransformed(setup.sprite.get(), kWidth / 2.0f, kHeight / 2.0f, matrix,
                                       Gleam::Rect(0, 0, kWidth, kHeight), Gleam::Color::White, 0,
                                       Gleam::Rect(0, 0, kSpriteWidth, kSpriteHeight), true);
  });
}

// pixman's map from destination to source: the inverse of turning by the angle (and scaling)
// about the sprite's centre placed at the frame's centre.
void OverPixman(benchmark::State& state, pixman_format_code_t format, int bytes, double scale, const char* name) {
  std::vector<uint32_t> premultiplied = MakeSprite();
  for (uint32_t& p : premultiplied) p = Premultiply(p);
  std::vector<uint32_t> dest(static_cast<size_t>(kWidth) * kHeight * static_cast<size_t>(bytes) / 4 + 1, 0x40608040);
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteWidth, kSpriteHeight, premultiplied.data(), kSpriteWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(format, kWidth, kHeight, dest.data(), kWidth * bytes);
  const double c = std::cos(kAngle) / scale;
  const double s = std::sin(kAngle) / scale;
  pixman_transform_t map;
  pixman_transform_init_identity(&map);
  map.matrix[0][0] = pixman_double_to_fixed(c);
  map.matrix[0][1] = pixman_double_to_fixed(-s);
  map.matrix[0][2] = pixman_double_to_fixed(kSpriteWidth / 2.0 - c * kWidth / 2.0 + s * kHeight / 2.0);
  map.matrix[1][0] = pixman_double_to_fixed(s);
  map.matrix[1][1] = pixman_double_to_fixed(c);
  map.matrix[1][2] = pixman_double_to_fixed(kSpriteHeight / 2.0 - s * kWidth / 2.0 - c * kHeight / 2.0);
  pixman_image_set_transform(src, &map);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  Measure(state, name,
          [&] { pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight); });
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
