/*
 * Checks how a tooltip cuts its background into nine pieces, limits borders and paddings, mirrors
 * itself, finds its place beside a point and draws its frame around a content control. The
 * background picture encodes each pixel's own coordinates in its colour, so a piece or a drawn
 * pixel tells which part of the source it came from. Borders and paddings are put into the skin as
 * strings, and this has to happen before the tooltip under test is built.
 */
#include "src/varok/gleam/Tooltip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/Pictures.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 16;

// Every pixel says where it lies: x in green, y in blue.
std::unique_ptr<Gleam::MemoryImage> positions_picture() {
  // Steps of ten leave room to round off small blending losses. The largest values are 190 and
  // 150; a coordinate above 25 would pass 255 and spill out of its byte, so the picture must stay
  // small.
  std::vector<uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<size_t>(y * kWidth + x)] = 0xFF000000u | static_cast<uint32_t>(x * 10) << 8 |
                                                    static_cast<uint32_t>(y * 10);
  return testing_support::MakePicture(kWidth, kHeight, pixels);
}

// A rectangle given by its top-left corner and size, in the background's pixels.
struct Piece {
  int x, y, width, height;
  bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << p.x << "," << p.y << " " << p.width << "x" << p.height;
}

class TooltipTest : public ::testing::Test {
 protected:
  // The skin is given the bare pointer, while the fixture's background member owns the picture.
  TooltipTest() : background(positions_picture()) { common.images["tip"] = background.get(); }

  // Sets the four borders for tooltips built afterwards; a later call replaces the values of an
  // earlier one.
  void borders(int left, int top, int right, int bottom) {
    common.values[{"tip/border", "left"}] = std::to_string(left);
    common.values[{"tip/border", "top"}] = std::to_string(top);
    common.values[{"tip/border", "right"}] = std::to_string(right);
    common.values[{"tip/border", "bottom"}] = std::to_string(bottom);
  }

  // Where a piece came from: its first pixel's place in the background, and its size.
  static Piece origin(const Tooltip& tip, TooltipFrame::Piece which) {
    Gleam::MemoryImage* piece = tip.piece(which);
    // A piece that is absent or has no area gives {-1, -1, 0, 0}, a place no real pixel can have,
    // and its bits are not read.
    if (piece == nullptr || piece->width == 0 || piece->height == 0) return {-1, -1, 0, 0};
    const uint32_t first = piece->GetBits()[0];
    return {static_cast<int>(first >> 8 & 0xFF) / 10, static_cast<int>(first & 0xFF) / 10, piece->width,
            piece->height};
  }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  std::unique_ptr<Gleam::MemoryImage> background;
};

TEST_F(TooltipTest, TheBackgroundIsCutIntoNinePieces) {
  borders(3, 2, 4, 5);
  Tooltip tip("tip");
  // The order must follow the values of TooltipFrame::Piece, since the loop casts its index to
  // that type. The centre gets what the borders leave: 20 - 3 - 4 = 13 wide and 16 - 2 - 5 = 9
  // high. The right column starts at 20 - 4 = 16 and the bottom row at 16 - 5 = 11.
  const Piece expected[] = {
      {0, 2, 3, 9},   // left edge
      {3, 0, 13, 2},  // top edge
      {16, 2, 4, 9},  // right edge
      {3, 11, 13, 5}, // bottom edge
      {0, 0, 3, 2},   // top-left
      {16, 0, 4, 2},  // top-right
      {0, 11, 3, 5},  // bottom-left
      {16, 11, 4, 5}, // bottom-right
      {3, 2, 13, 9},  // centre
  };
  for (int i = 0; i < 9; ++i) EXPECT_EQ(origin(tip, static_cast<TooltipFrame::Piece>(i)), expected[i]) << i;
  EXPECT_EQ(tip.padding_left(), 3) << "the paddings default to the borders";
  EXPECT_EQ(tip.padding_bottom(), 5);

  common.values = {};
  Tooltip plain("tip");
  EXPECT_EQ(origin(plain, TooltipFrame::centre), (Piece{0, 0, kWidth, kHeight})) << "borders 0: all centre";
  EXPECT_EQ(origin(plain, TooltipFrame::top_left), (Piece{-1, -1, 0, 0}));
}

// Each border stays inside the picture: a negative one is 0, and of two that together pass its
// size the far one gives way. Every piece then lies inside the picture.
TEST_F(TooltipTest, BordersAreClampedToTheBackground) {
  // In the first row left 15 leaves 5 of 20 for the right border and top 10 leaves 6 of 16 for the
  // bottom one, so no centre remains. In the second the negative borders become 0, and the centre
  // is 20 - 3 = 17 wide and 16 - 2 = 14 high. The last two rows use the limits of int, where
  // adding two borders before clamping would overflow.
  const struct {
    int left, top, right, bottom;
    Piece centre;
  } cases[] = {
      {15, 10, 10, 9, {-1, -1, 0, 0}},
      {-5, 2, 3, -40, {0, 2, 17, 14}},
      {-30, -1, 50, 99, {-1, -1, 0, 0}},
      {2147483647, 0, 2147483647, 0, {-1, -1, 0, 0}},
      {4, -2147483647 - 1, 2, 2147483647, {-1, -1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom);
    borders(c.left, c.top, c.right, c.bottom);
    Tooltip tip("tip");
    EXPECT_EQ(tip.border_left(), std::clamp(c.left, 0, kWidth));
    EXPECT_EQ(tip.border_top(), std::clamp(c.top, 0, kHeight));
    EXPECT_EQ(tip.border_right(), std::clamp(c.right, 0, kWidth - tip.border_left()));
    EXPECT_EQ(tip.border_bottom(), std::clamp(c.bottom, 0, kHeight - tip.border_top()));
    EXPECT_EQ(origin(tip, TooltipFrame::centre), c.centre);
    for (int i = 0; i < 9; ++i) {
      const Piece piece = origin(tip, static_cast<TooltipFrame::Piece>(i));
      // Pieces without area report x and y as -1, so there is no place to check.
      if (piece.width == 0) continue;
      EXPECT_LE(piece.x + piece.width, kWidth) << i;
      EXPECT_LE(piece.y + piece.height, kHeight) << i;
    }
  }
  borders(15, 10, 10, 9);
  Tooltip tip("tip");
  // The far borders have given way here: 10 became 5 and 9 became 6.
  EXPECT_EQ(origin(tip, TooltipFrame::bottom_right), (Piece{15, 10, 5, 6}));
}

// Paddings are screen distances: one of two thousand million (whose sum with its neighbour and the
// content's size passed int) or below zero keeps to [0, 4096].
TEST_F(TooltipTest, PaddingsKeepToTheScreensRange) {
  // The paddings are strings so that values no int can hold, and "nan", can be tried as well. Top
  // and bottom reuse the left and right strings, so the same limits are checked on both axes. In
  // the first row the preferred width is 4096 + 4096 + 30 = 8222.
  const struct {
    const char* left;
    const char* right;
    int read_left, read_right;
  } cases[] = {
      {"2000000000", "2000000000", 4096, 4096},
      {"-5", "4096", 0, 4096},
      {"1e12", "nan", 4096, 0},
      {"12", "4097", 12, 4096},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
    auto content = std::make_shared<Control>();
    content->set_dimensions({30, 10});
    common.values[{"tip/padding", "left"}] = c.left;
    common.values[{"tip/padding", "right"}] = c.right;
    common.values[{"tip/padding", "top"}] = c.left;
    common.values[{"tip/padding", "bottom"}] = c.right;
    Tooltip tip("tip", content);
    EXPECT_EQ(tip.padding_left(), c.read_left);
    EXPECT_EQ(tip.padding_right(), c.read_right);
    EXPECT_EQ(tip.preferred_size(), (Dimensions2{c.read_left + c.read_right + 30, c.read_left + c.read_right + 10}));
    EXPECT_EQ(content->position(), (Point2<int>{c.read_left, c.read_left}));
  }
}

TEST_F(TooltipTest, MirroringTwiceRestoresTheFrame) {
  borders(3, 2, 4, 5);
  common.values[{"tip/padding", "left"}] = "7";
  Tooltip tip("tip");
  tip.mirror_horizontally();
  EXPECT_TRUE(tip.is_mirrored_horizontally());
  EXPECT_EQ(tip.padding_right(), 7);
  EXPECT_EQ(tip.border_left(), 4);
  // The right corner covers x 16 to 19, and flipping puts its last column first, so the first
  // pixel reads 19. The vertical flip below likewise brings row 15 to the top.
  EXPECT_EQ(origin(tip, TooltipFrame::top_left), (Piece{19, 0, 4, 2})) << "the right corner, flipped";
  tip.mirror_vertically();
  EXPECT_EQ(origin(tip, TooltipFrame::top_left), (Piece{19, 15, 4, 5}));
  tip.mirror_vertically();
  tip.mirror_horizontally();
  EXPECT_FALSE(tip.is_mirrored_horizontally());
  EXPECT_EQ(tip.padding_left(), 7);
  EXPECT_EQ(tip.border_left(), 3);
  EXPECT_EQ(origin(tip, TooltipFrame::top_left), (Piece{0, 0, 3, 2}));
  EXPECT_EQ(origin(tip, TooltipFrame::right), (Piece{16, 2, 4, 9}));

  common.images.clear();
  borders(1, 0, 2, 0);
  Tooltip bare("tip");
  bare.mirror_horizontally();
  // Without a background the borders still change sides, while the tooltip does not report itself
  // as mirrored.
  EXPECT_EQ(bare.border_left(), 2);
  EXPECT_FALSE(bare.is_mirrored_horizontally()) << "nothing to flip";
}

TEST_F(TooltipTest, AnchoringFollowsTheMirroring) {
  struct Case {
    bool horizontally, vertically;
    Point2<int> offset;
  };
  // Unmirrored, the tip ends 10 to the right of the point and stands above it: for (100, 200) it
  // is placed at (50, 170). Mirrored horizontally it starts 10 to the left of the point, and
  // mirrored vertically its top is level with the point.
  const Case cases[] = {{false, false, {10 - 60, -30}}, {true, false, {-10, -30}}, {false, true, {10 - 60, 0}},
                        {true, true, {-10, 0}}};
  for (const Case& c : cases) {
    Tooltip tip("tip");
    tip.set_dimensions({60, 30});
    if (c.horizontally) tip.mirror_horizontally();
    if (c.vertically) tip.mirror_vertically();
    EXPECT_EQ(tip.anchor_offset(10), c.offset) << c.horizontally << c.vertically;
    tip.place_at({100, 200}, 10);
    EXPECT_EQ(tip.position(), (Point2<int>{100 + c.offset.x, 200 + c.offset.y}));
  }
}

TEST_F(TooltipTest, TheFrameIsLaidOutAroundItsContentAndDrawnAroundIt) {
  borders(3, 2, 4, 5);
  common.values[{"tip/padding", "top"}] = "6";
  auto content = std::make_shared<Control>();
  content->set_dimensions({30, 10});
  Tooltip tip("tip", content);
  EXPECT_EQ(content->position(), (Point2<int>{3, 6}));
  // The top padding of 6 replaces the border's 2, while the other three sides fall back to their
  // borders, giving 37 x 21. The target below has just this size, so its corners are the frame's
  // corners.
  EXPECT_EQ(tip.dimensions(), (Dimensions2{3 + 4 + 30, 6 + 5 + 10}));
  EXPECT_EQ(tip.preferred_size(), tip.dimensions());
  EXPECT_EQ(content->parent(), &tip);

  Gleam::MemoryImage target;
  target.CreateBlank(37, 21);
  target.ClearAll();
  Gleam::Graphics g(&target);
  tip.on_draw(g);
  const std::vector<uint32_t> pixels = testing_support::PixelsOf(target);
  // Blending may take one off a channel.
  auto at = [&pixels](int x, int y) {
    const uint32_t p = pixels[static_cast<size_t>(y * 37 + x)];
    // Adding 5 before dividing rounds to the nearest ten: a channel that fell from 160 to 159
    // still reads as 16.
    return Point2<int>{static_cast<int>((p >> 8 & 0xFF) + 5) / 10, static_cast<int>((p & 0xFF) + 5) / 10};
  };
  EXPECT_EQ(at(0, 0), (Point2<int>{0, 0}));
  EXPECT_EQ(at(36, 0), (Point2<int>{19, 0})) << "top-right corner unscaled";
  EXPECT_EQ(at(0, 20), (Point2<int>{0, 15}));
  EXPECT_EQ(at(36, 20), (Point2<int>{19, 15}));
  // The corner is drawn at 37 - 4 = 33 and 21 - 5 = 16, and its first pixel is the source's (16,
  // 11).
  EXPECT_EQ(at(33, 16), (Point2<int>{16, 11})) << "the bottom-right corner starts at w - 4, h - 5";
}

}  // namespace
