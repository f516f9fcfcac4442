/*
 * Checks how the two transformation controllers build a matrix from position, rotation and scale,
 * each taken from a curve where one is held and from a default otherwise, and combine it with a
 * base matrix. It also covers the time range gathered from the curves, the stream forms and the
 * sharing of curves between copies. Small helpers build the expected matrices and evaluate either
 * controller kind, so one comparison serves both.
 */
#include "src/varok/g/TransformationController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "src/varok/math/Matrix3.h"
#include "tests/varok/g/GTestSupport.h"

namespace varok::g {
namespace {

using test::from_hex;
using test::hex;

math::Matrix4 translation(float x, float y, float z) {
  math::Matrix4 m;
  m.translate_by({x, y, z});
  return m;
}

void expect_near(const math::Matrix4& actual, const math::Matrix4& expected, const char* what) {
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << what << " element " << i;
}

// Works for both controller kinds and leaves the matrix with the caller, whereas apply keeps it in
// the controller for result().
template <class Kind>
math::Matrix4 at(const Kind& kind, float t) {
  math::Matrix4 m;
  kind.transformation_at(t, m);
  return m;
}

TEST(TransformationControllerTest, DefaultsComposeThroughTheInverseBase) {
  TransformationController linear;
  DiscreteTransformationController discrete;
  linear.default_position = discrete.default_position = {1, 2, 3};
  expect_near(at(linear, 0), translation(1, 2, 3), "linear, identity base");
  expect_near(at(discrete, 7), translation(1, 2, 3), "discrete, identity base");
  // With a base the linear kind ends in base space, the discrete kind goes back through it.
  linear.default_position = discrete.default_position = {};
  linear.set_base_matrix(translation(5, 0, 0));
  discrete.set_base_matrix(translation(5, 0, 0));
  // The inverse of a base at x = 5 shifts by -5. The linear kind stops there; the discrete one
  // adds the base again, -5 + 5 = 0, which leaves the identity.
  expect_near(at(linear, 0), translation(-5, 0, 0), "linear, moved base");
  expect_near(at(discrete, 0), math::Matrix4(), "discrete, moved base");
  linear.apply(0);
  expect_near(linear.result(), translation(-5, 0, 0), "applied");
}

TEST(TransformationControllerTest, QuarterTurnAboutZAndNormalisation) {
  const float h = 0.7071068f;
  TransformationController turned;
  turned.default_rotation = {0, 0, h, h};
  const math::Matrix4 m = at(turned, 0);
  // With z = w = h the entry in row 0, column 1 is -2 * z * w = -1, and the first diagonal entry
  // is 1 - 2 * z * z = 0.
  expect_near(m, math::Matrix4(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1), "quarter turn");
  // A key of twice the length is normalised; the same default is used as stored.
  auto keys = make_refs<LinearQuaternionInterpolator>();
  keys->add_key({0, 0, 2 * h, 2 * h}, 0);
  TransformationController keyed;
  keyed.rotation_keys = keys;
  expect_near(at(keyed, 0), m, "normalised key");
  // Here z is about 1.4142, so z * z = 2, and the extra length shows up in the matrix.
  turned.default_rotation = {0, 0, 2 * h, 2 * h};
  EXPECT_NEAR(at(turned, 0).element(0, 0), -3, 1e-5);  // 1 - 2 * 2
}

TEST(TransformationControllerTest, RangeFromTheHeldCurves) {
  TransformationController none;
  none.update_range();
  // With no curve held the start lies above the end, so the range comes out empty.
  EXPECT_EQ(none.range_start(), 100000.0f);
  EXPECT_EQ(none.range_end(), 0);
  auto rotations = make_refs<LinearQuaternionInterpolator>();
  // The curve has no keys, so the 5 below can come only from its stated range. The two curves not
  // held are passed over.
  rotations->set_range(0, 5);
  TransformationController some;
  some.rotation_keys = rotations;
  some.update_range();
  EXPECT_EQ(some.range_start(), 0);
  EXPECT_EQ(some.range_end(), 5);
}

// Controller part, marker -254, three empty curves, position (1, 2, 3), rotation (0, 0, 0, 1),
// scale (1, 1, 1), identity base.
const std::string part = "02ff" "01" "00" "00000000" "01000000" "00000000" "0000807f" "00000000" "0000803f";
const std::string empty_refs = std::string(48, '0');
// Three floats of position, four of rotation, three of scale and sixteen of matrix make 104 bytes.
// 0000803f is 1.0 in little-endian order.
const std::string fields = "0000803f" "00000040" "00004040" "0000000000000000000000000000803f"
                           "0000803f0000803f0000803f"
                           "0000803f000000000000000000000000" "000000000000803f0000000000000000"
                           "00000000000000000000803f00000000" "0000000000000000000000000000803f";

TEST(TransformationControllerTest, StreamForms) {
  TransformationController linear;
  linear.default_position = {1, 2, 3};
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { linear.write(out); })), part + "02ffffff" + empty_refs + fields);
  struct Case {
    std::string bytes;
    const char* what;
  };
  // The -255 form carries three more curve references than the others. They have to be read past,
  // or the default position would be taken from their zeros.
  for (const Case& c : {Case{part + "02ffffff" + empty_refs + fields, "-254"},
                        Case{part + "00ffffff" + empty_refs + fields, "-256"}, Case{part + empty_refs + fields, "no marker"},
                        Case{part + "01ffffff" + empty_refs + empty_refs + fields, "-255 with three dropped curves"}}) {
    TransformationController back;
    ASSERT_TRUE(test::read_back(from_hex(c.bytes), [&](io::IStream& in) { back.read(in); })) << c.what;
    expect_near(at(back, 0), translation(1, 2, 3), c.what);
    EXPECT_EQ(back.range_start(), 100000.0f) << c.what;
  }
  DiscreteTransformationController discrete;
  discrete.default_position = {1, 2, 3};
  const test::Bytes bytes = test::written([&](io::OStream& out) { discrete.write(out); });
  // The discrete kind has four zero bytes where the linear one has its marker.
  EXPECT_EQ(hex(bytes), part + "00000000" + empty_refs + fields);
  DiscreteTransformationController back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  expect_near(at(back, 0), translation(1, 2, 3), "discrete");
}

TEST(TransformationControllerTest, KeysReadBackSharedAndDroppedOnesStayUnused) {
  auto positions = make_refs<LinearVector3Interpolator>();
  positions->add_key({0, 0, 0}, 0);
  positions->add_key({2, 4, 6}, 2);
  positions->set_range(0, 2);
  TransformationController linear;
  linear.position_keys = positions;
  linear.scale_keys = make_refs<LinearVector3Interpolator>();
  linear.scale_keys->add_key({1, 1, 1}, 0);
  const test::Bytes bytes = test::written([&](io::OStream& out) { linear.write(out); });
  TransformationController back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  expect_near(at(back, 1), translation(1, 2, 3), "halfway");
  // The scale curve's range was never set, and its tiny default end does not outdo the 2 of the
  // position curve.
  EXPECT_EQ(back.range_end(), 2);
  TransformationController copy(back);
  // Copying a controller shares its curves instead of duplicating them. The count of 2 is back and
  // copy, as reading made a curve separate from the one written.
  EXPECT_EQ(copy.position_keys.get(), back.position_keys.get());
  EXPECT_EQ(back.position_keys.use_count(), 2);
}

// The base matrix's numbers keep to the curve values' range: a place of 1e30 or NaN is damage.
TEST(TransformationControllerTest, ABaseMatrixPastTheCurveRangeFailsTheRead) {
  const struct {
    float x;
    bool ok;
  } cases[] = {{5, true}, {-65536, true}, {1e30f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    TransformationController written, back;
    written.set_base_matrix(translation(c.x, 0, 0));
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { written.write(out); }),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::g
