#pragma once
// The play field: the control that fills the game screen. It runs the level (its own, or one a
// test or tool hands it), keeps the scene's renderers with one object renderer per material
// object, advances the level by the fixed step, scrolls the view, keeps the campaign's play time
// and the cursor's fading, and draws the scene in plane order. The game screen installs its
// callbacks; the parts of play that come later (head-up display, blots, tutor, ambient sounds)
// hook in here.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include "Core/LevelActionID.h"
#include "Core/LevelStateIo.h"
#include "Core/RestartCopy.h"
#include "Gui/scene/Lighting.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/play/PlayFieldEditing.h"
#include "Gui/play/PlayFieldTutor.h"
#include "Gui/scene/SceneList.h"
#include "logic/CandleSet.h"
#include "logic/Game.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game {
class CursorManager;
}

namespace varok::game::core {
class CampaignPlayer;
struct FoulsParams;
class ObjsDataReader;
class ProfilesList;
class ResultsManager;
}  // namespace varok::game::core

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::logic {
class CampaignProgressData;
class Game;
class GameAction;
class GamePacketSender;
class MaterialObj;
class Obj;
class Person;
class Shape;
}  // namespace varok::game::logic

namespace varok::game::gui {

class AmbientSounds;
class CoinsDrawerRenderer;
class PlaceEditorView;
class Interface;
class ObjRenderer;
class GameDesktop;
struct PlayInput;
class DifferencesMirror;
class FoulBlots;

// What the play field asks of its head-up display; a play field without one has neither.
struct HudHooks {
  // Whether the display takes the point (a visible pixel of its background).
  std::function<bool(math::Point2<int>)> hit_test;
  std::function<math::Rect2<int>()> bonus_task_rect;
};

// What takes the play field's clicks before the level does: a penalty ghost sees every click,
// hit or missed.
class ClickGhost {
 public:
  virtual ~ClickGhost() = default;
  virtual bool is_alive() const = 0;
  virtual void on_click(math::Point2<int> pos) = 0;
  // Fully shown and not beaten: the play field's cursor shows it.
  virtual bool is_hittable() const { return false; }
  virtual bool on_cursor(math::Point2<int> /*pos*/) const { return false; }
};

// Everything the level logic takes from the play field when it starts.
class SimpleGameCreator;

// Cursor alpha of the cursor-hide penalty: full at an empty meter, none at a foul's worth;
// clamped, and a foul of 0 leaves the cursor whole.
int cursor_alpha(float meter, float error_for_foul);

// Where a tooltip of the size goes beside the point x, y (w: the width the caller keeps clear,
// the tooltip's own for the hover hints): above and to the right, clamped into the window, and
// mirrored to the left or below when it would leave the window at the left or the top. The
// mirror flags in are the frame's; out, the flags it ends with.
struct TooltipPlace {
  math::Point2<int> pos;
  bool mirrored_left_right = false;
  bool mirrored_top_bottom = false;
};
TooltipPlace place_tooltip(math::Point2<int> at, int w, math::Dimensions2 tooltip, math::Dimensions2 window,
                           bool mirrored_left_right, bool mirrored_top_bottom);

// The hover hint over an object of the candle set: "menu/tips/need_candle" over the empty
// candlestick while the candle is not held, "menu/tips/need_match" over the unlit candlestick with
// its candle while no match is held, else empty (the hint goes).
std::string candle_hint_key(const logic::CandleSetNames& names, const std::string& presentation, bool light_on,
                            const std::function<bool(const std::string&)>& has_item);

// Makes a fairy appear at random intervals of play while the tip is not fully charged. The fairy
// itself joins the game later: until then a due fairy only restarts the timer.
class FairiesManager {
 public:
  explicit FairiesManager(bool enabled) : m_enabled(enabled) {}
  void update(const logic::Game& game);
  // Makes the fairy of a due time (the play field's).
  void set_on_due(std::function<void()> make_fairy) { m_on_due = std::move(make_fairy); }
  bool enabled() const { return m_enabled; }
  // Positive infinity while unscheduled.
  float next_time() const { return m_next_time; }
  // Fairies that came due.
  int due_count() const { return m_due; }

 private:
  bool m_enabled;
  float m_next_time = std::numeric_limits<float>::infinity();
  int m_due = 0;
  std::function<void()> m_on_due;
};

class GameDesktop : public gleam::Control, public SceneHost {
 public:
  // A level run outside a game screen (tests, tools): the game, bus and pictures are the caller's.
  struct Services {
    logic::Game* game = nullptr;
    logic::GamePacketSender* bus = nullptr;
    lib::ImagesCache* resources = nullptr;
    std::string objects_images_folder;
    // The current player's campaign progress, into which prizes pay; null outside a campaign.
    logic::CampaignProgressData* campaign = nullptr;
    // The session's penalty for fouls; none: the common skin's type, without its parameters.
    const core::FoulsParams* fouls = nullptr;
    // The object data of a session (masks, the editor's lists); none outside one.
    core::ObjsDataReader* reader = nullptr;
  };

  // What a game screen hands its play field. The play field owns the level and its pictures.
  struct Setup {
    // Null is reported; the play field then plays nothing of a campaign level.
    std::shared_ptr<const LevelInfo> level_info;
    logic::GamePacketSender* bus = nullptr;
    core::ObjsDataReader* reader = nullptr;
    // The current profile's player; null outside a campaign.
    std::shared_ptr<core::CampaignPlayer> player;
    CursorManager* cursors = nullptr;
    float step_seconds = 0.01f;
    // The pointer over the play field.
    std::function<math::Point2<int>()> cursor_pos;
    // The maker of the play field's tutor (the screens hold the session it teaches in); none: the
    // play field teaches nothing.
    PlayFieldTutorMaker make_tutor;
    // The session's stored results and players, the current player's name and folder of saved
    // games; none outside a campaign (no autosave, no restart copy, no results).
    core::ResultsManager* results = nullptr;
    core::ProfilesList* profiles = nullptr;
    std::string player_name;
    std::string player_folder;
    // The session's penalty for fouls; none: no penalty fades the cursor.
    const core::FoulsParams* fouls = nullptr;
    // The presentation pictures the screen data prepared ahead (a scene without a level-action
    // id, behind a dialog); empty unless prepared. The play field holds them while it lives.
    std::shared_ptr<lib::ImagesCache> presentations_images_cache;
  };

  // One row of the level-complete screen's bonus table.
  struct BonusRow {
    std::u16string text;
    int32_t value = 0;
  };
  // What the level-complete screen shows.
  struct LevelResult {
    std::vector<BonusRow> bonus_rows;
    int32_t previous_score = 0;
    int32_t score = 0;
    // 1-based place among the level's results.
    int32_t rank = 0;
  };

  explicit GameDesktop(Services services);
  GameDesktop(gleam::Control& parent, Setup setup);
  ~GameDesktop() override;
  GameDesktop(const GameDesktop&) = delete;
  GameDesktop& operator=(const GameDesktop&) = delete;

  logic::Game& game() const override;
  logic::GamePacketSender* game_packet_sender() const override;
  lib::ImagesCache& resources() const override;
  // The screen data's prepared presentation pictures; empty unless prepared.
  const std::shared_ptr<lib::ImagesCache>& presentations_images_cache() const;
  const std::string& objects_images_folder() const override;
  Lighting& lighting() override;
  // Whether the play field shows a level that has a name (the torch lights only there).
  bool is_named_level() const override;
  // The level document's darkening handed to the lighting; a start and a restore call it.
  void init_level_lighting();
  // Seconds of play the play field has drawn.
  float current_time() const override;

  const LevelInfo& level_info() const;
  bool is_playing_level() const;
  bool can_save_level() const;
  std::shared_ptr<core::CampaignPlayer> campaign_player() const;

  void add_renderer(std::shared_ptr<BasicGameRenderer> renderer) override;
  // One object renderer for every material object of the game that has none yet.
  void create_obj_renderers();
  // The hit shape of the object's renderer, made with the renderer when it has none yet: the
  // level asks for it as the object joins.
  std::shared_ptr<logic::Shape> obj_shape(logic::MaterialObj& obj);
  // The hit shape of the object's renderer; a hard error when the object has none.
  std::shared_ptr<logic::Shape> obj_shape_function(logic::MaterialObj& obj);
  // The object's renderer; empty when it has none (or it is gone).
  std::shared_ptr<ObjRenderer> renderer_of(const logic::Obj& obj) const override;
  // A changed object: its renderers leave the scene and it gets a new one.
  void recreate_renderers(const logic::Obj& obj);
  const std::vector<std::shared_ptr<BasicGameRenderer>>& renderers() const;
  // What the level-loading worker prepares, in the order created.
  const std::vector<std::shared_ptr<BasicGameRenderer>>& loading_list() const;
  void clear_loading_list();

  void pause() override;
  void resume() override;
  bool is_paused() const;
  gleam::Control& control() override { return *this; }
  float play_time() const;
  void reset_game();

  // --- Level start, autosave, restart and end ---
  // Starts the level of the play field's level information: from the player's autosave of it
  // when there is one (which it then deletes), else anew after copying the player's files for a
  // restart; the object pictures are prepared, and play begins.
  void start_level();
  // Throws ValueError, naming the level's document and key, when the last new start of a campaign
  // level made a level that cannot be won (its task list asks for nothing, or for more than the
  // level holds); the game screen refuses such a level at its start.
  void refuse_unplayable_level() const;
  // From the autosave; false (the level information as it was, the game reset) when there is
  // none or it cannot be restored: a damaged save, or one of another level, is kept aside.
  bool restore_level();
  // Writes the level in progress to the player's autosave whole; false (logged) when it could
  // not, the old autosave staying.
  bool save_level();
  // save_level while the level runs and its mission is in progress: the leave buttons.
  void save_if_running();
  // The player's files back as at the level's start, and the level anew.
  void restart_level();
  // The last step of a start, once the pictures are prepared: the play field takes input.
  void begin_play();
  // How a campaign level's start covers the level while its pictures are prepared: the game
  // screen pushes its loading screen with the renderers and calls `begin_play` when done. Without
  // it the pictures are prepared at once.
  using LoadingHook = std::function<void(std::vector<std::shared_ptr<BasicGameRenderer>>, std::function<void()>)>;
  void set_on_loading(LoadingHook callback);
  void set_level_info(const LevelInfo& info);
  bool level_running() const;
  // Play starts (or stops) counting: the first frame after a start measures no elapsed time. The
  // start sets it; a level put together by other means (the editor, a test) sets it itself.
  void set_level_running(bool running);
  FoulBlots& foul_blots();
  AmbientSounds& ambient_sounds();
  // Every update once the mission has stopped running: a completion books the prizes and the
  // result, then plays the end; a failure puts the player's files back.
  void on_mission_end(int status);
  // Leaves the completed level: the game screen goes and on_level_finished runs.
  void leave_completed_level();
  // Once a run of the program (its application), at the first level left: the log line of the
  // time since the start, and the profiler's measurements zeroed.
  static void report_start_profile();
  const std::vector<BonusRow>& bonus_rows() const;
  // Seconds of play the level-complete effect has run; negative while there is none.
  float complete_effect_time() const;
  // The game screen's ways of leaving (a pop of its screen) and of showing the level-complete
  // screen; without the latter the level is left at once.
  void set_on_leave(std::function<void()> callback);
  void set_on_show_complete_screen(std::function<void(const LevelResult&)> callback);
  // How the game screen leaves through the scaling screen, handing it on_level_finished; without
  // it, or when the skin has no scaling screen, the level is left at once.
  void set_on_leave_through_scaling(std::function<void(std::function<void()>)> callback);
  bool leaves_through_scaling() const;
  // The scene as it stands without the head-up display, in a picture of the play field's size.
  std::shared_ptr<Gleam::MemoryImage> snapshot();
  // A sound of the data folder by path, through the sound player when one is set.
  void play_sound(const std::string& path) { sound(path); }
  // One fixed step of play.
  void update();
  void on_game_action(logic::GameAction& action);
  void post_game_action(int action_id);

  // Moves the renderers and the head-up display by the play time the game advanced since the
  // previous step; `update` ends with it.
  void step_scene();
  // One drawn frame of the scene as the steps left it: drawing moves nothing, so that a frame
  // follows from the updates alone, whenever and however often it is drawn.
  void draw_scene(Gleam::Graphics& g);
  void draw_scene(Gleam::Graphics& g, bool hud);
  SceneList& scene();
  // The scene as it stands, drawn into another context without advancing anything (the loupe's
  // glass); mode 0 is the play field's own drawing.
  void draw_scene_into(Gleam::Graphics& g, int mode = 0) override;

  math::Point2<int> cursor_pos() const override;
  logic::Vector2F cursor_pos_f() const override;
  // Without a mouse of its own (tests, tools) the owner places the pointer.
  void set_cursor_pos(math::Point2<int> pos);
  // Where the pointer scrolls the view and tooltips stay: empty in a game screen without a
  // head-up display, the whole screen for a scene played outside one.
  math::Rect2<int> play_area_rect() const;
  void set_play_area_rect(const math::Rect2<int>& rect);
  // Whether the level takes the pointer: its clicks and its cursor.
  bool game_input() const override;
  void set_game_input(bool on);
  // Every blocker of game clicks (a loupe, a ghost) switches them off and on again once; they
  // come back, with the game input, when the last blocker lets go.
  void set_game_clicks_enabled(bool enabled) override;
  bool game_clicks_enabled() const;
  // A primary click on the play field: announced with action 24, then handed to the level when
  // clicks reach it and no listener kept it.
  void on_select_press();
  bool cursor_override() const;
  float cursor_hidden_until() const;
  void set_cursor_hidden_until(float t);
  // The cursor the play field replaced is given back; a hidden cursor shows; alpha is whole.
  void give_back_cursor();
  // The game screens' cursor manager (the setup's); none in a play field without screens unless
  // its owner gives one.
  CursorManager* cursor_manager() const override;
  void set_cursor_manager(CursorManager* cursors);
  // Plays a sound of the data folder by path instead of the sound system (tests, tools).
  void set_sound_player(std::function<void(const std::string&)> play_sound);
  void set_scroll_keys(bool left, bool right);
  // Scrolls the view by the distance at the camera's speed; keys and edges wait meanwhile.
  void start_auto_scroll(float distance);
  bool auto_scroll() const;
  // What the view still has to scroll.
  float auto_scroll_distance() const;
  bool has_separate_window_obj() const;
  FairiesManager& fairies();
  // The text key of the hover hint shown now; empty while none shows. The hint's frame comes
  // with the tutor's tooltip.
  const std::string& hint_key() const;
  // Null without a tutor maker.
  PlayFieldTutor* tutor() const;
  // The level editor over the play field (not owned); none: edit mode hides no plane.
  void set_editor(const PlaceEditorView* editor);
  // The developer's tools over the play field, which it owns; a new one replaces the old. Null
  // until installed: the play field then has no editor, no dialog and no developer's overlays.
  void set_editing(std::unique_ptr<PlayFieldEditing> editing);
  PlayFieldEditing* editing() const;

  void set_on_break(std::function<void()> callback);
  void set_on_pause(std::function<void()> callback);
  void set_on_mission_failed(std::function<void()> callback);
  void set_on_level_complete(std::function<void()> callback);
  void set_on_level_finished(std::function<void()> callback);
  const std::function<void()>& on_break() const;
  const std::function<void()>& on_pause() const;
  const std::function<void()>& on_mission_failed() const;
  const std::function<void()>& on_level_complete() const;
  const std::function<void()>& on_level_finished() const;

  void on_draw(Gleam::Graphics& g) override;

  // --- Input and the reactions to game actions ---
  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override;
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override;
  void add_ghost(std::weak_ptr<ClickGhost> ghost);
  // --- Characters on the scene: fairies, penalty ghosts, persons ---
  // Whether a penalty ghost still lives (a failed mission waits for it).
  bool has_live_ghost() const;
  // A click hit a ghost now: the cursor shows the kick for a while.
  void note_ghost_kick();
  float last_ghost_kick_time() const;
  // The cursor type while ghosts hold the input: 9 just after a kick, 10 over the field with a
  // hittable ghost, else -1.
  int ghost_cursor_type();
  // A fairy joins the scene, announced with a sound and game action 25.
  void make_fairy();
  // A point the head-up display takes does not reach the level.
  void set_hud(HudHooks hud);
  bool has_hud() const;
  // What the game screen opens for the play field: the take-object question, tip buying.
  void set_on_confirm_take(std::function<void()> callback);
  void set_on_tip_buy(std::function<void()> callback);
  void open_tip_buy();
  // Highlights the objects, plays the tip sound and scrolls the view to them.
  void show_tip(const std::vector<std::shared_ptr<logic::MaterialObj>>& objs);
  // The size and pivot of a presentation's picture; 128 x 128 about the centre when unknown.
  logic::ObjDrawingImageParams obj_image_size(StrDup presentation);
  // The second cursor of the differences mode.
  void draw_differences_cursor(Gleam::Graphics& g);
  const DifferencesMirror& differences_mirror() const;
  std::pair<bool, bool> scroll_keys() const;
  // "menu/game/fouls@type" of the common skin.
  static std::string fouls_type();
  // The penalty of a foul: the session's, else the common skin's type.
  int fouls_kind() const;
  // The session's fouls parameters; null outside a session.
  const core::FoulsParams* fouls_params() const;
  // --- Head-up display ---
  // Null for a level without a level-action id (tests, tools).
  Interface* interface_() const;
  std::optional<math::Rect2<int>> hud_score_rect() const override;
  // The object data of the session; null outside a game screen.
  core::ObjsDataReader* objs_data_reader() const;

  // --- What prizes and set parts need of the play field ---
  // The current player's campaign progress (the services' own, else the player's); null outside
  // a campaign.
  logic::CampaignProgressData* campaign_progress() const;
  // The single coins drawer, which add_renderer takes when it is given one.
  std::weak_ptr<CoinsDrawerRenderer> coins_drawer() const;
  // Game action 8 with the prize: a living purse takes it, otherwise a new purse opens when the
  // common skin enables purses.
  void take_score_prize(int32_t prize);
  // Game action 27: true when nothing holds the end of the level back.
  bool effects_finished();
  // Game action 39: purses and coins pay what they hold at once.
  void pay_out_prizes();

  // The screens a level opens over itself, which the game's screens make for the play field: a
  // mini-game of a kind (its index among the mini-game names) and key, a dialog by its id. The
  // preparations load a coming screen ahead; the openers push it and answer false when there is
  // none. A mini-game calls `on_end` with whether it was won and `on_removed` once it has left
  // the screens; a dialog calls `notify` once it has gone.
  struct LevelScreens {
    std::function<void(int type, const std::string& key)> prepare_mini_game;
    std::function<bool(int type, const std::string& key, std::function<void(bool)> on_end,
                       std::function<void()> on_removed)>
        open_mini_game;
    std::function<void(const std::string& dialog_id)> prepare_dialog;
    std::function<bool(const std::string& dialog_id, std::function<void()> notify)> open_dialog;
  };
  void set_level_screens(LevelScreens screens);

  struct Impl;

 private:
  friend class SimpleGameCreator;
  void subscribe_renderer_requests();
  void react_to_game_action(logic::GameAction& action);
  void run_mini_game(logic::GameAction& action);
  void prepare_mini_game(logic::GameAction& action);
  void start_dialog(logic::GameAction& action);
  void prepare_dialog(logic::GameAction& action);
  void on_take_obj_prize_and_charge(logic::GameAction& action);
  void on_dyn_obj_next_state(logic::GameAction& action);
  void on_bad_click(logic::GameAction& action);
  // Game action 3: the penalty of the fouls kind, then the foul's sound.
  void on_foul();
  void on_bonus_task(logic::GameAction& action, bool success);
  void play_open_effects();
  void click_level(math::Point2<int> pos);
  // Once per person: a second call for the same person adds nothing.
  void add_person_renderer(const std::shared_ptr<logic::Person>& person);
  void sound(const std::string& path);
  std::unique_ptr<Impl> m;
  // Input and reactions keep their state apart from the frame's.
  std::shared_ptr<PlayInput> m_input;
  SimpleGameCreator* creator() const;
  void start_new_game(bool restored);
  void note_unplayable_level();
  // Empty outside a campaign level or without a player.
  std::string autosave_path() const;
  core::RestartPaths restart_paths() const;
  void restore_restart_copy();
  // A level never played gets ten results, from the level document's default down its delta.
  void add_default_results();
  // Steps of the update while the game runs: the end of the mission, then the level-complete
  // effect's time.
  void update_mission_end();
  void advance_complete_effect(float dt);
  void update_ambient_sounds();
  void draw_level_end(Gleam::Graphics& g);

 public:
  struct LevelState;

 private:
  std::unique_ptr<LevelState> m_level;
};

// The level logic's creator over a play field: a fresh mission, the callbacks into the play
// field, the session's object data, the current player's campaign progress and the level's path.
class SimpleGameCreator : public logic::GameCreator {
 public:
  explicit SimpleGameCreator(GameDesktop& desktop);
  ~SimpleGameCreator() override;

  logic::GameHost host() override;
  logic::ObjsDataManager objs_data_manager() override;
  logic::CampaignProgressData* campaign_data() override;
  std::string level_path() override;

  // Init with no saved state; then the lives and points the player carries (campaign mode only)
  // and the mode's record of the level start.
  void start_game();
  void resume_game(io::IStream& saved);
  std::shared_ptr<core::CampaignPlayer> campaign_player() const;

 private:
  struct Record;
  std::unique_ptr<Record> m;
};

}  // namespace varok::game::gui
