#pragma once
// Reading and writing 32-bit 0xAARRGGBB pictures as 8-bit RGBA PNG files, for golden images.
// Straight alpha is what PNG stores, so a picture goes to disk and back unchanged.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

struct PngPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

inline bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < bytes.size() / 4; ++i) {
    const uint32_t p = pixels[i];
    bytes[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    bytes[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    bytes[i * 4 + 2] = static_cast<uint8_t>(p);
    bytes[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
  }
  return png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
}

// An empty picture (width 0) when the file is missing or damaged.
inline PngPicture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  PngPicture picture;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return picture;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.pixels.resize(bytes.size() / 4);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint32_t>(bytes[i * 4 + 3]) << 24 | static_cast<uint32_t>(bytes[i * 4]) << 16 |
                        static_cast<uint32_t>(bytes[i * 4 + 1]) << 8 | bytes[i * 4 + 2];
  }
  return picture;
}

// The folder of the test data: VAROK_TEST_DATA as ctest sets it, else the source tree's.
inline std::string TestDataFolder() {
  if (const char* folder = std::getenv("VAROK_TEST_DATA")) {
    return folder;
  }
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/')) + "/../data";
}

// Golden pictures are written instead of compared while VAROK_WRITE_GOLDEN is set; that is how
// they are made, once, after the picture was checked by eye.
inline bool WritingGolden() { return std::getenv("VAROK_WRITE_GOLDEN") != nullptr; }

}  // namespace testing_support
