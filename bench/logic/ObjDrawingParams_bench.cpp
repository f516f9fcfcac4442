// Where a relative point lands in a trapezoid drawing quad (ObjDrawingParams::relative_pos) beside
// pixman mapping the same points through the same quad's projective transform
// (pixman_f_transform_point), the transform made once beforehand. Goal: within 10 times pixman.
#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Ratios.h"
#include "logic/ObjDrawingParams.h"

namespace {

using varok::game::logic::ObjDrawingParams;
using varok::game::logic::Vector2F;

ObjDrawingParams params_trapezoid() {
  ObjDrawingParams q;
  q.corners[0] = {-40, -70};
  q.corners[1] = {52, -66};
  q.corners[2] = {80, 64};
  q.corners[3] = {-76, 60};
  return q;
}

std::vector<Vector2F> points() {
  std::vector<Vector2F> uv;
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j) uv.push_back({static_cast<float>(i) / 31, static_cast<float>(j) / 31});
  return uv;
}

// The unit square onto the quad's corners, solved from the four corner pairs (as an 8 x 8
// system by Gaussian elimination), into pixman's floating transform.
pixman_f_transform square_to_quad(const ObjDrawingParams& q) {
  const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  double a[8][9] = {};
  for (int i = 0; i < 4; ++i) {
    const double u = uv[i][0], v = uv[i][1], x = q.corners[i].x, y = q.corners[i].y;
    const double rx[9] = {u, v, 1, 0, 0, 0, -u * x, -v * x, x};
    const double ry[9] = {0, 0, 0, u, v, 1, -u * y, -v * y, y};
    for (int k = 0; k < 9; ++k) a[2 * i][k] = rx[k], a[2 * i + 1][k] = ry[k];
  }
  for (int c = 0; c < 8; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 8; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    for (int k = 0; k < 9; ++k) std::swap(a[c][k], a[pivot][k]);
    for (int r = 0; r < 8; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
    }
  }
  double h[9];
  for (int i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
  h[8] = 1;
  pixman_f_transform t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t.m[r][c] = h[3 * r + c];
  return t;
}

void BM_RelativePos(benchmark::State& state) {
  const ObjDrawingParams q = params_trapezoid();
  const std::vector<Vector2F> uv = points();
  for (auto _ : state) {
    for (const Vector2F& p : uv) benchmark::DoNotOptimize(q.relative_pos(p));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(uv.size()));
}
BENCHMARK(BM_RelativePos);

void BM_PixmanTransformPoint(benchmark::State& state) {
  const ObjDrawingParams q = params_trapezoid();
  const std::vector<Vector2F> uv = points();
  const pixman_f_transform t = square_to_quad(q);
  // The two agree before they are timed.
  for (const Vector2F& p : uv) {
    pixman_f_vector v = {{p.x, p.y, 1}};
    pixman_f_transform_point(&t, &v);
    const Vector2F ours = q.relative_pos(p);
    if (std::fabs(v.v[0] / v.v[2] - ours.x) > 0.05 || std::fabs(v.v[1] / v.v[2] - ours.y) > 0.05) {
      std::fprintf(stderr, "relative_pos and pixman disagree at (%g, %g)\n", p.x, p.y);
      std::abort();
    }
  }
  for (auto _ : state) {
    for (const Vector2F& p : uv) {
      pixman_f_vector v = {{p.x, p.y, 1}};
      pixman_f_transform_point(&t, &v);
      benchmark::DoNotOptimize(v.v[0] / v.v[2]);
      benchmark::DoNotOptimize(v.v[1] / v.v[2]);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(uv.size()));
}
BENCHMARK(BM_PixmanTransformPoint);

}  // namespace

int main(int argc, char** argv) {
  return varok::bench::run_with_ratios(argc, argv, {{"BM_RelativePos", "BM_PixmanTransformPoint"}});
}
