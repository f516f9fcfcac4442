// A 5,000-triangle a3d animation (a grid of 50 x 50 textured cells over 600 x 600 pixels)
// evaluated at a new time and drawn each frame, in software and through the 3D device, beside
// SDL's software renderer drawing the same triangles with one SDL_RenderGeometry call (goal: at
// or above SDL's rate in software). Then the hit tests: one placed-animation hit per mouse move
// (goal: under 0.1 ms), and the pixel visibility of a point beside drawing the whole frame (goal:
// 50 times faster). Items are triangles, hits or points.
//
// The device's frame ends with the present and a read-back, as GL may still be drawing when the
// clock stops otherwise. Without a GL driver (no video) the device benchmark skips.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/ImageUtils.h"
#include "bench/framework/SdlGeometry.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "platform/Window.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/ThreeDApp.h"

namespace {

using varok::gleam::a3d::Animation;
using varok::gleam::a3d::AnimationRender;

constexpr int kA3dWidth = 1024;
constexpr int kA3dHeight = 768;
constexpr int kCells = 50;
constexpr int kTriangles = kCells * kCells * 2;
constexpr float kA3dCell = 12;

// A soft round picture: opaque core, partly transparent ring, transparent corners.
std::shared_ptr<Gleam::MemoryImage> Texture() {
  constexpr int size = 128;
  std::vector<uint32_t> pixels(size * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double r = std::hypot(x - 63.5, y - 63.5) / 64;
      const uint32_t alpha = r >= 1 ? 0 : r < 0.6 ? 255 : static_cast<uint32_t>(255 * (1 - r) / 0.4);
      pixels[static_cast<size_t>(y * size + x)] =
          alpha << 24 | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 2) << 8 | 0x60u;
    }
  }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

std::shared_ptr<Animation> A3dGrid(const std::shared_ptr<Gleam::Image>& texture) {
  auto animation = std::make_shared<Animation>();
  varok::gleam::a3d::Object& o = animation->objects().emplace_back();
  const float half = kCells * kA3dCell / 2;
  for (int y = 0; y <= kCells; ++y) {
    for (int x = 0; x <= kCells; ++x) {
      const float u = static_cast<float>(x) / kCells;
      const float v = static_cast<float>(y) / kCells;
      o.mesh.vertices.push_back({x * kA3dCell - half, half - y * kA3dCell, 0, u, v, 0});
    }
  }
  for (uint32_t y = 0; y < kCells; ++y) {
    for (uint32_t x = 0; x < kCells; ++x) {
      const uint32_t i = y * (kCells + 1) + x;
      o.mesh.indices.insert(o.mesh.indices.end(), {i, i + 1, i + kCells + 1, i + 1, i + kCells + 2, i + kCells + 1});
    }
  }
  o.material.set_texture_name("grid");
  o.material.replace_texture("grid", texture);
  return animation;
}

struct A3dScene {
  std::shared_ptr<Gleam::MemoryImage> texture = Texture();
  std::shared_ptr<Animation> animation = A3dGrid(texture);
  AnimationRender render{animation};
  A3dScene() { render.set_position(kA3dWidth / 2.0f, kA3dHeight / 2.0f); }
};

void BM_A3d_Software(benchmark::State& state) {
  Gleam::InstallSoftwareTriangles();
  A3dScene scene;
  Gleam::MemoryImage frame(nullptr);
  frame.CreateBlank(kA3dWidth, kA3dHeight);
  Gleam::Graphics g(&frame);
  for (auto _ : state) {
    scene.render.add_time(0.01f);
    scene.render.render(g);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_A3d_Software)->Unit(benchmark::kMillisecond);

void BM_A3d_Device(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // The 3D path is measured even on Mesa's software GL, which the program itself declines.
  ::setenv("VAROK_FORCE_GL", "1", 0);
  if (!platform::video_available()) {
    state.SkipWithError("no video");
    return;
  }
  A3dScene scene;
  testing_support::ThreeDApp app(kA3dWidth, kA3dHeight, "Vantorel41\\A3dBench");
  app.CreateMainWindow();
  if (!app.Is3DAccelerated()) {
    state.SkipWithError("no 3D device");
    return;
  }
  Gleam::D3DInterface& d3d = *app.Device().d3d;
  Gleam::Graphics g(app.Device().GetScreenImage());
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  // The first frame uploads the texture; frames after it only evaluate and draw.
  scene.render.render(g);
  d3d.EndFrameAndPresent();
  for (auto _ : state) {
    scene.render.add_time(0.01f);
    scene.render.render(g);
    d3d.EndFrameAndPresent();
    d3d.ReadFrame(pixels, w, h);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kTriangles);
  platform::clear_messages();
}
BENCHMARK(BM_A3d_Device)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SDL_RenderGeometry_SameTriangles(benchmark::State& state) {
  A3dScene scene;
  bench_support::RecordingImage recorder(kA3dWidth, kA3dHeight);
  Gleam::Graphics recording(&recorder);
  scene.render.render(recording);
  bench_support::RenderGeometryLoop(state, kA3dWidth, kA3dHeight, scene.texture->GetBits(), scene.texture->width,
                                    scene.texture->height, SDL_BLENDMODE_BLEND, recorder.vertices);
  state.SetItemsProcessed(state.iterations() * kTriangles);
}
BENCHMARK(BM_SDL_RenderGeometry_SameTriangles)->Unit(benchmark::kMillisecond);

// Points over the animation's square, some on its transparent corners.
varok::math::Point2<int> PointOf(int i) {
  const int x = (i * 37) % 600 - 300;
  const int y = (i * 53) % 600 - 300;
  return {x, y};
}

// A hover test at the time the animation was last drawn: no new evaluation.
void BM_A3d_HitPerMouseMove(benchmark::State& state) {
  Gleam::InstallSoftwareTriangles();
  A3dScene scene;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scene.render.hit(PointOf(i++)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_A3d_HitPerMouseMove)->Unit(benchmark::kMicrosecond);

void BM_A3d_PixelVisibility(benchmark::State& state) {
  Gleam::InstallSoftwareTriangles();
  A3dScene scene;
  int i = 0;
  for (auto _ : state) {
    const varok::math::Point2<int> p = PointOf(i++);
    benchmark::DoNotOptimize(varok::game::lib::pixel_visibility(
        scene.render, {kA3dWidth / 2.0f + static_cast<float>(p.x), kA3dHeight / 2.0f + static_cast<float>(p.y)}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_A3d_PixelVisibility)->Unit(benchmark::kMicrosecond);

// What the visibility test spares: drawing the whole frame to read one pixel of it.
void BM_A3d_WholeFrameForOnePixel(benchmark::State& state) {
  Gleam::InstallSoftwareTriangles();
  A3dScene scene;
  Gleam::MemoryImage frame(nullptr);
  frame.CreateBlank(kA3dWidth, kA3dHeight);
  Gleam::Graphics g(&frame);
  int i = 0;
  for (auto _ : state) {
    frame.ClearAll();
    scene.render.render(g);
    const varok::math::Point2<int> p = PointOf(i++);
    benchmark::DoNotOptimize(frame.GetBits()[(kA3dHeight / 2 + p.y) * kA3dWidth + kA3dWidth / 2 + p.x]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_A3d_WholeFrameForOnePixel)->Unit(benchmark::kMicrosecond);

}  // namespace
