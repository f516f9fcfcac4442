/*
 * Builds a level of two windows whose objects differ. Free places are first filled from the pool
 * up to the asked percentage; the filled places are then split into those that may be a difference
 * and the plain ones. A random draw from the first group supplies the differences, each put into
 * one window, and the rest of the draw goes into both windows like the plain places. The task list
 * gets the number of differences really made.
 */
#include "logic/NecessaryObjectsDifferences.h"

#include <algorithm>

#include "logic/Game.h"
#include "logic/NecessaryObjectsKeys.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListImages.h"
#include "src/varok/AbstractFactory.h"

namespace varok::game::logic {

namespace {

Factory<NecessaryObjectsDifferences> differences_generator_factory(NecessaryObjectsDifferences::type_name);

// Works on a copy, so one place can be put into both windows in turn; all positions of the object
// move together.
ObjCreationData in_window(const Place& place, int32_t window) {
  ObjCreationData data = place.obj_creation_data();
  for (Position& p : data.positions) p.set_window_index(window);
  return data;
}

}  // namespace

void NecessaryObjectsDifferences::write(io::OStream& out) const {
  NecessaryObjects::write(out);
  out.write_u8(0);
}

void NecessaryObjectsDifferences::read(io::IStream& in) {
  NecessaryObjects::read(in);
  if (in.ok()) in.read_u8();
}

void NecessaryObjectsDifferences::write_xml(gleam::xml::NodeList& /*document*/, const std::string& /*path*/) const {
  throw_not_implemented();
}

NecessaryObjectsResult& NecessaryObjectsDifferences::generate_objs(NecessaryObjectsResult& result, Game& game,
                                                                   Places places, float rf, float nep) {
  const ObjsDataManager& manager = game.objs_data_manager();
  result.objs.clear();
  // The share is measured against all places, including those the markup has filled.
  const size_t p0 = places.size();
  ObjDataPool pool = randomable_pool(manager, ObjKeys(), false);
  std::vector<size_t> free;
  size_t used = 0;
  for (size_t p = 0; p < places.size(); ++p) {
    if (places[p].obj_name().empty()) {
      free.push_back(p);
    } else {
      pool.erase(places[p].obj_name().str());
      ++used;
    }
  }

  // Fills one random free place and tells whether it could. The place leaves the free list even
  // when nothing fits: the pool only shrinks, so nothing would fit it later either.
  auto fill_one = [&] {
    while (!pool.empty() && !free.empty()) {
      const size_t f = random_index(free.size());
      Place& place = places[free[f]];
      free[f] = free.back();
      free.pop_back();
      ObjDataList fitting;
      for (const auto& [name, data] : pool) {
        if (fits_place(manager, *data, place)) fitting.push_back(data);
      }
      if (fitting.empty()) continue;
      const ObjDataPtr data = fitting[random_index(fitting.size())];
      place.obj_creation_data().obj_data_name = data->name;
      // An object taken from the pool is not drawn for a second place.
      pool.erase(data->name.str());
      return true;
    }
    return false;
  };
  // The test for p0 guards the division. With 10 places, 3 of them used, and rf 50, two more are
  // filled, as 5 / 10 is no longer below 0.5.
  while (p0 > 0 && static_cast<float>(used) / static_cast<float>(p0) < rf / 100.0f) {
    if (!fill_one()) break;
    ++used;
  }

  std::vector<size_t> candidates;
  std::vector<size_t> plain;
  for (size_t p = 0; p < places.size(); ++p) {
    const ObjDataPtr data = places[p].obj_name().empty() ? nullptr : manager.obj_data(places[p].obj_name());
    if (!data) continue;
    const PresentationDataPtr first = first_presentation(manager, *data);
    (!data->item && first && first->takeable ? candidates : plain).push_back(p);
  }

  const auto k = static_cast<size_t>(static_cast<float>(candidates.size()) * nep / 100.0f);
  const size_t wanted = static_cast<size_t>(std::max(num, 0));
  // With 20 candidates, nep 50 and num 5, 10 are drawn: 5 become differences, 5 stand in both
  // windows, and the 10 not drawn are left out of the level. A larger num wins over the
  // percentage.
  const std::vector<size_t> drawn = draw_distinct(candidates, std::max(wanted, k));
  uint32_t differences = 0;
  for (size_t p : drawn) {
    if (differences < wanted) {
      result.objs.push_back(in_window(places[p], platform::rand() % 2));
      ++differences;
    } else {
      result.objs.push_back(in_window(places[p], 0));
      result.objs.push_back(in_window(places[p], 1));
    }
  }
  for (size_t p : plain) {
    result.objs.push_back(in_window(places[p], 0));
    result.objs.push_back(in_window(places[p], 1));
  }

  // Only a lack of candidates leaves differences below wanted: 6 wanted and 4 found give 2.
  result.shortfall = differences < wanted ? wanted - differences : 0;
  auto list = std::make_shared<TasksListDifferences>(differences);
  list->set_output_group_size(static_cast<uint32_t>(std::max(output_group, 0)));
  result.task_list = list;
  return result;
}

}  // namespace varok::game::logic
