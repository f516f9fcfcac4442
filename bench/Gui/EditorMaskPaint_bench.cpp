// One frame of the level editor's mask painting: the left button held while the mouse moved 200
// pixels, the brush of size 40 stamped at every pixel step into a fresh mask of 320 x 120. Beside
// it, cairo strokes the same segment with round caps and a line width of 40 into a cleared A8
// surface of the same size: the nearest outside peer of painting the capsule (goal: within 3
// times of cairo).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "../logic/Ratios.h"
#include "Core/MaskData.h"
#include "Gui/EditorMaskStroke.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 120;
constexpr int kBrush = 40;
const varok::math::Point2<int> kFrom{60, 60};
const varok::math::Point2<int> kTo{260, 60};

void BM_EditorMaskStroke(benchmark::State& state) {
  varok::game::gui::test::EditorMaskStroke painter(kWidth, kHeight, kBrush);
  const varok::game::core::MaskData blank = *painter.mask;
  for (auto _ : state) {
    *painter.mask = blank;
    painter.stroke(kFrom, kTo);
    benchmark::DoNotOptimize(painter.mask->mask().data());
  }
}
BENCHMARK(BM_EditorMaskStroke)->Unit(benchmark::kMicrosecond);

void BM_CairoRoundStroke(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, kBrush);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_move_to(cr, kFrom.x, kFrom.y);
    cairo_line_to(cr, kTo.x, kTo.y);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoRoundStroke)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return varok::bench::run_with_ratios(argc, argv, {{"BM_EditorMaskStroke", "BM_CairoRoundStroke"}});
}
