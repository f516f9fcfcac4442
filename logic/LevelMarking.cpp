/*
 * Loads a level's description and its markup, chooses between them where they overlap, and saves
 * the markup. load_level() empties the object, reads the XML document, then the binary markup if
 * its file exists, and only then picks the current dynamic objects, as that choice compares both
 * sources. Dynamic object states name their places by id, so ids must be unique. save_to() writes
 * the layout read_markup() takes and tries it on a second object before it replaces the file. The
 * path functions decide for each file between the level's own data and a user's copy.
 */
#include "logic/LevelMarking.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>

#include "framework/app/GleamAppBase.h"
#include "framework/media/PakInterface.h"
#include "logic/Game.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "logic/TextValues.h"
#include "logic/XmlValues.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "src/varok/gleam/PakIFStream.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

namespace {

// Empty means no preference, and play_params_rand() then draws by chance.
gleam::ConfigValueReadOnly<std::string> play_mode_prefer("debug/@play_mode_prefer", "");
gleam::ConfigValueReadOnly<bool> check_empty_places("debug/@check_empty_places", false);
gleam::ConfigValueReadOnly<bool> check_places_in_window("debug/@check_places_in_window", false);
// Silences the two reports only; a list whose file is missing is still cleared in read_document().
gleam::ConfigValueReadOnly<bool> skip_checking_playlists("debug/@skip_checking_playlists", false);
gleam::ConfigValueReadOnly<bool> check_level_marking("debug/@check_level_marking", false);

// The attribute reader keys the root's own attributes by its name ("level/@prize") and
// everything below it without ("window0/@position"); `key` is the document path of the text
// reported, `reader_key` the reader's.
int32_t required_int(const gleam::XmlAttributesReader& reader, const std::string& key,
                     const std::string& reader_key) {
  if (!reader.exists(reader_key)) {
    report("level_reader.exists(\"" + key + "\")");
    return 0;
  }
  return leading_int(reader.value(reader_key));
}

// One entry of the level ordering of a plane: a state's or a free place's position.
struct LevelEntry {
  // Points into m_dyn_objs or m_places, so an entry holds only until one of those lists changes
  // its size.
  Position* position;
  bool first;  // the first state of a description, or the first position of a place
};

// Gives the entries the levels 0 to n - 1 in their present order and writes them through the
// pointers. The sort is stable, so equal levels keep the order in which they were collected: 5, 2,
// 5 become 1, 0, 2.
void renumber(std::vector<LevelEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const LevelEntry& a, const LevelEntry& b) {
    return a.position->level < b.position->level;
  });
  for (size_t i = 0; i < entries.size(); ++i) entries[i].position->level = static_cast<int32_t>(i);
}

}  // namespace

std::string vector2i_to_str(const Vector2I& v) { return vector2i_to_string(v); }

std::string level_base_name(const std::string& level_path) {
  const size_t slash = level_path.find_last_of("/\\");
  return slash == std::string::npos ? level_path : level_path.substr(slash + 1);
}

// ---------------------------------------------------------------------------------------------
// The markup file.

bool LevelMarking::read_markup(io::IStream& in) {
  // Each part of an older layout is consumed even where its content is dropped, or the next list
  // would start at the wrong byte. What write_markup() writes is the layout taken from version 4
  // on.
  uint8_t version = 0;
  if (!read_version(in, markup_version, version, "level markup: unknown version")) return false;
  if (version == 0) {
    struct Legacy {};
    std::vector<Legacy> dropped;
    if (!read_list(in, dropped, 16, [](io::IStream& s, Legacy&) {
          for (int i = 0; i < 4; ++i) s.read_f32();
        })) {
      return false;
    }
    if (!read_list(in, dropped, 8, [](io::IStream& s, Legacy&) {
          s.read_f32();
          s.read_f32();
        })) {
      return false;
    }
  }
  if (!read_list(in, m_places, place_min_size, [](io::IStream& s, Place& p) { p.read(s); })) return false;
  // Only version 2 has these two lists; versions 1 and 3 go straight on.
  if (version == 2) {
    std::vector<int32_t> dropped;
    for (int list = 0; list < 2; ++list) {
      if (!read_list(in, dropped, 4, [](io::IStream& s, int32_t& n) { n = s.read_i32(); })) return false;
    }
  }
  // Markups before version 3 hold no objects, and reset() does not clear these two lists, so those
  // of a level loaded earlier would stay.
  m_saved_dyn_objs.clear();
  m_saved_dyn_objs_document.clear();
  if (version >= 3) {
    if (!read_dyn_obj_infos(in, m_saved_dyn_objs)) return false;
    if (!read_dyn_obj_infos(in, m_saved_dyn_objs_document)) return false;
  }
  if (version >= 4) m_next_place_id = in.read_i32();
  if (!in.ok()) return false;
  // Comes after the counter is read, as a repair moves it on.
  repair_place_ids();
  return true;
}

void LevelMarking::repair_place_ids() {
  // A repaired id starts past every id in use: the counter of a damaged or hand-made markup may
  // lag behind its places, and handing out its value could make a new duplicate.
  int32_t highest = -1;
  // Ids 3, 5, 3 with a counter of 4: the highest is 5, so the counter goes to 6, the third place
  // gets 6 and the counter ends at 7. The first place with an id keeps it, and with it the states
  // that name that id.
  for (const Place& place : m_places) highest = std::max(highest, place.id());
  std::set<int32_t> seen;
  bool changed = false;
  for (Place& place : m_places) {
    if (seen.insert(place.id()).second) continue;
    m_next_place_id = std::max(m_next_place_id, highest + 1);
    place.set_id(m_next_place_id++);
    highest = place.id();
    seen.insert(place.id());
    changed = true;
  }
  if (changed) report("Есть точки разметки с одинаковым ID. ID скорректированы");
}

// The current objects and the document they were made from go out as a pair and come back as the
// m_saved lists, by which choose_current_dyn_objs() tells whether the document has changed since.
void LevelMarking::write_markup(io::OStream& out) const {
  out.write_u8(markup_version);
  write_list(out, m_places, [](io::OStream& s, const Place& p) { p.write(s); });
  write_dyn_obj_infos(out, m_dyn_objs);
  write_dyn_obj_infos(out, m_dyn_objs_document);
  out.write_i32(m_next_place_id);
}

namespace {

// The written bytes read back as a level's load reads them.
bool markup_reads_back(io::MemBuf& buffer) {
  // Reads into an object of its own, so the markup being saved is untouched. An exception counts
  // as unreadable, like a failed stream.
  try {
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    in.set_exceptions(0);
    in.read_header();
    LevelMarking copy;
    return copy.read_markup(in) && in.ok();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The whole file is built in memory first: a failed stream or a failed read-back returns before
// the file on disk is touched.
bool LevelMarking::save_to(const std::string& path) const {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.set_exceptions(0);
  out.write_header();
  write_markup(out);
  if (!out.ok()) {
    report("Could not save the level markup: " + path);
    return false;
  }
  // A markup that the next load would refuse as damaged (a place or quad past what the reader
  // takes) would lose the whole file's edits there: the file keeps what it held.
  if (!markup_reads_back(buffer)) {
    report("The level markup does not read back, so it is not written: " + path);
    return false;
  }
  if (!platform::write_file_atomically(path, std::string_view(buffer.data(), buffer.size()))) {
    report("Could not save the level markup: " + path);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Queries of the markup.

std::pair<std::string, int32_t> LevelMarking::dyn_obj_state_of_place(int32_t place_id) const {
  for (const DynObjInfo& info : m_dyn_objs) {
    for (size_t k = 0; k < info.states.size(); ++k) {
      if (info.states[k].place_id == place_id) return {info.id, static_cast<int32_t>(k)};
    }
  }
  return {std::string(), -1};
}

// An empty id is the answer for not found, so this needs descriptions that have an id.
bool LevelMarking::place_in_dyn_obj(int32_t place_id) const {
  return !dyn_obj_state_of_place(place_id).first.empty();
}

// An index past the end does nothing. Later places move down by one and pointers to them no longer
// hold; states naming the erased place keep its id.
void LevelMarking::erase_place(size_t index) {
  if (index < m_places.size()) m_places.erase(m_places.begin() + static_cast<ptrdiff_t>(index));
}

const DynObjInfo* LevelMarking::dyn_obj_info_by_id(const std::string& id) const {
  for (const DynObjInfo& info : m_dyn_objs) {
    if (info.id == id) return &info;
  }
  return nullptr;
}

// Goes through the whole list to report duplicates, so the last match wins: three places of one
// name give two reports and the third place.
Place* LevelMarking::find_place_by_obj_name(StrDup obj_name) {
  Place* found = nullptr;
  for (Place& place : m_places) {
    if (!(place.obj_name() == obj_name)) continue;
    if (found) report("Несколько точек с obj_name = " + obj_name.str());
    found = &place;
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Drawing levels.

bool LevelMarking::some_state_without_place(const DynObjInfos& infos) const {
  for (const DynObjInfo& info : infos) {
    for (const DynObjState& state : info.states) {
      if (state.place_id < 0) return true;
    }
  }
  return false;
}

// On each plane the states take the lowest levels and the free places lie above them. A place that
// a state names is left out, as it is counted through that state.
void LevelMarking::arrange_levels() {
  for (size_t p = 0; p < m_plane_sizes.size(); ++p) {
    const int32_t plane = static_cast<int32_t>(p);
    std::vector<LevelEntry> states;
    for (DynObjInfo& info : m_dyn_objs) {
      for (DynObjState& state : info.states) {
        if (state.drawing_params.plane_index == plane) {
          states.push_back({&state.drawing_params, false});
        }
      }
    }
    renumber(states);
    const int32_t n = static_cast<int32_t>(states.size());
    std::vector<Position*> free_positions;
    for (Place& place : m_places) {
      if (place_in_dyn_obj(place.id())) continue;
      for (Position& pos : place.obj_creation_data().positions) {
        if (pos.plane_index == plane) free_positions.push_back(&pos);
      }
    }
    if (free_positions.empty()) continue;
    int32_t lowest = free_positions.front()->level;
    for (const Position* pos : free_positions) lowest = std::min(lowest, pos->level);
    // The free positions move up together, which keeps their order and gaps: with 3 states and
    // free levels 1 and 4, both rise by 3 - 1 = 2, to 3 and 6. Levels already above the states
    // stay.
    if (lowest < n) {
      for (Position* pos : free_positions) pos->level += n - lowest;
    }
  }
}

bool LevelMarking::check_levels() {
  bool any = false;
  for (size_t p = 0; p < m_plane_sizes.size(); ++p) {
    const int32_t plane = static_cast<int32_t>(p);
    std::vector<LevelEntry> entries;
    for (DynObjInfo& info : m_dyn_objs) {
      bool first = true;
      for (DynObjState& state : info.states) {
        if (state.drawing_params.plane_index != plane) continue;
        entries.push_back({&state.drawing_params, first});
        first = false;
      }
    }
    for (Place& place : m_places) {
      if (place_in_dyn_obj(place.id())) continue;
      bool first = true;
      for (Position& pos : place.obj_creation_data().positions) {
        if (pos.plane_index != plane) continue;
        entries.push_back({&pos, first});
        first = false;
      }
    }
    bool clash = false;
    std::set<int32_t> levels;
    for (const LevelEntry& entry : entries) {
      // Only the first entry of an object on the plane is tested against the levels seen so far,
      // so states of one object may share a level: 2, 2 is no clash, but a second object starting
      // at 2 is one.
      if (entry.first && levels.count(entry.position->level)) clash = true;
      levels.insert(entry.position->level);
    }
    if (!clash) continue;
    report("Есть позиции у объектов одной плоскости с одинаковым уровнем");
    // The states were collected before the free places, so at an equal level they get the lower
    // number.
    renumber(entries);
    report("Уровни позиций скорректированы. Проверьте и сохраните разметку");
    any = true;
  }
  return any;
}

// ---------------------------------------------------------------------------------------------
// The level document.

LevelDataFiles LevelMarking::level_data_files(const std::string& level_path) {
  return level_data_files(level_path, Gleam::GetAppDataFolder());
}

LevelDataFiles LevelMarking::level_data_files(const std::string& level_path, const std::string& user_folder) {
  LevelDataFiles files = level_data_files_in_data(level_path);
  const LevelDataFiles copies = user_copies(files, user_folder);
  // A copy that does not read whole would stand in for the level's file on every later load, play
  // included, with what it held before the damage: it is reported and the data's file read. A
  // damaged file is kept aside, so that the next save does not write over what the developer may
  // still want from it, and the developer is told where it lies.
  const auto prefer = [](std::string& file, const std::string& copy, bool (*reads_whole)(const std::string&)) {
    if (copy.empty()) return;
    const std::optional<platform::FileInfo> info = platform::file_info(copy);
    if (!info) return;
    // A folder is turned down before anything tries to read it and, unlike a file, is not put
    // aside.
    if (info->folder || !reads_whole(copy)) {
      const std::string reason = info->folder ? "is a folder" : "does not read whole";
      report_data_fault("The level's saved copy " + copy + " " + reason + ": " + file + " is read instead");
      if (!info->folder) gleam::tell_damaged_file({copy, gleam::Config::keep_aside(copy), "the level's saved copy " + reason});
      return;
    }
    file = copy;
  };
  // Reads the markup through to the end with a throwaway object, as opening alone would not show a
  // file that was cut short.
  const auto markup_reads_whole = [](const std::string& path) {
    try {
      gleam::PakIFStream in;
      in.set_exceptions(0);
      in.open(path);
      LevelMarking markup;
      return in.is_open() && markup.read_markup(in);
    } catch (const std::exception&) {
      return false;
    }
  };
  const auto xml_reads_whole = [](const std::string& path) {
    gleam::XmlAttributesReader reader;
    return reader.load(path, false) && reader.error().empty();
  };
  // Each file is judged by itself, so a level may be read partly from copies and partly from the
  // data.
  prefer(files.level_marking_file_path, copies.level_marking_file_path, markup_reads_whole);
  prefer(files.objs_data_file_path, copies.objs_data_file_path, xml_reads_whole);
  prefer(files.shadows_data_file_path, copies.shadows_data_file_path, xml_reads_whole);
  prefer(files.light_sources_data_file_path, copies.light_sources_data_file_path, xml_reads_whole);
  return files;
}

// The paths go into LevelDataFiles by position, and all are strings: the order here must follow
// its members.
LevelDataFiles LevelMarking::user_copies(const LevelDataFiles& files, const std::string& folder) {
  return {gleam::user_copy_path(folder, files.level_marking_file_path),
          gleam::user_copy_path(folder, files.objs_data_file_path),
          gleam::user_copy_path(folder, files.shadows_data_file_path),
          gleam::user_copy_path(folder, files.light_sources_data_file_path)};
}

// Paths named in the document win; the others are made from the level's own path: "levels/lake"
// gives "levels/lake.dat" and "levels/lake_objs.xml".
LevelDataFiles LevelMarking::level_data_files_in_data(const std::string& level_path) {
  ProfileBlock profile("LevelMarking::level_data_files()");
  gleam::XmlAttributesReader reader;
  reader.load(level_path + ".xml");
  LevelDataFiles files;
  files.level_marking_file_path = reader.value("level/@level_marking_file_path", level_path + ".dat");
  files.objs_data_file_path = reader.value("level/@objs_data_file_path", level_path + "_objs.xml");
  files.shadows_data_file_path =
      reader.value("level/@shadows_data_file_path", level_path + "_shadows.xml");
  files.light_sources_data_file_path =
      reader.value("level/@light_sources_data_file_path", level_path + "_light_sources.xml");
  return files;
}

Vector2I LevelMarking::level_window_size(const std::string& document_path) {
  gleam::XmlAttributesReader reader;
  if (!reader.load(document_path) || !reader.exists("window0/@position") ||
      !reader.exists("window0/@dimensions")) {
    report("Could not load window size");
    return {};
  }
  return string_to_vector2i(reader.value("window0/@dimensions"), true);
}

// read_document() only appends to its lists, so they have to be emptied before each load. The path
// is stored here because the default music and sound names are made from it.
void LevelMarking::reset(const std::string& level_path) {
  m_play_params.clear();
  m_windows.clear();
  m_plane_sizes.clear();
  m_places.clear();
  m_dyn_objs.clear();
  m_dyn_objs_document.clear();
  m_persons.clear();
  m_playlist.clear();
  m_sounds_list.clear();
  m_next_place_id = 0;
  m_level_file_path_without_ext = level_path;
}

void LevelMarking::read_document(Game& game, const std::string& document_path) {
  gleam::XmlAttributesReader reader;
  if (!reader.load(document_path)) {
    throw_runtime_error(VAROK_PLACE, "Could not open: " + document_path);
  }
  // The generators read their descriptions (lists of elements) from the node tree.
  gleam::xml::XmlNodeReader document;
  document.load(document_path);
  // Starts at -1 for the block without a number, whose absence does not end the list; from
  // play_params0 on, the first one that does not load ends it.
  for (int n = -1;; ++n) {
    const std::string key = n < 0 ? "play_params" : "play_params" + std::to_string(n);
    PlayParams params;
    if (params.load_xml(reader, &document.nodes(), key, game.objs_data_manager())) {
      m_play_params.push_back(params);
    } else if (n >= 0) {
      break;
    }
  }
  if (m_play_params.empty()) report("!m_play_params.empty()");

  for (int n = 0;; ++n) {
    const std::string key = "window" + std::to_string(n);
    if (!reader.exists(key + "/@position") || !reader.exists(key + "/@dimensions")) break;
    const Vector2I pos = string_to_vector2i(reader.value(key + "/@position"), true);
    const Vector2I size = string_to_vector2i(reader.value(key + "/@dimensions"), true);
    // Kept without gaps, as a position's window_index is an index into this list; plane_index and
    // m_plane_sizes go together in the same way.
    m_windows.push_back({pos.x, pos.y, size.x, size.y});
  }
  for (int n = 0;; ++n) {
    const std::string key = "plane" + std::to_string(n) + "/@dimensions";
    if (!reader.exists(key)) break;
    m_plane_sizes.push_back(string_to_vector2i(reader.value(key), true));
  }

  for (int n = 0;; ++n) {
    PersonParams person;
    if (!person.read(reader, document.nodes(), "persons/person_" + std::to_string(n))) break;
    m_persons.push_back(std::move(person));
  }

  const std::string base = level_base_name(m_level_file_path_without_ext);
  m_playlist = reader.value("music/@playlist", "data/music/" + base + ".txt");
  m_sounds_list = "data/sound/game/amb/" + base + ".xml";
  // Tested before the reports and used again after them: a list whose file is missing is emptied,
  // so a name that stays set belongs to a file that was found.
  const bool playlist_exists = !m_playlist.empty() && p_FileExists(m_playlist.c_str());
  const bool sounds_exist = !m_sounds_list.empty() && p_FileExists(m_sounds_list.c_str());
  if (!skip_checking_playlists.value()) {
    if (!m_playlist.empty() && !playlist_exists) {
      report("m_playlist.empty() || p_FileExists(m_playlist.c_str())");
    }
    if (!m_sounds_list.empty() && !sounds_exist) {
      report("m_sounds_list.empty() || p_FileExists(m_sounds_list.c_str())");
    }
  }
  if (!playlist_exists) m_playlist.clear();
  if (!sounds_exist) m_sounds_list.clear();

  m_prize = required_int(reader, "level/@prize", "level/@prize");
  m_result_default = required_int(reader, "level/results-default/@result_default",
                                  "results-default/@result_default");
  m_result_default_delta = required_int(reader, "level/results-default/@result_default_delta",
                                        "results-default/@result_default_delta");
}

// Without a markup the document's objects are taken. If the document's objects equal those saved
// with the markup, the saved current ones win, with whatever was changed in them before saving.
// Otherwise the document has changed, and its objects replace the saved ones.
void LevelMarking::choose_current_dyn_objs(bool markup_read) {
  if (!markup_read) {
    m_dyn_objs = m_dyn_objs_document;
    if (some_state_without_place(m_dyn_objs)) arrange_levels();
    return;
  }
  if (m_dyn_objs_document == m_saved_dyn_objs_document) {
    m_dyn_objs = m_saved_dyn_objs;
    return;
  }
  const bool without_place = some_state_without_place(m_dyn_objs_document);
  // Only states without a place, with a place_id below 0, call for the message and for new levels;
  // other changes in the document are taken over without either.
  if (without_place) {
    ask("DynObjs изменились в xml и будут пересозданы. Проверьте корректность объектов в редакторе "
        "и сохраните разметку",
        "Warning", platform::kMbOk | platform::kMbIconWarning);
  }
  m_dyn_objs = m_dyn_objs_document;
  if (without_place) arrange_levels();
}

void LevelMarking::load_level(Game& game, const std::string& level_path, bool checks) {
  reset(level_path);
  const std::string document_path = level_path + ".xml";
  read_document(game, document_path);

  const LevelDataFiles files = level_data_files(level_path);
  bool markup_read = false;
  // A level without a markup file is no error: it starts without places.
  if (p_FileExists(files.level_marking_file_path.c_str())) {
    gleam::PakIFStream in(files.level_marking_file_path);
    if (!in.is_open()) {
      throw_runtime_error(VAROK_PLACE, "Cannot open " + files.level_marking_file_path);
    }
    // A damaged markup file is named in the error that ends the level's start.
    try {
      read_markup(in);
    } catch (const std::exception& error) {
      throw_runtime_error(VAROK_PLACE, "The level's markup " + files.level_marking_file_path +
                                           " does not read: " + error.what());
    }
    markup_read = true;
  }
  read_dyn_objs(game, document_path);
  choose_current_dyn_objs(markup_read);

  if (checks) run_checks(game);
  read_score_groups(game, document_path);
}

void LevelMarking::run_checks(Game& game) {
  drop_unknown_place_objects(game);
  check_levels();
  if (check_empty_places.value()) {
    const auto empty = std::count_if(m_places.begin(), m_places.end(),
                                     [](const Place& p) { return p.obj_name().empty(); });
    if (empty > 0) report("Пустых точек разметки: " + std::to_string(empty));
  }
  if (check_places_in_window.value()) {
    for (const Place& place : m_places) {
      for (const Position& pos : place.obj_creation_data().positions) {
        const int32_t w = pos.window_index;
        // A position whose window_index names no window is passed over, not reported.
        if (w < 0 || static_cast<size_t>(w) >= m_windows.size()) continue;
        const WindowRect& window = m_windows[static_cast<size_t>(w)];
        // Cut towards zero, so -0.5 counts as 0. The right and bottom edges are outside: a window
        // at 0 with a width of 800 holds x from 0 to 799.
        const Vector2I p{static_cast<int32_t>(pos.pos.x), static_cast<int32_t>(pos.pos.y)};
        if (p.x < window.x || p.x >= window.x + window.width || p.y < window.y ||
            p.y >= window.y + window.height) {
          report("Точка разметки вне окна: " + vector2i_to_string(p));
        }
      }
    }
  }
  // The setting is tested first, so check_marking() does not run at all while it is off.
  if (check_level_marking.value() && !check_marking(game)) {
    ask("Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с заданием "
        "(m_level_file_path_without_ext = " + m_level_file_path_without_ext + ")",
        "Error", platform::kMbOk | platform::kMbIconError);
  }
}

// Takes the first entry of the preferred mode; if none has it, chance decides as it does without a
// preference. The reference points into m_play_params and holds until the next load.
const PlayParams& LevelMarking::play_params_rand() const {
  const std::string prefer = play_mode_prefer.value();
  if (!prefer.empty()) {
    const PlayMode mode = play_mode_from_str(prefer);
    for (const PlayParams& params : m_play_params) {
      if (params.play_mode() == mode) return params;
    }
  }
  if (m_play_params.empty()) {
    throw_runtime_error(VAROK_PLACE, "LevelMarking::m_play_params.empty()");
  }
  // An empty list is refused above because its size divides here; a draw of 7 among 3 entries
  // gives index 1.
  return m_play_params[static_cast<size_t>(platform::rand()) % m_play_params.size()];
}

}  // namespace varok::game::logic
