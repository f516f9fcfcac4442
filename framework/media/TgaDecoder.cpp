// TGA: the 32-bit uncompressed true-colour files the game's tools write. Each pixel is stored
// blue, green, red, alpha, which is the little-endian 0xAARRGGBB word itself.
#include <cstring>
#include <string>

#include "framework/media/ImageLib.h"

namespace ImageLib {

namespace {

constexpr size_t kHeaderSize = 18;
constexpr int kTrueColour = 2;
// Descriptor bit 5: the first stored row is the top row.
constexpr uint8_t kTopFirst = 0x20;

unsigned Word(const uint8_t* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

}  // namespace

Image* DecodeTga(const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return Fail("TGA header is cut short");
  const unsigned idLength = data[0];
  const unsigned colourMapType = data[1];
  const unsigned imageType = data[2];
  const unsigned colourMapLength = Word(data + 5);
  const unsigned colourMapEntryBits = data[7];
  const int width = static_cast<int>(Word(data + 12));
  const int height = static_cast<int>(Word(data + 14));
  const unsigned bitsPerPixel = data[16];
  const uint8_t descriptor = data[17];

  if (bitsPerPixel != 32) return Fail("TGA with " + std::to_string(bitsPerPixel) + " bits per pixel, not 32");
  if (imageType != kTrueColour) return Fail("TGA of image type " + std::to_string(imageType) + " (compressed or not true colour)");
  // An image ID and a colour map a true-colour file does not need sit between header and pixels.
  size_t offset = kHeaderSize + idLength;
  if (colourMapType != 0) offset += (static_cast<size_t>(colourMapLength) * colourMapEntryBits + 7) / 8;
  if (width == 0 || height == 0) return Fail("TGA without pixels");
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (offset > size || (size - offset) / rowBytes < static_cast<size_t>(height)) {
    return Fail("TGA pixel data is cut short");
  }
  Image* image = NewImage(width, height, false);
  if (image == nullptr) return nullptr;
  const bool topFirst = (descriptor & kTopFirst) != 0;
  for (int row = 0; row < height; ++row) {
    const int target = topFirst ? row : height - 1 - row;
    std::memcpy(image->pixels + static_cast<size_t>(target) * static_cast<size_t>(width),
                data + offset + static_cast<size_t>(row) * rowBytes, rowBytes);
  }
  return image;
}

}  // namespace ImageLib
