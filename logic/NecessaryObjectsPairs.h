#pragma once
// The generator of the play mode search_pairs: decides which pairs the scene holds, puts the pair
// objects into places (preferring places where the markup already put them), carries the other
// fixed objects over, fills part of the free places and builds the pairs task list.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "logic/NecessaryObjects.h"
#include "logic/PlayParams.h"

namespace varok::game::logic {

class TasksListPairs;

class NecessaryObjectsPairs : public NecessaryObjects {
 public:
  static constexpr const char* type_name = "class varok::game::logic::NecessaryObjectsPairs";

  // An object data with its first presentation.
  struct Entry {
    ObjDataPtr data;
    PresentationDataPtr presentation;
  };
  // Objects that may pair with each other.
  using Option = std::vector<Entry>;
  using ObjTable = std::map<std::string, Entry>;

  NecessaryObjectsPairs() = default;
  explicit NecessaryObjectsPairs(SearchPairsTaskMode mode) : task_mode(mode) {}

  // The base body; u8 0; i32 task mode; the titles (u32 count, texts).
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  // Ten generations in a row must each make exactly `num` pairs.
  bool check_marking(Game& game, const Places& places) override;
  NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                        float random_filling_percentage, float not_everpresent_percentage) override;
  bool is_data_correct(const ObjsDataManager& manager) override;
  void write_xml(gleam::xml::NodeList& document, const std::string& path) const override;
  // obj0, obj1 ... attributes first, then the "title_key" of every child "obj".
  void read_xml(const gleam::xml::NodeList& document, const std::string& path) override;
  void read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                         const std::string& path, Places& places) override;

  // For each candidate, an option with every later candidate it pairs with, and a single option
  // when it pairs with none (two copies of it make a pair).
  static std::vector<Option> build_options(const std::vector<Entry>& candidates, const TasksListPairs& list);
  // Places one pair of some option; (made, the pair's title).
  static std::pair<bool, std::string> add_pair(const ObjsDataManager& manager, const std::vector<Option>& options,
                                               Places& places, Places& chosen, TasksListPairs& list);

  int32_t task_mode = pairs_task_mode_titles;
  std::vector<std::string> titles;
};

}  // namespace varok::game::logic
