/*
 * Loads screen data ahead of time, one at a time, and turns it into screens on demand.
 * `ScreensDataCache` keeps the queue of wanted data and matches requests; `ScreensDataLoader`
 * keeps a record per id and runs the loads. A request only waits until `pump` gives it a thread;
 * `take_data` then collects it, waits for it, or loads on the caller's thread. The map and the
 * queue are not locked, so these methods belong on one thread, and a record's thread must be
 * joined before the record is destroyed.
 */
#include "Gui/screens/ScreensDataCache.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <system_error>
#include <thread>

#include "framework/graphics/Graphics.h"
#include "main/MiniGameScreen.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/ScreenData.h"
#include "platform/ThreadInfo.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// One registered data. The loader thread writes only `screen_data`'s contents, `error` and then
// `loaded`; the main thread reads them only after joining the thread or through `loaded`.
struct LoadingData {
  std::thread thread;
  std::shared_ptr<ScreenDataBasic> screen_data;
  std::atomic<bool> loaded{false};
  std::exception_ptr error;

  // A record is waiting (no thread, not loaded), running (thread, not loaded) or finished
  // (loaded). A finished thread stays joinable until someone joins it, so both conditions are
  // needed.
  bool loading() const { return thread.joinable() && !loaded.load(); }
  void join() {
    if (thread.joinable()) thread.join();
  }
};

void loading_thread(const std::shared_ptr<LoadingData>& data) {
  // Idle priority lets the load give way to the threads that keep the game running.
  platform::set_current_thread_priority(platform::ThreadPriority::Idle);
  if (!VAROK_EXPECT(data && data->screen_data && !data->loaded)) return;
  // An error must not end the process from a thread nobody waits on: it goes to whoever takes
  // the data.
  try {
    data->screen_data->load();
  } catch (...) {
    data->error = std::current_exception();
  }
  // Set last and after a failure too, so whoever sees `loaded` can read the contents and `error`.
  // A failed load therefore also counts as loaded, and its error shows only in `get`.
  data->loaded = true;
}

}  // namespace

struct ScreensDataLoader::Impl {
  std::map<int32_t, std::shared_ptr<LoadingData>> screens_data_loading;
  int32_t next_id = 0;

  // There is at most one such record, because `pump` starts a thread only when this returns null.
  // The pointer is borrowed from the map and is good only while the record stays there.
  LoadingData* running() const {
    for (const auto& [id, data] : screens_data_loading)
      if (data->loading()) return data.get();
    return nullptr;
  }
};

ScreensDataLoader::ScreensDataLoader() : m(std::make_unique<Impl>()) {}

ScreensDataLoader::~ScreensDataLoader() { join_all(); }

int32_t ScreensDataLoader::add_request(std::shared_ptr<ScreenDataBasic> data) {
  auto record = std::make_shared<LoadingData>();
  record->screen_data = std::move(data);
  const int32_t id = m->next_id++;
  m->screens_data_loading.emplace(id, std::move(record));
  return id;
}

int ScreensDataLoader::loading_state(int32_t id) const {
  const auto it = m->screens_data_loading.find(id);
  if (it == m->screens_data_loading.end()) return not_held;
  return it->second->loaded ? loaded : not_loaded;
}

// Starts at most one load per call, the waiting record with the lowest id, which is the oldest
// since the map is ordered by id. When a thread could not be made, the next call tries that record
// again.
void ScreensDataLoader::pump() {
  if (m->running() != nullptr) return;
  for (const auto& [id, data] : m->screens_data_loading) {
    if (data->thread.joinable() || data->loaded) continue;
    // A thread that cannot be made leaves the record waiting: `get` then loads it itself.
    try {
      // The thread gets its own copy of the shared pointer, so the record lives on while the load
      // runs.
      data->thread = std::thread(loading_thread, data);
    } catch (const std::system_error& e) {
      (log_unnamed_error().begin_line() << "The screen data's loader thread was not started: " << e.what()).end();
    }
    return;
  }
}

// Hands the data over once: the record leaves the map first, so a second call with the same id
// finds nothing, even if the load failed. A waiting record is loaded right here, a running one is
// waited for.
std::shared_ptr<ScreenDataBasic> ScreensDataLoader::get(int32_t id) {
  const auto it = m->screens_data_loading.find(id);
  if (it == m->screens_data_loading.end()) {
    expect_failed("it != m.screens_data_loading.end()");
    return nullptr;
  }
  const std::shared_ptr<LoadingData> data = it->second;
  m->screens_data_loading.erase(it);
  if (!data->loaded && !data->thread.joinable()) {
    // Two loads never run at once: the one in progress finishes first and stays queued.
    finish_running();
    data->screen_data->load();
    data->loaded = true;
  }
  // Joined before `error` is read, and also because destroying a `std::thread` that is still
  // joinable ends the process.
  data->join();
  if (data->error) std::rethrow_exception(data->error);
  return data->screen_data;
}

// A load in progress cannot be broken off, so this blocks until it ends and then drops the result
// along with any error. A waiting record goes at once.
void ScreensDataLoader::cancel(int32_t id) {
  const auto it = m->screens_data_loading.find(id);
  if (it == m->screens_data_loading.end()) return;
  it->second->join();
  m->screens_data_loading.erase(it);
}

void ScreensDataLoader::join_all() {
  for (const auto& [id, data] : m->screens_data_loading) data->join();
  m->screens_data_loading.clear();
}

void ScreensDataLoader::draw_debug(Gleam::Graphics& g) {
  int y = 100;
  for (const auto& [id, data] : m->screens_data_loading) {
    g.SetFont(gleam::skin_access().find_font("DebugFont"));
    // Waiting records are drawn as loading too. The lines are 20 apart, so the third one stands at
    // y = 140.
    const bool done = loading_state(id) == loaded;
    g.SetColor(done ? Gleam::Color(0, 255, 0) : Gleam::Color(255, 0, 0));
    g.DrawString(done ? u"screen is loaded" : u"screen is loading", 700, y);
    y += 20;
  }
}

std::size_t ScreensDataLoader::size() const { return m->screens_data_loading.size(); }

void ScreensDataLoader::finish_running() {
  if (LoadingData* other = m->running()) other->join();
}

bool ScreensDataLoader::loading() const { return m->running() != nullptr; }

ScreensDataCache::ScreensDataCache() = default;

ScreensDataCache::~ScreensDataCache() { cancel_all(); }

// Duplicates are not filtered: the same data requested twice makes two entries with two ids.
void ScreensDataCache::request(const std::shared_ptr<ScreenDataBasic>& data) {
  m_entries.push_back({data, m_loader.add_request(data)});
}

// Returns the queued data that equals the wanted one, which may be a different object from the
// argument, so callers must go on with the result. Only the first match is used.
std::shared_ptr<ScreenDataBasic> ScreensDataCache::take_data(const std::shared_ptr<ScreenDataBasic>& data) {
  if (!data) {
    expect_failed("data");
    return nullptr;
  }
  std::size_t match = m_entries.size();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (!m_entries[i].request_data) {
      expect_failed("request_data");
      continue;
    }
    if (m_entries[i].request_data->equals(*data)) {
      match = i;
      break;
    }
  }
  // With no match the id is -1, which the loader never holds because its ids count up from 0, so
  // the caller's own data is loaded below.
  const int32_t id = match < m_entries.size() ? m_entries[match].request_id : -1;
  std::shared_ptr<ScreenDataBasic> used;
  if (m_loader.loading_state(id) == ScreensDataLoader::not_held) {
    // Two loads never run at once, the caller's own included.
    m_loader.finish_running();
    data->load();
    used = data;
  } else {
    // The entry leaves the queue even when its load failed: the error reaches the caller once.
    try {
      used = m_loader.get(id);
    } catch (...) {
      remove_request(match);
      throw;
    }
  }
  if (!used) expect_failed("data_for_creation");
  if (match < m_entries.size()) remove_request(match);
  return used;
}

// An error from the load passes through to the caller. `used` holds the data until the screen is
// made, which matters for the game screen, as its maker gets only a reference.
std::shared_ptr<BasicScreen> ScreensDataCache::take_screen(const std::shared_ptr<ScreenDataBasic>& data) {
  const std::shared_ptr<ScreenDataBasic> used = take_data(data);
  if (!used) return nullptr;
  std::shared_ptr<BasicScreen> screen;
  switch (used->type) {
    case screen_data_dialog:
      screen = DialogScreen::create(used);
      break;
    case screen_data_game:
      screen = make_game_screen(*used);
      break;
    case screen_data_mini_game:
      screen = make_mini_game_screen(used);
      break;
    default:
      break;
  }
  if (!screen) expect_failed("screen");
  return screen;
}

void ScreensDataCache::cancel_all() {
  for (const Entry& entry : m_entries) m_loader.cancel(entry.request_id);
  m_entries.clear();
}

// Compares pointers, not `equals`, so only the very object that was requested is cancelled. It may
// block while that load finishes.
void ScreensDataCache::cancel(const std::shared_ptr<ScreenDataBasic>& data) {
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i].request_data != data) continue;
    m_loader.cancel(m_entries[i].request_id);
    remove_request(i);
    return;
  }
}

bool ScreensDataCache::holds(const std::shared_ptr<ScreenDataBasic>& data) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [&data](const Entry& e) { return e.request_data == data; });
}

std::vector<std::shared_ptr<ScreenDataBasic>> ScreensDataCache::queued() const {
  std::vector<std::shared_ptr<ScreenDataBasic>> list;
  for (const Entry& entry : m_entries) list.push_back(entry.request_data);
  return list;
}

void ScreensDataCache::remove_request(std::size_t index) {
  if (index >= m_entries.size()) return;
  // The last entry fills the gap, so order is not kept: removing index 0 from A, B, C leaves C, B.
  // Indexes taken before the call are no longer valid after it.
  m_entries[index] = m_entries.back();
  m_entries.pop_back();
}

}  // namespace varok::game::gui
