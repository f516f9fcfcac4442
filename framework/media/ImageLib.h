#pragma once
// Image files to plain 32-bit pixel arrays and back. The readers take every file through the pak
// file functions, so pictures may live in "main.pak"; the writers write real files.
//
// Pixels are 0xAARRGGBB words, rows from the top, straight alpha. A reader gives a new image that
// the caller owns, or null; GetLastError then says why, in words, for the log of whoever asked.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/common/PooledArray.h"

namespace ImageLib {

class Image {
 public:
  Image() = default;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  virtual ~Image();

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  uint32_t* GetBits() { return pixels; }
  const uint32_t* GetBits() const { return pixels; }

  // Hands the pixels to a new owner, leaving this image empty. The buffer holds one spare word
  // after the last pixel, so that a memory image can keep it as it is, without a copy.
  Gleam::PixelArray ReleasePixels() {
    Gleam::PixelArray released(pixels, release);
    pixels = nullptr;
    width = height = 0;
    return released;
  }

  int width = 0;
  int height = 0;
  // width x height words and one spare, owned; `release` gives them back.
  uint32_t* pixels = nullptr;
  Gleam::PooledRelease<uint32_t> release;
};

// The most pixels a reader gives one image: far more than any texture of the game, and small
// enough that a damaged header cannot make a reader ask for gigabytes.
inline constexpr int64_t kMaxPixels = int64_t{8192} * 8192;

// A new image of that size with every pixel 0 (transparent black), or null when the size is
// empty, above kMaxPixels, or the memory cannot be had. A decoder that writes every pixel
// itself asks for the pixels uncleared.
Image* NewImage(int width, int height, bool cleared = true);

// The colour (0xRRGGBB) an alpha file read on its own is painted in. The resource manager sets
// it around the one image that asks for another.
extern uint32_t AlphaFillColor;

// Finds the file for the name and decodes it: a name without extension tries ".tga", ".jpg",
// ".gif", ".png", ".j2k" and ".jp2" in this order. With lookForAlpha, "_name.ext" or else
// "name_.*" gives the alpha channel (its blue channel), or alone the whole picture in
// AlphaFillColor.
Image* ReadImageFile(const std::string& name, bool lookForAlpha);
// The extensions the readers take, with their dot, in the order above.
std::vector<std::string> ReaderExtensions();

// One reader each, by the full file name.
Image* ReadTgaImage(const std::string& fileName);
Image* ReadGifImage(const std::string& fileName);
Image* ReadPngImage(const std::string& fileName);
Image* ReadJpegImage(const std::string& fileName);
Image* ReadJ2kImage(const std::string& fileName);

// The same decoders over bytes in memory (the readers load the file and call these).
Image* DecodeTga(const uint8_t* data, size_t size);
Image* DecodeGif(const uint8_t* data, size_t size);
Image* DecodePng(const uint8_t* data, size_t size);
Image* DecodeJpeg(const uint8_t* data, size_t size);
Image* DecodeJ2k(const uint8_t* data, size_t size);

// The bytes of an 8-bit RGBA PNG file, for a writer that places the file itself. False when the
// image is empty or cannot be encoded.
bool EncodePng(const Image* image, std::string& out);
// Written to a temporary file beside the target and renamed over it: a failed write keeps the
// old file. False when the image is empty or the file cannot be written.
bool WritePngFile(const std::string& path, const Image* image);
// Alpha is dropped; quality 0 to 100.
bool WriteJpegFile(const std::string& path, const Image* image, int quality);

// The JPEG-2000 decoder is linked in; these keep the switch by which the application lets it
// be used from its construction to its shut-down. Free gives false when it was not loaded.
void LoadJ2kCodec();
bool FreeJ2kCodec();
bool IsJ2kCodecLoaded();

// Why the last read on this thread gave no image; empty after a read that gave one.
const std::string& GetLastError();
// For the decoders: records the reason and gives null.
Image* Fail(const std::string& reason);
void ClearLastError();

}  // namespace ImageLib
