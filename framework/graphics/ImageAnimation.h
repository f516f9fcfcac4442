#pragma once
// How the cells of an image play as an animation. The resource manager fills it from a
// resource's attributes and then calls SetUp; the drawing code itself never consults it.
#include <vector>

namespace Gleam {

class ImageAnimation {
 public:
  enum Type { AnimNone = 0, AnimOnce = 1, AnimPingPong = 2, AnimLoop = 3 };

  // Grows the per-frame list with zeros as far as needed.
  void SetFrameDelay(int index, int delay);
  // Derives the frame count, frame map and total time from the cell count and what the
  // resource gave; a delay below 1 in the list falls back to frameDelay.
  void SetUp(int cells, int beginDelay, int endDelay);

  int type = AnimNone;
  int frameDelay = 1;
  int frameCount = 1;
  // Empty: every frame takes frameDelay.
  std::vector<int> frameDelays;
  // Empty: frame i shows cell i.
  std::vector<int> frameMap;
  int totalTime = 0;
};

}  // namespace Gleam
