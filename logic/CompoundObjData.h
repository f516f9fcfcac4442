#pragma once
// Object data of an object assembled from parts, each part naming the item object that belongs
// in it and the presentation read for it.
#include <vector>

#include "logic/ObjData.h"

namespace varok::game::logic {

struct CompoundObjPart {
  StrDup item_obj_name;
  StrDup presentation;
  friend bool operator==(const CompoundObjPart&, const CompoundObjPart&) = default;
};

struct CompoundObjData : ObjData {
  CompoundObjData() : ObjData(obj_kind_compound) {}
  VAROK_OBJ_DATA_KIND_COPIES(CompoundObjData)

  std::vector<StrDup> presentations_names() const override;
  // Writes the base part only; the compound presentation and the parts are reported as not
  // written ("M_NOT_IMPLEMENTED;//!!!!").
  void write_xml(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const override;
  void read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                const PresentationReader& presentation_reader) override;

  StrDup compound_presentation;
  std::vector<CompoundObjPart> parts;
};

}  // namespace varok::game::logic
