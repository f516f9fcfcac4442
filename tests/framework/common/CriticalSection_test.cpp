/*
 * Checks a lock that its holder may enter repeatedly, first with one thread handing over to
 * another and then with four competing for a counter. Each Enter needs its own Leave; one too few
 * would block the other thread, and the join, for good.
 */
#include "framework/common/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CriticalSection, HolderMayEnterAgainAndOthersFollowOnceFullyLeft) {
  Gleam::CriticalSection section;
  section.Enter();
  section.Enter();
  section.Leave();
  section.Leave();
  bool entered = false;
  std::thread other([&] {
    section.Enter();
    entered = true;
    section.Leave();
  });
  other.join();
  EXPECT_TRUE(entered);
}

TEST(CriticalSection, KeepsThreadsOutOfEachOther) {
  Gleam::CriticalSection section;
  long counter = 0;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        section.Enter();
        section.Enter();  // nested, as the display code takes it again inside itself
        // Reading and writing in separate steps loses counts if two threads overlap.
        long seen = counter;
        counter = seen + 1;
        section.Leave();
        section.Leave();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}
