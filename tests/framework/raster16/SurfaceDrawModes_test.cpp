// Without 3D every drawing operation of the game reaches a surface image in every draw mode. Each
// operation is drawn on a surface and on a memory image of the same picture: where the memory
// image has the mode, both give the same picture within the surface's rounding; where only the
// surface has it (additive fills and stretches, multiply blits), the surface draws over the
// same pixels; where neither has it, neither draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceDisplay.h"

using Gleam::Color;
using Gleam::Rect;
using surface_testing::Layout;
using surface_testing::SurfaceDisplay;

namespace {

constexpr int kW = 40;
constexpr int kH = 30;

// What a mode does on the surface, beside the memory image.
enum class Kind {
  AsMemory,  // the same picture
  OwnRule,   // the memory image lacks the mode (or adds by a rule of its own); the surface's rule has its own tests
  Nothing,   // neither draws
};
constexpr Kind M = Kind::AsMemory;
constexpr Kind S = Kind::OwnRule;
constexpr Kind N = Kind::Nothing;

struct Operation {
  const char* name;
  Kind modes[3];
  std::function<void(Gleam::MemoryImage& target, Gleam::MemoryImage& sprite, int mode)> draw;
};

const Gleam::TriangleVertex kTriangles[2][3] = {
    {{2.0f, 3.0f, 0.0f, 0.0f, 0}, {30.0f, 5.0f, 1.0f, 0.0f, 0}, {6.0f, 26.0f, 0.0f, 1.0f, 0}},
    {{36.0f, 28.0f, 1.0f, 1.0f, 0}, {12.0f, 27.0f, 0.0f, 1.0f, 0}, {35.0f, 6.0f, 1.0f, 0.0f, 0}}};

Gleam::Matrix3 Turn() {
  Gleam::Matrix3 m;
  m.Scale(1.4f, 1.2f);
  m.Rotate(0.35f);
  return m;
}

const Color kTint(230, 160, 90, 200);
const Rect kAll(0, 0, kW, kH);

std::vector<Operation> Operations() {
  return {
      {"FillRect", {M, S, M}, [](auto& t, auto&, int m) { t.FillRect(Rect(3, 4, 20, 11), kTint, m); }},
      {"DrawLine", {M, M, N}, [](auto& t, auto&, int m) { t.DrawLine(2.0, 3.0, 33.0, 21.0, kTint, m); }},
      {"FillSpansWithCoverage",
       {M, M, M},
       [](auto& t, auto&, int m) {
         std::vector<uint8_t> cover(kW * kH);
         for (size_t i = 0; i < cover.size(); ++i) cover[i] = static_cast<uint8_t>(i * 37);
         const Gleam::SpanRect spans[3] = {{2, 3, 20}, {3, 1, 30}, {9, 10, 5}};
         t.FillSpansWithCoverage(spans, 3, kTint, m, cover.data(), 0, 0, kW, 0);
       }},
      {"DrawImage",
       {M, M, S},
       [](auto& t, auto& s, int m) { t.DrawImage(&s, 5, 6, Rect(0, 0, 16, 12), Color::White, m); }},
      {"DrawImageTinted",
       {M, M, S},
       [](auto& t, auto& s, int m) { t.DrawImage(&s, 5, 6, Rect(0, 0, 16, 12), kTint, m); }},
      {"DrawImageMirrored",
       {M, M, S},
       [](auto& t, auto& s, int m) { t.DrawImageMirrored(&s, 7, 2, Rect(0, 0, 16, 12), Color::White, m); }},
      {"DrawImageSubpixel",
       {M, M, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageSubpixel(&s, 5.5f, 6.25f, Rect(0, 0, 16, 12), kAll, Color::White, m);
       }},
      {"DrawImageRotated",
       {M, M, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageRotated(&s, 10.0f, 8.0f, Rect(0, 0, 16, 12), kAll, Color::White, m, 0.6, 8.0f, 6.0f);
       }},
      {"DrawImageRotatedTinted",
       {M, M, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageRotated(&s, 10.0f, 8.0f, Rect(0, 0, 16, 12), kAll, kTint, m, -2.2, 8.0f, 6.0f);
       }},
      {"DrawImageStretchedFast",
       {M, S, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageStretched(&s, Rect(2, 1, 33, 25), Rect(0, 0, 16, 12), kAll, Color::White, m, true);
       }},
      {"DrawImageStretchedFiltered",
       {M, S, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageStretched(&s, Rect(2, 1, 33, 25), Rect(0, 0, 16, 12), kAll, Color::White, m, false);
       }},
      {"DrawImageStretchedMirrored",
       {M, S, M},
       [](auto& t, auto& s, int m) {
         t.DrawImageStretchedMirrored(&s, Rect(2, 1, 33, 25), Rect(0, 0, 16, 12), kAll, Color::White, m, true);
       }},
      {"DrawImageTransformed",
       {M, S, N},
       [](auto& t, auto& s, int m) {
         t.DrawImageTransformed(&s, 20.0f, 15.0f, Turn(), kAll, Color::White, m, Rect(0, 0, 16, 12), true);
       }},
      {"DrawTexturedTriangles",
       {M, M, N},
       [](auto& t, auto& s, int m) { t.DrawTexturedTriangles(&s, kTriangles, 2, kAll, kTint, m, 0.5f, 0.0f, false); }},
  };
}

std::vector<uint32_t> Sprite() {
  std::vector<uint32_t> out(16 * 12);
  uint32_t seed = 34;
  for (uint32_t& p : out) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t kind = seed >> 30;
    p = (kind == 0 ? 0u : kind == 1 ? 0x90u : 255u) << 24 | (seed & 0xFFFFFF);
  }
  return out;
}

class DrawModes : public ::testing::TestWithParam<std::tuple<Layout, int>> {};

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Layout, int>>& param) {
  return std::string(std::get<0>(param.param).name) + "Mode" + std::to_string(std::get<1>(param.param));
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(LayoutsAndModes, DrawModes,
                         ::testing::Combine(::testing::Values(surface_testing::k565, surface_testing::k888),
                                            ::testing::Values(0, 1, 2)),
                         CaseName);

TEST_P(DrawModes, EveryOperationDrawsOnTheSurfaceAsOnAMemoryImage) {
  const auto [layout, mode] = GetParam();
  const Gleam::TriangleRasteriserEntry previous = Gleam::GetTriangleRasteriser();
  Gleam::InstallSoftwareTriangles();
  SurfaceDisplay display(layout);
  ASSERT_TRUE(display.ok);
  // A ground that the layout holds exactly, so both start from the same picture.
  std::vector<uint32_t> ground(kW * kH);
  for (size_t i = 0; i < ground.size(); ++i) {
    const uint32_t v = static_cast<uint32_t>(i * 0x0713B5u + 0x204060u) & 0xFFFFFF;
    ground[i] =
        0xFF000000u | display.Rgb(layout.Is16() ? (((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F)) : v);
  }
  const std::vector<uint32_t> spritePixels = Sprite();
  for (const Operation& operation : Operations()) {
    SCOPED_TRACE(operation.name);
    auto surface = display.Picture(ground, kW);
    ASSERT_TRUE(surface->BuildSurface());
    Gleam::MemoryImage memory(nullptr);
    memory.SetBits(ground.data(), kW, kH, true);
    memory.ForceAlphaFlags(false, false);
    Gleam::MemoryImage sprite(nullptr);
    sprite.SetBits(spritePixels.data(), 16, 12, true);
    operation.draw(*surface, sprite, mode);
    operation.draw(memory, sprite, mode);
    // A mode without a loop of its own draws on the pixels; the surface is then built again.
    ASSERT_TRUE(surface->BuildSurface());
    const uint32_t* expected = memory.GetBits();
    int worst = 0;
    int changed = 0;
    int surfaceChanged = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t ours = display.Rgb(SurfaceDisplay::Pixel(*surface, x, y));
        const uint32_t reference = expected[y * kW + x];
        changed += (reference & 0xFFFFFF) != (ground[static_cast<size_t>(y * kW + x)] & 0xFFFFFF);
        surfaceChanged += ours != (ground[static_cast<size_t>(y * kW + x)] & 0xFFFFFF);
        for (int shift : {16, 8, 0}) {
          const int step = layout.Is16() ? (shift == 8 ? 4 : 8) : 1;
          const int a = static_cast<int>((ours >> shift) & 0xFF) / step;
          const int b = static_cast<int>((reference >> shift) & 0xFF) / step;
          worst = std::max(worst, std::abs(a - b));
        }
      }
    switch (operation.modes[mode]) {
      case Kind::AsMemory:
        // 16-bit surfaces weigh the destination in 32nds in several loops: up to three steps.
        // 32-bit ones may keep up to 5/256 of the destination under opaque texels.
        EXPECT_LE(worst, layout.Is16() ? 3 : 6)
            << changed << " pixels changed in memory, " << surfaceChanged << " on the surface";
        EXPECT_GT(changed, 0);
        break;
      case Kind::OwnRule:
        EXPECT_GE(surfaceChanged, changed * 9 / 10);
        EXPECT_GT(surfaceChanged, 20);
        break;
      case Kind::Nothing:
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(surfaceChanged, 0);
        break;
    }
  }
  Gleam::SetTriangleRasteriser(previous);
}
