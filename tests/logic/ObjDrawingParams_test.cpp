#include "logic/ObjDrawingParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

#include "LogCapture.h"
#include "LogicTestSupport.h"

namespace varok::game::logic::test {
namespace {

constexpr float pi = std::numbers::pi_v<float>;

ObjDrawingParams quad_of(std::initializer_list<Vector2F> corners) {
  ObjDrawingParams q;
  int i = 0;
  for (const Vector2F& c : corners) q.corners[i++] = c;
  return q;
}

// Narrower at the top: its sides meet above it, at (0, -448).
const ObjDrawingParams trapezoid = quad_of({{-48, -64}, {48, -64}, {64, 64}, {-64, 64}});

void expect_near(const Vector2F& actual, const Vector2F& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

void expect_corners(const ObjDrawingParams& q, std::initializer_list<Vector2F> corners, const char* what) {
  int i = 0;
  for (const Vector2F& c : corners) expect_near(q.corners[i++], c, 1e-3f, what);
}

TEST(ObjDrawingParamsTest, DefaultsOfTheRecords) {
  const Position p;
  EXPECT_EQ(p.plane_index, -1);
  EXPECT_EQ(p.placed, 0);
  EXPECT_TRUE(p.light_file_name().empty());
  const ObjDrawingParams q;
  expect_corners(q, {{-64, -64}, {64, -64}, {64, 64}, {-64, 64}}, "default corners");
  EXPECT_EQ(q.image_params(), (ObjDrawingImageParams{{128, 128}, {0.5f, 0.5f}}));
  EXPECT_EQ(q.scale, 1.0f);
  EXPECT_FALSE(q.sized);
  Vector2F corners[4];
  default_corners({256, 64}, {0, 1}, corners);
  EXPECT_EQ(corners[0], (Vector2F{0, -64}));
  EXPECT_EQ(corners[2], (Vector2F{256, 0}));
}

TEST(ObjDrawingParamsTest, PointsOfTheQuad) {
  struct Case {
    const char* what;
    Vector2F got;
    Vector2F expected;
  };
  const ObjDrawingParams square;
  const Case cases[] = {
      {"pivot unturned", ObjDrawingParams::rotated_pivot({200, 100}, 0, {0.3f, 0.7f}), {0.3f, 0.7f}},
      {"centre turned a quarter", ObjDrawingParams::rotated_pivot({200, 100}, pi / 2, {0.5f, 0.5f}), {0.5f, 0.5f}},
      {"corner turned a quarter", ObjDrawingParams::rotated_pivot({200, 100}, pi / 2, {0, 0}), {0, 1}},
      {"square centre", square.relative_pos({0.5f, 0.5f}), {0, 0}},
      {"square top right", square.relative_pos({1, 0}), {64, -64}},
      {"square bottom left", square.relative_pos({0, 1}), {-64, 64}},
      // The crossing of the diagonals, not the corners' average (0, 0).
      {"trapezoid centre", trapezoid.relative_pos({0.5f, 0.5f}), {0, -64.0f / 7}},
      {"trapezoid corner", trapezoid.relative_pos({1, 1}), {64, 64}},
      {"picture point", square.picture_point({0.25f, 1}, 128, 128), {-32, 64}},
  };
  for (const Case& c : cases) expect_near(c.got, c.expected, 1e-4f, c.what);
  EXPECT_TRUE(square.is_rectangle());
  EXPECT_FALSE(trapezoid.is_rectangle());
  EXPECT_EQ(ObjDrawingParams::edge_of_corners(3, 0), 3);
  EXPECT_EQ(ObjDrawingParams::edge_of_corners(2, 1), 1);
  EXPECT_EQ(ObjDrawingParams::diagonal(0), (std::pair{1, 3}));
  LogCapture log;
  square.relative_pos({2, 0.5f});
  trapezoid.relative_pos({2, 0.5f});
  EXPECT_EQ(log.count("EXPECT: "), 1);  // only the perspective path asks for the unit square
}

TEST(ObjDrawingParamsTest, FittingScalingAndTurning) {
  {
    LogCapture log;
    ObjDrawingParams q;
    EXPECT_TRUE(q.set_scale(2));
    expect_corners(q, {{-128, -128}, {128, -128}, {128, 128}, {-128, 128}}, "scale 2");
    EXPECT_EQ(q.scale, 2.0f);
    EXPECT_TRUE(log.has("set_scale(2)"));
    EXPECT_TRUE(q.set_scale(2));
    EXPECT_EQ(log.count("set_scale("), 1);  // the same scale is no change
  }
  ObjDrawingParams q;
  EXPECT_TRUE(q.set_image_params({{256, 64}, {0, 0}}));
  expect_corners(q, {{0, 0}, {256, 0}, {256, 64}, {0, 64}}, "fitted to 256 x 64 at its top-left");
  EXPECT_TRUE(q.sized);
  EXPECT_EQ(q.image_params(), (ObjDrawingImageParams{{256, 64}, {0, 0}}));
  // A square picture turned an eighth needs a box sqrt(2) as wide about the same anchor.
  ObjDrawingParams turned;
  EXPECT_TRUE(turned.set_angle(pi / 4));
  const float half = 64 * std::sqrt(2.0f);
  expect_corners(turned, {{-half, -half}, {half, -half}, {half, half}, {-half, half}}, "turned an eighth");
  // In perspective the old quad keeps its place inside the scaled one.
  ObjDrawingParams wide = trapezoid;
  ASSERT_TRUE(wide.set_scale(2));
  const Vector2F quarter[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
  for (int i = 0; i < 4; ++i) expect_near(wide.relative_pos(quarter[i]), trapezoid.corners[i], 0.05f, "scaled trapezoid");
}

TEST(ObjDrawingParamsTest, GrowingThreeTimesAboutTheCentre) {
  ObjDrawingParams square;
  ASSERT_TRUE(square.grow());
  expect_corners(square, {{-192, -192}, {192, -192}, {192, 192}, {-192, 192}}, "grown square");
  ObjDrawingParams grown = trapezoid;
  ASSERT_TRUE(grown.grow());
  const Vector2F third[4] = {{1.0f / 3, 1.0f / 3}, {2.0f / 3, 1.0f / 3}, {2.0f / 3, 2.0f / 3}, {1.0f / 3, 2.0f / 3}};
  for (int i = 0; i < 4; ++i) expect_near(grown.relative_pos(third[i]), trapezoid.corners[i], 0.05f, "grown trapezoid");
  // Sides that meet just above the top: grown, the quad would reach past their crossing.
  ObjDrawingParams steep = quad_of({{-8, -64}, {8, -64}, {64, 64}, {-64, 64}});
  const ObjDrawingParams before = steep;
  EXPECT_FALSE(steep.grow());
  EXPECT_EQ(steep, before);
  EXPECT_FALSE(steep.set_scale(3));
  EXPECT_EQ(steep, before);
}

TEST(ObjDrawingParamsTest, EdgesStopShortOfCollapsingOrCrossing) {
  ObjDrawingParams q;
  q.stretch_edge(0, -1000);
  EXPECT_NEAR((q.corners[1] - q.corners[0]).length(), 0.5f, 1e-4f);
  expect_near(q.corners[0], {-0.25f, -64}, 1e-4f, "stretched edge");
  // The right side slid up toward (0, -448), where it meets the left side's line.
  const Vector2F crossing{0, -448};
  ObjDrawingParams slid = trapezoid;
  slid.slide_edge(1, 1000);
  EXPECT_NEAR((slid.corners[1] - crossing).length(), 1, 1e-3f);
  EXPECT_NEAR((slid.corners[2] - crossing).length(), 2, 1e-3f);
  EXPECT_GT(slid.corners[1].y, crossing.y);
  // Away from the crossing nothing holds it.
  ObjDrawingParams away = trapezoid;
  away.slide_edge(1, -100);
  EXPECT_NEAR((away.corners[1] - trapezoid.corners[1]).length(), 100, 1e-3f);
}

// A picture of no extent would divide the quad by zero: the quad stays as it was.
TEST(ObjDrawingParamsTest, APictureWithoutExtentLeavesTheQuadAlone) {
  ObjDrawingParams q;
  const ObjDrawingParams before = q;
  EXPECT_FALSE(q.set_image_params({{0, 0}, {0.5f, 0.5f}}));
  EXPECT_FALSE(q.set_image_params({{0, 64}, {0.5f, 0.5f}}));
  EXPECT_EQ(q, before);
  ObjDrawingParams empty;
  empty.size = {0, 0};
  empty.angle = 0.5f;
  const ObjDrawingParams stored = empty;
  EXPECT_FALSE(empty.set_angle(1));
  EXPECT_FALSE(empty.set_scale(2));
  EXPECT_FALSE(empty.set_image_params({{64, 64}, {0.5f, 0.5f}}));
  EXPECT_EQ(empty, stored);
  const Vector2F pivot = ObjDrawingParams::rotated_pivot({0, 0}, 0.5f, {0.25f, 0.75f});
  EXPECT_EQ(pivot, (Vector2F{0.25f, 0.75f}));
}

// Any sequence of editor operations keeps the quad finite with sides of half a pixel or more,
// and an operation that answers false changes nothing.
TEST(ObjDrawingParamsTest, EditingKeepsTheQuadWhole) {
  for (unsigned seed = 0; seed < 200; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    ObjDrawingParams q;
    q.set_image_params({{1 + 300 * unit(rng), 1 + 300 * unit(rng)}, {unit(rng), unit(rng)}});
    for (int step = 0; step < 40; ++step) {
      const ObjDrawingParams before = q;
      bool changed = true;
      bool answers = true;
      switch (rng() % 6) {
        case 0: changed = q.set_angle(7 * unit(rng) - 3.5f); break;
        case 1: changed = q.set_scale(0.1f + 3 * unit(rng)); break;
        case 2: changed = q.set_image_params({{300 * unit(rng), 300 * unit(rng)}, {unit(rng), unit(rng)}}); break;
        case 3: q.stretch_edge(static_cast<int>(rng() % 4), 400 * unit(rng) - 200), answers = false; break;
        case 4: q.slide_edge(static_cast<int>(rng() % 4), 400 * unit(rng) - 200), answers = false; break;
        default: changed = q.grow(); break;
      }
      if (!changed) ASSERT_EQ(q, before) << seed << " " << step;
      for (const Vector2F& c : q.corners) ASSERT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << seed << " " << step;
      const Vector2F* c = q.corners;
      const bool moved = !std::equal(c, c + 4, before.corners);
      if (answers && moved) ASSERT_TRUE(ObjDrawingParams::sides_valid(c[0], c[1], c[2], c[3])) << seed << " " << step;
    }
  }
}

// A count beyond the bytes left fails at once and appends nothing.
TEST(ObjDrawingParamsTest, ABitVectorCountBeyondTheBytesFails) {
  struct Case {
    Bytes bytes;
    bool ok;
    std::vector<bool> bits;
  };
  const Case cases[] = {
      {Bytes("\0\3\0\0\0\1\0\1", 8), true, {true, false, true}},
      {Bytes("\0\xFE\xFF\xFF\xFF\2\0\0\0\0\7", 11), true, {false, true}},
      {Bytes("\0\xE8\3\0\0\1\1\1", 8), false, {}},
      {Bytes("\0\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\1", 10), false, {}},
  };
  for (const Case& c : cases) {
    std::vector<bool> bits{true};
    EXPECT_EQ(read_back(c.bytes, [&](io::IStream& in) { read_bits(in, bits); }), c.ok);
    EXPECT_EQ(bits, c.bits);
  }
}

// A quad with a value that is no number, or a corner farther than any scene, comes only from a
// damaged save: its read fails rather than hand the drawing a picture of no size or of gigabytes.
TEST(ObjDrawingParamsTest, ADamagedQuadFailsItsRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    void (*damage)(ObjDrawingParams&, float, float);
    bool ok;
  };
  const Case cases[] = {
      {"sound", [](ObjDrawingParams&, float, float) {}, true},
      {"far but within", [](ObjDrawingParams& q, float, float) { q.corners[2] = {16000.f, -16000.f}; }, true},
      {"NaN corner", [](ObjDrawingParams& q, float n, float) { q.corners[1].x = n; }, false},
      {"huge corner", [](ObjDrawingParams& q, float, float) { q.corners[3].y = 1e30f; }, false},
      {"NaN angle", [](ObjDrawingParams& q, float n, float) { q.angle = n; }, false},
      {"endless scale", [](ObjDrawingParams& q, float, float i) { q.scale = i; }, false},
      {"NaN filter", [](ObjDrawingParams& q, float n, float) { q.values[6] = n; }, false},
      {"NaN pivot", [](ObjDrawingParams& q, float n, float) { q.pivot.y = n; }, false},
      {"huge size", [](ObjDrawingParams& q, float, float) { q.size.x = 1e9f; }, false},
  };
  for (const Case& c : cases) {
    ObjDrawingParams stored;
    c.damage(stored, nan, inf);
    const Bytes bytes = written([&](io::OStream& out) { write(out, stored); });
    ObjDrawingParams back;
    EXPECT_EQ(read_back(bytes, [&](io::IStream& in) { read(in, back); }), c.ok) << c.what;
    // A loader that throws on failure names the damage.
    std::string reason;
    try {
      read_back(bytes, [&](io::IStream& in) { read(in, back); }, io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(reason.find("drawing quad: a value is not a number or lies out of range") != std::string::npos, !c.ok)
        << c.what << ": " << reason;
  }
}

// An object's place is drawn at whole pixels: a place that is no number, or past the scene's range,
// comes only from a damaged save, and its read fails naming the field, at both ends.
TEST(ObjDrawingParamsTest, ADamagedPlaceFailsItsRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    Vector2F pos;
    bool ok;
  } cases[] = {
      {{12.5f, 700.f}, true},     {{4096.f, -4096.f}, true}, {{4097.f, 0.f}, false}, {{0.f, -4097.f}, false},
      {{nan, 0.f}, false},        {{0.f, nan}, false},       {{3e9f, 0.f}, false},   {{0.f, -inf}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << ";" << c.pos.y);
    Position stored;
    stored.pos = c.pos;
    const Bytes bytes = written([&](io::OStream& out) { write(out, stored); });
    Position back;
    EXPECT_EQ(read_back(bytes, [&](io::IStream& in) { read(in, back); }), c.ok);
    std::string reason;
    try {
      read_back(bytes, [&](io::IStream& in) { read(in, back); }, io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(reason.find("object place") != std::string::npos, !c.ok) << reason;
    if (c.ok) EXPECT_EQ(back.pos, c.pos);
  }
}

// A place's window and plane are indices (a plane of -1: on none) and its drawing level is raised
// by one on placing: a value past their ends comes only from a damaged save, and fails its read.
TEST(ObjDrawingParamsTest, ADamagedIndexOrLevelFailsItsRead) {
  constexpr int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
  const struct {
    const char* field;
    int32_t Position::*member;
    int32_t value;
    bool ok;
  } cases[] = {
      {"object window", &Position::window_index, 0, true},
      {"object window", &Position::window_index, 1000, true},
      {"object window", &Position::window_index, -1, false},
      {"object window", &Position::window_index, 1001, false},
      {"object window", &Position::window_index, most, false},
      {"object plane", &Position::plane_index, -1, true},
      {"object plane", &Position::plane_index, 1000, true},
      {"object plane", &Position::plane_index, -2, false},
      {"object plane", &Position::plane_index, 1001, false},
      {"object plane", &Position::plane_index, least, false},
      {"object drawing level", &Position::level, -100000, true},
      {"object drawing level", &Position::level, 100000, true},
      {"object drawing level", &Position::level, -100001, false},
      {"object drawing level", &Position::level, 100001, false},
      {"object drawing level", &Position::level, most, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
    Position stored;
    stored.*c.member = c.value;
    const Bytes bytes = written([&](io::OStream& out) { write(out, stored); });
    Position back;
    EXPECT_EQ(read_back(bytes, [&](io::IStream& in) { read(in, back); }), c.ok);
    std::string reason;
    try {
      read_back(bytes, [&](io::IStream& in) { read(in, back); }, io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(reason.find(c.field) != std::string::npos, !c.ok) << reason;
    if (c.ok) EXPECT_EQ(back.*c.member, c.value);
  }
}

}  // namespace
}  // namespace varok::game::logic::test
