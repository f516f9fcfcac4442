/*
 * Tests the screen stack through the order in which its hooks run. A recording system and
 * recording screens append to one shared log, which the tests compare with the expected sequence.
 * push, push_modal and pop only queue a command and announce it; calculate carries the queue out
 * and then updates the screens. Later tests destroy screens while they are on the stack, in the
 * queue or in the middle of their own update.
 */
#include "src/varok/screens/ScreenSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/varok/screens/Screen.h"

using varok::screens::Screen;
using varok::screens::ScreenSystem;
using ::testing::ElementsAre;

namespace {

using Log = std::vector<std::string>;

// The before_ hooks are logged when a command is queued, the on_ hooks while calculate runs, so
// the position of an entry in the log tells which phase called it.
class RecordingSystem : public ScreenSystem {
 public:
  explicit RecordingSystem(Log& log) : m_log(log) {}
  void before_push(Screen&) override { m_log.push_back("sys.before_push"); }
  void before_push_modal(Screen&) override { m_log.push_back("sys.before_push_modal"); }
  void before_pop() override { m_log.push_back("sys.before_pop"); }
  void on_pushed(Screen&) override { m_log.push_back("sys.on_pushed"); }
  void on_pushed_modal(Screen&) override { m_log.push_back("sys.on_pushed_modal"); }
  void on_popping() override { m_log.push_back("sys.on_popping"); }
  void on_calculate() override { m_log.push_back("sys.on_calculate"); }

 private:
  Log& m_log;
};

class RecordingScreen : public Screen {
 public:
  RecordingScreen(ScreenSystem& system, std::string name, Log& log) : Screen(system), m_name(std::move(name)), m_log(log) {}
  void activate() override { note("activate"); }
  void deactivate() override { note("deactivate"); }
  void on_command_queued_nonmodal() override { note("queued_nonmodal"); }
  void on_activated() override { note("on_activated"); }
  void on_deactivated() override { note("on_deactivated"); }
  void on_command_queued() override { note("queued"); }
  void on_calculate() override {
    note("calc");
    // This has to stay the last statement: a test may destroy the screen from on_calc, after which
    // no member may be touched.
    if (on_calc) on_calc();
  }
  std::function<void()> on_calc;

 private:
  void note(const char* what) { m_log.push_back(m_name + "." + what); }
  std::string m_name;
  Log& m_log;
};

// The order of the members matters. Everything below log keeps a reference to it, and the screens
// are destroyed before the system, which a dying screen may still reach to queue a pop.
class ScreenStackTest : public ::testing::Test {
 protected:
  Log log;
  RecordingSystem system{log};
  RecordingScreen a{system, "A", log};
  RecordingScreen b{system, "B", log};
  RecordingScreen m{system, "M", log};
};

TEST_F(ScreenStackTest, APushIsOnlyQueuedUntilTheNextCalculate) {
  system.push(a);
  EXPECT_TRUE(system.stack_empty());
  EXPECT_TRUE(system.commands_pending());
  // The stack is empty, so there is no top screen to tell about the queued command.
  EXPECT_THAT(log, ElementsAre("sys.before_push"));
  system.calculate();
  EXPECT_EQ(system.top_screen(), &a);
  EXPECT_FALSE(system.commands_pending());
  EXPECT_TRUE(a.is_active());
  EXPECT_THAT(log, ElementsAre("sys.before_push", "sys.on_pushed", "A.on_activated", "A.activate", "sys.on_calculate",
                               "A.calc"));
}

TEST_F(ScreenStackTest, PushingOverAScreenDeactivatesItInOrder) {
  system.push(a);
  system.calculate();
  log.clear();
  system.push(b);
  system.calculate();
  EXPECT_FALSE(a.is_active());
  // The first three entries come from push, the rest from calculate. A is fully deactivated before
  // the system hears of the push, and there is no A.calc because a non-modal top hides what lies
  // below it.
  EXPECT_THAT(log, ElementsAre("sys.before_push", "A.queued_nonmodal", "A.queued", "A.deactivate", "A.on_deactivated",
                               "sys.on_pushed", "B.on_activated", "B.activate", "sys.on_calculate", "B.calc"));
}

TEST_F(ScreenStackTest, AModalScreenLeavesTheOneBelowActiveAndCalculatedFirst) {
  system.push(a);
  system.calculate();
  system.push_modal(m);
  log.clear();
  system.calculate();
  EXPECT_TRUE(a.is_active());
  EXPECT_TRUE(m.is_modal());
  // A gets on_deactivated, since it is no longer the top, but not deactivate, since it stays
  // active. Updates run from the bottom up, so A is calculated before M.
  EXPECT_THAT(log, ElementsAre("A.on_deactivated", "sys.on_pushed_modal", "M.on_activated", "M.activate",
                               "sys.on_calculate", "A.calc", "M.calc"));

  // Under a modal top, queueing tells the top only through its general hook.
  log.clear();
  system.pop();
  EXPECT_THAT(log, ElementsAre("sys.before_pop", "M.queued"));
  log.clear();
  system.calculate();
  // A was still active: it is told it is the top again, but not activated.
  EXPECT_THAT(log, ElementsAre("M.deactivate", "M.on_deactivated", "sys.on_popping", "A.on_activated",
                               "sys.on_calculate", "A.calc"));
}

TEST_F(ScreenStackTest, TwoPopsInOneFramePopTwoScreens) {
  system.push(a);
  system.push(b);
  system.calculate();
  system.pop();
  system.pop();
  system.calculate();
  EXPECT_TRUE(system.stack_empty());
  system.pop();
  system.calculate();  // a pop on an empty stack does nothing
  EXPECT_TRUE(system.stack_empty());
}

TEST_F(ScreenStackTest, PushingTheTopAgainMovesItWithEveryHook) {
  system.push(a);
  system.calculate();
  log.clear();
  system.push(a);
  system.calculate();
  // The screen is moved rather than entered twice: the size stays 1 although A was pushed twice.
  EXPECT_EQ(system.stack_size(), 1u);
  EXPECT_THAT(log, ElementsAre("sys.before_push", "A.queued_nonmodal", "A.queued", "A.deactivate", "A.on_deactivated",
                               "sys.on_pushed", "A.on_activated", "A.activate", "sys.on_calculate", "A.calc"));
}

TEST_F(ScreenStackTest, DestroyingTheActiveTopQueuesOnePopAndLeavesANullEntry) {
  auto c = std::make_unique<RecordingScreen>(system, "C", log);
  system.push(a);
  system.push(*c);
  system.calculate();
  // The stack does not own C. Its destruction empties the entry at once, so top_screen is null
  // until the queued pop runs in the next calculate and uncovers A.
  c.reset();
  EXPECT_TRUE(system.commands_pending());
  EXPECT_EQ(system.top_screen(), nullptr);
  system.calculate();
  EXPECT_EQ(system.top_screen(), &a);
  EXPECT_TRUE(a.is_active());
  EXPECT_EQ(system.stack_size(), 1u);
}

TEST_F(ScreenStackTest, WithAPopQueuedDestroyingTheTopQueuesNoSecondPop) {
  auto c = std::make_unique<RecordingScreen>(system, "C", log);
  system.push(a);
  system.push(b);
  system.push(*c);
  system.calculate();
  // The stack is A, B, C with one pop waiting. If destroying C queued another, the next calculate
  // would remove B as well and leave A on top.
  system.pop();
  c.reset();
  system.calculate();
  // One pop: the null entry of C left, B is the top.
  EXPECT_EQ(system.top_screen(), &b);
}

TEST_F(ScreenStackTest, NullEntriesUnderTheTopLeaveWithThePopThatUncoversThem) {
  auto c = std::make_unique<RecordingScreen>(system, "C", log);
  system.push(a);
  system.push(*c);
  system.push(b);
  system.calculate();
  c.reset();  // not the top: no pop is queued
  EXPECT_FALSE(system.commands_pending());
  // The stack is now A, null, B. The single pop takes B and then the null entry it uncovers, so A
  // is the top and the size is 1.
  system.pop();
  system.calculate();
  EXPECT_EQ(system.top_screen(), &a);
  EXPECT_EQ(system.stack_size(), 1u);
  EXPECT_TRUE(a.is_active());
}

TEST_F(ScreenStackTest, AScreenThatDestroysItselfInItsOwnUpdateIsSafe) {
  auto c = std::make_unique<RecordingScreen>(system, "C", log);
  system.push_modal(*c);
  // B has to be modal too: under a non-modal top C would not be calculated, and its on_calc would
  // never run.
  system.push_modal(b);
  system.calculate();
  c->on_calc = [&c] { c.reset(); };
  // C's entry becomes null in the middle of this pass, and the pass must still finish with B on
  // top.
  system.calculate();
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(system.top_screen(), &b);
  system.pop();
  system.calculate();
  EXPECT_TRUE(system.stack_empty());
}

TEST_F(ScreenStackTest, AScreenDestroyedWhileItsPushIsQueuedIsNeverPushed) {
  auto c = std::make_unique<RecordingScreen>(system, "C", log);
  system.push(a);
  system.push(*c);
  // The queued command must not keep a pointer to the destroyed screen; calculate drops it and
  // pushes only A.
  c.reset();
  system.calculate();
  EXPECT_EQ(system.top_screen(), &a);
  EXPECT_EQ(system.stack_size(), 1u);
}

TEST_F(ScreenStackTest, CommandsQueuedDuringCalculateRunInTheSameCalculate) {
  RecordingScreen pusher(system, "P", log);
  struct Chain : RecordingScreen {
    using RecordingScreen::RecordingScreen;
    Screen* next = nullptr;
    void on_activated() override {
      RecordingScreen::on_activated();
      // This runs inside calculate, while the push of this screen is being carried out. Clearing
      // next afterwards keeps a later activation from pushing again.
      if (next != nullptr) screen_system().push(*next);
      next = nullptr;
    }
  } chain(system, "K", log);
  chain.next = &b;
  system.push(chain);
  system.calculate();
  // One calculate was enough for both pushes, so the queue is worked through until it is empty,
  // not just as far as it reached at the start.
  EXPECT_EQ(system.top_screen(), &b);
  EXPECT_TRUE(system.commands_empty());
}

}  // namespace
