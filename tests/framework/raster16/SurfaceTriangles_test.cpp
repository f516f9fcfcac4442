// The surface image's matrix blit, textured triangles and coverage spans, with the triangle
// rasteriser installed as the application installs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceDisplay.h"
#include "framework/surface/SurfaceSoftware.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

using Gleam::Color;
using Gleam::Rect;
using surface_testing::Layout;
using surface_testing::SurfaceDisplay;

using testing_support::PictureOfWidth;

namespace {

// Scope guard for the global rasteriser. Copying is deleted because a copy's destructor would put
// the old rasteriser back while the first guard is still in use.
class Rasteriser {
 public:
  // The initialiser list runs before the body, so the old entry is read before the install
  // replaces it.
  Rasteriser() : previous(Gleam::GetTriangleRasteriser()) { Gleam::InstallSoftwareTriangles(); }
  ~Rasteriser() { Gleam::SetTriangleRasteriser(previous); }
  Rasteriser(const Rasteriser&) = delete;
  Rasteriser& operator=(const Rasteriser&) = delete;

 private:
  Gleam::TriangleRasteriserEntry previous;
};

// Repeatable pseudo-random ARGB texels: the same seed gives the same picture on each run, so a
// failing pixel can be reproduced.
std::vector<uint32_t> Texels(int count, uint32_t seed) {
  std::vector<uint32_t> out(static_cast<size_t>(count));
  for (uint32_t& p : out) {
    seed = seed * 1664525u + 1013904223u;
    // The top two bits pick the alpha: 0 gives clear, 1 a varying alpha, 2 and 3 opaque. Seed 7
    // first becomes 0x3D20BDBA, whose top bits are 00, so the texel is 0x0020BDBA: clear, yet with
    // colour that would show if alpha were ignored.
    const uint32_t kind = seed >> 30;
    p = (kind == 0 ? 0u : kind == 1 ? (seed >> 8 & 0xFF) : 255u) << 24 | (seed & 0xFFFFFF);
  }
  return out;
}

// The surface's rows copied into a buffer of the same pitch, as the rasteriser sees them.
std::vector<uint8_t> SurfaceBytes(const Gleam::DDImage& image) { return SurfaceDisplay::SurfaceOf(image).pixels; }

// With unequal scales, scaling and turning do not commute, so swapping the two calls would change
// the shape drawn.
Gleam::Matrix3 Turned(float angle, float sx, float sy) {
  Gleam::Matrix3 m;
  m.Scale(sx, sy);
  m.Rotate(angle);
  return m;
}

// GoogleTest builds a new fixture for each test, so the member installs the rasteriser before the
// body runs and puts the old one back afterwards.
class SurfaceTriangles : public ::testing::TestWithParam<Layout> {
 protected:
  Rasteriser rasteriser;
};

}  // namespace

// The layout's name becomes the test's suffix, so the names must be unique and fit for a test
// name.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceTriangles,
                         ::testing::Values(surface_testing::k565, surface_testing::k555, surface_testing::k888),
                         [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

// Both channel orders of a 32-bit pixel map to 0x888, but 16-bit masks must match 565 or 555
// exactly. Swapped red and blue, 4-4-4 fields and 24-bit pixels give 0, the code for no format.
TEST(SurfaceTriangleFormat, NamesTheLayoutsTheRasteriserKnows) {
  struct Case {
    uint32_t bits, red, green, blue;
    int format;
  };
  for (const Case& c :
       {Case{32, 0xFF0000, 0xFF00, 0xFF, 0x888}, Case{32, 0xFF, 0xFF00, 0xFF0000, 0x888},
        Case{16, 0xF800, 0x07E0, 0x001F, 0x565}, Case{16, 0x7C00, 0x03E0, 0x001F, 0x555},
        Case{16, 0x001F, 0x07E0, 0xF800, 0}, Case{16, 0x0F00, 0x00F0, 0x000F, 0}, Case{24, 0xFF0000, 0xFF00, 0xFF, 0}})
    EXPECT_EQ(Gleam::SurfaceTriangleFormat(c.bits, c.red, c.green, c.blue), c.format) << std::hex << c.red;
}

// The matrix blit and the triangle list on the surface are the rasteriser's own pixels for the
// surface's memory, pitch and format code, in both filterings and with a tint. A 32-bit surface
// is drawn as 0x888: over a top byte that is not 0xFF the 0x8888 walkers would blend alpha
// there and differ.
TEST_P(SurfaceTriangles, DrawWhatTheRasteriserDrawsIntoTheSurfaceMemory) {
  const Layout& layout = GetParam();
  SurfaceDisplay display(layout);
  ASSERT_TRUE(display.ok);
  // The green mask alone tells the two 16-bit layouts apart here, since this suite runs only with
  // 565, 555 and 888.
  const int format = layout.Is16() ? (layout.green == 0x07E0 ? 0x565 : 0x555) : 0x888;
  auto texture = PictureOfWidth(Texels(16 * 12, 7), 16);
  // The second triangle has different vertex colours, one of them with alpha 0x80, so colour
  // carried across a triangle is compared as well.
  const Gleam::TriangleVertex triangles[2][3] = {
      {{3.5f, 2.0f, 0.0f, 0.0f, 0}, {40.0f, 6.5f, 1.0f, 0.1f, 0}, {8.0f, 30.0f, 0.2f, 1.0f, 0}},
      {{50.0f, 40.0f, 0.9f, 0.9f, 0xFF20C040}, {20.0f, 45.0f, 0.1f, 0.7f, 0x8080FF00}, {44.0f, 10.0f, 0.6f, 0.0f, 0}}};
  for (const bool linear : {false, true})
    for (const Color& colour : {Color::White, Color(200, 100, 250, 180)}) {
      SCOPED_TRACE(testing::Message() << "linear " << linear << ", tint " << colour.red);
      auto target = display.Surface(64, 48, 0xFF335577);
      // Gives each 32-bit pixel a top byte of 0xAB and its own colour. A uniform opaque ground
      // would hide both a touched top byte and a pixel read from the wrong place.
      if (!layout.Is16())
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) SurfaceDisplay::SetPixel(*target, x, y, 0xAB000000u | (x * 0x030507u + y));
      // The pitch comes from the surface itself, as its rows may be longer than their visible
      // pixels.
      const int pitch = static_cast<int>(SurfaceDisplay::SurfaceOf(*target).pitch);
      const Rect clip(2, 3, 55, 40);

      // Taken after the ground is painted and before any drawing; the expected buffer starts from
      // these bytes, because blending depends on what lies beneath.
      const std::vector<uint8_t> before = SurfaceBytes(*target);
      std::vector<uint8_t> expected = before;
      // Serves only to reach the software drawing calls; the pixels go into the buffer passed to
      // them.
      Gleam::MemoryImage drawer(nullptr);
      drawer.DrawTransformedSoftware(texture.get(), 30.25f, 22.5f, Turned(0.6f, 1.7f, 1.3f), clip, colour, 0,
                                     Rect(2, 1, 12, 10), reinterpret_cast<uint32_t*>(expected.data()), pitch, format,
                                     linear);
      target->DrawImageTransformed(texture.get(), 30.25f, 22.5f, Turned(0.6f, 1.7f, 1.3f), clip, colour, 0,
                                   Rect(2, 1, 12, 10), linear);
      // Compares the whole memory, so a write outside the clip or into row padding fails too.
      EXPECT_EQ(SurfaceBytes(*target), expected);
      // The draw went straight to the surface and left no separate pixel buffer on the image.
      EXPECT_EQ(target->bits, nullptr);
      if (!layout.Is16()) {
        // Control for the 32-bit case: the same draw with the alpha format has to give other
        // bytes, otherwise the comparison above could not tell the two formats apart.
        std::vector<uint8_t> withAlpha = before;
        drawer.DrawTransformedSoftware(texture.get(), 30.25f, 22.5f, Turned(0.6f, 1.7f, 1.3f), clip, colour, 0,
                                       Rect(2, 1, 12, 10), reinterpret_cast<uint32_t*>(withAlpha.data()), pitch,
                                       Gleam::kTriangleFormat8888, linear);
        EXPECT_NE(withAlpha, expected);
      }

      // Goes on top of the blit already in both buffers, so the two draws must come in the same
      // order on each side.
      drawer.DrawTrianglesSoftware(texture.get(), triangles, 2, clip, colour, 0,
                                   reinterpret_cast<uint32_t*>(expected.data()), pitch, format, 1.5f, -0.5f, linear, 0,
                                   0, 1, 1);
      target->DrawTexturedTriangles(texture.get(), triangles, 2, clip, colour, 0, 1.5f, -0.5f, linear);
      EXPECT_EQ(SurfaceBytes(*target), expected);
    }
}

// A texture that is a window into an atlas is drawn from the atlas with its texture
// coordinates placed inside it: (16, 0, 16, 16) of a 64 x 16 atlas is u * 0.25 + 0.25.
TEST_P(SurfaceTriangles, AnAtlasWindowIsDrawnFromItsParent) {
  SurfaceDisplay display(GetParam());
  auto atlas = PictureOfWidth(Texels(64 * 16, 9), 64);
  Gleam::MemoryImage window(nullptr);
  // The window's own pixels stay as CreateBlank made them; a match with the direct draw therefore
  // has to come from the atlas.
  window.CreateBlank(16, 16);
  window.SetAtlasSource(atlas.get(), Rect(16, 0, 16, 16));
  const Gleam::TriangleVertex windowed[1][3] = {
      {{2.0f, 2.0f, 0.0f, 0.0f, 0}, {40.0f, 4.0f, 1.0f, 0.0f, 0}, {6.0f, 40.0f, 0.5f, 1.0f, 0}}};
  // The same positions with u moved by hand: 0 becomes 0.25, 1 becomes 0.5 and 0.5 becomes 0.375.
  // The window is as high as the atlas, so v stays.
  const Gleam::TriangleVertex placed[1][3] = {
      {{2.0f, 2.0f, 0.25f, 0.0f, 0}, {40.0f, 4.0f, 0.5f, 0.0f, 0}, {6.0f, 40.0f, 0.375f, 1.0f, 0}}};
  auto viaWindow = display.Surface(48, 48, 0xFF000000);
  auto direct = display.Surface(48, 48, 0xFF000000);
  viaWindow->DrawTexturedTriangles(&window, windowed, 1, Rect(0, 0, 48, 48), Color::White, 0, 0, 0, false);
  direct->DrawTexturedTriangles(atlas.get(), placed, 1, Rect(0, 0, 48, 48), Color::White, 0, 0, 0, false);
  EXPECT_EQ(SurfaceBytes(*viaWindow), SurfaceBytes(*direct));
  // Two empty surfaces would be equal as well, so this shows that something was drawn.
  EXPECT_NE(SurfaceBytes(*direct), SurfaceBytes(*display.Surface(48, 48, 0xFF000000)));
  // Drawing through the window marks the window as drawn, and the atlas must carry the mark too.
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas->drawn);
}

// The rasteriser adds light into 32-bit pixels only: on a 16-bit surface an additive draw goes
// through widened pixels, and lands where the same draw on a 32-bit surface of the same colours
// lands, cut to the 16-bit fields (the widened pixels are only those the triangles reach).
const Gleam::TriangleVertex kAdded[1][3] = {
    {{-6.0f, 4.0f, 0.0f, 0.0f, 0}, {38.0f, 12.0f, 1.0f, 0.2f, 0}, {10.0f, 33.0f, 0.3f, 1.0f, 0}}};

TEST(SurfaceTrianglesAdditive, SixteenBitSurfacesAddLikeThirtyTwoBitOnes) {
  Rasteriser rasteriser;
  auto texture = PictureOfWidth(Texels(16 * 16, 11), 16);
  // Both draws use mode 1, the additive one. Keeping them as functions lets the very same call run
  // on the 16-bit surface and on its 32-bit reference.
  const std::function<void(Gleam::DDImage&)> draws[2] = {
      [&](Gleam::DDImage& target) {
        target.DrawImageTransformed(texture.get(), 20, 15, Turned(0.4f, 1.5f, 1.5f), Rect(1, 1, 37, 27),
                                    Color(255, 180, 90, 200), 1, Rect(0, 0, 16, 16), true);
      },
      [&](Gleam::DDImage& target) {
        target.DrawTexturedTriangles(texture.get(), kAdded, 1, Rect(0, 0, 40, 30), Color::White, 1, 1.0f, 2.0f, false);
      }};
  for (const Layout& layout : {surface_testing::k565, surface_testing::k555})
    for (const auto& draw : draws) {
      SCOPED_TRACE(layout.name);
      std::vector<uint32_t> ground(40 * 30);
      for (size_t i = 0; i < ground.size(); ++i) ground[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0B1D07u);
      std::vector<uint16_t> narrow(ground.size());
      // The two result buffers are declared outside the inner block because they outlive the
      // 16-bit display, which is gone before the 32-bit one is created.
      std::vector<uint32_t> wide;
      {
        SurfaceDisplay display(layout);
        auto target = display.Picture(ground, 40);
        ASSERT_TRUE(target->BuildSurface());
        // Must run before the draw: it records the colours the 16-bit surface really holds after
        // packing. Starting the reference from the unpacked ground would leave low bits in it that
        // could carry into a field when light is added.
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x) wide.push_back(0xFF000000u | display.Rgb(SurfaceDisplay::Pixel(*target, x, y)));
        draw(*target);
        for (int y = 0; y < 30; ++y)
          for (int x = 0; x < 40; ++x)
            narrow[static_cast<size_t>(y * 40 + x)] = static_cast<uint16_t>(SurfaceDisplay::Pixel(*target, x, y));
      }
      SurfaceDisplay display32(surface_testing::k888);
      auto reference = display32.Picture(wide, 40);
      ASSERT_TRUE(reference->BuildSurface());
      draw(*reference);
      int changed = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const uint32_t v = SurfaceDisplay::Pixel(*reference, x, y);
          changed += (v & 0xFFFFFF) != (wide[static_cast<size_t>(y * 40 + x)] & 0xFFFFFF);
          // Cuts each 8-bit channel to the top bits its mask has room for and moves it to the
          // mask's lowest set bit. In 565 a green of 0xB6 gives 182 >> 2 = 45, placed as 45 << 5 =
          // 0x5A0. The masks must not be zero, as __builtin_ctz is undefined there.
          uint32_t packed = 0;
          for (const auto& [mask, at] :
               {std::pair{layout.red, 16}, std::pair{layout.green, 8}, std::pair{layout.blue, 0}}) {
            const int width = Layout::Width(mask);
            packed |= (((v >> at) & 0xFF) >> (8 - width)) << __builtin_ctz(mask);
          }
          EXPECT_EQ(narrow[static_cast<size_t>(y * 40 + x)], packed) << x << ", " << y;
        }
      // Keeps the comparison from passing on two surfaces where hardly anything was drawn.
      EXPECT_GT(changed, 100);
    }
}

// A 16-bit layout the rasteriser has no walkers for gets no triangles (its 32-bit walkers would
// run past the rows), and the log says so.
TEST(SurfaceTrianglesUnknownLayout, DrawsNothingAndSaysSo) {
  Rasteriser rasteriser;
  // Has the field widths of 565 with red and blue swapped, so the pixel size fits but the masks do
  // not.
  SurfaceDisplay display(surface_testing::kBgr565);
  auto texture = PictureOfWidth(std::vector<uint32_t>(64, 0xFFFFFFFF), 8);
  auto target = display.Surface(32, 32, 0xFF102030);
  const std::vector<uint8_t> before = SurfaceBytes(*target);
  testing_support::TempFolder folder;
  // Declared outside the block so that the text is still there once the sink and the filters have
  // been restored.
  std::string log;
  {
    varok::test::OpenFilters filters;
    varok::test::DefaultSinkRedirect sink(folder / "log.txt");
    target->DrawImageTransformed(texture.get(), 16, 16, Turned(0.3f, 2, 2), Rect(0, 0, 32, 32), Color::White, 0,
                                 Rect(0, 0, 8, 8), false);
    const Gleam::TriangleVertex triangle[1][3] = {
        {{0.0f, 0.0f, 0.0f, 0.0f, 0}, {30.0f, 0.0f, 1.0f, 0.0f, 0}, {0.0f, 30.0f, 0.0f, 1.0f, 0}}};
    target->DrawTexturedTriangles(texture.get(), triangle, 1, Rect(0, 0, 32, 32), Color::White, 0, 0, 0, false);
    // Read while the redirect is still active, after both draws have had their chance to report.
    log = varok::test::read_text(folder / "log.txt");
  }
  EXPECT_EQ(SurfaceBytes(*target), before);
  // The first message is matched in full with its masks; for the second draw only the start is
  // checked, enough to show that it reports under its own name.
  EXPECT_NE(log.find("[Gleam.Surface] error: DrawImageTransformed: the 16-bit layout red 0x001F, green 0x07E0, "
                     "blue 0xF800 has no triangle drawing; nothing is drawn"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("DrawTexturedTriangles: the 16-bit layout"), std::string::npos) << log;
}

namespace {

// The ground and the expected value are raw pixels in the layout's own format, not ARGB, which
// lets the 555 case begin with bit 15 set.
struct SpanCase {
  const char* name;
  Layout layout;
  uint32_t ground;
  Color colour;
  uint8_t cover;
  uint32_t after;
};

class CoverageSpans : public ::testing::TestWithParam<SpanCase> {};

}  // namespace

// t = (coverage + 1) * alpha >> 8 of the colour (each channel scaled into its field without
// rounding) over 256 - t of the pixel; the draw mode takes no part.
INSTANTIATE_TEST_SUITE_P(
    Worked, CoverageSpans,
    ::testing::Values(
        SpanCase{"FullCoverTakes255Of256", surface_testing::k888, 0x000000, Color::White, 255, 0xFDFDFD},
        SpanCase{"NoCoverKeeps", surface_testing::k888, 0x123456, Color::White, 0, 0x123456},
        SpanCase{"NoCoverKeeps565", surface_testing::k565, 0x1234, Color(9, 9, 9, 255), 0, 0x1234},
        SpanCase{"HalfCoverHalfAlpha", surface_testing::k888, 0xFFFFFF, Color(0, 0, 0, 128), 127, 0xBFBFBF},
        SpanCase{"FullCover565", surface_testing::k565, 0x0000, Color(255, 0, 255, 255), 255, 0xE81D},
        SpanCase{"FullCover555KeepsTheTopBitClear", surface_testing::k555, 0x8000, Color(0, 255, 0, 255), 255, 0x03A0}),
    [](const ::testing::TestParamInfo<SpanCase>& param) { return std::string(param.param.name); });

// Worked through: full cover with opaque white gives t = 256 * 255 >> 8 = 255, and two cuts take
// the channel from 255 to 254 and then to 253, or 0xFD. Cover 127 with alpha 128 gives t = 64, so
// a white ground under black keeps 255 * 192 >> 8 = 191, or 0xBF. Cover 0 gives t = 0 and keeps
// the pixel.
TEST_P(CoverageSpans, BlendByTheCoverageByte) {
  const SpanCase& c = GetParam();
  SurfaceDisplay display(c.layout);
  auto target = display.Surface(8, 4, 0xFF000000);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) SurfaceDisplay::SetPixel(*target, x, y, c.ground);
  // Spans (y, x, length); the coverage map starts at (1, 1) with a stride of 10.
  const Gleam::SpanRect spans[2] = {{1, 2, 3}, {2, 5, 1}};
  std::vector<uint8_t> coverage(30, 0);
  // The map's origin is (1, 1), so surface pixel (x, y) reads index (y - 1) * 10 + x - 1: the
  // first span uses 1 to 3 and the second uses 14. Other entries stay 0, so a wrong origin or
  // stride would read no cover.
  for (int x = 2; x < 5; ++x) coverage[static_cast<size_t>(0 * 10 + x - 1)] = c.cover;
  coverage[static_cast<size_t>(1 * 10 + 5 - 1)] = c.cover;
  // The multiply mode blends all the same.
  target->FillSpansWithCoverage(spans, 2, c.colour, 2, coverage.data(), 1, 1, 10, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      // Only these four pixels may change; the other 28 must still hold the ground.
      const bool inSpan = (y == 1 && x >= 2 && x < 5) || (y == 2 && x == 5);
      EXPECT_EQ(SurfaceDisplay::Pixel(*target, x, y), inSpan ? c.after : c.ground) << x << ", " << y;
    }
  EXPECT_EQ(target->bits, nullptr);
}
