// One update and one draw of a busy screen: 500 widgets as the game builds them (a grid of
// buttons that overlap their neighbours, half of them with transparent parts), against the 10 ms
// of a fixed update step. The interesting cost is the dirty marking: every marking at the top of
// the tree walks the overlapping siblings, and a see-through widget walks the whole list.
//
// Cases: nothing changes; every widget marks itself dirty in its update (all buttons fading at
// once, the worst case); a handful animate, once on the overlapping grid (where each marking
// spreads to every widget right of and below it) and once on a grid with gaps; and the draw of
// the fully dirty screen into a 1024 x 768 memory image. "step_pct" is the share of the 10 ms
// step that one iteration takes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 20;
constexpr double kStepSeconds = 0.010;

class BusyWidget : public Gleam::Widget {
 public:
  void Update() override {
    Widget::Update();
    if (animating) MarkDirty();
  }
  void Draw(Gleam::Graphics* g) override {
    g->SetColor(Gleam::Color(40, 80, 120, seeThrough ? 160 : 255));
    g->FillRect(0, 0, width, height);
  }
  bool animating = false;
};

struct Screen {
  Screen(int animatingEvery, bool overlapping) {
    manager.SetMouseMapping(Gleam::Rect(0, 0, 1024, 768), Gleam::Rect(0, 0, 1024, 768));
    image.CreateBlank(1024, 768);
    manager.screenImage = &image;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        auto widget = std::make_unique<BusyWidget>();
        // 40 x 38 cells: 48 x 44 widgets overlap their right and lower neighbours.
        if (overlapping)
          widget->Resize(column * 40, row * 38, 48, 44);
        else
          widget->Resize(column * 40, row * 38, 36, 34);
        const int index = row * kColumns + column;
        widget->seeThrough = index % 2 == 1;
        widget->animating = animatingEvery > 0 && index % animatingEvery == 0;
        manager.AddWidget(widget.get());
        widgets.push_back(std::move(widget));
      }
    }
    manager.DrawScreen();
  }
  ~Screen() {
    manager.screenImage = nullptr;
    manager.RemoveAllWidgets();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void ClearDirty() {
    for (auto& widget : widgets) widget->dirty = false;
  }

  Gleam::MemoryImage image;
  Gleam::WidgetManager manager{nullptr};
  std::vector<std::unique_ptr<BusyWidget>> widgets;
};

void ReportShareOfStep(benchmark::State& state) {
  // Inverted rate: elapsed seconds / (iterations x step), as a percentage.
  state.counters["step_pct"] = benchmark::Counter(static_cast<double>(state.iterations()) * kStepSeconds / 100,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_UpdateNothingChanges(benchmark::State& state) {
  Screen screen(0, true);
  for (auto _ : state) benchmark::DoNotOptimize(screen.manager.UpdateFrame());
  ReportShareOfStep(state);
}
BENCHMARK(BM_UpdateNothingChanges);

void BM_UpdateEveryWidgetMarksItselfDirty(benchmark::State& state) {
  Screen screen(1, true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.manager.UpdateFrame());
    state.PauseTiming();
    screen.ClearDirty();
    state.ResumeTiming();
  }
  ReportShareOfStep(state);
}
BENCHMARK(BM_UpdateEveryWidgetMarksItselfDirty);

void BM_UpdateAndDrawAFewAnimating(benchmark::State& state) {
  Screen screen(50, state.range(0) != 0);
  for (auto _ : state) {
    screen.manager.UpdateFrame();
    benchmark::DoNotOptimize(screen.manager.DrawScreen());
  }
  ReportShareOfStep(state);
}
BENCHMARK(BM_UpdateAndDrawAFewAnimating)->ArgName("overlapping")->Arg(1)->Arg(0);

void BM_DrawEveryWidget(benchmark::State& state) {
  Screen screen(0, true);
  for (auto _ : state) {
    state.PauseTiming();
    screen.manager.MarkAllDirty();
    state.ResumeTiming();
    benchmark::DoNotOptimize(screen.manager.DrawScreen());
  }
  ReportShareOfStep(state);
}
BENCHMARK(BM_DrawEveryWidget);

void BM_UpdateAndDrawEveryWidgetDirty(benchmark::State& state) {
  Screen screen(1, true);
  for (auto _ : state) {
    screen.manager.UpdateFrame();
    benchmark::DoNotOptimize(screen.manager.DrawScreen());
  }
  ReportShareOfStep(state);
}
BENCHMARK(BM_UpdateAndDrawEveryWidgetDirty);

}  // namespace
