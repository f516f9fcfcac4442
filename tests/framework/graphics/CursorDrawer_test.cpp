/*
 * Draws a small one-colour cursor onto a plain target through CursorImageDrawer and compares the
 * result as rows of text. Fill prepares both images, and Rows turns the target into a picture that
 * a failed comparison prints readably.
 */
#include "framework/graphics/CursorDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace {

constexpr uint32_t kBackground = 0xFF000000u;
constexpr uint32_t kInk = 0xFF00FF00u;

// Writing through GetBits goes past the image's own drawing, so the change is announced first and
// the new bits are analysed after that.
void Fill(Gleam::MemoryImage& image, int width, int height, uint32_t colour) {
  image.CreateBlank(width, height);
  std::fill_n(image.GetBits(), width * height, colour);
  image.MarkBitsChanged();
  image.AnalyseBits();
}

std::vector<std::string> Rows(Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  std::vector<std::string> rows;
  for (int y = 0; y < image.Height(); ++y) {
    std::string row;
    // Only the exact ink colour counts as '#'; a pixel blended with the background would show as
    // '.' and fail the comparison.
    for (int x = 0; x < image.Width(); ++x) row += bits[y * image.Width() + x] == kInk ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// Odd sizes show the integer halves: a 3 x 4 image centred on (4, 3) starts at (3, 1).
TEST(CursorImageDrawer, DrawsTheWholeImageCentredOnThePoint) {
  Gleam::MemoryImage target(nullptr);
  Fill(target, 9, 7, kBackground);
  Gleam::MemoryImage cursor(nullptr);
  Fill(cursor, 3, 4, kInk);

  Gleam::CursorImageDrawer drawer(&cursor);
  Gleam::Graphics g(&target);
  drawer.Draw(&g, 4, 3);
  EXPECT_EQ(Rows(target), (std::vector<std::string>{
                              ".........",
                              "...###...",
                              "...###...",
                              "...###...",
                              "...###...",
                              ".........",
                              ".........",
                          }));
}

TEST(CursorImageDrawer, WithoutAnImageDrawsNothing) {
  Gleam::MemoryImage target(nullptr);
  Fill(target, 4, 4, kBackground);
  // A null image is a valid argument here: Draw has to return with the target untouched.
  Gleam::CursorImageDrawer drawer(nullptr);
  Gleam::Graphics g(&target);
  drawer.Draw(&g, 2, 2);
  EXPECT_EQ(Rows(target), (std::vector<std::string>{"....", "....", "....", "...."}));
}
