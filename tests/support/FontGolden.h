#pragma once
// Golden pictures of drawn text under tests/data/fonts/, written instead of compared while
// golden pictures are being made (VAROK_WRITE_GOLDEN set).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Pictures.h"

namespace testing_support {

inline void ExpectMatchesFontGolden(Gleam::MemoryImage& image, const std::string& name) {
  const std::string path = TestDataFolder() + "/fonts/" + name;
  if (WritingGolden()) {
    ASSERT_TRUE(WritePng(path, image.Width(), image.Height(), image.GetBits())) << path;
    return;
  }
  const PngPicture golden = ReadPng(path);
  ASSERT_EQ(golden.width, image.Width()) << path;
  ASSERT_EQ(golden.height, image.Height()) << path;
  const std::vector<uint32_t> pixels = PixelsOf(image);
  size_t differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != golden.pixels[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u) << path;
}

}  // namespace testing_support
