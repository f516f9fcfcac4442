#include "logic/CandleSet.h"

#include <map>
#include <memory>
#include <mutex>

#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"

namespace varok::game::logic {

CandleSetNames find_candle_set_names(const ObjsDataManager& manager) {
  CandleSetNames names;
  if (!manager.data()) return names;
  for (const auto& [name, obj] : manager.data()->objs) {
    if (!obj) continue;
    bool fire = false;
    bool light = false;
    StrDup with_light;
    StrDup without_light;
    int count = 0;
    int lit = 0;
    for (StrDup id : obj->presentations_names()) {
      const PresentationDataPtr p = manager.presentation(id);
      if (!p) continue;
      ++count;
      fire = fire || p->keys.has("fire");
      if (p->light_source) {
        light = true;
        ++lit;
        with_light = id;
      } else if (without_light.empty()) {
        without_light = id;
      }
    }
    if (fire && light && count == 1 && names[0].empty()) {
      names[0] = name.str();
    } else if (fire && !light && names[2].empty()) {
      names[2] = name.str();
    } else if (count >= 2 && lit == 1 && names[1].empty()) {
      names[1] = name.str();
      names[3] = without_light.str();
      names[4] = with_light.str();
    }
  }
  if (names[2].empty()) {
    expect_failed("Не идентифицирован объект, зажигающий свечи");
    return {};
  }
  return names;
}

namespace {

struct Found {
  std::weak_ptr<ObjsDataManager::Data> data;
  CandleSetNames names;
};

std::mutex names_by_data_mutex;
std::map<const void*, Found> names_by_data;

}  // namespace

const CandleSetNames& candle_set_names(const ObjsDataManager& manager) {
  const std::lock_guard lock(names_by_data_mutex);
  const std::shared_ptr<ObjsDataManager::Data>& data = manager.data();
  // Names of data sets that are gone are let go, so that a long run of levels keeps only the
  // live ones; a live set's names stay where they are.
  std::erase_if(names_by_data, [&](const auto& entry) { return entry.first != data.get() && entry.second.data.expired(); });
  Found& entry = names_by_data[data.get()];
  // A data set gone and another made at its address is a new set.
  if (entry.data.lock() != data) entry = Found{data, find_candle_set_names(manager)};
  return entry.names;
}

size_t candle_set_names_kept() {
  const std::lock_guard lock(names_by_data_mutex);
  return names_by_data.size();
}

}  // namespace varok::game::logic
