/*
 * Drives a LoadingScreen update by update through system.calculate(), with a hand-set clock and a
 * fake resource group in place of real loading. The fake moves the clock forward as it loads, so
 * how much fits into one update follows from the numbers of the case and not from the machine.
 * push() hands the fake to the screen but keeps a plain pointer to it, through which the tests
 * read how far loading got, while the close callback counts into closed. Settings such as the tick
 * must be in place before the updates they are meant to govern.
 */
#include "Gui/screens/LoadingScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Gui/editor/GameScreensHost.h"
#include "Gui/screens/LoadingAnimation.h"
#include "platform/Clock.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "support/ScopedConfigValue.h"
#include "support/ManualClock.h"

namespace varok::game::gui {
namespace {

// A group of `total` resources, each taking `ms` of the clock to load; the one at `failing`
// (when not -1) fails; after `available` (when not -1) resources the group runs dry.
class FakeResources : public LoadingResources {
 public:
  // The clock is held by reference, so the fake moves the same clock that the fixture installed
  // for the platform.
  FakeResources(testing_support::ManualClock& clock, unsigned total, uint32_t ms, int failing = -1, int available = -1)
      : m_clock(clock), m_total(total), m_ms(ms), m_failing(failing), m_available(available) {}
  void start_loading(const std::string& group) override {
    started = group;
    ++starts;
  }
  // Failure and end are tested before anything moves, so a call that throws or returns false takes
  // no clock time and leaves the count alone. A further call after the end returns false again and
  // adds to ends, which is how a group ended twice would show.
  bool load_next() override {
    // The count starts at 0, so -1 never matches. With failing = 1 the first call loads a resource
    // and the second throws.
    if (static_cast<int>(m_loaded) == m_failing) throw std::runtime_error("Can't load resources");
    if (static_cast<int>(m_loaded) == m_available || m_loaded == m_total) {
      ++ends;
      return false;
    }
    m_clock.ms += m_ms;
    ++m_loaded;
    return true;
  }
  unsigned loaded_count() const override { return m_loaded; }
  unsigned total_count() const override { return m_total; }
  // Differs on purpose from the text thrown in load_next(), so a test can tell which of the two
  // reached the final error.
  std::string error_text() const override { return "Failed to load image: data/images/broken.png"; }

  std::string started;
  int starts = 0;
  // Steps that answered false: the group's end, which marks it loaded.
  int ends = 0;

 private:
  testing_support::ManualClock& m_clock;
  unsigned m_total;
  unsigned m_loaded = 0;
  uint32_t m_ms;
  int m_failing;
  int m_available;
};

using ConfigText = testing_support::ScopedConfigValue;

class LoadingScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  LoadingScreenTest() { platform::set_clock(&clock); }
  // Runs before the member clock is destroyed, so the platform is not left pointing at it.
  ~LoadingScreenTest() override { platform::set_clock(nullptr); }

  // The plain pointer is taken before the move, since made is empty afterwards. Each push replaces
  // resources, so it refers to the fake of the latest screen made here.
  std::shared_ptr<LoadingScreen> push(unsigned total, uint32_t ms, int failing = -1, int available = -1) {
    auto screen = std::make_shared<LoadingScreen>(system, "menu/loading");
    auto made = std::make_unique<FakeResources>(clock, total, ms, failing, available);
    resources = made.get();
    screen->set_resources(std::move(made));
    screen->set_on_close([this] { ++closed; });
    system.push(*screen);
    return screen;
  }

  testing_support::ManualClock clock{0, testing_support::ManualClock::Sleep::StandsStill};
  FakeResources* resources = nullptr;
  int closed = 0;
};

TEST_F(LoadingScreenTest, EachUpdateLoadsForItsTickAndAtLeastOneResource) {
  struct Case {
    const char* tick;
    uint32_t ms_per_resource;
    unsigned first_update;
  };
  // With a tick of 10 and 4 ms each, the clock reads 4, 8, then 12, so three load. With 5 and 5
  // the first one already uses up the tick, so reaching it exactly ends the update. With 10 and 0
  // ms time stands still and all 20 load at once.
  for (const Case& c : {Case{"0", 0, 1}, Case{"0", 7, 1}, Case{"10", 4, 3}, Case{"5", 5, 1}, Case{"10", 0, 20}}) {
    ConfigText tick("loading_screen/@loading_tick", c.tick);
    std::shared_ptr<LoadingScreen> screen = push(20, c.ms_per_resource);
    system.calculate();
    EXPECT_EQ(resources->started, "Common");
    EXPECT_EQ(resources->loaded_count(), c.first_update) << "tick " << c.tick << ", " << c.ms_per_resource << " ms";
    system.pop();
    system.calculate();
  }
}

TEST_F(LoadingScreenTest, LeavesOneUpdateAfterCompletionAndCallsItsCloseOnce) {
  ConfigText tick("loading_screen/@loading_tick", "0");
  std::shared_ptr<LoadingScreen> screen = push(3, 1);
  // The statistics belong to the class and not to one screen, so earlier tests may have added to
  // them; only the difference is compared.
  const LoadingStatistics before = LoadingScreen::statistics();
  for (int update = 1; update <= 3; ++update) {
    system.calculate();
    EXPECT_EQ(resources->loaded_count(), static_cast<unsigned>(update));
    EXPECT_EQ(screen->finished(), update == 3);
    EXPECT_EQ(resources->ends, update == 3 ? 1 : 0) << "the group is ended once its last resource loaded";
    EXPECT_EQ(closed, 0);
  }
  EXPECT_TRUE(screen->continue_pressed());
  EXPECT_TRUE(LoadingScreen::statistics().logged);
  EXPECT_EQ(LoadingScreen::statistics().ticks_num, before.ticks_num + 3);
  system.calculate();
  EXPECT_EQ(closed, 1);
  // Two more updates would show a second call of the close callback.
  system.calculate();
  system.calculate();
  EXPECT_EQ(closed, 1);
  EXPECT_NE(system.top_screen(), screen.get());
}

TEST_F(LoadingScreenTest, WithoutCloseAutoTheContinueButtonShowsAndLeadsOn) {
  ConfigText close_auto("loading_screen/@close_auto", "0");
  std::shared_ptr<LoadingScreen> screen = push(2, 1);
  EXPECT_FALSE(screen->continue_button().is_visible());
  // Five updates are more than two resources need, so it is the setting that keeps the screen open
  // and not unfinished loading.
  for (int update = 0; update < 5; ++update) system.calculate();
  EXPECT_TRUE(screen->finished());
  EXPECT_TRUE(screen->continue_button().is_visible());
  EXPECT_EQ(closed, 0);
  screen->on_continue();
  system.calculate();
  EXPECT_EQ(closed, 1);
}

// With a total of 0 the first load_next() already returns false, and progress has to read 1
// without a share of 0 out of 0.
TEST_F(LoadingScreenTest, AnEmptyGroupIsCompleteAtOnce) {
  std::shared_ptr<LoadingScreen> screen = push(0, 1);
  system.calculate();
  EXPECT_EQ(screen->progress(), 1.0f);
  EXPECT_TRUE(screen->finished());
  EXPECT_EQ(screen->animation()->percentage(), 100);
  system.calculate();
  EXPECT_EQ(closed, 1);
}

// The group's count may promise more than it holds; the screen must not wait for ever.
TEST_F(LoadingScreenTest, AGroupThatRunsDryBeforeItsCountIsComplete) {
  ConfigText tick("loading_screen/@loading_tick", "0");
  std::shared_ptr<LoadingScreen> screen = push(5, 1, -1, 2);
  // Two updates load one resource each, and the next gets false at 2 of 5. Progress must then read
  // 1 and not 0.4.
  for (int update = 0; update < 4; ++update) system.calculate();
  EXPECT_EQ(resources->loaded_count(), 2u);
  EXPECT_TRUE(screen->finished());
  EXPECT_EQ(screen->progress(), 1.0f);
  system.calculate();
  EXPECT_EQ(closed, 1);
}

TEST_F(LoadingScreenTest, ComingBackToTheScreenDoesNotStartTheGroupAgain) {
  ConfigText tick("loading_screen/@loading_tick", "0");
  std::shared_ptr<LoadingScreen> screen = push(4, 1);
  system.calculate();
  auto above = std::make_shared<LoadingScreen>(system, "menu/loading");
  // Built by hand and not with push(), so resources still points to the first screen's fake and
  // closed counts that screen alone.
  above->set_resources(std::make_unique<FakeResources>(clock, 0, 0));
  system.push(*above);
  system.calculate();
  system.pop();
  system.calculate();
  EXPECT_EQ(resources->starts, 1);
  EXPECT_EQ(resources->loaded_count(), 2u) << "loading goes on where it was";
}

TEST_F(LoadingScreenTest, TheMinimumTimeHoldsTheScreenUnlessLoadingIsFast) {
  common.values[{"menu/loading", "loading_time_min"}] = "1";
  for (const char* fast : {"0", "1"}) {
    ConfigText fast_loading("debug/@fast_game_loading", fast);
    // The clock goes back before the screen is made. Left at 1000 by the first pass, it would not
    // advance at the later step to 1000.
    clock.ms = 0;
    std::shared_ptr<LoadingScreen> screen = push(1, 0);
    system.calculate();
    // The single resource takes no time, so at 0 ms loading itself is over and only the minimum of
    // 1 s can hold the screen.
    EXPECT_EQ(screen->finished(), std::string(fast) == "1") << fast;
    clock.ms = 1000;
    system.calculate();
    EXPECT_TRUE(screen->finished()) << fast;
    system.pop();
    system.calculate();
  }
}

TEST_F(LoadingScreenTest, AResourceThatFailsStopsWithItsError) {
  ConfigText tick("loading_screen/@loading_tick", "0");
  std::shared_ptr<LoadingScreen> screen = push(3, 1, 1);
  system.calculate();
  try {
    system.calculate();
    FAIL() << "the failing resource ends the update";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Failed to load image: data/images/broken.png"), std::string::npos) << e.what();
  }
  EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace varok::game::gui
