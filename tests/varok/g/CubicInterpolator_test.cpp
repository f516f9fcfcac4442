#include "src/varok/g/CubicInterpolator.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/varok/g/GTestSupport.h"

namespace varok::g {
namespace {

using test::from_hex;
using test::hex;
using V2 = math::Vector2<float>;

TEST(CubicInterpolatorTest, HermiteSegmentsThroughTheKeys) {
  CubicFloatInterpolator curve;
  curve.add_key(20, 2);  // out of order: sorted before the first evaluation
  curve.add_key(0, 0);
  curve.add_key(10, 1);
  struct Case {
    float t;
    float value;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 3.75f}, Case{1, 10}, Case{1.5f, 16.25f}, Case{2, 20},
                        Case{9, 20}}) {
    EXPECT_FLOAT_EQ(curve.value(c.t), c.value) << c.t;
  }
  EXPECT_EQ(curve.key_time(0), 0);
  EXPECT_FLOAT_EQ(curve.keys()[1].outgoing, 10);

  CubicFloatInterpolator one;
  one.add_key(7, 3);
  EXPECT_EQ(one.value(-5), 7);
  EXPECT_EQ(one.value(50), 7);
  EXPECT_EQ(CubicFloatInterpolator().value(1), 0);  // no key: nothing moves
}

TEST(CubicInterpolatorTest, TensionContinuityBiasTangents) {
  struct Case {
    float tension, continuity, bias;
    float outgoing, incoming;  // of the middle key, with d0 = 10 and d1 = 30
  };
  for (const Case& c : {Case{0, 0, 0, 20, 20}, Case{0.5f, 0, 0, 10, 10}, Case{0, 0, 1, 10, 10},
                        Case{0, 0, -1, 30, 30}, Case{0, 1, 0, 30, 10}, Case{0, -1, 0, 10, 30}}) {
    CubicFloatInterpolator curve;
    curve.tension = c.tension;
    curve.continuity = c.continuity;
    curve.bias = c.bias;
    curve.add_key(0, 0);
    curve.add_key(10, 1);
    curve.add_key(40, 2);
    curve.prepare();
    EXPECT_FLOAT_EQ(curve.keys()[1].outgoing, c.outgoing) << c.tension << " " << c.continuity << " " << c.bias;
    EXPECT_FLOAT_EQ(curve.keys()[1].incoming, c.incoming) << c.tension << " " << c.continuity << " " << c.bias;
  }
  // Equal times keep their order; the zero-length segment is never evaluated.
  CubicFloatInterpolator step;
  step.add_key(0, 0);
  step.add_key(5, 1);
  step.add_key(9, 1);
  EXPECT_EQ(step.value(1), 9);
  EXPECT_EQ(step.keys()[1].value, 5);
}

// One key (1, 2) at 0.5 without tangents, not prepared, both end tangents used and zero.
const char* const golden_curve = "01000000" "000000000000000000000000" "01000000"
                                 "0000803f00000040" "0000003f" "0000000000000000" "0000000000000000"
                                 "00" "01" "01" "0000000000000000" "0000000000000000";

TEST(CubicInterpolatorTest, StreamFormAndGoldenBytes) {
  CubicVector2Interpolator curve;
  curve.add_key({1, 2}, 0.5f);
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { curve.write(out); })), golden_curve);

  // Keys come back in the stored order with their tangents; a prepared curve is evaluated with
  // the tangents it was stored with.
  CubicVector2Interpolator path;
  path.add_key({0, 0}, 0);
  path.add_key({10, 0}, 1);
  path.add_key({10, 10}, 2);
  path.prepare();
  path.keys()[1].outgoing = {0, 40};
  path.keys()[0].time = 3;  // stored as held: no sorting on either side
  const test::Bytes bytes = test::written([&](io::OStream& out) { path.write(out); });
  CubicVector2Interpolator back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.keys(), path.keys());
  EXPECT_TRUE(back.prepared());
  EXPECT_EQ(back.value(1.5f), path.value(1.5f));

  // A count behind 0xFFFFFFFE.
  std::string escaped = golden_curve;
  escaped.insert(32, "feffffff");
  ASSERT_TRUE(test::read_back(from_hex(escaped), [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.keys(), curve.keys());
}

// Tension, continuity and bias mean something within [-1, 1], and an asset's key times lie within
// an hour: a value outside, or NaN, fails the read as damaged.
TEST(CubicInterpolatorTest, ShapeAndKeyTimesOutsideTheirRangesFailTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float tension, continuity, bias, key;
    bool ok;
  } cases[] = {
      {0, 0, 0, 0.5f, true},     {-1, 1, -1, 3600, true},   {1, -1, 1, 0, true},      {1.5f, 0, 0, 0.5f, false},
      {0, -2, 0, 0.5f, false},   {0, 0, nan, 0.5f, false},  {0, 0, 1e30f, 0.5f, false}, {0, 0, 0, -1, false},
      {0, 0, 0, 3601, false},    {0, 0, 0, nan, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tension << " " << c.continuity << " " << c.bias << " " << c.key);
    CubicVector2Interpolator curve;
    curve.tension = c.tension;
    curve.continuity = c.continuity;
    curve.bias = c.bias;
    curve.add_key({1, 2}, c.key);
    CubicVector2Interpolator back;
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { curve.write(out); }),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
  }
}

TEST(CubicInterpolatorTest, KeyVectorReadersRefuseCountsBeyondTheBytes) {
  struct Case {
    const char* count;
    size_t keys_after;
    bool ok;
  };
  const std::string key = "0000803f00000040" "0000003f" "0000000000000000" "0000000000000000";
  for (const Case& c : {Case{"00000000", 0, true}, Case{"02000000", 2, true}, Case{"fefffffff0000000", 0, false},
                        Case{"feffffff02000000", 2, true}, Case{"03000000", 0, false}, Case{"feffffff", 0, false},
                        Case{"ffffff7f", 0, false}}) {
    std::vector<CubicVector2Interpolator::Key> keys(1);
    std::string bytes = c.count;
    if (c.ok) bytes += key + key;
    if (!c.ok && std::string(c.count) == "03000000") bytes += key + key;
    const bool ok = test::read_back(from_hex(bytes), [&](io::IStream& in) { io::read_cubic_keys(in, keys); });
    EXPECT_EQ(ok, c.ok) << c.count;
    EXPECT_EQ(keys.size(), c.keys_after) << c.count;
  }
  std::vector<CubicVector2Interpolator::Key> two(2);
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { io::write_cubic_keys(out, two); })).substr(0, 8), "02000000");
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { io::write_cubic_key(out, two[0]); })), std::string(56, '0'));
}

// A cubic key's value and the curve's end tangents keep to the curve values' range.
TEST(CubicInterpolatorTest, AKeyValueOrTangentPastTheCurveRangeFailsTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value, tangent;
    bool ok;
  } cases[] = {{1, 0, true}, {-65536, 65536, true}, {65537, 0, false}, {nan, 0, false}, {1, -1e30f, false}, {1, nan, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.tangent);
    CubicVector2Interpolator curve;
    curve.start_tangent = {c.tangent, 0};
    curve.add_key({1, c.value}, 0.5f);
    CubicVector2Interpolator back;
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { curve.write(out); }),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::g
