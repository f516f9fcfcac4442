#include "main/LevelLoadingScreen.h"

#include <chrono>

#include "Gui/ObjRenderer.h"

namespace varok::game::gui {

LevelLoadingScreen::LevelLoadingScreen(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                                       std::function<void()> on_complete)
    : m_renderers(std::move(renderers)), m_on_complete(std::move(on_complete)) {}

LevelLoadingScreen::~LevelLoadingScreen() { stop(); }

void LevelLoadingScreen::start() {
  if (m_worker.joinable() || m_completed) return;
  m_stop = false;
  m_worker = std::thread([this] { work(); });
}

void LevelLoadingScreen::work() {
  // No lock guards the renderers' drawers: nothing on the main thread reads them until the level
  // starts, and that waits for the last entry.
  for (const std::shared_ptr<gui::BasicGameRenderer>& renderer : m_renderers) {
    if (m_stop.load()) return;
    if (auto* obj_renderer = dynamic_cast<gui::ObjRenderer*>(renderer.get())) obj_renderer->create_images_cache();
    m_done.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool LevelLoadingScreen::update() {
  if (m_completed) return true;
  if (m_done.load() < m_renderers.size()) return false;
  if (m_worker.joinable()) m_worker.join();
  m_completed = true;
  if (m_on_complete) m_on_complete();
  return true;
}

void LevelLoadingScreen::stop() {
  m_stop = true;
  if (m_worker.joinable()) m_worker.join();
}

}  // namespace varok::game::gui
