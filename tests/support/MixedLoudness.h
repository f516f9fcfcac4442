#pragma once
// What a test hears of the program's sound: the mean loudness, in sample steps, of the next
// frames that the (paused) audio device mixes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Audio.h"

namespace testing_support {

inline double MixedLoudness(size_t frames) {
  std::vector<int16_t> samples(2 * frames);
  platform::AudioDevice::mixer().mix(samples.data(), frames);
  double sum = 0;
  for (int16_t s : samples) sum += std::abs(s);
  return sum / static_cast<double>(samples.size());
}

}  // namespace testing_support
