#include "Gui/scene/QuadWorkSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>

#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/AnimationData.h"

namespace varok::game::gui {
namespace {

using logic::Vector2F;

logic::ObjDrawingParams quad_params(const std::array<Vector2F, 4>& corners) {
  logic::ObjDrawingParams p;
  p.sized = true;
  for (int i = 0; i < 4; ++i) p.corners[i] = corners[static_cast<size_t>(i)];
  return p;
}

TexturedQuad unit_quad(const logic::ObjDrawingParams& p) {
  const Vector2F* c = p.corners;
  return {{{c[0].x, c[0].y, 0.f, 0.f}, {c[1].x, c[1].y, 1.f, 0.f}, {c[2].x, c[2].y, 1.f, 1.f}, {c[3].x, c[3].y, 0.f, 1.f}}};
}

float area(const std::array<Vector2F, 4>& q) {
  float twice = 0.f;
  for (size_t i = 0; i < 4; ++i) twice += q[i].x * q[(i + 1) % 4].y - q[(i + 1) % 4].x * q[i].y;
  return std::fabs(twice) / 2.f;
}

std::array<Vector2F, 4> positions(const TexturedQuad& q) { return {q.v[0].position(), q.v[1].position(), q.v[2].position(), q.v[3].position()}; }
std::array<Vector2F, 4> texels(const TexturedQuad& q) { return {q.v[0].texel(), q.v[1].texel(), q.v[2].texel(), q.v[3].texel()}; }

// Every corner of every piece lies where the quad's perspective map puts its texture position.
void expect_on_the_map(const logic::ObjDrawingParams& p, const TexturedQuad& piece, float tolerance) {
  for (const QuadVertex& c : piece.v) {
    const Vector2F expected = p.relative_pos(c.texel());
    EXPECT_NEAR(c.x, expected.x, tolerance) << "texel " << c.u << ", " << c.v;
    EXPECT_NEAR(c.y, expected.y, tolerance) << "texel " << c.u << ", " << c.v;
  }
}

TEST(QuadWorkSet, OneCutFollowsThePerspective) {
  const float c30 = std::cos(std::numbers::pi_v<float> / 6), s30 = std::sin(std::numbers::pi_v<float> / 6);
  const auto turned = [&](float x, float y) { return Vector2F{x * c30 - y * s30, x * s30 + y * c30}; };
  struct Case {
    const char* name;
    std::array<Vector2F, 4> corners;
    int cut;            // 1: across edges 0 and 2
    Vector2F texel_a;   // the texture position of the cut on the first cut edge
    Vector2F a;         // where it lands
    float thin_width;   // the narrower side's width after the cut
  };
  const Case cases[] = {
      // A rectangle turned by 30 degrees halves at the middles of its long edges.
      {"turned rectangle", {{turned(0, 0), turned(200, 0), turned(200, 100), turned(0, 100)}}, 1, {0.5f, 0.f},
       turned(100, 0), 100.f},
      // Converging horizontal edges: the middle cut lands at texture v = 0.5, on the line
      // through their vanishing point (250, 100).
      {"trapezoid", {{{0, 0}, {100, 40}, {100, 160}, {0, 200}}}, 0, {1.f, 0.5f}, {100, 100}, 100.f},
      // The middle cut would leave a sliver of 15 px beside 300 px: the cut moves towards the
      // thick side, to texture u = 0.25, where the thin side is about 43 px wide.
      {"sliver", {{{0, 0}, {315, 95}, {315, 105}, {0, 200}}}, 1, {0.25f, 0.f}, {273.913f, 82.609f}, 42.915f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const logic::ObjDrawingParams p = quad_params(c.corners);
    QuadWorkSet work;
    work.reset_work_set(unit_quad(p), p);
    std::array<TexturedQuad, 2> pieces;
    ASSERT_TRUE(work.cut(unit_quad(p), pieces));
    EXPECT_EQ(pieces[0].cut, c.cut);
    const QuadVertex a = c.cut == 1 ? pieces[0].v[0] : pieces[0].v[2];
    EXPECT_NEAR(a.u, c.texel_a.x, 1e-6f);
    EXPECT_NEAR(a.v, c.texel_a.y, 1e-6f);
    EXPECT_NEAR(a.x, c.a.x, 0.01f);
    EXPECT_NEAR(a.y, c.a.y, 0.01f);
    for (const TexturedQuad& piece : pieces) expect_on_the_map(p, piece, 0.01f);
    // A side's width: the longer of its two stretches of the cut edges.
    const auto width = [&](const TexturedQuad& q) {
      const auto length = [&](int i, int j) { return (q.v[j].position() - q.v[i].position()).length(); };
      return c.cut == 1 ? std::max(length(0, 1), length(3, 2)) : std::max(length(0, 3), length(1, 2));
    };
    EXPECT_NEAR(std::min(width(pieces[0]), width(pieces[1])), c.thin_width, 0.01f);
    EXPECT_NEAR(area(positions(pieces[0])) + area(positions(pieces[1])), area(c.corners), 0.5f);
  }
}

TEST(QuadWorkSet, TheTrapezoidsCutLinesMeetAtTheirVanishingPoint) {
  const logic::ObjDrawingParams p = quad_params({Vector2F{0, 0}, {100, 40}, {100, 160}, {0, 200}});
  QuadWorkSet work;
  work.reset_work_set(unit_quad(p), p);
  work.subdivide_work_set();
  int lines = 0;
  for (const TexturedQuad& piece : work.pieces()) {
    if (piece.cut != 0) continue;
    // Edge 0 of a piece cut this way lies on a cut line (or on the top edge).
    const Vector2F from = piece.v[0].position(), to = piece.v[1].position();
    const Vector2F d = to - from, towards = Vector2F{250, 100} - from;
    EXPECT_NEAR(d.x * towards.y - d.y * towards.x, 0.f, 0.02f * d.length() * towards.length());
    ++lines;
  }
  EXPECT_GT(lines, 4);
}

TEST(QuadWorkSet, AWideTrapezoidStopsAt512Pieces) {
  const logic::ObjDrawingParams p = quad_params({Vector2F{0, 0}, {2000, 300}, {2000, 500}, {0, 800}});
  QuadWorkSet work;
  work.reset_work_set(unit_quad(p), p);
  work.subdivide_work_set();
  EXPECT_EQ(work.size(), QuadWorkSet::max_pieces);
  EXPECT_GT(work.pieces().back().key(), QuadWorkSet::piece_size);
  float previous = 0.f;
  for (const TexturedQuad& piece : work.pieces()) {
    EXPECT_GE(piece.key(), previous);
    previous = piece.key();
  }
}

// Random convex quads of many sizes and shapes: the pieces cover the quad and the texture once,
// each lies where the perspective map puts it, and cutting stops at the size or the count.
TEST(QuadWorkSet, PiecesTileTheQuadAlongItsPerspective) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> size(10.f, 1500.f);
    const float w = size(random), h = size(random);
    std::uniform_real_distribution<float> shift(-0.3f * std::min(w, h), 0.3f * std::min(w, h));
    std::array<Vector2F, 4> corners{Vector2F{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (Vector2F& c : corners) c += Vector2F{shift(random), shift(random)};
    const logic::ObjDrawingParams p = quad_params(corners);
    QuadWorkSet work;
    work.reset_work_set(unit_quad(p), p);
    work.subdivide_work_set();
    ASSERT_LE(work.size(), QuadWorkSet::max_pieces);
    if (work.size() < QuadWorkSet::max_pieces) EXPECT_LE(work.pieces().back().key(), QuadWorkSet::piece_size);
    float screen = 0.f, texture = 0.f;
    for (const TexturedQuad& piece : work.pieces()) {
      expect_on_the_map(p, piece, 0.002f * std::max(w, h) + 0.01f);
      screen += area(positions(piece));
      texture += area(texels(piece));
    }
    EXPECT_NEAR(screen, area(corners), 1e-3f * area(corners));
    EXPECT_NEAR(texture, 1.f, 1e-4f);
  }
}

// A quad without area, or with two corners in one place (its cut line cannot cross the empty
// edge), has no cut: it stays one piece instead of turning into pieces of NaN.
TEST(QuadWorkSet, DegenerateQuadsStayWhole) {
  struct Case {
    std::array<Vector2F, 4> corners;
    bool drawn;  // the one piece still has a triangle with area
  };
  const Case cases[] = {
      {{{{0, 0}, {100, 0}, {200, 0}, {300, 0}}}, false},
      {{{{0, 0}, {200, 0}, {100, 100}, {100, 100}}}, true},
      {{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}, false},
  };
  for (const Case& c : cases) {
    const logic::ObjDrawingParams p = quad_params(c.corners);
    QuadWorkSet work;
    work.reset_work_set(unit_quad(p), p);
    work.subdivide_work_set();
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work.pieces()[0], unit_quad(p));
    auto texture = std::make_shared<Gleam::MemoryImage>();
    texture->CreateBlank(4, 4);
    std::fill_n(texture->GetBits(), 16, 0xffffffffu);
    Gleam::MemoryImage cache;
    cache.CreateBlank(301, 101);
    work.render(*texture, unit_quad(p), 0.f, {0.f, 0.f}, cache);
    uint64_t alpha = 0;
    for (int i = 0; i < 301 * 101; ++i) alpha += cache.GetBits()[i] >> 24;
    EXPECT_EQ(alpha > 0, c.drawn);
  }
}

std::shared_ptr<Gleam::MemoryImage> random_picture(int w, int h, unsigned seed) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  std::mt19937 random(seed);
  for (int i = 0; i < w * h; ++i) image->GetBits()[i] = static_cast<uint32_t>(random()) | 0xff000000u;
  image->MarkBitsChanged();
  return image;
}

// A presentation drawer holding a still of w x h with the params, as the cache build has it.
PresentationDrawer still_drawer(const logic::ObjDrawingParams& params, const std::shared_ptr<Gleam::MemoryImage>& texture,
                                Vector2F junction, gleam::AnimationFrameSize frame = {}) {
  if (frame.width == 0) frame = {texture->Width(), texture->Height()};
  PresentationDrawer d;
  d.params = params;
  d.presentation_data = std::make_shared<logic::PresentationData>();
  d.presentation_data->junction_point = junction;
  d.animation_orig_data = std::make_shared<gleam::AnimationRegularData>(frame, 1, 1);
  d.texture_prepared = texture;
  return d;
}

// A 40 x 20 picture turned by a quarter in a 20 x 40 quad whose top-left corner is (-10, -20),
// its junction point at the picture's top-left corner.
logic::ObjDrawingParams quarter_turn() {
  logic::ObjDrawingParams p = quad_params({Vector2F{-10, -20}, {10, -20}, {10, 20}, {-10, 20}});
  p.angle = std::numbers::pi_v<float> / 2;
  return p;
}

void expect_quarter_turn(const PresentationDrawer& d, Gleam::MemoryImage& texture) {
  const int w = 40;
  ASSERT_TRUE(d.image_cache);
  ASSERT_EQ(d.image_cache->Width(), 21);
  ASSERT_EQ(d.image_cache->Height(), 41);
  // The texture's top-left corner, the junction point, turns to the cache's bottom-left.
  ASSERT_TRUE(d.image_cache_shift_inited);
  EXPECT_NEAR(d.image_cache_shift.x, 0.f, 1e-3f);
  EXPECT_NEAR(d.image_cache_shift.y, 40.f, 1e-3f);
  const uint32_t* cache = d.image_cache->GetBits();
  const uint32_t* source = texture.GetBits();
  // Pixels on the diagonal get their colour in two shares, each rounded: 2 steps off at most.
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 20; ++x) {
      const uint32_t expected = source[(w - 1 - y) + x * w];
      const uint32_t actual = cache[x + y * 21];
      for (int shift = 0; shift < 32; shift += 8) {
        ASSERT_NEAR(static_cast<int>((actual >> shift) & 0xff), static_cast<int>((expected >> shift) & 0xff), 2)
            << x << ", " << y;
      }
    }
    EXPECT_EQ(cache[20 + y * 21], 0u);
  }
}

TEST(QuadWorkSet, AQuarterTurnFillsACacheOfTheTurnedSize) {
  const auto texture = random_picture(40, 20, 7);
  const logic::ObjDrawingParams p = quarter_turn();
  PresentationDrawer d = still_drawer(p, texture, {0.f, 0.f});
  build_quad_cache(d, full_quad(p, d.animation_orig_data->frame(0), d.animation_orig_data->frame_size()));
  expect_quarter_turn(d, *texture);
}

// A presentation whose quad turns its picture draws through its quad cache.
TEST(QuadWorkSet, TurnedPresentationsDrawTheirQuadCache) {
  const auto texture = random_picture(40, 20, 8);
  PresentationDrawer d;
  d.presentation_data = std::make_shared<logic::PresentationData>();
  d.build_caches(quarter_turn(), texture,
                 std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{40, 20}, 1, 1));
  expect_quarter_turn(d, *texture);
  EXPECT_EQ(d.build_count, 0);
}

// A texture shrunk to nothing for a tiny quad draws nothing; the cache and its shift are made.
TEST(QuadWorkSet, AnEmptyTextureDrawsNothing) {
  const logic::ObjDrawingParams p = quad_params({Vector2F{0, 0}, {100, 10}, {100, 50}, {0, 60}});
  auto empty = std::make_shared<Gleam::MemoryImage>();
  empty->CreateBlank(0, 8);
  PresentationDrawer d = still_drawer(p, empty, {0.f, 0.f}, {40, 20});
  build_quad_cache(d, unit_quad(p));
  ASSERT_TRUE(d.image_cache);
  EXPECT_EQ(d.image_cache->Width(), 101);
  EXPECT_EQ(d.image_cache->Height(), 61);
  EXPECT_TRUE(d.image_cache_shift_inited);
  EXPECT_EQ(d.image_cache_shift, (Vector2F{0.f, 0.f}));
  for (int i = 0; i < 101 * 61; ++i) ASSERT_EQ(d.image_cache->GetBits()[i], 0u);
}

// A quad that is no number, or larger than any scene, is reported and leaves the presentation
// without a picture instead of asking for one of no size or of gigabytes.
TEST(QuadWorkSet, AQuadOfNoNumberOrOfNoSceneMakesNoCache) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    logic::ObjDrawingParams params;
    bool made;
  };
  logic::ObjDrawingParams turned_nan = quad_params({Vector2F{0, 0}, {100, 10}, {100, 50}, {0, 60}});
  turned_nan.angle = nan;
  const Case cases[] = {
      {"sound", quad_params({Vector2F{0, 0}, {100, 10}, {100, 50}, {0, 60}}), true},
      {"NaN corner", quad_params({Vector2F{0, 0}, {nan, 10}, {100, 50}, {0, 60}}), false},
      {"too wide", quad_params({Vector2F{0, 0}, {5000, 10}, {5000, 50}, {0, 60}}), false},
      {"too tall", quad_params({Vector2F{0, -3000}, {100, -3000}, {100, 3000}, {0, 3000}}), false},
      {"NaN angle", turned_nan, false},
  };
  const auto texture = random_picture(40, 20, 9);
  for (const Case& c : cases) {
    PresentationDrawer d = still_drawer(c.params, texture, {0.f, 0.f});
    logic::test::LogCapture log;
    build_quad_cache(d, unit_quad(c.params));
    EXPECT_EQ(static_cast<bool>(d.image_cache), c.made) << c.what;
    EXPECT_EQ(d.image_cache_shift_inited, c.made) << c.what;
    EXPECT_EQ(log.has("quad cache within max_cache_side"), !c.made) << c.what;
  }
}

// A trimmed frame (20 x 10 pixels placed at (5, 4) in a 30 x 20 frame) gives the quad's corners
// texture positions beyond its rectangle where the trimmed pixels were.
TEST(QuadWorkSet, TheFullQuadReachesOverTrimmedFrames) {
  const logic::ObjDrawingParams p = quad_params({Vector2F{0, 0}, {30, 0}, {30, 20}, {0, 20}});
  gleam::AnimationFrame frame;
  frame.offset_x = 5;
  frame.offset_y = 4;
  frame.left = 100;
  frame.top = 50;
  frame.right = 120;
  frame.bottom = 60;
  const TexturedQuad q = full_quad(p, frame, {30, 20});
  const Vector2F expected[4] = {{-0.25f, -0.4f}, {1.25f, -0.4f}, {1.25f, 1.6f}, {-0.25f, 1.6f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(q.v[i].position(), p.corners[i]);
    EXPECT_NEAR(q.v[i].u, expected[i].x, 1e-6f);
    EXPECT_NEAR(q.v[i].v, expected[i].y, 1e-6f);
  }
  EXPECT_TRUE(quad_is_rectangle(q));
}

TEST(QuadWorkSet, TrianglesAreCutToTheTexture) {
  using geometry::Vertex;
  struct Case {
    std::array<Vertex, 3> triangle;
    float texture_area;
    size_t triangles;
  };
  const Case cases[] = {
      {{Vertex{{0, 0}, {0, 0}}, {{10, 0}, {1, 0}}, {{0, 10}, {0, 1}}}, 0.5f, 1},
      {{Vertex{{0, 0}, {2, 2}}, {{10, 0}, {3, 2}}, {{0, 10}, {2, 3}}}, 0.f, 0},
      // A quarter of it lies left of u = 0: a quad of it is left, in two triangles.
      {{Vertex{{0, 0}, {-1, 0}}, {{20, 0}, {1, 0}}, {{20, 20}, {1, 1}}}, 0.75f, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::array<Vertex, 3>> out;
    clip_to_texture(c.triangle, out);
    ASSERT_EQ(out.size(), c.triangles);
    float sum = 0.f;
    for (const auto& t : out) {
      for (const Vertex& v : t) {
        EXPECT_GE(v.texel.x, -1e-6f);
        EXPECT_LE(v.texel.x, 1.f + 1e-6f);
        // Screen and texture stay on the triangle's one affine map (x = 10 (u + 1), y = 20 v).
        if (c.triangles == 2) {
          EXPECT_NEAR(v.pixel.x, 10.f * (v.texel.x + 1.f), 1e-4f);
          EXPECT_NEAR(v.pixel.y, 20.f * v.texel.y, 1e-4f);
        }
      }
      sum += std::fabs((t[1].texel - t[0].texel).x * (t[2].texel - t[0].texel).y -
                       (t[2].texel - t[0].texel).x * (t[1].texel - t[0].texel).y) / 2.f;
    }
    EXPECT_NEAR(sum, c.texture_area, 1e-6f);
  }
}

}  // namespace
}  // namespace varok::game::gui
