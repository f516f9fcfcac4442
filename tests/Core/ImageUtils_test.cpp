/*
 * Runs the picture helpers on small images held in memory and compares the resulting pixels,
 * exactly wherever the outcome can be computed. Drawing helpers are judged against the same
 * drawing done directly through Graphics, saved files against outside PNG tools, and text pictures
 * against single-line pictures or a stored golden image. Helpers that depend on a skin get one set
 * up by the test itself, and the skin has to know an image or a font before the spot or tooltip
 * that uses it is made. Where a Graphics context is passed in, the tests also check which of its
 * settings are left changed.
 */
#include "Core/ImageUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/SysFont.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/FontTestHost.h"
#include "support/Pictures.h"
#include "support/ReferenceDecoders.h"
#include "support/RunProgram.h"
#include "support/ScreenTestApp.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::game::lib {
namespace {

using testing_support::MakeFilled;
using testing_support::MakePicture;
using testing_support::PixelsOf;

// A line pixel: the software line blends its opaque colour to within a step of full red.
bool is_red(uint32_t pixel) { return (pixel >> 16 & 0xFF) >= 0xFE && (pixel & 0xFFFF) == 0; }

// The pixels an image holds that differ from the fill, as (x, y) pairs.
std::vector<std::pair<int, int>> marked(Gleam::MemoryImage& image, uint32_t fill) {
  // Pairs come out row by row and from left to right within a row; expected lists have to be
  // written in that same order.
  std::vector<std::pair<int, int>> found;
  const uint32_t* bits = image.GetBits();
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (bits[y * image.Width() + x] != fill) found.emplace_back(x, y);
  return found;
}

TEST(ImageUtilsTest, SilhouetteIsBlackWithScaledAlpha) {
  struct Case {
    int alpha;
    uint32_t source, silhouette;
  };
  // The alphas are multiplied and divided by 256, rounding down: 255 * 255 / 256 gives 254 (0xFE),
  // and 128 * 255 / 256 gives 127 (0x7F). So even a full alpha of 255 loses one step.
  for (const Case& c : {Case{255, 0xFF12AB34, 0xFE000000}, Case{255, 0x80FFFFFF, 0x7F000000},
                        Case{128, 0xFF00FF00, 0x7F000000}, Case{255, 0x00FFFFFF, 0}, Case{0, 0xFFFFFFFF, 0}}) {
    // Width and height differ so that swapping them would be noticed.
    auto image = MakeFilled(2, 3, c.source);
    auto silhouette = make_silhouette(*image, c.alpha);
    ASSERT_EQ(silhouette->Width(), 2);
    ASSERT_EQ(silhouette->Height(), 3);
    for (uint32_t p : PixelsOf(*silhouette)) EXPECT_EQ(p, c.silhouette) << std::hex << c.source << " " << c.alpha;
  }
}

TEST(ImageUtilsTest, CopyHasTheSourcesSizeAndPixels) {
  auto sprite = testing_support::Sprite(17);
  auto copy = copy_image(*sprite);
  EXPECT_NE(copy.get(), sprite.get());
  EXPECT_EQ(copy->Width(), 17);
  EXPECT_EQ(copy->Height(), 17);
  // Exactly: a draw onto a cleared picture would blend each channel a step darker.
  EXPECT_EQ(PixelsOf(*copy), PixelsOf(*sprite));
}

// A square of the texture from (0, 0) to (8, 8) of the animation's drawing, in a blend mode.
void add_square(gleam::a3d::Animation& animation, const std::shared_ptr<Gleam::Image>& texture, int blend) {
  gleam::a3d::Object& o = animation.objects().emplace_back();
  // The mesh's y axis points up while the picture's points down, hence the negative y. Each corner
  // is moved by half a pixel, and the texture coordinates run from 0 to 1, so the texture covers
  // the square once.
  o.mesh.vertices = {{0.5f, -0.5f, 0, 0, 0, 0}, {8.5f, -0.5f, 0, 1, 0, 0}, {8.5f, -8.5f, 0, 1, 1, 0},
                     {0.5f, -8.5f, 0, 0, 1, 0}};
  // Two triangles that share the diagonal from corner 0 to corner 2.
  o.mesh.indices = {0, 1, 2, 0, 2, 3};
  o.material.set_blend_mode(blend);
  // The material finds its texture by name, so the name set here and the one given to
  // replace_texture have to agree.
  o.material.set_texture_name("t");
  o.material.replace_texture("t", texture);
}

TEST(ImageUtilsTest, PixelVisibilityOfAnA3dIsTheNormalAlphaOrTheAdditiveBrightness) {
  // The square is made of triangles, so the rasteriser has to be in place before anything is
  // rendered.
  Gleam::InstallTriangleRasteriser();
  std::shared_ptr<Gleam::Image> glow = MakeFilled(4, 4, 0xFF5A3C1Eu);  // brightness (90 + 60 + 30) / 3
  std::shared_ptr<Gleam::Image> faint = MakeFilled(4, 4, 0x1E000000u);
  struct Case {
    bool normal, additive;
    math::Vector2<float> at;
    int visibility;
  };
  // At position (10, 20) the square covers (10, 20) to (18, 28), so (14, 23) is inside while 9.5
  // and 30 miss it on either side. The normal square's alpha of 30 comes back as 29, one step lost
  // in blending. With both squares the answer is the larger value, 60, and not the sum.
  for (const Case& c : {Case{false, true, {14, 23}, 60}, Case{true, false, {14, 23}, 29},
                        Case{true, true, {14, 23}, 60}, Case{false, true, {9.5f, 20}, 0},
                        Case{false, true, {30, 23}, 0}}) {
    auto animation = std::make_shared<gleam::a3d::Animation>();
    if (c.normal) add_square(*animation, faint, 0);
    if (c.additive) add_square(*animation, glow, 1);
    gleam::a3d::AnimationRender render(animation);
    render.set_position(10, 20);
    // Set to a known value so that the check after the call can show that the filter is left as it
    // was found.
    render.set_blend_filter(-1);
    EXPECT_EQ(pixel_visibility(render, c.at), c.visibility) << c.normal << c.additive << " " << c.at.x;
    EXPECT_EQ(render.blend_filter(), -1);
  }
  // A render without an animation has nothing to draw and must give 0.
  gleam::a3d::AnimationRender empty;
  EXPECT_EQ(pixel_visibility(empty, {0, 0}), 0);
}

TEST(ImageUtilsTest, PixelVisibilityOfASpotIsZeroOutsideItsFrame) {
  Gleam::InstallTriangleRasteriser();
  testing_support::TestSkin skin;
  std::unique_ptr<Gleam::MemoryImage> picture = MakeFilled(4, 4, 0xC0306090u);
  // The skin finds the frame layout by the image's address: one frame of 4 by 4, the size of the
  // whole picture. It has to be entered before the spot is given the image.
  skin.animations[picture.get()] = std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{4, 4}, 1, 1);
  struct Case {
    bool additive;
    math::Vector2<float> at;
    int visibility;
  };
  // The spot covers x from 10 to 13, so 14 and 9 are the first columns outside. A normal spot
  // answers with its alpha, 0xC0. An additive one answers with its brightness, (0x30 + 0x60 +
  // 0x90) / 3 = 0x60, scaled by the alpha: 96 * 192 / 255 = 72.
  for (const Case& c : {Case{false, {11, 12}, 0xC0}, Case{true, {11, 12}, 0x60 * 0xC0 / 0xFF}, Case{false, {14, 12}, 0},
                        Case{true, {9, 12}, 0}}) {
    gleam::AnimationSpot spot;
    spot.set_image(picture.get());
    spot.set_additive(c.additive);
    spot.set_position({10, 10});
    spot.play();
    EXPECT_EQ(pixel_visibility(spot, c.at), c.visibility) << c.additive << " " << c.at.x;
  }
}

TEST(ImageUtilsTest, WrapIndexBringsTheValueIntoTheRange) {
  struct Case {
    unsigned value, low, high, wrapped;
  };
  // The upper end is excluded: 4 in [0, 4) becomes 0, and 7 in [2, 5) becomes 2 + 5 % 3 = 4. An
  // empty range such as [2, 2) returns the value unchanged, as a remainder by 0 is undefined. A
  // value below the range needs care because the numbers are unsigned: for 1 in [2, 5), 1 - 2
  // wraps to 4294967295, whose remainder by 3 is 0, which would give 2 instead of 4.
  for (const Case& c : {Case{4, 0, 4, 0}, Case{5, 2, 2, 5}, Case{3, 0, 4, 3}, Case{9, 0, 4, 1}, Case{1, 2, 5, 4},
                        Case{7, 2, 5, 4}, Case{1, 0, 1, 0}}) {
    EXPECT_EQ(wrap_index(c.value, c.low, c.high), c.wrapped) << c.value << " in [" << c.low << ", " << c.high << ")";
  }
}

TEST(ImageUtilsTest, WholeImageAreaIsTheImagesRectangle) {
  // Right and bottom are exclusive, so they equal the image's width and height.
  const ImageArea area = whole_image_area({30, 20});
  EXPECT_EQ(area.offset, (math::Point2<int>{0, 0}));
  EXPECT_EQ(area.rect.left, 0);
  EXPECT_EQ(area.rect.top, 0);
  EXPECT_EQ(area.rect.right, 30);
  EXPECT_EQ(area.rect.bottom, 20);
}

TEST(ImageUtilsTest, CirclesAndTrianglesAreDrawnAsLines) {
  const Gleam::Color red(255, 0, 0), kept(1, 2, 3, 4);
  auto canvas = MakeFilled(20, 20, 0xFF000000);
  Gleam::Graphics g(canvas.get());
  g.SetColor(kept);
  // One segment joins the angle-0 point to itself: one pixel.
  draw_circle(g, {5.5f, 7.9f, 4.2f}, red, 1);
  // The point at angle 0 is (5.5 + 4.2, 7.9) = (9.7, 7.9), and its fractions are cut off, not
  // rounded: pixel (9, 7).
  EXPECT_EQ(marked(*canvas, 0xFF000000), (std::vector<std::pair<int, int>>{{9, 7}}));
  EXPECT_EQ(g.GetColor(), kept);
  // Four segments: the corners of a square turned by 45 degrees, joined.
  auto square = MakeFilled(20, 20, 0xFF000000);
  Gleam::Graphics h(square.get());
  draw_circle(h, {10, 10, 5}, red, 4);
  // The first four points are the corners; (12, 13) and (7, 12) lie on the edges from (15, 10) to
  // (10, 15) and from there to (5, 10). The centre, checked below, stays unfilled.
  for (const auto& [x, y] : {std::pair{15, 10}, {10, 15}, {5, 10}, {10, 5}, {12, 13}, {7, 12}})
    EXPECT_TRUE(is_red(square->GetBits()[y * 20 + x])) << x << ", " << y;
  EXPECT_EQ(square->GetBits()[10 * 20 + 10], 0xFF000000u);
  // The triangle's colour stays set.
  auto triangle = MakeFilled(20, 20, 0xFF000000);
  Gleam::Graphics t(triangle.get());
  // The corners are cut to (1, 1), (10, 1) and (1, 10). The long side therefore runs along x + y =
  // 11, which is why (5, 6) must be red while (4, 4) inside is untouched.
  draw_triangle_outline(t, {1.9f, 1.2f}, {10.7f, 1.5f}, {1.1f, 10.99f}, red);
  EXPECT_EQ(t.GetColor(), red);
  for (const auto& [x, y] : {std::pair{1, 1}, {10, 1}, {1, 10}, {5, 1}, {1, 5}, {5, 6}})
    EXPECT_TRUE(is_red(triangle->GetBits()[y * 20 + x])) << x << ", " << y;
  EXPECT_EQ(triangle->GetBits()[4 * 20 + 4], 0xFF000000u);
}

// Every alpha drawing form against the framework's own drawing with the tint it promises.
TEST(ImageUtilsTest, AlphaDrawingTintsWithWhiteAndRestoresTheContext) {
  auto sprite = testing_support::Sprite(8);
  const Gleam::Color kept(9, 8, 7, 6);
  using Draw = void (*)(Gleam::Graphics&, Gleam::Image*);
  struct Case {
    const char* name;
    Draw ours;
    Draw reference;
  };
  // Each pair repeats the same position and source rectangle in both lambdas, so a change to one
  // has to be made in the other. The snapped cases use (3.9, 4.5) and expect (3, 4), which tells
  // cutting off from rounding.
  const Case cases[] = {
      {"part", [](Gleam::Graphics& g, Gleam::Image* i) { draw_image_part(g, i, {3, 4}, 100, {2, 1, 5, 6}); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImage(i, 3, 4, {2, 1, 5, 6}); }},
      {"part subpixel",
       [](Gleam::Graphics& g, Gleam::Image* i) { draw_image_part_subpixel(g, i, {3.5f, 4.25f}, 100, {2, 1, 5, 6}); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImageSubpixelRect(i, 3.5f, 4.25f, {2, 1, 5, 6}); }},
      {"whole", [](Gleam::Graphics& g, Gleam::Image* i) { draw_whole_image(g, i, {3, 4}, 100); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImage(i, 3, 4, {0, 0, 8, 8}); }},
      {"whole subpixel", [](Gleam::Graphics& g, Gleam::Image* i) { draw_whole_image_subpixel(g, i, {3.5f, 4.25f}, 100); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImageSubpixelRect(i, 3.5f, 4.25f, {0, 0, 8, 8}); }},
      {"part snapped",
       [](Gleam::Graphics& g, Gleam::Image* i) { draw_image_part_ex(g, i, {3.9f, 4.5f}, 100, true, {2, 1, 5, 6}); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImage(i, 3, 4, {2, 1, 5, 6}); }},
      {"part not snapped",
       [](Gleam::Graphics& g, Gleam::Image* i) { draw_image_part_ex(g, i, {3.5f, 4.25f}, 100, false, {2, 1, 5, 6}); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImageSubpixelRect(i, 3.5f, 4.25f, {2, 1, 5, 6}); }},
      {"whole snapped", [](Gleam::Graphics& g, Gleam::Image* i) { draw_whole_image_ex(g, i, {3.9f, 4.5f}, 100, true); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImage(i, 3, 4, {0, 0, 8, 8}); }},
      {"whole not snapped",
       [](Gleam::Graphics& g, Gleam::Image* i) { draw_whole_image_ex(g, i, {3.5f, 4.25f}, 100, false); },
       [](Gleam::Graphics& g, Gleam::Image* i) { g.DrawImageSubpixelRect(i, 3.5f, 4.25f, {0, 0, 8, 8}); }},
  };
  for (const Case& c : cases) {
    auto ours = MakeFilled(16, 16, 0xFF203040);
    auto reference = MakeFilled(16, 16, 0xFF203040);
    Gleam::Graphics g(ours.get());
    // An odd colour with a low alpha: a helper that drew with the context's colour instead of
    // white at 100 would give other pixels, and one that did not restore it would be caught below.
    g.SetColor(kept);
    c.ours(g, sprite.get());
    EXPECT_EQ(g.GetColor(), kept) << c.name;
    EXPECT_FALSE(g.GetTintImages()) << c.name;
    Gleam::Graphics r(reference.get());
    // The tint each helper has to apply by itself: white leaves the colours as they are, and the
    // alpha of 100 makes the picture translucent.
    r.SetColor(Gleam::Color(255, 255, 255, 100));
    r.SetTintImages(true);
    c.reference(r, sprite.get());
    EXPECT_EQ(PixelsOf(*ours), PixelsOf(*reference)) << c.name;
    // Without this, a helper and a reference that both drew nothing would count as a match.
    EXPECT_NE(PixelsOf(*ours), PixelsOf(*MakeFilled(16, 16, 0xFF203040))) << c.name;
  }
  // Without alpha: the picture as it is, on whole pixels when snapped.
  for (const bool snap : {true, false}) {
    auto ours = MakeFilled(16, 16, 0xFF203040);
    auto reference = MakeFilled(16, 16, 0xFF203040);
    Gleam::Graphics g(ours.get());
    // There is no alpha here, so the context needs no tint; snapping cuts (2.75, 5.5) down to (2,
    // 5).
    draw_image_at(g, sprite.get(), {2.75f, 5.5f}, snap);
    Gleam::Graphics r(reference.get());
    if (snap)
      r.DrawImage(sprite.get(), 2, 5);
    else
      r.DrawImageSubpixel(sprite.get(), 2.75f, 5.5f);
    EXPECT_EQ(PixelsOf(*ours), PixelsOf(*reference)) << snap;
  }
}

TEST(ImageUtilsTest, DarkenRectLaysBlackWithTheAlpha) {
  auto canvas = MakeFilled(6, 6, 0xFFFFFFFF);
  Gleam::Graphics g(canvas.get());
  const Gleam::Color kept(10, 20, 30, 40);
  g.SetColor(kept);
  // The rectangle is given as left, top, right, bottom with the last two excluded, so it covers 3
  // by 3 pixels. With alpha 255 the white has to turn fully black.
  darken_rect(g, {1, 2, 4, 5}, 255);
  EXPECT_EQ(g.GetColor(), kept);
  std::vector<std::pair<int, int>> expected;
  for (int y = 2; y < 5; ++y)
    for (int x = 1; x < 4; ++x) expected.emplace_back(x, y);
  EXPECT_EQ(marked(*canvas, 0xFFFFFFFF), expected);
  EXPECT_EQ(canvas->GetBits()[2 * 6 + 1], 0xFF000000u);
}

TEST(ImageUtilsTest, SavedPngIsReadBackByPillowAndPassesPngcheck) {
  testing_support::TempFolder folder;
  // The folders made/for/the do not exist yet, so saving has to create them.
  const std::string path = (folder / "made/for/the/test.png");
  auto sprite = testing_support::Sprite(13);
  ASSERT_TRUE(save_image(path, *sprite));
  // pngcheck examines the structure of the file and Pillow decodes it independently, so an error
  // shared by the project's own PNG writer and reader could not hide.
  const testing_support::ProgramRun check = testing_support::RunProgram({"pngcheck", "-q", path});
  EXPECT_EQ(check.exitCode, 0) << "pngcheck (Debian package pngcheck): " << check.output;
  const testing_support::RgbaPicture decoded = testing_support::PillowDecode(path);
  ASSERT_TRUE(decoded.failure.empty()) << decoded.failure;
  EXPECT_EQ(decoded.width, 13);
  EXPECT_EQ(decoded.height, 13);
  EXPECT_EQ(decoded.pixels, PixelsOf(*sprite));
}

TEST(ImageUtilsTest, AnImageThatCannotBeSavedIsReported) {
  testing_support::TempFolder folder;
  logic::test::LogCapture log;
  auto sprite = testing_support::Sprite(4);
  // The folder part is a file: neither the folder nor the picture can be made.
  const std::string blocker = folder / "file";
  // Puts a real file where the next call needs a folder, and shows that a name without an
  // extension can be saved.
  ASSERT_TRUE(save_image(blocker, *sprite));
  EXPECT_FALSE(save_image(blocker + "/picture.png", *sprite));
  EXPECT_TRUE(log.has("EXPECT: saved"));
  // This image was never given a size or pixels, so there is nothing to write and saving must
  // fail.
  Gleam::MemoryImage empty(nullptr);
  EXPECT_FALSE(save_image(folder / "empty.png", empty));
}

TEST(ImageUtilsTest, SetRowsLaysTheSkinsFramesOutAgain) {
  gleam::set_skin_file_path("");
  gleam::create_skin(nullptr);
  auto strip = MakeFilled(40, 60, 0xFFFFFFFF);
  strip->filePath = "pictures/strip.png";
  // With one row the 40 by 60 strip holds two frames of 20 by 60; with three rows it holds six
  // frames of 20 by 20.
  strip->columns = 2;
  // Fetched before the rows change and kept: set_rows has to alter this same object, so that those
  // already holding it see the new layout. The last check before the skin is destroyed confirms
  // that it was not replaced.
  std::shared_ptr<gleam::AnimationData> data = gleam::skin().animation_data(*strip);
  ASSERT_EQ(data->frame_count(), 2u);
  EXPECT_TRUE(set_rows(*strip, 3));
  EXPECT_EQ(strip->rows, 3);
  EXPECT_EQ(data->frame_count(), 6u);
  EXPECT_EQ(data->frame_size().height, 20);
  EXPECT_EQ(gleam::skin().animation_data(*strip), data);
  // The skin is shared by the whole process, so it must not be left behind for later tests.
  gleam::destroy_skin();
  // Without a skin only the image changes.
  EXPECT_TRUE(set_rows(*strip, 2));
  EXPECT_EQ(strip->rows, 2);
}

// The part of a picture at (x, y) of the given size.
std::vector<uint32_t> part_of(Gleam::MemoryImage& image, int x, int y, int w, int h) {
  // Nothing is clipped: the requested part has to lie inside the image.
  std::vector<uint32_t> part;
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) part.push_back(image.GetBits()[row * image.Width() + col]);
  return part;
}

TEST(ImageUtilsTest, EachLaidOutLineGetsAPictureOfItsOwn) {
  testing_support::SpotTestFont font;
  font.paint = true;
  const Gleam::Color blue(0, 0, 255);
  // One line without offset: the picture is exactly that line's own.
  const auto lines = make_text_line_images(u"one line", &font, blue, 200, false);
  ASSERT_EQ(lines.size(), 1u);
  const auto own = make_text_line_image(u"one line", &font, blue, 200, false);
  EXPECT_EQ(lines[0]->Width(), own->Width());
  EXPECT_EQ(lines[0]->Height(), own->Height());
  EXPECT_EQ(PixelsOf(*lines[0]), PixelsOf(*own));
  // Eight characters at 10 pixels each; the test font gives one line a height of 12.
  EXPECT_EQ(own->Width(), 80);
  EXPECT_EQ(own->Height(), 12);
  // Shows that the text was really painted; two blank pictures would have passed the comparison
  // above.
  EXPECT_NE(PixelsOf(*own), PixelsOf(*MakeFilled(80, 12, 0)));

  // Offsets: x indents the first line and each line after a break, y lies above the latter.
  std::shared_ptr<gleam::TextSpot> spot = make_text_spot(u"first\\nsecond line", &font, blue, 200, false);
  spot->set_line_offset(12, 20);
  // A width of 200 leaves room for the longer line, 12 + 11 * 10 = 122 pixels, so the only break
  // is the one written in the text.
  spot->set_dimensions({200, 0});
  const auto offset_lines = line_images_of(*spot, &font, blue, 200, false);
  struct Case {
    const char16_t* text;
    int dx, dy;
  };
  // The second line's picture is thus 110 + 12 = 122 wide and 12 + 20 = 32 high, with the words in
  // its lower right part.
  const Case cases[] = {{u"first", 12, 0}, {u"second line", 12, 20}};
  ASSERT_EQ(offset_lines.size(), std::size(cases));
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto line = make_text_line_image(cases[n].text, &font, blue, 200, false);
    Gleam::MemoryImage& placed = *offset_lines[n];
    EXPECT_EQ(placed.Width(), line->Width() + cases[n].dx) << n;
    EXPECT_EQ(placed.Height(), line->Height() + cases[n].dy) << n;
    EXPECT_EQ(part_of(placed, cases[n].dx, cases[n].dy, line->Width(), line->Height()), PixelsOf(*line)) << n;
    // The indent has to stay fully transparent over the whole height of the picture.
    EXPECT_EQ(part_of(placed, 0, 0, cases[n].dx, placed.Height()),
              std::vector<uint32_t>(static_cast<size_t>(cases[n].dx * placed.Height()), 0u))
        << n;
  }
}

// A two-line centred text in DejaVu Sans, its line pictures stacked into one sheet.
TEST(ImageUtilsTest, TextLinePicturesMatchTheirGolden) {
  testing_support::FontTestHost host;
  Gleam::SysFont font(&host, "Arial", 12, 0, false, false, false);
  const auto lines = make_text_line_images(u"Find the lantern\\nand the key", &font, Gleam::Color(40, 20, 120), 300,
                                           false);
  ASSERT_EQ(lines.size(), 2u);
  int width = 0, height = 0;
  for (const auto& line : lines) {
    width = std::max(width, line->Width());
    height += line->Height();
  }
  // Filled with transparent pixels, which remain to the right of a line narrower than the widest
  // one.
  std::vector<uint32_t> sheet(static_cast<size_t>(width * height), 0u);
  int top = 0;
  for (const auto& line : lines) {
    for (int y = 0; y < line->Height(); ++y)
      for (int x = 0; x < line->Width(); ++x)
        sheet[static_cast<size_t>((top + y) * width + x)] = line->GetBits()[y * line->Width() + x];
    top += line->Height();
  }
  auto picture = MakePicture(width, height, sheet);
  testing_support::ExpectMatchesGoldenAt(*picture, "Core/text_lines.png");
}

// Supplies what a tooltip named "tip" looks up while it is being created: its font from one skin,
// and its frame picture, when a test sets one, from the common skin.
class PlaceTooltipTest : public testing::Test {
 protected:
  PlaceTooltipTest() { skin.fonts["tip/font"] = &font; }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  testing_support::SpotTestFont font;
};

TEST_F(PlaceTooltipTest, TheTooltipStaysInsideOrOpensTheOtherWay) {
  const math::Rect2<int> bounds{0, 0, 800, 600};
  constexpr int kOffset = 10;
  // Measures the tooltip first, since the expected positions below are written in terms of its
  // size; five characters give the width of 50.
  auto probe = gleam::TextTooltip::create("tip", u"hello");
  const int w = probe->dimensions().width, h = probe->dimensions().height;
  ASSERT_EQ(w, 50);
  ASSERT_GT(h, 0);
  struct Case {
    const char* name;
    int x, y;
    math::Point2<int> placed;
    bool left_right, top_bottom;
  };
  // Normally the tooltip's right edge lies at x + 10 and its bottom at y: x = 400 gives a left
  // edge of 360. At x = 795 the right edge would be 805, so it is pushed back to 800. At x = 20
  // the left edge would be -20, so the tooltip opens to the right instead, from 20 - 10 = 10.
  // Vertically, too low a position is shifted up and too high a one opens downwards from y.
  const Case cases[] = {
      {"inside", 400, 300, {400 + kOffset - w, 300 - h}, false, false},
      {"right edge: shifted", 795, 300, {800 - w, 300 - h}, false, false},
      {"bottom edge: shifted", 400, 650, {400 + kOffset - w, 600 - h}, false, false},
      {"left edge: mirrored", 20, 300, {20 - kOffset, 300 - h}, true, false},
      {"top edge: mirrored", 400, 5, {400 + kOffset - w, 5}, false, true},
      {"top-left corner: mirrored both ways", 20, 5, {20 - kOffset, 5}, true, true},
  };
  // A frame without a picture cannot flip, yet the tooltip opens the other way all the same.
  auto frame = MakeFilled(6, 6, 0xFF808080);
  for (const bool with_picture : {true, false}) {
    if (with_picture)
      common.images["tip"] = frame.get();
    else
      common.images.erase("tip");
    for (const Case& c : cases) {
      // Made anew for each case, after the frame picture has been set or removed, so that no
      // mirroring carries over from the case before.
      auto tip = gleam::TextTooltip::create("tip", u"hello");
      place_tooltip(*tip, c.x, c.y, kOffset, bounds);
      EXPECT_EQ(tip->position(), c.placed) << c.name << " " << with_picture;
      EXPECT_EQ(tip->is_mirrored_horizontally(), c.left_right && with_picture) << c.name;
      EXPECT_EQ(tip->is_mirrored_vertically(), c.top_bottom && with_picture) << c.name;
    }
  }
  // Bounds lower than two tooltips: the text is laid out again, two thirds of their height wide.
  auto tip = gleam::TextTooltip::create("tip", u"a b c d");
  const int one_line = tip->dimensions().height;
  // At 10 pixels a character the text is 70 wide on one line, and even "a b" needs 30. A width of
  // at most 20 therefore puts each letter on a line of its own, which makes the tooltip more than
  // twice as high as before.
  place_tooltip(*tip, 400, 30, kOffset, {0, 0, 800, 20});
  EXPECT_GT(tip->dimensions().height, 2 * one_line);
  EXPECT_LE(tip->dimensions().width, 20);
}

}  // namespace
}  // namespace varok::game::lib
