// A person's move through a room of 20 or 200 walls, as a frame of the walk makes it (a step of
// 5 pixels toward a random target): through the obstacle grid with one radius, with two radii in
// turn (hero and guards), and beside a brute-force search of every obstacle for the same path.
// The goal is well within a millisecond of the 32 ms step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkObstacles.h"
#include "minigames/walk/WalkPath.h"

namespace {

using varok::walk::Segment2;
using varok::walk::Vec2;
using varok::walk::WalkCollisions;

void FillRoom(WalkCollisions& world, int walls) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(0, 1024), y(0, 768), length(20, 120), angle(0, 6.2831853f);
  for (int i = 0; i < walls; ++i) {
    const Vec2 p0{x(random), y(random)};
    const float a = angle(random);
    const float l = length(random);
    world.add_segment({{p0, p0 + Vec2{std::cos(a), std::sin(a)} * l}, true});
  }
}

struct Moves {
  std::vector<Segment2> paths;
  explicit Moves(int n) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> x(0, 1024), y(0, 768), angle(0, 6.2831853f);
    for (int i = 0; i < n; ++i) {
      const Vec2 from{x(random), y(random)};
      const float a = angle(random);
      paths.push_back({from, from + Vec2{std::cos(a), std::sin(a)} * 5.0f});
    }
  }
};

void BM_MoveOneRadius(benchmark::State& state) {
  WalkCollisions world;
  FillRoom(world, static_cast<int>(state.range(0)));
  const Moves moves(1024);
  size_t i = 0;
  for (auto _ : state) {
    const Segment2& p = moves.paths[i++ % moves.paths.size()];
    benchmark::DoNotOptimize(world.position_dst(28.28f, p.p0, p.p1));
  }
}
BENCHMARK(BM_MoveOneRadius)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The hero and a guard of another size moving in turn: each size keeps its own obstacles.
void BM_MoveTwoRadii(benchmark::State& state) {
  WalkCollisions world;
  FillRoom(world, static_cast<int>(state.range(0)));
  const Moves moves(1024);
  size_t i = 0;
  for (auto _ : state) {
    const Segment2& p = moves.paths[i % moves.paths.size()];
    benchmark::DoNotOptimize(world.position_dst(i % 2 == 0 ? 28.28f : 22.6f, p.p0, p.p1));
    ++i;
  }
}
BENCHMARK(BM_MoveTwoRadii)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The first obstacle on the same paths found by trying every obstacle, without the grid.
void BM_FirstCollisionBruteForce(benchmark::State& state) {
  WalkCollisions world;
  FillRoom(world, static_cast<int>(state.range(0)));
  const Moves moves(1024);
  const float radius = 28.28f;
  const auto& obstacles = world.create_obstacles(radius);
  size_t i = 0;
  for (auto _ : state) {
    const Segment2& p = moves.paths[i++ % moves.paths.size()];
    varok::walk::PathSegment path(p, p);
    bool found = false;
    for (const auto& obstacle : obstacles) {
      if (path.is_empty()) break;
      if (!varok::walk::Box::intersects(path.box(), obstacle->box(radius))) continue;
      found = path.intersect(*obstacle, radius) || found;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FirstCollisionBruteForce)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_FirstCollisionGrid(benchmark::State& state) {
  WalkCollisions world;
  FillRoom(world, static_cast<int>(state.range(0)));
  const Moves moves(1024);
  size_t i = 0;
  for (auto _ : state) {
    const Segment2& p = moves.paths[i++ % moves.paths.size()];
    benchmark::DoNotOptimize(world.find_first_collision(varok::walk::PathSegment(p, p), 28.28f).found);
  }
}
BENCHMARK(BM_FirstCollisionGrid)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
