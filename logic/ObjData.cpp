/*
 * Reads, writes and merges object data records as XML. read_base and write_base handle the shared
 * fields: child elements for name, group and flags, then state_0, state_1 and so on, each with a
 * presentation and its numbered reactions. The static and dynamic kinds call read_base first and
 * then add their fallback form or their own fields. States keep presentations by id only; the
 * callbacks passed in read and write the contents.
 */
#include "logic/ObjData.h"

#include <algorithm>

#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

void ObjData::add_unique(std::vector<StrDup>& names, StrDup name) {
  if (name.empty()) return;
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

std::vector<StrDup> ObjData::presentations_names() const {
  std::vector<StrDup> names;
  for (const ObjState& state : states) add_unique(names, state.presentation_name);
  return names;
}

void ObjData::write_xml(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const {
  write_base(parent, path, writer);
}

void ObjData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                       const PresentationReader& presentation_reader) {
  read_base(reader, path, presentation_reader);
}

// The kinds' assign_all falls back here for a record of another class, so kind itself is not
// copied.
void ObjData::assign_common(const ObjData& other) {
  if (this == &other) return;
  name = other.name;
  group = other.group;
  item = other.item;
  randomable = other.randomable;
  states = other.states;
}

void ObjData::read_base(const gleam::XmlAttributesReader& reader, const std::string& path,
                        const PresentationReader& presentation_reader) {
  name = StrDup(reader.value(path + "/name/@value"));
  const std::string group_key = path + "/group/@value";
  group = reader.exists(group_key) ? reader.value(group_key) : std::string("Others");
  item = attribute_bool(reader, path + "/item/@value", false);
  randomable = attribute_bool(reader, path + "/randomable/@value", false);
  // Built aside and swapped in, so that a conversion error leaves no half-read state list.
  std::vector<ObjState> read_states;
  // Numbers must run from 0 without a gap: with state_0, state_1 and state_3 present, only the
  // first two are read.
  for (int n = 0;; ++n) {
    const std::string state_path = path + "/state_" + std::to_string(n);
    ObjState state;
    state.presentation_name = presentation_reader(reader, state_path + "/presentation");
    for (int m = 0;; ++m) {
      ObjReaction reaction;
      // A reaction of unknown type still counts; only one lacking an event or action type ends the
      // list.
      if (!reaction.read_xml(reader, state_path + "/reactions/reaction_" + std::to_string(m))) break;
      state.reactions.push_back(std::move(reaction));
    }
    // The presentation decides whether a state exists, so reactions gathered under an element
    // without one are dropped with it.
    if (state.presentation_name.empty()) break;
    read_states.push_back(std::move(state));
  }
  // Name, group and flags are already overwritten by now; only the states wait for a complete
  // reading.
  states.swap(read_states);
}

void ObjData::write_base(gleam::xml::Node& parent, const std::string& path, const PresentationWriter& writer) const {
  gleam::xml::Node& element = node_at(parent, path);
  set_attribute(node_at(element, "name"), "value", name.str());
  set_attribute(node_at(element, "group"), "value", group);
  set_attribute(node_at(element, "item"), "value", bool_to_text(item));
  set_attribute(node_at(element, "randomable"), "value", bool_to_text(randomable));
  for (size_t n = 0; n < states.size(); ++n) {
    const ObjState& state = states[n];
    gleam::xml::Node& state_node = node_at(element, "state_" + std::to_string(n));
    if (state.presentation_name.empty())
      report_expect("!presentation_name.empty()");
    else
      writer(*gleam::xml::Node::create(state_node, "presentation"), state.presentation_name);
    // Made even for a state without reactions; read_base then finds no reaction_0 and keeps an
    // empty list.
    gleam::xml::Node& reactions = *gleam::xml::Node::create(state_node, "reactions");
    for (size_t m = 0; m < state.reactions.size(); ++m)
      state.reactions[m].write_xml(*gleam::xml::Node::create(reactions, "reaction_" + std::to_string(m)));
  }
}

void StaticObjData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                             const PresentationReader& presentation_reader) {
  read_base(reader, path, presentation_reader);
  const StrDup single = presentation_reader(reader, path + "/presentation");
  // Numbered states win: the single presentation is used only when read_base found none.
  if (!single.empty() && states.empty()) states.push_back(ObjState{single, {}});
}

void StaticObjData::add_state(StrDup obj_name, StrDup presentation_id) {
  name = obj_name;
  if (!VAROK_EXPECT(states.empty())) return;
  states.push_back(ObjState{presentation_id, {}});
}

std::vector<StrDup> DynamicObjData::presentations_names() const {
  std::vector<StrDup> names = ObjData::presentations_names();
  // With states naming a and b and presentations holding b and c, the result is a, b, c.
  for (StrDup id : presentations) add_unique(names, id);
  return names;
}

void DynamicObjData::write_xml(gleam::xml::Node& parent, const std::string& path,
                               const PresentationWriter& writer) const {
  write_base(parent, path, writer);
  throw_exception("NOT IMPLEMENTED");
}

void DynamicObjData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path,
                              const PresentationReader& presentation_reader) {
  read_base(reader, path, presentation_reader);
  // Unlike the base fields, these are attributes of the record's own element, not of child
  // elements.
  change_state_sound = reader.value(path + "/@change_state_sound");
  states_cyclic = attribute_bool(reader, path + "/@states_cyclic", true);
  change_state_only_if_no_child = attribute_bool(reader, path + "/@change_state_only_if_no_child", false);
}

}  // namespace varok::game::logic
