/*
 * Gives the generators their common saved and XML fields, and the steps they share for putting
 * objects into places. A generator collects a pool of object data by name, tests candidates
 * against the keys of a place, names a place after the chosen candidate and removes what is used
 * up. Removal fills the gap with the last entry, so the order of a list is not kept and indices
 * taken earlier may no longer hold.
 */
#include "logic/Report.h"
#include "src/varok/PtrRefs.h"
#include "logic/NecessaryObjects.h"

#include <algorithm>

#include "logic/StreamHelpers.h"
#include "logic/XmlValues.h"
#include "platform/Random.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {
TypeNameRegistration<NecessaryObjects> necessary_objects_type_name("class varok::game::logic::NecessaryObjects");
}  // namespace

void NecessaryObjects::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_i32(num);
  out.write_i32(output_group);
}

void NecessaryObjects::read(io::IStream& in) {
  uint8_t version = 0;
  if (!read_version(in, 0, version, "NecessaryObjects: unknown version")) return;
  num = in.read_i32_in(object_counts, "necessary objects");
  output_group = in.read_i32_in(object_counts, "necessary objects output group");
}

void NecessaryObjects::write_xml(gleam::xml::NodeList& document, const std::string& path) const {
  gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) node = gleam::xml::Node::find_or_create(document, path);
  if (!node) return;
  set_attribute(*node, "num", std::to_string(num));
  set_attribute(*node, "output_group", std::to_string(output_group));
}

void NecessaryObjects::read_xml(const gleam::xml::NodeList& document, const std::string& path) {
  const gleam::xml::NodePtr node = gleam::xml::Node::find(document, path);
  if (!node) {
    report("node");
    return;
  }
  const gleam::xml::Attribute* n = node->attribute("num");
  const gleam::xml::Attribute* g = node->attribute("output_group");
  // Both attributes are checked before either field is set, so a half-written element changes
  // neither.
  if (!n || !g) {
    report("num && output_group");
    return;
  }
  num = node_int(*node, "num", 0, object_counts, path);
  output_group = node_int(*node, "output_group", 0, object_counts, path);
}

void remove_place(Places& places, size_t index) {
  if (index >= places.size()) return;
  places[index] = places.back();
  places.pop_back();
}

void remove_places(Places& places, std::vector<size_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // Going down matters because each removal moves the last place into the gap. For indices 1 and 4
  // of five places, removing 1 first would move place 4 into slot 1, and index 4 would then miss
  // it. Duplicates are dropped for the same reason: a second removal would hit the moved place.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) remove_place(places, *it);
}

ObjDataPool randomable_pool(const ObjsDataManager& manager, const ObjKeys& keys, bool takeable_only) {
  ObjDataPool pool;
  for (const ObjDataPtr& data : manager.objs_with_keys(keys, true, true)) {
    if (takeable_only && !has_takeable_presentation(manager, *data)) continue;
    // Keying by name lets the generators strike an object by its name once a place holds it.
    pool[data->name.str()] = data;
  }
  return pool;
}

bool fits_place(const ObjsDataManager& manager, const ObjData& data, const Place& place) {
  return is_any_state_contain_keys(manager, data, place.keys());
}

// Draws a candidate, then one of the places it fits. A candidate that fits nowhere is removed from
// the caller's list, so each failed pass shortens the list and the loop ends. The winner and its
// place stay in their lists; the caller removes them.
std::pair<int, int> fill_random_place(const ObjsDataManager& manager, ObjDataList& candidates, Places& places) {
  for (;;) {
    if (candidates.empty() || places.empty()) return {-1, -1};
    const size_t c = static_cast<size_t>(platform::rand()) % candidates.size();
    std::vector<size_t> fitting;
    for (size_t p = 0; p < places.size(); ++p) {
      if (fits_place(manager, *candidates[c], places[p])) fitting.push_back(p);
    }
    if (!fitting.empty()) {
      const size_t p = fitting[static_cast<size_t>(platform::rand()) % fitting.size()];
      places[p].obj_creation_data().obj_data_name = candidates[c]->name;
      return {static_cast<int>(p), static_cast<int>(c)};
    }
    candidates[c] = candidates.back();
    candidates.pop_back();
  }
}

void drop_not_everpresent(Places& chosen, float not_everpresent_percentage) {
  std::vector<size_t> others;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (!chosen[i].obj_everpresent()) others.push_back(i);
  }
  // The fraction is cut off: of 5 such places at 70 percent, 5 * 30 / 100 = 1.5 gives 1 removal.
  const auto k = static_cast<size_t>(static_cast<float>(others.size()) * (100.0f - not_everpresent_percentage) / 100.0f);
  remove_places(chosen, draw_distinct(others, k));
}

}  // namespace varok::game::logic
