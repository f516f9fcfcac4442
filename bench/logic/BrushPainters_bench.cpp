// A brush stroke across a 512 x 512 picture: 64 segments of a zigzag from the left edge to the
// right, painted out of an opaque picture with a soft brush of size 40, 60 and 80. Beside it,
// cairo strokes the same segments, each with round caps, into an A8 mask of the same size: the
// nearest outside peer of painting a capsule per segment.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/BrushPainters.h"

namespace {

namespace lib = varok::game::lib;
constexpr int kSize = 512;

std::vector<lib::PaintPoint> stroke_points() {
  std::vector<lib::PaintPoint> points;
  for (int i = 0; i <= 64; ++i) points.push_back({i * 8, i % 2 == 0 ? 100 + i * 4 : 400 - i * 3});
  return points;
}

void Paint(benchmark::State& state) {
  const auto size = static_cast<float>(state.range(0));
  const std::vector<lib::PaintPoint> points = stroke_points();
  Gleam::MemoryImage picture(nullptr);
  picture.CreateBlank(kSize, kSize);
  lib::BrushParams brush;
  brush.size = size;
  brush.alpha_max = 255;
  brush.smooth_len = size / 4;
  for (auto _ : state) {
    lib::set_alpha(picture, 255);
    for (size_t i = 1; i < points.size(); ++i)
      lib::paint_segment_simple_disappear(points[i - 1], points[i], size * 0.5f, {&picture, nullptr, brush});
    benchmark::DoNotOptimize(picture.GetBits());
  }
}
BENCHMARK(Paint)->Arg(40)->Arg(60)->Arg(80)->ArgName("brush")->Unit(benchmark::kMillisecond);

void Cairo(benchmark::State& state) {
  const auto size = static_cast<double>(state.range(0));
  const std::vector<lib::PaintPoint> points = stroke_points();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, size);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (size_t i = 1; i < points.size(); ++i) {
      cairo_move_to(cr, points[i - 1].x, points[i - 1].y);
      cairo_line_to(cr, points[i].x, points[i].y);
      cairo_stroke(cr);
    }
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(Cairo)->Arg(40)->Arg(60)->Arg(80)->ArgName("brush")->Unit(benchmark::kMillisecond);

}  // namespace
