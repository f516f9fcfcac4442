#pragma once
// The generator of the play mode by_image: draws the presentations the task asks for, places an
// object showing each (preferring objects the markup already placed), adds random pictures up to
// the asked count, fills part of the free places and drops a share of the takeable extras.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logic/NecessaryObjects.h"
#include "logic/PlayParams.h"

namespace varok::game::logic {

class NecessaryObjectsImages : public NecessaryObjects {
 public:
  static constexpr const char* type_name = "class varok::game::logic::NecessaryObjectsImages";

  // The factory's generator reads its image type from the stream.
  NecessaryObjectsImages() : m_image_type(3) {}
  explicit NecessaryObjectsImages(ImageType type) : m_image_type(type) {}

  // The base body; u8 0; i32 image type; the names (u32 count, texts).
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  bool check_marking(Game& game, const Places& places) override;
  NecessaryObjectsResult& generate_objs(NecessaryObjectsResult& result, Game& game, Places places,
                                        float random_filling_percentage, float not_everpresent_percentage) override;
  bool is_data_correct(const ObjsDataManager& manager) override;
  void write_xml(gleam::xml::NodeList& document, const std::string& path) const override;
  // obj0, obj1 ... attributes first, then the "presentation_name" of every child "obj".
  void read_xml(const gleam::xml::NodeList& document, const std::string& path) override;
  void read_score_groups(const ObjsDataManager& manager, const gleam::xml::NodeList& document,
                         const std::string& path, Places& places) override;

  int32_t image_type() const { return m_image_type; }
  std::vector<StrDup> presentation_names;

 private:
  int32_t m_image_type;
};

// Fills one place by `fill_random_place` and appends `count` entries for it; the candidate's data
// and a copy of the place, or a null data when no place was found.
std::pair<ObjDataPtr, Place> fill_place_with_states(const ObjsDataManager& manager, std::vector<ObjCreationData>& objs,
                                                    ObjDataList& candidates, Places& places, size_t count);
// Removes (last into its slot, walking from the end) every candidate having the presentation.
void drop_objs_with_presentation(const ObjsDataManager& manager, ObjDataList& candidates, StrDup presentation);

}  // namespace varok::game::logic
