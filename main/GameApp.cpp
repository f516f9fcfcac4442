#include "main/GameApp.h"

#include <algorithm>
#include <exception>

#include "Core/MiniGamesXml.h"
#include "Core/ObjsDataReader.h"
#include "Core/Session.h"
#include "Gui/screens/CampaignBackgrounds.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/screens/LoadingScreen.h"
#include "Gui/screens/LogoScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/MenuScreens.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/UserOptions.h"
#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/CampaignScreen.h"
#include "main/GameScreen.h"
#include "main/TrophyScreen.h"
#include "main/StartFiles.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/FStream.h"
#include "src/varok/File.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/DamagedFiles.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game {

namespace {

constexpr const char* kCompanyName = "Vantorel41";

GameApp* g_game_app = nullptr;

LogCategory& game_log() {
  static LogCategory category("Game.GameApp", log_information_bit);
  return category;
}

LogCategory& game_error_log() {
  static LogCategory category("Game.GameApp", log_error_bit);
  return category;
}

// The product name and the publisher come from data/ and name folders below the per-user folder
// (configuration, saves, statistics, cache, crash report): neither may lead out of it.
void refuse_escaping_folder_name(const std::string& name, const char* what, const char* file) {
  bool escapes = !name.empty() && (name.front() == '/' || name.front() == '\\');
  for (size_t begin = 0; !escapes && begin <= name.size();) {
    size_t end = std::min(name.find_first_of("/\\", begin), name.size());
    escapes = name.compare(begin, end - begin, "..") == 0;
    begin = end + 1;
  }
  if (escapes || name.find('\0') != std::string::npos)
    throw_runtime_error(VAROK_PLACE, std::string("The ") + what + " \"" + name + "\" in " + file +
                                         " would lead out of the per-user folder; the program cannot start");
}

std::string join_data_path(const std::string& folder, const std::string& file) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder + file;
  return folder + "/" + file;
}

}  // namespace

GameApp* game_app() { return g_game_app; }

GameApp::GameApp() : m_screens_data_cache(std::make_unique<gui::ScreensDataCache>()) {
  m_timer.start();
  companyName = kCompanyName;
  productName = product_name();
  productVersion = product_version();
  registryKey = companyName + "\\" + productName;
  vsyncUpdateMode = true;
  want3D = true;
  const std::string publisher = publisher_folder();
  refuse_escaping_folder_name(productName, "product name", "data/properties.xml");
  refuse_escaping_folder_name(publisher, "publisher folder", "Data/publisher.xml");
  Gleam::SetAppDataFolder("\\" + companyName + "\\" + productName + "\\" + publisher + "\\");
  gleam::set_path_postfix(companyName + "/" + productName + "/" + publisher);
  set_config_name("config");
  m_profiles.open(Gleam::GetAppDataFolder() + "saves/profiles.dat");
  g_game_app = this;
  gui::set_game_app_access(this);
  // The main menu lives below main/ and reaches the campaign map through the hook.
  gui::menu_screens().campaign = [](gui::ScreenSystem& system, bool resume) -> std::shared_ptr<gui::BasicScreen> {
    return gui::CampaignScreen::create(system, resume);
  };
  gui::install_trophy_room();
}

GameApp::~GameApp() {
  // Statistics that cannot be written must not end the program from a destructor: the old file
  // stays and the log says why.
  try {
    save_stats();
  } catch (const std::exception& e) {
    (game_error_log().begin_line() << "The statistics were not saved: " << e.what()).end();
  }
  // A campaign map's background job still loading reads the skin that goes below.
  gui::join_backgrounds_jobs();
  std::unique_ptr<gui::ScreenSystem> screens = std::move(m_screen_system);
  screens.reset();
  m_screens_data_cache->cancel_all();
  m_screens_data_cache->loader().join_all();
  gleam::destroy_skin();
  // The common skin's images belong to this application: they cannot outlive it.
  gleam::destroy_common_skin();
  m_screens_data_cache.reset();
  // With its loader gone nobody reads the mini-games document: a next run in this process (the
  // tests) reads its own.
  gui::forget_mini_games_xml();
  if (g_game_app == this) g_game_app = nullptr;
  if (gui::find_game_app_access() == this) gui::set_game_app_access(nullptr);
}

void GameApp::Init() {
  width = 1024;
  height = 768;
  gleam::App::Init();
  if (!VAROK_EXPECT(m_screen_system)) return;
  gui::UserOptions options(*m_screen_system);
  SwitchScreenMode(!options.full_screen_flag(), options.acceleration_3d_flag(), false);

  const std::string data_path = gleam::config_keys::data_path.value();
  const std::string language = language_id();
  load_properties(data_path, language);

  gleam::set_skin_file_path(join_data_path(data_path, "skin_" + language + ".xml"));
  gleam::set_data_folder(data_path);
  gui::set_data_path_prefix(data_path);
  gleam::set_language(language);
  gleam::set_texts_file_path(join_data_path(data_path, language + ".xml"));
  gleam::set_resources_file_path(join_data_path(data_path, "resources.xml"));
  gleam::set_screen_size(gleam::config_keys::screen_lx.value(), gleam::config_keys::screen_ly.value());
  gleam::create_skin(resource_manager());
  check_skin_files();
  gleam::skin().load_resources("Init");
  gleam::set_common_skin_file_path(join_data_path(data_path, "common_skin.xml"));
  gleam::create_common_skin(resource_manager());
  if (!gleam::common_skin().file_error().empty())
    report_data_fault(gleam::common_skin().file_error() + "; the logos and the title picture may be missing");

  if (core::Session* session = current_session()) {
    logic::GameAction skins_loaded(logic::game_action_skins_loaded);
    session->game_packet_sender().send(skins_loaded);
    session->objs_data_reader().reread(true);
    ++session->stats_record().count;
  }

  m_screen_system->set_cursor(0);
  EnableCustomCursors(false);

  gleam::set_sfx_volume_percent(options.sound_volume());
  gleam::set_music_volume_percent(options.music_volume());

  m_music_player.set_own_random(IsDemoPlaying() || IsDemoRecording());
  m_music_player.set_fade_in_speed(gleam::config_keys::music_fadein_speed.value());
  m_music_player.set_fade_out_speed(gleam::config_keys::music_fadeout_speed.value());
  const std::string playlist = gleam::config_keys::data_music_playlist.value();
  bool loaded = false;
  if (playlist != m_music_player.playlist_file()) {
    m_music_player.stop();
    loaded = m_music_player.load_playlist(playlist);
  }
  if (m_music_player.order() == 1) m_music_player.set_order(0);
  if (loaded) m_music_player.play();

  windowTitle = gleam::skin().text("menu/window_name");
}

void GameApp::check_skin_files() {
  const gleam::Skin& skin = gleam::skin();
  // The language skin places and sizes every screen: without all of it the screens cannot be
  // shown (they stay empty over the last frame), which is worse than a clear end.
  if (!skin.file_error().empty())
    throw_runtime_error(SourcePlace{"main/GameApp", __LINE__, "varok::game::GameApp::Init"},
                        skin.file_error() + "; the game's screens cannot be shown without it");
  if (!skin.texts_error().empty())
    report_data_fault(skin.texts_error() + "; the missing texts show their keys");
  if (!skin.resources_error().empty())
    report_data_fault(skin.resources_error() + "; the resources it declares are missing");
}

void GameApp::load_properties(const std::string& data_path, const std::string& language) {
  const std::string lang_file = join_data_path(data_path, "properties_" + language + ".xml");
  const std::string common_file = join_data_path(data_path, "properties.xml");
  set_lang_properties_file(lang_file);
  set_common_properties_file(common_file);
  if (gleam::GleamPropertyManager* lang = gleam::lang_property_manager()) lang->load_file(lang_file);
  if (gleam::GleamPropertyManager* common = gleam::common_property_manager()) common->load_file(common_file);
}

void GameApp::OnGotFocus() {
  gleam::App::OnGotFocus();
  if (m_screen_system) m_screen_system->clear_focus_lost();
}

void GameApp::OnLostFocus() {
  gleam::App::OnLostFocus();
  if (m_screen_system) m_screen_system->set_focus_lost();
}

void GameApp::PresentFrame(const Gleam::Rect* updateRect) {
  if (m_screen_system) {
    if (Gleam::DDInterface* display = GetDisplayDevice()) {
      // The manager draws nothing while its pointer is hidden (the logos, the loading, a
      // penalty). The display count is no guide: the screen system lowers it for the game's own
      // pointer whenever the pointer is over the window.
      if (Gleam::DDImage* screen = display->GetScreenImage(); screen != nullptr) {
        Gleam::Graphics g(screen);
        m_screen_system->cursor_manager().draw(g);
      }
    }
  }
  gleam::App::PresentFrame(updateRect);
  // What is presented before the logo screen drew (the window's first paint, a draw before the
  // first update pushed the screen) is black; the start is timed to the logos.
  if (!m_logo_frame_presented && logos_drawn()) {
    m_logo_frame_presented = true;
    if (m_first_logo_frame_hook) m_first_logo_frame_hook();
  }
}

// A frame the logos drew or, where the logos were passed by (a publisher without logos), one the
// loading screen or the main menu is in.
bool GameApp::logos_drawn() const {
  if (!m_screen_system) return false;
  if (gui::logo_screen_drawn()) return true;
  for (std::size_t i = 0; i < m_screen_system->stack_size(); ++i) {
    const auto* screen = m_screen_system->entry(i);
    if (dynamic_cast<const gui::LoadingScreen*>(screen) || dynamic_cast<const gui::MainMenuScreen*>(screen)) return true;
  }
  return false;
}

bool GameApp::UpdateApp() {
  gleam::App::UpdateApp();
  m_music_player.update();
  m_screens_data_cache->loader().pump();
  if (m_update_sleep != 0) platform::sleep_ms(10);
  return true;
}

bool GameApp::want_shutdown() {
  if (m_exit) return true;
  return m_screen_system && m_screen_system->controller_started() && m_screen_system->stack_empty() &&
         m_screen_system->commands_empty();
}

gleam::ScreenSystem* GameApp::create_screen_system() {
  auto made = std::make_unique<gui::ScreenSystem>(*GetWidgetManager(), resource_manager(), m_profiles, *this);
  std::unique_ptr<gui::ScreenSystem> previous = std::move(m_screen_system);
  m_screen_system = std::move(made);
  previous.reset();
  load_stats();
  return m_screen_system.get();
}

bool GameApp::close_request() {
  if (!m_screen_system) return true;
  screens::Screen* top = m_screen_system->top_screen();
  if (dynamic_cast<gui::LoadingScreen*>(top) != nullptr) return true;
  if (dynamic_cast<gui::ConfirmCloseGameScreen*>(top) != nullptr) return false;
  // A second close before the question shows asks nothing more.
  if (std::shared_ptr<gui::ConfirmCloseGameScreen> asking = m_confirm.lock(); asking && !asking->removed()) return false;
  const std::shared_ptr<gui::SessionControllerBase>& controller = m_screen_system->session_controller();
  if (!controller) return true;
  std::shared_ptr<gui::ConfirmCloseGameScreen> confirm = gui::ConfirmCloseGameScreen::create(*m_screen_system);
  confirm->set_notify([this] { do_exit(); });
  // A level does not run on under the question; a cancel lets it go on. The screen is held
  // weakly: it may be gone by the time the question is answered.
  if (auto* game = dynamic_cast<gui::GameScreen*>(top)) {
    for (const std::shared_ptr<gui::BasicScreen>& screen : controller->screens()) {
      if (screen.get() != game) continue;
      game->desktop().pause();
      confirm->set_on_cancel([held = std::weak_ptr<gui::BasicScreen>(screen)] {
        if (auto* paused = dynamic_cast<gui::GameScreen*>(held.lock().get())) paused->desktop().resume();
      });
      break;
    }
  }
  controller->push_modal_screen(confirm);
  m_confirm = confirm;
  return false;
}

void GameApp::do_exit() {
  (game_log().begin_line() << "GameApp::do_exit()").end();
  m_exit = true;
  if (core::Session* session = current_session()) {
    logic::GameAction app_exit(logic::game_action_app_exit);
    session->game_packet_sender().send(app_exit);
  }
  m_screens_data_cache->cancel_all();
  m_screens_data_cache->loader().join_all();
}

void GameApp::apply_settings() {
  if (VAROK_EXPECT(m_screen_system)) {
    m_screen_system->cursor_manager().load();
    m_screen_system->cursor_manager().create_cursors(true);
  }
  if (!m_screen_system) return;
  gui::UserOptions options(*m_screen_system);
  EnableCustomCursors(options.custom_cursors_flag());
  if (core::Session* session = gui::session(); session != nullptr && session->result_entry(1).empty())
    session->fill_default_best_results();
}

void GameApp::stop_music() { m_music_player.stop(); }

void GameApp::play_music_playlist(const std::string& path, bool random) {
  bool loaded = false;
  if (path != m_music_player.playlist_file()) {
    m_music_player.stop();
    loaded = m_music_player.load_playlist(path);
  }
  const int order = random ? 1 : 0;
  if (m_music_player.order() != order) m_music_player.set_order(order);
  if (loaded) m_music_player.play();
}

float GameApp::update_step_seconds() const { return static_cast<float>(update_step_ms()) / 1000.0f; }

logic::GamePacketSender* GameApp::game_packet_sender() {
  core::Session* session = current_session();
  return session != nullptr ? &session->game_packet_sender() : nullptr;
}

void GameApp::draw_screens_data_debug(Gleam::Graphics& g) {
  if (m_screens_data_cache) m_screens_data_cache->loader().draw_debug(g);
}

core::Session* GameApp::current_session() const {
  if (!m_screen_system || !m_screen_system->session_controller()) return nullptr;
  return m_screen_system->session_controller()->session();
}

std::string GameApp::stats_path() const { return Gleam::GetAppDataFolder() + "saves/stats.dat"; }

bool GameApp::save_stats() {
  core::Session* session = current_session();
  if (session == nullptr || Gleam::GetAppDataFolder().empty()) return true;
  const std::string path = stats_path();
  io::MemBuf buffer;
  try {
    io::OStream out(&buffer);
    out.write_header();
    out.write_u8(0);
    session->write_stats(out);
    if (!out.ok()) throw std::runtime_error("the statistics could not be written");
  } catch (const std::exception& e) {
    (game_error_log().begin_line() << "The statistics were not saved to " << path << ": " << e.what()).end();
    return false;
  }
  create_folder_chain(path);
  if (!platform::write_file_atomically(path, std::string_view(buffer.data(), buffer.size()))) {
    (game_error_log().begin_line() << "The statistics were not saved to " << path << ": "
                                   << platform::error_text(platform::last_error())).end();
    return false;
  }
  return true;
}

void GameApp::load_stats() {
  if (!m_screen_system || Gleam::GetAppDataFolder().empty()) return;
  core::Session* session = current_session();
  if (session == nullptr) return;
  const std::string path = stats_path();
  if (!file_exists(path)) return;
  std::string reason;
  try {
    io::IFStream in(path);
    in.read_u8();
    session->read_stats(in);
    if (!in.ok()) reason = "the file ends early or holds an unknown form";
  } catch (const std::exception& e) {
    reason = e.what();
  }
  if (reason.empty()) return;
  // What was read stays; the file is kept aside, since the next save writes over its path.
  const std::string aside = gleam::Config::keep_aside(path);
  gleam::tell_damaged_file({path, aside, reason});
  (game_error_log().begin_line() << "The statistics in " << path << " are damaged: " << reason
                                 << (aside.empty() ? std::string("; the file could not be moved aside")
                                                   : "; the file is kept as " + aside)).end();
}

}  // namespace varok::game
