/*
 * Turns a level's numbered action elements into a list of descriptors, each pairing a type number
 * with a data object of the matching class. For each element the descriptor looks its type name up
 * in the name table, creates the object for that index and has it read its own attributes from the
 * same key. A false result passes back up and ends the list, while an unknown type name leaves by
 * exception.
 */
#include "Core/LevelActions.h"

#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

// The position is the type number: "comics" at index 4 becomes level_action_comics, so this order
// must match the enum.
const char* const level_action_type_names[level_action_types_count] = {
    "dialog", "scenario_action", "mini_game", "game", "comics", "animation_a3d"};

namespace {

// Both values, or neither: an action with half its data is not stored.
bool read_pair(const gleam::XmlAttributesReader& xml, const std::string& key, const char* first_name,
               std::string& first, const char* second_name, std::string& second) {
  const std::string first_key = key + "/@" + first_name;
  const std::string second_key = key + "/@" + second_name;
  // Both keys are checked before either value is assigned, so a missing second attribute leaves
  // the first string untouched.
  if (!xml.exists(first_key) || !xml.exists(second_key)) return false;
  first = xml.value(first_key);
  second = xml.value(second_key);
  return true;
}

bool read_one(const gleam::XmlAttributesReader& xml, const std::string& key, const char* name, std::string& value) {
  const std::string full = key + "/@" + name;
  if (!xml.exists(full)) return false;
  value = xml.value(full);
  return true;
}

// The default branch serves animation_a3d; a newly added type without its own case would get that
// object too.
std::shared_ptr<LevelActionData> make_action_data(int type) {
  switch (type) {
    case level_action_dialog: return std::make_shared<LevelActionData_Dialog>();
    case level_action_scenario_action: return std::make_shared<LevelActionData_ScenarioAction>();
    case level_action_mini_game: return std::make_shared<LevelActionData_MiniGame>();
    case level_action_game: return std::make_shared<LevelActionData_Game>();
    case level_action_comics: return std::make_shared<LevelActionData_Comics>();
    default: return std::make_shared<LevelActionData_animation_a3d>();
  }
}

}  // namespace

bool LevelActionData_Dialog::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  if (!read_one(xml, key, "id", id)) return false;
  const std::string background_key = key + "/@background_level";
  if (xml.exists(background_key)) background_level = "/dialogs/" + xml.value(background_key);
  // Numbering must start at 0 without gaps: with need_for_open_0 and need_for_open_2 present, only
  // the first is stored.
  for (unsigned k = 0;; ++k) {
    const std::string need_key = key + "/@need_for_open_" + std::to_string(k);
    if (!xml.exists(need_key)) break;
    need_for_open.push_back(logic::attribute_unsigned(xml, need_key, 0));
  }
  return true;
}

bool LevelActionData_ScenarioAction::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return read_pair(xml, key, "id", id, "image", image);
}

bool LevelActionData_MiniGame::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return read_pair(xml, key, "mini_game_type", mini_game_type, "id", id);
}

bool LevelActionData_Game::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return read_one(xml, key, "fname", fname);
}

bool LevelActionData_Comics::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return read_pair(xml, key, "images_folder", images_folder, "fragments_skin_path", fragments_skin_path);
}

bool LevelActionData_animation_a3d::read(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return read_one(xml, key, "id", id);
}

bool LevelActionDescriptor::load(const gleam::XmlAttributesReader& xml, const std::string& key) {
  const std::string type_key = key + "/@type";
  if (!xml.exists(type_key)) return false;
  const std::string name = xml.value(type_key);
  int found = -1;
  for (int i = 0; i < level_action_types_count && found < 0; ++i)
    if (name == level_action_type_names[i]) found = i;
  // Returning false here would end the level's list, silently dropping this action and those after
  // it.
  if (found < 0)
    throw_runtime_error(SourcePlace{"LevelActionDescriptor", __LINE__, "varok::game::core::LevelActionDescriptor::load"},
                        "Did not find type: " + name + " LevelAction::path = " + key);
  // Both fields are set before the attributes are read, so after a false result the descriptor may
  // already hold a type and a partly empty object.
  type = found;
  data = make_action_data(found);
  const bool data_loaded = data->read(xml, key);
  VAROK_EXPECT(data_loaded);
  return data_loaded;
}

bool read_level_actions(LevelActions& actions, const gleam::XmlAttributesReader& xml, const std::string& key) {
  for (int m = 0;; ++m) {
    // A new descriptor for each pass keeps a failed load out of the list, as it is dropped at the
    // break.
    LevelActionDescriptor action;
    if (!action.load(xml, key + "/action" + std::to_string(m))) break;
    actions.push_back(std::move(action));
  }
  return !actions.empty();
}

// For the types dialog, game, game the result is 1. Callers must test for the no-game value before
// using the result as an index.
uint32_t level_first_game_action(const LevelActions& actions) {
  for (size_t i = 0; i < actions.size(); ++i)
    if (actions[i].type == level_action_game) return static_cast<uint32_t>(i);
  return 0xFFFFFFFFu;
}

}  // namespace varok::game::core
