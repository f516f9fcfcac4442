/*
 * Checks the picture helpers for scene objects: mirroring, fitting, rotated sizes, anchors, shadow
 * placement, corner drawing and data paths. Several tests fill a picture through numbered(), so
 * that a pixel carries its own index, run a helper on it and tell from the index where the pixel
 * came from. Many cases sit in tables whose expected values are plain arithmetic on the inputs.
 * The random seed, the data path prefix and the common skin access outlive a single call, so the
 * tests that need them set them first, and the last two are reset afterwards.
 */
#include "Gui/scene/ObjImageUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>

#include "Core/ContourSkin.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "logic/LogCapture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Random.h"
#include "logic/Game.h"
#include "logic/Plane.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/AnimationData.h"

namespace varok::game::gui {
namespace {

// Pixel (x, y) holds y * w + x in its low 24 bits under full alpha, so in a 4x3 picture (1, 2)
// holds 9. The values stay distinct up to 2^24 pixels; beyond that the index runs into the alpha
// bits.
std::shared_ptr<Gleam::MemoryImage> numbered(int w, int h) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  uint32_t* bits = image->GetBits();
  for (int i = 0; i < w * h; ++i) bits[i] = 0xff000000u | static_cast<uint32_t>(i);
  return image;
}

// Alpha is masked off so that the result compares directly with the index numbered() wrote.
uint32_t pixel(Gleam::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.Width() + x] & 0xffffffu; }

// Whether two pixels differ by at most 1 in every channel: drawing an opaque pixel may round.
bool near_pixel(uint32_t a, uint32_t b) {
  // The loop goes up to shift 24, so alpha is held to the same tolerance as the colours.
  for (int shift = 0; shift < 32; shift += 8) {
    // The channels become signed before they are subtracted: in unsigned arithmetic 3 - 4 would
    // wrap round instead of giving -1.
    const int ca = static_cast<int>((a >> shift) & 0xffu), cb = static_cast<int>((b >> shift) & 0xffu);
    if (std::abs(ca - cb) > 1) return false;
  }
  return true;
}

TEST(ObjImageUtils, MirroringMovesEveryPixelToItsImage) {
  struct Case {
    int w, h;
    bool hor, ver;
  };
  // An odd side has a middle row or column that stays in place, an even side has none, and 1x1
  // leaves nothing to swap. An in-place swap that ran past the middle would undo itself.
  const Case cases[] = {{3, 3, true, true}, {4, 3, true, false}, {3, 4, false, true}, {5, 2, true, true}, {1, 1, true, true}};
  for (const Case& c : cases) {
    auto image = numbered(c.w, c.h);
    mirror_image_in_place(*image, c.hor, c.ver);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // In the 4x3 case, mirrored horizontally only, (0, 1) gives sx = 3 and sy = 1, so the
        // pixel must hold 1 * 4 + 3 = 7.
        const int sx = c.hor ? c.w - 1 - x : x, sy = c.ver ? c.h - 1 - y : y;
        ASSERT_EQ(pixel(*image, x, y), static_cast<uint32_t>(sy * c.w + sx)) << c.w << "x" << c.h << " " << x << "," << y;
      }
  }
  // No flag, no change.
  auto image = numbered(3, 2);
  mirror_image_in_place(*image, false, false);
  EXPECT_EQ(pixel(*image, 0, 0), 0u);
  EXPECT_EQ(pixel(*image, 2, 1), 5u);
}

TEST(ObjImageUtils, PicturesFitIntoTheirPanel) {
  // The border comes off both sides before scaling: 200x100 in a 120x120 panel with border 10 has
  // 100x100 left, is halved and gives 100x50. Smaller pictures are not enlarged. Panels 15 and 20
  // wide leave -5 and 0, and 1x400 would shrink to a quarter of a pixel in width, so these give no
  // size.
  struct Case {
    int w, h, max_w, max_h, border;
    std::optional<SizeI> fitted;
  };
  const Case cases[] = {
      {200, 100, 120, 120, 10, SizeI{100, 50}},
      {50, 40, 120, 120, 10, SizeI{50, 40}},
      {100, 200, 120, 120, 10, SizeI{50, 100}},
      {300, 300, 100, 60, 0, SizeI{60, 60}},
      // A panel smaller than its borders takes nothing, rather than the whole picture.
      {50, 40, 15, 15, 10, std::nullopt},
      {50, 40, 20, 120, 10, std::nullopt},
      // A sliver that would round to no pixel.
      {1, 400, 120, 120, 10, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<SizeI> got = fitted_size(c.w, c.h, {c.max_w, c.max_h}, c.border);
    // ASSERT ends the test on a mismatch, so the expected size is dereferenced below only when it
    // exists.
    ASSERT_EQ(got.has_value(), c.fitted.has_value()) << c.w << "x" << c.h;
    if (got) EXPECT_EQ(*got, *c.fitted) << c.w << "x" << c.h;
  }
  auto small = numbered(50, 40);
  // Shared pointers compare by address: a picture that already fits is handed back itself, not as
  // a copy.
  EXPECT_EQ(fit_image(small, {120, 120}, 10), small);
  auto large = fit_image(numbered(200, 100), {120, 120}, 10);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->Width(), 100);
  EXPECT_EQ(large->Height(), 50);
  EXPECT_EQ(fit_image(small, {15, 15}, 10), nullptr);
}

TEST(ObjImageUtils, TurnedPicturesGetRoomForTheirCorners) {
  // A quarter turn of 100x50 covers 50x100, and one more pixel is expected on each side. At 45
  // degrees a 100x100 picture spans 200 * 0.7071 = 141.4, which becomes 142.
  EXPECT_EQ(rotated_size(100, 50, std::numbers::pi_v<float> / 2), (SizeI{51, 101}));
  EXPECT_EQ(rotated_size(100, 50, std::numbers::pi_v<float>), (SizeI{101, 51}));
  EXPECT_EQ(rotated_size(100, 100, std::numbers::pi_v<float> / 4), (SizeI{142, 142}));
}

TEST(ObjImageUtils, TheAnchorIsTheJunctionPointInFrames) {
  logic::PresentationData data;
  data.junction_point = {50.f, 100.f};
  // Two columns and one row cut the 200x200 picture into frames of 100x200. The result starts with
  // that frame size, followed by the junction point as a fraction of it: 50 / 100 and 100 / 200.
  const gleam::AnimationRegularData frames({200, 200}, 2, 1);
  EXPECT_EQ(obj_image_scale(frames, data), (std::array<float, 4>{100.f, 200.f, 0.5f, 0.5f}));
  // Frames without a size must yield four zeros, not the result of a division by zero.
  const gleam::AnimationRegularData none({0, 0}, 1, 1);
  EXPECT_EQ(obj_image_scale(none, data), (std::array<float, 4>{}));
}

TEST(ObjImageUtils, OffScreenPointsLieOnThreeEdgesOfTheGrownScreen) {
  // Half of this box is 20x10, so the 1024x768 screen grows to x from -20 to 1044 and y from -10
  // to 778. A box centred on one of these lines just touches the screen from outside.
  const logic::Vector2F size{40.f, 20.f};
  int edges[3] = {};
  for (unsigned seed = 1; seed <= 200; ++seed) {
    platform::srand(seed);
    const logic::Vector2F p = random_point_in_half_box(size);
    const bool top = std::fabs(p.y + 10.f) < 1e-3f && p.x >= -20.f && p.x <= 1044.f;
    const bool right = std::fabs(p.x - 1044.f) < 1e-3f && p.y >= -10.f && p.y <= 778.f;
    const bool bottom = std::fabs(p.y - 778.f) < 1e-3f && p.x >= -20.f && p.x <= 1044.f;
    ASSERT_TRUE(top || right || bottom) << p.x << "," << p.y;
    // The strict y bounds leave out the two left corners, which also belong to the top and bottom
    // edges and are allowed.
    const bool left_inner = std::fabs(p.x + 20.f) < 1e-3f && p.y > -10.f && p.y < 778.f;
    ASSERT_FALSE(left_inner) << p.x << "," << p.y;
    ++edges[top ? 0 : right ? 1 : 2];
  }
  for (int n : edges) EXPECT_GT(n, 0);
  // The system's generator: seed 1 gives 41 (the bottom edge) and then 18467.
  platform::srand(1);
  // The second draw places the point along the edge, counted from its right end: 1064 is the grown
  // width, so x is about 1044 - 599.65 = 444.35.
  const logic::Vector2F p = random_point_in_half_box(size);
  EXPECT_FLOAT_EQ(p.y, 778.f);
  EXPECT_NEAR(p.x, 1044.f - 1064.f * 18467.f / 32767.f, 1e-3f);
}

TEST(ObjImageUtils, DataPrefixesAreNormalisedKeepingTheirCase) {
  // Backslashes become slashes and a closing slash is added. A ".." removes the part before it,
  // even a lone ".", but not a drive, and it stays when nothing is left to remove. Of these paths
  // only the one starting with "./" gets the base folder in front.
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"./Data\\Sub/..\\Levels", "C:/Game/./Data/Levels/"},
      {"", ""},
      {"a/b/../c/", "a/c/"},
      {"Data", "Data/"},
      {"a/../../b", "../b/"},
      {"x/../", "."},
      {"C:/../x", "C:/../x/"},
      {"a/./../b", "a/b/"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalized_data_path(c.path, "C:/Game"), c.expected) << c.path;
  set_data_path_prefix("/Games/Varok/Data");
  EXPECT_EQ(data_path_prefix(), "/Games/Varok/Data/");
  EXPECT_EQ(prefix_with_data_dir("common_skin.xml"), "/Games/Varok/Data/common_skin.xml");
  // The prefix would otherwise stay in force for tests that run later in the same process.
  set_data_path_prefix("");
}

TEST(ObjImageUtils, ShadowsHangByTheirMirroredJunctionPoint) {
  logic::Game game;
  game.planes().push_back(std::make_shared<logic::Plane>(logic::Vector2F{5.f, 6.f}, logic::Vector2F{1024.f, 768.f}));
  game.windows().push_back({{100.f, 200.f}, {400.f, 300.f}});
  auto shadow = std::make_shared<logic::ShadowData>();
  shadow->name = "gui_shadow";
  shadow->junction_point = {10.f, 4.f};
  game.objs_data_manager().data()->shadows[StrDup(shadow->name)] = shadow;
  auto image = numbered(30, 20);
  // The junction point (10, 4) is subtracted from the summed position. Mirroring measures it from
  // the opposite side of the 30x20 picture, giving 30 - 10 = 20 and 20 - 4 = 16. An unknown shadow
  // name subtracts nothing, and window -1 and plane 3, which do not exist here, add nothing.
  struct Case {
    int window, plane;
    bool mirror_x, mirror_y;
    const char* shadow;
    logic::Vector2F expected;
  };
  // Position (1, 2), extra offset (3, 4): the plane adds (5, 6), the window (100, 200).
  const Case cases[] = {
      {0, 0, false, false, "gui_shadow", {109.f - 10.f, 212.f - 4.f}},
      {0, 0, true, false, "gui_shadow", {109.f - 20.f, 212.f - 4.f}},
      {0, 0, true, true, "gui_shadow", {109.f - 20.f, 212.f - 16.f}},
      {0, 0, false, false, "none", {109.f, 212.f}},
      {-1, 3, false, false, "gui_shadow", {4.f - 10.f, 6.f - 4.f}},
  };
  for (const Case& c : cases) {
    logic::Position position(c.window, c.plane, {1.f, 2.f}, 0, true);
    position.shadow.mirror_x = c.mirror_x;
    position.shadow.mirror_y = c.mirror_y;
    EXPECT_EQ(obj_image_position(game, position, *image, c.shadow, {3.f, 4.f}), c.expected) << c.shadow;
  }
}

TEST(ObjImageUtils, CornersMeetInsideTheRectangle) {
  auto image = numbered(4, 4);
  // The plain indices differ by only 1 between neighbours, which near_pixel() would accept as
  // equal. Steps of 16 in the green channel make a pixel taken from the wrong place show.
  for (int i = 0; i < 16; ++i) image->GetBits()[i] = 0xff000000u | static_cast<uint32_t>(i * 16) << 8;
  struct Case {
    math::Rect2<int> rect;
    bool drawn;
  };
  // The picture is 4x4, so rectangles of 3x3 and 4x4 are drawn, while 5x3 and 3x5, larger on one
  // side, must leave the target untouched.
  const Case cases[] = {{{1, 1, 4, 4}, true}, {{1, 1, 5, 5}, true}, {{1, 1, 6, 4}, false}, {{1, 1, 4, 6}, false}};
  for (const Case& c : cases) {
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    target.ClearAll();
    {
      Gleam::Graphics g(&target);
      draw_image_corners(g, *image, c.rect);
    }
    // With a width of 3 the left half is 3 / 2 = 1 column: target columns 0, 1 and 2 show picture
    // columns 0, 2 and 3, and picture column 1 is dropped.
    const int rw = c.rect.right - c.rect.left, rh = c.rect.bottom - c.rect.top;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const int rx = x - c.rect.left, ry = y - c.rect.top;
        const bool inside = c.drawn && rx >= 0 && ry >= 0 && rx < rw && ry < rh;
        const uint32_t got = target.GetBits()[y * 8 + x];
        if (!inside) {
          ASSERT_EQ(got, 0u) << x << "," << y;
          continue;
        }
        // Left and top halves from the image's start, the rest from its far edges.
        const int sx = rx < rw / 2 ? rx : 4 - (rw - rx), sy = ry < rh / 2 ? ry : 4 - (rh - ry);
        ASSERT_TRUE(near_pixel(got, image->GetBits()[sy * 4 + sx])) << x << "," << y;
      }
  }
}

TEST(ObjImageUtils, APresentationRendersAloneAtItsOwnSize) {
  PresentationDrawer drawer;
  drawer.presentation_data = std::make_shared<logic::PresentationData>();
  // A junction point away from the origin shows that it does not shift the rendered picture:
  // output pixel i must still match source pixel i.
  drawer.presentation_data->junction_point = {10.f, 20.f};
  auto source = numbered(30, 25);
  drawer.build_caches({}, source, std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{30, 25}, 1, 1));
  auto image = render_presentation_image(drawer);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Width(), 30);
  ASSERT_EQ(image->Height(), 25);
  for (int i = 0; i < 30 * 25; ++i) ASSERT_TRUE(near_pixel(image->GetBits()[i], source->GetBits()[i])) << i;
}

TEST(ObjImageUtils, ObjectPicturesComeFromTheCurrentPresentation) {
  test::TableSkin skin;
  gleam::set_common_skin_access(&skin);
  ObjDrawer drawer;
  {
    logic::test::LogCapture log;
    // Without a presentation both helpers return an empty result and report the failed expectation
    // instead of dereferencing null.
    EXPECT_EQ(obj_draw_position(drawer), logic::Vector2F{});
    EXPECT_EQ(obj_image(drawer), nullptr);
    EXPECT_TRUE(log.has("EXPECT: presentation && drawer.position_inited"));
    EXPECT_TRUE(log.has("EXPECT: presentation"));
  }
  auto p = std::make_shared<PresentationDrawer>();
  p->presentation_data = std::make_shared<logic::PresentationData>();
  p->presentation_data->junction_point = {10.f, 20.f};
  p->build_caches({}, numbered(30, 25), std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{30, 25}, 1, 1));
  drawer.m_presentation_last = p;
  drawer.position = {100.f, 100.f};
  drawer.position_inited = true;
  // The junction point is taken off the object's position: 100 - 10 and 100 - 20.
  EXPECT_EQ(obj_draw_position(drawer), (logic::Vector2F{90.f, 80.f}));
  auto image = obj_image(drawer);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 30);
  // The access points to this test's local skin, so it must not outlast it.
  gleam::set_common_skin_access(nullptr);
}

TEST(ObjImageUtils, OnlyPicturedKindsGiveAQuadSize) {
  logic::PresentationData data;
  data.junction_point = {5.f, 5.f};
  const PresentationPicture picture{numbered(10, 10), std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{10, 10}, 1, 1)};
  namespace pd = logic::presentation_data;
  struct Case {
    int type;
    bool loaded;
  };
  const Case cases[] = {{pd::out_usual, true}, {pd::out_compound, true}, {pd::out_cyclic, false}, {pd::out_rain, false}, {pd::out_animation_3d, false}};
  for (const Case& c : cases) {
    data.out_type = c.type;
    // The -1 values act as markers: for kinds that are not loaded the array must come back
    // unchanged.
    std::array<float, 4> out{-1.f, -1.f, -1.f, -1.f};
    EXPECT_EQ(load_obj_image(data, picture, out), c.loaded) << c.type;
    EXPECT_EQ(out, c.loaded ? (std::array<float, 4>{10.f, 10.f, 0.5f, 0.5f}) : (std::array<float, 4>{-1.f, -1.f, -1.f, -1.f})) << c.type;
  }
  data.out_type = pd::out_usual;
  std::array<float, 4> out{};
  // A pictured kind alone is not enough; with an empty picture the load fails as well.
  EXPECT_FALSE(load_obj_image(data, PresentationPicture{}, out));
}

TEST(ObjImageUtils, RectanglesFromPositionAndSize) {
  const math::Rect2<float> r = rect_from_pos_size_f({1.f, 2.f}, {3.f, 4.f});
  // Right and bottom are position plus size, 1 + 3 and 2 + 4, so rect_size_f() gets the size back
  // by subtraction.
  EXPECT_EQ(r, (math::Rect2<float>{1.f, 2.f, 4.f, 6.f}));
  EXPECT_EQ(rect_size_f(r), (logic::Vector2F{3.f, 4.f}));
  EXPECT_EQ(whole_image_rect(*numbered(5, 7)), (math::Rect2<int>{0, 0, 5, 7}));
  EXPECT_FLOAT_EQ(cos_float(0.f), 1.f);
}

}  // namespace
}  // namespace varok::game::gui
