/*
 * Checks the point-in-area test and the stream form of a corner and size, which is compared as
 * bytes, then read back whole and cut short.
 */
#include "src/varok/g/CurveKeys.h"

#include <gtest/gtest.h>

#include "tests/varok/g/GTestSupport.h"

namespace varok::g {
namespace {

using V2 = math::Vector2<float>;

TEST(CurveKeysTest, AreasHoldTheirEdgesAndTravelAsVectorPairs) {
  struct Case {
    V2 point;
    bool inside;
  };
  // The far corner is corner plus size, (10 + 30, 20 + 50) = (40, 70), and counts as inside.
  for (const Case& c : {Case{{10, 20}, true}, Case{{40, 70}, true}, Case{{25, 45}, true}, Case{{9.99f, 30}, false},
                        Case{{40.01f, 30}, false}, Case{{20, 70.5f}, false}}) {
    EXPECT_EQ(math::area_contains({10, 20}, {30, 50}, c.point), c.inside) << c.point.x << ";" << c.point.y;
  }
  const test::Bytes bytes = test::written([](io::OStream& out) { io::write_vector2_pair(out, {1, 2}, {30, 50}); });
  EXPECT_EQ(test::hex(bytes), "00" "0000803f" "00000040" "0000f041" "00004842");
  V2 position;
  V2 size;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { io::read_vector2_pair(in, position, size); }));
  EXPECT_EQ(position, (V2{1, 2}));
  EXPECT_EQ(size, (V2{30, 50}));
  // One leading byte and the first vector make 9 bytes, so the size is missing.
  EXPECT_FALSE(test::read_back(bytes.substr(0, 9), [&](io::IStream& in) { io::read_vector2_pair(in, position, size); }));
}

}  // namespace
}  // namespace varok::g
