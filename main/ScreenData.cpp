/*
 * Prepares what a screen needs before it is built and decides whether two preparations stand for
 * the same screen. Constructors only store the identity (type, skin path and a dialog id, level or
 * mini-game key), while `load` does the slow work, with the derived versions calling their base
 * first to take the skin's resource group. Flags and null checks make a repeated `load` skip
 * groups already taken and mini-game data already made. The destructors read the same flags to
 * give groups back.
 */
#include "main/ScreenData.h"

#include <mutex>

#include "Core/DialogsXml.h"
#include "Core/MiniGameType.h"
#include "Core/MiniGamesXml.h"
#include "Core/ObjsDataReader.h"
#include "Gui/play/GameDesktop.h"
#include "logic/LevelMarking.h"
#include "main/DialogScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "minigames/restore_places/RestorePlacesPrecomputeData.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/quests/Quest.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTalkersFolder = "data/Gui/talkers/";
constexpr const char* kMiniGameCommonGroup = "menu/MiniGameScreen";

}  // namespace

ScreenDataBasic::ScreenDataBasic(ScreenSystem& system, int32_t type_, std::string skin_path_)
    : screen_system(&system), type(type_), skin_path(std::move(skin_path_)) {}

// Only a group that `load` took is given back, so data that was queued but never loaded releases
// nothing.
ScreenDataBasic::~ScreenDataBasic() {
  if (resources_loaded) gleam::skin_access().unload_resources(skin_path);
}

bool ScreenDataBasic::equals(const ScreenDataBasic& other) const { return same_screen(other); }

void ScreenDataBasic::load() {
  if (resources_loaded) return;
  gleam::skin_access().load_resources(skin_path);
  // Set after the call, so a load that throws leaves the flag false and the destructor does not
  // unload a group that was never fully taken.
  resources_loaded = true;
}

DialogScreenData::DialogScreenData(ScreenSystem& system, std::string skin_path_, std::string dialog_id_)
    : ScreenDataBasic(system, screen_data_dialog, std::move(skin_path_)), dialog_id(std::move(dialog_id_)) {}

// The skin path alone cannot tell two dialogs apart when they share a skin, so the id is compared
// too.
bool DialogScreenData::equals(const ScreenDataBasic& other) const {
  const auto* dialog = dynamic_cast<const DialogScreenData*>(&other);
  if (dialog == nullptr) {
    expect_failed("dialog_data");
    return false;
  }
  return same_screen(other) && dialog_id == dialog->dialog_id;
}

// Failure is reported, not thrown: an unknown id leaves `sub_quest` null, and whoever builds the
// screen has to expect that.
void DialogScreenData::load() {
  ScreenDataBasic::load();
  sub_quest = core::load_dialogs_xml(dialog_id);
  if (!sub_quest) {
    // The joined message is a temporary that lives until the end of this full expression, so the
    // pointer from `c_str` is valid only during the call.
    expect_failed((to_narrow(u"Не загружен dialog с dialog_id = ") + dialog_id).c_str());
    return;
  }
  // A sub-quest without a dialog has no talker to show.
  if (!sub_quest->dialog()) return;
  const gleam::quests::QuestDialog& dialog = *sub_quest->dialog();
  // Pictures are fetched for the whole dialog, not just its first phrase; an index that yields no
  // phrase is skipped.
  for (size_t i = 0; i < dialog.size(); ++i)
    if (const gleam::quests::QuestDialogPhrase* phrase = dialog.phrase_at(i))
      resources->image(kTalkersFolder + phrase->talker, false, 1);
}

GameScreenData::GameScreenData(ScreenSystem& system, std::string skin_path_,
                               std::shared_ptr<const LevelInfo> level_info_, int32_t load_objects_)
    : ScreenDataBasic(system, screen_data_game, std::move(skin_path_)),
      level_info(std::move(level_info_)),
      load_objects(load_objects_) {}

GameScreenData::GameScreenData(ScreenSystem& system, std::shared_ptr<const LevelInfo> level_info_)
    : GameScreenData(system, "menu/game", std::move(level_info_), 0) {}

// Levels are compared by directory, not by pointer, so two separate `LevelInfo` objects for one
// directory match. If either side has no level, they match only when both have none.
bool GameScreenData::equals(const ScreenDataBasic& other) const {
  const auto* game = dynamic_cast<const GameScreenData*>(&other);
  if (game == nullptr) {
    expect_failed("game_data");
    return false;
  }
  if (!same_screen(other)) return false;
  if (!level_info || !game->level_info) return level_info == game->level_info;
  return level_info->level_dir == game->level_info->level_dir;
}

// With `load_objects` at 0 only the skin group is loaded and `objects_resources` stays null, so
// users of that cache must check it. Otherwise the cache is created even if the level or its file
// turns out to be missing; it is then just empty.
void GameScreenData::load() {
  ScreenDataBasic::load();
  if (load_objects == 0) return;
  objects_resources = std::make_shared<lib::ImagesCache>();
  core::PresentationDataList presentations;
  core::Session* session = gui::session();
  if (!level_info) {
    expect_failed("level_info");
  } else if (session != nullptr) {
    const LevelDataFiles files = logic::LevelMarking::level_data_files(level_info->level_dir);
    gleam::XmlAttributesReader reader;
    if (!reader.load(files.objs_data_file_path)) {
      expect_failed("xml_reader.load(level_data_files.objs_data_file_path.c_str())");
    } else {
      // `objs` is filled because the reader produces both lists, but only the presentations are
      // used here; the objects are dropped at the end of the block.
      core::ObjDataList objs;
      session->objs_data_reader().load_static_objs(reader, objs, presentations);
    }
  }
  // This is a report, not a limit: with 12 presentations the check fails, and the loop below still
  // loads 12 pictures.
  if (presentations.size() >= 10) expect_failed("presentations_data.size() < 10");
  // `session` may be null here, but then the list was never filled, so the loop body does not run
  // and the pointer is not followed.
  for (const auto& presentation : presentations)
    objects_resources->image(session->objs_data_reader().obj_image_path(presentation->file_name));
}

// The base is initialised before the members, so the skin is worked out from `key_` while it is
// still whole; only afterwards is it moved into `key`.
MiniGameBasicScreenData::MiniGameBasicScreenData(ScreenSystem& system, int32_t mini_game_type_, std::string key_)
    : ScreenDataBasic(system, screen_data_mini_game, mini_game_screen_skin(key_)),
      mini_game_type(mini_game_type_),
      key(std::move(key_)) {}

// The common group goes first, then the base destructor gives back the screen's own group. Each
// has its own flag because a load can fail between the two.
MiniGameBasicScreenData::~MiniGameBasicScreenData() {
  if (common_resources_loaded) gleam::skin_access().unload_resources(kMiniGameCommonGroup);
}

bool MiniGameBasicScreenData::equals(const ScreenDataBasic& other) const {
  const auto* mini_game = dynamic_cast<const MiniGameBasicScreenData*>(&other);
  if (mini_game == nullptr) {
    expect_failed("game_data");
    return false;
  }
  return same_screen(other) && mini_game_type == mini_game->mini_game_type && key == mini_game->key;
}

void MiniGameBasicScreenData::load() {
  ScreenDataBasic::load();
  if (common_resources_loaded) return;
  gleam::skin_access().load_resources(kMiniGameCommonGroup);
  common_resources_loaded = true;
}

// Unlike the two kinds below, bad settings leave `precompute_data` null here, so another `load`
// reads the settings again.
void PuzzleScreenData::load() {
  MiniGameBasicScreenData::load();
  // Cut once however often it loads.
  if (precompute_data) return;
  puzzle::PuzzleSettings settings;
  try {
    settings.read(mini_games_xml(), key);
  } catch (const MiniGameSettingsError&) {
    // The screen reads the settings again when it is built and reports them there, on the main
    // thread, with the action left open; no data is made from them.
    precompute_data.reset();
    return;
  }
  auto data = std::make_shared<puzzle::PuzzlePrecomputeData>();
  data->load(settings);
  // Stored only once the data is complete: if its `load` throws, the member stays null and no
  // half-made data is handed on.
  precompute_data = std::move(data);
}
void PipeMoveScreenData::load() {
  MiniGameBasicScreenData::load();
  // Cut and marked once however often it loads.
  if (precompute_data) return;
  auto data = std::make_shared<pipe_move::PipeMovePrecomputeData>();
  pipe_move::PipeMoveSettings settings;
  try {
    settings.read(mini_games_xml(), key);
    data->load(settings);
  } catch (const MiniGameSettingsError&) {
    // The data stays empty: the screen reads the settings again when it is built and reports
    // them there, on the main thread, with the action left open.
  }
  // Stored after a settings error too. The pointer is then set but the data is empty, so a
  // non-null pointer does not prove usable data, and a later `load` returns early without a second
  // try.
  precompute_data = std::move(data);
}
void RestorePlacesScreenData::load() {
  MiniGameBasicScreenData::load();
  // As with pipe move, one attempt is final, whether it succeeded or met a settings error.
  if (precompute_data) return;
  auto data = std::make_shared<restore_places::RestorePlacesPrecomputeData>();
  restore_places::RestorePlacesSettings settings;
  try {
    settings.read(mini_games_xml(), key);
    data->load(settings);
  } catch (const MiniGameSettingsError&) {
    // The data stays empty: the screen reads the settings again when it is built and reports
    // them there, on the main thread, with the action left open.
  }
  precompute_data = std::move(data);
}

// Needs the application and its screen system to exist already, as both are dereferenced
// unchecked. Nothing is loaded yet. A new type with precomputed data needs its own case here, or
// it falls to the plain kind and `precompute_data` stays null.
std::shared_ptr<MiniGameBasicScreenData> make_mini_game_screen_data(int32_t mini_game_type, const std::string& key) {
  ScreenSystem& system = *game::game_app()->game_screen_system();
  switch (mini_game_type) {
    case mini_game_puzzle:
      return std::make_shared<PuzzleScreenData>(system, mini_game_type, key);
    case mini_game_pipe_move:
      return std::make_shared<PipeMoveScreenData>(system, mini_game_type, key);
    case mini_game_restore_places:
      return std::make_shared<RestorePlacesScreenData>(system, mini_game_type, key);
    default:
      return std::make_shared<MiniGameBasicScreenData>(system, mini_game_type, key);
  }
}

}  // namespace varok::game::gui
