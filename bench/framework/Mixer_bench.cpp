// The mixer's cost and the Ogg Vorbis decoder's speed.
//
// Mix: one second of 32 voices (mono and stereo, 22050 and 44100 Hz sounds, each with its own
// volume, pan and pitch) mixed in blocks of 1024 frames as the audio thread asks for them. The
// counter "realtime_share" is the CPU time of that second as a share of one second; the goal is
// well under 1 %. The decoders are timed on the wall clock, as oggdec's time is spent in a child.
//
// Decode: a ten-second stereo Ogg Vorbis file (made with sox when the benchmark starts) decoded
// by our loader (Tremor) and by oggdec (libvorbis, writing to /dev/null; its time includes
// starting the process). Needs sox and oggdec.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/media/SoundFile.h"
#include "platform/Audio.h"

namespace {

std::shared_ptr<platform::SoundData> Noise(int channels, int rate, size_t frames, uint32_t seed) {
  auto sound = std::make_shared<platform::SoundData>();
  sound->format = {channels, rate, 16};
  sound->bytes.resize(frames * static_cast<size_t>(channels) * 2);
  for (size_t i = 0; i + 1 < sound->bytes.size(); i += 2) {
    seed = seed * 1664525u + 1013904223u;
    sound->bytes[i] = static_cast<uint8_t>(seed >> 16);
    sound->bytes[i + 1] = static_cast<uint8_t>(seed >> 24);
  }
  return sound;
}

void BM_MixOneSecond32Voices(benchmark::State& state) {
  platform::Mixer mixer;
  std::vector<std::shared_ptr<platform::Voice>> voices;
  for (int i = 0; i < 32; ++i) {
    auto voice = mixer.create_voice(Noise(1 + i % 2, i % 3 == 0 ? 22050 : 44100, 30000 + 997 * static_cast<size_t>(i), static_cast<uint32_t>(i)));
    voice->set_volume(-100 * (i % 20));
    voice->set_pan(-5000 + 300 * i);
    voice->set_frequency(static_cast<int>(voice->frequency() * (0.75 + 0.02 * i)));
    voice->play(true);
    voices.push_back(voice);
  }
  std::vector<int16_t> block(2 * 1024);
  for (auto _ : state) {
    for (int frames = 0; frames < platform::kMixRate; frames += 1024) {
      mixer.mix(block.data(), 1024);
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.counters["realtime_share"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecond32Voices)->Unit(benchmark::kMillisecond);

const std::string& OggFile() {
  static const std::string path = [] {
    std::string file = "/tmp/varok-mixer-bench.ogg";
    std::string command = "sox -n -r 44100 -c 2 -C 3 " + file + " synth 10 sine 440 sine 554 vol 0.5 2>/dev/null";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sox is needed for the decoding benchmarks\n");
    return file;
  }();
  return path;
}

void BM_DecodeOgg_Ours(benchmark::State& state) {
  std::ifstream in(OggFile(), std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    std::string error;
    Gleam::SoundDataPtr sound = Gleam::DecodeOgg(bytes.data(), bytes.size(), error);
    if (!sound) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(sound);
  }
}
BENCHMARK(BM_DecodeOgg_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeOgg_Oggdec(benchmark::State& state) {
  std::string command = "oggdec -Q -o /dev/null " + OggFile();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("oggdec failed or is missing");
  }
}
BENCHMARK(BM_DecodeOgg_Oggdec)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
