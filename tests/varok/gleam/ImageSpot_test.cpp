/*
 * Checks which change hooks a spot calls and where an image spot's pixels land. The hook test sets
 * positions and sizes and compares the noted calls. The drawing test renders a spot onto a cleared
 * picture and reduces it to a bounding box, so centring, cropping and scaling compare as four
 * edges. The test owns the image and keeps it alive while the spot uses its raw pointer.
 */
#include "src/varok/gleam/ImageSpot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"

using varok::gleam::BasicSpot;
using varok::gleam::ImageSpot;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

// The hooks a base spot calls, in order.
class HookSpot : public BasicSpot {
 public:
  void on_position_changed() override { calls.push_back("position"); }
  void on_dimensions_changed() override { calls.push_back("size"); }
  std::vector<std::string> calls;
};

TEST(BasicSpotTest, HooksRunOnlyForWhatChanged) {
  HookSpot spot;
  spot.set_rect({0, 0, 10, 10});
  // Forgets the hooks of the first set_rect, so the list below starts from a known place and size.
  spot.calls.clear();
  spot.set_position({0, 0});
  spot.set_dimensions({10, 10});
  // Only the size differs here, so set_rect calls the size hook alone; the next line moves the
  // same 20 x 10 and calls the position hook alone.
  spot.set_rect({0, 0, 20, 10});
  spot.set_rect({5, 5, 25, 15});
  EXPECT_EQ(spot.calls, (std::vector<std::string>{"position", "size", "position"}))
      << "the same point still calls; the same size does not";
  EXPECT_EQ(spot.position(), (Point2<int>{5, 5}));
  EXPECT_EQ(spot.dimensions(), (Dimensions2{20, 10}));
}

// The bounding box of the pixels an image spot draws on a cleared picture.
struct Drawn {
  // Right and bottom lie one past the last drawn pixel, so right - left is the width.
  int left, top, right, bottom;
  bool operator==(const Drawn&) const = default;
};

Drawn draw(ImageSpot& spot) {
  Gleam::MemoryImage target;
  target.CreateBlank(200, 200);
  target.ClearAll();
  {
    Gleam::Graphics g(&target);
    g.Translate(50, 50);
    spot.draw(g);
  }
  // An inside-out box: the first pixel found replaces all four edges, and a picture with nothing
  // drawn returns it unchanged, which the spot without an image relies on.
  Drawn box{200, 200, -1, -1};
  const std::vector<uint32_t> pixels = testing_support::PixelsOf(target);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (pixels[static_cast<size_t>(y * 200 + x)] != 0) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

TEST(ImageSpotTest, CentresCropsAndScalesBySpotSize) {
  struct Case {
    bool centered;
    float scale;
    Drawn expected;  // in the picture, the spot at (10, 20) + the translation (50, 50)
  };
  // The spot is 100 x 50 and the image 60 x 80. Centred, the offsets are (100 - 60) / 2 = 20 and
  // (50 - 80) / 2 = -15. At scale 0.5 the spot becomes 50 x 25 and crops the full-size image.
  const Case cases[] = {
      {true, 1.0f, {60 + 20, 70 - 15, 60 + 20 + 60, 70 - 15 + 50}},  // centred, cropped to 60 x 50
      {false, 1.0f, {60, 70, 60 + 60, 70 + 50}},
      {false, 0.5f, {60, 70, 60 + 50, 70 + 25}},  // the spot's size scaled, not the image's
  };
  auto image = testing_support::MakeFilled(60, 80, 0xFF204080u);
  for (const Case& c : cases) {
    ImageSpot spot;
    spot.set_image(image.get());
    spot.set_rect({10, 20, 110, 70});
    spot.set_centered(c.centered);
    spot.set_scale(c.scale);
    EXPECT_EQ(draw(spot), c.expected) << c.centered << " " << c.scale;
  }
  ImageSpot empty;
  empty.set_rect({0, 0, 10, 10});
  EXPECT_EQ(draw(empty), (Drawn{200, 200, -1, -1}));
  EXPECT_EQ(empty.image_size(), (Dimensions2{}));
}

TEST(ImageSpotTest, TheSourceRectangleIsOnlyKept) {
  auto image = testing_support::MakeFilled(60, 80, 0xFF204080u);
  ImageSpot spot;
  spot.set_image(image.get());
  // With no rectangle set, the whole image is the answer; clearing a set one returns to this.
  EXPECT_EQ(spot.source_rect(), Gleam::Rect(0, 0, 60, 80));
  spot.set_source_rect(Gleam::Rect(1, 2, 3, 4));
  EXPECT_EQ(spot.source_rect(), Gleam::Rect(1, 2, 3, 4));
  spot.clear_source_rect();
  EXPECT_EQ(spot.source_rect(), Gleam::Rect(0, 0, 60, 80));
}

}  // namespace
