// A frame of 2,000 sprites in 20 runs of one texture (100 each), drawn by the quad batch in
// software into a 1024 x 768 picture, beside SDL's software renderer drawing the very same
// triangles with one SDL_RenderGeometry call per run. Items are quads; the goal is at least
// SDL's rate.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/QuadBatch.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"

namespace {

using varok::game::gui::QuadBatch;
using varok::game::gui::QuadItem;

// Times one scene two ways: the batch drawn through Graphics into a memory picture, and the
// triangles of that batch replayed through SDL's software renderer. Sprites and items are
// generated from fixed numbers, so both benchmarks start from the same input. For SDL, the batch
// is first drawn once into an image that records its triangle calls, and each call becomes a
// textured run with converted vertices before timing starts. Both count the same number of quads
// per pass, so their item rates compare directly.
constexpr int kQuadWidth = 1024;
constexpr int kQuadHeight = 768;
constexpr int kTextures = 20;
constexpr int kPerTexture = 100;
constexpr int kQuadSprite = 32;

// Round sprites with soft edges, a different tint per texture.
std::vector<std::unique_ptr<Gleam::MemoryImage>> Sprites() {
  std::vector<std::unique_ptr<Gleam::MemoryImage>> sprites;
  for (int t = 0; t < kTextures; ++t) {
    std::vector<uint32_t> pixels(kQuadSprite * kQuadSprite);
    for (int y = 0; y < kQuadSprite; ++y) {
      for (int x = 0; x < kQuadSprite; ++x) {
        // Distance from the middle of the 32 x 32 grid, scaled so that 1 is a radius of 16 pixels;
        // the corner pixels come out near 1.37 and are fully transparent.
        const double r = std::hypot(x - 15.5, y - 15.5) / 16;
        // Opaque up to 0.6, then a linear fade that starts at 255 and reaches 0 at 1; for example
        // r = 0.8 gives 127.
        const uint32_t alpha = r >= 1 ? 0 : r < 0.6 ? 255 : static_cast<uint32_t>(255 * (1 - r) / 0.4);
        // The largest values are 19 * 12 = 228 and 31 * 8 = 248, so each channel fits its byte and
        // needs no mask.
        pixels[static_cast<size_t>(y * kQuadSprite + x)] = alpha << 24 | static_cast<uint32_t>(t * 12) << 16 |
                                                           static_cast<uint32_t>(x * 8) << 8 |
                                                           static_cast<uint32_t>(y * 8);
      }
    }
    auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), kQuadSprite, kQuadSprite, true);
    sprites.push_back(std::move(image));
  }
  return sprites;
}

// Spread over the frame, every third turned, every fifth scaled, every seventh translucent.
void Fill(QuadBatch& batch, const std::vector<std::unique_ptr<Gleam::MemoryImage>>& sprites) {
  batch.reserve(kTextures * kPerTexture);
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF) % range;
  };
  for (int t = 0; t < kTextures; ++t) {
    for (int i = 0; i < kPerTexture; ++i) {
      QuadItem item;
      // Only the bare pointer is handed over; the vector keeps ownership and must live as long as
      // the batch is drawn.
      item.image = sprites[static_cast<size_t>(t)].get();
      item.right = kQuadSprite;
      item.bottom = kQuadSprite;
      // x runs from 8 to 983 and y from 8 to 727, leaving at least 41 pixels to the right and
      // below. The braces evaluate x before y, so the layout does not depend on the compiler.
      item.position = {static_cast<float>(next(kQuadWidth - 48) + 8), static_cast<float>(next(kQuadHeight - 48) + 8)};
      // Numbers the items across all textures, so the variations overlap: item 15 is both turned
      // and scaled, and item 105 is turned, scaled and translucent.
      const int k = t * kPerTexture + i;
      if (k % 3 == 0) {
        // From 0 to 6.27, just under a full turn in radians, about the middle of the sprite. The
        // extra draw from the generator shifts the positions of all later items.
        item.angle = static_cast<float>(next(628)) / 100;
        item.rotation_centre = {16, 16};
      }
      if (k % 5 == 0) item.scale = 1.25f;
      if (k % 7 == 0) item.alpha = 160;
      batch.add(item);
    }
  }
}

// Keeps the triangles a draw hands to its destination.
class RecordingImage : public Gleam::MemoryImage {
 public:
  struct Call {
    Gleam::Image* texture;
    std::vector<Gleam::TriangleVertex> vertices;
  };
  RecordingImage() : Gleam::MemoryImage(nullptr) { CreateBlank(kQuadWidth, kQuadHeight); }
  // Rasterises nothing. The vertices are copied, three in a row per triangle, which is the flat
  // layout SDL_RenderGeometry takes without an index list.
  void DrawTexturedTriangles(Gleam::Image* source, const Gleam::TriangleVertex (*triangles)[3], int count,
                             const Gleam::Rect& /*clip*/, const Gleam::Color& /*colour*/, int /*drawMode*/,
                             float /*translateX*/, float /*translateY*/, bool /*linearBlend*/) override {
    Call call{source, {}};
    for (int i = 0; i < count; ++i) call.vertices.insert(call.vertices.end(), triangles[i], triangles[i] + 3);
    calls.push_back(std::move(call));
  }
  std::vector<Call> calls;
};

void BM_QuadBatch_Software(benchmark::State& state) {
  const auto sprites = Sprites();
  QuadBatch batch;
  Fill(batch, sprites);
  Gleam::MemoryImage frame(nullptr);
  frame.CreateBlank(kQuadWidth, kQuadHeight);
  Gleam::InstallSoftwareTriangles();
  Gleam::Graphics g(&frame);
  g.SetColor(Gleam::Color::White);
  // Neither this loop nor SDL's clears its target between passes, so only the drawing of the
  // sprites is timed.
  for (auto _ : state) {
    batch.draw(g);
    benchmark::DoNotOptimize(frame.GetBits());
  }
  state.SetItemsProcessed(state.iterations() * kTextures * kPerTexture);
}
BENCHMARK(BM_QuadBatch_Software)->Unit(benchmark::kMillisecond);

void BM_QuadSDL_RenderGeometry_SameTriangles(benchmark::State& state) {
  const auto sprites = Sprites();
  QuadBatch batch;
  Fill(batch, sprites);
  RecordingImage recorder;
  Gleam::Graphics recording(&recorder);
  batch.draw(recording);

  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kQuadWidth, kQuadHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  std::vector<SDL_Texture*> textures;
  struct Run {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
  };
  std::vector<Run> runs;
  for (const RecordingImage::Call& call : recorder.calls) {
    // The cast relies on Fill giving the items nothing but MemoryImage sprites.
    auto* sprite = static_cast<Gleam::MemoryImage*>(call.texture);
    // This surface borrows the sprite's pixels, with a pitch of 32 * 4 = 128 bytes. The texture
    // gets its own copy, so the surface can be freed at once.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(sprite->GetBits(), kQuadSprite, kQuadSprite, 32,
                                                              kQuadSprite * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    textures.push_back(texture);
    Run run{texture, {}};
    for (const Gleam::TriangleVertex& v : call.vertices) {
      // A vertex colour of 0 is taken as no tint. SDL multiplies the texture by the vertex colour,
      // so passing 0 on would make the triangle invisible, while opaque white leaves the texture
      // as it is.
      const uint32_t c = v.color == 0 ? 0xFFFFFFFFu : v.color;
      run.vertices.push_back({{v.x, v.y},
                              {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c),
                               static_cast<Uint8>(c >> 24)},
                              {v.u, v.v}});
    }
    runs.push_back(std::move(run));
  }
  for (auto _ : state) {
    for (const Run& run : runs) {
      SDL_RenderGeometry(renderer, run.texture, run.vertices.data(), static_cast<int>(run.vertices.size()), nullptr,
                         0);
    }
    // SDL may queue geometry; the flush makes the rasterising happen inside the timed pass.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.SetItemsProcessed(state.iterations() * kTextures * kPerTexture);
  // Textures go before the renderer that owns them, and the renderer before the surface it draws
  // into.
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_QuadSDL_RenderGeometry_SameTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
