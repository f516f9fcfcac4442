#include "main/LevelLoadingScreen.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "Gui/screens/LoadingAnimation.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "logic/GameAction.h"
#include "platform/Clock.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"

namespace varok::game::gui {

namespace {

constexpr const char* kScreen = "menu/LevelLoadingScreen";

ObjRenderer* obj_renderer(const std::shared_ptr<BasicGameRenderer>& renderer) {
  return dynamic_cast<ObjRenderer*>(renderer.get());
}

bool config_flag(const char* key) { return gleam::app_config().get<bool>(key, false); }

bool in_a_demo() {
  const gleam::AppAccess* app = gleam::find_app_access();
  return app != nullptr && app->demo_running();
}

std::atomic<LevelLoadingWorker::EntryHook> g_entry_hook{nullptr};

}  // namespace

// --- LevelLoadingWorker ---

LevelLoadingWorker::LevelLoadingWorker(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                                       std::function<void()> on_complete, bool marked_by_caller)
    : m_renderers(std::move(renderers)), m_on_complete(std::move(on_complete)), m_marked_by_caller(marked_by_caller) {
  for (const std::shared_ptr<BasicGameRenderer>& renderer : m_renderers)
    if (ObjRenderer* obj = obj_renderer(renderer)) obj->set_images_cache_ready(false);
}

LevelLoadingWorker::~LevelLoadingWorker() { stop(); }

void LevelLoadingWorker::start() {
  if (m_worker.joinable() || m_completed || m_stop.load()) return;
  m_worker = std::thread([this] { work(); });
}

void LevelLoadingWorker::set_entry_hook(EntryHook hook) { g_entry_hook = hook; }

void LevelLoadingWorker::work() {
  for (const std::shared_ptr<gui::BasicGameRenderer>& renderer : m_renderers) {
    if (EntryHook hook = g_entry_hook.load()) hook();
    if (m_stop.load()) return;
    if (ObjRenderer* obj = obj_renderer(renderer)) {
      obj->create_images_cache();
      if (!m_marked_by_caller) obj->set_images_cache_ready(true);
    }
    m_done.fetch_add(1);
    // The system's sleep, not the program's clock: a test's hand-moved clock stays its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

float LevelLoadingWorker::progress() const {
  const size_t total = m_renderers.size();
  return total == 0 ? 1.0f : static_cast<float>(m_done.load()) / static_cast<float>(total);
}

bool LevelLoadingWorker::update() {
  if (m_completed) return true;
  if (m_stop.load() || m_done.load() < m_renderers.size()) return false;
  if (m_worker.joinable()) m_worker.join();
  mark_ready(m_renderers.size());
  m_completed = true;
  if (m_on_complete) m_on_complete();
  return true;
}

bool LevelLoadingWorker::finish() {
  if (m_worker.joinable()) m_worker.join();
  return update();
}

void LevelLoadingWorker::stop() {
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
  for (size_t i = m_marked_by_caller ? m_marked : m_done.load(); i < m_renderers.size(); ++i)
    if (ObjRenderer* obj = obj_renderer(m_renderers[i])) obj->set_images_cache_ready(true);
  if (m_marked_by_caller) m_marked = m_renderers.size();
}

void LevelLoadingWorker::mark_ready(size_t n) {
  if (!m_marked_by_caller) return;
  n = std::min(n, m_renderers.size());
  // The system's sleep, as the worker's: a test's hand-moved clock stays its own.
  while (m_done.load() < n && !m_stop.load() && m_worker.joinable())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  n = std::min(n, m_done.load());
  for (; m_marked < n; ++m_marked)
    if (ObjRenderer* obj = obj_renderer(m_renderers[m_marked])) obj->set_images_cache_ready(true);
}

// --- LevelLoadingScreen ---

LevelLoadingScreen::LevelLoadingScreen(gleam::ScreenSystem& system,
                                       std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                                       logic::GamePacketSender* bus)
    : BasicScreen(system, kScreen),
      m_progress(std::make_unique<gleam::StaticImage>(control(), std::string(kScreen) + "/progress")),
      m_worker(std::move(renderers), nullptr, in_a_demo()) {
  m_fast = config_flag("debug/@fast_level_loading");
  m_log_much = config_flag("debug/@log_much");
  m_debug_out = config_flag("debug/@debug_out");
  // The worker runs while the subscriptions and the animation are set up.
  m_worker.start();
  m_client.set_sender(bus);
  for (const int id : {logic::game_action_play_screen_gone, logic::game_action_app_exit})
    m_client.subscribe(id, [this](logic::GameAction&) { stop_loading(); });
  m_animation = make_loading_animation(kScreen);
}

LevelLoadingScreen::~LevelLoadingScreen() {
  m_worker.stop();
  m_client.disconnect_all();
  m_animation.reset();
}

void LevelLoadingScreen::stop_loading() { m_worker.stop(); }

void LevelLoadingScreen::on_activated() {
  BasicScreen::on_activated();
  if (!m_finished && !m_wait_cursor) {
    system().hide_cursor(false);
    m_wait_cursor = true;
  }
  (log_unnamed_information().begin_line() << "LevelLoadingScreen::on_activated()").end();
  // The program does not pace itself to the display while the level loads.
  if (GameAppAccess* app = find_game_app_access()) {
    m_saved_vsync = app->vsync();
    m_vsync_saved = true;
    app->set_vsync({});
  }
  // Fast loading waits for the worker as the screen comes on top and leaves at once, so that
  // play begins on the same update on every machine, however fast the pictures are made.
  if (!m_finished && m_fast && m_worker.finish()) {
    finish();
    close();
  }
}

void LevelLoadingScreen::on_deactivated() {
  gleam::BasicScreen::on_deactivated();
  if (m_wait_cursor) {
    system().hide_cursor(true);
    m_wait_cursor = false;
  }
  (log_unnamed_information().begin_line() << "LevelLoadingScreen::on_deactivated()").end();
  if (GameAppAccess* app = find_game_app_access(); app && m_vsync_saved) {
    app->set_vsync(m_saved_vsync);
    m_vsync_saved = false;
  }
}

void LevelLoadingScreen::on_calculate() {
  BasicScreen::on_calculate();
  if (m_continue_pressed && system().top_screen() == this) return close();
  if (m_finished) return;
  // Only fast loading waits for the worker. Otherwise the count is polled, so that a level of
  // thousands of pictures never freezes an update: the animation goes on until the worker is done.
  if (m_fast) m_worker.finish();
  size_t a = m_worker.done();
  const size_t b = m_worker.total();
  if (gleam::AppAccess* app = gleam::find_app_access(); app != nullptr && app->demo_running()) {
    // How far the worker came is the machine's pace: a demo keeps the count its recording saw at
    // each update and shows that, and where the recording found the worker done its playback
    // waits for the worker at that update, so that the level goes on at the recorded update.
    // The renderers come into play as the recording's count passes them, not as the worker does.
    a = std::min<size_t>(app->demo_value(static_cast<uint32_t>(a)), b);
    m_worker.mark_ready(a);
    if (a == b) m_worker.finish();
  }
  m_shown_done = a;
  if (m_animation) {
    m_animation->update(b == 0 ? 1.0f : static_cast<float>(a) / static_cast<float>(b));
  } else if (Gleam::Image* image = m_progress->image()) {
    const int width = b == 0 ? image->Width() : static_cast<int>(a * static_cast<size_t>(image->Width()) / b);
    m_progress->set_dimensions({width, m_progress->dimensions().height});
  }
  if (m_log_much) (log_unnamed_information().begin_line() << "n_loaded = " << a << " n_total = " << b).end();
  if (a == b) {
    if (!m_fast && m_animation && !m_animation->done()) {
      platform::sleep_ms(1);
      return;
    }
    finish();
  }
  platform::sleep_ms(1);
}

void LevelLoadingScreen::finish() {
  m_finished = true;
  if (m_wait_cursor) {
    system().hide_cursor(true);
    m_wait_cursor = false;
  }
  m_continue_pressed = true;
}

void LevelLoadingScreen::close() {
  system().pop();
  // Once: the updates until the pop runs must not close it again.
  m_continue_pressed = false;
  if (m_on_close) {
    std::function<void()> on_close = std::move(m_on_close);
    m_on_close = nullptr;
    on_close();
  }
}

void LevelLoadingScreen::on_draw(Gleam::Graphics& g) {
  if (m_animation) m_animation->draw(g);
  if (m_debug_out) {
    if (Gleam::Font* font = gleam::skin_access().find_font("DebugFont")) {
      g.SetFont(font);
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawString(to_wide("loading_progress: " + std::to_string(m_shown_done) + "/" +
                           std::to_string(m_worker.total())),
                   0, 20);
    }
  }
  platform::sleep_ms(1);
}

}  // namespace varok::game::gui
