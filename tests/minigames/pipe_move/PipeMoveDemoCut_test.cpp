// The cellar's demo pipe cut as the loader cuts it: every piece on a checkerboard of its own, its
// marks' ends as dots in their colours, laid in cut order left to right, against a golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/Pictures.h"

namespace varok::pipe_move {
namespace {

// The demo's pictures read straight from data/.
class DemoFolderSkin : public gleam::SkinAccess {
 public:
  // Registers itself as the skin that pictures are fetched from, and the destructor clears that
  // registration. The object must therefore exist before data.load and stay alive through it.
  DemoFolderSkin() { gleam::set_skin_access(this); }
  ~DemoFolderSkin() override { gleam::set_skin_access(nullptr); }
  // Copying is barred because a copy's destructor would clear the registration while the first
  // object is still in use.
  DemoFolderSkin(const DemoFolderSkin&) = delete;
  DemoFolderSkin& operator=(const DemoFolderSkin&) = delete;
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    const testing_support::PngPicture png =
        testing_support::ReadPng(testing_support::TestDataFolder() + "/../../" + file + ".png");
    // A width of 0 marks a picture that could not be read, and the caller gets null for it.
    if (png.width == 0) return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->SetBits(png.pixels.data(), png.width, png.height, true);
    return image;
  }
};

// Lays a colour with straight alpha over an opaque one, and the result is opaque whatever alpha
// the lower one carries. Division truncates: 200 at alpha 128 over 100 gives (25600 + 12700) / 255
// = 150.
uint32_t over(uint32_t top, uint32_t under) {
  const uint32_t a = top >> 24;
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    const uint32_t t = top >> shift & 0xFF, u = under >> shift & 0xFF;
    out |= (t * a + u * (255 - a)) / 255 << shift;
  }
  return out;
}

TEST(PipeMoveDemoCutTest, TheCellarsPipeCutIntoItsPiecesWithTheirMarks) {
  DemoFolderSkin skin;
  PipeMoveSettings settings;
  settings.key = "cellar_pipe_move";
  settings.graphics_dir = "data/gui/MiniGames/pipe_move";
  // As the cellar's key names them, without the extension that the skin's loader finds.
  settings.pipe_relative_path = "pipe";
  settings.cutting_mask_relative_path = "cutting_mask";
  settings.marking_mask_relative_path = "marking_mask";
  settings.element_shadow_alpha = 110;
  PipeMovePrecomputeData data;
  data.load(settings);
  // Stops here on a fault, because the code below dereferences every template's image.
  ASSERT_FALSE(data.fault()) << data.fault()->report();
  ASSERT_EQ(data.templates.size(), 7u) << "begin, five loose pieces, end";
  EXPECT_TRUE(is_begin_colour(data.templates.front().piece.color));

  constexpr int kGap = 4;
  int width = 0, height = 0;
  for (const ElementTemplate& t : data.templates) {
    // The gap is added after the last piece too, so the sheet ends in a 4 pixel margin.
    width += t.piece.image->Width() + kGap;
    height = std::max(height, t.piece.image->Height());
  }
  std::vector<uint32_t> sheet(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF202020u);
  const auto at = [&](int x, int y) -> uint32_t& {
    return sheet[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  };
  int left = 0;
  for (const ElementTemplate& t : data.templates) {
    Gleam::MemoryImage& image = *t.piece.image;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        // Squares are counted from the piece's own corner, so its background does not depend on
        // the widths of the pieces before it.
        const uint32_t board = (x / 8 + y / 8) % 2 ? 0xFFC0C0C0u : 0xFFF0F0F0u;
        at(left + x, y) = over(bits[y * image.Width() + x], board);
      }
    // Marks go on after the pixels, so the 3 x 3 dots lie on top of the picture.
    for (const ConnectionMark& m : t.marks)
      for (const Point2I end : {m.start, m.end})
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            // Keeps a dot within its own piece. An end at x = 0 paints columns 0 and 1 only,
            // instead of spilling into the gap or, for the first piece, before the row's start.
            const int x = std::clamp(end.x + dx, 0, image.Width() - 1);
            const int y = std::clamp(end.y + dy, 0, image.Height() - 1);
            at(left + x, y) = m.color.ToArgb() | 0xFF000000u;
          }
    // Must advance exactly as the width was summed above, or the last piece would run past the
    // sheet.
    left += image.Width() + kGap;
  }
  auto picture = testing_support::MakePicture(width, height, sheet);
  testing_support::ExpectMatchesGoldenAt(*picture, "pipe_move/demo_cut.png");
}

}  // namespace
}  // namespace varok::pipe_move
