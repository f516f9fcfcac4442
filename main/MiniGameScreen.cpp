#include "main/MiniGameScreen.h"

#include <optional>
#include <utility>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/MiniGamesXml.h"
#include "minigames/Gears/Gears.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/AcceleratedMove.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/EmptyScreen.h"
#include "main/MiniGameDeveloperControls.h"
#include "main/MiniGameKinds.h"
#include "main/ScreenData.h"
#include "minigames/pick_lock/PickLock.h"
#include "platform/WinMessages.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioControls.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ImageSpot.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"
#include "src/varok/gleam/MiniGameProgress.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/utils.h"
#include "minigames/walk/Walk.h"

namespace varok::game::gui {

namespace {

constexpr const char* kCommonSkin = "menu/MiniGameScreen";
constexpr const char* kCompleteSound = "data//sound//game//mini_game_complete";
constexpr int kSpace = static_cast<int>(platform::VK_SPACE);
constexpr int kKeyC = 'C';
constexpr int kKeyE = 'E';
constexpr int kKeyG = 'G';
constexpr int kMiniGameKeyP = 'P';
constexpr int kKeyS = 'S';
constexpr int kKeyF4 = static_cast<int>(platform::VK_F4);
constexpr const char* kGearsPointsFile = "gears_points.xml";

bool developer_keys_on() { return gleam::app_config().get<bool>("debug/@cheating", false); }
// The cursor manager's type "attach".
constexpr int kAttachCursor = 6;

}  // namespace

struct MiniGameScreen::Impl_ {
  // Takes every event; each reaches the game only when no control (the buttons) took it first,
  // and never while the game is won.
  class InputControl : public gleam::Control {
   public:
    InputControl(gleam::Control& parent, Impl_& owner) : gleam::Control(parent, std::string()), m_owner(owner) {}
    void accept_event(gleam::CaptureResult& result, const gleam::events::Event& /*event*/) override {
      result.set(true);
    }
    void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override;

   private:
    Impl_& m_owner;
  };

  // The common group of every mini-game screen, held while the screen lives; given back also when
  // the building fails half way.
  class CommonResources {
   public:
    CommonResources() { gleam::skin_access().load_resources(kCommonSkin); }
    ~CommonResources() { gleam::skin_access().unload_resources(kCommonSkin); }
    CommonResources(const CommonResources&) = delete;
    CommonResources& operator=(const CommonResources&) = delete;
  };

  Impl_(MiniGameScreen& owner, const MiniGameBasicScreenData& data);
  ~Impl_();

  bool won() const { return game->is_finished(); }
  void post(int id) {
    logic::GameAction action(id);
    if (client.attached()) client.send(action);
  }
  math::Point2<int> cursor_position() const {
    const math::Point2<int> at = system.cursor_position();
    const math::Point2<int> origin = screen.control().absolute_position();
    return {at.x - origin.x, at.y - origin.y};
  }
  void push_modal(const std::shared_ptr<BasicScreen>& over) {
    if (SessionControllerBase* controller = system.session_controller().get())
      controller->push_modal_screen(over);
    else
      system.push_modal(*over);
    pushed_over = over;
  }
  void open_pause_screen();
  void open_shuffle_question();
  void on_developer_key(int code);
  void complete();
  void on_continue();
  void close();
  void apply_cursor_request();
  void set_up_progress_bar();
  void step_progress_bar(float dt);
  void place_progress_bar();

  MiniGameScreen& screen;
  ScreenSystem& system;
  core::Session* session = nullptr;
  logic::GamePacketClient client;
  std::shared_ptr<Gleam::Image> background;
  std::shared_ptr<Gleam::Image> progress_image;
  std::shared_ptr<Gleam::Image> progress_patch;
  std::shared_ptr<Gleam::Image> frame;
  gleam::ImageSpot progress_spot;
  float progress_shown = 0;
  lib::AcceleratedMove progress_motion;
  int progress_x = 0;
  int progress_y = 0;
  // The match-lines kind's count of what it has done and of what it needs.
  const gleam::MiniGameProgress* progress = nullptr;
  std::string complete_key;
  std::optional<CommonResources> common_resources;
  std::shared_ptr<gleam::ImageTextPushButton> close_button;
  std::unique_ptr<gleam::ImageTextPushButton> test_button;
  std::unique_ptr<gleam::ImageCheckButton> test_check_button;
  std::unique_ptr<gleam::MiniGameBase> game;
  // The radio's six buttons; null for the other kinds.
  std::unique_ptr<radio::RadioControls> radio_controls;
  // The developer's: the pick lock's plane buttons, and the walk editor's box and button once F4
  // has asked for them.
  std::unique_ptr<PickLockPlaneControls> plane_controls;
  std::unique_ptr<WalkEditorControls> walk_editor_controls;
  int type = 0;
  std::string key;
  std::function<void()> on_complete;
  std::function<void()> on_close;
  std::function<void()> on_removed;
  std::unique_ptr<InputControl> input_control;
  int last_cursor_request = -1;
  std::unique_ptr<TutorSession> tutor_session;
  std::unique_ptr<Tutor> tutor;
  // Kept alive also without a session controller, which keeps the screens it pushes.
  std::shared_ptr<BasicScreen> pushed_over;
  bool complete_shown = false;
  // Whether the player has pressed a button yet; a game won before it is refused.
  bool moved = false;
  bool refused = false;
  int complete_sound = gleam::no_sound_id;
  bool keep_running_without_focus = false;
};

MiniGameScreen::Impl_::Impl_(MiniGameScreen& owner, const MiniGameBasicScreenData& data)
    : screen(owner), system(*data.screen_system), type(data.mini_game_type), key(data.key) {
  SessionControllerBase* controller = system.session_controller().get();
  session = controller != nullptr ? controller->session() : nullptr;
  if (session != nullptr) client.set_sender(&session->game_packet_sender());
  gleam::Control& root = screen.control();
  const std::string& skin_path = screen.skin_path();
  test_button = std::make_unique<gleam::ImageTextPushButton>(root, skin_path + "/test_button");
  test_check_button = std::make_unique<gleam::ImageCheckButton>(root, skin_path + "/test_check_button");
  input_control = std::make_unique<InputControl>(root, *this);
  if (controller != nullptr) {
    tutor_session = std::make_unique<ScreenTutorSession>(*controller);
    tutor = std::make_unique<Tutor>(*tutor_session, static_cast<TutorMiniGameHost&>(screen));
  }
  gleam::SkinAccess& skin = gleam::skin_access();
  common_resources.emplace();
  close_button = std::make_shared<gleam::ImageTextPushButton>(root, std::string(kCommonSkin) + "/close");
  close_button->set_on_click([this] { close(); });

  const std::string background_name = skin.string(skin_path, "background", "");
  if (!background_name.empty()) background = skin.get_image_ptr(background_name, false);
  progress_image = skin.get_image_ptr("data\\Gui\\MiniGames\\progress", false);
  progress_patch = skin.get_image_ptr("data\\Gui\\MiniGames\\progress_patch", false);
  frame = skin.get_image_ptr("data//gui//backgrounds//dyn_obj_frame", false);

  test_button->set_on_click([this] { check_mini_game(*game); });
  test_check_button->set_on_click([this] {
    switch_mini_game_test(*game, test_check_button->is_checked());
    if (type == mini_game_pipe_move && !won()) post(47);
  });

  // Built by type, with the callbacks of the type's row; the settings are made before create.
  MiniGameMaking making;
  making.type = type;
  making.key = key;
  making.skin_path = skin_path;
  making.reader = &mini_games_xml();
  making.position = [this] { return cursor_position(); };
  making.events = mini_game_events(type, [this](int id) { post(id); });
  making.screen = &screen;
  MadeMiniGame made = make_mini_game_kind(making);
  if (mini_game_takes_base_callbacks(type))
    made.settings->set_callbacks(making.position, [this] { post(21); }, [this] { post(22); });
  game = std::move(made.game);
  game->create(made.settings, mini_game_has_precomputed_data(type) ? data.precompute_data
                                                                   : std::shared_ptr<gleam::MiniGamePrecomputeDataBase>());
  game->require_playable();
  // A kind whose finished test cannot answer (the painter has no game) is refused here, before a
  // frame of it, the campaign's clock or a game action could run; so is one that its settings
  // make won before any move.
  if (game->is_finished()) throw MiniGameSettingsError("The mini-game is won before any move", key, "");
  mini_game_created(making, *game);
  game->set_input(&system.input());
  if (auto* radio_game = dynamic_cast<radio::Radio*>(game.get()))
    radio_controls = std::make_unique<radio::RadioControls>(root, *radio_game, skin_path);
  if (auto* lock = dynamic_cast<pick_lock::PickLock*>(game.get()))
    plane_controls = std::make_unique<PickLockPlaneControls>(root, *lock, skin_path);
  if (type == mini_game_match_lines) set_up_progress_bar();
  // A language without the kind's own words still shows the shared ones, never a raw key.
  complete_key = mini_game_complete_key(type);
  if (!skin.text_exist(complete_key + "/@title")) complete_key = mini_game_complete_shared_key(type);
  keep_running_without_focus = gleam::app_config().get<bool>("debug/@disable_pause_if_lost_focus", false);
}

MiniGameScreen::Impl_::~Impl_() {
  // The tutor watching the game and the game go before the controls and the pictures.
  tutor.reset();
  radio_controls.reset();
  walk_editor_controls.reset();
  plane_controls.reset();
  game.reset();
}

void MiniGameScreen::Impl_::InputControl::process_event(gleam::ProcessResult& /*result*/,
                                                        const gleam::events::Event& event) {
  Impl_& o = m_owner;
  // A press on the game or on a control of this screen (the radio's buttons, the test switch) is
  // the player's first move; one that a screen above took (a lesson's button) is not.
  if (dynamic_cast<const gleam::SelectPressEvent*>(&event) != nullptr ||
      dynamic_cast<const gleam::ContextPressEvent*>(&event) != nullptr) {
    const gleam::Control* root = &o.screen.control();
    const gleam::Control* taker = event.processed();
    while (taker != nullptr && taker != root) taker = taker->parent();
    if (event.processed() == nullptr || taker == root) o.moved = true;
  }
  if (event.processed() != nullptr) return;
  if (const auto* pressed = dynamic_cast<const gleam::KeyPressEvent*>(&event)) {
    if (pressed->key() == kSpace && !o.won() && !o.game->paused()) o.open_pause_screen();
    o.on_developer_key(pressed->key());
    return;
  }
  if (dynamic_cast<const gleam::SelectPressEvent*>(&event) != nullptr) {
    if (!o.won()) o.game->select_press();
  } else if (dynamic_cast<const gleam::SelectReleaseEvent*>(&event) != nullptr) {
    if (!o.won()) o.game->select_release();
  } else if (dynamic_cast<const gleam::ContextPressEvent*>(&event) != nullptr) {
    if (!o.won()) o.game->context_press();
  } else if (dynamic_cast<const gleam::ContextReleaseEvent*>(&event) != nullptr) {
    if (!o.won()) o.game->context_release();
  }
}

void MiniGameScreen::Impl_::open_pause_screen() {
  game->pause();
  std::shared_ptr<GamePauseScreen> pause = GamePauseScreen::create(system);
  pause->set_notify([this] { game->resume(); });
  push_modal(pause);
}

void MiniGameScreen::Impl_::on_developer_key(int code) {
  // Without cheating no key does anything, the profiler's report included: a player never writes
  // files by a stray key. While a text box has the keyboard, letters are typing.
  if (!developer_keys_on() || gleam::text_entry_focused()) return;
  auto* gears = dynamic_cast<gears::Gears*>(game.get());
  auto* walk_game = dynamic_cast<walk::Walk*>(game.get());
  switch (code) {
    case kKeyC:
      if (!complete_shown) complete();
      break;
    case kKeyE:
      if (gears != nullptr) gears->set_mode(1);
      if (walk_game != nullptr) walk_game->toggle_editor_mode();
      break;
    case kKeyG:
      if (gears != nullptr) gears->toggle_teeth();
      break;
    case kMiniGameKeyP:
      if (!gleam::write_profile_report(1.0f)) report_data_fault("The profiler's report was not written");
      ProfileBlock::clean_results();
      if (gears != nullptr) gears->set_mode(0);
      break;
    case kKeyS:
      if (gears != nullptr && !gears->write_points(kGearsPointsFile))
        report_data_fault(std::string("The gears' points were not written to ") + kGearsPointsFile);
      if (walk_game != nullptr) {
        walk_game->save_walls();
        walk_game->save_enemies_and_hero();
      }
      break;
    case kKeyF4:
      if (walk_game == nullptr) break;
      if (!walk_editor_controls) walk_editor_controls = std::make_unique<WalkEditorControls>(screen.control(), *walk_game);
      walk_game->set_mode(walk_game->mode() == walk::Walk::play ? walk::Walk::edit : walk::Walk::play);
      break;
    default:
      break;
  }
}

void MiniGameScreen::Impl_::open_shuffle_question() {
  game->pause();
  std::shared_ptr<MatchLinesNeedShuffleScreen> question = MatchLinesNeedShuffleScreen::create(system);
  question->set_notify([this] {
    if (auto* board = dynamic_cast<gleam::MiniGameProgress*>(game.get())) board->shuffle_until_moves();
    game->resume();
  });
  push_modal(question);
}

void MiniGameScreen::Impl_::complete() {
  complete_shown = true;
  post(16);
  // The game's own cursor (a gear held a moment ago) means nothing over the complete screen.
  last_cursor_request = gleam::mini_game_cursor_none;
  system.cursor_manager().set_cursor(CursorManager::to_framework_cursor(gleam::mini_game_cursor_none));
  auto complete_screen = std::make_shared<MiniGameCompleteScreen>(system, [this] { on_continue(); });
  complete_screen->set_title_and_text(complete_key);
  push_modal(complete_screen);
  complete_sound = gleam::play_sound(kCompleteSound, false, true);
}

void MiniGameScreen::Impl_::on_continue() {
  // Both go, the complete screen and this one; the callback runs with the pops queued.
  system.pop();
  system.pop();
  if (on_complete) on_complete();
}

void MiniGameScreen::Impl_::close() {
  if (on_close) on_close();
  system.pop();
}

void MiniGameScreen::Impl_::apply_cursor_request() {
  const int request = game->cursor_request();
  if (request == last_cursor_request) return;
  last_cursor_request = request;
  const int cursor = type == mini_game_puzzle && request == gleam::mini_game_cursor_attach
                         ? kAttachCursor
                         : CursorManager::to_framework_cursor(request);
  system.cursor_manager().set_cursor(cursor);
}

void MiniGameScreen::Impl_::set_up_progress_bar() {
  progress = dynamic_cast<const gleam::MiniGameProgress*>(game.get());
  if (progress == nullptr) return;
  // A game that needs nothing would divide by zero each frame: its settings cannot be played.
  if (progress->consume_for_complete() == 0)
    throw MiniGameSettingsError("A mini-game must need a count above 0", key + "/@num_consume_for_complete", "0");
  const std::string path = screen.skin_path() + "/progress";
  const math::Point2<int> at = gleam::common_skin_access().position(path);
  progress_x = at.x;
  progress_y = at.y;
  progress_spot.set_image(progress_image.get());
  if (progress_image) progress_spot.set_dimensions({progress_image->width, progress_image->height});
  gleam::SkinAccess& skin = gleam::skin_access();
  // The bar runs from 0 to 1: a speed or an acceleration of 0 or less would never fill it, and the
  // game completes only once it is full. The skin's value outside is reported and clamped; at
  // the low ends the bar fills within five seconds.
  constexpr Range<float> bar_speed{0.25f, 100.0f};
  constexpr Range<float> bar_accel{0.5f, 1000.0f};
  progress_motion.start(0, skin.float_value_in(path, "speed_max", 0.8f, bar_speed),
                        skin.float_value_in(path, "accel", 2.0f, bar_accel),
                        skin.float_value_in(path, "back_accel_path", 0.15f, bounds::unit));
  // The bar is drawn empty from the start (the lesson asks the player to fill it), so it waits
  // in its track's row, left of the track under the patch, rather than above it.
  place_progress_bar();
}

void MiniGameScreen::Impl_::place_progress_bar() {
  const float width = static_cast<float>(progress_spot.dimensions().width);
  progress_spot.set_position({progress_x - static_cast<int>((1 - progress_shown) * width), progress_y});
}

void MiniGameScreen::Impl_::step_progress_bar(float dt) {
  if (progress == nullptr) return;
  const float target = gleam::mini_game_progress_target(progress->consumed_count(), progress->consume_for_complete());
  progress_shown = progress_motion.step(dt, progress_shown, target);
  place_progress_bar();
}

MiniGameScreen::MiniGameScreen(const MiniGameBasicScreenData& data) : BasicScreen(*data.screen_system, data.skin_path) {
  m = std::make_unique<Impl_>(*this, data);
  set_playlist_random(true);
}

MiniGameScreen::~MiniGameScreen() = default;

void MiniGameScreen::on_calculate() {
  ProfileBlock profile("MiniGameScreen::on_calculate()");
  BasicScreen::on_calculate();
  gleam::MiniGameBase& game = *m->game;
  const bool top = m->system.top_screen() == this;
  if (!m->won()) {
    if (m->system.has_focus() || m->keep_running_without_focus) {
      if (!top && !game.paused()) game.pause();
      if (top && game.paused()) game.resume();
    } else if (!game.paused()) {
      m->open_pause_screen();
    }
  }
  const float dt = m->system.step_seconds();
  game.update(dt);
  if (m->refused) return;
  if (!m->moved && m->won()) {
    // A board that plays itself to the end was no game: the action stays open for the player.
    m->refused = true;
    report_data_fault("The mini-game \"" + m->key + "\" reports itself won before any move: it is closed unplayed");
    m->close();
    return;
  }
  if (m->session != nullptr) {
    if (core::CampaignProgressBase* progress = m->session->progress()) progress->add_play_time(dt);
  }
  const bool bar_full = m->progress == nullptr || m->progress_shown == 1.0f;
  if (m->won() && !m->complete_shown && top && bar_full &&
      !gleam::app_config().get<bool>("debug/@disable_auto_mission_complete", false)) {
    m->complete();
  }
  if (m->progress != nullptr && !game.paused() && top && m->progress->no_moves_left()) m->open_shuffle_question();
  m->step_progress_bar(dt);
  if (!m->won()) m->apply_cursor_request();
  if (m->tutor && !m->won() && !game.paused()) m->tutor->update();
  if (m->radio_controls) m->radio_controls->update();
  if (m->plane_controls) m->plane_controls->update(dt);
  if (m->walk_editor_controls) m->walk_editor_controls->update();
}

void MiniGameScreen::on_deactivated() {
  BasicScreen::on_deactivated();
  // A game never keeps a button held across a covering screen.
  if (m->game->select_down()) m->game->select_release();
  if (m->game->context_down()) m->game->context_release();
}

void MiniGameScreen::on_popped() {
  BasicScreen::on_popped();
  if (m->on_removed) m->on_removed();
}

void MiniGameScreen::on_draw(Gleam::Graphics& g) {
  ProfileBlock profile("MiniGameScreen::on_screen_control_draw()");
  if (m->background) g.DrawImage(m->background.get(), 0, 0);
  m->game->draw(g);
  if (m->progress != nullptr) {
    m->progress_spot.draw(g);
    if (m->progress_patch) g.DrawImage(m->progress_patch.get(), 0, 0);
  }
  if (m->radio_controls) m->radio_controls->draw(g);
  if (auto* frame = dynamic_cast<Gleam::MemoryImage*>(m->frame.get())) {
    const math::Dimensions2 size = control().dimensions();
    draw_image_corners(g, *frame, {0, 0, static_cast<int>(size.width), static_cast<int>(size.height)});
  }
}

gleam::MiniGameBase* MiniGameScreen::mini_game() const { return m->game.get(); }
int MiniGameScreen::mini_game_type() const { return m->type; }
std::optional<bool> MiniGameScreen::radio_transmitting() const {
  const auto* radio_game = dynamic_cast<const radio::Radio*>(m->game.get());
  if (radio_game == nullptr) return std::nullopt;
  return radio_game->state() == radio::Radio::state_transmitting;
}
radio::RadioControls* MiniGameScreen::radio_controls() const { return m->radio_controls.get(); }
PickLockPlaneControls* MiniGameScreen::plane_controls() const { return m->plane_controls.get(); }
WalkEditorControls* MiniGameScreen::walk_editor_controls() const { return m->walk_editor_controls.get(); }
const std::string& MiniGameScreen::key() const { return m->key; }
void MiniGameScreen::set_on_complete(std::function<void()> callback) { m->on_complete = std::move(callback); }
void MiniGameScreen::set_on_close(std::function<void()> callback) { m->on_close = std::move(callback); }
void MiniGameScreen::set_on_removed(std::function<void()> callback) { m->on_removed = std::move(callback); }
gleam::ImageTextPushButton& MiniGameScreen::close_button() const { return *m->close_button; }
gleam::ImageTextPushButton& MiniGameScreen::test_button() const { return *m->test_button; }
gleam::ImageCheckButton& MiniGameScreen::test_check_button() const { return *m->test_check_button; }
float MiniGameScreen::progress_shown() const { return m->progress_shown; }
int MiniGameScreen::last_cursor_request() const { return m->last_cursor_request; }
int MiniGameScreen::complete_sound() const { return m->complete_sound; }
Tutor* MiniGameScreen::tutor() const { return m->tutor.get(); }
void MiniGameScreen::post(int action_id) { m->post(action_id); }

std::shared_ptr<MiniGameScreen> make_mini_game_screen(const std::shared_ptr<ScreenDataBasic>& data) {
  const auto* mini_game = dynamic_cast<const MiniGameBasicScreenData*>(data.get());
  if (mini_game == nullptr) {
    expect_failed("data");
    return nullptr;
  }
  try {
    return std::make_shared<MiniGameScreen>(*mini_game);
  } catch (const MiniGameSettingsError& e) {
    report_data_fault("The mini-game \"" + mini_game->key + "\" cannot run: " + e.report());
  } catch (const std::exception& e) {
    report_data_fault("The mini-game \"" + mini_game->key + "\" of type " + std::to_string(mini_game->mini_game_type) +
                      " cannot run: " + e.what());
  }
  return nullptr;
}

}  // namespace varok::game::gui
