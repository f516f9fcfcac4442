// One frame of a busy scene: a full-screen background and a few hundred sprites (64 x 64, a soft
// round edge of partial alpha around an opaque core, eight different pictures, a quarter of them
// drawn additively and a few rotated), drawn through the 3D device and by the software path of
// memory images, 1024 x 768. The matrix variants turn their sprites through a matrix, which the
// software path draws with the triangle rasteriser.
//
// The device's frame ends with the present and a read-back of the back buffer, since GL may
// otherwise still be drawing when the clock stops; the read-back alone is measured beside it.
// Without a GL driver (no video) the device benchmarks skip.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/raster16/SpanWalkers16.h"
#include "platform/Window.h"

namespace {

using Gleam::Color;
using Gleam::MemoryImage;
using Gleam::Rect;

constexpr int kD3dWidth = 1024;
constexpr int kD3dHeight = 768;
constexpr int kSpriteSize = 64;
constexpr int kPictures = 8;

// Colour and alpha are computed separately: the colour ramps depend on the variant, while the
// round alpha shape is the same for every picture of one size.
std::unique_ptr<MemoryImage> MakePicture(int variant, int size) {
  auto image = std::make_unique<MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The half-pixel shift measures from pixel centres: with size 64, x = 0 gives dx = -31.5 and
      // x = 63 gives 31.5, so the shape is symmetrical.
      const double dx = x - size / 2.0 + 0.5, dy = y - size / 2.0 + 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
      // r reaches 1 at the circle that touches the edges, so the corners are clear, and everything
      // within 0.6 is opaque. Between the two alpha falls linearly: r = 0.8 gives 255 * 0.2 / 0.4,
      // cut to 127.
      const uint32_t alpha = r >= 1.0 ? 0 : r < 0.6 ? 255 : static_cast<uint32_t>(255 * (1.0 - r) / 0.4);
      // Over 64 pixels x * 4 climbs from 0 to 252. The variant shifts that ramp and the mask wraps
      // it: variant 7 starts at 217 and drops to 1 at x = 10.
      const auto red = static_cast<uint32_t>((x * 4 + variant * 31) & 0xFF);
      const auto green = static_cast<uint32_t>((y * 4 + variant * 17) & 0xFF);
      const auto blue = static_cast<uint32_t>((variant * 40) & 0xFF);
      pixels[static_cast<size_t>(y * size + x)] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

// x and y are the top-left corner before any turn, picture is an index into Scene::pictures, and
// an angle of exactly 0.0 selects the plain draw call.
struct Sprite {
  int picture;
  int x, y;
  int mode;
  double angle;
};

// The contents follow from count alone, so the device and software benchmarks draw the same
// sprites, and a scene of 100 is the first 100 sprites of a scene of 600.
struct Scene {
  std::unique_ptr<MemoryImage> background;
  std::vector<std::unique_ptr<MemoryImage>> pictures;
  std::vector<Sprite> sprites;

  explicit Scene(int count) {
    background = std::make_unique<MemoryImage>(nullptr);
    std::vector<uint32_t> pixels(static_cast<size_t>(kD3dWidth) * kD3dHeight);
    // Multiplying the index scatters the colours while the top byte stays 0xFF, which keeps the
    // background opaque. Pixel 1 is 2654435761 = 0x9E3779B1, shifted to 0x9E3779 and stored as
    // 0xFF9E3779.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000 | static_cast<uint32_t>((i * 2654435761u) >> 8 & 0xFFFFFF);
    background->SetBits(pixels.data(), kD3dWidth, kD3dHeight, true);
    for (int i = 0; i < kPictures; ++i) pictures.push_back(MakePicture(i, kSpriteSize));
    uint32_t state = 12345;
    auto next = [&state] {
      // The unsigned arithmetic wraps at 32 bits, and the result lies in 0 to 32767. From the
      // fixed seed the first call returns 7584, so the first sprite's x is 7584 % 960 = 864.
      state = state * 214013 + 2531011;
      return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (int i = 0; i < count; ++i) {
      Sprite s{};
      s.picture = i % kPictures;
      // The bounds keep an unturned sprite wholly inside the frame: x ends at 959 and y at 703.
      // Each call advances the sequence, so reordering the calls changes the whole scene.
      s.x = next() % (kD3dWidth - kSpriteSize);
      s.y = next() % (kD3dHeight - kSpriteSize);
      s.mode = i % 4 == 3 ? 1 : 0;
      // i % 16 == 5 implies i % 8 == 5 and i % 4 == 1, so turned sprites all use picture 5 and are
      // never additive. Of 100 sprites six are chosen (5, 21, 37, 53, 69, 85), with angles from
      // 0.00 to 6.27.
      s.angle = i % 16 == 5 ? (next() % 628) / 100.0 : 0.0;
      sprites.push_back(s);
    }
  }
};

const Rect kWhole(0, 0, kD3dWidth, kD3dHeight);
const Rect kSprite(0, 0, kSpriteSize, kSpriteSize);

intptr_t Quiet(platform::WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return platform::default_window_proc(window, message, wparam, lparam);
}

// One device on one hidden window for the whole run.
struct Device {
  platform::WindowId window = platform::kNoWindowId;
  std::unique_ptr<Gleam::D3DInterface> d3d;
  // Stays false when video, the window or the device fails. In the first two cases d3d is still
  // null, so callers test this before using it.
  bool ready = false;

  // The variables are set ahead of the first platform call, and the final 0 lets a value already
  // in the environment win.
  Device() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // The 3D path is measured even on Mesa's software GL, which the program itself declines.
    ::setenv("VAROK_FORCE_GL", "1", 0);
    if (!platform::video_available()) return;
    platform::register_window_class("D3DBench", false, &Quiet);
    platform::WindowDesc desc;
    desc.class_name = "D3DBench";
    desc.client_width = kD3dWidth;
    desc.client_height = kD3dHeight;
    window = platform::open_window(desc);
    if (window == platform::kNoWindowId) return;
    d3d = std::make_unique<Gleam::D3DInterface>();
    // CreateDevice takes no arguments, so the window and the size are set on the object first.
    d3d->window = window;
    d3d->width = kD3dWidth;
    d3d->height = kD3dHeight;
    ready = d3d->CreateDevice();
  }
};

// The static is built on the first call, so a run of the software benchmarks alone opens no
// window. A failed set-up is not tried again: later callers get the same unready device.
Device& TheDevice() {
  static Device device;
  return device;
}

// The opaque background goes first and covers what the previous frame left, so nothing is cleared.
// The sprites blend over it in list order, which must match DrawInSoftware for a fair comparison.
void DrawOnDevice(Gleam::D3DInterface& d3d, Scene& scene) {
  d3d.DrawImage(scene.background.get(), 0, 0, kWhole, Color::White, 0, false);
  for (const Sprite& s : scene.sprites) {
    MemoryImage* picture = scene.pictures[static_cast<size_t>(s.picture)].get();
    if (s.angle != 0.0)
      d3d.DrawImageRotated(picture, static_cast<float>(s.x), static_cast<float>(s.y), &kWhole, Color::White, s.mode,
                           s.angle, kSpriteSize / 2.0f, kSpriteSize / 2.0f, kSprite);
    else
      d3d.DrawImage(picture, static_cast<float>(s.x), static_cast<float>(s.y), kSprite, Color::White, s.mode, false);
  }
}

void DrawInSoftware(MemoryImage& frame, Scene& scene) {
  frame.DrawImage(scene.background.get(), 0, 0, kWhole, Color::White, 0);
  for (const Sprite& s : scene.sprites) {
    MemoryImage* picture = scene.pictures[static_cast<size_t>(s.picture)].get();
    // The source rectangle comes before the clip here, the reverse of the device call. Both are
    // plain Rects, so swapping them would still compile.
    if (s.angle != 0.0)
      frame.DrawImageRotated(picture, static_cast<float>(s.x), static_cast<float>(s.y), kSprite, kWhole, Color::White,
                             s.mode, s.angle, kSpriteSize / 2.0f, kSpriteSize / 2.0f);
    else
      frame.DrawImage(picture, s.x, s.y, kSprite, Color::White, s.mode);
  }
}

void BM_DeviceFrame(benchmark::State& state) {
  Device& device = TheDevice();
  if (!device.ready) {
    state.SkipWithError("no 3D device");
    return;
  }
  Scene scene(static_cast<int>(state.range(0)));
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  // The first frame uploads the textures; frames after it only draw.
  DrawOnDevice(*device.d3d, scene);
  device.d3d->EndFrameAndPresent();
  for (auto _ : state) {
    DrawOnDevice(*device.d3d, scene);
    device.d3d->EndFrameAndPresent();
    device.d3d->ReadFrame(pixels, w, h);
    benchmark::DoNotOptimize(pixels.data());
  }
  // Items are sprites, with the background left out: 50 iterations at 300 sprites count as 15,000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wall-clock time is used because work done by the driver or the GPU would not show in this
// thread's CPU time.
BENCHMARK(BM_DeviceFrame)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Nothing is drawn between the reads, so this gives the share of BM_DeviceFrame's time that
// belongs to the copy.
void BM_DeviceReadBack(benchmark::State& state) {
  Device& device = TheDevice();
  if (!device.ready) {
    state.SkipWithError("no 3D device");
    return;
  }
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  for (auto _ : state) {
    device.d3d->ReadFrame(pixels, w, h);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_DeviceReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoftwareFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  MemoryImage frame(nullptr);
  frame.CreateBlank(kD3dWidth, kD3dHeight);
  frame.ForceAlphaFlags(false, false);
  // One frame serves all iterations, since the background overwrites the previous result.
  for (auto _ : state) {
    DrawInSoftware(frame, scene);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SoftwareFrame)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene with its turned sprites drawn through a matrix with bilinear texels: on the
// device as textured quads, in software through the triangle rasteriser.
Gleam::Matrix3 TurnOf(const Sprite& s) {
  // Only the turn goes into the matrix; callers pass the position separately, as the sprite's
  // centre.
  Gleam::Matrix3 turn;
  turn.Rotate(static_cast<float>(s.angle));
  return turn;
}

// Unturned sprites take the same call as in BM_DeviceFrame, so the two differ only in the turned
// ones: 38 of 600.
void BM_DeviceFrameMatrix(benchmark::State& state) {
  Device& device = TheDevice();
  if (!device.ready) {
    state.SkipWithError("no 3D device");
    return;
  }
  Scene scene(static_cast<int>(state.range(0)));
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  auto draw = [&] {
    device.d3d->DrawImage(scene.background.get(), 0, 0, kWhole, Color::White, 0, false);
    for (const Sprite& s : scene.sprites) {
      MemoryImage* picture = scene.pictures[static_cast<size_t>(s.picture)].get();
      // The transformed call is given the centre, not the corner: a sprite at x = 864 is passed as
      // 896.
      if (s.angle != 0.0)
        device.d3d->DrawImageTransformed(picture, &kWhole, Color::White, s.mode, kSprite, TurnOf(s), true,
                                         static_cast<float>(s.x + kSpriteSize / 2),
                                         static_cast<float>(s.y + kSpriteSize / 2), true);
      else
        device.d3d->DrawImage(picture, static_cast<float>(s.x), static_cast<float>(s.y), kSprite, Color::White, s.mode,
                              false);
    }
  };
  // As in BM_DeviceFrame, one untimed frame keeps the texture uploads out of the measurement.
  draw();
  device.d3d->EndFrameAndPresent();
  for (auto _ : state) {
    draw();
    device.d3d->EndFrameAndPresent();
    device.d3d->ReadFrame(pixels, w, h);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DeviceFrameMatrix)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoftwareFrameMatrix(benchmark::State& state) {
  // Runs before the first transformed draw and outside the timed loop. The library may call this
  // function several times while it settles the iteration count, so this line and the scene set-up
  // can repeat.
  Gleam::InstallSoftwareTriangles();
  Scene scene(static_cast<int>(state.range(0)));
  MemoryImage frame(nullptr);
  frame.CreateBlank(kD3dWidth, kD3dHeight);
  frame.ForceAlphaFlags(false, false);
  for (auto _ : state) {
    frame.DrawImage(scene.background.get(), 0, 0, kWhole, Color::White, 0);
    for (const Sprite& s : scene.sprites) {
      MemoryImage* picture = scene.pictures[static_cast<size_t>(s.picture)].get();
      if (s.angle != 0.0)
        frame.DrawImageTransformed(picture, static_cast<float>(s.x + kSpriteSize / 2),
                                   static_cast<float>(s.y + kSpriteSize / 2), TurnOf(s), kWhole, Color::White, s.mode,
                                   kSprite, true);
      else
        frame.DrawImage(picture, s.x, s.y, kSprite, Color::White, s.mode);
    }
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SoftwareFrameMatrix)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
