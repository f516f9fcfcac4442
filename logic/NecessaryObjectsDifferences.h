#pragma once
// The generator of the play mode search_differences: every object stands in both windows except
// `num` takeable ones, drawn at random, that stand in one window only: the differences.
#include <string>

#include "logic/NecessaryObjects.h"

namespace varok::game::logic {

class NecessaryObjectsDifferences : public NecessaryObjects {
 public:
  static constexpr const char* type_name = "class varok::game::logic::NecessaryObjectsDifferences";

  // The base body; u8 0.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool check_marking(Game& game, const Places& places) override;
  NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                        float random_filling_percentage, float not_everpresent_percentage) override;
  bool is_data_correct(const ObjsDataManager& /*manager*/) override { return true; }
  void write_xml(gleam::xml::NodeList& document, const std::string& path) const override;
};

}  // namespace varok::game::logic
