#include "Gui/scene/ObjPresentationImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <numbers>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "Gui/scene/DataSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

// The demo's common object documents and pictures, as the task list would read them.
class ObjPresentationImageTest : public test::DataSkinTest {
 protected:
  ObjPresentationImageTest() {
    reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
    reader.set_objects_images_folder("gui/objects");
    reader.reread(false);
  }
  ObjImageRecord load(const ObjImageKey& key, unsigned type, SizeI max_size, uint32_t border = 5) {
    ContourParams contour;
    contour.width = border;
    ObjImageRecord record;
    load_obj_presentation_image(record, reader, key, type, max_size, contour);
    return record;
  }
  core::ObjsDataReader reader;
};

// A picture with a coloured edge on each side (top red, bottom blue, left green, right yellow)
// around a grey middle.
Gleam::MemoryImage edged_picture(int w, int h) {
  Gleam::MemoryImage image;
  image.CreateBlank(w, h);
  uint32_t* bits = image.GetBits();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = 0xff808080u;
      if (y == 0) c = 0xffff0000u;
      if (y == h - 1) c = 0xff0000ffu;
      if (x == 0) c = 0xff00ff00u;
      if (x == w - 1) c = 0xffffff00u;
      bits[y * w + x] = c;
    }
  }
  image.MarkBitsChanged();
  return image;
}

// Pixels of the picture near the colour and (nearly) opaque.
int count_near(Gleam::MemoryImage& image, uint32_t argb) {
  int n = 0;
  const uint32_t* bits = image.GetBits();
  for (int i = 0; i < image.Width() * image.Height(); ++i) {
    const uint32_t p = bits[i];
    bool near = (p >> 24) >= 250;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((p >> shift) & 0xff), b = static_cast<int>((argb >> shift) & 0xff);
      near = near && std::abs(a - b) <= 4;
    }
    n += near ? 1 : 0;
  }
  return n;
}

TEST(RotatedCopyTest, TurnedPicturesKeepTheirEdgeRowsAndColumns) {
  constexpr int w = 30, h = 20;
  Gleam::MemoryImage source = edged_picture(w, h);
  const uint32_t edges[] = {0xffff0000u, 0xff0000ffu, 0xff00ff00u, 0xffffff00u, 0xff808080u};
  std::vector<int> source_counts;
  for (uint32_t c : edges) source_counts.push_back(count_near(source, c));
  constexpr float pi = std::numbers::pi_v<float>;
  // Whole quarter turns move every pixel onto a pixel: each edge comes out pixel for pixel.
  for (float angle : {pi / 2, pi, -pi / 2, 3 * pi / 2}) {
    const std::shared_ptr<Gleam::MemoryImage> turned = rotated_copy(source, angle);
    ASSERT_TRUE(turned);
    for (size_t i = 0; i < std::size(edges); ++i)
      EXPECT_EQ(count_near(*turned, edges[i]), source_counts[i]) << "angle " << angle << " colour " << std::hex << edges[i];
  }
  // Any other angle blends the outline into the clear surround, but keeps the picture's area.
  for (float angle : {0.3f, 1.0f, 2.5f, -0.7f, 0.01f}) {
    const std::shared_ptr<Gleam::MemoryImage> turned = rotated_copy(source, angle);
    ASSERT_TRUE(turned);
    double covered = 0;
    const uint32_t* bits = turned->GetBits();
    for (int i = 0; i < turned->Width() * turned->Height(); ++i) covered += (bits[i] >> 24) / 255.0;
    EXPECT_NEAR(covered, w * h, w * h * 0.015) << "angle " << angle;
  }
}

TEST_F(ObjPresentationImageTest, PresentationsAreFittedIntoThePanelWithAContour) {
  struct Case {
    ObjImageKey key;
    SizeI max_size;
    SizeI picture;  // (0, 0): none
  };
  // The cup's picture is 72 x 55, the book's 84 x 59.
  const Case cases[] = {
      {{"cup"}, {200, 200}, {72, 55}},
      {{"cup"}, {46, 200}, {36, 27}},
      {{"cup", 0.f, true, true}, {200, 200}, {72, 55}},
      // A quarter turn; the sums in floats leave a fraction for one more column.
      {{"book", std::numbers::pi_v<float> / 2}, {200, 200}, {60, 85}},
      // Narrower than its two borders: no picture rather than one overflowing its panel.
      {{"cup"}, {9, 200}, {0, 0}},
  };
  for (const Case& c : cases) {
    const ObjImageRecord r = load(c.key, representation_presentation, c.max_size);
    if (c.picture.x == 0) {
      EXPECT_FALSE(r.picture) << c.max_size.x;
      EXPECT_FALSE(r.image) << c.max_size.x;
      continue;
    }
    ASSERT_TRUE(r.picture) << c.key.name << " " << c.max_size.x;
    EXPECT_EQ(r.picture->Width(), c.picture.x) << c.key.name << " " << c.max_size.x;
    EXPECT_EQ(r.picture->Height(), c.picture.y) << c.key.name << " " << c.max_size.x;
    EXPECT_EQ(r.border_x, 5);
    EXPECT_EQ(r.border_y, 5);
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->Width(), c.picture.x + 10);
    EXPECT_TRUE(r.list.empty());
  }
}

TEST_F(ObjPresentationImageTest, PresentationsLoadThroughTheSkinsCacheAndCompoundsShowTheirBase) {
  struct Case {
    const char* name;
    std::map<std::string, int> loads;
  };
  // A compound of two parts over the cup's picture: its base is drawn when every part is counted,
  // and its parts, each loaded through the skin's cache from the configured objects folder.
  auto compound = std::make_shared<logic::PresentationData>();
  compound->id = StrDup("cup_in_parts");
  compound->file_name = "cup.png";
  compound->out_type = logic::presentation_data::out_compound;
  compound->compound_out_data.parts = {{"cup.png", {0.f, 0.f}}, {"cup.png", {4.f, 0.f}}};
  reader.data()->presentations[compound->id] = compound;
  const Case cases[] = {{"cup", {{"gui/objects/cup.png", 1}}},
                        {"cup_in_parts", {{"gui/objects/cup.png", 1}, {"data\\Gui\\Objects/cup.png", 2}}}};
  for (const Case& c : cases) {
    skin.loads.clear();
    skin.skin_cached_loads.clear();
    const ObjImageRecord r = load({c.name}, representation_presentation, {300, 300});
    ASSERT_TRUE(r.picture) << c.name;
    EXPECT_GT(r.picture->Width(), 0) << c.name;
    EXPECT_EQ(skin.skin_cached_loads, c.loads) << c.name;
    EXPECT_EQ(skin.loads, skin.skin_cached_loads) << c.name;
  }
}

TEST_F(ObjPresentationImageTest, MissingPresentationsAndTheEmptyTypeGiveEmptyRecords) {
  logic::test::LogCapture log;
  EXPECT_FALSE(load({"no_such"}, representation_presentation, {100, 100}).picture);
  EXPECT_EQ(log.count("EXPECT: presentation_data_it != objs_data_reader.data()->presentations.end()"), 1);
  EXPECT_EQ(log.count("EXPECT: obj_image && obj_image->GetWidth() > 0 && obj_image->GetHeight() > 0"), 1);
  const ObjImageRecord none = load({"cup"}, representation_none, {100, 100});
  EXPECT_FALSE(none.picture || none.image);
  EXPECT_EQ(log.count("EXPECT: size"), 1);
  const ObjImageRecord beyond = load({"cup"}, 4, {100, 100});
  EXPECT_FALSE(beyond.picture || beyond.image);
}

TEST_F(ObjPresentationImageTest, TextsAndPicturesKeepInsideTheirClip) {
  testing_support::SpotTestFont font;
  font.paint = true;
  const std::shared_ptr<Gleam::MemoryImage> text = render_text_image(&font, u"abc", Gleam::Color(255, 0, 0, 255));
  ASSERT_TRUE(text);
  // A string spot's picture is its text's width plus 20 by the font's height.
  EXPECT_EQ(text->Width(), 50);
  EXPECT_EQ(text->Height(), 12);

  Gleam::MemoryImage frame;
  frame.CreateBlank(40, 20);
  frame.ClearAll();
  Gleam::Graphics g(&frame);
  Gleam::MemoryImage dot;
  dot.CreateBlank(10, 10);
  for (int i = 0; i < 100; ++i) dot.GetBits()[i] = 0xff00ff00u;
  draw_image_into(g, {5, 0, 12, 20}, dot, {0.f, 0.f});
  draw_text_clipped(g, u"x", {20, 8}, &font, Gleam::Color(0, 0, 255, 255), {25, 0, 40, 20});
  EXPECT_EQ(frame.GetBits()[4], 0u);
  EXPECT_EQ(frame.GetBits()[5] >> 24, 0xffu);
  EXPECT_EQ(frame.GetBits()[12], 0u);
  EXPECT_EQ(frame.GetBits()[40 * 2 + 24], 0u);
  EXPECT_EQ(frame.GetBits()[40 * 2 + 25], 0xff0000ffu);
  // The context given keeps its own clip.
  g.FillRect(0, 0, 1, 1);
  EXPECT_NE(frame.GetBits()[0], 0u);
}

}  // namespace
}  // namespace varok::game::gui
