#pragma once
// The markup checks of the necessary-objects generators: can every object that a level may ask
// for get a free place of its own, whatever the generator draws? Objects are x nodes, the free
// places (numbered by their position in the list passed in) are y nodes, and an object may take
// a place when its data fits the place's keys. Both checks only answer; they change neither the
// places nor the object data.
#include <cstdint>
#include <memory>
#include <vector>

#include "logic/BipartiteMatching.h"
#include "logic/ObjsDataManager.h"
#include "logic/Place.h"

namespace varok::game::logic {

// Every title requirement (one list of candidate object data each) must get a place, and beyond
// them at least `extra_count` of the random objects.
class PlacementCheck {
 public:
  bool run(const ObjsDataManager& manager, const std::vector<ObjDataList>& title_candidates,
           const ObjDataList& random_objs, int extra_count, const Places& free_places);

  // The last graph built by run: title nodes first, then random nodes.
  std::shared_ptr<lib::maximum_bipartite_matching::Graph> graph;
};

// What one group still needs: `remaining` more objects drawn from the candidates, of which
// counts[i] already stand in fixed places.
struct GroupNeed {
  ObjDataList candidates;
  std::vector<int> counts;
  int remaining = 0;
};

// Every group must receive its remaining objects, spread evenly over its candidates: the ones
// held least often are placed first.
class GroupsPlacementCheck {
 public:
  struct GroupInfo {
    ObjDataList mandatory;  // all of these (an object data may repeat)
    ObjDataList optional;   // optional_count of these
    int optional_count = 0;
  };

  bool run(const ObjsDataManager& manager, const std::vector<GroupNeed>& needs, const Places& free_places);

  // The even spread of one need over its candidates.
  static GroupInfo prepare(const GroupNeed& need);

  // Node numbering: the groups in order, each with its mandatory nodes, then its optional ones.
  // A group past the list is reported and gives 0.
  int32_t first_mandatory_node(size_t group) const;
  int32_t first_optional_node(size_t group) const;
  int32_t end_of_nodes(size_t group) const;

  std::vector<GroupInfo> m_groups_info;
  std::shared_ptr<lib::maximum_bipartite_matching::Graph> graph;
};

}  // namespace varok::game::logic
