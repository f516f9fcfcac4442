#pragma once
// The actions a level of the campaign plays one after the other, as the campaign document lists
// them under a level's element ("action0", "action1", ...).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::core {

enum LevelActionType : int32_t {
  level_action_dialog = 0,
  level_action_scenario_action = 1,
  level_action_mini_game = 2,
  level_action_game = 3,
  level_action_comics = 4,
  level_action_animation_a3d = 5,
};
inline constexpr int level_action_types_count = 6;

// The action type names as the document writes them, in type order.
extern const char* const level_action_type_names[level_action_types_count];

class LevelActionData {
 public:
  virtual ~LevelActionData() = default;
  // Reads the kind's attributes below the action key; false when a required one is missing
  // (nothing is stored then).
  virtual bool read(const gleam::XmlAttributesReader& xml, const std::string& key) = 0;
};

class LevelActionData_Dialog : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  std::string id;
  // "/dialogs/" and the level the dialog is shown over; empty for none.
  std::string background_level;
  std::vector<uint32_t> need_for_open;
};

class LevelActionData_ScenarioAction : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  std::string id;
  std::string image;
};

class LevelActionData_MiniGame : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  std::string mini_game_type;
  std::string id;
};

class LevelActionData_Game : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  // The level's path under the levels folder, without extension.
  std::string fname;
};

class LevelActionData_Comics : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  std::string images_folder;
  std::string fragments_skin_path;
};

class LevelActionData_animation_a3d : public LevelActionData {
 public:
  bool read(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  std::string id;
};

struct LevelActionDescriptor {
  int32_t type = 0;
  std::shared_ptr<LevelActionData> data;

  // False when the key has no type or the kind's required attributes are missing; an unknown
  // type throws std::runtime_error.
  bool load(const gleam::XmlAttributesReader& xml, const std::string& key);
};

using LevelActions = std::vector<LevelActionDescriptor>;

// Reads key + "/action0", "/action1", ... up to the first that is missing or incomplete; true
// when at least one was read.
bool read_level_actions(LevelActions& actions, const gleam::XmlAttributesReader& xml, const std::string& key);

// The index of the first hidden-object game among the actions; 0xFFFFFFFF without one.
uint32_t level_first_game_action(const LevelActions& actions);

}  // namespace varok::game::core
