/*
 * Checks how SetUp derives the frame map, per-frame delays, frame count and total time from the
 * cell count, the animation type and the delays. The tests assign fields and call SetFrameDelay
 * before SetUp, since SetUp reads those values.
 */
#include "framework/graphics/ImageAnimation.h"

#include <gtest/gtest.h>

using Gleam::ImageAnimation;

TEST(ImageAnimation, PingPongRunsThereAndBack) {
  ImageAnimation animation;
  animation.type = ImageAnimation::AnimPingPong;
  animation.frameDelay = 10;
  animation.SetUp(4, 0, 0);
  // The way back skips both end cells, so a repeating run never shows cell 3 or cell 0 twice in a
  // row. Six frames of 10 give 60.
  EXPECT_EQ(animation.frameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
  EXPECT_EQ(animation.frameCount, 6);
  EXPECT_EQ(animation.totalTime, 60);
}

TEST(ImageAnimation, BeginAndEndDelaysReplaceTheirFrames) {
  struct Case {
    int cells, begin, end;
    std::vector<int> delays;
    int total;
  } cases[] = {
      {3, 50, 0, {50, 10, 10}, 70},
      {3, 0, 40, {10, 10, 40}, 60},
      {3, 50, 40, {50, 10, 40}, 100},
      {1, 50, 40, {40}, 40},
  };
  // A begin or end delay of 0 leaves the normal delay of 10. With one cell, first and last frame
  // coincide and the end delay wins, 40 over 50.
  for (const Case& c : cases) {
    ImageAnimation animation;
    animation.type = ImageAnimation::AnimLoop;
    animation.frameDelay = 10;
    animation.SetUp(c.cells, c.begin, c.end);
    EXPECT_EQ(animation.frameDelays, c.delays);
    EXPECT_EQ(animation.totalTime, c.total);
  }
}

TEST(ImageAnimation, FrameMapDecidesTheFrameCount) {
  ImageAnimation animation;
  animation.type = ImageAnimation::AnimOnce;
  animation.frameDelay = 5;
  animation.frameMap = {3, 1, 1, 0, 2};
  // Leaves the list at {0, 20}, shorter than the five-entry map, so SetUp must fill both the zero
  // and the missing entries: 5 + 20 + 5 + 5 + 5 = 40.
  animation.SetFrameDelay(1, 20);
  animation.SetUp(4, 0, 0);
  EXPECT_EQ(animation.frameCount, 5);
  // Unset delays fall back to the frame delay.
  EXPECT_EQ(animation.frameDelays, (std::vector<int>{5, 20, 5, 5, 5}));
  EXPECT_EQ(animation.totalTime, 40);
}

TEST(ImageAnimation, NoCellsAndNoDelayStillGiveOneFrame) {
  ImageAnimation animation;
  animation.frameDelay = 0;
  animation.SetUp(0, 0, 0);
  EXPECT_EQ(animation.frameCount, 1);
  EXPECT_EQ(animation.frameDelay, 1);
  EXPECT_EQ(animation.totalTime, 1);
}

TEST(ImageAnimation, SetFrameDelayGrowsTheListWithZeros) {
  ImageAnimation animation;
  animation.SetFrameDelay(3, 7);
  EXPECT_EQ(animation.frameDelays, (std::vector<int>{0, 0, 0, 7}));
}
