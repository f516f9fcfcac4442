// Writes the seed corpus of level_state_fuzz: level_state_seeds <folder>. Records of a small
// level built by hand: a dynamic object in the middle of a change, a static object inside it, the
// mission, a titles task list with its generator sharing its element, the element's body naming
// the other kind, the items held, and the older record versions.
#include <fstream>
#include <memory>
#include <string>

#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/Mission.h"
#include "logic/NecessaryObjectsTitles.h"
#include "logic/ObjKinds.h"
#include "logic/PlayParams.h"
#include "logic/TaskListTitles.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

using namespace varok::game::logic;

namespace {

std::string record(Game& game) {
  varok::io::MemBuf buffer;
  varok::io::OStream out(&buffer);
  game.save(out);
  return std::string(buffer.data(), buffer.size());
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string folder = argv[1];
  Game game;
  game.set_running(true);
  game.windows().push_back({{0, 0}, {1024, 768}});
  game.planes() = build_planes({{1024, 768}});
  auto chest = std::make_shared<DynamicObj>("chest", 2);
  DynObjState open;
  open.drawing_params = Position(0, 0, {10, 20}, 1, true);
  open.movement.positions = {{0, {0, 0}}, {1, {5, 5}}};
  chest->set_states({open, open});
  chest->lock_with_key("key");
  game.add_obj(chest);
  auto coin = std::make_shared<StaticObj>();
  coin->set_obj_data_name(varok::StrDup("coin"));
  coin->set_parent(chest, {open.drawing_params, open.drawing_params});
  game.add_obj(coin);
  auto list = std::make_shared<TaskListTitles>();
  auto element = std::make_shared<TaskElementObjByTitle>();
  element->title_key = "obj/coin";
  list->add_element(element);
  game.set_task_list(list);
  // The generator holds the list's element too: the record writes it once.
  auto generator = std::make_shared<NecessaryObjectsTitles>();
  generator->task_elements = {element};
  game.play_params().set_necessary_objects(generator);
  game.set_dyn_obj_in_separate_window(chest);
  const std::string v3 = record(game);
  write(folder + "/v3", v3);
  // The element's body naming the other kind: the read must refuse it.
  std::string mismatch = v3;
  const size_t body = mismatch.find(TaskElementObjByTitle::type_name);
  const size_t type_at = mismatch.find(std::string("\1\0\0\0\0", 5), body);
  if (body != std::string::npos && type_at != std::string::npos) {
    mismatch[type_at + 1] = 1;
    write(folder + "/element_kind_mismatch", mismatch);
  }
  std::string v2 = v3;
  v2[0] = 2;
  v2.insert(10, 1, '\0');
  write(folder + "/v2", v2);
  std::string v1 = v2;
  v1[0] = 1;
  v1.pop_back();
  write(folder + "/v1", v1);
  // The items held are kept with the level.
  game.add_item("key");
  game.add_item("coin");
  game.add_item("key");
  write(folder + "/items", record(game));
  Game empty;
  write(folder + "/empty", record(empty));
  return 0;
}
