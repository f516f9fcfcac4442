#pragma once
// Prepares the data of the screens that come next (a dialog, a hidden-object level, a mini-game)
// while the current screen runs, so that the next screen is built without a long pause. The cache
// queues requested data; its loader loads one item at a time, each on a background thread of its
// own at idle priority, started from the application's update. Only the main thread touches the
// queue and the loader's records; a loader thread writes only its record's data and flags.
// The loads and the screen builders belong to the game's screens, so only the program links
// these.
#include <cstdint>
#include <memory>
#include <vector>

namespace Gleam {
class Graphics;
}

namespace varok::game::gui {

class BasicScreen;
class ScreenDataBasic;

class ScreensDataLoader {
 public:
  enum State : int { not_held = 0, not_loaded = 1, loaded = 2 };

  ScreensDataLoader();
  ~ScreensDataLoader();
  ScreensDataLoader(const ScreensDataLoader&) = delete;
  ScreensDataLoader& operator=(const ScreensDataLoader&) = delete;

  // A new id, never used before; nothing loads until the next pump.
  int32_t add_request(std::shared_ptr<ScreenDataBasic> data);
  int loading_state(int32_t id) const;
  // Starts the first waiting load, unless one is running: one load at a time, in request order.
  void pump();
  // The data, loaded (waiting for its thread, or loading it here when it never started), and
  // the record gone. A load that threw on its thread throws its error here, on the caller's.
  std::shared_ptr<ScreenDataBasic> get(int32_t id);
  // Waits for a load in progress (it is never interrupted) and forgets the record.
  void cancel(int32_t id);
  void join_all();
  // Waits for the load running on a thread, if any: a load on the caller's thread must not run
  // beside it.
  void finish_running();
  void draw_debug(Gleam::Graphics& g);

  std::size_t size() const;
  // Whether a load runs on a thread now.
  bool loading() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

class ScreensDataCache {
 public:
  ScreensDataCache();
  ~ScreensDataCache();

  // Queues the data; its load starts at a later pump.
  void request(const std::shared_ptr<ScreenDataBasic>& data);
  // The screen the data describes (dialog, game or mini-game), built from the first queued equal
  // data when there is one (loaded by now), else from the data itself, loaded here; null, noted,
  // when none can be made.
  std::shared_ptr<BasicScreen> take_screen(const std::shared_ptr<ScreenDataBasic>& data);
  // The loaded data that `take_screen` builds its screen from, its entry gone from the queue.
  std::shared_ptr<ScreenDataBasic> take_data(const std::shared_ptr<ScreenDataBasic>& data);
  // Forgets every queued request, waiting for a load in progress. Whoever leaves the screens that
  // the requests were made for calls it, so that their data and groups do not stay held.
  void cancel_all();
  // Forgets the queued request of that very data (not of equal data), waiting for its load in
  // progress; nothing when it is not queued.
  void cancel(const std::shared_ptr<ScreenDataBasic>& data);
  // Whether that very data is queued.
  bool holds(const std::shared_ptr<ScreenDataBasic>& data) const;

  ScreensDataLoader& loader() { return m_loader; }
  // The queued data in list order.
  std::vector<std::shared_ptr<ScreenDataBasic>> queued() const;

 private:
  struct Entry {
    std::shared_ptr<ScreenDataBasic> request_data;
    int32_t request_id;
  };
  void remove_request(std::size_t index);

  std::vector<Entry> m_entries;
  ScreensDataLoader m_loader;
};

}  // namespace varok::game::gui
