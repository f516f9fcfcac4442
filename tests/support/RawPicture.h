#pragma once
// The raw picture files that the drivers of the scipy checks read and write: the width and the
// height as little-endian u32, then the ARGB pixels as u32, row by row (raw_picture.py beside
// this writes and reads them).
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace testing_support {

// Null when the file is short or a side is 0 or above 4096.
inline std::shared_ptr<Gleam::MemoryImage> ReadRawPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  uint32_t size[2] = {0, 0};
  in.read(reinterpret_cast<char*>(size), sizeof size);
  if (!in || size[0] == 0 || size[1] == 0 || size[0] > 4096 || size[1] > 4096) return nullptr;
  std::vector<uint32_t> pixels(static_cast<size_t>(size[0]) * size[1]);
  in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 4));
  if (!in) return nullptr;
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), static_cast<int>(size[0]), static_cast<int>(size[1]), false);
  return image;
}

inline bool WriteRawPicture(const std::string& path, Gleam::MemoryImage& image) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t size[2] = {static_cast<uint32_t>(image.Width()), static_cast<uint32_t>(image.Height())};
  out.write(reinterpret_cast<const char*>(size), sizeof size);
  out.write(reinterpret_cast<const char*>(image.GetBits()),
            static_cast<std::streamsize>(size[0]) * static_cast<std::streamsize>(size[1]) * 4);
  return static_cast<bool>(out);
}

}  // namespace testing_support
