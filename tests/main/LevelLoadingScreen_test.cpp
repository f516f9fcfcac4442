#include "main/LevelLoadingScreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Gui/BasicRenderer.h"

namespace varok::game::gui {
namespace {

class Entry : public BasicGameRenderer {
 public:
  Entry() : BasicGameRenderer(nullptr, 0) {}
  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics&) override {}
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float) override {}
  bool draw_when_paused() const override { return true; }
};

std::vector<std::shared_ptr<BasicGameRenderer>> entries(int n) {
  std::vector<std::shared_ptr<BasicGameRenderer>> list;
  for (int i = 0; i < n; ++i) list.push_back(std::make_shared<Entry>());
  return list;
}

TEST(LevelLoadingScreenTest, CompletesOnceAfterEveryEntry) {
  int completions = 0;
  LevelLoadingWorker screen(entries(20), [&] { ++completions; });
  EXPECT_FALSE(screen.update());
  screen.start();
  while (!screen.update()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(screen.done(), 20u);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(screen.update());
  EXPECT_EQ(completions, 1);
}

// A worker stopped half-way starts no level.
TEST(LevelLoadingScreenTest, StoppedWorkerCompletesNothing) {
  int completions = 0;
  LevelLoadingWorker screen(entries(2000), [&] { ++completions; });
  screen.start();
  while (screen.done() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  screen.stop();
  const size_t done = screen.done();
  EXPECT_LT(done, 2000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(screen.done(), done);
  EXPECT_FALSE(screen.update());
  EXPECT_EQ(completions, 0);
}

}  // namespace
}  // namespace varok::game::gui
