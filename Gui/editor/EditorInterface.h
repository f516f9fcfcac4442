#pragma once
// The developer's editor of a level's markup over the play field: it works on its own copy of the
// level's places with a snapshot undo history, knows the plane being edited, the selected place,
// the edit mode and the drags of the mouse, and shares with its dialog the record of callable
// slots and parameters (EditorCallbacks), whose lists it fills. The control draws nothing of its
// own; the play field creates it only with debug/@cheating, hidden, and forwards its keys and
// presses to the operations below.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/LevelStateIo.h"
#include "Gui/editor/EditorCallbacks.h"
#include "Gui/scene/PlaceEditorView.h"
#include "logic/PlacesWithUndo.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::core {
class CampaignBase;
}

namespace varok::game::lib {
class BrushMask;
namespace objs_from_images {
class ObjsFromImages;
}
}  // namespace varok::game::lib

namespace varok::game::logic {
class DynamicObj;
struct ObjDrawingParams;
}

namespace varok::game::gui {

class GameDesktop;
class ObjDrawer;
class PlaceRenderer;
class MoveablePoint;

// Texts of the dialog's lists compare byte by byte as unsigned codes (windows-1251 bytes), case
// and all: "<" comes before capitals, digits before "<".
bool editor_text_less(const std::string& a, const std::string& b);
void sort_editor_texts(std::vector<std::string>& texts);
// Stable, by the first text and then the second.
void sort_editor_pairs(std::vector<std::pair<std::string, std::string>>& pairs);

// The levels the dialog offers: the first game of every campaign level in the campaign's order,
// then every level document of the dialogs folder as "/dialogs/<name>"; the index is the last
// entry naming the shown level, -1 when none does.
struct EditorLevelList {
  std::vector<std::string> names;
  std::vector<LevelInfo> infos;
  int32_t index = -1;
};
EditorLevelList list_editor_levels(const core::CampaignBase* campaign, const std::string& levels_dir,
                                   const LevelInfo& shown);

// Revision numbers of the dialog's lists against the object-data reader's change counters.
struct EditorRevisions {
  const void* owner = nullptr;
  int32_t obj_list_revision = 0;
  int32_t static_obj_list_revision = 0;
  int32_t presentation_lists_revision = 0;
  bool show_all_places = true;
};

class EditorInterface : public gleam::Control, public PlaceEditorView {
 public:
  enum ObjEditMode : int32_t { mode_places = 0, mode_texture = 1, mode_mask_paint = 2, mode_mask_from_image = 3, mode_move = 4 };
  static constexpr size_t no_place = static_cast<size_t>(-1);

  explicit EditorInterface(GameDesktop& desktop);
  ~EditorInterface() override;

  // Every frame: the drags of the shadow and the light move them, the running level's dynamic
  // objects follow the places their states stand on, and the dialog's lists follow the object
  // data that changed.
  void on_update(float seconds) override;

  // --- The renderers' view ---
  bool option_flag() const override;
  const logic::Place* selected_place() const override;
  uint32_t first_shown_plane() const override { return m_plane_index; }
  void set_option_flag(bool on);

  // Binds slots 0 to 53; the dialog binds the last. The record's address goes to the bridge.
  EditorCallbacks* build_callbacks();
  EditorCallbacks& callbacks() { return m_callbacks; }

  // --- Keys and presses the play field forwards ---
  void select_edit_mode(ObjEditMode mode);
  ObjEditMode edit_mode() const { return m_edit_mode; }
  void next_index();
  void previous_index();
  uint32_t plane_index() const { return m_plane_index; }
  void show_panel_left();
  void show_panel_right();
  void release_handle();
  void cancel_drag();
  void start_right_drag();
  void copy_selected_place();
  void clear_places_view();
  // --- The mouse ---
  // A primary press in edit mode grabs a handle of the selected place: a corner or edge middle
  // of its picture quad (texture mode), else the place itself within the pick radius (anywhere in
  // move mode). Every such press first takes an undo snapshot.
  void on_select_press();
  // A primary press on the scene, by edit mode: picks a place, adds one (places mode), or makes
  // the selected place's mask from the picked place's picture.
  void pick_or_add_place();
  // A new place at the plane point on the plane being edited, over the dynamic object under the
  // mouse when there is one (its parent then, with a position per state); selected.
  void add_place_at(const logic::Vector2F& point);
  // The place joins the places with its renderer; its index.
  size_t add_place(const logic::Place& place);

  // --- Drawing over the scene ---
  // "Plane: i of n" at the skin's "menu/editor-interface/planes_info".
  void draw_planes_info(Gleam::Graphics& g);
  // The brush's points around the mouse, each a pixel of its opacity.
  void draw_brush_footprint(Gleam::Graphics& g);
  // The largest brush the editor paints with. The dialog may ask for up to 4096, some 13 million
  // points each outlined every frame; one of 512 is some 200,000, which a frame still draws.
  static constexpr float kMaxBrushSize = 512;
  // The brush of the dialog's brush size, at most kMaxBrushSize.
  std::shared_ptr<const lib::BrushMask> brush_mask() const;
  // Every drawn frame in edit mode: the mask brush paints while a button is held (mask-paint
  // mode), then the place dots, the selection frame, the quad's handles (texture mode), the plane
  // line and the mask's name.
  void draw_debug_overlay(Gleam::Graphics& g);
  // Paints the selected place's mask along the mouse's way from the last frame to this one.
  void paint_mask(const math::Point2<int>& from, const math::Point2<int>& to);
  static std::string planes_info_text(uint32_t plane_index, size_t planes);

  // --- Whole-document commands ---
  // A step back or forward among the places' snapshots: nothing selected, the renderers made
  // afresh. Without a snapshot to go to nothing happens, not even a notification.
  void undo();
  void redo();
  // The copied quad in place of the selected place's first quad; a snapshot first, also when
  // nothing is pasted.
  void paste_place();
  // The selected place goes, with its renderer; a snapshot first, also without a selection.
  void delete_selected_place();
  // The "obj_everpresent" flag of every place, on every plane.
  void reset_everpresent(bool value);
  // Slot 9: the object data read again, the quads fitted to their pictures anew, the pictures
  // and every list refreshed.
  void reload_obj_data();

  // --- Slots 10, 52 and 53: saving ---
  // The level's objects, shadows and markup files, written into the per-user folder (where the
  // level's next load finds them); the level markup takes the editor's places. Every file is
  // tried; those that could not be written are named in one box. False when any failed.
  bool save_level();
  // The level's objects file alone.
  bool save_obj_data();
  // Whether the places changed (a step taken or a value written) since edit mode was entered or
  // the level last saved.
  bool has_unsaved_changes() const { return m_changes != m_saved_changes; }
  // Before the places are taken afresh from a level (leaving edit mode, opening another level):
  // with unsaved changes the developer says whether they are saved, dropped, or edited on. True
  // when the places may go (nothing unsaved, saved, or dropped); `before` completes the question
  // ("Save them before ...?").
  bool may_drop_places(const std::string& before);
  // Where saves go: the per-user folder unless set (tests).
  void set_user_folder(std::string folder) { m_user_folder = std::move(folder); }
  std::string user_folder() const;

  // --- Slots 11 and 12: objects from pictures and animations ---
  // The folder under the objects images folder that imports go to: the level's name, or with
  // editor/@cut_level_path_for_add_objects_images its last part without extension.
  std::string import_folder() const;
  static std::string import_folder_of(const std::string& level_name, bool cut);
  void add_objects_from_image_files(const std::vector<std::string>& files);
  void add_animation_file(const std::vector<std::string>& files);
  // Writes the import's files, then (when all were written, or the developer wants them all the
  // same) registers its object data, presentations and shadows and adds its places.
  void save_files(const lib::objs_from_images::ObjsFromImages& import);
  // Imported files wait beside the per-user level copy until the level is saved (which moves in
  // those its places name), and are drawn only while edit mode is on. On entering edit mode,
  // what a stopped run left is settled the same way against the saved places; leaving edit mode
  // or the level drops what was not saved.
  void settle_pending_imports();
  void drop_pending_imports();

  // --- The writers of slots 17 to 24 and 28 to 41 and the helpers of slots 50 and 51 ---
  // The parameter area's parent name: the dynamic object of that name becomes the selected
  // place's parent (an empty name clears it); an unknown name empties the field.
  void set_parent();
  // Red, green and blue (0 to 255) of the tint for a hue, one turn per 2.
  static std::array<int32_t, 3> hue_color(float hue);
  static void add_reaction(logic::ObjState& state);
  static void add_action(logic::ObjReaction& reaction, logic::ObjActionId id);
  bool right_pressed() const { return m_right_pressed; }
  bool shadow_drag() const { return m_shadow_drag; }
  bool light_drag() const { return m_light_drag; }
  const std::shared_ptr<MoveablePoint>& handle() const { return m_handle; }
  void set_handle(std::shared_ptr<MoveablePoint> handle) { m_handle = std::move(handle); }

  // --- Places ---
  PlacesWithUndo& places() { return m_places; }
  const logic::Places& place_list() const { return m_places.places; }
  size_t selected_index() const { return m_sel_place; }
  // The selection alone, without the parameter area; an index past the places is none.
  void set_selected_index(size_t index) { m_sel_place = index < m_places.places.size() ? index : no_place; }
  void build_place_renderers();
  void drop_place_renderers();
  std::shared_ptr<PlaceRenderer> place_renderer(const logic::Place& place) const;
  size_t renderer_count() const { return m_renderers.size(); }
  logic::Place* find_place_by_id(int32_t id);
  size_t place_iterator_by_id(int32_t id) const;
  // The place (or none, no_place) becomes the selected one: the parameter area takes its values,
  // the right-button drags end, the dialog hears of it when asked.
  void select_place(size_t index, bool notify = true);
  void select_none(bool notify = true) { select_place(no_place, notify); }
  // The selected place again: its position follows its parent's state.
  void apply_selected_place();
  // `obj_list` refilled, `obj_index` at the first entry of that name (-1 when none).
  void select_obj_by_name(const std::string& name, bool notify);
  // --- Slots 13, 16, 42 and 45 to 49 ---
  void select_place_by_id();
  void set_place_obj();
  void set_place_shadow();
  std::shared_ptr<logic::ObjData> obj_data_by_name(const std::string& name) const;
  std::shared_ptr<logic::PresentationData> presentation_by_name(const std::string& name) const;
  std::shared_ptr<logic::LightSourcePresentationData> light_source_by_name(const std::string& name) const;
  static StrDup intern_text(const std::string& text);
  static void add_obj_state(const std::shared_ptr<logic::ObjData>& data);
  // Entering edit mode: the lists made stale and filled again, the level's places taken afresh.
  void update_param_limits();
  void reload_places(bool notify = true);
  // Slot 0: the level chosen in the dialog's level list replaces the one shown. An index outside
  // the list opens nothing and is reported; a level that cannot be loaded is reported and the
  // level shown before is started again.
  void open_selected_level();

  // --- Picking and drawing order ---
  // The place nearest the cursor on the plane being edited, within the pick radius
  // (editor/@place_radius, at least 6 for places other than the selected one); no_place when none
  // or when the cursor is in another window than the scene's.
  size_t find_place_at();
  // The place of the plane whose drawn picture is under the cursor, the highest drawing level
  // winning; a place without a live renderer is reported and passed over.
  size_t selected_place_by_image();
  ObjDrawer* place_drawer(const logic::Place& place) const;
  ObjDrawer* dyn_obj_drawer(const logic::DynamicObj* obj) const;
  // The drawer's shape on the screen; the empty rectangle, reported, without a built shape.
  static math::Rect2<float> drawer_rect(ObjDrawer* drawer);
  math::Rect2<float> place_rect(const logic::Place& place) const;
  using PositionVisitor = std::function<void(logic::Position&)>;
  void for_each_position_on_plane(const PositionVisitor& f, uint32_t plane);
  void for_each_overlapping_position(const math::Rect2<float>& rect, const PositionVisitor& f);
  // One step up or down among the records overlapping the rectangle; the level hears of it
  // (action 46) either way.
  void raise_drawing_level(logic::Position& record, const math::Rect2<float>& rect);
  void lower_drawing_level(logic::Position& record, const math::Rect2<float>& rect);
  int32_t max_drawing_level();
  // Slots 25, 26, 43 and 44.
  void raise_place();
  void lower_place();
  void raise_dyn_state();
  void lower_dyn_state();

  // --- The dialog's lists ---
  void list_dialogs();
  void refresh_obj_list();
  void refresh_static_obj_list();
  void refresh_presentation_lists();
  void refresh_light_list();
  void refresh_dyn_obj_list();
  void refresh_shadow_list();
  void refresh_place_list();
  void select_shadow_by_name(const std::string& name, bool notify);
  const std::vector<LevelInfo>& level_infos() const { return m_level_infos; }
  const EditorRevisions& revisions() const { return *m_revisions; }
  // The campaign whose levels the level list offers, asked each time the list is made; none
  // without a source.
  void set_campaign_source(std::function<const core::CampaignBase*()> campaign) { m_campaign = std::move(campaign); }
  void set_campaign(const core::CampaignBase* campaign) {
    m_campaign = [campaign] { return campaign; };
  }

  // The clipboard of copied image quads, one for every editor of the program; null while empty.
  static const logic::ObjDrawingParams* clipboard();
  static void clear_clipboard();

 private:
  logic::Game& game() const;
  logic::Place* selected();
  // The place's own record of the position in use, to change it.
  logic::Position* position_in_use(logic::Place& place) const;
  // Binds the writers of the parameter area into the selected place.
  void bind_writers();
  // The first quad of the place's position in use fitted to the picture of its object's first
  // presentation, when that loads.
  void fit_quad_to_picture(logic::Place& place);
  // The renderers dropped and made again for the places as they are now; nothing selected.
  void places_replaced();
  // A handle points into the places: whatever replaces or removes places lets it go first, so
  // that the held button drags nothing rather than a place that is gone.
  void drop_handle() { m_handle.reset(); }
  // An undo snapshot before a change of the places, which counts as a change to save.
  void take_snapshot() {
    m_places.save_state();
    ++m_changes;
  }
  // One snapshot back (undo) or forward (redo).
  void step_history(bool back);
  void follow_drags();
  void dyn_objs_follow_places();
  void refresh_changed_lists();
  void make_mask_from_picked();
  void move_drawing_level(logic::Position& record, const math::Rect2<float>& rect, bool up);
  void move_place(bool up);
  void move_dyn_state(bool up);
  // The brush's values row by row, each row a run of offsets (missing ones 0), so that stamping it
  // is a run of byte maxima.
  struct BrushRows {
    struct Line {
      int dy = 0;
      int dx = 0;
      size_t first = 0;
      size_t count = 0;
    };
    int left = 0;
    int right = 0;
    std::vector<Line> lines;
    std::vector<uint8_t> values;
    // The brush's one value when every point has it, the rows are unbroken and each holds the
    // centre column (a hard round brush); 0 otherwise.
    uint8_t uniform = 0;
  };
  static BrushRows brush_rows_of(const lib::BrushMask& brush);
  struct Brush {
    bool built = false;
    float asked = 0;  // the dialog's size it was made for
    std::shared_ptr<const lib::BrushMask> mask;
    BrushRows rows;
  };
  // Made again when the dialog's size changes; a size above kMaxBrushSize is logged then.
  const Brush& brush();

  std::unique_ptr<EditorRevisions> m_revisions;
  GameDesktop* m_desktop;
  uint32_t m_plane_index = 0;
  // An index into the places rather than an iterator: the places are a vector, whose iterators
  // every insertion may invalidate.
  size_t m_sel_place = no_place;
  std::vector<LevelInfo> m_level_infos;
  std::map<const logic::Place*, std::weak_ptr<PlaceRenderer>> m_renderers;
  bool m_shadow_drag = false;
  float m_shadow_drag_start[4] = {};
  bool m_light_drag = false;
  logic::Vector2F m_light_offset;
  PlacesWithUndo m_places;
  std::shared_ptr<MoveablePoint> m_handle;
  ObjEditMode m_edit_mode = mode_places;
  bool m_handle_dragging = false;
  // Whether the drag of the latest press has changed its place (counted once as a change).
  bool m_press_changed = false;
  bool m_right_pressed = false;
  EditorCallbacks m_callbacks;
  std::function<const core::CampaignBase*()> m_campaign;
  math::Point2<int> m_last_mouse{};
  // The cursor mask-paint mode replaced, none while it replaces none; given back once on leaving
  // the mode.
  std::optional<int> m_saved_cursor;
  Brush m_brush;
  std::string m_user_folder;
  // Changes of the places, counted; the count at the last save or entry to edit mode.
  uint64_t m_changes = 0;
  uint64_t m_saved_changes = 0;
};

}  // namespace varok::game::gui
