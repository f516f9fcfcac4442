/*
 * Checks the path from drawing flags to a span walker: TriangleRasteriserIndex packs the flags and
 * pixel format into an index, FillTriangleRasteriserTable puts a walker at each 32-bit index, and
 * DispatchTriangleRasteriser draws through the chosen entry. The table is global state shared by
 * all three steps. It has to be filled before a dispatch can draw, since an empty entry leaves the
 * destination as it was.
 */
#include "framework/raster/TriangleDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "framework/raster/SpanWalkers32.h"

namespace {

using namespace Gleam;

// Empties the table for a test and fills it again afterwards, as the program has it.
class TriangleDispatchTest : public ::testing::Test {
 protected:
  // Runs even after a failed assertion, so a test that clears the global table cannot leave null
  // entries to later tests in the same process.
  void TearDown() override { FillTriangleRasteriserTable(); }
};

TEST_F(TriangleDispatchTest, IndexFromFlagsAndFormat) {
  struct Case {
    int textured, alpha, vertex, global, linear;
    int32_t format;
    int index;
  };
  // The bits are 0x10 textured, 0x08 texture alpha, 0x04 vertex colour, 0x02 global colour and
  // 0x01 linear. The format adds 0x20 for 888, 0x40 for 565 and 0x60 for 555; 8888 and unknown
  // formats add nothing. So 565 without vertex colour is 0x40 + 0x10 + 0x08 + 0x02 + 0x01 = 0x5B.
  // Flags such as 0x100 are nonzero yet set no bit.
  const Case cases[] = {
      {1, 1, 1, 1, 1, kRasterFormat888, 0x3F}, {1, 1, 1, 1, 1, kRasterFormat555, 0x7F},
      {1, 1, 0, 1, 1, kRasterFormat565, 0x5B}, {1, 0, 0, 0, 0, kRasterFormat888, 0x30},
      {1, 1, 1, 1, 1, kRasterFormat8888, 0x1F}, {1, 1, 1, 1, 1, 0, 0x1F},
      {1, 1, 1, 1, 1, 24, 0x1F},                {0x100, 0x200, 0x400, 0x800, 0x1000, kRasterFormat888, 0x20},
      {0, 0, 1, 0, 0, kRasterFormat8888, 0x04},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TriangleRasteriserIndex(c.textured, c.alpha, c.vertex, c.global, c.format, c.linear), c.index);
  }
}

TEST_F(TriangleDispatchTest, EmptyTableDrawsNothingAndTheFillLeavesNo32BitEntryEmpty) {
  std::fill(std::begin(TriangleRasteriserTable), std::end(TriangleRasteriserTable), nullptr);
  uint32_t pixel = 0x12345678u;
  const FixedTriangleVertex v[3] = {{0, 0, 0, 0, 0, 0, 0, 0}, {0x40000, 0, 0, 0, 0, 0, 0, 0}, {0, 0x40000, 0, 0, 0, 0, 0, 0}};
  const uint32_t texel = 0xFFFFFFFFu;
  const TriangleTexture texture{&texel, 16, 0, 0, 1, 1, 1};
  const TriangleColor colour{255, 255, 255, 255};
  // The destination is a single variable, so this one-pixel clip is what keeps the 4 x 4 triangle
  // from writing past it.
  const TriangleClip clip{0, 0, 1, 1};
  DispatchTriangleRasteriser(1, 0, 0, 0, v, &pixel, 4, &texture, &colour, kRasterFormat888, 0, &clip);
  EXPECT_EQ(pixel, 0x12345678u);
  FillTriangleRasteriserTable();
  // The first 0x40 entries are the two 32-bit formats, 0x00 to 0x1F and 0x20 to 0x3F.
  EXPECT_TRUE(std::none_of(std::begin(TriangleRasteriserTable), std::begin(TriangleRasteriserTable) + 0x40,
                           [](TriangleSpanWalker w) { return w == nullptr; }));
  DispatchTriangleRasteriser(1, 0, 0, 0, v, &pixel, 4, &texture, &colour, kRasterFormat888, 0, &clip);
  EXPECT_EQ(pixel, 0xFFFFFFFFu);
}

TEST_F(TriangleDispatchTest, TableSharesWalkersAsLaidOut) {
  FillTriangleRasteriserTable();
  const auto& table = TriangleRasteriserTable;
  // Untextured walkers ignore linear blend and texture alpha; the flat walker serves both
  // 32-bit formats.
  for (int base : {0x00, 0x20}) {
    // These are all the combinations with the textured and vertex colour bits clear; global colour
    // alone does not make an untextured triangle visible.
    for (int f : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(table[base + f], SpanWalker32_Flat);
  }
  for (int f : {4, 5, 12, 13}) {
    EXPECT_EQ(table[0x20 + f], SpanWalker888_VColor);
    EXPECT_EQ(table[0x00 + f], SpanWalker8888_VColor);
  }
  for (int f : {6, 7, 14, 15}) {
    EXPECT_EQ(table[0x20 + f], SpanWalker888_VColorGlobal);
    EXPECT_EQ(table[0x00 + f], SpanWalker8888_VColorGlobal);
  }
  EXPECT_EQ(table[0x10], SpanWalker32_Tex);
  EXPECT_EQ(table[0x30], SpanWalker32_Tex);
  EXPECT_EQ(table[0x11], SpanWalker32_TexLinear);
  EXPECT_EQ(table[0x31], SpanWalker32_TexLinear);
  EXPECT_EQ(table[0x32], SpanWalker888_TexGlobal);
  EXPECT_EQ(table[0x37], SpanWalker888_TexVColorGlobalLinear);
  EXPECT_EQ(table[0x3E], SpanWalker888_TexAlphaVColorGlobal);
  EXPECT_EQ(table[0x1F], SpanWalker8888_TexAlphaVColorGlobalLinear);
  EXPECT_EQ(table[0x19], SpanWalker8888_TexAlphaLinear);
  // Every textured entry of a 32-bit format has its own walker, but for the two shared copies.
  std::set<TriangleSpanWalker> textured;
  for (int i = 0x10; i < 0x20; ++i) textured.insert(table[i]);
  for (int i = 0x30; i < 0x40; ++i) textured.insert(table[i]);
  // Two ranges of 16 make 32 entries. The plain copy and its linear form each appear in both
  // formats, which leaves 32 - 2 = 30 different walkers.
  EXPECT_EQ(textured.size(), 30u);
}

}  // namespace
