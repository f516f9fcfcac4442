// Reads arbitrary bytes as a WAV file (with the cache's "dep " and "xor " chunks) and as an AU
// file. Every input must give a sound whose samples fit its format, or an error text; never a
// crash, a leak, a hang or an allocation beyond what the input can back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/media/SoundFile.h"

namespace {

void Check(const Gleam::SoundDataPtr& sound, const std::string& error, size_t size) {
  if (!sound) {
    if (error.empty()) __builtin_trap();
    return;
  }
  const platform::PcmFormat& f = sound->format;
  if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate < 1) __builtin_trap();
  // mu-law doubles the bytes; nothing else grows them.
  if (sound->bytes.size() > 2 * size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  Gleam::SoundDataPtr wav =
      Gleam::ParseWav(data, size, error, [](const std::string& path, uint64_t time) { return (path.size() + time) % 2 == 0; });
  Check(wav, error, size);
  error.clear();
  Check(Gleam::ParseAu(data, size, error), error, size);
  return 0;
}
