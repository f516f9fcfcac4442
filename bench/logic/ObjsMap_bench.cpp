// 500 still objects on a level: the per-frame update (every object's update and the hit map's
// incremental refresh) and the exact hit query at the mouse, beside a brute-force point test over
// every object. Allocations per frame are counted and reported ("allocs").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "Ratios.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/ObjKinds.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "src/varok/gleam/Config.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see through the replacement and calls
// the inlined pair mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace varok::game::logic;

// An ellipse inside its box: the point test costs about what a pixel look-up does.
class EllipseShape : public Shape {
 public:
  explicit EllipseShape(RectF r) : m_rect(r) {}
  RectF box() const override { return m_rect; }
  RectF visible_box() const override { return m_rect; }
  bool is_point_visible(const Vector2F& p) const override {
    const float cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
    const float rx = m_rect.width() / 2, ry = m_rect.height() / 2;
    const float dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  }

 private:
  RectF m_rect;
};

struct Level {
  static constexpr int count = 500;

  Level() {
    varok::gleam::app_config().sync_values();
    auto presentation = std::make_shared<PresentationData>();
    presentation->id = varok::StrDup("thing");
    data->presentations[presentation->id] = presentation;
    auto record = std::make_shared<StaticObjData>();
    record->name = varok::StrDup("thing");
    record->states.push_back(ObjState{record->name, {}});
    data->objs[record->name] = record;
    game.objs_data_manager() = ObjsDataManager(data);
    game.windows().push_back({{0, 0}, {1024, 768}});
    game.planes() = build_planes({{1024, 768}}, 1024, 768);
    game.host().send = [this](GameAction& action) {
      if (auto request = action.data<GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
      sender.send(action);
    };
    game.host().obj_shape = [](MaterialObj& obj) -> std::shared_ptr<Shape> {
      const Vector2F p = obj.drawing_params().pos;
      return std::make_shared<EllipseShape>(RectF{p.x, p.y, p.x + 48, p.y + 40});
    };
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < count; ++i) {
      ObjCreationData c;
      c.obj_data_name = varok::StrDup("thing");
      c.positions = {Position(0, 0, {float(next() % 970), float(next() % 720)}, i, true)};
      create_obj(game, c);
    }
    game.update(0.01f);
  }

  std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
  GamePacketSender sender;
  Game game;
};

Level& level() {
  static Level l;
  return l;
}

void BM_UpdateAndCursorQuery(benchmark::State& state) {
  Level& l = level();
  Vector2F mouse{500, 380};
  l.game.objs_map().find_obj(l.game, mouse);
  const long before = g_allocations.load();
  long frames = 0;
  for (auto _ : state) {
    l.game.update(0.01f);
    mouse.x = mouse.x > 1000 ? 10 : mouse.x + 3;
    benchmark::DoNotOptimize(l.game.objs_map().find_obj(l.game, mouse));
    ++frames;
  }
  state.counters["allocs"] = benchmark::Counter(double(g_allocations.load() - before) / double(frames ? frames : 1));
}
BENCHMARK(BM_UpdateAndCursorQuery);

void BM_Update(benchmark::State& state) {
  Level& l = level();
  for (auto _ : state) l.game.update(0.01f);
}
BENCHMARK(BM_Update);

// The exact query alone (the cache is emptied by moving the mouse each time).
void BM_FindObj(benchmark::State& state) {
  Level& l = level();
  l.game.update(0.01f);
  float x = 0;
  for (auto _ : state) {
    x = x > 1000 ? 0 : x + 0.25f;
    benchmark::DoNotOptimize(l.game.objs_map().find_obj(l.game, {x, 380}));
  }
}
BENCHMARK(BM_FindObj);

// The peer: the point test of every object, keeping the highest hit.
void BM_BruteForcePointTest(benchmark::State& state) {
  Level& l = level();
  float x = 0;
  for (auto _ : state) {
    x = x > 1000 ? 0 : x + 0.25f;
    MaterialObj* best = nullptr;
    for (const auto& obj : l.game.objs()) {
      auto* material = static_cast<MaterialObj*>(obj.get());
      if (material->shape()->is_point_visible({x, 380}) &&
          (!best || material->drawing_params().level > best->drawing_params().level)) {
        best = material;
      }
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_BruteForcePointTest);

}  // namespace

int main(int argc, char** argv) {
  return varok::bench::run_with_ratios(argc, argv, {{"BM_FindObj", "BM_BruteForcePointTest"}});
}
