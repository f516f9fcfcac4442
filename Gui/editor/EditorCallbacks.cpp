/*
 * Serves the callback record that the editor and its dialog share: it announces changes, names the
 * slots and tells which are bound. A change travels through notify_dialog(), which calls the last
 * slot if the dialog has bound it. The names and the bound flags are two hand-written lists in the
 * record's member order, so that one slot number means the same callable in both.
 */
#include "Gui/editor/EditorCallbacks.h"

#include "src/varok/Error.h"

namespace varok::game::gui {

namespace {

// The position in this table is the slot number: 0 is editor_open_level and 54 is
// editor_apply_params. A new slot needs an entry at the same place in the record, here and in
// editor_slots_bound(), and a higher editor_slot_count. A name too many does not compile, but one
// too few leaves a null pointer at the end, which editor_slot_name() would return.
constexpr const char* kSlotNames[editor_slot_count] = {
    "editor_open_level", "editor_set_mode_0", "editor_set_mode_1",
    "editor_set_mode_2", "editor_set_mode_3", "editor_set_mode_4",
    "editor_nothing", "editor_next_plane", "editor_previous_plane",
    "editor_reload_obj_data", "editor_save_level", "editor_add_objects_from_images",
    "editor_add_animation_3d", "editor_select_place_by_id", "editor_set_option",
    "editor_option", "editor_set_place_obj", "editor_set_parent",
    "editor_set_pos", "editor_set_params_name", "editor_set_params_flag",
    "editor_set_place_flag_a", "editor_set_place_flag_b", "editor_set_everpresent",
    "editor_set_place_number", "editor_raise_place", "editor_lower_place",
    "editor_delete_place", "editor_set_quad_flag_a", "editor_set_quad_flag_b",
    "editor_set_quad_colour_flag", "editor_set_quad_value_0", "editor_set_quad_value_1",
    "editor_set_quad_value_2", "editor_set_quad_value_3", "editor_set_quad_value_4",
    "editor_set_quad_angle", "editor_set_quad_scale", "editor_set_third_scale",
    "editor_set_second_value", "editor_set_second_angle", "editor_set_second_scale",
    "editor_set_place_shadow", "editor_raise_dyn_state", "editor_lower_dyn_state",
    "editor_obj_data", "editor_presentation", "editor_light_source",
    "editor_intern", "editor_add_state", "editor_add_reaction",
    "editor_add_action", "editor_save_obj_data", "editor_save_obj_data_2",
    "editor_apply_params",
};

}  // namespace

void notify_dialog(EditorCallbacks& callbacks) {
  // Calling an empty std::function throws, so an unbound slot is tested for first and the editor
  // carries on.
  if (!callbacks.editor_apply_params) {
    expect_failed("m_callbacks.editor_apply_params");
    return;
  }
  callbacks.editor_apply_params();
}

// Slot 54 is the last with a name; 55 and above give an empty text instead of a read past the
// table.
const char* editor_slot_name(size_t slot) { return slot < editor_slot_count ? kSlotNames[slot] : ""; }

std::vector<bool> editor_slots_bound(const EditorCallbacks& c) {
  // The casts are needed because std::function converts to bool only explicitly. The vector's
  // length comes from this list and not from editor_slot_count, so an entry forgotten here
  // shortens the result and shifts the flags after it against the names.
  return {
      static_cast<bool>(c.editor_open_level), static_cast<bool>(c.editor_set_mode_0), static_cast<bool>(c.editor_set_mode_1),
      static_cast<bool>(c.editor_set_mode_2), static_cast<bool>(c.editor_set_mode_3), static_cast<bool>(c.editor_set_mode_4),
      static_cast<bool>(c.editor_nothing), static_cast<bool>(c.editor_next_plane), static_cast<bool>(c.editor_previous_plane),
      static_cast<bool>(c.editor_reload_obj_data), static_cast<bool>(c.editor_save_level), static_cast<bool>(c.editor_add_objects_from_images),
      static_cast<bool>(c.editor_add_animation_3d), static_cast<bool>(c.editor_select_place_by_id), static_cast<bool>(c.editor_set_option),
      static_cast<bool>(c.editor_option), static_cast<bool>(c.editor_set_place_obj), static_cast<bool>(c.editor_set_parent),
      static_cast<bool>(c.editor_set_pos), static_cast<bool>(c.editor_set_params_name), static_cast<bool>(c.editor_set_params_flag),
      static_cast<bool>(c.editor_set_place_flag_a), static_cast<bool>(c.editor_set_place_flag_b), static_cast<bool>(c.editor_set_everpresent),
      static_cast<bool>(c.editor_set_place_number), static_cast<bool>(c.editor_raise_place), static_cast<bool>(c.editor_lower_place),
      static_cast<bool>(c.editor_delete_place), static_cast<bool>(c.editor_set_quad_flag_a), static_cast<bool>(c.editor_set_quad_flag_b),
      static_cast<bool>(c.editor_set_quad_colour_flag), static_cast<bool>(c.editor_set_quad_value_0), static_cast<bool>(c.editor_set_quad_value_1),
      static_cast<bool>(c.editor_set_quad_value_2), static_cast<bool>(c.editor_set_quad_value_3), static_cast<bool>(c.editor_set_quad_value_4),
      static_cast<bool>(c.editor_set_quad_angle), static_cast<bool>(c.editor_set_quad_scale), static_cast<bool>(c.editor_set_third_scale),
      static_cast<bool>(c.editor_set_second_value), static_cast<bool>(c.editor_set_second_angle), static_cast<bool>(c.editor_set_second_scale),
      static_cast<bool>(c.editor_set_place_shadow), static_cast<bool>(c.editor_raise_dyn_state), static_cast<bool>(c.editor_lower_dyn_state),
      static_cast<bool>(c.editor_obj_data), static_cast<bool>(c.editor_presentation), static_cast<bool>(c.editor_light_source),
      static_cast<bool>(c.editor_intern), static_cast<bool>(c.editor_add_state), static_cast<bool>(c.editor_add_reaction),
      static_cast<bool>(c.editor_add_action), static_cast<bool>(c.editor_save_obj_data), static_cast<bool>(c.editor_save_obj_data_2),
      static_cast<bool>(c.editor_apply_params),
  };
}

}  // namespace varok::game::gui
