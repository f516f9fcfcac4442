/*
 * Exercises the keyed curves: lookup between keys, blending of rotations, the answers of a curve
 * without keys, and the stream forms. Keys are added value first, then time, and a query by time
 * gives a blend or a held value. The stream tests write a curve to memory, compare or alter its
 * bytes, and read them into a fresh curve. Out-of-range numbers go in through the ordinary
 * setters, and the outcome is judged by the state of the reading stream.
 */
#include "src/varok/g/Interpolators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/varok/g/GTestSupport.h"

namespace varok::g {
namespace {

using test::from_hex;
using test::hex;

TEST(InterpolatorsTest, LinearAndDiscreteLookups) {
  LinearFloatInterpolator linear;
  linear.add_key(1.0f, 0);
  linear.add_key(3.0f, 2);
  DiscreteInterpolator<DiscreteKey<float>> discrete;
  discrete.add_key(30, 3);  // out of order: the set sorts by time
  discrete.add_key(10, 0);
  discrete.add_key(20, 1);
  EXPECT_FALSE(discrete.add_key(99, 1));  // one key per time
  struct Case {
    float t;
    float linear;
    float discrete;
  };
  // The linear curve blends by the share of time passed: at 1 of 2 seconds it is 1 + (3 - 1) * 0.5
  // = 2. The discrete one holds the last key at or before the time, so 2.9 still gives 20, and the
  // 20 at time 1 shows that the refused 99 did not replace it. Outside the keys both hold the
  // nearest end.
  for (const Case& c : {Case{-1, 1, 10}, Case{1, 2, 20}, Case{2, 3, 20}, Case{2.9f, 3, 20}, Case{3, 3, 30},
                        Case{5, 3, 30}, Case{100, 3, 30}}) {
    EXPECT_FLOAT_EQ(linear.value(c.t), c.linear) << c.t;
    EXPECT_FLOAT_EQ(discrete.value(c.t), c.discrete) << c.t;
  }
  LinearVector3Interpolator vectors;
  vectors.add_key({0, 2, -4}, 0);
  vectors.add_key({4, 2, 0}, 4);
  EXPECT_EQ(vectors.value(1), (math::Vector3{1, 2, -3}));
}

TEST(InterpolatorsTest, IntNeighbourQuery) {
  LinearInterpolator<LinearKey<int32_t>> frames;
  frames.add_key(7, 1);
  frames.add_key(8, 2);
  frames.add_key(9, 4);
  struct Case {
    float t;
    int first;
    int second;  // 0: none
  };
  // A key's own time belongs to the pair that starts there, so 1 gives 7 and 8. Before the first
  // key, and from the last key on, there is a single key and the second pointer is null.
  for (const Case& c : {Case{0, 7, 0}, Case{1, 7, 8}, Case{1.5f, 7, 8}, Case{3, 8, 9}, Case{4, 9, 0}, Case{9, 9, 0}}) {
    const auto [a, b] = frames.neighbour_keys(c.t);
    ASSERT_NE(a, nullptr) << c.t;
    EXPECT_EQ(a->value, c.first) << c.t;
    EXPECT_EQ(b ? b->value : 0, c.second) << c.t;
  }
}

TEST(InterpolatorsTest, SlerpTakesTheShorterArcAndBlendsCloseKeysLinearly) {
  const math::Quaternion id{0, 0, 0, 1};
  // q and -q are the same rotation. Their dot product is -1, so one side has to be negated before
  // blending; plain halves would sum to a zero quaternion.
  EXPECT_EQ(math::slerp(id, {0, 0, 0, -1}, 0.5f), id);
  // 1 - cos = 0.005: the weights are 1 - s and s.
  const float c = 0.995f;
  const math::Quaternion near{0, 0, std::sqrt(1 - c * c), c};
  const math::Quaternion blend = math::slerp(id, near, 0.25f);
  // The blend is not scaled back to unit length: its squared length is 0.998125, a gap these
  // comparisons would notice.
  EXPECT_FLOAT_EQ(blend.z, 0.25f * near.z);
  EXPECT_FLOAT_EQ(blend.w, 0.75f + 0.25f * c);
  // A quarter turn halfway: the eighth turn.
  LinearQuaternionInterpolator turns;
  turns.add_key(id, 0);
  // A quaternion holds half the angle: a quarter turn stores the sine and cosine of 45 degrees,
  // and the eighth turn those of 22.5 degrees, 0.3926991 radians.
  turns.add_key({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}, 1);
  const math::Quaternion half = turns.value(0.5f);
  EXPECT_NEAR(half.z, std::sin(0.3926991f), 1e-6);
  EXPECT_NEAR(half.w, std::cos(0.3926991f), 1e-6);
}

TEST(InterpolatorsTest, WithoutKeysTheyAnswerZeroAndTheIdentity) {
  LinearFloatInterpolator floats;
  EXPECT_EQ(floats.range_start(), std::numeric_limits<float>::max());
  // The end starts at the smallest positive normal float, not at a negative number, so an
  // untouched range has its start above its end.
  EXPECT_EQ(floats.range_end(), 1.17549435e-38f);
  EXPECT_EQ(floats.value(1), 0);
  EXPECT_EQ(LinearVector3Interpolator().value(1), math::Vector3{});
  EXPECT_EQ(LinearQuaternionInterpolator().value(1), (math::Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(DiscreteQuaternionInterpolator().value(1), (math::Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(DiscreteVector3Interpolator().value(1), math::Vector3{});
  const auto [a, b] = LinearInterpolator<LinearKey<int32_t>>().neighbour_keys(0);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

// Range 0 to 2, keys (1 at 0) and (3 at 2).
const char* const golden_linear = "01ffffff" "00000000" "00000040" "02000000" "0000803f00000000" "0000404000000040";
// Range 0.5 to 0.5, key (1, 2, 3) at 0.5.
const char* const golden_discrete = "00" "0000003f" "0000003f" "01000000" "0000803f" "00000040" "00004040" "0000003f";

TEST(InterpolatorsTest, StreamFormsAndGoldenBytes) {
  LinearFloatInterpolator linear;
  linear.set_range(0, 2);
  linear.add_key(1, 0);
  linear.add_key(3, 2);
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { linear.write(out); })), golden_linear);
  DiscreteVector3Interpolator discrete;
  discrete.set_range(0.5f, 0.5f);
  discrete.add_key({1, 2, 3}, 0.5f);
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { discrete.write(out); })), golden_discrete);

  // The block form (-256) and the older form without marker read the same as -255.
  const std::string body = std::string(golden_linear).substr(8);
  // Cutting 8 hex digits drops the four-byte marker. Read as floats, both markers are NaN, so
  // neither can be taken for the range start that opens the older form.
  for (const std::string& form : {std::string(golden_linear), "00ffffff" + body, body}) {
    LinearFloatInterpolator back;
    ASSERT_TRUE(test::read_back(from_hex(form), [&](io::IStream& in) { back.read(in); })) << form;
    EXPECT_EQ(back.keys(), linear.keys()) << form;
    EXPECT_EQ(back.range_end(), 2) << form;
  }
  DiscreteVector3Interpolator discrete_back;
  ASSERT_TRUE(test::read_back(test::written([&](io::OStream& out) { discrete.write(out); }),
                              [&](io::IStream& in) { discrete_back.read(in); }));
  EXPECT_EQ(discrete_back.keys(), discrete.keys());
  EXPECT_EQ(discrete_back.range_start(), 0.5f);
}

// An asset's keys and ranges lie within an hour: a key time or a range end outside [0, 3600] s, or
// NaN, fails the read as damaged; a range start may also be the largest float, the start a curve
// without keys keeps, so that a keyless curve reads back.
TEST(InterpolatorsTest, KeyTimesAndRangesOutsideAnHourFailTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), most = std::numeric_limits<float>::max();
  const struct {
    float start, end, key;
    bool ok;
  } cases[] = {
      {0, 2, 1, true},         {0, 3600, 3600, true},   {most, 2, 0, true},     {-1, 2, 1, false},
      {3601, 3700, 1, false},  {nan, 2, 1, false},      {0, -0.5f, 1, false},   {0, 3601, 1, false},
      {0, nan, 1, false},      {0, 2, -1, false},       {0, 2, 3601, false},    {0, 2, nan, false},
      {0, 2, std::numeric_limits<float>::infinity(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.key);
    LinearFloatInterpolator linear;
    // Both kinds get the same numbers, since the same limits hold for either. A key time need not
    // lie in the curve's own range: the row with the largest float as start has its key at 0 and
    // is accepted.
    linear.set_range(c.start, c.end);
    linear.add_key(1, c.key);
    DiscreteVector3Interpolator discrete;
    discrete.set_range(c.start, c.end);
    discrete.add_key({1, 2, 3}, c.key);
    LinearFloatInterpolator linear_back;
    DiscreteVector3Interpolator discrete_back;
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { linear.write(out); }),
                              [&](io::IStream& in) { linear_back.read(in); }),
              c.ok);
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { discrete.write(out); }),
                              [&](io::IStream& in) { discrete_back.read(in); }),
              c.ok);
  }
  // A curve without keys, as made, reads back.
  LinearFloatInterpolator keyless, keyless_back;
  // The untouched end of 1.17549435e-38 lies within [0, 3600], so only the start needs its
  // exception.
  EXPECT_TRUE(test::read_back(test::written([&](io::OStream& out) { keyless.write(out); }),
                              [&](io::IStream& in) { keyless_back.read(in); }));
}

TEST(InterpolatorsTest, AKeyCountBeyondTheBytesFailsTheStream) {
  const std::string body = std::string(golden_linear).substr(8);
  for (const std::string& form : {std::string(golden_linear), "00ffffff" + body}) {
    std::string huge = form;
    // The last 40 digits are the count (4 bytes) and two keys of 8 bytes each. The new count is
    // 0x0FFFFFFF, which would mean room for 268435455 keys with only 16 bytes behind it.
    huge.replace(huge.size() - 40, 8, "ffffff0f");
    LinearFloatInterpolator back;
    EXPECT_FALSE(test::read_back(from_hex(huge), [&](io::IStream& in) { back.read(in); })) << form;
    EXPECT_TRUE(back.empty());
  }
  std::string discrete = std::string(golden_discrete);
  // Digit 18 is where the count starts: one leading byte and two range floats take 9 bytes. The
  // new bytes are little-endian 0x10000000.
  discrete.replace(18, 8, "00000010");
  DiscreteVector3Interpolator back;
  EXPECT_FALSE(test::read_back(from_hex(discrete), [&](io::IStream& in) { back.read(in); }));
  EXPECT_TRUE(back.empty());
}

// A curve's values lie within +-65536 (places, turns, scales, alphas): a value past it, or not
// finite, fails the read as damaged, whatever the kind of value.
TEST(InterpolatorsTest, KeyValuesPastTheCurveRangeFailTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float endless = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    bool ok;
  } cases[] = {{0, true}, {65536, true}, {-65536, true}, {65537, false}, {-1e30f, false}, {nan, false}, {endless, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    LinearFloatInterpolator floats, floats_back;
    floats.add_key(c.value, 1);
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { floats.write(out); }),
                              [&](io::IStream& in) { floats_back.read(in); }),
              c.ok);
    // The number sits in the middle component here and in w below, so a check of the first
    // component alone would let it pass.
    LinearVector3Interpolator places, places_back;
    places.add_key({0, c.value, 0}, 1);
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { places.write(out); }),
                              [&](io::IStream& in) { places_back.read(in); }),
              c.ok);
    math::Quaternion turn;
    turn.w = c.value;
    DiscreteQuaternionInterpolator turns, turns_back;
    turns.add_key(turn, 1);
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { turns.write(out); }),
                              [&](io::IStream& in) { turns_back.read(in); }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::g
