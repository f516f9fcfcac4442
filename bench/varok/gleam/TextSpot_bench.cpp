// A text spot of 2,000 characters laid out once and drawn every frame into a 1024 x 768 memory
// image, beside its lines drawn straight through the same font (what a frame costs without the
// spot: the goal is at most 10 % more) and FreeType rendering the same glyphs from the face. The
// spot counts its layouts: with text, font and size unchanged it lays out only once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/framework/FreeTypeText.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/SysFont.h"
#include "src/varok/gleam/TextSpot.h"

namespace {

constexpr int kTextWidth = 1024;
constexpr int kTextHeight = 768;

struct TextSetup {
  explicit TextSetup(int points) : font(nullptr, "Arial", points, 0, false, false, false), canvas(nullptr) {
    canvas.CreateBlank(kTextWidth, kTextHeight);
    canvas.GetBits();
    spot.set_font(&font);
    spot.set_color(Gleam::Color(240, 230, 200));
    spot.set_rect({4, 0, kTextWidth - 4, kTextHeight});
    spot.set_text(bench_support::Paragraph());
    spot.text_extent();
    // The first draw converts the font; it is not measured.
    Gleam::Graphics g(&canvas);
    font.DrawString(&g, 0, 0, u"x", Gleam::Color::White, g.clipRect);
  }

  Gleam::SysFont font;
  Gleam::MemoryImage canvas;
  varok::gleam::TextSpot spot;
};

void BM_TextSpotDraw(benchmark::State& state) {
  TextSetup setup(static_cast<int>(state.range(0)));
  Gleam::Graphics g(&setup.canvas);
  const int layouts = setup.spot.layout_count();
  for (auto _ : state) {
    setup.spot.draw(g);
    benchmark::DoNotOptimize(setup.canvas.bits.get());
  }
  state.counters["lines"] = setup.spot.line_count();
  state.counters["layouts_while_drawing"] = setup.spot.layout_count() - layouts;
}
BENCHMARK(BM_TextSpotDraw)->Arg(11)->Arg(24)->Unit(benchmark::kMillisecond);

// The spot's own lines at the same places, drawn by the font without the spot.
void BM_LinesDrawnDirectly(benchmark::State& state) {
  TextSetup setup(static_cast<int>(state.range(0)));
  Gleam::Graphics g(&setup.canvas);
  std::vector<std::u16string> lines;
  for (int i = 0; i < setup.spot.line_count(); ++i) lines.push_back(setup.spot.line_text(i));
  const int spacing = setup.font.GetLineSpacing();
  const Gleam::Rect clip(4, 0, kTextWidth - 7, kTextHeight + 1);
  for (auto _ : state) {
    int y = setup.font.GetAscent();
    for (const auto& line : lines) {
      setup.font.DrawString(&g, 4, y, line, Gleam::Color(240, 230, 200), clip);
      y += spacing;
    }
    benchmark::DoNotOptimize(setup.canvas.bits.get());
  }
}
BENCHMARK(BM_LinesDrawnDirectly)->Arg(11)->Arg(24)->Unit(benchmark::kMillisecond);

void BM_FreeTypeSameLines(benchmark::State& state) {
  TextSetup setup(static_cast<int>(state.range(0)));
  bench_support::FreeTypeText peer(static_cast<int>(state.range(0)));
  if (!peer.ok()) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<std::u16string> lines;
  for (int i = 0; i < setup.spot.line_count(); ++i) lines.push_back(setup.spot.line_text(i));
  std::vector<uint32_t> canvas(static_cast<size_t>(kTextWidth) * kTextHeight, 0);
  for (auto _ : state) {
    int y = setup.font.GetAscent();
    for (const auto& line : lines) {
      peer.Draw(canvas, kTextWidth, kTextHeight, 4, y, line);
      y += setup.font.GetLineSpacing();
    }
    benchmark::DoNotOptimize(canvas.data());
  }
}
BENCHMARK(BM_FreeTypeSameLines)->Arg(11)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace
