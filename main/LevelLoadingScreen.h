#pragma once
// Stands in for the level-loading screen until the flow screens are built: only its worker. The
// worker walks the level's renderers and prepares every object renderer's pictures, one after
// another with a short sleep between them; the main thread polls the count each frame, and the
// completion callback (from which the level starts) runs only when every entry is done, after
// the worker has been joined. A stopped worker completes nothing.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace varok::game::gui {

class BasicGameRenderer;

class LevelLoadingScreen {
 public:
  LevelLoadingScreen(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers, std::function<void()> on_complete);
  // Stops and joins a worker still running.
  ~LevelLoadingScreen();
  LevelLoadingScreen(const LevelLoadingScreen&) = delete;
  LevelLoadingScreen& operator=(const LevelLoadingScreen&) = delete;

  void start();
  // Once per frame on the main thread. When every entry is done: joins the worker, calls the
  // completion callback once and answers true.
  bool update();
  // Ends the walk after the entry in hand and joins the worker; the level is not started.
  void stop();

  size_t done() const { return m_done.load(); }
  size_t total() const { return m_renderers.size(); }
  bool completed() const { return m_completed; }

 private:
  void work();

  std::vector<std::shared_ptr<gui::BasicGameRenderer>> m_renderers;
  std::function<void()> m_on_complete;
  std::thread m_worker;
  std::atomic<size_t> m_done{0};
  std::atomic<bool> m_stop{false};
  bool m_completed = false;
};

}  // namespace varok::game::gui
