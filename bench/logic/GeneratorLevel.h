#pragma once
// The object data and places the generator benchmarks draw from: n randomable objects whose
// titles each two of them carry and whose keys alternate "odd" and "even", and 100 places in a
// row, every fifth fixed to an object (the fixed one's index is 3 x the place's plus `shift`),
// every third asking for the key "odd".
#include <memory>
#include <string>

#include "logic/Game.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/Config.h"

namespace generator_bench {

using namespace varok::game::logic;

inline void fill_level(Game& game, Places& places, int n, int shift) {
  varok::gleam::app_config().sync_values();
  auto data = std::make_shared<ObjsDataManager::Data>();
  for (int i = 0; i < n; ++i) {
    const std::string name = "obj" + std::to_string(i);
    auto presentation = std::make_shared<PresentationData>();
    presentation->id = varok::StrDup(name);
    presentation->title_key = varok::StrDup("title/" + std::to_string(i % (n / 2)));
    presentation->keys.add(i % 2 ? "odd" : "even");
    data->presentations[presentation->id] = presentation;
    auto obj = std::make_shared<StaticObjData>();
    obj->name = presentation->id;
    obj->randomable = true;
    obj->states.push_back(ObjState{presentation->id, {}});
    data->objs[obj->name] = obj;
  }
  game.objs_data_manager() = ObjsDataManager(data);
  for (int i = 0; i < 100; ++i) {
    Place place(i, Position(0, 0, {static_cast<float>(i * 10), 0}, i, true));
    if (i % 5 == 0) place.obj_creation_data().obj_data_name = varok::StrDup("obj" + std::to_string(i * 3 + shift));
    if (i % 3 == 0) place.keys().add("odd");
    places.push_back(place);
  }
}

}  // namespace generator_bench
