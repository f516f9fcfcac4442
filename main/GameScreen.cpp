#include "main/GameScreen.h"

#include <limits>
#include <optional>

#include "Core/CampaignPlayer.h"
#include "Core/ImagesCache.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/editor/PlayFieldEditorTools.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "Gui/screens/TipBuyScreen.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelMarking.h"
#include "logic/Report.h"
#include "platform/MessageBox.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/EmptyScreen.h"
#include "main/LevelLoadingScreen.h"
#include "main/LevelScreens.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"

namespace varok::game::gui {

namespace {

constexpr const char* kGameKey = "menu/game";

}  // namespace

struct GameScreen::Impl {
  GameScreen* screen;
  ScreenSystem& system;
  core::Session* session;
  // Outlives the play field, whose tutor reaches the screens through it.
  std::unique_ptr<ScreenTutorSession> tutor_session;
  std::unique_ptr<GameDesktop> desktop;
  bool started = false;
  bool cursor_hidden = true;
  std::function<void()> on_failed;
  // The complete screen of a level that ended while another screen lay over it (a confirmation
  // opened during the completion): it opens once that screen has gone. Over that screen it would
  // stay after the level's leaving, which pops the top screen, and the level, with nothing left to
  // find and its campaign moved on, would come back on top and stick there.
  std::optional<GameDesktop::LevelResult> complete_waiting;

  Impl(GameScreen* owner, const GameScreenData& data) : screen(owner), system(*data.screen_system), session(gui::session()) {
    GameDesktop::Setup setup;
    setup.level_info = data.level_info;
    setup.bus = session ? &session->game_packet_sender() : nullptr;
    setup.reader = session ? &session->objs_data_reader() : nullptr;
    setup.player = session ? session->campaign_player() : nullptr;
    setup.cursors = &system.cursor_manager();
    setup.step_seconds = system.step_seconds();
    setup.cursor_pos = [this] { return system.input().position(); };
    if (SessionControllerBase* controller = system.session_controller().get()) {
      tutor_session = std::make_unique<ScreenTutorSession>(*controller);
      setup.make_tutor = play_field_tutor_maker(*tutor_session);
    }
    if (session && session->campaign_player()) {
      setup.results = &session->results_manager();
      setup.profiles = &session->profiles();
      setup.player_name = session->profile()->name();
      setup.player_folder = session->player_folder();
    }
    if (session) setup.fouls = &session->fouls_params();
    setup.presentations_images_cache = data.objects_resources;
    desktop = std::make_unique<GameDesktop>(owner->control(), std::move(setup));
    // Every play field of the program has the developer's tools; the editor's level list offers
    // the session's campaign.
    install_editor_tools(*desktop, [] { return gui::campaign(); });
    desktop->set_position({0, 0});
    desktop->set_dimensions(owner->control().dimensions());
    desktop->set_on_break([this] { screen->open_break_screen(); });
    desktop->set_on_pause([this] { screen->open_pause_screen(); });
    desktop->set_on_mission_failed([this] { screen->on_mission_failed(); });
    desktop->set_level_screens(level_screens(system));
    desktop->set_on_confirm_take([this] {
      if (controller()) controller()->push_modal_screen(ConfirmTakeObjScreen::create(system, 0));
    });
    desktop->set_on_loading([this](std::vector<std::shared_ptr<BasicGameRenderer>> renderers,
                                   std::function<void()> begin_play) {
      SessionControllerBase* c = controller();
      if (!c) {
        LevelLoadingWorker worker(std::move(renderers), std::move(begin_play));
        worker.start();
        worker.finish();
        return;
      }
      auto loading = std::make_shared<LevelLoadingScreen>(system, std::move(renderers), desktop->game_packet_sender());
      loading->set_on_close(std::move(begin_play));
      c->push_modal_screen(loading);
    });
    desktop->set_on_tip_buy([this] {
      core::CampaignPlayer* player = session ? session->campaign_player().get() : nullptr;
      if (controller()) controller()->push_modal_screen(std::make_shared<TipBuyScreen>(system, desktop->game(), player));
    });
    if (Interface* hud = desktop->interface_()) {
      // Leaving goes back to where the level was chosen until the flow installs its own way.
      hud->set_on_leave([this] { leave(); });
      hud->set_screen_hooks(
          [this] { return system.commands_empty() && desktop->belongs_to_active_screen(); },
          [this] { confirm_restart(); });
    }
    desktop->set_on_leave([this] {
      if (SessionControllerBase* c = controller()) c->pop_screen();
    });
    desktop->set_on_leave_through_scaling([this](std::function<void()> finished) {
      SessionControllerBase* c = controller();
      if (!c) {
        if (finished) finished();
        return;
      }
      std::shared_ptr<ScalingGameScreen> scaling = make_scaling_game_screen(system, *this->desktop, std::move(finished));
      c->pop_screen();
      c->push_screen(std::move(scaling));
    });
    desktop->set_on_show_complete_screen([this](const GameDesktop::LevelResult& result) { show_complete(result); });
  }

  void show_complete(const GameDesktop::LevelResult& result) {
    SessionControllerBase* c = controller();
    if (!c || !LevelCompleteScreen::enable_flag()) return desktop->leave_completed_level();
    if (system.top_screen() != screen) {
      complete_waiting = result;
      return;
    }
    complete_waiting.reset();
    auto complete = std::make_shared<LevelCompleteScreen>(system, desktop->level_info().level_action_id.level_id, [this] {
      if (SessionControllerBase* top = controller()) top->pop_screen();
      desktop->leave_completed_level();
    });
    complete->set_restart_target(desktop.get());
    std::vector<LevelCompleteScreen::Bonus> rows;
    for (const GameDesktop::BonusRow& row : result.bonus_rows) rows.push_back({row.text, row.value});
    complete->set_bonuses(rows);
    complete->set_level_score(result.previous_score);
    complete->set_result(result.score, result.rank);
    c->push_modal_screen(complete);
  }

  void leave() {
    desktop->reset_game();
    if (SessionControllerBase* c = controller()) c->pop_screen();
  }

  void confirm_restart() {
    SessionControllerBase* c = controller();
    if (!c) return;
    c->push_modal_screen(ConfirmLevelRestartScreen::create(system, [this] {
      // The level begins anew: the end it had reached is not shown any more.
      complete_waiting.reset();
      desktop->restart_level();
    }));
  }

  SessionControllerBase* controller() const { return system.session_controller().get(); }
};

GameScreen::GameScreen(const GameScreenData& data) : BasicScreen(*data.screen_system, kGameKey) {
  // Without a skin entry the play field covers the screen.
  if (control().dimensions().width == 0) {
    control().set_position({0, 0});
    control().set_dimensions({1024, 768});
  }
  m = std::make_unique<Impl>(this, data);
}

GameScreen::~GameScreen() {
  if (m->session) {
    logic::GameAction gone(logic::game_action_play_screen_gone, nullptr);
    m->session->game_packet_sender().send(gone);
  }
  m->on_failed = nullptr;
}

GameDesktop& GameScreen::desktop() { return *m->desktop; }
bool GameScreen::started() const { return m->started; }
void GameScreen::set_on_level_complete(std::function<void()> callback) { m->desktop->set_on_level_complete(std::move(callback)); }
void GameScreen::set_on_level_finished(std::function<void()> callback) { m->desktop->set_on_level_finished(std::move(callback)); }
void GameScreen::set_on_hud_leave(std::function<void()> callback) {
  if (Interface* hud = m->desktop->interface_()) hud->set_on_leave(std::move(callback));
}
void GameScreen::set_on_failed(std::function<void()> callback) { m->on_failed = std::move(callback); }

void GameScreen::on_activated() {
  BasicScreen::on_activated();
  if (m->desktop->cursor_hidden_until() != std::numeric_limits<float>::infinity()) {
    m->system.cursor_manager().hide_system_cursor();
  }
}

void GameScreen::on_deactivated() {
  BasicScreen::on_deactivated();
  m->desktop->give_back_cursor();
}

void GameScreen::on_calculate() {
  BasicScreen::on_calculate();
  GameDesktop& desktop = *m->desktop;
  // The level's own music takes over once it plays.
  if (m->started && desktop.is_enabled()) {
    const std::string& level_playlist = desktop.game().marking().playlist();
    if (!level_playlist.empty() && level_playlist != playlist()) set_playlist(level_playlist);
  }
  if (!m->started) {
    m->started = true;
    // A level whose files do not read is not played: the developer or player is told which file
    // it was, and the screen goes back to where it came from.
    try {
      desktop.start_level();
      desktop.refuse_unplayable_level();
    } catch (const std::exception& error) {
      logic::report("The level " + desktop.level_info().level_dir + " cannot be started: " + error.what());
      logic::ask("The level cannot be started:\n" + std::string(error.what()), "Error",
                 platform::kMbOk | platform::kMbIconError);
      m->leave();
    }
    return;
  }
  if (m->complete_waiting && m->system.top_screen() == this && m->system.commands_empty()) {
    const GameDesktop::LevelResult result = *m->complete_waiting;
    m->show_complete(result);
  }
  const bool hidden = !m->system.app_lost_focus();
  if (hidden != m->cursor_hidden) {
    m->cursor_hidden = hidden;
    const gleam::Config& config = gleam::app_config();
    if (!hidden && m->system.top_screen() == this && !config.get<bool>("debug/@check_level_complete_ability", false) &&
        !config.get<bool>("debug/@disable_pause_if_lost_focus", false)) {
      open_pause_screen();
    }
  }
  desktop.update();
}

// The play field's ground: what no picture of the level covers stays black rather than showing
// the screen beneath.
void GameScreen::on_draw(Gleam::Graphics& g) {
  g.SetColor(Gleam::Color(0, 0, 0));
  const math::Dimensions2 size = control().dimensions();
  g.FillRect(0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
}

void GameScreen::open_pause_screen() {
  GameDesktop& desktop = *m->desktop;
  if (desktop.is_paused() || !m->controller()) return;
  desktop.pause();
  std::shared_ptr<GamePauseScreen> pause = GamePauseScreen::create(m->system);
  pause->set_notify([this] { m->desktop->resume(); });
  m->controller()->push_modal_screen(pause);
}

void GameScreen::open_break_screen() {
  if (dynamic_cast<GameBreakScreen*>(m->system.top_screen()) != nullptr || !m->controller()) return;
  m->desktop->pause();
  std::shared_ptr<GameBreakScreen> menu = GameBreakScreen::create(m->system);
  menu->set_notify([this](int32_t id) { on_break_button(id); });
  m->controller()->push_modal_screen(menu);
}

void GameScreen::on_break_button(int id) {
  SessionControllerBase* controller = m->controller();
  if (!controller) return;
  controller->pop_screen();
  GameDesktop& desktop = *m->desktop;
  switch (id) {
    case GameBreakScreen::kExit:
      if (desktop.can_save_level()) desktop.save_if_running();
      desktop.reset_game();
      // The game screen and the map beneath it leave: the break menu's exit leads to the main
      // menu, from a level as from the map.
      controller->pop_screen();
      controller->pop_screen();
      break;
    case GameBreakScreen::kContinue:
      desktop.resume();
      break;
    case GameBreakScreen::kOptions:
      push_options_screen(*controller, m->system, [this](int32_t button) { on_options_closed(button); });
      break;
    default:
      break;
  }
}

void GameScreen::on_options_closed(int /*id*/) {
  if (SessionControllerBase* controller = m->controller()) controller->pop_screen();
  m->desktop->resume();
}

void GameScreen::on_mission_failed() {
  m->desktop->pause();
  if (SessionControllerBase* controller = m->controller()) {
    std::shared_ptr<MissionFailedScreen> failed = MissionFailedScreen::create(m->system);
    failed->set_notify(std::function<void(int32_t)>([this](int32_t id) { on_failed_button(id); }));
    controller->push_modal_screen(failed);
  }
  // The flow installs it before the push; a screen made another way may have none.
  if (m->on_failed) m->on_failed();
  gleam::play_sound("data//sound//game//game_level_failed", false, false);
}

void GameScreen::on_failed_button(int id) {
  SessionControllerBase* controller = m->controller();
  if (!controller) return;
  controller->pop_screen();
  m->desktop->reset_game();
  // The level leaves for the map, where the campaign flow opens it again: the player's files are
  // back as at its start since the failure.
  if (id == MissionFailedScreen::restart) controller->pop_screen();
}

std::shared_ptr<GameScreen> make_game_screen(const ScreenDataBasic& data) {
  const auto* game_data = dynamic_cast<const GameScreenData*>(&data);
  if (game_data == nullptr) {
    expect_failed("game_data");
    return nullptr;
  }
  if (!game_data->level_info) {
    expect_failed("data.level_info");
    return nullptr;
  }
  return std::make_shared<GameScreen>(*game_data);
}

GameScreenData demo_level_data(ScreenSystem& system, const std::string& level_name) {
  const std::string dir = gleam::app_config().get<std::string>("levels/@dir", "data/logic/levels");
  return GameScreenData(system, std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup(level_name), 0),
                                                                     level_name, dir + "/" + level_name + "/" + level_name}));
}

}  // namespace varok::game::gui
