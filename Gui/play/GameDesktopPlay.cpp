// The play field's input and its reactions to the level's game actions: keys, clicks and the
// mouse reach the level here, and every action the level posts is answered after the bus has
// seen it (sounds, prizes, tip charge, the screens the level asks for).
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/ImagesCache.h"
#include "Core/MiniGameType.h"
#include "Core/ObjsDataReader.h"
#include "Core/PresentationImageParams.h"
#include "Core/Session.h"
#include "Gui/scene/DifferencesMirror.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/GameDesktopReactions.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/TextRenderer.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CampaignProgressData.h"
#include "logic/CursorManager.h"
#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/Mission.h"
#include "logic/ObjData.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/utils.h"

namespace varok::game::gui {

namespace {

constexpr int kKeyEscape = 27;
constexpr int kPlayKeySpace = 32;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyControl = 17;
constexpr int kKeyS = 83;
constexpr int kPlayKeyP = 80;
constexpr int kKeyF2 = 113;
constexpr int kKeyF3 = 114;

bool cheating() { return gleam::app_config().get<bool>("debug/@cheating", false); }

// Seconds the kicked cursor shows.
gleam::ConfigValueReadOnly<float> ghost_kick_time_key("game/@ghost_kick_time", 0.5f, Range<float>{0.0f, 60.0f});

constexpr int kKeyF1 = 112;
constexpr int kKeyF24 = 135;
bool is_function_key(int key) { return key >= kKeyF1 && key <= kKeyF24; }

template <class T>
const T* as(const gleam::events::Event& event) {
  return dynamic_cast<const T*>(&event);
}

}  // namespace

struct PlayInput {
  explicit PlayInput(GameDesktop& desktop) : mirror(desktop) {}
  std::vector<std::weak_ptr<ClickGhost>> ghosts;
  float last_ghost_kick = -std::numeric_limits<float>::infinity();
  // How long the kicked cursor shows; asked with every cursor, read once per level.
  const float ghost_kick_time = ghost_kick_time_key.value();
  HudHooks hud;
  std::function<void()> on_confirm_take;
  std::function<void()> on_tip_buy;
  DifferencesMirror mirror;
  GameDesktop::LevelScreens screens;
};

std::shared_ptr<PlayInput> make_play_input(GameDesktop& desktop) { return std::make_shared<PlayInput>(desktop); }

int score_prize(int low, int high) {
  // A group given the wrong way round pays its low bound rather than a remainder of a negative.
  if (high <= low) return low;
  return low + platform::rand() % (high - low);
}

int left_state_index(int current, int count) {
  if (count <= 0) return current - 1;
  int k = current - 1;
  while (k < 0) k += count;
  while (k >= count) k -= count;
  return k;
}

std::optional<float> tip_scroll_distance(const std::vector<logic::RectF>& boxes, float screen_width) {
  if (boxes.empty()) return std::nullopt;
  float left = std::numeric_limits<float>::infinity();
  float right = -std::numeric_limits<float>::infinity();
  for (const logic::RectF& box : boxes) {
    left = std::min(left, box.left);
    right = std::max(right, box.right);
  }
  return (left + right) / 2 - screen_width / 2;
}

int mini_game_type(const std::string& name) { return find_mini_game_type(name); }

namespace {

// -1, reported, for a name that is none.
int reported_mini_game_type(const std::string& name) {
  const int type = mini_game_type_from_name(name);
  return type == mini_game_types_num ? -1 : type;
}

}  // namespace

// --- Input ---

void GameDesktop::accept_event(gleam::CaptureResult& result, const gleam::events::Event& /*event*/) {
  result.set(true);
}

void GameDesktop::process_event(gleam::ProcessResult& result, const gleam::events::Event& event) {
  const bool fresh = event.processed() == nullptr;
  if (const auto* key = as<gleam::KeyPressEvent>(event)) {
    if (!fresh) return;
    // A key typed into a text field (the level editor's panel) is the field's: Space would pause
    // the level, Escape open the break menu, the arrows scroll the scene. The function keys type
    // nothing and stay the play field's.
    if (gleam::text_entry_focused() && !is_function_key(key->key())) return;
    switch (key->key()) {
      case kKeyEscape:
        if (on_break()) {
          on_break()();
          result.set(true);
        }
        break;
      case kPlayKeySpace:
        if (on_pause()) on_pause()();
        break;
      case kKeyLeft:
        set_scroll_keys(true, scroll_keys().second);
        break;
      case kKeyRight:
        set_scroll_keys(scroll_keys().first, true);
        break;
      case kKeyF2:
        // In edit mode the level holds the editor's view of its objects, not the play's: the next
        // start would set such a save aside as damaged.
        if (cheating() && can_save_level()) save_level();
        break;
      case kKeyF3:
        // The level goes on as a start from its autosave does: the restore empties the scene, and
        // the head-up display's panels and the restored objects' pictures join it as at a start.
        if (cheating() && restore_level()) start_new_game(true);
        break;
      case kKeyS:
        if (cheating() && key->key_down(kKeyControl)) {
          platform::message_box("Texts has been saved.", "Message", 0);
          if (gleam::skin_exists()) gleam::skin().save_texts();
        }
        break;
      case kPlayKeyP:
        if (cheating() && !gleam::text_entry_focused()) {
          gleam::write_profile_report(gleam::config_keys::debug_profile_log_min_prc.value());
          ProfileBlock::clean_results();
        }
        break;
      default:
        if (PlayFieldEditing* tools = editing()) tools->on_key(key->key());
        break;
    }
    return;
  }
  if (const auto* key = as<gleam::KeyReleaseEvent>(event)) {
    if (!fresh) return;
    if (key->key() == kKeyLeft) set_scroll_keys(false, scroll_keys().second);
    if (key->key() == kKeyRight) set_scroll_keys(scroll_keys().first, false);
    return;
  }
  if (as<gleam::PositionEvent>(event)) {
    if (fresh && !is_paused()) result.set(true);
    return;
  }
  if (as<gleam::SelectPressEvent>(event) || as<gleam::ContextPressEvent>(event)) {
    if (!fresh || is_paused()) return;
    // A press on the editor's dialog panel is the panel's alone: no click on the level, no
    // place picked or grabbed, no undo step.
    PlayFieldEditing* tools = editing();
    if (tools != nullptr && tools->takes_press(cursor_pos())) {
      result.set(true);
      return;
    }
    // The right button belongs to the level editor alone.
    const bool select = as<gleam::SelectPressEvent>(event) != nullptr;
    if (select && game().edit_mode() == 0) on_select_press();
    if (tools != nullptr) tools->on_press(select);
    result.set(true);
    return;
  }
  if (PlayFieldEditing* tools = editing()) {
    if (as<gleam::SelectReleaseEvent>(event)) tools->on_release(true);
    if (as<gleam::ContextReleaseEvent>(event)) tools->on_release(false);
  }
}

void GameDesktop::on_select_press() {
  const math::Point2<int> pos = cursor_pos();
  // Every ghost sees every click: one may die of it while another is missed.
  const std::vector<std::weak_ptr<ClickGhost>> ghosts = m_input->ghosts;
  for (const std::weak_ptr<ClickGhost>& weak : ghosts) {
    if (const std::shared_ptr<ClickGhost> ghost = weak.lock(); ghost && ghost->is_alive()) ghost->on_click(pos);
  }
  std::erase_if(m_input->ghosts, [](const std::weak_ptr<ClickGhost>& g) { return g.expired(); });
  // A hidden cursor (a penalty, the magnifier) reaches nothing but the ghosts.
  if (!cursor_manager() || cursor_manager()->is_system_cursor_shown()) click_level(pos);
  if (gleam::app_config().get<bool>("debug/@play_open_obj", false)) play_open_effects();
}

void GameDesktop::click_level(math::Point2<int> pos) {
  auto click = std::make_shared<logic::GameActionData_OnClick>();
  logic::GameAction action(logic::game_action_on_click, click);
  if (game_packet_sender()) game_packet_sender()->send(action);
  if (!game_input() || !click->pass_to_game) return;
  if (m_input->hud.hit_test && m_input->hud.hit_test(pos)) return;
  game().on_click();
}

// The developer's look at every opening effect of the level at once.
void GameDesktop::play_open_effects() {
  for (size_t i = 0;; ++i) {
    const std::shared_ptr<logic::DynamicObj> obj = game().dyn_obj_by_index(i).lock();
    if (!obj) break;
    const std::shared_ptr<ObjRenderer> renderer = renderer_of(*obj);
    if (!renderer) continue;
    const std::shared_ptr<Gleam::MemoryImage> image = obj_image(renderer->drawer());
    if (!image) continue;
    add_renderer(effect_open_obj(*this, *image, obj_draw_position(renderer->drawer()), obj->drawing_params(), {}));
  }
}

void GameDesktop::add_ghost(std::weak_ptr<ClickGhost> ghost) { m_input->ghosts.push_back(std::move(ghost)); }

bool GameDesktop::has_live_ghost() const {
  return std::any_of(m_input->ghosts.begin(), m_input->ghosts.end(), [](const std::weak_ptr<ClickGhost>& weak) {
    const std::shared_ptr<ClickGhost> ghost = weak.lock();
    return ghost && ghost->is_alive();
  });
}

void GameDesktop::note_ghost_kick() { m_input->last_ghost_kick = play_time(); }
float GameDesktop::last_ghost_kick_time() const { return m_input->last_ghost_kick; }

int GameDesktop::ghost_cursor_type() {
  bool told = false;
  const math::Point2<int> pos = cursor_pos();
  for (const std::weak_ptr<ClickGhost>& weak : m_input->ghosts) {
    const std::shared_ptr<ClickGhost> ghost = weak.lock();
    if (!ghost || !ghost->is_alive() || !ghost->is_hittable()) continue;
    ghost->on_cursor(pos);
    told = true;
  }
  if (play_time() < m_input->last_ghost_kick + m_input->ghost_kick_time) return 9;
  return told ? 10 : -1;
}
void GameDesktop::set_hud(HudHooks hud) { m_input->hud = std::move(hud); }
bool GameDesktop::has_hud() const { return static_cast<bool>(m_input->hud.hit_test); }
void GameDesktop::set_on_confirm_take(std::function<void()> callback) { m_input->on_confirm_take = std::move(callback); }
void GameDesktop::set_on_tip_buy(std::function<void()> callback) { m_input->on_tip_buy = std::move(callback); }
void GameDesktop::set_level_screens(LevelScreens screens) { m_input->screens = std::move(screens); }

void GameDesktop::open_tip_buy() {
  if (m_input->on_tip_buy) m_input->on_tip_buy();
}

void GameDesktop::draw_differences_cursor(Gleam::Graphics& g) { m_input->mirror.draw(g); }
const DifferencesMirror& GameDesktop::differences_mirror() const { return m_input->mirror; }

// --- Reactions ---

void GameDesktop::react_to_game_action(logic::GameAction& action) {
  switch (action.id) {
    case logic::game_action_light_source_change:
      // The lighting takes the changed source with its own issue; the sound is the play field's.
      sound("data//sound//game//light_source_changed");
      break;
    case logic::game_action_prepare_mini_game:
      prepare_mini_game(action);
      break;
    case logic::game_action_run_mini_game:
      run_mini_game(action);
      break;
    case logic::game_action_take_obj:
      on_take_obj_prize_and_charge(action);
      break;
    case logic::game_action_dyn_obj_state_changed:
      on_dyn_obj_next_state(action);
      break;
    case logic::game_action_compound_obj_changed:
      sound("data//sound//game//compound_obj_changed");
      break;
    case logic::game_action_bad_click:
      on_bad_click(action);
      break;
    case logic::game_action_foul:
      on_foul();
      break;
    case logic::game_action_bonus_task_complete:
      on_bonus_task(action, true);
      break;
    case logic::game_action_bonus_task_failed:
      on_bonus_task(action, false);
      break;
    case logic::game_action_confirm_take:
      if (m_input->on_confirm_take) m_input->on_confirm_take();
      break;
    case logic::game_action_start_dialog:
      start_dialog(action);
      break;
    case logic::game_action_prepare_dialog:
      prepare_dialog(action);
      break;
    default:
      // Animations, unlocked objects, tooltips and set parts are the bus listeners' of the play
      // field; the lighting and penalties come with their own parts.
      break;
  }
}

void GameDesktop::prepare_mini_game(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionRunMiniGame>();
  if (!data) return;
  // A kind that is none would be prepared for a screen that never opens and stay held.
  const int type = reported_mini_game_type(data->mini_game_type);
  if (type >= 0 && m_input->screens.prepare_mini_game) m_input->screens.prepare_mini_game(type, data->mini_game_id);
}

void GameDesktop::run_mini_game(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionRunMiniGame>();
  if (!data) return;
  ProfileBlock::clean_results();
  // An unknown kind would index past the table: nothing is opened.
  const int type = reported_mini_game_type(data->mini_game_type);
  if (type < 0) return;
  std::function<void(bool)> on_end = data->on_complete;
  const auto& open = m_input->screens.open_mini_game;
  if (!open || !open(type, data->mini_game_id,
                     [on_end](bool won) {
                       if (on_end) on_end(won);
                     },
                     [this] { resume(); })) {
    expect_failed("screen");
    return;
  }
  pause();
}

// The level goes on under the dialog: only the dialog's end moves the one who asked for it on.
void GameDesktop::start_dialog(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionData_StartDialog>();
  if (!data) return;
  const auto& open = m_input->screens.open_dialog;
  if (!open || !open(data->dialog_id, data->on_done)) expect_failed("screen");
}

void GameDesktop::prepare_dialog(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionData_StartDialog>();
  if (data && m_input->screens.prepare_dialog) m_input->screens.prepare_dialog(data->dialog_id);
}

void GameDesktop::on_take_obj_prize_and_charge(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionTakeObj>();
  if (!data || !data->obj) return;
  logic::MaterialObj& obj = *data->obj;
  if (renderer_of(obj)) {
    const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
    const core::CampaignBase* campaign = player ? player->campaign() : nullptr;
    if (campaign) {
      const std::vector<logic::Vector2I>& groups = campaign->score_groups();
      const int index = obj.creation_data().prize_index;
      if (index >= 0 && static_cast<size_t>(index) < groups.size()) {
        const int prize = score_prize(groups[static_cast<size_t>(index)].x, groups[static_cast<size_t>(index)].y);
        if (prize > 0) take_score_prize(prize);
      }
    }
  }
  sound(data->item ? "data//sound//game//take_obj_to_inventory" : "data//sound//game//take_obj");
  const StrDup presentation = obj.presentation_curr_name();
  if (game().objs_data_manager().presentation_exists(presentation)) {
    game().add_tip_charge(game().objs_data_manager().presentation(presentation)->tip_progress);
  } else {
    expect_failed("game.objs_data_manager().presentation_exists(data.obj->presentation_curr_name())");
  }
}

void GameDesktop::on_dyn_obj_next_state(logic::GameAction& action) {
  const auto data = action.data<logic::GameActionData_DynObj>();
  const std::shared_ptr<logic::DynamicObj> obj = data ? data->obj.lock() : nullptr;
  if (!obj) return;
  const std::shared_ptr<const logic::DynamicObjData> record = obj->dyn_obj_data();
  if (!record || record->change_state_sound.empty()) return;
  const int k = left_state_index(static_cast<int>(obj->dyn_state_index()), static_cast<int>(obj->states().size()));
  sound("data//sound//game//" + record->change_state_sound + "_" + std::to_string(k));
}

void GameDesktop::on_bad_click(logic::GameAction& action) {
  sound("data//sound//game//bad_click");
  const auto data = action.data<logic::GameActionData_BadClick>();
  if (!data) return;
  data->add_to_meter = tutor() == nullptr || tutor()->bad_click_counts();
  // The session's fouls, as the foul itself takes them: the skin only stands behind them.
  data->reset_meter_on_foul = fouls_kind() != core::fouls_type_ghosts;
}

std::string GameDesktop::fouls_type() {
  return gleam::common_skin_access().string("menu/game/fouls", "type", "");
}

void GameDesktop::on_bonus_task(logic::GameAction& action, bool success) {
  if (!m_input->hud.bonus_task_rect) {
    expect_failed("game_interface");
    return;
  }
  const math::Rect2<int> rect = m_input->hud.bonus_task_rect();
  const math::Point2<int> centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  const math::Vector2<float> at{static_cast<float>(centre.x), static_cast<float>(centre.y)};
  if (success) {
    const auto data = action.data<logic::GameActionData_BonusTaskComplete>();
    const int score = data ? data->score_prize : 0;
    if (logic::CampaignProgressData* progress = campaign_progress()) progress->inc_score(score, 3);
    pop_up_score(*this, score, at);
    sound("data/sound/game/BonusTask/success");
    return;
  }
  const std::string key = "menu/game/interface/BonusTask/fail";
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string colour_key = "menu/game/text_colors/bonus_task_fail";
  if (!common.value_exist(colour_key, "color")) expect_failed("common_skin().value_exist(\"menu/game/text_colors/bonus_task_fail\", \"color\")");
  const Gleam::Color colour = common.color(colour_key);
  add_renderer(std::make_shared<TextRenderer>(this, std::vector<std::u16string>{gleam::skin_access().text(key)}, at,
                                              common.font_at(key), colour.red, colour.green, colour.blue, colour.alpha));
  sound("data/sound/game/BonusTask/fail");
}

void GameDesktop::show_tip(const std::vector<std::shared_ptr<logic::MaterialObj>>& objs) {
  if (objs.empty()) return;
  std::vector<logic::RectF> boxes;
  for (const std::shared_ptr<logic::MaterialObj>& obj : objs) {
    if (!obj) continue;
    const std::shared_ptr<ObjRenderer> renderer = renderer_of(*obj);
    if (renderer) {
      renderer->give_tip();
    } else {
      expect_failed("renderer");
    }
    // An object without a shape has no extent to scroll to.
    if (const std::shared_ptr<logic::Shape>& shape = obj->shape()) boxes.push_back(shape->box());
  }
  sound("data//sound//game//tip");
  const auto width = static_cast<float>(gleam::config_keys::screen_lx.value());
  if (const std::optional<float> distance = tip_scroll_distance(boxes, width)) start_auto_scroll(*distance);
}

logic::ObjDrawingImageParams GameDesktop::obj_image_size(StrDup presentation) {
  return core::presentation_image_params(game().objs_data_manager(), presentation,
                                         core::object_picture_size(objs_data_reader()));
}

}  // namespace varok::game::gui
