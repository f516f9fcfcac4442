#pragma once
// The autosave of a level in progress: which level it is, the running level's own record and the
// play field's penalty blots, in one object stream, with the blots' picture in a file beside it.
// The file is written whole beside the save and renamed over it, so a crash leaves the previous
// save or the new one; the picture follows its save through a pending file (below), so that a
// reader finds a save with its own picture. A save that cannot be read is reported, kept aside
// under another name, and the level starts afresh.
#include <cstdint>
#include <string>

#include "Core/LevelActionID.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {
class Game;
class GameCreator;
}  // namespace varok::game::logic

namespace varok::game::gui {

// Which level a game screen plays: a campaign level has a level-action id; a scene without one
// (a test or tool scene) has no head-up display, posts no action 66 and plays no start sound.
struct LevelInfo {
  core::LevelActionID level_action_id;
  std::string level_name;
  // The level's path without extension ("data/logic/levels/garden/garden").
  std::string level_dir;

  // The level of that folder name under the configuration's "levels/@dir", without an action id.
  static LevelInfo from_name(const std::string& level_name);
  static LevelInfo with_id(const core::LevelActionID& action_id, const std::string& level_name);
  // The directories alone decide: the action that started a level does not make it another one.
  bool same_level(const LevelInfo& other) const { return level_dir == other.level_dir; }

  // u8 1; the id; the directory; the name. A form 0 holds no id: neither its text nor its index
  // follows, and the id reads empty with index 0.
  static io::OStream& write(io::OStream& out, const LevelInfo& info);
  static io::IStream& read(io::IStream& in, LevelInfo& info);

  friend bool operator==(const LevelInfo&, const LevelInfo&) = default;
};

inline bool level_info_dir_differs(const LevelInfo& a, const LevelInfo& b) { return !a.same_level(b); }

}  // namespace varok::game::gui

namespace varok::game::core {

// The play field's penalty blots as a level's autosave keeps them: a record in the save's stream
// and a picture beside the save file. The play field's blots implement it; the save only calls.
class SavedBlots {
 public:
  virtual ~SavedBlots() = default;
  // The record in the save's stream.
  virtual void save(io::OStream& out) = 0;
  // The bytes of the picture file that goes with the record just saved; empty for none.
  virtual std::string picture_file() = 0;
  // The record, then the picture beside the save at `save_path` when there is one.
  virtual void restore(io::IStream& in, const std::string& save_path) = 0;
  // A level that did not come from its save counts its blot fouls from 0.
  virtual void reset_count() = 0;
};

// The blot picture beside a save: the save's folder and name without extension, "_foul_blot.png".
std::string foul_blot_picture_path(const std::string& save_path);

// Two files cannot be replaced in one step. A save with a picture to replace first writes the
// pending file (the picture's path and ".pending": a tag, the new save's bytes, the new picture's
// bytes), then renames the save in, then puts the picture in place and deletes the pending file.
// Settling finishes or drops what a cut save left: when the save on disk is the one the pending
// file names, its picture goes in place; otherwise the older pair stands and the pending file
// goes. Nothing to settle is the usual case. False (reported) when a picture that belongs to the
// save could not be put in place; the pending file then stays for the next try.
bool settle_blot_picture(const std::string& save_path);

// Deletes a save with the blot picture and the pending file beside it, the save first. False when
// the save stays.
bool delete_level_save(const std::string& save_path);

}  // namespace varok::game::core

namespace varok::game {

class LevelStateIo {
 public:
  LevelStateIo(gui::LevelInfo& info, logic::Game& game, core::SavedBlots& blots, std::string path)
      : m_info(info), m_game(game), m_blots(blots), m_path(std::move(path)) {}

  // A record of another level (id or path) then reads as damaged.
  void expect_level(const gui::LevelInfo& info) { m_expected = info; m_check_level = true; }

  // u8 1; the level information; the game's record; the blots.
  void write(io::OStream& out) const;
  // With a creator the level starts from the record (Game::init); without one the record is only
  // read (Game::load without joining the level).
  void read(io::IStream& in, logic::GameCreator* creator);

  const std::string& path() const { return m_path; }
  gui::LevelInfo& info() { return m_info; }
  logic::Game& game() { return m_game; }
  core::SavedBlots& blots() { return m_blots; }

 private:
  gui::LevelInfo& m_info;
  logic::Game& m_game;
  core::SavedBlots& m_blots;
  std::string m_path;
  gui::LevelInfo m_expected;
  bool m_check_level = false;
};

// The player's autosave of a level: the folder, "/level_" and the level id. Empty for an id that
// could leave the folder (a separator, "..", or nothing at all).
std::string saved_game_path(const std::string& player_folder, const std::string& level_id);

// Writes the record to its path through a temporary file in the same folder, flushed, then renamed
// over the save. Without a save on disk the blot picture is put in place (or an older one deleted)
// first; over a save, through the pending file. False, with the reason, when anything fails; the
// previous save is then intact.
bool save_level_file(LevelStateIo& record, std::string* error = nullptr);

// kept: the save read, but the level could not start from it for a reason of its own (its level
// files missing or broken); the save stays where it is for a later start.
enum class LevelFileOutcome { restored, missing, damaged, kept };

// Starts the level from its autosave when there is one. A save that cannot be read is reported
// with its reason, moved aside ("<path>.damaged", numbered when taken; a folder or device at the
// path stays) and the level starts afresh, as it does without a save or when the level could not
// start from a good save. A level that did not come from its save starts with no fouls counted
// by the blots.
LevelFileOutcome start_level(LevelStateIo& record, logic::GameCreator& creator, std::string* error = nullptr);
// The same without the fresh start: the game is reset unless restored.
LevelFileOutcome restore_level_file(LevelStateIo& record, logic::GameCreator& creator, std::string* error = nullptr);

// The number of objects the task list of the saved level still needs; -1 when the file is
// missing or does not read (nothing is reported, the file is left as it is).
int32_t saved_game_objs_left(const std::string& path);

}  // namespace varok::game
