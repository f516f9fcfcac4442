// A frame of a level's scene in software: 500 object renderers updated, sorted and drawn into a
// 1024 x 768 memory image, beside pixman compositing the same prepared pictures at the same
// places (premultiplied, OVER). The scene list, its sort and the objects' updates should cost
// next to nothing: the ratio printed at the end (ours / pixman's time) should stay within 1.0.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/GameSprite.h"
#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/ObjCreationData.h"
#include "logic/ObjData.h"
#include "logic/ObjKinds.h"
#include "logic/Plane.h"
#include "logic/PresentationData.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace {

using namespace varok::game;

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr int kFrameObjects = 500;
constexpr int kFramePictures = 8;

// Pictures of game sprites by name: a transparent margin, a soft edge, an opaque core.
class SpriteSkin : public varok::gleam::SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::shared_ptr<varok::gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<varok::gleam::AnimationRegularData>(image);
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
};

struct FrameScene {
  FrameScene() {
    static const bool synced = (varok::gleam::app_config().sync_values(), true);
    (void)synced;
    varok::gleam::set_skin_access(&skin);
    varok::gleam::set_common_skin_access(&skin);
    platform::srand(5);
    for (int i = 0; i < kFramePictures; ++i) {
      const int w = 48 + 16 * (i % 4);
      const int h = 40 + 12 * (i / 2);
      const std::vector<uint32_t> pixels = bench_support::GameSprite(w, h);
      auto image = std::make_shared<Gleam::MemoryImage>();
      image->CreateBlank(w, h);
      std::copy(pixels.begin(), pixels.end(), image->GetBits());
      image->MarkBitsChanged();
      const std::string name = "o" + std::to_string(i);
      skin.pictures["objects/" + name] = image;
      auto presentation = std::make_shared<logic::PresentationData>();
      presentation->id = varok::StrDup(name);
      presentation->file_name = name;
      data->presentations[presentation->id] = presentation;
      auto obj = std::make_shared<logic::StaticObjData>();
      obj->name = presentation->id;
      obj->states.push_back(logic::ObjState{presentation->id, {}});
      data->objs[presentation->id] = obj;
    }
    game.set_running(true);
    game.objs_data_manager() = logic::ObjsDataManager(data);
    game.windows().push_back({{0, 0}, {kFrameWidth, kFrameHeight}});
    game.planes() =
        logic::build_planes({{kFrameWidth, kFrameHeight}, {kFrameWidth, kFrameHeight}}, kFrameWidth, kFrameHeight);
    game.host().obj_shape = [this](logic::MaterialObj& obj) { return host.obj_shape(obj); };
    reader.set_objects_images_folder("objects");
    images.set_reader(&reader);
    for (int i = 0; i < kFrameObjects; ++i) {
      logic::ObjCreationData c;
      c.obj_data_name = varok::StrDup("o" + std::to_string(platform::rand() % kFramePictures));
      const float x = static_cast<float>(platform::rand() % (kFrameWidth - 40));
      const float y = static_cast<float>(platform::rand() % (kFrameHeight - 40));
      c.positions = {logic::Position(0, platform::rand() % 2, {x, y}, platform::rand() % 1000, true)};
      logic::create_obj(game, c);
    }
    // An opaque frame without alpha, as the screen is.
    const std::vector<uint32_t> background(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF406080u);
    target.SetBits(background.data(), kFrameWidth, kFrameHeight, true);
    frame();
  }
  ~FrameScene() {
    varok::gleam::set_skin_access(nullptr);
    varok::gleam::set_common_skin_access(nullptr);
  }

  void frame() {
    game.update(0.01f);
    host.step_scene();
    Gleam::Graphics g(&target);
    host.draw_scene(g);
  }

  SpriteSkin skin;
  std::shared_ptr<logic::ObjsDataManager::Data> data = std::make_shared<logic::ObjsDataManager::Data>();
  logic::GamePacketSender sender;
  logic::Game game;
  core::ObjsDataReader reader;
  lib::ImagesCache images;
  gui::GameDesktop host{gui::GameDesktop::Services{&game, &sender, &images, "objects"}};
  Gleam::MemoryImage target;
};

FrameScene& FrameTheScene() {
  static FrameScene scene;
  return scene;
}

// Seconds per frame of every run of both sides; the medians and their ratio are printed when the
// program ends. Google Benchmark first tries each benchmark with fewer iterations to find how many
// fill its minimum time, then runs every repetition with that many: only those runs count. On a
// shared machine run it with --benchmark_repetitions=9 --benchmark_enable_random_interleaving.
struct Ratio {
  struct Run {
    double seconds;
    int64_t iterations;
  };

  ~Ratio() {
    const std::vector<double> a = Repetitions(ours);
    const std::vector<double> b = Repetitions(pixman);
    if (a.empty() || b.empty()) return;
    const double mine = Median(a);
    const double theirs = Median(b);
    std::printf(
        "scene frame of %d objects, medians of %zu and %zu repetitions: %.1f us, pixman %.1f us, "
        "ratio %.2f (goal <= 1.0)\n",
        kFrameObjects, a.size(), b.size(), mine * 1e6, theirs * 1e6, mine / theirs);
  }

  static std::vector<double> Repetitions(const std::vector<Run>& runs) {
    int64_t most = 0;
    for (const Run& run : runs) most = std::max(most, run.iterations);
    std::vector<double> kept;
    for (const Run& run : runs)
      if (run.iterations == most && most > 0) kept.push_back(run.seconds);
    return kept;
  }

  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  std::vector<Run> ours;
  std::vector<Run> pixman;
} g_ratio;

// The frame without its drawing: the level's update, the renderers' updates and the sort.
void BM_SceneUpdateAndSort(benchmark::State& state) {
  FrameScene& scene = FrameTheScene();
  const gui::SceneList::Pass pass;
  for (auto _ : state) {
    scene.game.update(0.01f);
    scene.host.scene().update(0.01f);
    benchmark::DoNotOptimize(scene.host.scene().drawing_order(pass).data());
  }
  state.SetItemsProcessed(state.iterations() * kFrameObjects);
}

// Runs the body for every iteration and adds the run's seconds per iteration to runs.
template <class Body>
void timed(benchmark::State& state, std::vector<Ratio::Run>& runs, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0) runs.push_back({spent.count() / static_cast<double>(state.iterations()), state.iterations()});
}

void BM_SceneFrame(benchmark::State& state) {
  FrameScene& scene = FrameTheScene();
  timed(state, g_ratio.ours, [&] {
    scene.frame();
    benchmark::DoNotOptimize(scene.target.GetBits());
  });
  state.SetItemsProcessed(state.iterations() * kFrameObjects);
}

// pixman composites every drawn object's prepared picture where the scene drew it, in the
// scene's order.
void BM_PixmanFrame(benchmark::State& state) {
  FrameScene& scene = FrameTheScene();
  struct Item {
    pixman_image_t* image;
    int x, y, w, h;
  };
  std::vector<std::vector<uint32_t>> premultiplied;
  std::vector<Item> items;
  gui::SceneList::Pass pass;
  for (const gui::RendererOrder& record : scene.host.scene().drawing_order(pass)) {
    auto* renderer = static_cast<gui::ObjRenderer*>(record.renderer);
    gui::ObjDrawer& drawer = renderer->drawer();
    const auto& current = drawer.m_presentation_last;
    if (!current || !current->image_cache) continue;
    Gleam::MemoryImage& cache = *current->image_cache;
    const int w = static_cast<int>(cache.Width());
    const int h = static_cast<int>(cache.Height());
    std::vector<uint32_t> pixels(cache.GetBits(), cache.GetBits() + static_cast<size_t>(w) * static_cast<size_t>(h));
    for (uint32_t& p : pixels) p = bench_support::Premultiply(p);
    premultiplied.push_back(std::move(pixels));
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.back().data(), w * 4);
    const varok::game::logic::Vector2F at = drawer.draw_position();
    items.push_back({image, static_cast<int>(at.x), static_cast<int>(at.y), w, h});
  }
  std::vector<uint32_t> frame(static_cast<size_t>(kFrameWidth) * kFrameHeight, 0xFF406080u);
  pixman_image_t* dest =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kFrameWidth, kFrameHeight, frame.data(), kFrameWidth * 4);
  timed(state, g_ratio.pixman, [&] {
    for (const Item& item : items) {
      pixman_image_composite32(PIXMAN_OP_OVER, item.image, nullptr, dest, 0, 0, 0, 0, item.x, item.y, item.w, item.h);
    }
    benchmark::DoNotOptimize(frame.data());
  });
  for (const Item& item : items) pixman_image_unref(item.image);
  pixman_image_unref(dest);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdateAndSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
