// One frame of the level editor's mask painting: the left button held while the mouse moved, the
// brush of size 40 stamped at every pixel step into a fresh mask. Two moves: 200 pixels along a
// row of a mask of 320 x 120 (one run of stamps), and a diagonal 200 pixels across and 200 down
// in a mask of 320 x 320 (a run per pixel row). Beside each, cairo strokes the same segment with
// round caps and a line width of 40 into a cleared A8 surface of the same size: the nearest
// outside peer of painting the capsule (goal: within 3 times of cairo).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "../logic/Ratios.h"
#include "Core/MaskData.h"
#include "Gui/editor/EditorMaskStroke.h"

namespace {

constexpr int kBrush = 40;

struct Move {
  int width;
  int height;
  varok::math::Point2<int> from;
  varok::math::Point2<int> to;
};

const Move kHorizontal{320, 120, {60, 60}, {260, 60}};
const Move kDiagonal{320, 320, {60, 60}, {260, 260}};

void editor_stroke(benchmark::State& state, const Move& move) {
  varok::game::gui::test::EditorMaskStroke painter(move.width, move.height, kBrush);
  const varok::game::core::MaskData blank = *painter.mask;
  for (auto _ : state) {
    *painter.mask = blank;
    painter.stroke(move.from, move.to);
    benchmark::DoNotOptimize(painter.mask->mask().data());
  }
}

void cairo_stroke(benchmark::State& state, const Move& move) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, move.width, move.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_line_width(cr, kBrush);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (auto _ : state) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_move_to(cr, move.from.x, move.from.y);
    cairo_line_to(cr, move.to.x, move.to.y);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_EditorMaskStroke(benchmark::State& state) { editor_stroke(state, kHorizontal); }
BENCHMARK(BM_EditorMaskStroke)->Unit(benchmark::kMicrosecond);

void BM_CairoRoundStroke(benchmark::State& state) { cairo_stroke(state, kHorizontal); }
BENCHMARK(BM_CairoRoundStroke)->Unit(benchmark::kMicrosecond);

void BM_EditorMaskDiagonal(benchmark::State& state) { editor_stroke(state, kDiagonal); }
BENCHMARK(BM_EditorMaskDiagonal)->Unit(benchmark::kMicrosecond);

void BM_CairoRoundDiagonal(benchmark::State& state) { cairo_stroke(state, kDiagonal); }
BENCHMARK(BM_CairoRoundDiagonal)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return varok::bench::run_with_ratios(
      argc, argv, {{"BM_EditorMaskStroke", "BM_CairoRoundStroke"}, {"BM_EditorMaskDiagonal", "BM_CairoRoundDiagonal"}});
}
