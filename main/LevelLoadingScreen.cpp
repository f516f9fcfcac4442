#include "main/LevelLoadingScreen.h"

#include <chrono>

#include "Gui/ObjRenderer.h"
#include "Gui/ScreenSystem.h"
#include "logic/GameAction.h"

namespace varok::game::gui {

LevelLoadingWorker::LevelLoadingWorker(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                                       std::function<void()> on_complete)
    : m_renderers(std::move(renderers)), m_on_complete(std::move(on_complete)) {}

LevelLoadingWorker::~LevelLoadingWorker() { stop(); }

void LevelLoadingWorker::start() {
  if (m_worker.joinable() || m_completed) return;
  m_stop = false;
  m_worker = std::thread([this] { work(); });
}

void LevelLoadingWorker::work() {
  // No lock guards the renderers' drawers: nothing on the main thread reads them until the level
  // starts, and that waits for the last entry.
  for (const std::shared_ptr<gui::BasicGameRenderer>& renderer : m_renderers) {
    if (m_stop.load()) return;
    if (auto* obj_renderer = dynamic_cast<gui::ObjRenderer*>(renderer.get())) obj_renderer->create_images_cache();
    m_done.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool LevelLoadingWorker::update() {
  if (m_completed) return true;
  if (m_done.load() < m_renderers.size()) return false;
  if (m_worker.joinable()) m_worker.join();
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
}

LevelLoadingScreen::LevelLoadingScreen(ScreenSystem& system,
                                       std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                                       logic::GamePacketSender* bus)
    : BasicModalScreen(system, "menu/LevelLoadingScreen"), m_worker(std::move(renderers), nullptr) {
  m_worker.start();
  m_client.set_sender(bus);
  for (const int id : {logic::game_action_play_screen_gone, logic::game_action_app_exit})
    m_client.subscribe(id, [this](logic::GameAction&) { m_worker.stop(); });
}

LevelLoadingScreen::~LevelLoadingScreen() {
  m_client.disconnect_all();
  m_worker.stop();
}

void LevelLoadingScreen::on_activated() {
  BasicModalScreen::on_activated();
  if (m_closed) return;
  m_closed = true;
  // A stopped worker leaves the level unstarted: its screen is going anyway.
  if (!m_worker.finish()) return;
  system().pop();
  if (m_on_close) m_on_close();
}

}  // namespace varok::game::gui
