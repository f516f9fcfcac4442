/*
 * Runs the level markup editor: presses, drags and the dialog's callbacks change the places held
 * in m_places, and the shared callback record carries the result to the dialog. select_place()
 * fills that record from a place and notify_dialog() announces it. Renderers and the drag handle
 * refer to places by address, so code that adds or reloads places has to release or re-point them.
 * on_update() moves drags on, brings the running dynamic objects into line and refills lists whose
 * revision changed. draw_debug_overlay() draws the markers and, in the mask mode, also does the
 * painting.
 */
#include "Gui/editor/EditorInterface.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "Core/Campaign.h"
#include "Core/ImagesCache.h"
#include "Core/LevelActions.h"
#include "Core/MaskData.h"
#include "Core/ObjsDataReader.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/editor/MoveablePoint.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/ObjShape.h"
#include "Gui/scene/PlaceRenderer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/BrushParams.h"
#include "logic/CursorManager.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/ObjData.h"
#include "logic/ObjsDataManager.h"
#include "logic/ObjsMap.h"
#include "logic/Plane.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/utils.h"

namespace varok::game::gui {

namespace {

constexpr const char* kEditorSkinPath = "menu/editor-interface";
constexpr const char* kEmpty = "<empty>";

// The least reach for picking: a configured place radius of 3 still lets the mouse pick a place
// from 6 units away.
constexpr float kMinPickRadius = 6.0f;

float place_radius() { return gleam::config_keys::editor_place_radius.value(); }

LogCategory& editor_log() {
  static LogCategory category("Game.Editor", log_information_bit);
  return category;
}

// One clipboard for every editor of the program, used from the main thread only.
std::unique_ptr<logic::ObjDrawingParams>& quad_clipboard() {
  // Empty until the first copy. It belongs to no editor, so a copied quad outlives the editor it
  // was copied in.
  static std::unique_ptr<logic::ObjDrawingParams> held;
  return held;
}

bool inside(const math::Rect2<float>& r, const logic::Vector2F& p) {
  // The right and bottom edges are outside: a box from 10 to 20 holds 10 but not 20. An empty box
  // therefore holds no point, which is how callers read the empty result of drawn_rect().
  return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// What the current presentation covers: its picture's cache at its drawing position, or its
// placed animation's box where the animation is drawn; empty without either.
math::Rect2<float> drawn_rect(const ObjDrawer& drawer) {
  const std::shared_ptr<PresentationDrawer>& current = drawer.m_presentation_last;
  if (!current) return {};
  if (current->animation_3d) {
    // Without a drawing position there is nowhere to place the animation, so it counts as not
    // drawn.
    if (!drawer.position_inited) return {};
    // The animation takes its drawing position only when drawn; a copy placed there answers
    // before the first draw too.
    gleam::a3d::AnimationRender placed = *current->animation_3d;
    placed.set_position(drawer.position.x, drawer.position.y);
    return placed.out_box();
  }
  if (!current->image_cache) return {};
  const logic::Vector2F at = drawer.draw_position();
  return {at.x, at.y, at.x + static_cast<float>(current->image_cache->Width()),
          at.y + static_cast<float>(current->image_cache->Height())};
}

// Each byte raised to the other's: the count and both pointers held in locals, since a byte
// store may alias anything the compiler would otherwise read again, which kept the loop scalar.
void raise_bytes(uint8_t* to, const uint8_t* from, size_t count) {
  for (size_t i = 0; i < count; ++i) to[i] = to[i] < from[i] ? from[i] : to[i];
}

// Whether each stamp lies at most a pixel from the one before on both axes, and the rows never
// turn back: the stamps of one straight move of the mouse.
bool one_pixel_steps(const std::vector<math::Point2<int>>& stamps) {
  // Holds the vertical direction once there is one. Row steps of 1, 0, 1 pass, while 1, 0, -1 fail
  // at the last step, because the stroke would come back over rows it has left.
  int rising = 0;
  for (size_t i = 1; i < stamps.size(); ++i) {
    const int dx = stamps[i].x - stamps[i - 1].x;
    const int dy = stamps[i].y - stamps[i - 1].y;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return false;
    if (dy != 0) {
      if (rising != 0 && rising != dy) return false;
      rising = dy;
    }
  }
  return true;
}

std::vector<std::string> names_of_map(const auto& map) {
  std::vector<std::string> names;
  names.reserve(map.size());
  for (const auto& [name, record] : map) {
    // A name whose record is null is left out, so the dialog is not offered a name without data.
    if (!record) continue;
    names.emplace_back(name.str());
  }
  return names;
}

}  // namespace

bool editor_text_less(const std::string& a, const std::string& b) {
  // The bytes are compared as unsigned because char may be signed, and then bytes from 0x80 up
  // would sort before ASCII. This way UTF-8 text outside ASCII follows the Latin letters, on every
  // platform alike.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

void sort_editor_texts(std::vector<std::string>& texts) { std::sort(texts.begin(), texts.end(), editor_text_less); }

void sort_editor_pairs(std::vector<std::pair<std::string, std::string>>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    // The group decides first and the name breaks ties: ("a", "z") comes before ("b", "a").
    if (editor_text_less(a.first, b.first)) return true;
    if (editor_text_less(b.first, a.first)) return false;
    return editor_text_less(a.second, b.second);
  });
}

EditorLevelList list_editor_levels(const core::CampaignBase* campaign, const std::string& levels_dir,
                                   const LevelInfo& shown) {
  EditorLevelList list;
  // Names and infos grow together, so one index serves both lists. The index is taken before the
  // push and thus names the entry being added. If several entries match the level shown, the last
  // one wins.
  const auto add = [&list, &shown](std::string name, LevelInfo info) {
    if (info.same_level(shown)) list.index = static_cast<int32_t>(list.names.size());
    list.names.push_back(std::move(name));
    list.infos.push_back(std::move(info));
  };
  if (campaign != nullptr) {
    for (const StrDup level : campaign->all_levels()) {
      const core::LevelActions& actions = campaign->level_actions(level);
      const uint32_t first = core::level_first_game_action(actions);
      // A first index at or past the end means that the level has no game action, so there is
      // nothing to open.
      if (first >= actions.size()) continue;
      // An action whose payload is of another type gives null here and is skipped.
      const auto* game = dynamic_cast<const core::LevelActionData_Game*>(actions[first].data.get());
      if (game == nullptr) continue;
      add(game->fname, LevelInfo::with_id(core::LevelActionID(level, first), game->fname));
    }
  }
  // The folder's own order is the file system's: the names are sorted so that the list is the
  // same on every machine.
  std::vector<std::string> files;
  Folder folder(levels_dir + "/dialogs/*.xml", Folder::files);
  for (const FolderEntry& entry : folder) {
    if (!gleam::file_exists(entry.path())) continue;
    files.push_back(entry.name);
  }
  sort_editor_texts(files);
  for (const std::string& file : files) {
    std::string name = "/dialogs/" + file;
    if (name.size() < 4) {
      expect_failed("fname.size() >= 4");
      continue;
    }
    // Cuts the four characters of ".xml": the file "intro.xml" is listed as "/dialogs/intro".
    // Campaign levels come before these entries in the list.
    name.resize(name.size() - 4);
    add(name, LevelInfo{core::LevelActionID(), name, levels_dir + "/" + name});
  }
  return list;
}

// --- The editor ---

EditorInterface::EditorInterface(GameDesktop& desktop)
    : gleam::Control(desktop, kEditorSkinPath),
      m_revisions(std::make_unique<EditorRevisions>()),
      m_desktop(&desktop) {
  m_revisions->owner = this;
}

EditorInterface::~EditorInterface() = default;

logic::Game& EditorInterface::game() const { return m_desktop->game(); }

void EditorInterface::on_update(float seconds) {
  gleam::Control::on_update(seconds);
  // The held handle moves its place first, before the dynamic objects are compared with the places
  // below, so that they take over this update's position and not the last one's.
  if (m_handle) {
    // The press's snapshot counts as a change once the drag has changed the place.
    const logic::Place* held = selected();
    const std::optional<logic::Place> before =
        held != nullptr && !m_press_changed ? std::optional<logic::Place>(*held) : std::nullopt;
    // The copy above is made only until the drag has changed something. A drag over fifty updates
    // therefore raises m_changes once, and later updates spare the copy and the comparison.
    m_handle->drag_to(m_desktop->cursor_pos_f());
    if (before && selected() != nullptr && !(*selected() == *before)) {
      ++m_changes;
      m_press_changed = true;
    }
    // The record's coordinates follow the dragged place, so the dialog shows them while the mouse
    // is still down.
    if (const logic::Place* place = selected()) {
      const logic::Position& d = place->position(game());
      m_callbacks.place_x = d.pos.x;
      m_callbacks.place_y = d.pos.y;
    }
    notify_dialog(m_callbacks);
  }
  follow_drags();
  dyn_objs_follow_places();
  refresh_changed_lists();
}

void EditorInterface::follow_drags() {
  logic::Place* place = selected();
  // Shadow and light drags stand still while the game is paused. Their flags stay set, so they go
  // on when it resumes.
  if (place == nullptr || game().is_paused()) return;
  const logic::Vector2F cursor = m_desktop->cursor_pos_f();
  if (m_shadow_drag) {
    // The shift is worked out from the values at the press, not added up per update, so rounding
    // does not build up. With a shift of (5, 0) at the press, the press at (100, 100) and the
    // cursor now at (110, 90), it becomes (15, -10).
    place->obj_creation_data().shadow_shift = {cursor.x - m_shadow_drag_start[2] + m_shadow_drag_start[0],
                                               cursor.y - m_shadow_drag_start[3] + m_shadow_drag_start[1]};
  }
  if (m_light_drag) {
    const std::shared_ptr<PlaceRenderer> renderer = place_renderer(*place);
    // The fire point belongs to the presentation's light source and not to the place, so the
    // current drawer has to be asked for it anew on each update; the presentation may have changed
    // since the press.
    const std::shared_ptr<PresentationDrawer> current = renderer ? renderer->drawer().m_presentation_last : nullptr;
    if (!current || !current->presentation_data || !current->presentation_data->light_source) {
      expect_failed(
          "renderer && renderer->drawer().presentation_curr_data() && "
          "renderer->drawer().presentation_curr_data()->presentation_data && "
          "renderer->drawer().presentation_curr_data()->presentation_data->light_source");
    } else {
      // m_light_offset is the distance from cursor to fire point at the press, which keeps the
      // light from jumping onto the cursor when the drag begins.
      current->presentation_data->light_source->fire_point = cursor + m_light_offset;
    }
  }
}

// The running level's dynamic objects show what their states' places now hold: the object's
// first presentation at the place's first position. The level hears of each change (action 63).
void EditorInterface::dyn_objs_follow_places() {
  const logic::ObjsDataManager& manager = game().objs_data_manager();
  for (size_t i = 0;; ++i) {
    const std::shared_ptr<logic::DynamicObj> obj = game().dyn_obj_by_index(i).lock();
    // Indexes are tried upwards until one has no live object, which ends the whole pass.
    if (!obj) break;
    // The states are copied, changed and handed back whole by set_states(), so the object receives
    // a complete list each time.
    std::vector<logic::DynObjState> states = obj->states();
    for (logic::DynObjState& state : states) {
      // A negative id marks a state without a place; it keeps its own presentation and position.
      if (state.place_id < 0) continue;
      const logic::Place* place = find_place_by_id(state.place_id);
      if (place == nullptr) {
        // An unknown id is reported only when the editor holds places at all. With an empty list
        // no id could be found, and the report would come at each update.
        if (!m_places.places.empty()) expect_failed("m_places.places().empty() || place");
        continue;
      }
      const logic::ObjData* data = manager.find_obj_data(place->obj_name());
      // A place without known object data gives an empty presentation name, and the state then
      // takes that empty name.
      const StrDup presentation = data ? logic::first_presentation_name(*data) : StrDup();
      const logic::Position& first = place->obj_creation_data().position();
      // Without this comparison every linked state would be set again and post its action at each
      // update, even when nothing was edited.
      if (state.presentation == presentation && state.drawing_params == first) continue;
      state.presentation = presentation;
      state.drawing_params = first;
      obj->set_states(states);
      m_desktop->post_game_action(logic::game_action_editor_update);
    }
  }
}

void EditorInterface::refresh_changed_lists() {
  const core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  if (reader == nullptr) return;
  // Unlike notify_dialog(), this stays silent when no dialog is bound: the lists are refilled
  // either way, and an unbound dialog is no fault here.
  const auto refreshed = [this] {
    if (m_callbacks.editor_apply_params) m_callbacks.editor_apply_params();
  };
  // Each refill stores the revision it has read, so the test fails at the next update until the
  // reader's data changes again. Without that the lists would be rebuilt and announced at every
  // update.
  if (static_cast<int32_t>(reader->level_objs_revision()) != m_revisions->static_obj_list_revision) {
    refresh_static_obj_list();
    refreshed();
  }
  if (static_cast<int32_t>(reader->objs_revision()) != m_revisions->obj_list_revision) {
    refresh_obj_list();
    refreshed();
  }
  if (static_cast<int32_t>(reader->presentations_revision()) != m_revisions->presentation_lists_revision) {
    refresh_presentation_lists();
    refreshed();
  }
}

bool EditorInterface::option_flag() const { return m_revisions->show_all_places; }
void EditorInterface::set_option_flag(bool on) { m_revisions->show_all_places = on; }

const logic::Place* EditorInterface::selected_place() const {
  return m_sel_place < m_places.places.size() ? &m_places.places[m_sel_place] : nullptr;
}

logic::Position* EditorInterface::position_in_use(logic::Place& place) const {
  // place.position() gives a read-only reference. The record is found again by its address among
  // the place's own positions, which yields a pointer that may be written through. The result is
  // null when the position in use is not one of them, so callers test it.
  const logic::Position* in_use = &place.position(game());
  for (logic::Position& p : place.obj_creation_data().positions)
    if (&p == in_use) return &p;
  return nullptr;
}

EditorCallbacks* EditorInterface::build_callbacks() {
  EditorCallbacks& c = m_callbacks;
  // The slots of the record fall into those bound there, those bound below and
  // editor_apply_params, which is the dialog's to bind.
  bind_writers();
  // The closures hold a bare this, and the record returned is a member of the editor. The dialog
  // must therefore not call them after the editor is gone.
  c.editor_set_place_obj = [this] { set_place_obj(); };
  c.editor_set_place_shadow = [this] { set_place_shadow(); };
  c.editor_nothing = [] {};
  c.editor_open_level = [this] { open_selected_level(); };
  c.editor_raise_place = [this] { raise_place(); };
  c.editor_lower_place = [this] { lower_place(); };
  c.editor_delete_place = [this] { delete_selected_place(); };
  c.editor_save_level = [this] { save_level(); };
  c.editor_save_obj_data = [this] { save_obj_data(); };
  // Both slots run the same save; the second is a copy of the first, so it has to come after the
  // first is bound.
  c.editor_save_obj_data_2 = c.editor_save_obj_data;
  c.editor_next_plane = [this] { next_index(); };
  c.editor_previous_plane = [this] { previous_index(); };
  c.editor_reload_obj_data = [this] { reload_obj_data(); };
  c.editor_set_mode_0 = [this] { select_edit_mode(mode_places); };
  c.editor_set_mode_1 = [this] { select_edit_mode(mode_texture); };
  c.editor_set_mode_2 = [this] { select_edit_mode(mode_mask_paint); };
  c.editor_set_mode_3 = [this] { select_edit_mode(mode_mask_from_image); };
  c.editor_set_mode_4 = [this] { select_edit_mode(mode_move); };
  c.editor_set_parent = [this] { set_parent(); };
  c.editor_raise_dyn_state = [this] { raise_dyn_state(); };
  c.editor_lower_dyn_state = [this] { lower_dyn_state(); };
  c.editor_add_objects_from_images = [this](const std::vector<std::string>& files) {
    add_objects_from_image_files(files);
  };
  c.editor_add_animation_3d = [this](const std::vector<std::string>& files) { add_animation_file(files); };
  c.editor_select_place_by_id = [this] { select_place_by_id(); };
  c.editor_set_option = [this](bool on) { set_option_flag(on); };
  c.editor_option = [this] { return option_flag(); };
  c.editor_obj_data = [this](const std::string& name) { return obj_data_by_name(name); };
  c.editor_presentation = [this](const std::string& name) { return presentation_by_name(name); };
  c.editor_light_source = [this](const std::string& name) { return light_source_by_name(name); };
  // The plain functions of the record's call forms.
  c.editor_intern = &EditorInterface::intern_text;
  c.editor_add_state = [](const std::shared_ptr<logic::ObjData>& data) { add_obj_state(data); };
  c.editor_add_reaction = &EditorInterface::add_reaction;
  c.editor_add_action = &EditorInterface::add_action;
  // Nothing is chosen yet. The handlers treat a negative object index as no choice, whereas 0
  // would already name a list entry.
  c.obj_index = -1;
  c.selected_place_id = -1;
  return &m_callbacks;
}

// --- Keys and presses ---

void EditorInterface::select_edit_mode(ObjEditMode mode) {
  // Choosing the current mode again leaves a running drag alone. A real change drops the handle,
  // since the kind of handle depends on the mode that made it.
  if (mode == m_edit_mode) return;
  m_handle.reset();
  m_edit_mode = mode;
}

void EditorInterface::next_index() {
  const size_t planes = game().planes().size();
  // The count is tested for zero first because planes - 1 is unsigned and would wrap to a huge
  // number, letting the index run on. With three planes the index stops at 2.
  if (planes > 0 && m_plane_index < planes - 1) ++m_plane_index;
}

void EditorInterface::previous_index() {
  if (m_plane_index > 0) --m_plane_index;
}

void EditorInterface::show_panel_left() {
  set_visible(true);
  set_position({0, 0});
}

void EditorInterface::show_panel_right() {
  set_visible(true);
  const int lx = gleam::config_keys::screen_lx.value();
  // Puts the panel's right edge on the screen's: a panel 300 wide on a screen of 1024 starts at
  // 724.
  set_position({lx - static_cast<int>(dimensions().width), 0});
}

void EditorInterface::release_handle() {
  // The flag also tells paint_mask() that the primary button is down, so clearing it ends a mask
  // stroke as well as a drag.
  m_handle_dragging = false;
  m_handle.reset();
}

void EditorInterface::cancel_drag() {
  m_right_pressed = false;
  m_shadow_drag = false;
  m_light_drag = false;
}

void EditorInterface::start_right_drag() {
  // Set before the tests below, because paint_mask() reads it to rub out, with or without a shadow
  // or light to drag.
  m_right_pressed = true;
  m_shadow_drag = false;
  m_light_drag = false;
  logic::Place* place = m_sel_place < m_places.places.size() ? &m_places.places[m_sel_place] : nullptr;
  // Dragging a shadow or a light needs the edit mode and a selected place.
  if (game().edit_mode() != 1 || place == nullptr) return;
  const logic::Vector2F cursor = m_desktop->cursor_pos_f();
  const std::shared_ptr<PlaceRenderer> renderer = place_renderer(*place);
  // A press on the place's own picture takes hold of its light source. The shadow is looked at
  // afterwards as well, so where both lie under the cursor one press can start both drags.
  if (renderer && inside(drawn_rect(renderer->drawer()), cursor)) {
    const std::shared_ptr<PresentationDrawer>& current = renderer->drawer().m_presentation_last;
    if (!current || !current->presentation_data || !current->presentation_data->light_source) {
      expect_failed(
          "renderer->drawer().presentation_curr_data() && "
          "renderer->drawer().presentation_curr_data()->presentation_data && "
          "renderer->drawer().presentation_curr_data()->presentation_data->light_source");
    } else {
      take_snapshot();
      m_light_drag = true;
      m_light_offset = current->presentation_data->light_source->fire_point - cursor;
    }
  }
  const StrDup shadow = place->obj_creation_data().shadow_id;
  // A place whose shadow name is unknown to the data manager has nothing to take hold of, which is
  // ordinary and not reported. A known shadow without a drawn image is reported below.
  if (!game().objs_data_manager().shadow_exists(shadow)) return;
  if (!renderer || !renderer->drawer().shadow_image()) {
    expect_failed("renderer && renderer->drawer().shadow_image()");
    return;
  }
  take_snapshot();
  // The snapshot may have moved nothing, but the place is taken again in case it did.
  place = &m_places.places[m_sel_place];
  const logic::Vector2F shift = place->obj_creation_data().shadow_shift;
  // The shadow's box starts where it is drawn now, the present shift included, so the hit test
  // agrees with what is on the screen.
  const logic::Vector2F at = obj_image_position(game(), place->position(game()), *renderer->drawer().shadow_image(),
                                                std::string(shadow.str()), shift);
  const std::shared_ptr<Gleam::Image> image = m_desktop->resources().image(std::string(shadow.str()));
  if (!image) return;
  const math::Rect2<float> box{at.x, at.y, at.x + static_cast<float>(image->Width()),
                               at.y + static_cast<float>(image->Height())};
  if (!inside(box, cursor)) return;
  m_shadow_drag = true;
  // The first two entries keep the shift at the press and the last two the cursor. follow_drags()
  // works out the new shift from these four.
  m_shadow_drag_start[0] = shift.x;
  m_shadow_drag_start[1] = shift.y;
  m_shadow_drag_start[2] = cursor.x;
  m_shadow_drag_start[3] = cursor.y;
}

void EditorInterface::copy_selected_place() {
  const logic::Place* place = selected_place();
  if (place == nullptr) return;
  // Only the picture's quad of the position in use is copied, not the shadow, the light or the
  // object. It replaces whatever was held.
  quad_clipboard() = std::make_unique<logic::ObjDrawingParams>(place->position(game()).image);
}

const logic::ObjDrawingParams* EditorInterface::clipboard() { return quad_clipboard().get(); }
void EditorInterface::clear_clipboard() { quad_clipboard().reset(); }

void EditorInterface::clear_places_view() {
  // The selection goes first, then the handle and the renderers that point at places. The places
  // themselves stay in m_places.
  m_sel_place = no_place;
  drop_handle();
  drop_place_renderers();
}

// --- Places ---

void EditorInterface::build_place_renderers() {
  for (logic::Place& place : m_places.places) {
    auto renderer = std::make_shared<PlaceRenderer>(m_desktop, &place, this);
    m_desktop->add_renderer(renderer);
    // The map is keyed by the place's address and holds the renderer weakly, as the desktop has
    // been given it. The entries are good only while the places stay where they are in memory.
    m_renderers[&place] = renderer;
  }
}

void EditorInterface::drop_place_renderers() {
  for (const auto& [place, weak] : m_renderers) {
    // Renderers may live on after the map is cleared, so each live one is told to let go of its
    // place first. Otherwise it could still draw from an address that is about to be freed.
    if (const std::shared_ptr<PlaceRenderer> renderer = weak.lock()) renderer->reset_place();
  }
  m_renderers.clear();
}

std::shared_ptr<PlaceRenderer> EditorInterface::place_renderer(const logic::Place& place) const {
  // An unknown place and an expired renderer both give null, so callers need a single test.
  const auto found = m_renderers.find(&place);
  return found == m_renderers.end() ? nullptr : found->second.lock();
}

logic::Place* EditorInterface::find_place_by_id(int32_t id) {
  // The pointer found here goes stale as soon as the places are moved or reloaded; keep the id,
  // not the pointer, across such calls.
  const size_t index = place_iterator_by_id(id);
  return index == no_place ? nullptr : &m_places.places[index];
}

size_t EditorInterface::place_iterator_by_id(int32_t id) const {
  for (size_t i = 0; i < m_places.places.size(); ++i)
    if (m_places.places[i].id() == id) return i;
  return no_place;
}

void EditorInterface::select_place(size_t index, bool notify) {
  // An index outside the list selects nothing, so the result of a failed search can be passed
  // straight in.
  m_sel_place = index < m_places.places.size() ? index : no_place;
  EditorCallbacks& c = m_callbacks;
  if (m_sel_place == no_place) {
    c.place_x = c.place_y = 0;
    c.place_flag_b = c.obj_everpresent = false;
    // Without a selection the record takes neutral values: the scales are 1 and not 0, and the
    // values and angles are 0.
    c.params_flag = true;
    c.place_flag_a = c.quad_flag_a = c.quad_flag_b = c.quad_colour_flag = false;
    c.place_number = 0;
    std::fill(std::begin(c.quad_values), std::end(c.quad_values), 0.f);
    c.quad_angle = 0;
    c.quad_scale = c.third_quad_scale = c.second_quad_scale = 1;
    c.second_quad_value = 0;
    c.second_quad_angle = 0;
    c.params_name.clear();
    c.obj_index = -1;
    c.selected_place_id = -1;
  } else {
    const logic::Place& place = m_places.places[m_sel_place];
    const logic::ObjCreationData& data = place.obj_creation_data();
    const logic::Position& d = place.position(game());
    c.parent_name = data.parent_id;
    c.place_flag_b = place.task_list_contour();
    c.obj_everpresent = place.obj_everpresent();
    c.place_flag_a = data.light_on;
    c.place_number = data.prize_index;
    // Any non-zero placed counts as set, since the record's field is a bool.
    c.params_flag = d.placed != 0;
    c.quad_flag_a = d.image.mirror_x;
    c.quad_flag_b = d.image.mirror_y;
    // This refills the object list and finds the place's object in it. It is asked not to notify,
    // because the record is only half filled here and the dialog hears of it once, at the end.
    select_obj_by_name(std::string(place.obj_name().str()), false);
    select_shadow_by_name(std::string(data.shadow_id.str()), false);
    c.place_x = d.pos.x;
    c.place_y = d.pos.y;
    std::copy(d.image.values, d.image.values + 5, c.quad_values);
    c.quad_angle = d.image.angle;
    c.quad_scale = d.image.scale;
    // In the record the second quad stands for the position's shadow and the third for its light.
    // Of the shadow's values only the one at index 4 is handed over.
    c.third_quad_scale = d.light.scale;
    c.second_quad_value = d.shadow.values[4];
    c.second_quad_angle = d.shadow.angle;
    c.second_quad_scale = d.shadow.scale;
    c.quad_colour_flag = d.image.colorize();
    c.params_name = d.light_file_name();
    c.selected_place_id = place.id();
  }
  // The side drags act on whatever place is selected, so they end here. Left on, they would move
  // the new place's shadow by the old place's starting values.
  m_shadow_drag = false;
  m_light_drag = false;
  if (notify) notify_dialog(m_callbacks);
}

void EditorInterface::apply_selected_place() {
  // Selecting the same index again copies the place's present values into the record and notifies
  // the dialog.
  if (m_sel_place != no_place) select_place(m_sel_place);
}

void EditorInterface::select_obj_by_name(const std::string& name, bool notify) {
  // The refill resets obj_index and may change the order, so the search has to come after it.
  refresh_obj_list();
  const auto& list = m_callbacks.obj_list;
  const auto found =
      std::find_if(list.begin(), list.end(), [&name](const auto& entry) { return entry.second == name; });
  // The entry's second part, the name, is compared. A name that is not listed gives -1, which
  // set_place_obj() treats as no choice.
  m_callbacks.obj_index = found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
  if (notify) notify_dialog(m_callbacks);
}

logic::Place* EditorInterface::selected() {
  return m_sel_place < m_places.places.size() ? &m_places.places[m_sel_place] : nullptr;
}

void EditorInterface::select_place_by_id() { select_place(place_iterator_by_id(m_callbacks.selected_place_id)); }

// An index of the dialog's is outside input: one outside its list chooses nothing.
void EditorInterface::set_place_obj() {
  take_snapshot();
  const int32_t index = m_callbacks.obj_index;
  if (index < 0) return;
  if (static_cast<size_t>(index) >= m_callbacks.obj_list.size()) {
    expect_failed("obj_index < obj_list.size()");
    return;
  }
  std::string name = m_callbacks.obj_list[static_cast<size_t>(index)].second;
  // The list's "<empty>" entry stands for no object, so choosing it takes the object away from the
  // place.
  if (name == kEmpty) name.clear();
  logic::Place* place = selected();
  if (place == nullptr) return;
  place->obj_creation_data().obj_data_name = StrDup(name);
  // The new object's picture may have another size, so the quad is fitted to it at once. Otherwise
  // it would be drawn stretched to the old one's corners.
  fit_quad_to_picture(*place);
  if (m_callbacks.editor_apply_params) {
    // The place list shows object names, so it is refilled before the dialog is told to read the
    // record.
    refresh_place_list();
    m_callbacks.editor_apply_params();
  } else {
    expect_failed("m_callbacks.editor_apply_params");
  }
}

void EditorInterface::fit_quad_to_picture(logic::Place& place) {
  const logic::ObjsDataManager& manager = game().objs_data_manager();
  // An unknown object, a missing presentation or a picture that does not load leaves the quad as
  // it was.
  if (!manager.exist(place.obj_name())) return;
  const StrDup presentation = logic::first_presentation_name(manager, place.obj_name());
  const logic::PresentationDataPtr data = presentation.empty() ? nullptr : manager.presentation(presentation);
  std::array<float, 4> bounds{};
  if (!data ||
      !load_obj_image(*data, presentation_picture(m_desktop->resources(), m_desktop->objects_images_folder(), *data),
                      bounds))
    return;
  // The four bounds are handed over as two corner points, (0, 1) and (2, 3), and only the position
  // in use is changed. The place's other positions keep their quads.
  if (logic::Position* d = position_in_use(place)) d->image.set_image_params({{bounds[0], bounds[1]}, {bounds[2], bounds[3]}});
}

void EditorInterface::set_place_shadow() {
  take_snapshot();
  const int32_t index = m_callbacks.shadow_index;
  if (index < 0) return;
  if (static_cast<size_t>(index) >= m_callbacks.shadow_list.size()) {
    expect_failed("shadow_index < shadow_list.size()");
    return;
  }
  std::string name = m_callbacks.shadow_list[static_cast<size_t>(index)];
  // As with objects, "<empty>" becomes an empty id, which takes the shadow away.
  if (name == kEmpty) name.clear();
  if (logic::Place* place = selected()) place->obj_creation_data().shadow_id = StrDup(name);
}

std::shared_ptr<logic::ObjData> EditorInterface::obj_data_by_name(const std::string& name) const {
  return game().objs_data_manager().obj_data(StrDup(name));
}

std::shared_ptr<logic::PresentationData> EditorInterface::presentation_by_name(const std::string& name) const {
  const StrDup id(name);
  const logic::ObjsDataManager& manager = game().objs_data_manager();
  // The manager is asked for the record only after it has confirmed the name, so an unknown one
  // gives the dialog null.
  return manager.presentation_exists(id) ? manager.presentation(id) : nullptr;
}

std::shared_ptr<logic::LightSourcePresentationData> EditorInterface::light_source_by_name(
    const std::string& name) const {
  const StrDup id(name);
  const logic::ObjsDataManager& manager = game().objs_data_manager();
  return manager.light_source_exists(id) ? manager.light_source(id) : nullptr;
}

StrDup EditorInterface::intern_text(const std::string& text) { return StrDup(text); }

void EditorInterface::add_obj_state(const std::shared_ptr<logic::ObjData>& data) {
  if (data) data->states.push_back(logic::ObjState{StrDup(), {}});
}

void EditorInterface::reload_places(bool notify) {
  // The selection, the handle and the renderers are let go before the list is replaced, since they
  // refer to the old places by index or address. New renderers are built once the new list is in
  // place.
  m_sel_place = no_place;
  drop_handle();
  drop_place_renderers();
  m_places.assign_places(game().marking().places());
  // The snapshots held the places before the reload: one step back would bring them into this
  // level's places.
  m_places.drop_states();
  build_place_renderers();
  select_none(notify);
  refresh_place_list();
  // The places are the level's again: nothing to save.
  m_saved_changes = m_changes;
}

void EditorInterface::update_param_limits() {
  if (const core::ObjsDataReader* reader = m_desktop->objs_data_reader()) {
    // One below the current revision marks the lists as out of date. The refills further down
    // store the current numbers, so the next update does not fill them a second time.
    m_revisions->obj_list_revision = static_cast<int32_t>(reader->objs_revision()) - 1;
    m_revisions->static_obj_list_revision = static_cast<int32_t>(reader->level_objs_revision()) - 1;
    m_revisions->presentation_lists_revision = static_cast<int32_t>(reader->presentations_revision()) - 1;
  }
  m_handle.reset();
  // One notification for the whole refill, at its end.
  reload_places(false);
  refresh_shadow_list();
  list_dialogs();
  refresh_obj_list();
  refresh_presentation_lists();
  refresh_light_list();
  refresh_static_obj_list();
  refresh_dyn_obj_list();
  notify_dialog(m_callbacks);
}

void EditorInterface::open_selected_level() {
  const int32_t index = m_callbacks.level_index;
  if (index < 0) return;
  // The dialog's index is outside input: one beyond the list opens nothing.
  if (static_cast<size_t>(index) >= m_level_infos.size()) {
    (editor_log().begin_line() << "The level list has no entry " << index << " (" << m_level_infos.size()
                               << " levels); nothing is opened")
        .end();
    expect_failed("level_index < m_level_infos.size()");
    return;
  }
  // Both infos are copies. Starting a level may replace the list and the desktop's own record, and
  // the shown level is needed to go back to if the new one fails.
  const LevelInfo info = m_level_infos[static_cast<size_t>(index)];
  const LevelInfo shown = m_desktop->level_info();
  // Choosing the level that is already shown does nothing, so unsaved places are not asked about
  // or lost.
  if (!level_info_dir_differs(info, shown)) return;
  // This may refuse, and then nothing has been touched yet. It therefore has to stay ahead of the
  // dropping below.
  if (!may_drop_places("opening " + info.level_name)) return;
  // Whatever was imported and not saved goes with the level's unsaved places.
  drop_pending_imports();
  drop_handle();
  drop_place_renderers();
  // Remembered before the start, which may change the mode; it is compared and put back
  // afterwards.
  const int edit_mode = game().edit_mode();
  try {
    m_desktop->set_level_info(info);
    m_desktop->start_level();
  } catch (const std::exception& error) {
    (editor_log().begin_line() << "The level " << info.level_dir << " cannot be opened: " << error.what()).end();
    expect_failed("level opened");
    // The new level failed after its info had been set, so the old info is put back and that level
    // started again. reload_places() below then reads the places of whichever level is running.
    m_desktop->set_level_info(shown);
    m_desktop->start_level();
  }
  // A start plays the level: the developer who opened it from the editor goes on editing it.
  if (game().edit_mode() != edit_mode) game().set_edit_mode(edit_mode);
  reload_places();
}

// --- The mouse ---

void EditorInterface::on_select_press() {
  // Set before any test because it also means that the primary button is down, which paint_mask()
  // needs even when no handle is made.
  m_handle_dragging = true;
  if (game().edit_mode() != 1 || selected() == nullptr) return;
  // A press that only picks a place changes nothing to save: the drag it starts counts when it
  // moves something.
  m_places.save_state();
  m_press_changed = false;
  logic::Place& place = *selected();
  const logic::Vector2F mouse = m_desktop->cursor_pos_f();
  const logic::Position& d = place.position(game());
  const logic::Vector2F s = obj_plane_position(game(), d);
  const auto near = [&mouse](const logic::Vector2F& p) {
    const logic::Vector2F v = p - mouse;
    // A handle is hit within 5 pixels, compared as squares to spare the root. An offset of (3, 3)
    // gives 18 and hits, while (3, 4) gives 25 and misses.
    return v.x * v.x + v.y * v.y < 25.0f;
  };
  if (m_edit_mode == mode_texture) {
    // The quad's corners lie about the position's point already: its picture needs no offset.
    for (uint32_t k = 0; k < 4; ++k) {
      // Handle numbers run from 0 to 7, so 8 means no hit. Corner k is tried before handle k + 4,
      // and the first k with a hit ends the search, so where handles lie on top of each other the
      // lower k is taken.
      uint32_t hit = 8;
      if (near(s + quad_handle_point(d.image, k))) {
        hit = k;
      } else if (near(s + quad_handle_point(d.image, k + 4))) {
        hit = k + 4;
      }
      if (hit < 8) {
        m_handle = std::make_shared<MoveablePoint_TextureCorner>(game(), place, hit, mouse);
        break;
      }
    }
  }
  // A corner that was hit keeps the handle. In the two mask modes a press starts no drag, as there
  // the button paints or picks.
  if (m_handle || (m_edit_mode != mode_places && m_edit_mode != mode_texture && m_edit_mode != mode_move)) return;
  const logic::Vector2F v = s - mouse;
  const float r = std::max(place_radius(), kMinPickRadius);
  // In the move mode the distance is not tested: a press anywhere drags the selected place. In the
  // others the mouse has to be within the radius, at least 6, of the place's point.
  if (m_edit_mode != mode_move && v.x * v.x + v.y * v.y > r * r) return;
  m_handle = std::make_shared<MoveablePoint_Place>(game(), place, mouse);
}

void EditorInterface::pick_or_add_place() {
  const logic::Vector2F mouse = m_desktop->cursor_pos_f();
  const std::vector<logic::LevelWindow>& windows = game().windows();
  const auto window = std::find_if(windows.begin(), windows.end(),
                                   [&mouse](const logic::LevelWindow& w) { return w.contains(mouse); });
  // Only the level's first window is the scene, and a window lying first in the list wins where
  // several contain the mouse. The second test covers a level without windows, where begin and end
  // are the same.
  const bool in_scene = window == windows.begin() && window != windows.end();
  switch (m_edit_mode) {
    case mode_move:
      if (in_scene) {
        // The points are tried before the pictures, so a place whose marker lies under another
        // place's picture can still be picked.
        size_t found = find_place_at();
        if (found == no_place) found = selected_place_by_image();
        if (found != no_place) select_place(found);
      }
      break;
    case mode_places:
      if (in_scene) {
        const size_t found = find_place_at();
        if (found != no_place) {
          select_place(found);
        } else if (m_plane_index < game().planes().size() && game().planes()[m_plane_index]) {
          add_place_at(game().planes()[m_plane_index]->pos_from_draw(mouse - windows.front().pos));
        }
      }
      break;
    case mode_mask_from_image:
      make_mask_from_picked();
      break;
    default:
      break;
  }
  if (const gleam::AppAccess* app = gleam::find_app_access()) {
    // A click into the scene takes the keyboard focus off whatever widget had it.
    if (Gleam::WidgetManager* widgets = app->widget_manager()) widgets->SetFocus(nullptr);
  }
}

// The selected place comes to stand for a mask over the picture of the place picked at the mouse,
// made empty over the whole picture for the brush to paint. The mask it stood for stays: undo
// snapshots may still name it, and taking one back gives the place that mask, painted as it was.
void EditorInterface::make_mask_from_picked() {
  logic::Place* place = selected();
  core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  if (place == nullptr || reader == nullptr) return;
  // The picked place lends its picture and the selected one receives the mask. find_place_at()
  // prefers the selected place when the mouse is on it, so the two can be one and the same.
  const size_t picked = find_place_at();
  if (picked == no_place) return;
  logic::Place& source = m_places.places[picked];
  const logic::ObjsDataManager& manager = game().objs_data_manager();
  const logic::ObjData* data = manager.find_obj_data(source.obj_name());
  const StrDup presentation = data ? logic::first_presentation_name(*data) : StrDup();
  if (data == nullptr || !manager.presentation_exists(presentation)) return;
  std::shared_ptr<Gleam::MemoryImage> image;
  logic::Vector2F at;
  if (const std::shared_ptr<PlaceRenderer> renderer = place_renderer(source)) {
    image = obj_image(renderer->drawer());
    at = obj_draw_position(renderer->drawer());
  } else {
    expect_failed("r");
  }
  // The mask's name grows out of the picked object's first presentation, and the reader makes it a
  // free one, so a second mask from the same picture does not take over the first.
  auto mask = std::make_shared<core::MaskData>(reader->free_mask_name(std::string(presentation.str())),
                                               place->position(game()).pos, image, at);
  mask->register_obj(*reader);
  mask->untrim();
  reader->add_mask(mask);
  reader->mark_masks_edited();
  // A mask is attached like any object, by name. paint_mask() later finds it by asking the reader
  // for the place's object name.
  place->obj_creation_data().obj_data_name = StrDup(mask->name());
  refresh_place_list();
}

void EditorInterface::add_place_at(const logic::Vector2F& point) {
  take_snapshot();
  std::shared_ptr<logic::DynamicObj> parent;
  // The first dynamic object found under the cursor becomes the new place's parent; without one
  // the place stands alone.
  for (const logic::ObjsMap::Weak& weak : game().objs_map().find(game(), m_desktop->cursor_pos_f())) {
    if (auto obj = std::dynamic_pointer_cast<logic::DynamicObj>(weak.lock())) {
      parent = obj;
      break;
    }
  }
  // One above the highest level on the plane, so the new place lies on top: with levels up to 7 it
  // gets 8.
  const logic::Position d(0, static_cast<int32_t>(m_plane_index), point, max_drawing_level() + 1, true);
  const int32_t id = game().marking().next_id();
  const size_t index = add_place(parent ? logic::Place(id, *parent, d) : logic::Place(id, d));
  select_place(index);
}

size_t EditorInterface::add_place(const logic::Place& place) {
  // Adding may move every place: the renderers let go of the old ones and are made afresh.
  const bool moves = m_places.places.size() == m_places.places.capacity();
  if (moves) drop_place_renderers();
  // A held handle keeps its place, found again at the place's new address.
  size_t handled = no_place;
  if (m_handle)
    for (size_t i = 0; i < m_places.places.size(); ++i)
      if (&m_places.places[i] == &m_handle->place()) handled = i;
  // A handle whose place is not in the list could not be re-pointed, so it is dropped.
  if (m_handle && handled == no_place) drop_handle();
  m_places.places.push_back(place);
  // The index found before the push still names the same place, though its address may have
  // changed.
  if (handled != no_place) m_handle->retarget(m_places.places[handled]);
  refresh_place_list();
  if (moves) {
    build_place_renderers();
  } else {
    logic::Place& added = m_places.places.back();
    auto renderer = std::make_shared<PlaceRenderer>(m_desktop, &added, this);
    m_desktop->add_renderer(renderer);
    m_renderers[&added] = renderer;
  }
  return m_places.places.size() - 1;
}

// --- Drawing over the scene ---

std::string EditorInterface::planes_info_text(uint32_t plane_index, size_t planes) {
  // The index counts from 0 and the text from 1: index 0 of three planes reads "Plane: 1 of 3".
  return "Plane: " + std::to_string(plane_index + 1) + " of " + std::to_string(planes);
}

void EditorInterface::draw_planes_info(Gleam::Graphics& g) {
  const math::Point2<int> at = gleam::skin_access().position(std::string(kEditorSkinPath) + "/planes_info");
  g.SetColor(Gleam::Color(0, 0, 0, 255));
  g.SetFont(gleam::skin_access().find_font("DebugFont"));
  g.DrawString(to_wide(planes_info_text(m_plane_index, game().planes().size())), at.x, at.y);
}

std::shared_ptr<const lib::BrushMask> EditorInterface::brush_mask() const {
  lib::BrushParams params;
  params.size = std::min(m_callbacks.brush_size, kMaxBrushSize);
  // A hard brush: a mask marks where an object can be hit, and a soft rim would leave cells of
  // low opacity that neither clearly hit nor clearly miss.
  params.smooth_len = 0;
  return lib::BrushMask::create(params);
}

void EditorInterface::draw_brush_footprint(Gleam::Graphics& g) {
  const math::Point2<int> at = m_desktop->cursor_pos();
  const std::shared_ptr<const lib::BrushMask>& mask = brush().mask;
  if (!mask) return;
  for (const lib::BrushMaskEntry& e : mask->entries()) {
    // Each cell is drawn as one pixel at its offset from the cursor, with its strength as opacity,
    // so the footprint shows just what a stamp would cover.
    g.SetColor(Gleam::Color(255, 255, 255, e.alpha));
    g.DrawRect(at.x + e.x, at.y + e.y, 1, 1);
  }
}

void EditorInterface::paint_mask(const math::Point2<int>& from, const math::Point2<int>& to) {
  const logic::Place* place = selected();
  core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  if (place == nullptr || reader == nullptr) return;
  // Painting needs the selected place to stand for a mask. For an ordinary object the reader has
  // no mask under that name, and the stroke is ignored.
  const core::MaskDataPtr mask = reader->mask_data(std::string(place->obj_name().str()));
  if (!mask || (!m_handle_dragging && !m_right_pressed)) return;
  reader->mark_masks_edited();
  const logic::Planes& planes = game().planes();
  if (m_plane_index >= planes.size() || !planes[m_plane_index] || game().windows().empty()) return;
  const logic::Vector2F origin = game().windows().front().pos;
  const logic::Plane& plane = *planes[m_plane_index];
  const logic::Vector2F v{static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y)};
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  // A mouse that has not moved gives a length of 0. The direction is then left at zero instead of
  // dividing by it, and the stroke is a single kind of stamp at the start.
  const logic::Vector2F u = length > 0 ? logic::Vector2F{v.x / length, v.y / length} : logic::Vector2F{};
  // Every pixel step of the way, both ends included.
  std::vector<math::Point2<int>> stamps;
  // A length of 5 gives six stamps, 0 to 5. A length of 2.5 gives steps of 0, 1, 2 and, held by
  // the min, 2.5, so the end is stamped exactly and not overshot.
  for (int t = 0; static_cast<float>(t) < length + 1; ++t) {
    const float step = std::min(static_cast<float>(t), length);
    stamps.push_back({static_cast<int>(static_cast<float>(from.x) + u.x * step),
                      static_cast<int>(static_cast<float>(from.y) + u.y * step)});
  }
  const auto cell_of = [&plane, &origin](int x, int y) {
    // The window's origin is taken off first, then the plane turns the screen pixel into its own
    // coordinates, whose whole part is the mask cell.
    const logic::Vector2F c = plane.pos_from_draw(logic::Vector2F{static_cast<float>(x), static_cast<float>(y)} - origin);
    return logic::Vector2I{static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)};
  };
  const logic::ObjsDataManager& data = game().objs_data_manager();
  if (m_handle_dragging && m_right_pressed) {
    // Both buttons paint and rub out each cell in turn, stamp after stamp, whose result depends on
    // the order; the image and the presentation hear of it once, after the last stamp.
    const std::shared_ptr<const lib::BrushMask>& mask_of_brush = brush().mask;
    if (!mask_of_brush) return;
    std::vector<core::MaskData::PaintedCell> cells;
    cells.reserve(mask_of_brush->entries().size());
    core::MaskData::Box changed;
    // The cell buffer is reused from stamp to stamp, and changed gathers the touched area over the
    // whole stroke for the single end_painting() call.
    for (const math::Point2<int>& p : stamps) {
      cells.clear();
      for (const lib::BrushMaskEntry& e : mask_of_brush->entries())
        cells.push_back({cell_of(p.x + e.x, p.y + e.y), static_cast<uint8_t>(std::clamp(e.alpha, 0, 255))});
      mask->paint_cells(cells.data(), cells.size(), 2, changed);
    }
    mask->end_painting(data, changed);
    return;
  }
  // One button raises (or lowers) a cell to the largest value any stamp brings it, in any order,
  // so the stroke's footprint is built first and each pixel painted once (a 200-pixel move of a
  // brush of 40 stamps 250,000 cells for some 10,000 pixels).
  const BrushRows& rows = brush().rows;
  if (rows.lines.empty()) return;
  // Stamps on one pixel row at neighbouring places form a run, which covers each footprint row
  // it reaches as one stretch: a horizontal move is one run, not 201 stamps.
  struct Run {
    int y;
    int first;
    int last;
  };
  std::vector<Run> runs;
  // The box of the stamp centres starts from a real stamp, which exists because step 0 is pushed
  // whatever the length.
  int left = stamps.front().x, top = stamps.front().y, right = left, bottom = top;
  for (const math::Point2<int>& p : stamps) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
    // A stamp joins the run if it is on the same row and at most one pixel beyond either end: a
    // run from 10 to 12 takes 13, while 15 opens a new run.
    if (!runs.empty() && runs.back().y == p.y && p.x >= runs.back().first - 1 && p.x <= runs.back().last + 1) {
      runs.back().first = std::min(runs.back().first, p.x);
      runs.back().last = std::max(runs.back().last, p.x);
    } else {
      runs.push_back({p.y, p.x, p.x});
    }
  }
  // The box of centres is widened by the brush's reach on each side. Centres from 100 to 110 and a
  // brush from -3 to 3 give columns 97 to 113, a width of 17.
  left += rows.left;
  right += rows.right;
  top += rows.lines.front().dy;
  bottom += rows.lines.back().dy;
  const auto width = static_cast<size_t>(right - left + 1);
  const auto height = static_cast<size_t>(bottom - top + 1);
  std::vector<uint8_t> merged(width * height, 0);
  // Each footprint row's first and last painted column (none while the first is above the last),
  // so that the mask passes over the rest of the box.
  std::vector<size_t> spans(2 * height);
  for (size_t y = 0; y < height; ++y) {
    // A first column of width lies past any real one, so a row no stamp reaches keeps its first
    // above its last and counts as empty.
    spans[2 * y] = width;
    spans[2 * y + 1] = 0;
  }
  // A brush of one value whose rows each hold its centre (the editor's hard brush), moved a pixel
  // at a time without its rows turning back (the stamps of one straight move): the stamps that
  // reach a footprint row are consecutive, and two consecutive ones cover touching stretches of
  // it, so the row is one stretch of that value from its first to its last painted column. Any
  // other brush is laid stamp by stamp.
  const bool stretches = rows.uniform != 0 && one_pixel_steps(stamps);
  for (const Run& run : runs) {
    for (const BrushRows::Line& line : rows.lines) {
      const auto row = static_cast<size_t>(run.y + line.dy - top);
      const auto first = static_cast<size_t>(run.first + line.dx - left);
      spans[2 * row] = std::min(spans[2 * row], first);
      // A run widens the brush row by its own extent. A row of 7 cells and a run from 10 to 14
      // cover 7 + 4 = 11 columns, so the last is first + 10.
      spans[2 * row + 1] = std::max(spans[2 * row + 1], first + line.count + static_cast<size_t>(run.last - run.first) - 1);
    }
  }
  // The general way takes the larger byte wherever stamps overlap, so soft rims do not add up. The
  // short way below fills each row once and relies on the conditions checked for stretches.
  if (!stretches) {
    for (const math::Point2<int>& p : stamps)
      for (const BrushRows::Line& line : rows.lines)
        raise_bytes(merged.data() + static_cast<size_t>(p.y + line.dy - top) * width +
                        static_cast<size_t>(p.x + line.dx - left),
                    rows.values.data() + line.first, line.count);
  } else {
    for (size_t y = 0; y < height; ++y)
      if (spans[2 * y] <= spans[2 * y + 1])
        std::memset(merged.data() + y * width + spans[2 * y], rows.uniform, spans[2 * y + 1] - spans[2 * y] + 1);
  }
  // Mode 0 paints with the primary button and 1 rubs out with the right one; 2, used above, is
  // both at once.
  const int mode = m_handle_dragging ? 0 : 1;
  // Rubbing out lowers cells, so the strengths are turned round: full 255 becomes 0, 200 becomes
  // 55, and an untouched 0 becomes 255, which lowers nothing.
  if (mode == 1)
    for (uint8_t& value : merged) value = static_cast<uint8_t>(255 - value);
  // The plane's conversion works on each axis alone: a column's cell is the same on every row.
  std::vector<int32_t> xs(width);
  std::vector<int32_t> ys(height);
  for (size_t x = 0; x < width; ++x) xs[x] = cell_of(left + static_cast<int>(x), top).x;
  for (size_t y = 0; y < height; ++y) ys[y] = cell_of(left, top + static_cast<int>(y)).y;
  mask->paint_grid(data, xs.data(), width, ys.data(), height, merged.data(), mode, spans.data());
}

const EditorInterface::Brush& EditorInterface::brush() {
  // The brush is kept from frame to frame and made again only when the dialog asks for another
  // size, since building the mask and its rows is costly beside drawing it.
  const float asked = m_callbacks.brush_size;
  // Compared bit for bit: a size that is not a number is the same size the next frame too.
  if (m_brush.built && std::bit_cast<uint32_t>(m_brush.asked) == std::bit_cast<uint32_t>(asked)) return m_brush;
  // Reached only on a rebuild, so an oversized brush is logged once per size asked for and not at
  // every frame.
  if (asked > kMaxBrushSize)
    (editor_log().begin_line() << "The brush size " << asked << " is above the largest the editor paints with, "
                               << kMaxBrushSize << ": the brush is " << kMaxBrushSize)
        .end();
  Brush made;
  // Set even if no mask comes out, so that an unusable size is not tried again each frame. Users
  // of the brush test for the missing mask or the empty rows.
  made.built = true;
  made.asked = asked;
  made.mask = brush_mask();
  if (made.mask) made.rows = brush_rows_of(*made.mask);
  m_brush = std::move(made);
  return m_brush;
}

EditorInterface::BrushRows EditorInterface::brush_rows_of(const lib::BrushMask& brush) {
  BrushRows rows;
  // The map is ordered by row, so the lines come out from top to bottom. paint_mask() counts on
  // this when it takes the first and last line as the brush's vertical reach.
  std::map<int, std::pair<int, int>> spans;
  for (const lib::BrushMaskEntry& e : brush.entries()) {
    const auto [at, added] = spans.try_emplace(e.y, e.x, e.x);
    if (!added) at->second = {std::min(at->second.first, e.x), std::max(at->second.second, e.x)};
  }
  // The bounds start from a real row, so a brush lying wholly to one side of its centre is not
  // widened to reach it.
  if (!spans.empty()) {
    rows.left = spans.begin()->second.first;
    rows.right = spans.begin()->second.second;
  }
  std::map<int, size_t> line_of;
  for (const auto& [dy, span] : spans) {
    rows.left = std::min(rows.left, span.first);
    rows.right = std::max(rows.right, span.second);
    line_of[dy] = rows.lines.size();
    // A line spans from its leftmost to its rightmost cell and keeps the place in values where it
    // starts. Cells at -1 and 1 make a line of three bytes, whose middle stays 0.
    rows.lines.push_back({dy, span.first, rows.values.size(), static_cast<size_t>(span.second - span.first + 1)});
    rows.values.resize(rows.values.size() + rows.lines.back().count, 0);
  }
  for (const lib::BrushMaskEntry& e : brush.entries()) {
    const BrushRows::Line& line = rows.lines[line_of[e.y]];
    rows.values[line.first + static_cast<size_t>(e.x - line.dx)] = static_cast<uint8_t>(std::clamp(e.alpha, 0, 255));
  }
  // One value everywhere, no row missing between the first and the last, and each row holding
  // the centre column: then a straight stroke's footprint rows are single stretches.
  bool uniform = !rows.values.empty() && rows.values.front() != 0;
  // A gap inside a row was left at 0 by the resize, so it breaks the equality and rules out the
  // single-stretch way.
  for (const uint8_t value : rows.values) uniform = uniform && value == rows.values.front();
  for (size_t i = 0; i < rows.lines.size(); ++i) {
    const BrushRows::Line& line = rows.lines[i];
    // The line must contain column 0: one that starts at -2 with three cells covers -2 to 0 and
    // passes, with two cells it does not. Rows must also follow one another without a gap.
    uniform = uniform && line.dx <= 0 && line.dx + static_cast<int>(line.count) > 0 &&
              (i == 0 || line.dy == rows.lines[i - 1].dy + 1);
  }
  // Zero means that the brush has no single value, which paint_mask() reads as laying it stamp by
  // stamp.
  rows.uniform = uniform ? rows.values.front() : 0;
  return rows;
}

void EditorInterface::draw_debug_overlay(Gleam::Graphics& g) {
  const math::Point2<int> mouse = m_desktop->cursor_pos();
  if (game().edit_mode() == 1) {
    // Over the visible panel the mouse belongs to the dialog: no footprint is drawn, nothing is
    // painted, and the earlier cursor comes back.
    const bool over_panel = is_visible() && contains_point(mouse);
    CursorManager* cursors = m_desktop->cursor_manager();
    if (m_edit_mode == mode_mask_paint && !over_panel) {
      // Saved once, on entering the mode: saving every frame would save the mode's own cursor.
      if (cursors && !m_saved_cursor) {
        m_saved_cursor = cursors->cursor_type();
        cursors->set_cursor(11);
      }
      draw_brush_footprint(g);
    } else if (m_saved_cursor) {
      // A cursor never set comes back as the pointer.
      if (cursors) cursors->set_cursor(std::max(*m_saved_cursor, 0));
      m_saved_cursor.reset();
    }
    // Painting from the last frame's mouse position to the present one closes the gaps that a
    // quick movement would leave between frames.
    if (m_edit_mode == mode_mask_paint && !over_panel) paint_mask(m_last_mouse, mouse);

    const float r = place_radius();
    Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
    g.SetColor(Gleam::Color(0, 0, 0));
    g.SetFont(font);
    g.DrawString(to_wide("Places: " + std::to_string(m_places.places.size())), 600, 500);
    for (logic::Place& place : m_places.places) {
      const logic::Position& d = place.position_with_parent_check(game());
      // Only the current plane's places are marked, the same ones that find_place_at() can pick.
      if (d.plane_index != static_cast<int32_t>(m_plane_index)) continue;
      const logic::Vector2F at = obj_plane_position(game(), d);
      // A place without an object is blue and one with an object red.
      g.SetColor(place.obj_name().empty() ? Gleam::Color(0, 0, 255) : Gleam::Color(255, 0, 0));
      g.FillRect(static_cast<int>(at.x - r), static_cast<int>(at.y - r), static_cast<int>(2 * r),
                 static_cast<int>(2 * r));
    }
    const logic::Place* place = selected();
    const logic::Position* d = place ? &place->position(game()) : nullptr;
    // The frame round the selection starts two pixels outside the marker, so it does not hide the
    // marker's colour.
    if (d != nullptr && d->plane_index == static_cast<int32_t>(m_plane_index)) {
      const logic::Vector2F at = obj_plane_position(game(), *d);
      g.SetColor(Gleam::Color(0, 0, 0));
      g.DrawRect(static_cast<int>(at.x - r - 2), static_cast<int>(at.y - r - 2), static_cast<int>(2 * r + 3),
                 static_cast<int>(2 * r + 3));
      if (m_edit_mode == mode_texture) {
        static const Gleam::Color kEdgeColours[4] = {Gleam::Color(255, 255, 255), Gleam::Color(255, 0, 0),
                                                     Gleam::Color(0, 255, 0), Gleam::Color(0, 0, 255)};
        const auto mark = [&g](const logic::Vector2F& p) {
          g.SetColor(Gleam::Color(0, 0, 0));
          g.FillRect(static_cast<int>(p.x - 3), static_cast<int>(p.y - 3), 6, 6);
          g.SetColor(Gleam::Color(255, 255, 255));
          g.FillRect(static_cast<int>(p.x - 1), static_cast<int>(p.y - 1), 2, 2);
        };
        for (int k = 0; k < 4; ++k) {
          const logic::Vector2F c = at + d->image.corners[k];
          // The mask with 3 wraps the corner numbers: after 3 comes 0, and k + 3 is the corner
          // before, so corner 0 has 3 as its previous one.
          const logic::Vector2F next = at + d->image.corners[(k + 1) & 3];
          const logic::Vector2F previous = at + d->image.corners[(k + 3) & 3];
          mark(c);
          g.DrawString(to_wide(std::to_string(k)), static_cast<int>(c.x), static_cast<int>(c.y));
          g.SetColor(kEdgeColours[k]);
          g.DrawLine(static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(next.x), static_cast<int>(next.y));
          // The second mark lies halfway between the previous corner and this one, so four passes
          // mark the middle of each side.
          mark(logic::Vector2F{(previous.x + c.x) / 2, (previous.y + c.y) / 2});
        }
      }
    }
    if (is_visible()) {
      draw_planes_info(g);
      if (place != nullptr && (m_edit_mode == mode_mask_paint || m_edit_mode == mode_mask_from_image)) {
        const core::ObjsDataReader* reader = m_desktop->objs_data_reader();
        const core::MaskDataPtr mask = reader ? reader->mask_data(std::string(place->obj_name().str())) : nullptr;
        const math::Point2<int> at = gleam::skin_access().position(std::string(kEditorSkinPath) + "/mask_source");
        g.SetColor(Gleam::Color(0, 0, 0));
        g.SetFont(font);
        g.DrawString(to_wide("Mask name = " + (mask ? mask->name() : std::string())), at.x, at.y);
      }
    }
  }
  // Kept up to date outside the edit mode too, so that the first stroke after entering it does not
  // start from an old position.
  m_last_mouse = mouse;
}

// --- Picking and drawing order ---

namespace {

// These two stand for no level found when the nearest level above or below is searched; a place's
// real level has to stay well between them.
constexpr int32_t kNoLevelAbove = 2000000000;
constexpr int32_t kNoLevelBelow = -2000000000;

bool overlap(const math::Rect2<float>& a, const math::Rect2<float>& b) {
  // The comparisons are strict, so boxes that merely touch do not overlap: one ending at 10 and
  // one starting at 10 are apart.
  return a.right > b.left && b.right > a.left && a.bottom > b.top && b.bottom > a.top;
}

}  // namespace

size_t EditorInterface::find_place_at() {
  const logic::Vector2F cursor = m_desktop->cursor_pos_f();
  const std::vector<logic::LevelWindow>& windows = game().windows();
  const auto window = std::find_if(windows.begin(), windows.end(),
                                   [&cursor](const logic::LevelWindow& w) { return w.contains(cursor); });
  if (window != windows.begin() || window == windows.end()) return no_place;
  const logic::Planes& planes = game().planes();
  if (m_plane_index >= planes.size() || !planes[m_plane_index]) return no_place;
  // Distances are measured in the plane's coordinates, where the places' positions are stored, not
  // in screen pixels.
  const logic::Vector2F p = planes[m_plane_index]->pos_from_draw(cursor - windows.front().pos);
  const auto distance2 = [&p](const logic::Position& d) {
    return (d.pos.x - p.x) * (d.pos.x - p.x) + (d.pos.y - p.y) * (d.pos.y - p.y);
  };
  const auto on_plane = [this](const logic::Position& d) { return d.plane_index == static_cast<int32_t>(m_plane_index); };
  const float r = place_radius();
  // The selected place wins whenever the mouse is within its radius, even if another lies nearer.
  // Places on top of each other would otherwise take the selection from one another at each click.
  if (logic::Place* place = selected()) {
    const logic::Position& d = place->position_with_parent_check(game());
    if (on_plane(d) && distance2(d) <= r * r) return m_sel_place;
  }
  // Other places are reached from at least 6 units away, while the selected one claims only its
  // configured radius. With a radius of 4, a mouse 5 away from the selected place can pick a
  // neighbour.
  const float reach = std::max(r, kMinPickRadius);
  float best = std::numeric_limits<float>::infinity();
  size_t found = no_place;
  for (size_t i = 0; i < m_places.places.size(); ++i) {
    const logic::Position& d = m_places.places[i].position_with_parent_check(game());
    if (!on_plane(d)) continue;
    const float d2 = distance2(d);
    // The nearest place wins, and at equal distance the one earlier in the list.
    if (d2 <= reach * reach && d2 < best) {
      best = d2;
      found = i;
    }
  }
  return found;
}

size_t EditorInterface::selected_place_by_image() {
  const logic::Vector2F cursor = m_desktop->cursor_pos_f();
  const std::vector<logic::LevelWindow>& windows = game().windows();
  if (windows.empty() || !windows.front().contains(cursor)) return no_place;
  size_t found = no_place;
  int32_t found_level = 0;
  for (size_t i = 0; i < m_places.places.size(); ++i) {
    logic::Place& place = m_places.places[i];
    const int32_t level = place.position(game()).level;
    // The topmost picture under the cursor is wanted, so a place not above the best hit so far is
    // passed over before its shape is asked. At equal levels the first hit stays.
    if (found != no_place && level <= found_level) continue;
    if (place.position_with_parent_check(game()).plane_index != static_cast<int32_t>(m_plane_index)) continue;
    // A place without a live renderer cannot be hit; picking goes on with the others rather than
    // ending the program.
    const auto entry = m_renderers.find(&place);
    if (entry == m_renderers.end()) {
      expect_failed("Could not find renderer for place");
      continue;
    }
    const std::shared_ptr<PlaceRenderer> renderer = entry->second.lock();
    if (!renderer) {
      expect_failed("PlaceRenderer expired");
      continue;
    }
    const ObjShape shape(&renderer->drawer());
    // The shape is asked about the very point, so a click through a transparent part of a picture
    // can reach one beneath it.
    if (shape.is_ready() && shape.is_point_visible(cursor)) {
      found = i;
      found_level = level;
    }
  }
  return found;
}

ObjDrawer* EditorInterface::place_drawer(const logic::Place& place) const {
  const std::shared_ptr<PlaceRenderer> renderer = place_renderer(place);
  if (!renderer) {
    expect_failed("renderer");
    return nullptr;
  }
  // The caller gets a plain pointer into the renderer, while the shared pointer held here ends
  // with the call. Use it at once and do not keep it.
  return &renderer->drawer();
}

ObjDrawer* EditorInterface::dyn_obj_drawer(const logic::DynamicObj* obj) const {
  if (obj == nullptr) {
    expect_failed("dyn_obj");
    return nullptr;
  }
  const std::shared_ptr<ObjRenderer> renderer = m_desktop->renderer_of(*obj);
  if (!renderer) {
    expect_failed("renderer");
    return nullptr;
  }
  return &renderer->drawer();
}

math::Rect2<float> EditorInterface::drawer_rect(ObjDrawer* drawer) {
  if (drawer == nullptr) {
    expect_failed("drawer");
    return {};
  }
  // The box comes from the shape the drawer has at present, so it needs a drawer that is ready.
  // Each failure is reported and gives an empty box.
  const ObjShape shape(drawer);
  if (!shape.is_ready()) {
    expect_failed("drawer->shape_is_inited()");
    return {};
  }
  return shape.box();
}

math::Rect2<float> EditorInterface::place_rect(const logic::Place& place) const {
  // A place of its own has a renderer here. One that serves as a state of a dynamic object is seen
  // through that object's renderer, so its box comes from there.
  if (!game().marking().place_in_dyn_obj(place.id())) return drawer_rect(place_drawer(place));
  const std::string id = game().marking().dyn_obj_state_of_place(place.id()).first;
  const std::shared_ptr<logic::DynamicObj> obj = game().find_dyn_obj(id);
  if (!obj) {
    expect_failed("dyn_obj");
    return {};
  }
  const std::vector<logic::DynObjState>& states = obj->states();
  // The object shows one state at a time. Its box says something about this place only while that
  // state is the current one; otherwise the operation is reported and gets an empty box.
  if (obj->dyn_state_index() >= states.size() || states[obj->dyn_state_index()].place_id != place.id()) {
    expect_failed("Для операции необходимо чтобы динобж переключился в подходящее состояние");
    return {};
  }
  return drawer_rect(dyn_obj_drawer(obj.get()));
}

void EditorInterface::for_each_position_on_plane(const PositionVisitor& f, uint32_t plane) {
  const auto on_plane = [plane](const logic::Position& d) { return d.plane_index == static_cast<int32_t>(plane); };
  // Dynamic objects' states come from the level's marking and places from the editor's list. The
  // visitor gets the records themselves and may change them, as move_drawing_level() does.
  for (logic::DynObjInfo& info : game().marking().dyn_objs()) {
    for (logic::DynObjState& state : info.states)
      if (on_plane(state.drawing_params)) f(state.drawing_params);
  }
  for (logic::Place& place : m_places.places) {
    for (logic::Position& d : place.obj_creation_data().positions)
      if (on_plane(d)) f(d);
  }
}

void EditorInterface::for_each_overlapping_position(const math::Rect2<float>& rect, const PositionVisitor& f) {
  const auto on_plane = [this](const logic::Position& d) { return d.plane_index == static_cast<int32_t>(m_plane_index); };
  for (logic::DynObjInfo& info : game().marking().dyn_objs()) {
    const std::shared_ptr<logic::DynamicObj> obj = game().find_dyn_obj(info.id);
    // The box is that of the object's current look, but all of its states on the plane are then
    // visited, so they count together when levels are compared.
    if (!overlap(drawer_rect(dyn_obj_drawer(obj.get())), rect)) continue;
    for (logic::DynObjState& state : info.states)
      if (on_plane(state.drawing_params)) f(state.drawing_params);
  }
  for (logic::Place& place : m_places.places) {
    // Places that belong to a dynamic object are left out, since its states were visited above.
    // Places without an object have no picture to overlap.
    if (place.obj_name().empty() || game().marking().place_in_dyn_obj(place.id())) continue;
    if (!overlap(drawer_rect(place_drawer(place)), rect)) continue;
    for (logic::Position& d : place.obj_creation_data().positions)
      if (on_plane(d)) f(d);
  }
}

void EditorInterface::move_drawing_level(logic::Position& record, const math::Rect2<float>& rect, bool up) {
  // Copied, because the record is itself among the positions visited below and its level may
  // change on the way.
  const int32_t level = record.level;
  int32_t next = up ? kNoLevelAbove : kNoLevelBelow;
  for_each_overlapping_position(rect, [&next, level, up](logic::Position& d) {
    // The nearest neighbour is sought: the lowest level above when raising, the highest below when
    // lowering.
    if (up && d.level > level) next = std::min(next, d.level);
    if (!up && d.level < level) next = std::max(next, d.level);
  });
  // Raising a record at 3 with overlapping ones at 5 and 8 finds 5; levels above 5 move up, so 8
  // becomes 9, and the record takes 6. Lowering one at 8 over one at 5 moves levels from 5 up by
  // one, and the record takes 5. Without an overlapping neighbour in that direction no level
  // changes.
  if (next != (up ? kNoLevelAbove : kNoLevelBelow)) {
    // Everything above the new level moves up one to make room.
    const int32_t from = up ? next : next - 1;
    for_each_position_on_plane([from](logic::Position& d) { if (d.level > from) ++d.level; }, m_plane_index);
    record.level = up ? next + 1 : next;
  }
  m_desktop->post_game_action(logic::game_action_reapply_dyn_objs);
}

void EditorInterface::raise_drawing_level(logic::Position& record, const math::Rect2<float>& rect) {
  move_drawing_level(record, rect, true);
}

void EditorInterface::lower_drawing_level(logic::Position& record, const math::Rect2<float>& rect) {
  move_drawing_level(record, rect, false);
}

int32_t EditorInterface::max_drawing_level() {
  // The search starts from 0, so an empty plane, or one with only negative levels, gives 0.
  int32_t highest = 0;
  for_each_position_on_plane([&highest](logic::Position& d) { highest = std::max(highest, d.level); }, m_plane_index);
  return highest;
}

void EditorInterface::move_place(bool up) {
  logic::Place* place = selected();
  if (place == nullptr || place->obj_name().empty()) return;
  take_snapshot();
  // The place is looked up again after the snapshot instead of trusting the pointer from before
  // it.
  place = selected();
  logic::Position* record = position_in_use(*place);
  if (record == nullptr) return;
  move_drawing_level(*record, place_rect(*place), up);
}

void EditorInterface::raise_place() { move_place(true); }
void EditorInterface::lower_place() { move_place(false); }

void EditorInterface::move_dyn_state(bool up) {
  const std::string& name = m_callbacks.dyn_obj_name;
  if (name.empty()) return;
  take_snapshot();
  logic::DynObjInfos& infos = game().marking().dyn_objs();
  const auto info = std::find_if(infos.begin(), infos.end(),
                                 [&name](const logic::DynObjInfo& i) { return i.name.str() == name; });
  if (info == infos.end()) {
    expect_failed("info");
    expect_failed("state != 0");
    return;
  }
  const int32_t index = m_callbacks.dyn_state_index;
  // The index comes from the dialog, and one outside the object's states moves nothing.
  if (index < 0 || static_cast<size_t>(index) >= info->states.size()) return;
  logic::DynObjState& state = info->states[static_cast<size_t>(index)];
  logic::Place* place = find_place_by_id(state.place_id);
  // A state tied to a place is moved through that place's position, from which
  // dyn_objs_follow_places() later updates the running object. A state without one is moved in its
  // own drawing parameters.
  logic::Position* record = place ? position_in_use(*place) : &state.drawing_params;
  if (record == nullptr) return;
  const std::shared_ptr<logic::DynamicObj> obj = game().find_dyn_obj(info->id);
  move_drawing_level(*record, drawer_rect(dyn_obj_drawer(obj.get())), up);
}

void EditorInterface::raise_dyn_state() { move_dyn_state(true); }
void EditorInterface::lower_dyn_state() { move_dyn_state(false); }

// --- Lists ---

void EditorInterface::list_dialogs() {
  // The campaign comes from a function that may not be set; without it the list holds only the
  // dialog files.
  const core::CampaignBase* campaign = m_campaign ? m_campaign() : nullptr;
  EditorLevelList list = list_editor_levels(
      campaign, gleam::app_config().get<std::string>("levels/@dir", "data/logic/levels"), m_desktop->level_info());
  // Names and infos are replaced together, so the index the dialog sends back finds the matching
  // info.
  m_callbacks.level_names = std::move(list.names);
  m_level_infos = std::move(list.infos);
  m_callbacks.level_index = list.index;
}

void EditorInterface::refresh_obj_list() {
  auto& list = m_callbacks.obj_list;
  list.clear();
  // The refill drops the choice, since the old index could name another object in the new order. A
  // caller that needs one sets it afterwards, as select_obj_by_name() does.
  m_callbacks.obj_index = -1;
  // This entry is sorted along with the others. "<" comes before the letters but after the digits,
  // so a group that starts with "1" stands above it.
  list.emplace_back(kEmpty, kEmpty);
  for (const auto& [name, data] : game().objs_data_manager().data()->objs) {
    if (!data) {
      expect_failed("obj_data");
      continue;
    }
    if (data->kind == logic::obj_kind_dynamic) continue;
    list.emplace_back(data->group, std::string(data->name.str()));
  }
  sort_editor_pairs(list);
  // Storing the revision that was just read is what keeps refresh_changed_lists() from filling the
  // list again at the next update.
  if (const core::ObjsDataReader* reader = m_desktop->objs_data_reader())
    m_revisions->obj_list_revision = static_cast<int32_t>(reader->objs_revision());
}

void EditorInterface::refresh_static_obj_list() {
  auto& list = m_callbacks.static_obj_list;
  list.clear();
  const core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  if (reader == nullptr) return;
  for (const logic::ObjDataPtr& data : reader->level_objs_data()) {
    // Only the level's own objects of the static kind are listed, while obj_list takes in the
    // whole data set except the dynamic kind.
    if (!data || data->kind != logic::obj_kind_static) continue;
    list.emplace_back(data->group, std::string(data->name.str()));
  }
  sort_editor_pairs(list);
  m_revisions->static_obj_list_revision = static_cast<int32_t>(reader->level_objs_revision());
}

void EditorInterface::refresh_presentation_lists() {
  const core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  auto& groups = m_callbacks.presentation_groups;
  auto& list = m_callbacks.presentation_list;
  // Both lists are emptied before the reader is tested, so without a reader the dialog sees empty
  // lists and not those of an earlier level.
  groups.clear();
  list.clear();
  if (reader == nullptr) return;
  // presentation_groups receives the ids of the whole data set, while presentation_list below gets
  // just the level's own.
  for (const auto& [name, data] : reader->data()->presentations) {
    if (!data) {
      expect_failed("presentation_data");
      continue;
    }
    groups.emplace_back(data->id.str());
  }
  sort_editor_texts(groups);
  for (const logic::PresentationDataPtr& data : reader->level_presentations()) {
    if (!data) {
      expect_failed("presentation_data");
      continue;
    }
    list.emplace_back(data->id.str());
  }
  sort_editor_texts(list);
  m_revisions->presentation_lists_revision = static_cast<int32_t>(reader->presentations_revision());
}

void EditorInterface::refresh_light_list() {
  const core::ObjsDataReader* reader = m_desktop->objs_data_reader();
  // No revision is kept for the light sources, so refresh_changed_lists() does not renew this
  // list.
  m_callbacks.light_list = reader ? names_of_map(reader->data()->light_sources) : std::vector<std::string>();
  sort_editor_texts(m_callbacks.light_list);
}

void EditorInterface::refresh_dyn_obj_list() {
  auto& list = m_callbacks.dyn_obj_list;
  list.clear();
  // Clearing the name takes back the dialog's choice, and move_dyn_state() does nothing until a
  // new one is made.
  m_callbacks.dyn_obj_name.clear();
  for (const logic::DynObjInfo& info : game().marking().dyn_objs())
    list.emplace_back(std::string(info.name.str()), static_cast<int32_t>(info.states.size()));
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return editor_text_less(a.first, b.first); });
}

void EditorInterface::refresh_shadow_list() {
  auto& list = m_callbacks.shadow_list;
  list.clear();
  m_callbacks.shadow_index = -1;
  std::vector<std::string> names = game().objs_data_manager().shadow_names();
  sort_editor_texts(names);
  list.reserve(names.size() + 1);
  // Added after the names are sorted, so unlike in the object list the "<empty>" entry is at index
  // 0 whatever the names are.
  list.emplace_back(kEmpty);
  list.insert(list.end(), names.begin(), names.end());
}

void EditorInterface::refresh_place_list() {
  auto& list = m_callbacks.place_list;
  list.clear();
  list.reserve(m_places.places.size());
  // The entries keep the order of m_places, so a row's number is also the place's index there.
  for (const logic::Place& place : m_places.places) list.emplace_back(place.id(), std::string(place.obj_name().str()));
}

void EditorInterface::select_shadow_by_name(const std::string& name, bool notify) {
  const auto& list = m_callbacks.shadow_list;
  // The list is searched as it stands, without a refill. An empty name is not found, because its
  // entry reads "<empty>", and gives -1, which set_place_shadow() leaves without effect.
  const auto found = std::find(list.begin(), list.end(), name);
  m_callbacks.shadow_index = found == list.end() ? -1 : static_cast<int32_t>(found - list.begin());
  if (notify) notify_dialog(m_callbacks);
}

}  // namespace varok::game::gui
