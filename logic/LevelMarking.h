#pragma once
// What a level is made of: its document (level.xml: play-parameter variants, windows, plane
// sizes, music, prize and default results, dynamic objects) and its markup file (places, the
// dynamic-object descriptions as they stood when the markup was saved, the place id counter).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "logic/DynObjInfo.h"
#include "logic/NecessaryObjects.h"
#include "logic/Person.h"
#include "logic/ObjDrawingParams.h"
#include "logic/Place.h"
#include "logic/PlayParams.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game {

struct LevelDataFiles {
  std::string level_marking_file_path;
  std::string objs_data_file_path;
  std::string shadows_data_file_path;
  std::string light_sources_data_file_path;
};

namespace logic {

class Game;

struct WindowRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

class LevelMarking {
 public:
  static constexpr uint8_t markup_version = 4;

  // Empties everything, stores the path and loads the document, the markup file (when it
  // exists) and the dynamic objects. A document that cannot be opened is a hard error.
  void load_level(Game& game, const std::string& level_path, bool checks);
  // The names of the level's four data files: the document's attributes, or the level path
  // with ".dat", "_objs.xml", "_shadows.xml" and "_light_sources.xml". A file that the level
  // editor saved into the per-user folder stands in for the data's own when it reads whole; a
  // copy that does not, or a folder in its place, is reported and the data's own named.
  static LevelDataFiles level_data_files(const std::string& level_path);
  // The same with the copies under that folder.
  static LevelDataFiles level_data_files(const std::string& level_path, const std::string& user_folder);
  // The data's own names, without the per-user copies.
  static LevelDataFiles level_data_files_in_data(const std::string& level_path);
  // Where the level editor saves those files: their copies under the folder (the per-user
  // folder). A name is empty when the folder is empty or the data's name steps out of it.
  static LevelDataFiles user_copies(const LevelDataFiles& files, const std::string& folder);
  // The "/@dimensions" of the document's first window; (0, 0), reported, when unreadable.
  static Vector2I level_window_size(const std::string& document_path);

  // The preferred variant (debug/@play_mode_prefer) or a random one; none is a hard error.
  const PlayParams& play_params_rand() const;
  const std::vector<PlayParams>& play_params() const { return m_play_params; }

  // A new level's objects and task list from the level's chosen play parameters: the generator
  // gets copies of the places that no dynamic object's state uses, and the task list gets the
  // play parameters' necessary action.
  NecessaryObjectsResult generate_necessary_objs(Game& game);
  // Whether the generator of every variant can always fill the markup; all variants are asked.
  bool check_marking(Game& game);

  // The markup file's body: reads places, saved lists and counter, then repairs duplicate ids.
  // False when the stream ends or fails before all of it was read (what came before is kept).
  bool read_markup(io::IStream& in);
  // Writes version 4: places, the current list, the document list and the counter.
  void write_markup(io::OStream& out) const;
  // Writes the markup file there (a temporary file replaces the target). False, reported, when it
  // cannot be written; the old file stays then. The level editor writes into the per-user copies.
  bool save_to(const std::string& path) const;

  // The description of the current list with a state that shows the place, and that state.
  std::pair<std::string, int32_t> dyn_obj_state_of_place(int32_t place_id) const;
  bool place_in_dyn_obj(int32_t place_id) const;
  void erase_place(size_t index);
  const DynObjInfo* dyn_obj_info_by_id(const std::string& id) const;
  // The last place that holds the object (each repeat reported), or none.
  Place* find_place_by_obj_name(StrDup obj_name);
  int32_t next_id() { return m_next_place_id++; }

  const std::string& level_path() const { return m_level_file_path_without_ext; }
  const std::vector<WindowRect>& windows() const { return m_windows; }
  const std::vector<Vector2I>& plane_sizes() const { return m_plane_sizes; }
  Places& places() { return m_places; }
  const Places& places() const { return m_places; }
  DynObjInfos& dyn_objs() { return m_dyn_objs; }
  const DynObjInfos& dyn_objs() const { return m_dyn_objs; }
  const DynObjInfos& dyn_objs_document() const { return m_dyn_objs_document; }
  DynObjInfos& dyn_objs_document() { return m_dyn_objs_document; }
  const DynObjInfos& saved_dyn_objs() const { return m_saved_dyn_objs; }
  const DynObjInfos& saved_dyn_objs_document() const { return m_saved_dyn_objs_document; }
  const std::vector<PersonParams>& persons() const { return m_persons; }
  std::vector<PersonParams>& persons() { return m_persons; }
  const std::string& playlist() const { return m_playlist; }
  const std::string& sounds_list() const { return m_sounds_list; }
  int32_t prize() const { return m_prize; }
  int32_t result_default() const { return m_result_default; }
  int32_t result_default_delta() const { return m_result_default_delta; }
  int32_t place_id_counter() const { return m_next_place_id; }
  void set_place_id_counter(int32_t n) { m_next_place_id = n; }

  // Gives the states of each plane the lowest levels and lifts the free places above them.
  void arrange_levels();
  // Renumbers the levels of a plane whose first positions clash; true when any was changed.
  bool check_levels();

 private:
  friend struct LevelMarkingTestAccess;

  void reset(const std::string& level_path);
  void read_document(Game& game, const std::string& document_path);
  void read_dyn_objs(Game& game, const std::string& document_path);
  // The score groups of every variant's generator, set on the places.
  void read_score_groups(Game& game, const std::string& document_path);
  // The load's checks: unknown objects dropped, drawing levels, and the developer switches.
  void run_checks(Game& game);
  // Places whose object names no known object data lose the name.
  void drop_unknown_place_objects(Game& game);
  void choose_current_dyn_objs(bool markup_read);
  void repair_place_ids();
  bool some_state_without_place(const DynObjInfos& infos) const;

  std::string m_level_file_path_without_ext;
  std::vector<PlayParams> m_play_params;
  std::vector<WindowRect> m_windows;
  std::vector<Vector2I> m_plane_sizes;
  Places m_places;
  DynObjInfos m_dyn_objs;
  DynObjInfos m_dyn_objs_document;
  DynObjInfos m_saved_dyn_objs;
  DynObjInfos m_saved_dyn_objs_document;
  std::vector<PersonParams> m_persons;
  std::string m_playlist;
  std::string m_sounds_list;
  int32_t m_prize = 0;
  int32_t m_result_default = 0;
  int32_t m_result_default_delta = 0;
  int32_t m_next_place_id = 0;
};

// Lets tests set what otherwise only the level document gives.
struct LevelMarkingTestAccess {
  static void set_plane_sizes(LevelMarking& marking, std::vector<Vector2I> sizes) {
    marking.m_plane_sizes = std::move(sizes);
  }
};

// The two integers joined by "; ".
std::string vector2i_to_str(const Vector2I& v);

// The part of the path after its last "/" or "\".
std::string level_base_name(const std::string& level_path);

}  // namespace logic
}  // namespace varok::game
