/*
 * Rebuilds the list of dynamic objects that level.xml describes and binds the marked places to
 * them. Each description first gathers its states, and only then are the places named by the
 * states' child elements given positions, because a bound place needs one position per state. Both
 * steps look places up by object name, so the markup's places have to be loaded beforehand.
 * Numbered values come from a path-addressed attribute reader, while the child elements are walked
 * in a parsed tree of the same document.
 */
#include <map>

#include "logic/Game.h"
#include "logic/InterpolatorsManager.h"
#include "logic/LevelMarking.h"
#include "logic/Report.h"
#include "logic/TextValues.h"
#include "logic/XmlValues.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

gleam::ConfigValueReadOnly<bool> cheating("debug/@cheating", false);

// The fallback counts only when the attribute is absent. Any present text other than "true" or
// "1", such as "True" or "yes", gives false even if the fallback is true.
bool attribute_bool_or(const gleam::XmlAttributesReader& reader, const std::string& key, bool fallback) {
  if (!reader.exists(key)) return fallback;
  const std::string text = reader.value(key);
  return text == "true" || text == "1";
}

}  // namespace

// Only the name is cleared; the place stays in the list, so indexes into it keep their meaning.
void LevelMarking::drop_unknown_place_objects(Game& game) {
  for (Place& place : m_places) {
    if (!place.obj_name().empty() && !game.objs_data_manager().exist(place.obj_name())) {
      place.obj_creation_data().obj_data_name = StrDup();
    }
  }
}

// Each element is read once. A level with several windows would otherwise get every description
// once per window and report each of its children as bound twice; states with a presentation of
// their own are drawn in the first window.
void LevelMarking::read_dyn_objs(Game& game, const std::string& document_path) {
  m_dyn_objs_document.clear();
  gleam::XmlAttributesReader reader;
  reader.load(document_path);
  gleam::xml::XmlNodeReader tree;
  if (!tree.load(document_path)) report("loaded");
  // Shared by all descriptions of the document, so that a second binding of the same object can
  // name the description that took it first.
  std::map<std::string, std::string> bound;  // object name -> description id
  const ObjsDataManager& manager = game.objs_data_manager();
  const int32_t window = 0;
  for (int n = 0;; ++n) {
    const std::string path = "dyn_obj" + std::to_string(n);
    // The numbering must have no gap: with dyn_obj0 and dyn_obj2 only the first is read.
    if (!reader.exists(path + "/@id")) break;
    DynObjInfo info;
    info.id = reader.value(path + "/@id");
    // Has to come before the states, which use the name to find the dynamic object's data and to
    // load their own presentations.
    if (game.host().load_obj_data_file) info.name = StrDup(game.host().load_obj_data_file(document_path, path));
    info.locked = attribute_bool_or(reader, path + "/@locked", false);
    info.key_name = reader.value(path + "/@key_name");
    if (reader.exists(path + "/mini_game/@type") && reader.exists(path + "/mini_game/@id")) {
      info.mini_game_type = reader.value(path + "/mini_game/@type");
      info.mini_game_id = reader.value(path + "/mini_game/@id");
    }
    // Pairs of state index and object name, held back until the final number of states is known.
    std::vector<std::pair<size_t, std::string>> children;
    for (int k = 0;; ++k) {
      const std::string state_path = path + "/state" + std::to_string(k);
      DynObjState state;
      // A state either borrows the look and position of a place that holds the named object, or
      // carries a presentation of its own.
      if (reader.exists(state_path + "/@obj_name")) {
        const StrDup obj_name(reader.value(state_path + "/@obj_name"));
        const ObjDataPtr obj_data = manager.obj_data(obj_name);
        if (!obj_data) report("obj_data");
        Place* place = find_place_by_obj_name(obj_name);
        if (!place) report("place_it != m_places.end()");
        // This ends the whole list of states, not just this one; the states already read are kept.
        if (!obj_data || !place) break;
        state.presentation = first_presentation_name(*obj_data);
        state.drawing_params = place->obj_creation_data().position();
        state.place_id = place->id();
        if (auto dyn_data = std::dynamic_pointer_cast<DynamicObjData>(manager.obj_data(info.name))) {
          dyn_data->add_presentation(state.presentation);
        } else {
          report("dyn_obj_data");
        }
      } else {
        const std::string p = state_path + "/presentation";
        // All four attributes are required. A missing one ends the list, which is also how the
        // loop stops after the last state.
        if (!reader.exists(p + "/@file_name") || !reader.exists(p + "/@plane_index") ||
            !reader.exists(p + "/@position") || !reader.exists(p + "/@level")) {
          break;
        }
        if (game.host().load_dyn_obj_data_file) {
          state.presentation = StrDup(game.host().load_dyn_obj_data_file(info.name.str(), document_path, p));
        }
        const Vector2I pos = string_to_vector2i(reader.value(p + "/@position"), true);
        state.drawing_params = Position(window, leading_int(reader.value(p + "/@plane_index")),
                                        {static_cast<float>(pos.x), static_cast<float>(pos.y)},
                                        leading_int(reader.value(p + "/@level")), true);
        if (game.host().image_params) state.drawing_params.image.set_image_params(game.image_params(state.presentation));
      }
      state.separate_window = attribute_bool_or(reader, state_path + "/@separate_window", false);
      InterpolatorsManager::load_xml(reader, state_path + "/movement", state.movement);
      info.states.push_back(std::move(state));
      // The tree is addressed from the root element, hence the "level/" that the reader's paths do
      // without.
      if (const auto node = gleam::xml::Node::find(tree.nodes(), "level/" + state_path)) {
        for (const auto& child : node->children) {
          if (child->name != "child") continue;
          if (const gleam::xml::Attribute* name = child->attribute("obj_name")) {
            // Here k is also the state's index in info.states, since each earlier pass either
            // added exactly one state or left the loop.
            children.emplace_back(static_cast<size_t>(k), to_narrow(name->value()));
          }
        }
      }
    }
    for (const auto& [k, name] : children) {
      auto [it, fresh] = bound.emplace(name, info.id);
      // The first binding stays in the map. The same name under two states of one description is
      // reported too, then with the same id twice.
      if (!fresh) {
        report("Ошибка привязки объекта к DynamicObj с id = " + info.id + " в level.xml: объект с obj_name = " +
               name + " уже привязан в level.xml к DynamicObj c id = " + it->second);
      }
    }
    for (const auto& [k, name] : children) {
      Place* place = find_place_by_obj_name(StrDup(name));
      if (!place || k >= info.states.size()) {
        report("place_it != m_places.end() && state_index < dyn_obj_info.states.size()");
        continue;
      }
      ObjCreationData& data = place->obj_creation_data();
      // Reported only when the place's parent or number of positions disagrees with the document;
      // the message box additionally needs the cheating setting.
      if (data.parent_id != info.id || data.positions.size() != info.states.size()) {
        const std::string text = "Точке разметки с place_id = " + std::to_string(place->id()) +
                                 " будут изменены позиции в соответствии с привязанным DynamicObj в level.xml. "
                                 "Проверьте корректность новых позиций и сохраните разметку";
        report(text);
        if (cheating.value()) ask(text, "Warning", platform::kMbOk | platform::kMbIconWarning);
      }
      const Position first = data.positions.empty() ? Position() : data.positions.front();
      std::vector<Position> positions(info.states.size(), first);
      // Each state starts from a copy of the place's first position, and only the child's own
      // state is marked as placed. With three states and a child of state1 the marks are 0, 1, 0.
      for (size_t i = 0; i < positions.size(); ++i) positions[i].placed = (i == k) ? 1 : 0;
      data.set_parent(info.id, std::move(positions));
    }
    // Children are gathered only after a state was added, so a description dropped here has bound
    // no place.
    if (info.states.empty()) {
      report("!dyn_obj_info.states.empty()");
      continue;
    }
    m_dyn_objs_document.push_back(std::move(info));
  }
}

}  // namespace varok::game::logic
