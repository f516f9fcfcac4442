#pragma once
// The generator of the play mode by_title: draws the task elements a level asks for, puts an
// object for each into the markup, builds the titles task list, then fills the fixed places and
// a share of the free places.
#include <string>
#include <vector>

#include "logic/NecessaryObjects.h"
#include "logic/TaskElement.h"

namespace varok::game::logic {

class NecessaryObjectsTitles : public NecessaryObjects {
 public:
  static constexpr const char* type_name = "class varok::game::logic::NecessaryObjectsTitles";

  // The base body, u8 1, the elements (u32 count, each as a shared object reference).
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool check_marking(Game& game, const Places& places) override;
  NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                        float random_filling_percentage, float not_everpresent_percentage) override;
  bool is_data_correct(const ObjsDataManager& manager) override;
  void write_xml(gleam::xml::NodeList& document, const std::string& path) const override;
  void read_xml(const gleam::xml::NodeList& document, const std::string& path) override;
  void read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                         const std::string& path, Places& places) override;

  TaskElements task_elements;
};

// The compound place and the places of the objects that install its parts; false (reported)
// when some part has no place.
struct CompoundPlaces {
  size_t compound_place = 0;
  std::vector<size_t> part_places;
};
bool resolve_compound_element(const ObjsDataManager& manager, const TaskElementCompoundComplete& element,
                              const Places& places, CompoundPlaces& result);

}  // namespace varok::game::logic
