// A frame of the task-list panel with 12 entries, updated and drawn into a 1024 x 768 memory
// image, beside drawing its 12 pictures alone at the same places. The panel's own work (texts
// asked for, cells, joining) should cost little beside the blits: the ratio printed at the end
// (panel / pictures) should stay under 1.2, which holds only while no text is laid out again
// when it has not changed.
#include <benchmark/benchmark.h>
// The test host is shared with the panel's tests, whose helpers speak GoogleTest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/TaskListInterface.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Random.h"
#include "support/SpotTestFont.h"

namespace {

using namespace varok::game;
constexpr const char* kPanel = "menu/game/interface/tasks_list";

struct PanelScene {
  PanelScene() {
    platform::srand(1);
    varok::gleam::set_skin_access(&skin);
    varok::gleam::set_common_skin_access(&skin);
    skin.font = &font;
    skin.set(kPanel, "position", "700;100");
    skin.set(kPanel, "dimensions", "300;400");
    skin.set(kPanel, "rows_num", "6");
    skin.set(kPanel, "cols_num", "2");
    skin.set(kPanel, "element_ly_type", "const");
    skin.set(kPanel, "elements_interval_y", "4");
    skin.set(kPanel, "element_text_ly", "40");
    skin.set(kPanel, "element_image_ly", "60");
    skin.set(kPanel, "appear_alpha_speed", "510");
    skin.set(std::string(kPanel) + "/elements_font", "id", "f");
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"})
      skin.set(std::string(kPanel) + "/joining", name, "1000");
    host.level.game.set_task_list(host.groups(12, 12));
    panel = std::make_unique<gui::TaskListInterface>(host, kPanel);
    for (int i = 0; i < 100; ++i) panel->update(0.01f);
    // Opaque pictures of the entries' sizes, so that both sides blit the same pixels.
    for (auto& e : panel->elements()) {
      auto& image = *e.content.image;
      uint32_t* bits = image.GetBits();
      for (int p = 0; p < image.Width() * image.Height(); ++p) bits[p] = 0xC0336699u;
      image.MarkBitsChanged();
    }
    target.CreateBlank(1024, 768);
  }
  ~PanelScene() {
    panel.reset();
    varok::gleam::set_skin_access(nullptr);
    varok::gleam::set_common_skin_access(nullptr);
  }
  gui::test::PanelSkin skin;
  testing_support::SpotTestFont font;
  gui::test::PanelHost host;
  std::unique_ptr<gui::TaskListInterface> panel;
  Gleam::MemoryImage target;
};

PanelScene& scene() {
  static PanelScene s;
  return s;
}

double g_panel_ns = 0;
double g_pictures_ns = 0;

void BM_PanelFrame(benchmark::State& state) {
  PanelScene& s = scene();
  Gleam::Graphics g(&s.target);
  const auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    s.panel->update(0.01f);
    s.panel->draw(g);
    ++n;
  }
  g_panel_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(n);
  if (s.panel->elements_count() != 12) state.SkipWithError("the panel lost entries");
}
BENCHMARK(BM_PanelFrame)->Unit(benchmark::kMicrosecond);

void BM_PicturesAlone(benchmark::State& state) {
  PanelScene& s = scene();
  Gleam::Graphics g(&s.target);
  struct Placed {
    Gleam::MemoryImage* image;
    int x, y;
  };
  std::vector<Placed> placed;
  for (auto& e : s.panel->elements()) {
    const auto size = s.panel->element_size(e);
    placed.push_back({e.content.image.get(), static_cast<int>(e.x) + (size.x - e.content.image->Width()) / 2,
                      static_cast<int>(e.y) + (size.y - e.content.image->Height()) / 2});
  }
  const auto start = std::chrono::steady_clock::now();
  int64_t n = 0;
  for (auto _ : state) {
    for (const Placed& p : placed) g.DrawImage(p.image, p.x, p.y);
    ++n;
  }
  g_pictures_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / double(n);
}
BENCHMARK(BM_PicturesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  if (g_pictures_ns > 0) std::printf("panel / pictures: %.2f (goal: under 1.2)\n", g_panel_ns / g_pictures_ns);
  benchmark::Shutdown();
  return 0;
}
