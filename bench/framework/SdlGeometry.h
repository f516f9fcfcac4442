#pragma once
// The same triangles through SDL's software renderer, the reference our triangle drawing is
// measured against: a recorder keeps what a draw hands its destination, and a timed loop renders
// the recorded vertices with SDL_RenderGeometry.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"

namespace bench_support {

// Keeps the triangles a draw hands to its destination.
class RecordingImage : public Gleam::MemoryImage {
 public:
  RecordingImage(int w, int h) : Gleam::MemoryImage(nullptr) { CreateBlank(w, h); }
  void DrawTexturedTriangles(Gleam::Image* /*source*/, const Gleam::TriangleVertex (*triangles)[3], int count,
                             const Gleam::Rect& /*clip*/, const Gleam::Color& /*colour*/, int /*drawMode*/,
                             float /*translateX*/, float /*translateY*/, bool /*linearBlend*/) override {
    for (int i = 0; i < count; ++i) vertices.insert(vertices.end(), triangles[i], triangles[i] + 3);
  }
  std::vector<Gleam::TriangleVertex> vertices;
};

// Renders `recorded` (vertex colour 0 taken as white) from the ARGB texture into a width x
// height target in every iteration, after `each` (which may be empty).
inline void RenderGeometryLoop(benchmark::State& state, int width, int height, uint32_t* texture_bits,
                               int texture_width, int texture_height, SDL_BlendMode blend,
                               const std::vector<Gleam::TriangleVertex>& recorded,
                               const std::function<void()>& each = {}) {
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    SDL_FreeSurface(target);
    return;
  }
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(texture_bits, texture_width, texture_height, 32,
                                                            texture_width * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_FreeSurface(picture);
  SDL_SetTextureBlendMode(texture, blend);
  std::vector<SDL_Vertex> vertices;
  for (const Gleam::TriangleVertex& v : recorded) {
    const uint32_t c = v.color == 0 ? 0xFFFFFFFFu : v.color;
    vertices.push_back({{v.x, v.y},
                        {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c),
                         static_cast<Uint8>(c >> 24)},
                        {v.u, v.v}});
  }
  for (auto _ : state) {
    if (each) each();
    SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

}  // namespace bench_support
