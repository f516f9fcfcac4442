// The level editor's whole-document commands: the writers of the parameter area into the selected
// place, undo and redo, paste, delete, the flag reset, the object-data reload, saving the level
// and importing objects from pictures and animations.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/ObjsFromImages.h"
#include "Core/ObjsDataReader.h"
#include "Gui/editor/EditorInterface.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/PlaceRenderer.h"
#include "framework/app/GleamAppBase.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/ObjAction.h"
#include "logic/ObjData.h"
#include "platform/MessageBox.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

void tint_from_hue(logic::ObjDrawingParams& quad) {
  const std::array<int32_t, 3> rgb = EditorInterface::hue_color(quad.hue());
  quad.set_colorize_color(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

// --- The writers ---

void EditorInterface::bind_writers() {
  EditorCallbacks& c = m_callbacks;
  using Write = void (*)(EditorCallbacks&, logic::Place&, logic::Position&);
  // The place and flag writers take a snapshot first, with or without a selection; the value and
  // quad writers take none.
  const auto writer = [this](bool snapshot, Write write) {
    return [this, snapshot, write] {
      if (snapshot) take_snapshot();
      logic::Place* place = selected();
      if (place == nullptr) return;
      if (logic::Position* d = position_in_use(*place)) {
        write(m_callbacks, *place, *d);
        ++m_changes;
      }
    };
  };
  c.editor_set_pos = writer(true, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.pos = {p.place_x, p.place_y};
  });
  c.editor_set_params_name = writer(true, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.set_light_file_name(p.params_name);
  });
  c.editor_set_params_flag = writer(true, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.placed = p.params_flag ? 1 : 0;
  });
  c.editor_set_place_flag_a = writer(true, [](EditorCallbacks& p, logic::Place& place, logic::Position&) {
    place.obj_creation_data().light_on = p.place_flag_a;
  });
  c.editor_set_place_flag_b = writer(true, [](EditorCallbacks& p, logic::Place& place, logic::Position&) {
    place.set_task_list_contour(p.place_flag_b);
  });
  c.editor_set_everpresent = writer(true, [](EditorCallbacks& p, logic::Place& place, logic::Position&) {
    place.set_obj_everpresent(p.obj_everpresent);
  });
  c.editor_set_place_number = writer(true, [](EditorCallbacks& p, logic::Place& place, logic::Position&) {
    place.obj_creation_data().prize_index = p.place_number;
  });
  c.editor_set_quad_flag_a = writer(true, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.image.mirror_x = p.quad_flag_a;
  });
  c.editor_set_quad_flag_b = writer(true, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.image.mirror_y = p.quad_flag_b;
  });
  c.editor_set_quad_colour_flag = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.image.set_colorize(p.quad_colour_flag);
    tint_from_hue(d.image);
  });
  EditorCallbacks::Action* const values[5] = {&c.editor_set_quad_value_0, &c.editor_set_quad_value_1,
                                              &c.editor_set_quad_value_2, &c.editor_set_quad_value_3,
                                              &c.editor_set_quad_value_4};
  for (size_t i = 0; i < 5; ++i) {
    *values[i] = [this, i] {
      logic::Place* place = selected();
      logic::Position* d = place ? position_in_use(*place) : nullptr;
      if (d == nullptr) return;
      d->image.values[i] = m_callbacks.quad_values[i];
      if (i == 3) tint_from_hue(d->image);
      ++m_changes;
    };
  }
  // A quad that refuses the angle or scale keeps its own, which the field then shows.
  c.editor_set_quad_angle = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    if (!d.image.set_angle(p.quad_angle)) p.quad_angle = d.image.angle;
  });
  c.editor_set_quad_scale = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    if (!d.image.set_scale(p.quad_scale)) p.quad_scale = d.image.scale;
  });
  c.editor_set_third_scale = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    if (!d.light.set_scale(p.third_quad_scale)) p.third_quad_scale = d.light.scale;
  });
  c.editor_set_second_value = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    d.shadow.values[4] = p.second_quad_value;
  });
  c.editor_set_second_angle = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    if (!d.shadow.set_angle(p.second_quad_angle)) p.second_quad_angle = d.shadow.angle;
  });
  c.editor_set_second_scale = writer(false, [](EditorCallbacks& p, logic::Place&, logic::Position& d) {
    if (!d.shadow.set_scale(p.second_quad_scale)) p.second_quad_scale = d.shadow.scale;
  });
}

// The hue turns once per 2 and is taken round into [0, 2) first: a hue of 3 from the dialog would
// otherwise give a channel of 765. A hue that is no number tints red, as 0 does.
std::array<int32_t, 3> EditorInterface::hue_color(float hue) {
  double a = std::isfinite(hue) ? std::fmod(-static_cast<double>(hue), 2.0) : 0.0;
  if (a < 0) a += 2;
  double b = 3 * a + 1;
  if (b > 6) b -= 6;
  const auto t = [](double x) { return static_cast<int32_t>(x * 255); };
  if (b <= 1) return {255, 0, t(1 - b)};
  if (b <= 2) return {255, t(b - 1), 0};
  if (b <= 3) return {t(3 - b), 255, 0};
  if (b <= 4) return {0, 255, t(b - 3)};
  if (b <= 5) return {0, t(5 - b), 255};
  return {t(b - 5), 0, 255};
}

void EditorInterface::set_parent() {
  logic::Place* place = selected();
  if (place == nullptr) return;
  take_snapshot();
  place = selected();
  if (m_callbacks.parent_name.empty()) place->set_parent(nullptr);
  if (const std::shared_ptr<logic::DynamicObj> parent = game().find_dyn_obj(m_callbacks.parent_name)) {
    place->set_parent(parent.get());
  } else {
    m_callbacks.parent_name.clear();
  }
}

void EditorInterface::add_reaction(logic::ObjState& state) { state.reactions.emplace_back(); }

void EditorInterface::add_action(logic::ObjReaction& reaction, logic::ObjActionId id) {
  reaction.action.set(id, logic::make_obj_action_data(id));
}

// --- Undo, redo, paste, delete, flag reset ---

void EditorInterface::places_replaced() {
  drop_handle();
  drop_place_renderers();
  build_place_renderers();
  refresh_place_list();
}

void EditorInterface::step_history(bool back) {
  if (back ? !m_places.can_undo() : !m_places.can_redo()) return;
  drop_handle();
  select_none();
  drop_place_renderers();
  if (back) {
    m_places.undo_state();
  } else {
    m_places.redo_state();
  }
  ++m_changes;
  places_replaced();
  notify_dialog(m_callbacks);
}

void EditorInterface::undo() { step_history(true); }
void EditorInterface::redo() { step_history(false); }

void EditorInterface::paste_place() {
  take_snapshot();
  logic::Place* place = selected();
  const logic::ObjDrawingParams* copied = clipboard();
  if (place == nullptr || copied == nullptr) return;
  if (logic::Position* d = position_in_use(*place)) d->image = *copied;
  select_place(m_sel_place);
}

void EditorInterface::delete_selected_place() {
  take_snapshot();
  if (selected() == nullptr) return;
  const size_t index = m_sel_place;
  m_sel_place = no_place;
  drop_handle();
  // The places after it move down: every renderer lets go of its place and is made afresh.
  drop_place_renderers();
  m_places.places.erase(m_places.places.begin() + static_cast<std::ptrdiff_t>(index));
  build_place_renderers();
  select_none(false);
  refresh_place_list();
  notify_dialog(m_callbacks);
}

void EditorInterface::reset_everpresent(bool value) {
  take_snapshot();
  for (logic::Place& place : m_places.places) place.set_obj_everpresent(value);
  select_place(m_sel_place);
}

// The masks are not read again: those painted since the start live only in memory until the
// program ends, and reading the file would drop them.
void EditorInterface::reload_obj_data() {
  gleam::skin_access().clear_image_cache();
  // The object pictures are the play field's: they are loaded again as they are drawn.
  m_desktop->resources().clear();
  if (core::ObjsDataReader* reader = m_desktop->objs_data_reader()) reader->reread(false);
  for (logic::Place& place : m_places.places) fit_quad_to_picture(place);
  for (const auto& [place, weak] : m_renderers) {
    if (const std::shared_ptr<PlaceRenderer> renderer = weak.lock()) renderer->drawer().clear_caches();
  }
  refresh_obj_list();
  refresh_presentation_lists();
  refresh_light_list();
  refresh_static_obj_list();
  refresh_dyn_obj_list();
  refresh_shadow_list();
  notify_dialog(m_callbacks);
}

// --- Saving ---

std::string EditorInterface::user_folder() const {
  return m_user_folder.empty() ? Gleam::GetAppDataFolder() : m_user_folder;
}

namespace {

// Writes one of the level's files into its per-user copy, its folders made first; false when
// there is no copy to write or the write failed.
template <class Write>
bool save_level_copy(const std::string& path, Write write) {
  if (path.empty()) return false;
  create_folder_chain(path);
  return write(path);
}

void tell_unsaved_level_files(const std::vector<std::string>& failed) {
  if (failed.empty()) return;
  std::string text = "These files of the level could not be written:";
  for (const std::string& file : failed) text += "\n" + file;
  platform::message_box(text, "Save the level", platform::kMbOk | platform::kMbIconWarning);
}

// Whether a file under the objects images folder belongs to an object or shadow the places name:
// a picture by its name without extension, an animation's files by their folder.
std::function<bool(const std::string&)> named_by(const logic::Places& places) {
  auto names = std::make_shared<std::set<std::string>>();
  for (const logic::Place& place : places) {
    names->insert(std::string(place.obj_name().str()));
    std::string shadow(place.obj_creation_data().shadow_id.str());
    if (shadow.starts_with("../")) shadow.erase(0, 3);
    if (!shadow.empty()) names->insert(shadow);
  }
  return [names](const std::string& relative) {
    const std::string stem = gleam::folder_of(relative) + gleam::file_stem_of(relative);
    if (names->count(stem) != 0) return true;
    for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1))
      if (names->count(relative.substr(0, slash)) != 0) return true;
    return false;
  };
}

// The records that imports added to the level and that no place shows leave it before it is
// written: the save keeps only the pictures the places name, and a record kept without its
// picture would offer an object that cannot be drawn.
size_t drop_unplaced_imports(core::ObjsDataReader& reader, const logic::Places& places) {
  std::set<StrDup, StrDupSequenceLess> objs;
  std::set<StrDup, StrDupSequenceLess> shadows;
  for (const logic::Place& place : places) {
    objs.insert(place.obj_name());
    shadows.insert(place.obj_creation_data().shadow_id);
  }
  return reader.drop_level_additions([&objs](StrDup name) { return objs.count(name) != 0; },
                                     [&shadows](StrDup name) { return shadows.count(name) != 0; });
}

}  // namespace

bool EditorInterface::save_level() {
  const std::string level = m_desktop->level_info().level_dir;
  const LevelDataFiles files =
      logic::LevelMarking::user_copies(logic::LevelMarking::level_data_files_in_data(level), user_folder());
  core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  std::vector<std::string> failed;
  // A redo would bring back a place of an import the save leaves out, naming what is gone.
  if (reader != nullptr && drop_unplaced_imports(*reader, m_places.places) != 0) m_places.drop_redo_states();
  const auto named = [&level](const std::string& path, const char* what) {
    return path.empty() ? std::string(what) + " of " + level + " (no per-user folder)" : path;
  };
  if (reader == nullptr || !save_level_copy(files.objs_data_file_path, [reader](const std::string& p) {
        return reader->save_objs_data(p);
      }))
    failed.push_back(named(files.objs_data_file_path, "the objects"));
  if (reader == nullptr || !save_level_copy(files.shadows_data_file_path, [reader](const std::string& p) {
        return reader->save_shadows(p);
      }))
    failed.push_back(named(files.shadows_data_file_path, "the shadows"));
  logic::LevelMarking& marking = game().marking();
  marking.places() = m_places.places;
  if (!save_level_copy(files.level_marking_file_path, [&marking](const std::string& p) { return marking.save_to(p); }))
    failed.push_back(named(files.level_marking_file_path, "the markup"));
  // The imports move in only once the markup that names them is written.
  else if (!lib::objs_from_images::commit_pending(user_folder(), import_folder(), named_by(m_places.places), &failed))
    failed.push_back("the imported pictures of " + level + " (kept pending)");
  tell_unsaved_level_files(failed);
  if (failed.empty()) {
    m_saved_changes = m_changes;
    if (reader != nullptr) reader->keep_level_additions();
  }
  return failed.empty();
}

bool EditorInterface::may_drop_places(const std::string& before) {
  if (!has_unsaved_changes()) return true;
  const int answer =
      platform::message_box("The level's places have changes that are not saved. Save them before " + before + "?",
                            "Level editor", platform::kMbYesNoCancel | platform::kMbIconQuestion | platform::kMbDefButton3);
  if (answer == platform::kIdYes) return save_level();
  return answer == platform::kIdNo;
}

void EditorInterface::settle_pending_imports() {
  std::vector<std::string> failed;
  // The level's own markup holds the places last saved.
  lib::objs_from_images::commit_pending(user_folder(), import_folder(), named_by(game().marking().places()), &failed);
  if (!failed.empty()) tell_unsaved_level_files(failed);
  core::show_pending_object_pictures(true);
}

void EditorInterface::drop_pending_imports() {
  core::show_pending_object_pictures(false);
  lib::objs_from_images::drop_pending(user_folder(), import_folder());
  // The records of the imports go with their pictures: a later save would name pictures no more.
  if (core::ObjsDataReader* reader = m_desktop->objs_data_reader()) reader->drop_level_additions(nullptr, nullptr);
}

bool EditorInterface::save_obj_data() {
  const std::string level = m_desktop->level_info().level_dir;
  const std::string path = logic::LevelMarking::user_copies(logic::LevelMarking::level_data_files_in_data(level),
                                                            user_folder())
                               .objs_data_file_path;
  core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  // An import's records wait for the level's save with its pictures: written alone now, they
  // would name pictures that a level left unsaved drops.
  if (reader != nullptr &&
      save_level_copy(path, [reader](const std::string& p) { return reader->save_objs_data(p, false); }))
    return true;
  tell_unsaved_level_files({path.empty() ? "the objects of " + level + " (no per-user folder)" : path});
  return false;
}

// --- Imports ---

std::string EditorInterface::import_folder_of(const std::string& level_name, bool cut) {
  return cut ? gleam::file_stem_of(level_name) : level_name;
}

std::string EditorInterface::import_folder() const {
  return import_folder_of(m_desktop->level_info().level_name,
                          gleam::app_config().get<bool>("editor/@cut_level_path_for_add_objects_images", false));
}

void EditorInterface::add_objects_from_image_files(const std::vector<std::string>& files) {
  take_snapshot();
  lib::objs_from_images::ObjsFromImages import(import_folder(), files);
  save_files(import);
}

void EditorInterface::add_animation_file(const std::vector<std::string>& files) {
  take_snapshot();
  // The importer reports a second ".a3d" file itself as it takes the last one: reported here too,
  // each would show twice.
  const std::optional<std::string> chosen = lib::objs_from_images::animation_3d_stem(files);
  if (!chosen) {
    expect_failed("Ошибка\nСреди выбранных файлов нет ни одного с расширением a3d");
    return;
  }
  lib::objs_from_images::ObjsFromImages import(import_folder(), {});
  import.add_animation_3d(*chosen, files);
  save_files(import);
}

namespace {

// The quad's rectangle at the offset from the position's point, as a picture size and anchor.
logic::ObjDrawingImageParams import_quad_rect(const lib::objs_from_images::ImageRect& rect) {
  const auto anchor = [](float offset, float size) { return size != 0 ? -offset / size : 0.f; };
  return {rect.size, {anchor(rect.offset.x, rect.size.x), anchor(rect.offset.y, rect.size.y)}};
}

}  // namespace

// The files are written first; when some were not, the developer chooses whether the objects
// come all the same (the files written stay either way).
void EditorInterface::save_files(const lib::objs_from_images::ObjsFromImages& import) {
  if (!import.errors().empty()) {
    std::string text = "Some of the chosen files were not imported:";
    for (const std::string& error : import.errors()) text += "\n" + error;
    platform::message_box(text, "Import", platform::kMbOk | platform::kMbIconWarning);
  }
  bool all_saved = true;
  for (const std::shared_ptr<lib::objs_from_images::ImageData>& image : import.images_data()) {
    if (image && image->save(user_folder())) continue;
    expect_failed("save_files() выполнилось неуспешно");
    all_saved = false;
  }
  if (!all_saved &&
      platform::message_box("Не все файлы объектов были сохранены.\nДобавить объекты?", "Подтверждение",
                            platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdNo)
    return;
  if (core::ObjsDataReader* reader = m_desktop->objs_data_reader()) {
    for (const auto& data : import.objs_data()) reader->add_obj_data_modified(data);
    for (const auto& data : import.presentations_data()) reader->add_presentation_data_modified(data);
    for (const auto& data : import.shadows_data()) reader->add_shadow_data_modified(data);
  } else {
    expect_failed("objs_data_reader");
  }
  for (const lib::objs_from_images::ImportedPlace& imported : import.places()) {
    logic::Position d(0, static_cast<int32_t>(m_plane_index), imported.position, max_drawing_level() + 1, true);
    if (imported.box) d.image.set_image_params(import_quad_rect(*imported.box));
    if (!imported.shadow_name.empty()) d.shadow.set_image_params(import_quad_rect(imported.shadow_box));
    logic::Place place(game().marking().next_id(), d);
    place.obj_creation_data().obj_data_name = imported.name;
    if (!imported.shadow_name.empty()) {
      place.obj_creation_data().shadow_id = imported.shadow_name;
      place.obj_creation_data().shadow_shift = imported.shadow_position;
    }
    add_place(place);
  }
}

}  // namespace varok::game::gui
