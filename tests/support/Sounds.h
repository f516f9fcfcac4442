#pragma once
// Test sounds (tests/data/sounds, made by scripts/make_sounds.sh) and the outside decoders they
// are checked against. A missing tool makes the run's exit code -1, which the tests report.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileContent.h"
#include "support/RunProgram.h"

namespace testing_support {

inline std::string SoundDataFolder() {
  std::string here = __FILE__;
  const char* folder = std::getenv("VAROK_TEST_DATA");
  return (folder ? std::string(folder) : here.substr(0, here.rfind('/')) + "/../data") + "/sounds";
}

inline std::string TestSound(const std::string& name) { return SoundDataFolder() + "/" + name; }

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  const std::string bytes = FileContent(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<int16_t> AsSamples(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

inline std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
  return AsSamples(std::string(bytes.begin(), bytes.end()));
}

// Python's own wave module: "channels rate bits" on the first line, then the frames in hex.
inline ProgramRun PythonWave(const std::string& path) {
  return RunProgram({"/usr/bin/python3", "-c",
                     "import sys, wave\n"
                     "w = wave.open(sys.argv[1], 'rb')\n"
                     "print(w.getnchannels(), w.getframerate(), 8 * w.getsampwidth())\n"
                     "print(w.readframes(w.getnframes()).hex())\n",
                     path});
}

// Interleaved 16-bit samples as a PCM WAV file.
inline void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  auto tag = [&out](const char* four) { out.insert(out.end(), four, four + 4); };
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  tag("RIFF");
  put(36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * channels * 2), 4);
  put(static_cast<uint32_t>(channels * 2), 2);
  put(16, 2);
  tag("data");
  put(data_bytes, 4);
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  WriteBytes(path, out);
}

}  // namespace testing_support
