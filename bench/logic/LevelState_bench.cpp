// The level in progress of a 500-object level written and read back through the autosave record
// (goal: both within one 10 ms update), beside a copy of the same bytes (the floor any save
// reaches).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "Core/LevelStateIo.h"
#include "Ratios.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/ObjKinds.h"
#include "logic/TaskListTitles.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace {

using namespace varok;
using namespace varok::game;

// A level without blots: the record's few bytes, no picture.
struct NoBlots : core::SavedBlots {
  void save(io::OStream& out) override { out.write_u8(0); }
  std::string picture_file() override { return std::string(); }
  // Takes back exactly the one byte save wrote; otherwise anything read after it would start at
  // the wrong place.
  void restore(io::IStream& in, const std::string&) override { in.read_u8(); }
  void reset_count() override {}
};

// 40 dynamic objects of three states, 460 static objects, half of them inside the dynamic ones,
// and a task list of 20 titles.
struct Level {
  Level() {
    // The lambda holds this, so a Level must stay where it was built: a copy would still send
    // through the first one's sender. A request for the sender has its pointer filled in before
    // the action goes on to the listeners.
    game.host().send = [this](logic::GameAction& action) {
      if (auto request = action.data<logic::GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
      sender.send(action);
    };
    game.set_running(true);
    game.windows().push_back({{0, 0}, {1024, 768}});
    game.planes() = logic::build_planes({{1024, 768}, {1200, 768}});
    std::vector<std::shared_ptr<logic::DynamicObj>> chests;
    for (int i = 0; i < 40; ++i) {
      auto chest = std::make_shared<logic::DynamicObj>();
      chest->set_id("chest" + std::to_string(i));
      std::vector<logic::DynObjState> states(3);
      for (auto& s : states) {
        s.drawing_params = logic::Position(0, 0, {float(i * 20), 100}, 1, true);
        s.movement.positions = {{0, {0, 0}}, {0.5f, {3, 4}}};
      }
      chest->set_states(states);
      game.add_obj(chest);
      chests.push_back(chest);
    }
    for (int i = 0; i < 460; ++i) {
      auto obj = std::make_shared<logic::StaticObj>();
      // The 460 objects share 60 names, so each name occurs 7 or 8 times.
      obj->set_obj_data_name(StrDup("obj" + std::to_string(i % 60)));
      logic::Position p(0, i % 2, {float(i), float(i * 3 % 700)}, i, true);
      obj->set_drawing_params(p);
      // Odd i go into a chest. As 40 is even, an odd i gives an odd chest index, so 20 of the
      // chests share the 230 children, 11 or 12 each. The three equal positions match the chest's
      // three states.
      if (i % 2) obj->set_parent(chests[size_t(i) % chests.size()], {p, p, p});
      game.add_obj(obj);
    }
    auto list = std::make_shared<logic::TaskListTitles>();
    for (int i = 0; i < 20; ++i) {
      auto element = std::make_shared<logic::TaskElementObjByTitle>();
      element->title_key = "obj/title" + std::to_string(i);
      list->add_element(element);
    }
    game.set_task_list(list);
  }
  logic::GamePacketSender sender;
  logic::Game game;
  gui::LevelInfo info{{StrDup("garden"), 0}, "garden", "data/logic/levels/garden"};
  NoBlots blots;
};

std::string save(Level& level) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  // The header goes first because load reads it before the state.
  out.write_header();
  LevelStateIo(level.info, level.game, level.blots, "level_garden").write(out);
  return std::string(buffer.data(), buffer.size());
}

void load(const std::string& bytes, logic::Game& game) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Puts the read position at the first byte, so that reading begins with the header.
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.read_header();
  // These two receive their part of the record and are dropped; the caller keeps just the game.
  gui::LevelInfo info;
  NoBlots blots;
  LevelStateIo(info, game, blots, "level_garden").read(in, nullptr);
}

void BM_LevelSaveAndLoad500(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    const std::string bytes = save(level);
    // A new Game in each iteration lets every load start from an empty one; building and
    // destroying it is part of the measured time.
    logic::Game back;
    load(bytes, back);
    benchmark::DoNotOptimize(back.objs().data());
  }
}
BENCHMARK(BM_LevelSaveAndLoad500)->Unit(benchmark::kMillisecond);

void BM_LevelSave500(benchmark::State& state) {
  Level level;
  for (auto _ : state) benchmark::DoNotOptimize(save(level));
}
BENCHMARK(BM_LevelSave500)->Unit(benchmark::kMillisecond);

void BM_CopyOfTheSaveBytes(benchmark::State& state) {
  Level level;
  const std::string bytes = save(level);
  state.counters["bytes"] = double(bytes.size());
  for (auto _ : state) {
    // The string is allocated and zeroed before the copy, so the floor includes that work too.
    std::string copy(bytes.size(), '\0');
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyOfTheSaveBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // BM_LevelSave500 is in no pair; set beside the first benchmark, it shows how much of the time
  // goes to loading.
  return varok::bench::run_with_ratios(argc, argv, {{"BM_LevelSaveAndLoad500", "BM_CopyOfTheSaveBytes"}});
}
