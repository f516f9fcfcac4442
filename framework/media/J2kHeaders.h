#pragma once
// What a JPEG-2000 file will cost to decode, read from its own headers before OpenJPEG sees it.
// OpenJPEG allocates every tile's and component's records while it reads the main header, and
// every precinct and code block of a tile before it decodes it, so a file of a hundred bytes can
// make it ask for gigabytes; the limits here hold the cost to a bounded multiple of the file's
// size.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ImageLib {

// Grey, colour, and colour with alpha; more components are no picture of ours.
inline constexpr uint32_t kMaxJ2kComponents = 4;

// Empty when the file (a ".j2k" code stream or a ".jp2" file) may go to the decoder; else the
// reason it may not. The caller has told the two kinds apart by their first bytes.
std::string J2kRefusal(const uint8_t* data, size_t size, bool jp2);

}  // namespace ImageLib
