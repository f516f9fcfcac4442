/*
 * Converts the reactions of level objects, each an event paired with an action, between XML and
 * memory, and plays their sounds. Type names become ids through two tables; the action id then
 * selects a data class, which reads and writes its own attributes. ObjReaction ties these steps
 * together in both directions. At run time ObjEvent::matches decides whether a fired event
 * concerns a reaction, and play_obj_sound checks a path from the data before playing it.
 */
#include "logic/ObjAction.h"

#include "logic/XmlValues.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

// Indices into an object's states or a compound's parts, never more than a level could hold; a
// tooltip shown a countable number of times, -1 for always.
constexpr Range<int> state_indices{0, 1000};
constexpr Range<int> part_indices{0, 1000};
constexpr Range<int> tooltip_repeats{-1, 1000000};

// The position in each table is the id, so the order must follow the obj_event and obj_action
// constants. A new id needs its name here too: an entry left out would be a null pointer, which
// index_of would try to compare as text.
constexpr const char* event_names[obj_events_count] = {"click", "animation_has_played", "cursor_pointing", "take",
                                                      "state_is_set"};
constexpr const char* action_names[obj_actions_count] = {"set_state", "set_cursor_type", "tooltip",
                                                        "compound_set_part", "play_sound"};

int index_of(const char* const* table, int count, std::string_view text) {
  for (int i = 0; i < count; ++i)
    if (text == table[i]) return i;
  return -1;
}

}  // namespace

// An unknown name is reported and gives -1, which obj_event_id_to_text turns into an empty string.
int obj_event_id_from_text(std::string_view text) {
  const int id = index_of(event_names, obj_events_count, text);
  if (id < 0) report_expect("Wrong obj_event_type: " + std::string(text));
  return id;
}

int obj_action_id_from_text(std::string_view text) {
  const int id = index_of(action_names, obj_actions_count, text);
  if (id < 0) report_expect("Wrong obj_action_type: " + std::string(text));
  return id;
}

std::string obj_event_id_to_text(int id) {
  return id >= 0 && id < obj_events_count ? event_names[id] : std::string();
}

std::string obj_action_id_to_text(int id) {
  return id >= 0 && id < obj_actions_count ? action_names[id] : std::string();
}

void ObjActionSetState::write_properties(gleam::xml::Node& node) const {
  set_attribute(node, "obj_name", obj_name.str());
  set_attribute(node, "state_index", std::to_string(state_index));
  set_attribute(node, "item_required_obj_name", item_required_obj_name.str());
}

void ObjActionSetState::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  obj_name = StrDup(reader.value(path + "/@obj_name"));
  // Unlike the two names, the index goes through the required reader and is held to state_indices,
  // 0 to 1000.
  state_index = read_required_int(reader, path + "/@state_index", state_indices);
  item_required_obj_name = StrDup(reader.value(path + "/@item_required_obj_name"));
}

void ObjActionData_CursorType::write_properties(gleam::xml::Node& node) const {
  set_attribute(node, "cursor_type", cursor_type_to_str(cursor_type));
}

void ObjActionData_CursorType::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  cursor_type = cursor_type_from_str(attribute_string_required(reader, path + "/@cursor_type"), true);
}

void ObjActionTooltip::write_properties(gleam::xml::Node& node) const {
  set_attribute(node, "lang_xml_path", lang_xml_path);
  set_attribute(node, "times_num", std::to_string(times_num));
  set_attribute(node, "dtime", to_string(dtime));
  // The attribute is left out when there is no position, and read_xml takes its absence as
  // no_position. Writing a default here would turn an unplaced tooltip into a placed one.
  if (!no_position) set_attribute(node, "position", vector2i_to_string(position));
}

void ObjActionTooltip::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  lang_xml_path = attribute_string_required(reader, path + "/@lang_xml_path");
  times_num = attribute_signed_int(reader, path + "/@times_num", -1, tooltip_repeats);
  dtime = attribute_float(reader, path + "/@dtime", 0.0f, bounds::effect_seconds);
  const std::string position_key = path + "/@position";
  if (reader.exists(position_key)) {
    position = attribute_vector2i(reader, position_key, {}, bounds::place);
    no_position = false;
  } else {
    no_position = true;
  }
}

void ObjActionDataCompoundSetPart::write_properties(gleam::xml::Node& node) const {
  set_attribute(node, "compound_obj_name", compound_obj_name.str());
  set_attribute(node, "part_index", std::to_string(part_index));
  set_attribute(node, "need_appear_compound_part_and_disappear_obj",
                bool_to_text(need_appear_compound_part_and_disappear_obj));
  // An absent shift is different from a zero shift, so only a set value is written. On reading, a
  // missing attribute clears any shift the object held before.
  if (pos_shift_dst) set_attribute(node, "pos_shift_dst", vector2f_to_string(*pos_shift_dst));
}

void ObjActionDataCompoundSetPart::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  compound_obj_name = StrDup(attribute_string_required(reader, path + "/@compound_obj_name"));
  part_index = read_required_int(reader, path + "/@part_index", part_indices);
  need_appear_compound_part_and_disappear_obj =
      read_required_bool(reader, path + "/@need_appear_compound_part_and_disappear_obj");
  const std::string shift_key = path + "/@pos_shift_dst";
  if (reader.exists(shift_key))
    pos_shift_dst = attribute_vector2f(reader, shift_key, {}, bounds::place_f);
  else
    pos_shift_dst.reset();
}

void ObjActionData_PlaySound::write_properties(gleam::xml::Node& node) const {
  set_attribute(node, "file_path_relative", file_path_relative);
}

void ObjActionData_PlaySound::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  file_path_relative = attribute_string_required(reader, path + "/@file_path_relative");
}

// The one place that links an action id to its data class, so a new action needs a case here as
// well as a name in action_names. An unknown id, including -1, gives null.
std::shared_ptr<ObjActionData> make_obj_action_data(int id) {
  switch (id) {
    case obj_action_set_state: return std::make_shared<ObjActionSetState>();
    case obj_action_set_cursor_type: return std::make_shared<ObjActionData_CursorType>();
    case obj_action_tooltip: return std::make_shared<ObjActionTooltip>();
    case obj_action_compound_set_part: return std::make_shared<ObjActionDataCompoundSetPart>();
    case obj_action_play_sound: return std::make_shared<ObjActionData_PlaySound>();
    default: return nullptr;
  }
}

std::string sound_path_of(const std::string& relative) { return "data/sound/game/Objects/" + relative; }

// Refuses an empty path, a leading separator, a colon anywhere and any component that is exactly
// two dots, and then returns an empty string. So "a/../b" is refused, while "a..b" passes because
// whole components are compared.
std::string safe_sound_path_of(const std::string& relative) {
  bool safe = !relative.empty() && relative[0] != '/' && relative[0] != '\\' &&
              relative.find(':') == std::string::npos;
  // Every component, whichever separator the data uses.
  size_t start = 0;
  // The bound includes the size itself, so a path ending in a separator gets one last empty
  // component. After the final component start becomes size + 1 and the loop ends.
  while (safe && start <= relative.size()) {
    size_t end = relative.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0) safe = false;
    start = end + 1;
  }
  if (!safe) {
    report_expect("sound path leaves the sounds folder: " + relative);
    return {};
  }
  return sound_path_of(relative);
}

int play_obj_sound(const ObjActionData_PlaySound& data) {
  const std::string path = safe_sound_path_of(data.file_path_relative);
  // A refused path is empty and has already been reported, so the caller gets no_sound_id and
  // nothing is played.
  if (path.empty()) return gleam::no_sound_id;
  return gleam::play_sound(path, false, false);
}

bool ObjEvent::matches(const ObjEvent& fired) const {
  if (type() != fired.type()) return false;
  // A side without data sets no condition, so equal types are enough. With data on both sides, the
  // reaction's data decides whether it accepts the fired one.
  if (!has_data() || !fired.has_data()) return true;
  return data()->accepts(*fired.data());
}

bool ObjReaction::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  const std::string event_key = path + "/event/@type";
  const std::string action_key = path + "/action/@type";
  // Both type attributes must exist. Otherwise the reaction is left untouched and false tells the
  // caller there was none to read.
  if (!reader.exists(event_key) || !reader.exists(action_key)) return false;
  // The event gets no data, so a reaction loaded from XML matches on the event type alone.
  event.set(obj_event_id_from_text(reader.value(event_key)), nullptr);
  const int action_id = obj_action_id_from_text(reader.value(action_key));
  std::shared_ptr<ObjActionData> data = make_obj_action_data(action_id);
  // An unknown action has no data to read. The reaction still counts as read and keeps the id -1.
  if (data) data->read_xml(reader, path + "/action");
  action.set(action_id, std::move(data));
  return true;
}

// Writes the nodes read_xml looks for: the type first, then the attributes of the data, if there
// is any. An id outside the table gives an empty type text.
void ObjReaction::write_xml(gleam::xml::Node& node) const {
  gleam::xml::Node& event_node = node_at(node, "event");
  set_attribute(event_node, "type", obj_event_id_to_text(event.type()));
  if (event.has_data()) event.data()->write_properties(event_node);
  gleam::xml::Node& action_node = node_at(node, "action");
  set_attribute(action_node, "type", obj_action_id_to_text(action.type()));
  if (action.has_data()) action.data()->write_properties(action_node);
}

}  // namespace varok::game::logic
