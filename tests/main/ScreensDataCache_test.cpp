// The queue of coming screens' data and its loader: which data a taken screen is built from and
// on which thread it loaded, what waits for what, one load at a time in request order, and a load
// that throws on its thread reaching the main thread instead of ending the process.
#include "Gui/screens/ScreensDataCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Gui/screens/ScreenSystem.h"
#include "logic/LogCapture.h"
#include "main/ScreenData.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
using varok::game::logic::test::LogCapture;

// A gate that loads wait at until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void pass() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_open = false;
};

// Data of a screen kind of its own: the same screen by name, a load that may wait at a gate or
// throw, and a note of where and how often it loaded.
class NamedData : public gui::ScreenDataBasic {
 public:
  NamedData(gui::ScreenSystem& system, std::string name_, Gate* gate_ = nullptr, bool throws_ = false)
      : ScreenDataBasic(system, 7, "menu/named"), name(std::move(name_)), gate(gate_), throws(throws_) {}
  bool equals(const ScreenDataBasic& other) const override {
    const auto* named = dynamic_cast<const NamedData*>(&other);
    return named != nullptr && named->name == name;
  }
  void load() override {
    if (++in_load > 1) overlapped = true;
    started = true;
    if (gate != nullptr) gate->pass();
    // Long enough for a load beside it to be seen.
    if (gate != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    loaded_on = std::this_thread::get_id();
    ++loads;
    --in_load;
    if (throws) throw std::runtime_error("the " + name + " picture is damaged");
  }

  std::string name;
  Gate* gate;
  bool throws;
  std::atomic<bool> started{false};
  std::atomic<int> loads{0};
  std::thread::id loaded_on;
  // Loads running now, of any data, and whether two ever ran at once.
  static inline std::atomic<int> in_load{0};
  static inline std::atomic<bool> overlapped{false};
};

// Opens the gate once the load behind it has started, so that the main thread is seen to wait.
class OpenWhenStarted {
 public:
  OpenWhenStarted(const NamedData& data, Gate& gate)
      : m_thread([&data, &gate] {
          while (!data.started) std::this_thread::yield();
          gate.open();
        }) {}
  ~OpenWhenStarted() { m_thread.join(); }

 private:
  std::thread m_thread;
};

class ScreensDataCacheTest : public testing_support::SoftwareGameRun {
 protected:
  void SetUp() override {
    SoftwareGameRun::SetUp();
    if (IsSkipped()) return;
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    system = app->game_screen_system();
  }
  void TearDown() override {
    app.reset();
    SoftwareGameRun::TearDown();
  }
  std::shared_ptr<NamedData> Named(const std::string& name, Gate* gate = nullptr, bool throws = false) {
    return std::make_shared<NamedData>(*system, name, gate, throws);
  }
  std::vector<std::string> Queued(const gui::ScreensDataCache& cache) {
    std::vector<std::string> names;
    for (const auto& data : cache.queued()) names.push_back(static_cast<NamedData&>(*data).name);
    return names;
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  gui::ScreenSystem* system = nullptr;
  const std::thread::id main_thread = std::this_thread::get_id();
};

// Which data `take_screen` builds from, on which thread it loaded, and what is left queued.
TEST_F(ScreensDataCacheTest, TakenDataByWhatIsQueuedAndLoading) {
  struct Case {
    const char* name;
    std::vector<std::string> requested;
    int pumps;                           // pumps before the take (each starts at most one load)
    const char* wanted;
    bool queued_data;                    // built from the queued data, else from the caller's
    bool on_main_thread;                 // where the used data loaded
    std::vector<std::string> left;       // queued afterwards, in list order
  };
  const Case cases[] = {
      {"never requested", {}, 0, "a", false, true, {}},
      {"requested, not pumped", {"a"}, 0, "a", true, true, {}},
      {"the match loading", {"a"}, 1, "a", true, false, {}},
      {"the match waiting behind another", {"b", "a"}, 1, "a", true, true, {"b"}},
      {"another queued, the wanted not", {"b"}, 1, "a", false, true, {"b"}},
      {"two equal: the first goes, the last takes its place", {"a", "b", "a", "c"}, 0, "a", true, true,
       {"c", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gui::ScreensDataCache cache;
    Gate gate;
    std::vector<std::shared_ptr<NamedData>> requested;
    for (const std::string& name : c.requested) {
      requested.push_back(Named(name, &gate));
      cache.request(requested.back());
    }
    for (int i = 0; i < c.pumps; ++i) cache.loader().pump();
    // The first requested is the one that a pump started; the take waits for it.
    std::unique_ptr<OpenWhenStarted> opener;
    if (c.pumps > 0) {
      opener = std::make_unique<OpenWhenStarted>(*requested.front(), gate);
      // The take comes while that load runs.
      while (!requested.front()->started) std::this_thread::yield();
    } else {
      gate.open();
    }
    auto wanted = Named(c.wanted);
    std::shared_ptr<gui::ScreenDataBasic> used = cache.take_data(wanted);
    opener.reset();
    ASSERT_NE(used, nullptr);
    auto& data = static_cast<NamedData&>(*used);
    EXPECT_EQ(used != wanted, c.queued_data);
    EXPECT_EQ(data.loads, 1);
    EXPECT_EQ(data.loaded_on == main_thread, c.on_main_thread);
    EXPECT_EQ(Queued(cache), c.left);
    EXPECT_EQ(cache.loader().size(), c.left.size());
    EXPECT_FALSE(NamedData::overlapped.exchange(false)) << "two loads ran at once";
    cache.cancel_all();
  }
}

// Odd input meets the neutral answers and says so.
TEST_F(ScreensDataCacheTest, EmptyDataAndUnknownIds) {
  gui::ScreensDataCache cache;
  LogCapture log;
  EXPECT_EQ(cache.take_screen(nullptr), nullptr);
  EXPECT_TRUE(log.has("EXPECT: data")) << log.text();
  EXPECT_EQ(cache.loader().loading_state(42), gui::ScreensDataLoader::not_held);
  cache.loader().cancel(42);
  EXPECT_EQ(cache.loader().get(42), nullptr);
  EXPECT_TRUE(log.has("EXPECT: it != m.screens_data_loading.end()")) << log.text();
  // A kind that no builder knows loads and is then refused.
  EXPECT_EQ(cache.take_screen(Named("a")), nullptr);
  EXPECT_TRUE(log.has("EXPECT: screen")) << log.text();
  // An empty queued entry is passed over.
  cache.request(nullptr);
  auto a = Named("a");
  EXPECT_EQ(cache.take_data(a), a);
  EXPECT_TRUE(log.has("EXPECT: request_data")) << log.text();
}

// Cancelling waits for the load in progress, which is never cut short, and forgets everything.
TEST_F(ScreensDataCacheTest, CancelAllWaitsForTheLoadInProgress) {
  gui::ScreensDataCache cache;
  Gate gate;
  auto first = Named("a", &gate);
  auto second = Named("b", &gate);
  cache.request(first);
  cache.request(second);
  cache.loader().pump();
  {
    OpenWhenStarted opener(*first, gate);
    cache.cancel_all();
  }
  EXPECT_EQ(first->loads, 1) << "the started load finished";
  EXPECT_EQ(second->loads, 0) << "the waiting one never started";
  EXPECT_EQ(cache.loader().size(), 0u);
  EXPECT_TRUE(cache.queued().empty());
  EXPECT_EQ(first.use_count(), 1) << "nothing holds the data any more";
}

// A load that throws on its thread ends neither the thread's process nor the cache: the error
// comes out of the take on the main thread, once, and the entry is gone.
TEST_F(ScreensDataCacheTest, ALoadThatThrowsOnTheLoaderThreadRaisesOnTheMainThread) {
  gui::ScreensDataCache cache;
  auto broken = Named("broken", nullptr, true);
  cache.request(broken);
  cache.request(Named("b"));
  cache.loader().pump();
  EXPECT_THROW(
      {
        try {
          cache.take_data(Named("broken"));
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "the broken picture is damaged");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_NE(broken->loaded_on, main_thread);
  EXPECT_EQ(Queued(cache), std::vector<std::string>{"b"});
  EXPECT_EQ(cache.loader().size(), 1u);
  // The queue goes on: the next pump loads the other.
  cache.loader().pump();
  auto b = cache.take_data(Named("b"));
  EXPECT_EQ(static_cast<NamedData&>(*b).loads, 1);
}

// Random requests, pumps, takes and cancels: at most one load runs at a time, a taken data is
// always loaded exactly once, and queue and loader agree.
TEST_F(ScreensDataCacheTest, RandomCoursesKeepOneLoadAtATimeInRequestOrder) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    gui::ScreensDataCache cache;
    std::vector<std::shared_ptr<NamedData>> all;
    for (int step = 0; step < 40; ++step) {
      switch (random() % 5) {
        case 0:
        case 1:
          all.push_back(Named(std::string(1, static_cast<char>('a' + random() % 4))));
          cache.request(all.back());
          break;
        case 2:
          cache.loader().pump();
          break;
        case 3: {
          auto taken = cache.take_data(Named(std::string(1, static_cast<char>('a' + random() % 4))));
          ASSERT_NE(taken, nullptr);
          EXPECT_EQ(static_cast<NamedData&>(*taken).loads, 1);
          break;
        }
        default:
          if (random() % 4 == 0) cache.cancel_all();
          break;
      }
      int started_not_done = 0;
      for (const auto& data : all) {
        if (data->started && data->loads == 0) ++started_not_done;
        EXPECT_LE(data->loads, 1);
      }
      EXPECT_LE(started_not_done, 1);
      EXPECT_EQ(cache.loader().size(), cache.queued().size());
      // The loads start in request order: of the requests still queued, none has started while
      // an earlier one waits (the queue's own list is no order: a taken entry's place goes to
      // the last).
      bool waiting_seen = false;
      for (const auto& data : all) {
        if (!cache.holds(data)) continue;
        EXPECT_FALSE(data->started && waiting_seen) << data->name << " started before an earlier request";
        waiting_seen = waiting_seen || !data->started;
      }
    }
    cache.cancel_all();
    for (const auto& data : all) EXPECT_LE(data->loads, 1);
  }
}

}  // namespace
