#pragma once
// Small pictures for the drawing tests: memory images without application made from pixel
// lists, their pixels read back, and golden-picture comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "support/PngFile.h"

namespace testing_support {

// An image without application, analysed, so that its alpha flags describe its pixels.
inline std::unique_ptr<Gleam::MemoryImage> MakePicture(int width, int height, const std::vector<uint32_t>& pixels) {
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), width, height, true);
  return image;
}

// The same from rows of the given width.
inline std::unique_ptr<Gleam::MemoryImage> PictureOfWidth(const std::vector<uint32_t>& pixels, int width) {
  return MakePicture(width, static_cast<int>(pixels.size()) / width, pixels);
}

inline std::unique_ptr<Gleam::MemoryImage> MakeFilled(int width, int height, uint32_t value) {
  return MakePicture(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height), value));
}

// A sprite with every kind of pixel: opaque, partly transparent and transparent, in colour.
inline std::unique_ptr<Gleam::MemoryImage> Sprite(int size) {
  auto image = std::make_unique<Gleam::MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = x - size / 2.0 + 0.5, dy = y - size / 2.0 + 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) / (size / 2.0);
      const uint32_t alpha = r >= 1.0 ? 0 : r < 0.5 ? 255 : static_cast<uint32_t>(255 * (1.0 - r) * 2);
      const auto red = static_cast<uint32_t>(x * 255 / (size - 1));
      const auto green = static_cast<uint32_t>(y * 255 / (size - 1));
      pixels[static_cast<size_t>(y * size + x)] = alpha << 24 | red << 16 | green << 8 | 0x60;
    }
  image->SetBits(pixels.data(), size, size, true);
  return image;
}

// The pixels of a device frame that differ by more than the threshold, in some colour channel,
// from every software pixel around them: the two rasterisers may put an edge or a texel one pixel
// apart. `worst` becomes the largest of the smallest differences.
inline int FarFromNeighbours(const uint32_t* device, const uint32_t* soft, int width, int height, int threshold,
                             int& worst) {
  const auto difference = [](uint32_t p, uint32_t q) {
    int most = 0;
    for (int shift : {0, 8, 16})
      most = std::max(most, std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(q >> shift & 0xFF)));
    return most;
  };
  int far = 0;
  worst = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int best = 255;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (x + dx < 0 || x + dx >= width || y + dy < 0 || y + dy >= height) continue;
          best = std::min(best, difference(device[y * width + x], soft[(y + dy) * width + x + dx]));
        }
      }
      worst = std::max(worst, best);
      if (best > threshold) ++far;
    }
  }
  return far;
}

inline std::vector<uint32_t> PixelsOf(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  return {bits, bits + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height())};
}

// Compares the image with tests/data/<name>, or writes it there while golden pictures are being
// made.
inline void ExpectMatchesGoldenAt(Gleam::MemoryImage& image, const std::string& name) {
  const std::string path = TestDataFolder() + "/" + name;
  if (WritingGolden()) {
    ASSERT_TRUE(WritePng(path, image.Width(), image.Height(), image.GetBits())) << path;
    return;
  }
  const PngPicture golden = ReadPng(path);
  ASSERT_EQ(golden.width, image.Width()) << path;
  ASSERT_EQ(golden.height, image.Height()) << path;
  const std::vector<uint32_t> pixels = PixelsOf(image);
  int differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] != golden.pixels[i] && differing++ == 0) {
      first = i;
    }
  }
  EXPECT_EQ(differing, 0) << path << ": first difference at (" << first % static_cast<size_t>(image.Width()) << ", "
                          << first / static_cast<size_t>(image.Width()) << "): " << std::hex << pixels[first]
                          << " instead of " << golden.pixels[first];
}

// The same under tests/data/framework/.
inline void ExpectMatchesGolden(Gleam::MemoryImage& image, const std::string& name) {
  ExpectMatchesGoldenAt(image, "framework/" + name);
}

}  // namespace testing_support
