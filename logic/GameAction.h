#pragma once
// The events of a level: an action id with a shared payload. Listeners may write into the payload;
// the poster reads it back after the post returns (vetoes and queries work that way).
#include <functional>
#include <memory>
#include <string>

namespace varok::game::logic {

class MaterialObj;
class DynamicObj;
class CompoundObj;
class GamePacketSender;
class TooltipInterface;
struct ObjActionDataCompoundSetPart;

// The ids that the bus carries (0 to 67); the comment names the payload.
enum GameActionId : int {
  game_action_animation = 0,               // GameActionAnimation
  game_action_light_source_change = 1,     // GameActionLightSourceChange
  game_action_objs_created = 2,            // GameActionData
  game_action_foul = 3,                    // none
  game_action_prepare_mini_game = 4,       // GameActionRunMiniGame
  game_action_run_mini_game = 5,           // GameActionRunMiniGame
  game_action_before_take_obj = 6,         // GameActionBeforeTakeObj
  game_action_take_obj = 7,                // GameActionTakeObj
  game_action_take_obj_score_prize = 8,    // GameActionData_TakeObjScorePrize
  game_action_dyn_obj_unlock = 9,          // GameActionDynObjUnlock
  game_action_dyn_obj_state_changed = 10,  // GameActionData_DynObj
  game_action_ghost = 11,
  game_action_dyn_obj_enabled = 12,        // GameActionData_DynObj
  game_action_compound_obj_changed = 13,   // GameActionCompoundObjChanged
  game_action_tip_used = 14,
  game_action_mission_complete = 15,
  game_action_mini_game_completed = 16,
  game_action_bad_click = 23,              // GameActionData_BadClick
  game_action_on_click = 24,               // GameActionData_OnClick
  game_action_fairy = 25,
  game_action_level_action_done = 26,
  game_action_effects_finished = 27,       // GameActionData_Bool
  game_action_bonus_task_complete = 28,    // GameActionData_BonusTaskComplete
  game_action_bonus_task_failed = 29,
  game_action_confirm_take = 30,
  game_action_confirm_take_answer = 31,    // GameActionData_Bool
  game_action_get_sender = 32,             // GameActionData_GamePacketSender
  game_action_before_erase_from_task = 33, // GameActionData_EraseFromTask
  game_action_erased_from_task = 34,       // GameActionData_EraseFromTask
  game_action_output_group_changed = 35,   // GameActionData_Value<unsigned int>
  game_action_bonus_good_clicks = 36,      // GameActionData_BonusGoodClicks
  game_action_bonus_without_tips = 37,     // GameActionData_BonusWithoutTips
  game_action_play_screen_gone = 38,
  game_action_level_ends = 39,
  game_action_trophy_step = 40,
  game_action_show_trophy = 41,
  game_action_profile_logged_in = 42,
  game_action_profile_changing = 43,
  game_action_app_exit = 44,
  game_action_sender_end = 45,
  game_action_reapply_dyn_objs = 46,
  game_action_task_list_set = 54,
  game_action_task_element_clicked = 55,   // GameActionData_Value<int>
  game_action_task_element_leaves = 56,    // GameActionData_Value<int>
  game_action_obj_animation_played = 57,   // GameActionData_Value<std::weak_ptr<MaterialObj>>
  game_action_create_tooltip = 58,         // GameActionCreateTooltip
  game_action_skins_loaded = 59,
  game_action_level_started = 60,
  game_action_campaign_button_usable = 61, // GameActionData_Value<bool>
  game_action_set_compound_part = 62,      // GameActionData_SetCompoundPart
  game_action_editor_update = 63,
  game_action_start_dialog = 64,           // GameActionData_StartDialog
  game_action_prepare_dialog = 65,         // GameActionData_StartDialog
  game_action_level_action_starts = 66,    // GameActionData_Value<LevelActionID>
  game_action_campaign_moved_on = 67,
};
inline constexpr int game_actions_count = 68;

// The base of every payload; a payload that only marks an event is a plain GameActionData.
struct GameActionData {
  virtual ~GameActionData() = default;
};

class GameAction {
 public:
  GameAction() = default;
  explicit GameAction(int action_id) : id(action_id) {}
  GameAction(int action_id, std::shared_ptr<GameActionData> payload)
      : data_ptr(std::move(payload)), id(action_id) {}

  // The payload as T when it is of that class, else empty.
  template <class T>
  std::shared_ptr<T> data() const {
    return std::dynamic_pointer_cast<T>(data_ptr);
  }

  std::shared_ptr<GameActionData> data_ptr;
  int id = 0;
};

struct GameActionLightSourceChange : GameActionData {
  std::weak_ptr<MaterialObj> obj;
};

struct GameActionRunMiniGame : GameActionData {
  std::string mini_game_type;
  std::string mini_game_id;
  // Called with whether the player won; empty for the announcement.
  std::function<void(bool)> on_complete;
};

struct GameActionBeforeTakeObj : GameActionData {
  std::shared_ptr<MaterialObj> obj;
  int task_element_index = -1;
  bool allowed = true;
};

struct GameActionTakeObj : GameActionData {
  MaterialObj* obj = nullptr;
  bool item = false;
};

struct GameActionData_TakeObjScorePrize : GameActionData {
  bool unclaimed = true;
  int prize = 0;
};

struct GameActionDynObjUnlock : GameActionData {
  DynamicObj* obj = nullptr;
  std::function<void()> on_effect_done;
  bool handled = false;
};

struct GameActionData_DynObj : GameActionData {
  std::weak_ptr<DynamicObj> obj;
};

struct GameActionCompoundObjChanged : GameActionData {
  CompoundObj* obj = nullptr;
};

struct GameActionData_BadClick : GameActionData {
  bool add_to_meter = true;
  bool reset_meter_on_foul = true;
};

struct GameActionData_OnClick : GameActionData {
  bool pass_to_game = true;
};

struct GameActionData_Bool : GameActionData {
  GameActionData_Bool() = default;
  explicit GameActionData_Bool(bool v) : value(v) {}
  bool value = false;
};

struct GameActionData_GamePacketSender : GameActionData {
  GamePacketSender* game_packet_sender = nullptr;
};

struct GameActionData_EraseFromTask : GameActionData {
  int output_group = 0;
  int element = 0;
};

struct GameActionData_BonusTaskComplete : GameActionData {
  int score_prize = 0;
};

struct GameActionData_BonusGoodClicks : GameActionData {
  int result = 0;
};

struct GameActionData_BonusWithoutTips : GameActionData {
  int result = 0;
};

struct GameActionData_SetCompoundPart : GameActionData {
  // The object showing the compound presentation, of whatever kind.
  std::weak_ptr<MaterialObj> obj_compound;
  std::weak_ptr<MaterialObj> obj_part;
  std::shared_ptr<ObjActionDataCompoundSetPart> action_data;
};

struct GameActionCreateTooltip : GameActionData {
  std::string skin_path;
  std::string text_key;
  int position_x = 0;
  int position_y = 0;
  std::weak_ptr<TooltipInterface> tooltip_intertface;
  std::weak_ptr<std::function<void()>> on_closed;
};

struct GameActionData_StartDialog : GameActionData {
  std::string dialog_id;
  std::function<void()> on_done;
};

template <class T>
struct GameActionData_Value : GameActionData {
  GameActionData_Value() = default;
  explicit GameActionData_Value(T v) : value(std::move(v)) {}
  T value{};
};

}  // namespace varok::game::logic
