/*
 * Runs and shows one play field: it joins the game's logic to the renderers of the scene, the
 * cursor, the head-up display and the bus of game actions. update steps the game unless it is
 * paused, and the scene then moves by the play time that has passed; drawing is a separate step.
 * The game's actions go through on_game_action to the bus, where the handlers subscribed here turn
 * some of them into renderers. One constructor works on a game that the caller lends, the other
 * owns its game, and SimpleGameCreator gives a game its callbacks.
 */
#include "Gui/play/GameDesktop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Core/ProgressRecord.h"
#include "Core/Session.h"
#include "Gui/play/CoinRenderer.h"
#include "Gui/scene/AnimationRenderer.h"
#include "Gui/scene/PlaceEditorView.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/play/GameDesktopLevelState.h"
#include "Gui/play/GameDesktopReactions.h"
#include "Gui/scene/ObjDisappearanceRenderers.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/PersonRenderer.h"
#include "Gui/play/PurseRenderer.h"
#include "Gui/scene/SetCompoundPartRenderer.h"
#include "Gui/play/HoverHint.h"
#include "Gui/play/HudInterface.h"
#include "Gui/play/TooltipRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "logic/ConfigKeys.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/ObjKinds.h"
#include "logic/ObjsMap.h"
#include "logic/GamePacketSender.h"
#include "logic/Mission.h"
#include "logic/DynamicObj.h"
#include "logic/MaterialObj.h"
#include "logic/Person.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/gui/Skin.h"
#include "platform/Random.h"

namespace varok::game::gui {

namespace {

// Stands for no time set: no finite play time reaches it, so the comparisons below need no
// separate flag.
constexpr float kNever = std::numeric_limits<float>::infinity();

// A developer's factor on the game's time: from a tenth to ten times the pace, never a stop.
gleam::ConfigValueReadOnly<float> game_time_k_key("debug/@game_time_k", 1.0f, Range<float>{0.1f, 10.0f});
// Pixels per second: the scene scrolls, and wide scenes cross the window within seconds.
gleam::ConfigValueReadOnly<float> camera_speed_key("game/@camera_speed", 100.0f, Range<float>{10.0f, 20000.0f});
// Seconds between fairies: a fairy each frame would fill the field, one past an hour never comes.
gleam::ConfigValueReadOnly<float> fairy_appear_interval_min("fairy/@appear_interval_min", 10.0f, Range<float>{1.0f, 3600.0f});
gleam::ConfigValueReadOnly<float> fairy_appear_interval_max("fairy/@appear_interval_max", 15.0f, Range<float>{1.0f, 3600.0f});
// The scrolling zones at the window's edges each take at most half of the play area's usual width
// (a zone of 2^31 overflowed the edge's place).
gleam::ConfigValueReadOnly<unsigned> scrolling_zone_width("game/@scrolling_zone_width", 200u, Range<unsigned>{0u, 512u});

}  // namespace

// Fades from 255 at an empty meter to 0 at the limit: a meter of 1 with a limit of 4 gives 191.
// Past the limit it stays at 0. A limit of zero, below zero or not a number switches the fade off,
// which also keeps the division from having a zero divisor.
int cursor_alpha(float meter, float error_for_foul) {
  if (!(error_for_foul > 0)) return 255;
  const float alpha = (1.0f - meter / error_for_foul) * 255.0f;
  return static_cast<int>(std::clamp(alpha, 0.0f, 255.0f));
}

// Places the tooltip above the point with its right edge w pixels to the right of it: for the
// point (300, 200), w 20 and a tooltip of 100 by 50 that is (220, 150). At (50, 200) the left edge
// would be -30, so it is mirrored and starts at x 30 instead. Mirroring asked for by the caller
// skips the window tests altogether.
TooltipPlace place_tooltip(math::Point2<int> at, int w, math::Dimensions2 tooltip, math::Dimensions2 window,
                           bool mirrored_left_right, bool mirrored_top_bottom) {
  const int tw = static_cast<int>(tooltip.width);
  const int th = static_cast<int>(tooltip.height);
  TooltipPlace place{{}, mirrored_left_right, mirrored_top_bottom};
  if (!mirrored_left_right && !mirrored_top_bottom) {
    place.pos = {at.x - tw + w, at.y - th};
    bool clamped = false;
    if (place.pos.x + tw > static_cast<int>(window.width)) {
      place.pos.x = static_cast<int>(window.width) - tw;
      clamped = true;
    }
    if (place.pos.y + th > static_cast<int>(window.height)) {
      place.pos.y = static_cast<int>(window.height) - th;
      clamped = true;
    }
    // A place pushed in from the right or bottom edge is final and keeps both mirror flags false;
    // only the left and top edges lead to mirroring.
    if (clamped) return place;
    place.mirrored_left_right = place.pos.x < 0;
    place.mirrored_top_bottom = place.pos.y < 0;
    if (!place.mirrored_left_right && !place.mirrored_top_bottom) return place;
  }
  if (place.mirrored_left_right && place.mirrored_top_bottom) {
    place.pos = {at.x - w, at.y};
  } else if (place.mirrored_left_right) {
    place.pos = {at.x - w, at.y - th};
  } else {
    place.pos = {at.x - tw + w, at.y};
  }
  return place;
}

// Tells what the player lacks for the object under the cursor: the look names[3] asks for the item
// names[0], the look names[4], while unlit, for the item names[2]. An empty key means no hint.
std::string candle_hint_key(const logic::CandleSetNames& names, const std::string& presentation, bool light_on,
                            const std::function<bool(const std::string&)>& has_item) {
  // Tested first, so that an empty presentation cannot match an empty name in the set.
  if (presentation.empty()) return {};
  if (presentation == names[3] && !has_item(names[0])) return "menu/tips/need_candle";
  if (presentation == names[4] && !light_on && !has_item(names[2])) return "menu/tips/need_match";
  return {};
}

void FairiesManager::update(const logic::Game& game) {
  if (!m_enabled) return;
  // A full charge cancels a fairy already planned; once the charge is used, a whole new interval
  // is drawn.
  if (game.tip_charge() == 1.0f) {
    m_next_time = kNever;
    return;
  }
  if (m_next_time == kNever) {
    const float low = fairy_appear_interval_min.value();
    // The two settings have separate ranges, so the smallest may exceed the largest. With 20 and
    // 15 both ends become 20 and the interval is exactly 20 seconds.
    const float high = std::max(low, fairy_appear_interval_max.value());
    // With bounds of 10 and 15, a rand() of 16383 puts the fairy about 12.5 seconds of play time
    // ahead.
    m_next_time = game.play_time() + low + (high - low) * static_cast<float>(platform::rand()) / 32767.0f;
  }
  if (game.play_time() >= m_next_time) {
    // Cleared before the callback runs, so the plan is already empty there; the next update draws
    // a new interval unless the charge is full.
    m_next_time = kNever;
    ++m_due;
    if (m_on_due) m_on_due();
  }
}

struct SimpleGameCreator::Record {
  GameDesktop* desktop;
};

struct GameDesktop::Impl {
  // Declared before the lighting, whose initialiser dereferences it: members are initialised in
  // the order of declaration.
  GameDesktop* desktop;
  // Set in a game screen; the callers' own level otherwise.
  std::unique_ptr<logic::Game> own_game;
  // Made only by the constructor that owns its game; images then points at it, and otherwise at
  // the cache that the caller lends.
  std::unique_ptr<lib::ImagesCache> own_images;
  logic::Game* game = nullptr;
  logic::GamePacketSender* bus = nullptr;
  lib::ImagesCache* images = nullptr;
  std::string objects_images_folder;
  core::ObjsDataReader* reader = nullptr;
  std::shared_ptr<core::CampaignPlayer> player;
  CursorManager* cursors = nullptr;
  float step_seconds = 0.01f;
  std::function<math::Point2<int>()> pointer;
  // Outside a game screen there is no head-up display: the whole screen is played on.
  math::Rect2<int> play_area;
  logic::GamePacketClient client;

  std::function<void()> on_break;
  std::function<void()> on_pause;
  bool level_running = false;
  std::unique_ptr<SimpleGameCreator> creator;
  SceneList scene;
  // Object renderers made since the list was last cleared. Each is put on the scene as well, so
  // clearing the list ends none of those still there.
  std::vector<std::shared_ptr<BasicGameRenderer>> loading_list;
  std::function<void()> on_level_complete;
  std::function<void()> on_mission_failed;
  std::function<void()> on_level_finished;
  Lighting lighting{*desktop};
  bool scroll_left_key = false;
  bool scroll_right_key = false;
  LevelInfo level_info;
  bool cursor_override = false;
  int saved_cursor = 0;
  bool game_input = true;
  int click_blockers = 0;
  std::function<void(const std::string&)> play_sound;
  bool auto_scroll = false;
  // Signed distance still to go: below zero the camera moves left.
  float auto_scroll_left = 0;
  float cursor_hidden_until = kNever;
  FairiesManager fairies{fairies_enabled()};
  float time = 0;
  float last_play_time = 0;
  // Read once at build: the configuration stays as it is while a level runs.
  const float game_time_k = game_time_k_key.value();
  const bool checking_complete_ability = gleam::app_config().get<bool>("debug/@check_level_complete_ability", false);
  const float camera_speed = camera_speed_key.value();
  const int scrolling_zone = static_cast<int>(scrolling_zone_width.value());
  const float error_for_foul = logic::config_keys::error_for_foul.value();
  const math::Dimensions2 window{gleam::config_keys::screen_lx.value(), gleam::config_keys::screen_ly.value()};
  const int separate_window_veil_alpha = config_keys::separate_window_dark_alpha.value();
  const core::FoulsParams* fouls = nullptr;
  // Last, so that its lessons let go of the bus before anything else goes.
  std::unique_ptr<PlayFieldTutor> tutor;

  explicit Impl(GameDesktop* owner) : desktop(owner) {}

  void sound(const std::string& path) {
    if (play_sound) {
      play_sound(path);
    } else {
      gleam::play_sound(path, false, false);
    }
  }

  // Actions 0, 7 and 9: an object's animation, a taken object's effects, an unlocked object's
  // stars with their sound.
  void on_obj_animation(logic::GameAction& action) {
    const auto data = action.data<logic::GameActionAnimation>();
    if (!data) return;
    desktop->add_renderer(
        std::make_shared<AnimationRenderer>(desktop, data->animation_file, data->drawing_params, data->animation_time));
  }

  void on_take_obj(logic::GameAction& action) {
    const auto data = action.data<logic::GameActionTakeObj>();
    const std::shared_ptr<ObjRenderer> renderer = data && data->obj ? desktop->renderer_of(*data->obj) : nullptr;
    // An object without a renderer has nothing to show an effect from. The two effects are
    // switched separately in the skin, so one, both or neither may run.
    if (!renderer) return;
    const std::string path = "menu/game/take_obj_effects";
    gleam::SkinAccess& skin = gleam::common_skin_access();
    if (skin.bool_value(path + "/TakeObjEffectContourAndAlpha", "enable", false)) {
      desktop->add_renderer(effect_take_obj(*desktop, *renderer));
    }
    if (skin.bool_value(path + "/TakeObjEffectBrush", "enable", false)) {
      effect_take_obj_brush(*desktop, *renderer, path + "/TakeObjEffectBrush");
    }
  }

  void on_dyn_obj_unlock(logic::GameAction& action) {
    const auto data = action.data<logic::GameActionDynObjUnlock>();
    const std::shared_ptr<ObjRenderer> renderer = data && data->obj ? desktop->renderer_of(*data->obj) : nullptr;
    if (!renderer) return;
    const std::shared_ptr<Gleam::MemoryImage> image = obj_image(renderer->drawer());
    if (!image) return;
    desktop->add_renderer(effect_open_obj(*desktop, *image, obj_draw_position(renderer->drawer()),
                                          data->obj->drawing_params(), data->on_effect_done));
    // Set only once the effect is on the scene with on_effect_done handed over; without a renderer
    // or a picture the action leaves as it came.
    data->handled = true;
    sound("data//sound//game//dyn_obj_unlock");
  }

  static bool fairies_enabled() {
    return !gleam::common_skin_exists() || gleam::common_skin().bool_value("menu/game/fairies-manager", "enable", true);
  }

  std::shared_ptr<ObjRenderer> add_obj_renderer(const std::shared_ptr<logic::MaterialObj>& obj) {
    auto renderer = std::make_shared<ObjRenderer>(desktop, obj);
    loading_list.push_back(renderer);
    scene.add(renderer);
    return renderer;
  }

  // An expired object gives nothing, and a material object that already has a renderer gets no
  // second one. The test for a person is separate, so a person who is also a material object goes
  // through both steps.
  void create_obj_renderer(const std::weak_ptr<logic::Obj>& weak) {
    const std::shared_ptr<logic::Obj> any = weak.lock();
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(any);
    if (obj && !desktop->renderer_of(*obj)) add_obj_renderer(obj);
    if (auto person = std::dynamic_pointer_cast<logic::Person>(any)) desktop->add_person_renderer(person);
  }

  // A level without a mission counts as open here but not as running, so the tutor may teach in it
  // while no play time is added to the campaign's progress.
  bool mission_open() const { return !game->mission() || mission_running(); }
  bool mission_running() const {
    const std::shared_ptr<logic::Mission>& mission = game->mission();
    return mission && mission->status() == logic::Mission::in_progress;
  }

  // Moves the camera by displacements. An automatic scroll comes first and shuts out the keys and
  // the edges until it is done. With a step of 1 and 2.5 to go it moves by 1, 1 and then the last
  // 0.5, so it ends on the exact distance.
  void scroll(float dt) {
    const float speed = camera_speed;
    if (auto_scroll) {
      const float step = speed * dt;
      if (step > std::fabs(auto_scroll_left)) {
        game->set_camera_pos(auto_scroll_left);
        auto_scroll_left = 0;
        auto_scroll = false;
      } else {
        const float move = auto_scroll_left < 0 ? -step : step;
        game->set_camera_pos(move);
        auto_scroll_left -= move;
      }
      return;
    }
    const math::Point2<int> p = desktop->cursor_pos();
    const math::Rect2<int> area = desktop->play_area_rect();
    const int zone = scrolling_zone;
    const bool inside = area.left <= p.x && p.x < area.right && area.top <= p.y && p.y < area.bottom;
    // In an area 1024 wide with zones of 200 the view scrolls left for x below 200 and right from
    // 824 on. The keys work wherever the pointer is, the zones only inside the area.
    if (scroll_left_key || (inside && p.x < area.left + zone)) game->set_camera_pos(-speed * dt);
    if (scroll_right_key || (inside && p.x >= area.right - zone)) game->set_camera_pos(speed * dt);
  }

  // The game steps first and the scroll, the tutor, the mission's end and the blots follow with
  // its new state. In a pause that part is left out, while the cursor, the hint, the sounds, the
  // fairies and the scene are still brought up to date.
  void update() {
    if (game->is_paused()) {
      // Dropped so that a key held when the pause began does not go on scrolling after it.
      scroll_left_key = false;
      scroll_right_key = false;
    } else {
      const float dt = step_seconds * game_time_k;
      game->update(dt);
      scroll(dt);
      if (desktop->is_playing_level() && mission_running() && player && player->campaign_progress()) {
        player->campaign_progress()->add_play_time(dt);
      }
      // The tutor teaches only while the level is played: never while its hint pauses the game,
      // after the mission has ended, in the editor or in a completability check.
      if (tutor && !checking_complete_ability && desktop->is_playing_level() && mission_open() &&
          game->edit_mode() == 0) {
        tutor->update();
      }
      // The end of the level waits while the game is paused: a break or pause screen on top would
      // otherwise be the screen that the level's leaving pops.
      desktop->update_mission_end();
      desktop->foul_blots().update(dt);
      desktop->advance_complete_effect(dt);
    }
    update_cursor();
    update_hint();
    desktop->update_ambient_sounds();
    fairies.update(*game);
    step_scene();
  }

  // The scene and the head-up display move with the updates, by the play time since the last
  // one: a frame then follows from the updates alone, whenever and however often frames are drawn
  // (a played demo draws at other moments than its recording did).
  void step_scene() {
    const float play_time = game->play_time();
    const float dt = play_time - last_play_time;
    last_play_time = play_time;
    time += dt;
    scene.update(dt);
    if (hud) hud->update(dt);
  }

  // A hint stays while the cursor is over no object.
  void update_hint() {
    if (!game->running()) return;
    const std::shared_ptr<logic::MaterialObj> obj =
        std::dynamic_pointer_cast<logic::MaterialObj>(game->objs_map().find_obj(*game, desktop->cursor_pos_f()).lock());
    if (!obj) return;
    // Worked out anew for the object under the cursor; when it needs nothing, the empty key
    // replaces the old one and is still passed on to the hint.
    hint_key = candle_hint_key(logic::candle_set_names(game->objs_data_manager()), obj->presentation_curr_name().str(),
                               obj->light_on(), [this](const std::string& item) { return game->has_item(item); });
    hover_hint.show(*desktop, hint_key, desktop->cursor_pos(), window);
  }
  std::string hint_key;
  HoverHint hover_hint;

  void update_cursor() {
    if (!cursors) return;
    // A paused game or a play field under another screen gives the cursor up, so the screen on top
    // can have its own.
    if (game->is_paused() || !desktop->belongs_to_active_screen()) {
      give_back_override();
      return;
    }
    // A type of -1 means that no special cursor is wanted; while the game's input is off,
    // ghost_cursor_type is asked instead of the game.
    const int type = game_input ? game->cursor_type() : desktop->ghost_cursor_type();
    if (type != -1) {
      if (!cursor_override) {
        // Saved only when the override begins: on a later update cursor_type() would be the
        // override itself.
        saved_cursor = cursors->cursor_type();
        cursor_override = true;
      }
      cursors->set_cursor(type);
    } else {
      give_back_override();
    }
    if (player && fouls && fouls->type == core::fouls_type_cursor_hide) {
      cursors->set_cursor_alpha(cursor_alpha(game->bad_clicks_meter().value(), error_for_foul));
    }
  }

  void give_back_override() {
    // Does nothing without an override, so it may be called repeatedly, as each paused update
    // does.
    if (!cursor_override || !cursors) return;
    cursors->set_cursor(saved_cursor);
    cursor_override = false;
  }

  // --- Prizes and set parts ---
  logic::CampaignProgressData* campaign = nullptr;
  // Weak, since the scene owns the drawer: once its renderer is gone this expires and a new one
  // may be added.
  std::weak_ptr<CoinsDrawerRenderer> coins_drawer;

  std::unique_ptr<Interface> hud;
  const PlaceEditorView* editor = nullptr;
  std::shared_ptr<lib::ImagesCache> presentations_images_cache;
  // The editor, its dialog and file list; they go before the head-up display and the level.
  std::unique_ptr<PlayFieldEditing> editing;
};

// --- GameDesktop ---

GameDesktop::GameDesktop(Services services)
    : m(std::make_unique<Impl>(this)), m_level(std::make_unique<LevelState>(*this)) {
  // Works on the caller's game, which may be null, and makes no creator, no tutor and no head-up
  // display.
  m->game = services.game;
  m->bus = services.bus;
  m->images = services.resources;
  m->objects_images_folder = std::move(services.objects_images_folder);
  m->campaign = services.campaign;
  m->fouls = services.fouls;
  m->reader = services.reader;
  // Starts the scene's clock at the game's play time, so that the first step does not count the
  // time played before.
  if (m->game) m->last_play_time = m->game->play_time();
  m->play_area = {0, 0, 1024, 768};
  m_input = make_play_input(*this);
  subscribe_renderer_requests();
  // fouls_kind reads m->fouls, which therefore has to be set above.
  foul_blots().init(*this, "menu/game/fouls/FoulBlot", fouls_kind() == core::fouls_type_blot);
}

GameDesktop::GameDesktop(gleam::Control& parent, Setup setup)
    : gleam::Control(parent, std::string()),
      m(std::make_unique<Impl>(this)),
      m_level(std::make_unique<LevelState>(*this)) {
  // A missing level record is the caller's fault: it is reported, and the play field plays a
  // scene with no campaign level.
  if (!setup.level_info) expect_failed("data.level_info");
  if (setup.level_info) m->level_info = *setup.level_info;
  m->bus = setup.bus;
  m->reader = setup.reader;
  m->player = std::move(setup.player);
  m->cursors = setup.cursors;
  m->step_seconds = setup.step_seconds;
  m->pointer = std::move(setup.cursor_pos);
  m->fouls = setup.fouls;
  m->presentations_images_cache = std::move(setup.presentations_images_cache);
  // Pictures are prepared ahead only for the scenes behind dialogs, which have no level-action id.
  if (m->presentations_images_cache && is_playing_level())
    expect_failed("!data.presentations_images_cache || !self->is_playing_level(*data.level_info)");
  m_level->results = setup.results;
  m_level->profiles = setup.profiles;
  m_level->player_name = std::move(setup.player_name);
  m_level->player_folder = std::move(setup.player_folder);
  // The game is only made here; it gets its level later, through start_game or resume_game of the
  // creator.
  m->own_game = std::make_unique<logic::Game>();
  m->game = m->own_game.get();
  m->creator = std::make_unique<SimpleGameCreator>(*this);
  m->own_images = std::make_unique<lib::ImagesCache>();
  m->images = m->own_images.get();
  if (m->reader) {
    m->images->set_reader(m->reader);
    m->objects_images_folder = m->reader->objects_images_folder();
  }
  m_input = make_play_input(*this);
  subscribe_renderer_requests();
  foul_blots().init(*this, "menu/game/fouls/FoulBlot", fouls_kind() == core::fouls_type_blot);
  // The maker gets a play field with its game, pictures and input in place, but the head-up
  // display comes after it: interface_() is still null in there.
  if (setup.make_tutor) m->tutor = setup.make_tutor(*this);
  if (is_playing_level()) {
    m->hud = std::make_unique<Interface>(*this);
    set_hud({[this](math::Point2<int> p) { return m->hud->hit_test(p); }, [this] { return m->hud->bonus_task_rect(); }});
  }
  // Sent last, with the handlers subscribed and the head-up display made. It goes straight to the
  // bus, past react_to_game_action.
  if (is_playing_level() && m->bus) {
    logic::GameAction action(logic::game_action_level_action_starts,
                             std::make_shared<logic::GameActionData_Value<core::LevelActionID>>(m->level_info.level_action_id));
    m->bus->send(action);
  }
}

void GameDesktop::set_editing(std::unique_ptr<PlayFieldEditing> editing) {
  // The editor that the old tools made goes with them.
  m->editor = nullptr;
  m->editing = std::move(editing);
}
PlayFieldEditing* GameDesktop::editing() const { return m->editing.get(); }

GameDesktop::~GameDesktop() {
  // The editor's renderers point into its places, and its imports not saved go with the level:
  // they let go before anything else goes.
  if (m->editing) m->editing->before_play_field_goes(m->game != nullptr);
  // The session's reader goes on to the next level, which starts in play.
  if (m->reader != nullptr && m->game && m->game->edit_mode() == 1) m->reader->leave_edit_mode();
  // Comes while the game and the scene are still whole; reset_game below resets an owned game, and
  // there would be no level left to save.
  save_if_running();
  // From here on no handler subscribed by this play field's client runs, so actions sent while the
  // game and the renderers go add nothing to the scene through them.
  m->client.disconnect_all();
  if (m->cursors) m->cursors->set_cursor_alpha(255);
  reset_game();
  // Renderers may ask the play field while they go, and a coin that arrived adds its pop-up then:
  // the list is taken out before it is destroyed, and whatever they add goes in the next round.
  for (int round = 0; round < 4 && !m->scene.renderers().empty(); ++round) {
    SceneList gone = std::move(m->scene);
    // The old list is destroyed at the end of the round, when m->scene is an empty list again. A
    // coin that adds a pop-up takes two rounds, and the count of four ends a chain that would go
    // on adding.
    m->scene = SceneList();
  }
  m->scene.clear();
  m->loading_list.clear();
  // Goes after the renderers, which may still ask for hud_score_rect or the play area while they
  // go.
  m->hud.reset();
}

logic::Game& GameDesktop::game() const { return *m->game; }
logic::GamePacketSender* GameDesktop::game_packet_sender() const { return m->bus; }
lib::ImagesCache& GameDesktop::resources() const { return *m->images; }
const std::shared_ptr<lib::ImagesCache>& GameDesktop::presentations_images_cache() const {
  return m->presentations_images_cache;
}
const std::string& GameDesktop::objects_images_folder() const { return m->objects_images_folder; }
Lighting& GameDesktop::lighting() { return m->lighting; }
float GameDesktop::current_time() const { return m->time; }
const LevelInfo& GameDesktop::level_info() const { return m->level_info; }
// A level id marks a campaign level; a scene without one gets no head-up display and cannot be
// saved.
bool GameDesktop::is_playing_level() const { return !m->level_info.level_action_id.level_id.empty(); }
bool GameDesktop::can_save_level() const { return is_playing_level() && game().edit_mode() != 1; }
std::shared_ptr<core::CampaignPlayer> GameDesktop::campaign_player() const { return m->player; }

void GameDesktop::add_renderer(std::shared_ptr<BasicGameRenderer> renderer) {
  if (auto drawer = std::dynamic_pointer_cast<CoinsDrawerRenderer>(renderer)) {
    // A second drawer while one is alive is reported; if the report returns, the newer one is the
    // one remembered.
    if (!m->coins_drawer.expired()) expect_failed("m->coins_drawer_renderer.expired()");
    m->coins_drawer = drawer;
  }
  // A penalty ghost sees the play field's clicks before anything else.
  if (auto ghost = std::dynamic_pointer_cast<ClickGhost>(renderer)) add_ghost(ghost);
  m->scene.add(std::move(renderer));
}

void GameDesktop::create_obj_renderers() {
  for (const std::shared_ptr<logic::Obj>& o : game().objs()) m->create_obj_renderer(o);
}

// Makes the renderer when there is none, where obj_shape_function throws. The object must be held
// by a shared_ptr, as shared_from_this requires.
std::shared_ptr<logic::Shape> GameDesktop::obj_shape(logic::MaterialObj& obj) {
  std::shared_ptr<ObjRenderer> renderer = renderer_of(obj);
  if (!renderer) renderer = m->add_obj_renderer(std::static_pointer_cast<logic::MaterialObj>(obj.shared_from_this()));
  return renderer->obj_shape();
}

std::shared_ptr<logic::Shape> GameDesktop::obj_shape_function(logic::MaterialObj& obj) {
  std::shared_ptr<ObjRenderer> renderer = renderer_of(obj);
  if (!renderer) throw_runtime_error(VAROK_PLACE, "Can not find Renderer for MaterialObj");
  return renderer->obj_shape();
}

void GameDesktop::recreate_renderers(const logic::Obj& obj) {
  // Holds the object while its renderers are removed. When none of them showed it, this stays null
  // and create_obj_renderer makes nothing.
  std::shared_ptr<logic::Obj> kept;
  m->scene.remove_if([&obj, &kept](const BasicGameRenderer& renderer) {
    std::shared_ptr<logic::Obj> shown = renderer.obj().lock();
    if (shown.get() != &obj) return false;
    kept = std::move(shown);
    return true;
  });
  m->create_obj_renderer(kept);
}

std::shared_ptr<ObjRenderer> GameDesktop::renderer_of(const logic::Obj& obj) const {
  // The first renderer on the scene that shows the object, in the order they were added; only
  // object renderers name an object. A renderer that finished in the pass under way is an empty
  // slot until the pass ends.
  for (const std::shared_ptr<BasicGameRenderer>& renderer : m->scene.renderers()) {
    if (renderer && renderer->obj().lock().get() == &obj) return std::dynamic_pointer_cast<ObjRenderer>(renderer);
  }
  return nullptr;
}

const std::vector<std::shared_ptr<BasicGameRenderer>>& GameDesktop::renderers() const { return m->scene.renderers(); }
const std::vector<std::shared_ptr<BasicGameRenderer>>& GameDesktop::loading_list() const { return m->loading_list; }
void GameDesktop::clear_loading_list() { m->loading_list.clear(); }

void GameDesktop::pause() { game().pause(); }
void GameDesktop::resume() { game().resume(); }
bool GameDesktop::is_paused() const { return game().is_paused(); }
float GameDesktop::play_time() const { return game().play_time(); }

void GameDesktop::reset_game() {
  // A game lent by the caller is left as it is.
  if (!m->own_game) return;
  m->game->reset();
  m->level_running = false;
}

SimpleGameCreator* GameDesktop::creator() const { return m->creator.get(); }
bool GameDesktop::level_running() const { return m->level_running; }
void GameDesktop::set_level_info(const LevelInfo& info) { m->level_info = info; }

void GameDesktop::set_level_running(bool running) {
  m->level_running = running;
  // A level resumed at 300 seconds of play time would otherwise give the scene one step of 300
  // seconds.
  if (running) m->last_play_time = game().play_time();
}

void GameDesktop::update() {
  if (is_enabled()) m->update();
  // Runs for a disabled play field as well, so a hidden cursor still comes back. With a deadline
  // of 12.5 it returns once the play time reaches 12.5, and kNever then keeps this from running at
  // each update.
  if (!(m->cursor_hidden_until > game().play_time())) {
    m->cursor_hidden_until = kNever;
    if (m->cursors) m->cursors->show_system_cursor();
  }
}

PlayFieldTutor* GameDesktop::tutor() const { return m->tutor.get(); }
void GameDesktop::set_editor(const PlaceEditorView* editor) { m->editor = editor; }

void GameDesktop::on_game_action(logic::GameAction& action) {
  // Listeners on the bus go before the play field's own reaction, so react_to_game_action sees
  // what they wrote into the action.
  if (m->bus) m->bus->send(action);
  // The listeners have had the action: the play field's bus is the answer, whatever they wrote.
  if (auto request = action.data<logic::GameActionData_GamePacketSender>()) request->game_packet_sender = m->bus;
  react_to_game_action(action);
}

void GameDesktop::post_game_action(int action_id) {
  logic::GameAction action(action_id, nullptr);
  on_game_action(action);
}

void GameDesktop::step_scene() { m->step_scene(); }

void GameDesktop::draw_scene(Gleam::Graphics& g) { draw_scene(g, true); }

void GameDesktop::draw_scene(Gleam::Graphics& g, bool hud) {
  SceneList::Pass pass;
  pass.paused = game().is_paused();
  const std::shared_ptr<logic::DynamicObj> separate = game().dyn_obj_in_separate_window().lock();
  // The pass keeps a bare pointer; separate holds the object until the drawing is over.
  pass.separate_obj = separate.get();
  const math::Dimensions2 size = dimensions();
  pass.veil = [&g, size, alpha = m->separate_window_veil_alpha] {
    const Gleam::Color previous = g.GetColor();
    g.SetColor(Gleam::Color(0, 0, 0, alpha));
    g.FillRect(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
    g.SetColor(previous);
  };
  // Only the level editor hides planes: a level in edit mode without it shows whole.
  if (game().edit_mode() != 0 && m->editor) pass.edited_plane = m->editor->first_shown_plane();
  pass.lighting = [this, &g] { m->lighting.draw(g); };
  // The blots and then the level-complete effect lie over the scene and its lighting, under the
  // head-up display. A frame without the head-up display hides its panels too, for this frame only.
  const bool hud_was_shown = m->hud && m->hud->shown();
  if (m->hud) m->hud->set_shown(hud);
  pass.overlays = [this, &g] {
    foul_blots().draw(g);
    draw_level_end(g);
    if (m->hud) m->hud->draw(g, 0, 0);
  };
  m->scene.draw_only(g, pass);
  if (m->hud) m->hud->set_shown(hud_was_shown);
}

SceneList& GameDesktop::scene() { return m->scene; }

void GameDesktop::draw_scene_into(Gleam::Graphics& g, int /*mode*/) {
  // Draws the renderers alone: no veil, lighting, blots or head-up display is set in this pass,
  // and the mode has no effect.
  SceneList::Pass pass;
  pass.paused = game().is_paused();
  m->scene.draw_only(g, pass);
}

void GameDesktop::on_draw(Gleam::Graphics& g) {
  if (!is_enabled()) return;
  // In edit mode 1 a grey ground is laid first; the scene, the cursor for differences and the
  // editor's tools then follow, each over the one before.
  if (game().edit_mode() == 1) {
    g.SetColor(Gleam::Color(200, 200, 200));
    g.FillRect(0, 0, m->window.width, m->window.height);
  }
  draw_scene(g, true);
  draw_differences_cursor(g);
  if (m->editing) m->editing->draw_over(g);
}

math::Point2<int> GameDesktop::cursor_pos() const {
  // A pointer source set from outside wins over the game's cursor. Fractions of the game's cursor
  // are cut: 10.9 becomes 10, and cursor_pos_f, built from this, has lost them too.
  if (m->pointer) return m->pointer();
  const logic::Vector2F p = game().cursor_pos();
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

logic::Vector2F GameDesktop::cursor_pos_f() const {
  const math::Point2<int> p = cursor_pos();
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

// The head-up display's background spans the play area; a game screen without one has none.
math::Rect2<int> GameDesktop::play_area_rect() const {
  if (!m->hud) return m->play_area;
  const math::Rect2<int> box = m->hud->background_rect();
  // The background is expected at the origin. If it lies elsewhere, that is reported and only its
  // size is used.
  if (box.left != 0 || box.top != 0) expect_failed("interface_box.position() == Point2I(0,0)");
  return {0, 0, box.right - box.left, box.bottom - box.top};
}
// Counts only while there is no head-up display; with one, play_area_rect takes its background
// instead.
void GameDesktop::set_play_area_rect(const math::Rect2<int>& rect) { m->play_area = rect; }

void GameDesktop::set_cursor_pos(math::Point2<int> pos) {
  m->pointer = [pos] { return pos; };
}

void GameDesktop::subscribe_renderer_requests() {
  m->lighting.subscribe(m->bus);
  m->fairies.set_on_due([this] { make_fairy(); });
  // Without a bus the fairies still work, but no action can ask for a renderer.
  if (!m->bus) return;
  m->client.set_sender(m->bus);
  // An object's request for a tooltip puts a tooltip renderer on the scene.
  m->client.subscribe(logic::game_action_create_tooltip, [this](logic::GameAction& action) {
    if (auto request = action.data<logic::GameActionCreateTooltip>())
      add_renderer(std::make_shared<TooltipRenderer>(this, *request));
  });
  // Game action 62 makes the flight of a set part.
  m->client.subscribe(logic::game_action_set_compound_part, [this](logic::GameAction& action) {
    if (auto data = action.data<logic::GameActionData_SetCompoundPart>())
      add_renderer(make_set_compound_part_renderer(*this, *data));
  });
  m->client.subscribe(logic::game_action_animation, [this](logic::GameAction& a) { m->on_obj_animation(a); });
  m->client.subscribe(logic::game_action_take_obj, [this](logic::GameAction& a) { m->on_take_obj(a); });
  m->client.subscribe(logic::game_action_dyn_obj_unlock, [this](logic::GameAction& a) { m->on_dyn_obj_unlock(a); });
}

bool GameDesktop::game_input() const { return m->game_input; }
// Leaves the count of blockers alone, so the next set_game_clicks_enabled overrides what is set
// here.
void GameDesktop::set_game_input(bool on) { m->game_input = on; }

void GameDesktop::set_game_clicks_enabled(bool enabled) {
  // A blocker that lets go twice must not let clicks through while another still blocks them.
  m->click_blockers = enabled ? std::max(0, m->click_blockers - 1) : m->click_blockers + 1;
  // Two blockers and one release leave a count of 1, and clicks stay off; a release at 0 stays at
  // 0 and clicks stay on.
  set_game_input(m->click_blockers == 0);
}

bool GameDesktop::game_clicks_enabled() const { return m->game_input; }

int GameDesktop::fouls_kind() const {
  // The parameters given at construction win; without them the name from fouls_type() decides, and
  // an empty name means no kind of foul.
  if (m->fouls) return m->fouls->type;
  const std::string name = fouls_type();
  return name.empty() ? core::fouls_type_empty : core::fouls_type_from_string(name);
}
const core::FoulsParams* GameDesktop::fouls_params() const { return m->fouls; }

CursorManager* GameDesktop::cursor_manager() const { return m->cursors; }
void GameDesktop::set_cursor_manager(CursorManager* cursors) { m->cursors = cursors; }

void GameDesktop::set_sound_player(std::function<void(const std::string&)> play_sound) {
  m->play_sound = std::move(play_sound);
}
bool GameDesktop::cursor_override() const { return m->cursor_override; }
float GameDesktop::cursor_hidden_until() const { return m->cursor_hidden_until; }
void GameDesktop::set_cursor_hidden_until(float t) { m->cursor_hidden_until = t; }

void GameDesktop::give_back_cursor() {
  // The blots' cursor goes back first and the override after it, so the cursor saved by the
  // override is the last one set.
  foul_blots().restore_cursor();
  m->give_back_override();
  if (!m->cursors) return;
  if (m->cursor_hidden_until != kNever) m->cursors->show_system_cursor();
  m->cursors->set_cursor_alpha(255);
}

void GameDesktop::set_scroll_keys(bool left, bool right) {
  // Stays in force for each update until the next call; a pause clears both.
  m->scroll_left_key = left;
  m->scroll_right_key = right;
}

void GameDesktop::start_auto_scroll(float distance) {
  m->auto_scroll = true;
  // Replaces what is left of a scroll under way instead of adding to it.
  m->auto_scroll_left = distance;
}

bool GameDesktop::auto_scroll() const { return m->auto_scroll; }
float GameDesktop::auto_scroll_distance() const { return m->auto_scroll_left; }
std::pair<bool, bool> GameDesktop::scroll_keys() const { return {m->scroll_left_key, m->scroll_right_key}; }
void GameDesktop::sound(const std::string& path) { m->sound(path); }
core::ObjsDataReader* GameDesktop::objs_data_reader() const { return m->reader; }

const std::string& GameDesktop::hint_key() const { return m->hint_key; }

FairiesManager& GameDesktop::fairies() { return m->fairies; }

bool GameDesktop::has_separate_window_obj() const { return !game().dyn_obj_in_separate_window().expired(); }

void GameDesktop::set_on_break(std::function<void()> callback) {
  // The head-up display's menu button breaks the level as the key does.
  if (m->hud) m->hud->set_on_menu(callback);
  // The move comes second: the head-up display above still needed the callback for itself.
  m->on_break = std::move(callback);
}
void GameDesktop::set_on_pause(std::function<void()> callback) { m->on_pause = std::move(callback); }
void GameDesktop::set_on_mission_failed(std::function<void()> callback) { m->on_mission_failed = std::move(callback); }
void GameDesktop::set_on_level_complete(std::function<void()> callback) { m->on_level_complete = std::move(callback); }
void GameDesktop::set_on_level_finished(std::function<void()> callback) { m->on_level_finished = std::move(callback); }
const std::function<void()>& GameDesktop::on_break() const { return m->on_break; }
const std::function<void()>& GameDesktop::on_pause() const { return m->on_pause; }
const std::function<void()>& GameDesktop::on_mission_failed() const { return m->on_mission_failed; }
const std::function<void()>& GameDesktop::on_level_complete() const { return m->on_level_complete; }
const std::function<void()>& GameDesktop::on_level_finished() const { return m->on_level_finished; }

// --- SimpleGameCreator ---

SimpleGameCreator::SimpleGameCreator(GameDesktop& desktop) : m(std::make_unique<Record>(Record{&desktop})) {}
SimpleGameCreator::~SimpleGameCreator() = default;

// The callbacks keep a bare pointer to the play field, so the game must not call them once it is
// gone.
logic::GameHost SimpleGameCreator::host() {
  GameDesktop* desktop = m->desktop;
  logic::GameHost h;
  // Every object has its renderer before it asks for its shape: one without is the level's fault.
  h.obj_shape = [desktop](logic::MaterialObj& obj) { return desktop->obj_shape_function(obj); };
  h.send = [desktop](logic::GameAction& action) { desktop->on_game_action(action); };
  core::ObjsDataReader* reader = desktop->m->reader;
  if (reader) {
    // A document that does not read gives nothing to the reader.
    h.load_obj_data_file = [reader](const std::string& document, const std::string& path) {
      gleam::XmlAttributesReader xml;
      return xml.load(document) ? reader->read_obj_data_file(xml, path) : std::string();
    };
    h.load_dyn_obj_data_file = [reader](const std::string& obj, const std::string& document, const std::string& path) {
      gleam::XmlAttributesReader xml;
      return xml.load(document) ? reader->read_presentation_file(obj, xml, path) : std::string();
    };
  }
  // Makes the renderer as soon as the object is added, which the shape callback above relies on.
  h.obj_added = [desktop](std::weak_ptr<logic::Obj> obj) { desktop->m->create_obj_renderer(obj); };
  h.recreate_renderers = [desktop](logic::Obj& obj) { desktop->recreate_renderers(obj); };
  // Renderers of removed objects end on their own.
  h.obj_removed = [](std::weak_ptr<logic::Obj>) {};
  h.cursor_pos = [desktop] { return desktop->cursor_pos_f(); };
  h.image_params = [desktop](StrDup presentation) { return desktop->obj_image_size(presentation); };
  return h;
}

logic::ObjsDataManager SimpleGameCreator::objs_data_manager() {
  core::ObjsDataReader* reader = m->desktop->m->reader;
  return reader ? logic::ObjsDataManager(reader->data()) : logic::ObjsDataManager();
}

logic::CampaignProgressData* SimpleGameCreator::campaign_data() {
  const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  return player ? player->campaign_progress().get() : nullptr;
}

std::string SimpleGameCreator::level_path() { return m->desktop->level_info().level_dir; }

std::shared_ptr<core::CampaignPlayer> SimpleGameCreator::campaign_player() const { return m->desktop->campaign_player(); }

void SimpleGameCreator::start_game() {
  logic::Game& game = m->desktop->game();
  // The fresh start comes first; the carried values then replace the lives and points that the
  // game began with.
  game.init(*this);
  const std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  if (!player) return;
  if (player->mode() == core::CampaignPlayer::campaign_mode && player->player_state_flag()) {
    const std::array<int32_t, 2>& carried = player->player_state_value_address();
    // With {3, 1200} carried, the level begins with 3 lives and 1200 points, and the record below
    // also starts from 1200 points.
    game.set_lives(carried[0]);
    game.set_points(carried[1]);
  }
  // The mode's game parameters of this level: cleared, then the points and play time at its start.
  core::ProgressRecord& record = player->mode_statistics();
  record.game_params();
  record.set_bonus_count(game.points());
  record.set_bonus_time(game.play_time());
}

// Neither carries values over nor touches the mode's record, unlike start_game.
void SimpleGameCreator::resume_game(io::IStream& saved) { m->desktop->game().init(*this, &saved); }

// --- Prizes and set parts ---

logic::CampaignProgressData* GameDesktop::campaign_progress() const {
  if (m->campaign) return m->campaign;
  return m->player ? m->player->campaign_progress().get() : nullptr;
}

std::weak_ptr<CoinsDrawerRenderer> GameDesktop::coins_drawer() const { return m->coins_drawer; }
Interface* GameDesktop::interface_() const { return m->hud.get(); }
std::optional<math::Rect2<int>> GameDesktop::hud_score_rect() const {
  if (!m->hud) return std::nullopt;
  return m->hud->score_room();
}

void GameDesktop::take_score_prize(int32_t prize) {
  auto data = std::make_shared<logic::GameActionData_TakeObjScorePrize>();
  data->prize = prize;
  logic::GameAction action(logic::game_action_take_obj_score_prize, data);
  if (m->bus) m->bus->send(action);
  // Read after the send has returned, so a listener that takes the prize has to clear the flag
  // during the send. A prize still unclaimed gets a purse on the scene, when purses are enabled.
  if (data->unclaimed && PurseRenderer::purse_enabled()) add_renderer(std::make_shared<PurseRenderer>(this, prize));
}

bool GameDesktop::effects_finished() {
  // Starts as true: a listener with an effect still running can set it to false, and with no bus
  // the effects count as finished.
  auto answer = std::make_shared<logic::GameActionData_Bool>(true);
  logic::GameAction action(logic::game_action_effects_finished, answer);
  if (m->bus) m->bus->send(action);
  return answer->value;
}

void GameDesktop::pay_out_prizes() {
  // Only announces the end; the paying is left to whoever listens, and without a bus nothing
  // happens.
  logic::GameAction action(logic::game_action_level_ends);
  if (m->bus) m->bus->send(action);
}

}  // namespace varok::game::gui
