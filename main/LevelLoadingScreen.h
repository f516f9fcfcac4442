#pragma once
// The screen over a level whose object pictures are being prepared: a worker thread walks the
// level's renderers and builds every object renderer's image caches, one after another with a
// short sleep between them, while the screen shows the progress through the loading animation.
// It leaves once every renderer is done and the animation's minimum time has passed; game actions
// 38 (the game screen gone) and 44 (the program ends) stop the worker. A demo keeps the worker's
// count at each update: its playback shows the recorded count and waits for the worker where the
// recording found it done, so that the level begins at the recorded update on any machine.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "logic/GamePacketSender.h"

namespace varok::gleam {
class StaticImage;
}

namespace varok::game::gui {

class BasicGameRenderer;
class LoadingAnimation;

// The renderers the worker walks and how far it came. The object renderers are marked busy when
// the walk is made and ready as the worker passes them, so that the main thread never updates or
// draws one whose caches are half built. A ready renderer takes part in the updates (and draws
// random numbers there), so a demo has the caller mark them ready instead, at updates of its
// choosing: `marked_by_caller`.
class LevelLoadingWorker {
 public:
  LevelLoadingWorker(std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers, std::function<void()> on_complete,
                     bool marked_by_caller = false);
  // Stops and joins a worker still running.
  ~LevelLoadingWorker();
  LevelLoadingWorker(const LevelLoadingWorker&) = delete;
  LevelLoadingWorker& operator=(const LevelLoadingWorker&) = delete;

  void start();
  // When every entry is done: joins the worker, calls the completion callback once and answers
  // true.
  bool update();
  // Waits for the walk's end, then completes as `update` does; nothing after a stop.
  bool finish();
  // Ends the walk after the entry in hand and joins the worker. The entries it did not reach are
  // the main thread's again, their caches to be built as they are drawn; so are those the caller
  // did not mark ready yet.
  void stop();
  // With `marked_by_caller`: waits until the worker has passed the first n entries (or was
  // stopped) and marks them ready. Nothing otherwise.
  void mark_ready(size_t n);

  size_t done() const { return m_done.load(); }
  size_t total() const { return m_renderers.size(); }
  // Done over total; an empty list is complete.
  float progress() const;
  bool completed() const { return m_completed; }
  bool running() const { return m_worker.joinable(); }

  // Called by every worker before each entry; a test holds the walk there to see what the screen
  // does while the worker is busy. Null: none.
  using EntryHook = void (*)();
  static void set_entry_hook(EntryHook hook);

 private:
  void work();

  std::vector<std::shared_ptr<gui::BasicGameRenderer>> m_renderers;
  std::function<void()> m_on_complete;
  std::thread m_worker;
  std::atomic<size_t> m_done{0};
  std::atomic<bool> m_stop{false};
  bool m_completed = false;
  bool m_marked_by_caller = false;
  // The entries the caller marked ready.
  size_t m_marked = 0;
};

class LevelLoadingScreen : public BasicScreen {
 public:
  LevelLoadingScreen(gleam::ScreenSystem& system, std::vector<std::shared_ptr<gui::BasicGameRenderer>> renderers,
                     logic::GamePacketSender* bus);
  ~LevelLoadingScreen() override;

  void set_on_close(std::function<void()> callback) { m_on_close = std::move(callback); }
  void on_activated() override;
  void on_deactivated() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  // Game actions 38 and 44: the worker stops after its current renderer and is joined; the screen
  // stays until its owner pops it.
  void stop_loading();

  const LevelLoadingWorker& worker() const { return m_worker; }
  LoadingAnimation* animation() const { return m_animation.get(); }
  gleam::StaticImage& progress_image() const { return *m_progress; }
  bool finished() const { return m_finished; }
  bool continue_pressed() const { return m_continue_pressed; }

 private:
  void finish();
  void close();

  std::function<void()> m_on_close;
  bool m_continue_pressed = false;
  std::unique_ptr<gleam::StaticImage> m_progress;
  bool m_finished = false;
  LevelLoadingWorker m_worker;
  // The worker's count as the last update took it (in a demo, as its recording saw it).
  size_t m_shown_done = 0;
  logic::GamePacketClient m_client;
  std::shared_ptr<LoadingAnimation> m_animation;
  GameAppAccess::VSync m_saved_vsync;
  bool m_vsync_saved = false;
  bool m_wait_cursor = false;
  // Debug switches asked with every update and frame, read once: the configuration stays as it
  // is while a level loads.
  bool m_fast = false;
  bool m_log_much = false;
  bool m_debug_out = false;
};

}  // namespace varok::game::gui
