#pragma once
// The generator of a play-parameters variant: it holds the part of the level document that says
// which objects the level asks for, checks it against the object data, and at the start of a new
// level chooses the objects of the places and builds the task list. The placement steps that
// several generators share live here too.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logic/ObjCreationData.h"
#include "logic/ObjsDataManager.h"
#include "logic/Place.h"
#include "src/varok/Stream.h"

namespace varok::gleam::xml {
struct Node;
using NodeList = std::vector<std::shared_ptr<Node>>;
}  // namespace varok::gleam::xml

namespace varok::game::logic {

class Game;
class TaskList;

struct NecessaryObjectsResult {
  std::vector<ObjCreationData> objs;
  std::shared_ptr<TaskList> task_list;
  // How many of the objects asked for the level could not give (its places or objects too few).
  size_t shortfall = 0;
};

class NecessaryObjects : public io::Object {
 public:
  // u8 0; num; output_group.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  virtual bool check_marking(Game& game, const Places& places) = 0;
  // Clears the result first; `places` is the generator's own copy.
  virtual NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                                float random_filling_percentage,
                                                float not_everpresent_percentage) = 0;
  virtual bool is_data_correct(const ObjsDataManager& manager) = 0;
  // Sets "num" and "output_group" on the element at the path (created when missing).
  virtual void write_xml(gleam::xml::NodeList& document, const std::string& path) const;
  // Both attributes or neither: a missing element is reported as "node", a missing attribute as
  // "num && output_group".
  virtual void read_xml(const gleam::xml::NodeList& document, const std::string& path);
  virtual void read_score_groups(const ObjsDataManager& /*manager*/, const gleam::xml::NodeList& /*document*/,
                                 const std::string& /*path*/, Places& /*places*/) {}

  int32_t num = 0;
  int32_t output_group = 0;
};

using ObjDataPool = std::map<std::string, ObjDataPtr>;

// The last place moves into the index's slot.
void remove_place(Places& places, size_t index);
// Removes the places of the indices, highest first.
void remove_places(Places& places, std::vector<size_t> indices);
// k distinct entries in random order (all of them when k exceeds the list).
template <class T>
std::vector<T> draw_distinct(std::vector<T> list, size_t k);
// Randomable, non-item object data that fit the keys, by name.
ObjDataPool randomable_pool(const ObjsDataManager& manager, const ObjKeys& keys, bool takeable_only);
// (place index, candidate index), or (-1, -1); names the place after the candidate.
std::pair<int, int> fill_random_place(const ObjsDataManager& manager, ObjDataList& candidates, Places& places);
// Removes from the chosen places all but about p percent of those that are not everpresent.
void drop_not_everpresent(Places& chosen, float not_everpresent_percentage);
// Whether the object data fits the place's keys.
bool fits_place(const ObjsDataManager& manager, const ObjData& data, const Place& place);

}  // namespace varok::game::logic

#include "logic/NecessaryObjectsDraw.h"
