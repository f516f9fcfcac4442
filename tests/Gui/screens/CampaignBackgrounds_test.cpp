#include "Gui/screens/CampaignBackgrounds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// Loaders that count their calls and know only the files the test names.
struct Loads {
  std::map<std::string, int> pictures, animations;
  std::map<std::string, bool> present{{"harbour", true}, {"town", true}, {"gulls.a3d", true}};

  std::shared_ptr<CampaignBackgrounds> make() {
    return std::make_shared<CampaignBackgrounds>(
        [this](const std::string& name) -> std::shared_ptr<Gleam::Image> {
          ++pictures[name];
          return present[name] ? std::make_shared<Gleam::MemoryImage>() : nullptr;
        },
        [this](const std::string& path) -> std::shared_ptr<gleam::a3d::Animation> {
          ++animations[path];
          return present[path] ? std::make_shared<gleam::a3d::Animation>() : nullptr;
        });
  }
};

TEST(CampaignBackgroundsTest, EachChapterChangeLoadsOnceAndAMissingPictureIsReportedOnce) {
  struct Step {
    ChapterBackground chapter;
    bool by_job;  // game action 67 rather than the map's own refresh
    int harbour_loads, gulls_loads, town_loads, missing_loads;
    bool picture, animation;
    int reports;
  };
  const Step steps[] = {
      {{"harbour", "gulls.a3d"}, false, 1, 1, 0, 0, true, true, 0},
      // Two jobs in a row for an unchanged chapter load nothing.
      {{"harbour", "gulls.a3d"}, true, 1, 1, 0, 0, true, true, 0},
      {{"harbour", "gulls.a3d"}, true, 1, 1, 0, 0, true, true, 0},
      // A picture without an animation clears the animation.
      {{"town", ""}, true, 1, 1, 1, 0, true, false, 0},
      {{"missing", ""}, false, 1, 1, 1, 1, false, false, 1},
      {{"missing", ""}, true, 1, 1, 1, 1, false, false, 1},
      // No chapter: both let go.
      {{"", ""}, false, 1, 1, 1, 1, false, false, 1},
      {{"harbour", "gulls.a3d"}, true, 2, 2, 1, 1, true, true, 1},
  };
  LogCapture log;
  Loads loads;
  std::shared_ptr<CampaignBackgrounds> map = loads.make();
  int index = 0;
  for (const Step& step : steps) {
    if (step.by_job) {
      start_backgrounds_job(map, step.chapter);
      join_backgrounds_jobs();
    } else {
      map->update_background_image(step.chapter);
      map->update_background_a3d(step.chapter);
    }
    const CampaignBackgrounds::View view = map->view();
    EXPECT_EQ(loads.pictures["harbour"], step.harbour_loads) << index;
    EXPECT_EQ(loads.animations["gulls.a3d"], step.gulls_loads) << index;
    EXPECT_EQ(loads.pictures["town"], step.town_loads) << index;
    EXPECT_EQ(loads.pictures["missing"], step.missing_loads) << index;
    EXPECT_EQ(view.picture != nullptr, step.picture) << index;
    EXPECT_EQ(view.animation != nullptr, step.animation) << index;
    EXPECT_EQ(view.picture_name, step.chapter.picture) << index;
    EXPECT_EQ(log.count("EXPECT: background_name.empty() || m_background_image"), step.reports) << index;
    ++index;
  }
  EXPECT_EQ(loads.animations.count(""), 0u);
  EXPECT_EQ(log.count("EXPECT: background_a3d_path.empty() || animation"), 0);
}

// A loader that holds its job until the test lets it go.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool entered = false, open = false, gave_up = false;
  void pass() {
    std::unique_lock guard(lock);
    entered = true;
    changed.notify_all();
    // Only a test whose main thread waits on the held job ever reaches this bound; it then fails
    // rather than hangs.
    gave_up = !changed.wait_for(guard, std::chrono::seconds(30), [this] { return open; });
  }
  void wait_entered() {
    std::unique_lock guard(lock);
    changed.wait(guard, [this] { return entered; });
  }
  void release() {
    std::lock_guard guard(lock);
    open = true;
    changed.notify_all();
  }
};

// A picture that remembers the thread it was let go on.
class WatchedPicture : public Gleam::MemoryImage {
 public:
  explicit WatchedPicture(std::thread::id* freed_on) : m_freed_on(freed_on) {}
  ~WatchedPicture() override { *m_freed_on = std::this_thread::get_id(); }

 private:
  std::thread::id* m_freed_on;
};

TEST(CampaignBackgroundsTest, AMapGoneWhileItsJobRunsIsNotUsedAfterwardsAndIsLetGoOnTheMainThread) {
  Gate gate;
  int animation_loads = 0;
  std::thread::id freed_on;
  auto map = std::make_shared<CampaignBackgrounds>(
      [&gate, &freed_on](const std::string&) -> std::shared_ptr<Gleam::Image> {
        gate.pass();
        return std::make_shared<WatchedPicture>(&freed_on);
      },
      [&animation_loads](const std::string&) -> std::shared_ptr<gleam::a3d::Animation> {
        ++animation_loads;
        return nullptr;
      });
  start_backgrounds_job(map, {"harbour", "gulls.a3d"});
  gate.wait_entered();
  map.reset();
  gate.release();
  join_backgrounds_jobs();
  EXPECT_EQ(animation_loads, 0);
  // Pictures belong to the display of the main thread.
  EXPECT_EQ(freed_on, std::this_thread::get_id());
}

TEST(CampaignBackgroundsTest, ALoadBlockedMidwayLeavesTheDrawnCopyWhole) {
  Gate gate;
  bool blocking = false;
  auto map = std::make_shared<CampaignBackgrounds>(
      [&gate, &blocking](const std::string&) -> std::shared_ptr<Gleam::Image> {
        if (blocking) gate.pass();
        return std::make_shared<Gleam::MemoryImage>();
      },
      nullptr);
  map->update_background_image({"town", ""});
  const std::shared_ptr<Gleam::Image> town = map->view().picture;
  blocking = true;
  start_backgrounds_job(map, {"harbour", ""});
  gate.wait_entered();
  // Taken on this thread while the job is held inside its load: a copy that waited for the load
  // would never return before the release below.
  const CampaignBackgrounds::View during = map->view();
  gate.release();
  join_backgrounds_jobs();
  EXPECT_FALSE(gate.gave_up) << "the copy waited for the load";
  EXPECT_EQ(during.picture_name, "town");
  EXPECT_EQ(during.picture.get(), town.get());
  const CampaignBackgrounds::View after = map->view();
  EXPECT_EQ(after.picture_name, "harbour");
  EXPECT_NE(after.picture, nullptr);
  EXPECT_NE(after.picture.get(), town.get());
}

TEST(CampaignBackgroundsTest, FinishedJobThreadsAreLetGo) {
  Loads loads;
  std::shared_ptr<CampaignBackgrounds> map = loads.make();
  join_backgrounds_jobs();
  for (int round = 0; round < 20; ++round) {
    start_backgrounds_job(map, {round % 2 ? "harbour" : "town", ""});
    wait_backgrounds_jobs_finished();
    // The last finished job is let go by the next start.
    EXPECT_LE(backgrounds_job_threads(), 1u) << round;
  }
  join_backgrounds_jobs();
  EXPECT_EQ(backgrounds_job_threads(), 0u);
  EXPECT_EQ(loads.pictures["harbour"] + loads.pictures["town"], 20);
}

}  // namespace
}  // namespace varok::game::gui
