/*
 * Checks the cutting of polygons held in vertex lists, without needing a device. A cut reads one
 * list and writes the surviving vertices and the new crossing points to another, so cuts along
 * several edges pass the polygon back and forth between two lists. Lower limits keep a vertex that
 * lies on them and upper limits drop it. Further tests cover the mixing of colours and texture
 * coordinates at a crossing, and the growth of the lists.
 */
#include "framework/graphics/D3DClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "framework/graphics/Rect.h"

using namespace Gleam;

namespace {

// The defaults, opaque white and texture origin, let a case name only the values it is about.
ScreenVertex V(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0) {
  ScreenVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.diffuse = diffuse;
  vertex.u = u;
  vertex.v = v;
  return vertex;
}

void Fill(VertexList& list, const std::vector<ScreenVertex>& vertices) {
  list.Clear();
  for (const ScreenVertex& v : vertices) list.Append(v);
}

struct XY {
  float x, y;
};

std::vector<XY> Positions(const VertexList& list) {
  std::vector<XY> out;
  for (int i = 0; i < list.count; ++i) out.push_back({list[i].x, list[i].y});
  return out;
}

// Cuts to a rectangle the way the drawing does, without a device.
void ClipToRect(const Rect& clip, VertexList& list) {
  VertexList other;
  const auto left = static_cast<float>(clip.x), top = static_cast<float>(clip.y);
  const auto right = static_cast<float>(clip.x + clip.width), bottom = static_cast<float>(clip.y + clip.height);
  other.Clear();
  ClipPolygonAtLeast(ComponentX, left, list, other);
  // This list was the source of the cut just made, so it can be emptied only now, before it takes
  // the next result.
  list.Clear();
  ClipPolygonAtLeast(ComponentY, top, other, list);
  other.Clear();
  ClipPolygonBelow(ComponentX, right, list, other);
  list.Clear();
  ClipPolygonBelow(ComponentY, bottom, other, list);
}

TEST(D3DClip, PolygonsAgainstARectangle) {
  struct Case {
    const char* name;
    std::vector<ScreenVertex> polygon;
    std::vector<XY> expected;
  };
  const Rect clip(10, 10, 20, 20);  // x in [10, 30), y in [10, 30)
  // In the corner case the edge from (25, 10) to (40, 40) meets x = 30 a third of the way along,
  // at y = 20. The next edge meets it at y = 35, which the bottom cut then replaces with (30, 30)
  // and (20, 30). Together with the two untouched corners that makes five vertices.
  const std::vector<Case> cases = {
      {"quad inside keeps its vertices and their order",
       {V(12, 12), V(20, 12), V(20, 20), V(12, 20)},
       {{12, 12}, {20, 12}, {20, 20}, {12, 20}}},
      {"quad left of the rectangle leaves nothing", {V(0, 12), V(5, 12), V(5, 20), V(0, 20)}, {}},
      {"vertex on the left edge is kept", {V(10, 12), V(20, 12), V(20, 20)}, {{10, 12}, {20, 12}, {20, 20}}},
      {"triangle cut by a corner becomes five vertices",
       {V(25, 10), V(40, 40), V(10, 25)},
       {{25, 10}, {30, 20}, {30, 30}, {20, 30}, {10, 25}}},
      {"quad across the right edge", {V(20, 12), V(40, 12), V(40, 20), V(20, 20)},
       {{20, 12}, {30, 12}, {30, 20}, {20, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexList list;
    Fill(list, c.polygon);
    ClipToRect(clip, list);
    const std::vector<XY> got = Positions(list);
    // The loop below indexes both lists by the same number, so a difference in length has to end
    // the test here.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, c.expected[i].x) << i;
      EXPECT_FLOAT_EQ(got[i].y, c.expected[i].y) << i;
    }
  }
}

TEST(D3DClip, UpperLimitIsExclusiveLowerInclusive) {
  struct Case {
    float x;
    bool keptAtLeast10;
    bool keptBelow10;
  };
  // No edge crosses the limit in these cases, so a list keeps all three vertices or none. At
  // exactly 10 just one of the two cuts keeps them, so pieces that meet there do not both claim
  // the point.
  const Case cases[] = {{9.5f, false, true}, {10.0f, true, false}, {10.5f, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // A sliver whose only vertices all share the tested x.
    VertexList in;
    Fill(in, {V(c.x, 0), V(c.x, 5), V(c.x, 9)});
    VertexList atLeast;
    VertexList below;
    ClipPolygonAtLeast(ComponentX, 10.0f, in, atLeast);
    ClipPolygonBelow(ComponentX, 10.0f, in, below);
    EXPECT_EQ(atLeast.count, c.keptAtLeast10 ? 3 : 0);
    EXPECT_EQ(below.count, c.keptBelow10 ? 3 : 0);
  }
}

TEST(D3DClip, InterpolationCarriesColourAndTextureCoordinates) {
  struct Case {
    const char* name;
    ScreenVertex from, to;
    long double t;
    uint32_t diffuse;
    float u, v;
  };
  // Half of 255 is 127.5, cut to 0x7F, and a quarter is 63.75, cut to 0x3F. Despite that
  // truncation, mixing two equal colours at 0.3 must not lose a step, such as 0x80 turning into
  // 0x7F.
  const Case cases[] = {
      {"black to blue halfway truncates", V(0, 0, 0xFF000000), V(10, 0, 0xFF0000FF), 0.5L, 0xFF00007F, 0, 0},
      {"equal colours stay exact", V(0, 0, 0x80402010), V(10, 0, 0x80402010), 0.3L, 0x80402010, 0, 0},
      {"alpha channels mix too", V(0, 0, 0x00FFFFFF), V(10, 0, 0xFFFFFFFF), 0.25L, 0x3FFFFFFF, 0, 0},
      {"texture coordinates", V(0, 0, 0, 0.0f, 1.0f), V(10, 0, 0, 1.0f, 0.0f), 0.25L, 0, 0.25f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScreenVertex got = InterpolateScreenVertex(c.from, c.to, c.t);
    EXPECT_EQ(got.diffuse, c.diffuse);
    EXPECT_FLOAT_EQ(got.u, c.u);
    EXPECT_FLOAT_EQ(got.v, c.v);
    // The cases all run from x = 0 to x = 10, so the expected position follows from t alone.
    EXPECT_FLOAT_EQ(got.x, static_cast<float>(10 * c.t));
  }
}

TEST(D3DClip, CrossingIsAtTheLimit) {
  VertexList in;
  Fill(in, {V(0, 0, 0xFF000000), V(20, 0, 0xFF0000FF), V(20, 10, 0xFF0000FF), V(0, 10, 0xFF000000)});
  VertexList out;
  // Vertices 1 and 2 at x = 20 are dropped and two crossings at x = 10 take their place, so the
  // count stays at four. Halfway along the edge, blue is 0x7F.
  ClipPolygonBelow(ComponentX, 10.0f, in, out);
  ASSERT_EQ(out.count, 4);
  // The edge from the last vertex to the first comes first, then 0 to 1 (cut), 1 to 2 (outside),
  // 2 to 3 (entering).
  EXPECT_FLOAT_EQ(out[0].x, 0);
  EXPECT_FLOAT_EQ(out[1].x, 10);
  EXPECT_EQ(out[1].diffuse, 0xFF00007Fu);
  EXPECT_FLOAT_EQ(out[2].x, 10);
  EXPECT_FLOAT_EQ(out[2].y, 10);
  EXPECT_FLOAT_EQ(out[3].x, 0);
}

TEST(D3DClip, TextureSquareKeepsZeroAndDropsOne) {
  struct Case {
    const char* name;
    std::vector<ScreenVertex> polygon;
    int count;
    float minU, maxU;
  };
  // In the last case u runs from 0.5 to 1.5, so both edges at the outer vertex are cut halfway and
  // one vertex becomes two. The crossings lie on u = 1 itself, although an original vertex there
  // counts as outside, as the sliver shows.
  const std::vector<Case> cases = {
      {"inside", {V(0, 0, 0, 0.0f, 0.0f), V(1, 0, 0, 0.5f, 0.0f), V(0, 1, 0, 0.0f, 0.5f)}, 3, 0.0f, 0.5f},
      {"a sliver at u = 1 goes", {V(0, 0, 0, 1.0f, 0.0f), V(1, 0, 0, 1.0f, 0.5f), V(0, 1, 0, 1.0f, 0.9f)}, 0, 0, 0},
      {"spanning two pieces is cut at u = 1",
       {V(0, 0, 0, 0.5f, 0.0f), V(10, 0, 0, 1.5f, 0.0f), V(0, 10, 0, 0.5f, 0.5f)},
       4,
       0.5f,
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexList list;
    Fill(list, c.polygon);
    ClipToTextureSquare(list);
    ASSERT_EQ(list.count, c.count);
    // An empty list would leave minU and maxU at their starting values, which mean nothing.
    if (c.count == 0) continue;
    // Both start outside 0 to 1, so the first vertex replaces them.
    float minU = 2, maxU = -1;
    for (int i = 0; i < list.count; ++i) {
      minU = std::min(minU, list[i].u);
      maxU = std::max(maxU, list[i].u);
      EXPECT_GE(list[i].v, 0.0f);
      EXPECT_LE(list[i].v, 1.0f);
    }
    EXPECT_FLOAT_EQ(minU, c.minU);
    EXPECT_FLOAT_EQ(maxU, c.maxU);
  }
}

TEST(D3DClip, ListsGrowPastTheirInsideRoomAndRefuseHugeRequests) {
  VertexList list;
  for (int i = 0; i < 250; ++i) list.Append(V(static_cast<float>(i), 0));
  EXPECT_EQ(list.count, 250);
  EXPECT_EQ(list.capacity, 400);
  // Growing must carry the earlier vertices over in their order.
  for (int i = 0; i < 250; ++i) ASSERT_FLOAT_EQ(list[i].x, static_cast<float>(i));
  // A refused request leaves the list as it was, with its capacity still 400.
  EXPECT_FALSE(list.Reserve(0x8000000));
  EXPECT_EQ(list.capacity, 400);
  VertexList copy;
  // Assigning to a fresh list has to make room for all 250 vertices; the last one shows that
  // nothing was cut off.
  copy.Assign(list);
  EXPECT_EQ(copy.count, 250);
  EXPECT_FLOAT_EQ(copy[249].x, 249);
}

}  // namespace
