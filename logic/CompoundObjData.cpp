/*
 * Loads the data of an object made of parts from XML and lists the presentations it uses: the
 * base's names first, then the compound one, then those of the parts in order. The caller's reader
 * supplies the names of the compound and part presentations.
 */
#include "logic/CompoundObjData.h"

#include <stdexcept>

#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

std::vector<StrDup> CompoundObjData::presentations_names() const {
  std::vector<StrDup> names = ObjData::presentations_names();
  add_unique(names, compound_presentation);
  for (const CompoundObjPart& part : parts) add_unique(names, part.presentation);
  return names;
}

void CompoundObjData::write_xml(gleam::xml::Node& parent, const std::string& path,
                                const PresentationWriter& writer) const {
  write_base(parent, path, writer);
  report_expect("M_NOT_IMPLEMENTED;//!!!!");
}

void CompoundObjData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                               const PresentationReader& presentation_reader) {
  read_base(reader, path, presentation_reader);
  compound_presentation = presentation_reader(reader, path + "/CompoundObj/presentation");
  if (compound_presentation.empty()) report_expect("!first_presentation_id.empty()");
  std::vector<CompoundObjPart> read_parts;
  // Parts are numbered from 0 and the first gap ends the list: with state0, state1 and state3 in
  // the document, two parts are read and state3 is not looked at.
  for (int i = 0;; ++i) {
    const std::string part_path = path + "/CompoundObj/state" + std::to_string(i);
    if (!presentation_reader) throw std::bad_function_call();
    // The part's presentation is read (and kept by the caller) before the part is tested.
    const StrDup presentation = presentation_reader(reader, part_path + "/presentation");
    const std::string item_key = part_path + "/@item_obj_name";
    if (!reader.exists(item_key) || presentation.empty()) break;
    read_parts.push_back({StrDup(reader.value(item_key)), presentation});
  }
  // Assigned only now, so an exception while reading a part keeps the previous parts, though
  // compound_presentation is already new.
  parts = std::move(read_parts);
}

}  // namespace varok::game::logic
