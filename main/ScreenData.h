#pragma once
// What a coming screen needs that takes long to load: its skin's resource group, a dialog's
// talker pictures, a level's static object pictures, a mini-game's precomputed data. The data is
// made cheaply on the main thread with the identity of its screen; `load` may then run on the
// screen-data loader's thread or on the main thread, and the screen built from it takes what it
// loaded. Resource groups that `load` takes are given back when the data goes.
#include <cstdint>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"

namespace varok::gleam::quests {
class SubQuest;
}

namespace varok::game::gui {

class ScreenSystem;
struct LevelInfo;

enum ScreenDataType : int32_t { screen_data_dialog = 0, screen_data_game = 1, screen_data_mini_game = 2 };

class ScreenDataBasic {
 public:
  ScreenDataBasic(ScreenSystem& system, int32_t type, std::string skin_path);
  virtual ~ScreenDataBasic();
  ScreenDataBasic(const ScreenDataBasic&) = delete;
  ScreenDataBasic& operator=(const ScreenDataBasic&) = delete;

  // Whether both stand for the same screen; the cache asks a queued entry with the wanted data.
  virtual bool equals(const ScreenDataBasic& other) const;
  virtual void load();

  ScreenSystem* screen_system;
  int32_t type;
  std::string skin_path;
  bool resources_loaded = false;
  std::shared_ptr<lib::ImagesCache> resources = std::make_shared<lib::ImagesCache>();

 protected:
  bool same_screen(const ScreenDataBasic& other) const { return type == other.type && skin_path == other.skin_path; }
};

class DialogScreenData : public ScreenDataBasic {
 public:
  DialogScreenData(ScreenSystem& system, std::string skin_path, std::string dialog_id);
  bool equals(const ScreenDataBasic& other) const override;
  // Finds the sub-quest and keeps its phrases' talker pictures in `resources`.
  void load() override;

  std::string dialog_id;
  std::shared_ptr<gleam::quests::SubQuest> sub_quest;
};

class GameScreenData : public ScreenDataBasic {
 public:
  GameScreenData(ScreenSystem& system, std::string skin_path, std::shared_ptr<const LevelInfo> level_info,
                 int32_t load_objects);
  // The play screen's data for a level, its objects loaded only when the screen is taken.
  explicit GameScreenData(ScreenSystem& system, std::shared_ptr<const LevelInfo> level_info = {});
  // A preloaded level with its objects matches a request without them.
  bool equals(const ScreenDataBasic& other) const override;
  void load() override;

  std::shared_ptr<const LevelInfo> level_info;
  int32_t load_objects;
  std::shared_ptr<lib::ImagesCache> objects_resources;
};

class MiniGameBasicScreenData : public ScreenDataBasic {
 public:
  MiniGameBasicScreenData(ScreenSystem& system, int32_t mini_game_type, std::string key);
  ~MiniGameBasicScreenData() override;
  bool equals(const ScreenDataBasic& other) const override;
  // The screen's group and the mini-games' common group, each once.
  void load() override;

  int32_t mini_game_type;
  std::string key;
  bool common_resources_loaded = false;
  std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precompute_data;
};

// The kinds that prepare precomputed data: the common groups, then the data computed from the
// key's settings.
class PuzzleScreenData : public MiniGameBasicScreenData {
 public:
  using MiniGameBasicScreenData::MiniGameBasicScreenData;
  void load() override;
};
class PipeMoveScreenData : public MiniGameBasicScreenData {
 public:
  using MiniGameBasicScreenData::MiniGameBasicScreenData;
  void load() override;
};
class RestorePlacesScreenData : public MiniGameBasicScreenData {
 public:
  using MiniGameBasicScreenData::MiniGameBasicScreenData;
  void load() override;
};

// The kind of the type (puzzle, pipe move, restore places, else the plain kind), with the
// application's screen system.
std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(int32_t mini_game_type, const std::string& key);

}  // namespace varok::game::gui
