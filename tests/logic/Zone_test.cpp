#include "logic/Zone.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "logic/LogicTestSupport.h"
#include "platform/Random.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::lib {
namespace {

using game::logic::test::read_back;
using game::logic::test::written;

template <class Names>
std::shared_ptr<ZoneBox<Names>> zone_box(float left, float top, float right, float bottom) {
  return std::make_shared<ZoneBox<Names>>(RectF(left, top, right, bottom));
}

// The two boxes side by side of the compound's own example.
template <class Names>
ZoneCompound<Names> two_zone_boxes() {
  ZoneCompound<Names> zone;
  zone.add(zone_box<Names>(0, 0, 10, 10));
  zone.add(zone_box<Names>(20, 0, 30, 10));
  return zone;
}

// One code serves the jigsaw and the pipe move; each writes its zones under its own names.
template <class Names>
class ZoneTest : public ::testing::Test {};

struct ZoneGameName {
  template <class Names>
  static std::string GetName(int) {
    return std::is_same_v<Names, PuzzleZoneNames> ? "Puzzle" : "PipeMove";
  }
};

using GameZoneNames = ::testing::Types<PuzzleZoneNames, PipeMoveZoneNames>;
TYPED_TEST_SUITE(ZoneTest, GameZoneNames, ZoneGameName);

TYPED_TEST(ZoneTest, HitTestsOfBoxesAndCompounds) {
  using Zone = lib::Zone<TypeParam>;
  using ZoneBox = lib::ZoneBox<TypeParam>;
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  ZoneCompound overlapping;
  overlapping.add(zone_box<TypeParam>(0, 0, 10, 10));
  overlapping.add(zone_box<TypeParam>(5, 5, 15, 15));
  const ZoneCompound apart = two_zone_boxes<TypeParam>();
  const ZoneCompound empty;
  const ZoneBox square(RectF(0, 0, 10, 10));
  const struct {
    const Zone* zone;
    float x, y;
    bool inside;
  } cases[] = {
      {&square, 0, 0, true},         {&square, 9.5f, 9.5f, true},  {&square, 10, 5, false},
      {&square, 5, 10, false},       {&square, -0.01f, 5, false},  {&apart, 25, 5, true},
      {&apart, 15, 5, false},        {&apart, 30, 5, false},       {&overlapping, 7, 7, true},
      {&overlapping, 14.9f, 14.9f, true}, {&overlapping, 12, 2, false}, {&empty, 0, 0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.zone->contains(c.x, c.y), c.inside) << c.x << ";" << c.y;
}

TYPED_TEST(ZoneTest, SizesAndCentresOfBoxesAndCompounds) {
  using ZoneBox = lib::ZoneBox<TypeParam>;
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  const ZoneCompound apart = two_zone_boxes<TypeParam>();
  EXPECT_EQ(apart.center(), (Vector2F{15, 5}));
  EXPECT_FLOAT_EQ(apart.area(), 200);
  EXPECT_NEAR(apart.radius(), 10 + std::sqrt(50.0f), 1e-4);
  ZoneCompound overlapping;
  overlapping.add(zone_box<TypeParam>(0, 0, 10, 10));
  overlapping.add(zone_box<TypeParam>(5, 5, 15, 15));
  EXPECT_FLOAT_EQ(overlapping.area(), 200) << "the overlap counts twice";
  const ZoneCompound empty;
  EXPECT_EQ(empty.area(), 0);
  EXPECT_EQ(empty.radius(), 0);
  EXPECT_EQ(empty.center(), (Vector2F{0, 0}));
  const ZoneBox flat(RectF(2, 7, 12, 7));
  EXPECT_EQ(flat.area(), 0);
  EXPECT_FLOAT_EQ(flat.radius(), 5);
}

// Random points of a box lie inside it (or on its far edges, where the draw is exactly 1), y
// drawn before x; a flat box's points all lie on its top; a compound spreads its points over its
// members by area, an empty one gives its centre.
TYPED_TEST(ZoneTest, RandomPointsLieInTheirZonesAndSpreadByArea) {
  using ZoneBox = lib::ZoneBox<TypeParam>;
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  platform::srand(11);
  const ZoneBox square(RectF(10, 20, 50, 30));
  for (int i = 0; i < 2000; ++i) {
    const Vector2F p = square.random_point();
    EXPECT_TRUE(p.x >= 10 && p.x <= 50 && p.y >= 20 && p.y <= 30) << p.x << ";" << p.y;
  }
  platform::srand(5);
  const float first = static_cast<float>(platform::rand()) / 32767, second = static_cast<float>(platform::rand()) / 32767;
  platform::srand(5);
  EXPECT_EQ(square.random_point(), (Vector2F{10 + second * 40, 20 + first * 10}));
  const ZoneBox flat(RectF(0, 7, 100, 7));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(flat.random_point().y, 7);

  ZoneCompound apart;
  apart.add(zone_box<TypeParam>(0, 0, 10, 10));
  apart.add(zone_box<TypeParam>(20, 0, 50, 10));  // three times the area of the first
  int in_first = 0;
  const int draws = 40000;
  for (int i = 0; i < draws; ++i) {
    const Vector2F p = apart.random_point();
    ASSERT_TRUE(p.x <= 10 || p.x >= 20) << p.x;
    in_first += p.x <= 10 ? 1 : 0;
  }
  EXPECT_NEAR(in_first / static_cast<double>(draws), 0.25, 0.01);
  EXPECT_EQ(ZoneCompound().random_point(), (Vector2F{0, 0}));
}

// The pick walks the members with one draw: u = 0 takes the first member even when its area is
// 0, so a compound whose members are all flat always picks its first.
TYPED_TEST(ZoneTest, PickingAMemberByArea) {
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  auto flat = zone_box<TypeParam>(0, 0, 10, 0);
  auto wide = zone_box<TypeParam>(0, 10, 10, 20);
  ZoneCompound zone;
  zone.add(flat);
  zone.add(wide);
  // Seed 0's first draw is 38 / 32767, a hair above 0: past the flat member.
  platform::srand(0);
  EXPECT_EQ(zone.pick_member(), wide);
  // A seed whose first draw is 0 picks the flat one.
  unsigned zero_seed = 0;
  for (unsigned seed = 1; seed < 200000 && zero_seed == 0; ++seed) {
    platform::srand(seed);
    if (platform::rand() == 0) zero_seed = seed;
  }
  ASSERT_NE(zero_seed, 0u);
  platform::srand(zero_seed);
  EXPECT_EQ(zone.pick_member(), flat);

  ZoneCompound all_flat;
  all_flat.add(flat);
  all_flat.add(zone_box<TypeParam>(5, 5, 5, 9));
  for (unsigned seed : {1u, 2u, 99u}) {
    platform::srand(seed);
    EXPECT_EQ(all_flat.pick_member(), flat);
  }
  EXPECT_EQ(ZoneCompound().pick_member(), nullptr);
}

// The bodies as bytes: a box is its version, the zone's version and four floats; a compound its
// versions, the member list (each member once, a repeated one as a back reference), the centre
// and the radius and area as raw float bits. Read back, the sums are taken as stored.
TYPED_TEST(ZoneTest, BoxesAndCompoundsRoundTripThroughObjectStreams) {
  using Zone = lib::Zone<TypeParam>;
  using ZoneBox = lib::ZoneBox<TypeParam>;
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  const ZoneBox square(RectF(1, 2, 3.5f, 4));
  const std::string box_bytes = written([&](io::OStream& out) { square.write(out); });
  const std::string expected_box = std::string("\0\0", 2) + std::string("\x00\x00\x80\x3f", 4) +
                                   std::string("\x00\x00\x00\x40", 4) + std::string("\x00\x00\x60\x40", 4) +
                                   std::string("\x00\x00\x80\x40", 4);
  EXPECT_EQ(box_bytes, expected_box);
  ZoneBox box_back;
  ASSERT_TRUE(read_back(box_bytes, [&](io::IStream& in) { box_back.read(in); }));
  EXPECT_EQ(box_back.rect(), square.rect());

  ZoneCompound zone = two_zone_boxes<TypeParam>();
  auto shared = zone_box<TypeParam>(40, 0, 50, 5);
  zone.add(shared);
  zone.add(shared);
  const std::string bytes = written([&](io::OStream& out) { zone.write(out); });
  ZoneCompound back;
  ASSERT_TRUE(read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  ASSERT_EQ(back.members().size(), 4u);
  EXPECT_EQ(back.members()[2], back.members()[3]) << "one member shared, read back as one";
  for (size_t i = 0; i < 4; ++i) {
    const auto* member = dynamic_cast<const ZoneBox*>(back.members()[i].get());
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->rect(), static_cast<const ZoneBox&>(*zone.members()[i]).rect());
  }
  EXPECT_EQ(back.center(), zone.center());
  EXPECT_EQ(back.radius(), zone.radius());
  EXPECT_EQ(back.area(), zone.area());
  // The tail: the centre's floats, then the radius and area bits.
  std::string tail;
  for (float v : {zone.center().x, zone.center().y, zone.radius(), zone.area()}) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) tail += static_cast<char>((bits >> (8 * i)) & 0xFF);
  }
  EXPECT_EQ(bytes.substr(bytes.size() - 16), tail);
  EXPECT_EQ(bytes.substr(0, 6), std::string("\0\0\x04\0\0\0", 6)) << "versions, then the count";
  // Each game's members are written and found again under that game's own names.
  EXPECT_STREQ(type_name<Zone>(), TypeParam::zone);
  EXPECT_STREQ(type_name<ZoneBox>(), TypeParam::box);
  EXPECT_STREQ(type_name<ZoneCompound>(), TypeParam::compound);
  EXPECT_NE(bytes.find(TypeParam::box), std::string::npos) << "the members' kind by name";
  // Cut anywhere, the reading fails and leaves no member it could not read whole.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    ZoneCompound partial;
    EXPECT_FALSE(read_back(bytes.substr(0, cut), [&](io::IStream& in) { partial.read(in); })) << cut;
  }
}

// A zone's edges and centre are places in the scene and a compound's radius reaches at most across
// it: a value past them, or NaN, comes only from a damaged document, and its read fails naming the
// field.
TYPED_TEST(ZoneTest, ADamagedPlaceOrRadiusFailsTheRead) {
  using ZoneBox = lib::ZoneBox<TypeParam>;
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string box_bytes = written([](io::OStream& out) { ZoneBox(RectF(1, 2, 3, 4)).write(out); });
  const ZoneCompound compound = two_zone_boxes<TypeParam>();
  const std::string compound_bytes = written([&](io::OStream& out) { compound.write(out); });
  const struct {
    const char* field;
    bool in_box;
    size_t at;  // the float's offset: from the start of a box, from the end of a compound
  } fields[] = {{"zone left", true, 2},           {"zone top", true, 6},
                {"zone right", true, 10},         {"zone bottom", true, 14},
                {"zone centre x", false, 16},     {"zone centre y", false, 12},
                {"zone radius", false, 8}};
  const struct {
    float value;
    bool place_ok;
  } values[] = {{0.f, true},      {-4096.f, true}, {4096.f, true},
                {16384.f, false}, {-4097.f, false}, {4097.f, false},
                {16385.f, false}, {3e9f, false},   {nan, false},
                {inf, false},     {-inf, false}};
  for (const auto& f : fields) {
    for (const auto& v : values) {
      SCOPED_TRACE(testing::Message() << f.field << " " << v.value);
      // A radius must be its members' reach, which none of these is; a centre moved, even to a
      // place, leaves the stored radius short of or past its members, and the radius names it.
      const std::string field = f.field;
      const bool centre = field.starts_with("zone centre");
      const bool ok = field == "zone radius" ? v.value == compound.radius() : !centre && v.place_ok;
      const std::string named = centre && v.place_ok ? "zone radius" : field;
      std::string bytes = f.in_box ? box_bytes : compound_bytes;
      const size_t at = f.in_box ? f.at : bytes.size() - f.at;
      std::memcpy(bytes.data() + at, &v.value, 4);
      std::string reason;
      bool read = false;
      try {
        if (f.in_box) {
          ZoneBox back;
          read = read_back(bytes, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit);
        } else {
          ZoneCompound back;
          read = read_back(bytes, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit);
        }
      } catch (const std::exception& e) {
        reason = e.what();
      }
      EXPECT_EQ(read, ok) << reason;
      EXPECT_EQ(reason.find(named) != std::string::npos, !ok) << reason;
    }
  }
}

// A compound's area weighs its members when a point is drawn; the members are read just before it,
// so an area other than their sum (NaN would pick none and leave every point at the centre) comes
// only from a damaged document and fails the read. The two boxes hold 200.
TYPED_TEST(ZoneTest, AStoredAreaOtherThanItsMembersSumFailsTheRead) {
  using ZoneCompound = lib::ZoneCompound<TypeParam>;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string two_boxes = written([](io::OStream& out) { two_zone_boxes<TypeParam>().write(out); });
  const std::string no_members = written([](io::OStream& out) { ZoneCompound().write(out); });
  const struct {
    bool members;
    float area;
    bool ok;
  } cases[] = {{true, 200.f, true},   {true, 0.f, false},   {true, 150.f, false}, {true, -0.f, false},
               {true, 200.001f, true}, {true, 201.f, false}, {true, 3e9f, false},  {true, -1.f, false},
               {true, nan, false},    {true, inf, false},   {true, -inf, false},  {false, 0.f, true},
               {false, 1e-3f, false}, {false, nan, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.members ? "two boxes, area " : "no members, area ") << c.area);
    std::string bytes = c.members ? two_boxes : no_members;
    std::memcpy(bytes.data() + bytes.size() - 4, &c.area, 4);
    std::string reason;
    bool read = false;
    ZoneCompound back;
    try {
      read = read_back(bytes, [&](io::IStream& in) { back.read(in); }, io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(read, c.ok) << reason;
    EXPECT_EQ(reason.find("zone area") != std::string::npos, !c.ok) << reason;
    if (read) EXPECT_EQ(std::bit_cast<uint32_t>(back.area()), std::bit_cast<uint32_t>(c.area));
  }
}

}  // namespace
}  // namespace varok::game::lib
