#pragma once
// Sound files read into sample data: RIFF WAVE (also the decoded-sound cache, with its "dep " and
// "xor " chunks), Sun AU and Ogg Vorbis. The readers take the whole file as bytes and check every
// size against the bytes left, so a damaged file gives an error text and no sound.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace Gleam {

using SoundDataPtr = std::shared_ptr<platform::SoundData>;

// Last-write times travel as Windows file times: 100 ns units since 1601-01-01.
uint64_t FileTimeFromUnixSeconds(int64_t seconds);

// Answers whether a "dep " chunk's source (path, file time) is unchanged.
using DependencyCheck = std::function<bool(const std::string& path, uint64_t fileTime)>;

SoundDataPtr ParseWav(const uint8_t* data, size_t size, std::string& error, const DependencyCheck& dependencyValid = {});
SoundDataPtr ParseAu(const uint8_t* data, size_t size, std::string& error);
// Decodes an Ogg Vorbis file held in memory to 16-bit samples.
SoundDataPtr DecodeOgg(const uint8_t* data, size_t size, std::string& error);

// The G.711 mu-law expansion (what sox and every AU writer use): 0x80 gives 32124, 0xFF gives 0.
int16_t MuLawToLinear(uint8_t code);

// The cache file of a decoded sound: RIFF, "fmt ", "dep " (source path and file time), "xor "
// (the scramble byte) and the scrambled "data". The RIFF size counts only the usual 36 bytes of
// header chunks, so plain WAV readers still find the samples.
std::string BuildCacheWav(const platform::SoundData& sound, const std::string& sourcePath, uint64_t sourceTime,
                          uint8_t scramble);

// Reads a whole data file through the pak layer.
bool ReadPakFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace Gleam
