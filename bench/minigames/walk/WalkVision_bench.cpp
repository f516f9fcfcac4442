// A guard's field of view cut by the walls of a room of 50 walls, as every frame draws it, beside a
// brute-force cut of the same field (a ray every half degree to the nearest blocking wall, made
// into a fan); the allocations of each are counted (the cut itself makes none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkVision.h"

namespace {

std::atomic<long> g_allocations{0};

void* counted_allocation(std::size_t size, bool nothrow = false) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  if (nothrow) return nullptr;
  throw std::bad_alloc();
}

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see through the replacement and calls
// the inlined pair mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using varok::walk::Vec2;
using varok::walk::WallSegment;

std::vector<WallSegment> Room(int walls) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> x(0, 1024), y(0, 768), length(20, 160), angle(0, 6.2831853f);
  std::vector<WallSegment> room;
  for (int i = 0; i < walls; ++i) {
    const Vec2 p0{x(random), y(random)};
    const float a = angle(random);
    room.push_back({{p0, p0 + Vec2{std::cos(a), std::sin(a)} * length(random)}, i % 5 != 0});
  }
  return room;
}

struct Guard {
  Vec2 at;
  float facing;
};

std::vector<Guard> Guards() {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> x(100, 924), y(100, 668), angle(0, 6.2831853f);
  std::vector<Guard> guards;
  for (int i = 0; i < 64; ++i) guards.push_back({{x(random), y(random)}, angle(random)});
  return guards;
}

void BM_VisionCut(benchmark::State& state) {
  const std::vector<WallSegment> room = Room(static_cast<int>(state.range(0)));
  const std::vector<Guard> guards = Guards();
  size_t i = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    const Guard& g = guards[i++ % guards.size()];
    benchmark::DoNotOptimize(varok::walk::WalkVision::build_triangles(g.at, g.facing, 280, 260, room));
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_VisionCut)->Arg(50)->Unit(benchmark::kMicrosecond);

// Rays every half degree across the field to the nearest blocking wall (or the picture's range),
// joined into a fan of triangles.
void BM_VisionBruteForceRays(benchmark::State& state) {
  const std::vector<WallSegment> room = Room(static_cast<int>(state.range(0)));
  const std::vector<Guard> guards = Guards();
  size_t i = 0;
  const long before = g_allocations.load();
  for (auto _ : state) {
    const Guard& g = guards[i++ % guards.size()];
    const float half = std::asin(140.0f / 260.0f);
    std::vector<Vec2> fan;
    for (float a = -half; a <= half; a += 0.00872665f) {
      const Vec2 d{std::cos(g.facing + a), std::sin(g.facing + a)};
      float nearest = 260;
      for (const WallSegment& wall : room) {
        if (!wall.blocks_sight) continue;
        const Vec2 e = wall.segment.p1 - wall.segment.p0;
        const float denominator = varok::walk::cross(d, e);
        if (std::fabs(denominator) < 1e-9f) continue;
        const Vec2 w = wall.segment.p0 - g.at;
        const float t = varok::walk::cross(w, e) / denominator;
        const float u = varok::walk::cross(w, d) / denominator;
        if (t > 0 && u >= 0 && u <= 1 && t < nearest) nearest = t;
      }
      fan.push_back(g.at + d * nearest);
    }
    benchmark::DoNotOptimize(fan.data());
  }
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_VisionBruteForceRays)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
