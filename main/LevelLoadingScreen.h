#pragma once
// Stands in for the level-loading screen until the flow screens are built: its worker and a
// modal screen over the level that shows nothing of its own. The worker walks the level's
// renderers and prepares every object renderer's pictures, one after another with a short sleep
// between them; the main thread polls the count, and the completion callback (from which play
// begins) runs only when every entry is done, after the worker has been joined. A stopped worker
// completes nothing.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Gui/BasicScreen.h"
#include "logic/GamePacketSender.h"

namespace varok::game::gui {

class BasicGameRenderer;
class ScreenSystem;

class LevelLoadingWorker {
 public:
  LevelLoadingWorker(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers, std::function<void()> on_complete);
  // Stops and joins a worker still running.
  ~LevelLoadingWorker();
  LevelLoadingWorker(const LevelLoadingWorker&) = delete;
  LevelLoadingWorker& operator=(const LevelLoadingWorker&) = delete;

  void start();
  // Once per frame on the main thread. When every entry is done: joins the worker, calls the
  // completion callback once and answers true.
  bool update();
  // Waits for the walk's end, then completes as `update` does; nothing after a stop.
  bool finish();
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

// The worker starts with the screen, so it works while the frame that pushed the screen is
// drawn. The screen waits for it as it comes on top and leaves at once, so that play begins on
// the same update on every machine, however fast the pictures are made. Game actions 38
// (the game screen gone) and 44 (the program ends) stop the worker.
class LevelLoadingScreen : public BasicModalScreen {
 public:
  LevelLoadingScreen(ScreenSystem& system, std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                     logic::GamePacketSender* bus);
  ~LevelLoadingScreen() override;

  void set_on_close(std::function<void()> callback) { m_on_close = std::move(callback); }
  void on_activated() override;
  const LevelLoadingWorker& worker() const { return m_worker; }

 private:
  std::function<void()> m_on_close;
  LevelLoadingWorker m_worker;
  logic::GamePacketClient m_client;
  bool m_closed = false;
};

}  // namespace varok::game::gui
