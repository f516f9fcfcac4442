#pragma once
// The record that the level markup editor shares with its dialog: the callable slots in a fixed
// order, then the parameter area that both sides read and write. The dialog binds the last slot
// and the editor calls it whenever it changed the parameter area; the order of the slots and of
// the fields is what the two sides agree on, so new members go to the end.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/varok/Strings.h"

namespace varok::game::logic {
enum ObjActionId : int;
struct LightSourcePresentationData;
struct ObjData;
struct ObjReaction;
struct ObjState;
struct PresentationData;
}  // namespace varok::game::logic

namespace varok::game::gui {

struct EditorCallbacks {
  using Action = std::function<void()>;
  using Paths = std::function<void(const std::vector<std::string>&)>;

  // --- Slots 0 to 54 ---
  Action editor_open_level;
  Action editor_set_mode_0;
  Action editor_set_mode_1;
  Action editor_set_mode_2;
  Action editor_set_mode_3;
  Action editor_set_mode_4;
  Action editor_nothing;
  Action editor_next_plane;
  Action editor_previous_plane;
  Action editor_reload_obj_data;
  Action editor_save_level;
  Paths editor_add_objects_from_images;
  Paths editor_add_animation_3d;
  Action editor_select_place_by_id;
  std::function<void(bool)> editor_set_option;
  std::function<bool()> editor_option;
  Action editor_set_place_obj;
  Action editor_set_parent;
  Action editor_set_pos;
  Action editor_set_params_name;
  Action editor_set_params_flag;
  Action editor_set_place_flag_a;
  Action editor_set_place_flag_b;
  Action editor_set_everpresent;
  Action editor_set_place_number;
  Action editor_raise_place;
  Action editor_lower_place;
  Action editor_delete_place;
  Action editor_set_quad_flag_a;
  Action editor_set_quad_flag_b;
  Action editor_set_quad_colour_flag;
  Action editor_set_quad_value_0;
  Action editor_set_quad_value_1;
  Action editor_set_quad_value_2;
  Action editor_set_quad_value_3;
  Action editor_set_quad_value_4;
  Action editor_set_quad_angle;
  Action editor_set_quad_scale;
  Action editor_set_third_scale;
  Action editor_set_second_value;
  Action editor_set_second_angle;
  Action editor_set_second_scale;
  Action editor_set_place_shadow;
  Action editor_raise_dyn_state;
  Action editor_lower_dyn_state;
  std::function<std::shared_ptr<logic::ObjData>(const std::string&)> editor_obj_data;
  std::function<std::shared_ptr<logic::PresentationData>(const std::string&)> editor_presentation;
  std::function<std::shared_ptr<logic::LightSourcePresentationData>(const std::string&)> editor_light_source;
  std::function<StrDup(const std::string&)> editor_intern;
  std::function<void(std::shared_ptr<logic::ObjData>)> editor_add_state;
  std::function<void(logic::ObjState&)> editor_add_reaction;
  std::function<void(logic::ObjReaction&, logic::ObjActionId)> editor_add_action;
  Action editor_save_obj_data;
  Action editor_save_obj_data_2;
  Action editor_apply_params;

  // --- The parameter area ---
  float place_x = 0;
  float place_y = 0;
  std::string params_name;
  std::string parent_name;
  bool place_flag_b = false;
  bool obj_everpresent = false;
  bool params_flag = true;
  bool place_flag_a = false;
  bool quad_flag_a = false;
  bool quad_flag_b = false;
  bool quad_colour_flag = false;
  int32_t place_number = 0;
  // Brightness, contrast, saturation, hue (the fourth) and alpha of the first quad.
  float quad_values[5] = {};
  float quad_angle = 0;
  float quad_scale = 1;
  float third_quad_scale = 1;
  float second_quad_value = 0;
  float second_quad_angle = 0;
  float second_quad_scale = 1;
  float brush_size = 0;
  std::vector<std::string> level_names;
  int32_t level_index = -1;
  // (group, name)
  std::vector<std::pair<std::string, std::string>> obj_list;
  int32_t obj_index = 0;
  // (name, number of states)
  std::vector<std::pair<std::string, int32_t>> dyn_obj_list;
  std::string dyn_obj_name;
  int32_t dyn_state_index = 0;
  std::vector<std::string> presentation_groups;
  std::vector<std::string> shadow_list;
  int32_t shadow_index = -1;
  std::vector<std::string> light_list;
  std::vector<std::pair<std::string, std::string>> static_obj_list;
  std::vector<std::string> presentation_list;
  // (place id, object name)
  std::vector<std::pair<int32_t, std::string>> place_list;
  int32_t selected_place_id = 0;
};

// The dialog learns of a changed parameter area; without a dialog the change is reported and
// the editor goes on.
void notify_dialog(EditorCallbacks& callbacks);

inline constexpr size_t editor_slot_count = 55;
// The slots' names in their order (the dialog's buttons are labelled with them).
const char* editor_slot_name(size_t slot);
// Whether each slot, in order, is bound.
std::vector<bool> editor_slots_bound(const EditorCallbacks& callbacks);

}  // namespace varok::game::gui
