#pragma once
// The level's window onto the object data: records, presentations, shadows and light sources by
// interned name, and the filtered lists that task lists and generators choose from. Maps iterate
// in interning order, so the same seed draws the same objects on every run.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "logic/AnimatedObjData.h"
#include "logic/CompoundObjData.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/ObjData.h"
#include "logic/PresentationData.h"

namespace varok::game::logic {

// The representation types of an object's image in a task list.
enum RepresentationType : int { representation_contour = 0, representation_icon = 1, representation_part = 2 };

using ObjDataPtr = std::shared_ptr<ObjData>;
using ObjDataList = std::vector<ObjDataPtr>;
using PresentationDataPtr = std::shared_ptr<PresentationData>;

class ObjsDataManager {
 public:
  struct Data {
    template <class T>
    using Map = std::map<StrDup, std::shared_ptr<T>, StrDupSequenceLess>;
    Map<ObjData> objs;
    Map<PresentationData> presentations;
    Map<ShadowData> shadows;
    Map<LightSourcePresentationData> light_sources;
    std::function<bool(const std::string&, int)> representation_exists;
  };

  // An empty data set of its own.
  ObjsDataManager();
  explicit ObjsDataManager(std::shared_ptr<Data> data);

  // Shares the other manager's data.
  void assign(const ObjsDataManager& other) { m_data = other.m_data; }
  const std::shared_ptr<Data>& data() const { return m_data; }

  bool exist(StrDup name) const;
  ObjDataPtr obj_data(StrDup name) const;
  bool presentation_exists(StrDup id) const;
  PresentationDataPtr presentation(StrDup id) const;
  // The same records without a share in them, null when missing: the queries that every object
  // makes every frame read a field and let go, and the shares' atomic counts cost more than that.
  // Valid while the data keeps the record.
  const ObjData* find_obj_data(StrDup name) const;
  const PresentationData* find_presentation(StrDup id) const;
  bool shadow_exists(StrDup id) const;
  std::shared_ptr<ShadowData> shadow(StrDup id) const;
  bool light_source_exists(StrDup id) const;
  std::shared_ptr<LightSourcePresentationData> light_source(StrDup id) const;
  std::vector<std::string> shadow_names() const;

  ObjDataList all_objs(bool only_randomable, bool no_items) const;
  ObjDataList objs_with_presentation(StrDup presentation_id, bool only_randomable, bool no_items) const;
  ObjDataList objs_with_keys(const ObjKeys& keys, bool only_randomable, bool no_items) const;
  ObjDataList objs_with_title_key(const std::string& title_key, bool only_randomable, bool no_items) const;
  ObjDataList objs_of_kind(int kind) const;

 private:
  std::shared_ptr<Data> m_data;
};

bool has_presentation(const ObjsDataManager& manager, const ObjData& record, StrDup presentation_id);
bool has_presentation(const ObjsDataManager& manager, StrDup obj_name, StrDup presentation_id);
PresentationDataPtr first_takeable_presentation(const ObjsDataManager& manager, const ObjData& record);
bool has_takeable_presentation(const ObjsDataManager& manager, const ObjData& record);
bool has_takeable_presentation(const ObjsDataManager& manager, StrDup obj_name);
// The first of presentations_names; reported ("!presentations_names.empty()") and empty when none.
StrDup first_presentation_name(const ObjData& record);
StrDup first_presentation_name(const ObjsDataManager& manager, StrDup obj_name);
PresentationDataPtr first_presentation(const ObjsDataManager& manager, const ObjData& record);
PresentationDataPtr first_presentation(const ObjsDataManager& manager, StrDup obj_name);
std::string first_title_key(const ObjsDataManager& manager, const ObjData& record);
std::string first_title_key(const ObjsDataManager& manager, StrDup obj_name);
StrDup presentation_with_title_key(const ObjsDataManager& manager, const ObjData& record, const std::string& title_key);
bool has_title_key(const ObjsDataManager& manager, const ObjData& record, const std::string& title_key);
bool has_title_key(const ObjsDataManager& manager, StrDup obj_name, const std::string& title_key);
StrDup presentation_with_keys(const ObjsDataManager& manager, const ObjData& record, const ObjKeys& keys);
bool is_any_state_contain_keys(const ObjsDataManager& manager, const ObjData& record, const ObjKeys& keys);
bool is_any_state_contain_keys(const ObjsDataManager& manager, StrDup obj_name, const ObjKeys& keys);
std::string title_key_of_presentation(const ObjsDataManager& manager, StrDup presentation_id);

}  // namespace varok::game::logic
