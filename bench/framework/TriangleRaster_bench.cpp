// Software triangles covering a 1024 x 768 frame, in pixels per second, beside SDL's software
// renderer drawing the same triangles with SDL_RenderGeometry and pixman's bilinear affine
// composite of a texture over the whole frame. The goal is twice SDL's rate.
//
// The frame is covered by a grid of 32 x 32 quads (two triangles each) textured from a 256 x 256
// picture, as a rotated or matrix-drawn sprite sheet would be; the items counted are pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/raster/TriangleRecords.h"
#include "framework/raster16/SpanWalkers16.h"

namespace {

// The cell size divides both frame sides and the texture side: 1024 / 32 by 768 / 32 gives 32 x 24
// = 768 quads. A cell that did not divide them would push the last quads past the frame edge or
// the texture coordinates past 1.
constexpr int kRasterWidth = 1024;
constexpr int kRasterHeight = 768;
constexpr int kCell = 32;
constexpr int kTexture = 256;
constexpr int64_t kRasterPixels = int64_t{kRasterWidth} * kRasterHeight;

std::vector<uint32_t> Texels(bool translucent) {
  std::vector<uint32_t> texels(kTexture * kTexture);
  for (int y = 0; y < kTexture; ++y) {
    for (int x = 0; x < kTexture; ++x) {
      // Translucent alpha runs from 16 to 16 + 223 = 239, so no texel is fully transparent or
      // fully opaque.
      const uint32_t alpha = translucent ? 16 + static_cast<uint32_t>((x + y) % 224) : 255;
      // Each of x, y and x ^ y fits in one byte only because the texture side is 256; a larger
      // side would spill into the next channel.
      texels[static_cast<size_t>(y * kTexture + x)] =
          alpha << 24 | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x ^ y);
    }
  }
  return texels;
}

struct Grid {
  // Each cell's quad as a 4-vertex strip.
  std::vector<Gleam::TriangleVertex> vertices;
};

// Lays out the quads row by row, four consecutive vertices each; both RunOurs and RunSdl step
// through the result in fours.
Grid MakeGrid(uint32_t colour) {
  Grid grid;
  for (int y = 0; y < kRasterHeight; y += kCell) {
    for (int x = 0; x < kRasterWidth; x += kCell) {
      // The modulo comes before the division, so the picture repeats every 8 cells while
      // coordinates stay within 0 to 1. At x = 480, 480 % 256 = 224 gives u0 = 0.875 and u1 = 1.0.
      const float u0 = static_cast<float>(x % kTexture) / kTexture;
      const float v0 = static_cast<float>(y % kTexture) / kTexture;
      const float u1 = u0 + static_cast<float>(kCell) / kTexture;
      const float v1 = v0 + static_cast<float>(kCell) / kTexture;
      const auto fx = static_cast<float>(x);
      const auto fy = static_cast<float>(y);
      // The order is top left, top right, bottom left, bottom right, which a strip needs to form
      // two triangles sharing the top-right to bottom-left diagonal. Each XOR inverts one colour
      // channel at its corner and leaves alpha alone: 0xFFC0C0C0 becomes 0xFF3FC0C0 at the top
      // right.
      grid.vertices.push_back({fx, fy, u0, v0, colour});
      grid.vertices.push_back({fx + kCell, fy, u1, v0, colour ^ 0x00FF0000u});
      grid.vertices.push_back({fx, fy + kCell, u0, v1, colour ^ 0x0000FF00u});
      grid.vertices.push_back({fx + kCell, fy + kCell, u1, v1, colour ^ 0x000000FFu});
    }
  }
  return grid;
}

// A vertexColour of 0 means no vertex colours. The flag has to come from this argument, since
// MakeGrid's XOR leaves non-zero colours at three corners even then.
void RunOurs(benchmark::State& state, bool textured, bool translucent, bool linear, uint32_t vertexColour,
             int format) {
  // Both tables are filled before the first raster call and outside the timed loop, whichever
  // format is drawn.
  Gleam::FillTriangleRasteriserTable();
  Gleam::FillTriangleRasteriserTable16();
  const bool sixteen = format == Gleam::kRasterFormat565 || format == Gleam::kRasterFormat555;
  Gleam::MemoryImage texture;
  texture.CreateBlank(kTexture, kTexture);
  const std::vector<uint32_t> texels = Texels(translucent);
  std::copy(texels.begin(), texels.end(), texture.GetBits());
  // Follows the copy because the texels were written straight through the bits pointer.
  texture.MarkBitsChanged();
  // Sized for 4 bytes a pixel; the 16-bit formats use a 2048-byte pitch and so only the first
  // half. It is not refilled between iterations, so later passes draw over earlier output.
  std::vector<uint32_t> frame(static_cast<size_t>(kRasterPixels), 0xFF203040u);
  const Grid grid = MakeGrid(vertexColour);
  const Gleam::Rect clip(0, 0, kRasterWidth, kRasterHeight);
  for (auto _ : state) {
    for (size_t i = 0; i < grid.vertices.size(); i += 4) {
      Gleam::RasteriseTriangleStrip(&grid.vertices[i], 4, textured ? &texture : nullptr, Gleam::Color::White, 0, clip,
                                    frame.data(), sixteen ? kRasterWidth * 2 : kRasterWidth * 4, format, linear,
                                    vertexColour != 0);
    }
    benchmark::DoNotOptimize(frame.data());
  }
  // Read after the loop, when the iteration count is final. One iteration counts 1024 x 768 =
  // 786432 pixels, each once.
  state.SetItemsProcessed(state.iterations() * kRasterPixels);
}

void BM_Ours_Textured(benchmark::State& s) { RunOurs(s, true, false, false, 0, Gleam::kRasterFormat888); }
void BM_Ours_TexturedLinear(benchmark::State& s) { RunOurs(s, true, false, true, 0, Gleam::kRasterFormat888); }
void BM_Ours_TexturedAlpha8888(benchmark::State& s) { RunOurs(s, true, true, false, 0, Gleam::kRasterFormat8888); }
void BM_Ours_TexturedVertexColour(benchmark::State& s) {
  RunOurs(s, true, false, false, 0xFFC0C0C0u, Gleam::kRasterFormat888);
}
void BM_Ours_VertexColour(benchmark::State& s) { RunOurs(s, false, false, false, 0xFF8080FFu, Gleam::kRasterFormat888); }
// Alpha is 0x80 at all four corners. Blue falls from 255 to 0 at the bottom right, while red and
// green change only from 128 to 127 at their corners.
void BM_Ours_VertexColourBlend(benchmark::State& s) {
  RunOurs(s, false, false, false, 0x808080FFu, Gleam::kRasterFormat888);
}
// The 16-bit families beside them.
void BM_Ours565_Textured(benchmark::State& s) { RunOurs(s, true, false, false, 0, Gleam::kRasterFormat565); }
void BM_Ours565_TexturedLinear(benchmark::State& s) { RunOurs(s, true, false, true, 0, Gleam::kRasterFormat565); }
void BM_Ours565_TexturedAlpha(benchmark::State& s) { RunOurs(s, true, true, false, 0, Gleam::kRasterFormat565); }
void BM_Ours555_TexturedVertexColour(benchmark::State& s) {
  RunOurs(s, true, false, false, 0xFFC0C0C0u, Gleam::kRasterFormat555);
}
void BM_Ours565_VertexColourBlend(benchmark::State& s) {
  RunOurs(s, false, false, false, 0x808080FFu, Gleam::kRasterFormat565);
}
BENCHMARK(BM_Ours565_Textured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours565_TexturedLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours565_TexturedAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours555_TexturedVertexColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours565_VertexColourBlend)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Textured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_TexturedLinear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_TexturedAlpha8888)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_TexturedVertexColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_VertexColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_VertexColourBlend)->Unit(benchmark::kMillisecond);

// SDL's software renderer drawing the same grid into a surface.
void RunSdl(benchmark::State& state, bool textured, uint32_t colour) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kRasterWidth, kRasterHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<uint32_t> texels = Texels(false);
  // The surface borrows the texel memory instead of copying it, so the vector must outlive it.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kTexture, kTexture, 32, kTexture * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  // SDL takes the blend mode from the texture for textured geometry and from the renderer
  // otherwise, so both are set to plain overwriting.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  const Grid grid = MakeGrid(colour);
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (size_t i = 0; i < grid.vertices.size(); i += 4) {
    const int base = static_cast<int>(vertices.size());
    for (size_t k = 0; k < 4; ++k) {
      const Gleam::TriangleVertex& v = grid.vertices[i + k];
      const Gleam::Color c(v.color);
      vertices.push_back({{v.x, v.y},
                          {static_cast<Uint8>(c.red), static_cast<Uint8>(c.green), static_cast<Uint8>(c.blue),
                           static_cast<Uint8>(c.alpha)},
                          {v.u, v.v}});
    }
    // The two index triples split the quad along the same 1-2 diagonal as the strip in RunOurs.
    for (int k : {0, 1, 2, 1, 3, 2}) indices.push_back(base + k);
  }
  for (auto _ : state) {
    SDL_RenderGeometry(renderer, textured ? texture : nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
    // SDL may queue geometry; flushing makes the drawing itself fall inside the timed loop.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.SetItemsProcessed(state.iterations() * kRasterPixels);
  // The texture goes before the renderer that owns it, and the target surface after the renderer
  // that draws into it.
  SDL_DestroyTexture(texture);
  SDL_FreeSurface(picture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

void BM_SDL_RenderGeometry_Textured(benchmark::State& s) { RunSdl(s, true, 0xFFFFFFFFu); }
void BM_SDL_RenderGeometry_VertexColour(benchmark::State& s) { RunSdl(s, false, 0xFF8080FFu); }
BENCHMARK(BM_SDL_RenderGeometry_Textured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDL_RenderGeometry_VertexColour)->Unit(benchmark::kMillisecond);

// pixman: a slightly rotated and scaled 256 x 256 texture, bilinear, repeated over the frame.
void BM_Pixman_BilinearAffine(benchmark::State& state) {
  std::vector<uint32_t> texels = Texels(false);
  std::vector<uint32_t> frame(static_cast<size_t>(kRasterPixels), 0xFF203040u);
  // pixman works directly on both vectors, with strides in bytes; they must stay alive until the
  // images are released.
  pixman_image_t* source =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexture, kTexture, texels.data(), kTexture * 4);
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kRasterWidth, kRasterHeight, frame.data(), kRasterWidth * 4);
  pixman_transform_t transform;
  const double angle = 0.1;
  // pixman's transform maps destination to source. This one is a pure rotation, so each
  // destination pixel moves one texel's length: about 0.995 across and 0.0998 down.
  pixman_transform_init_rotate(&transform, pixman_double_to_fixed(std::cos(angle)),
                               pixman_double_to_fixed(std::sin(angle)));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // The rotated frame reaches far outside the texture: the bottom-left pixel samples near x = -77,
  // which wraps to about 179. Without repeating, such samples would be transparent.
  pixman_image_set_repeat(source, PIXMAN_REPEAT_NORMAL);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kRasterWidth, kRasterHeight);
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(state.iterations() * kRasterPixels);
  pixman_image_unref(source);
  pixman_image_unref(dest);
}
BENCHMARK(BM_Pixman_BilinearAffine)->Unit(benchmark::kMillisecond);

}  // namespace
