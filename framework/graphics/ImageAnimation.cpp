/*
 * Settles an animation's frame count, order and timing from fields set beforehand, so SetUp has to
 * run after they are filled.
 */
#include "framework/graphics/ImageAnimation.h"

#include <cstddef>
#include <numeric>

namespace Gleam {

void ImageAnimation::SetFrameDelay(int index, int delay) {
  if (index < 0) {
    return;
  }
  const auto needed = static_cast<std::size_t>(index) + 1;
  if (frameDelays.size() < needed) {
    frameDelays.resize(needed, 0);
  }
  frameDelays[static_cast<std::size_t>(index)] = delay;
}

void ImageAnimation::SetUp(int cells, int beginDelay, int endDelay) {
  frameCount = cells > 0 ? cells : 1;
  if (frameDelay <= 0) {
    frameDelay = 1;
  }
  if (type == AnimPingPong && frameCount > 1) {
    frameMap.clear();
    for (int i = 0; i < cells; ++i) {
      frameMap.push_back(i);
    }
    // The way back skips both end cells, so a repeat doubles neither: 4 cells give 0 1 2 3 2 1.
    for (int i = cells - 2; i >= 1; --i) {
      frameMap.push_back(i);
    }
  }
  // The map's length must replace the cell count before the end delay picks the last frame.
  if (!frameMap.empty()) {
    frameCount = static_cast<int>(frameMap.size());
  }
  if (beginDelay > 0) {
    SetFrameDelay(0, beginDelay);
  }
  if (endDelay > 0) {
    SetFrameDelay(frameCount - 1, endDelay);
  }
  if (frameDelays.empty()) {
    totalTime = frameDelay * frameCount;
  } else {
    // With frameDelay 10, three frames and a begin delay of 5, the list 5, 0, 0 becomes 5, 10, 10
    // and totals 25.
    frameDelays.resize(static_cast<std::size_t>(frameCount), 0);
    for (int& delay : frameDelays) {
      if (delay < 1) {
        delay = frameDelay;
      }
    }
    totalTime = std::accumulate(frameDelays.begin(), frameDelays.end(), 0);
  }
  if (!frameMap.empty()) {
    frameMap.resize(static_cast<std::size_t>(frameCount), 0);
  }
}

}  // namespace Gleam
