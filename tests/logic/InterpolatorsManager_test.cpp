/*
 * Plays position, angle and alpha curves against a clock and checks the numbers, then the XML and
 * binary forms that carry the same keys. Curves go in through set_curves, update moves the clock
 * and evaluates them, and position, angle and alpha return the result. The later tests look for
 * the point where an accepted number turns into a refused one: a damaged stream makes read_back
 * return false, a bad document throws ValueError.
 */
#include "logic/InterpolatorsManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "logic/LogicTestSupport.h"
#include "logic/XmlDoc.h"
#include "src/varok/gleam/XmlNode.h"
#include "varok/g/GTestSupport.h"

namespace varok::game::logic {
namespace {

using test::XmlDoc;
using g::test::hex;

// The range comes from the ends of the lists: position times 0, 5, 2 give 0 to 2 and the 5 in the
// middle has no effect. Across several lists the smallest first time and the largest last time
// win, as in -3 to 9. Without keys the range is inverted, 1 to -1.
TEST(InterpolatorsManager, TimeRangeLooksAtFirstAndLastKeysOnly) {
  struct Case {
    g::CurveKeys keys;
    float start;
    float end;
  };
  for (const Case& c : {Case{{}, 1, -1}, Case{{{{0, {}}, {5, {}}, {2, {}}}, {}, {}}, 0, 2},
                        Case{{{{1, {}}}, {{-3, 0}, {0, 0}}, {{4, 1}, {9, 0}}}, -3, 9},
                        Case{{{}, {}, {{2, 0}, {3, 1}}}, 2, 3}}) {
    const auto [start, end] = InterpolatorsManager::time_range(c.keys);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    // Empty means an end before the start, so a lone key, whose start equals its end, still has a
    // range.
    EXPECT_EQ(InterpolatorsManager::empty_range(c.keys), c.end < c.start);
  }
}

TEST(InterpolatorsManager, PlaysCubicCurvesAndHoldsAfterTheEnd) {
  InterpolatorsManager manager;
  manager.set_curves({});
  EXPECT_TRUE(manager.is_finished());
  EXPECT_TRUE(manager.empty());

  // A single angle key is a curve that takes part.
  manager.set_curves({{{0, {0, 0}}, {1, {10, 100}}, {2, {20, 200}}}, {{0, 0.5f}}, {{0, 1}, {2, 0}}});
  EXPECT_FALSE(manager.no_angles());
  EXPECT_FALSE(manager.no_alphas());
  EXPECT_EQ(manager.range(), (std::pair<float, float>{0, 2}));
  // Halfway between the first two keys the blend gives 5, and the inner key's slope of (20 - 0) /
  // 2 = 10 takes off 0.125 * 10, which leaves 3.75. The first key's slope is zero.
  manager.update(0.5f);
  EXPECT_FLOAT_EQ(manager.position().x, 3.75f);
  EXPECT_FLOAT_EQ(manager.position().y, 37.5f);
  EXPECT_FLOAT_EQ(manager.angle(), 0.5f);
  EXPECT_FLOAT_EQ(manager.alpha(), 0.84375f);  // 1 * h00(0.25)
  // The steps add up: 0.5 + 1.4 = 1.9 is still inside the range of 0 to 2, and the next 0.2
  // carries the clock to 2.1.
  manager.update(1.4f);
  const math::Vector2<float> last = manager.position();
  EXPECT_FALSE(manager.is_finished());
  manager.update(0.2f);  // past the end: the values stay those of the last evaluation
  EXPECT_TRUE(manager.is_finished());
  EXPECT_EQ(manager.position(), last);
  // A restart also evaluates the curves at time 0, so the position is right before the next
  // update.
  manager.restart();
  EXPECT_EQ(manager.time(), 0);
  EXPECT_EQ(manager.position(), (math::Vector2<float>{0, 0}));
}

// Points are read up to the first one that lacks an attribute: point2 has no value, so point3 is
// dropped although it is complete. A lone 7 gives the place (7, 0), and 0.5x is read as its
// leading number.
TEST(InterpolatorsManager, XmlPointsAndKeyFrames) {
  XmlDoc doc(R"(<m><positions><point0 time="0" value="12.5;-3"/><point1 time="2" value="7"/>)"
             R"(<point2 time="3"/><point3 time="4" value="1;1"/></positions>)"
             R"(<angles><point0 time="1" value="0.5x"/></angles><alphas/>)"
             R"(<track><key_0 time="0" value="1"/><key_1 time="0.5" value="0.25"/><key_2 value="3"/></track></m>)");
  g::CurveKeys keys;
  // A stale key, to show that an empty alphas element clears the list.
  keys.alphas = {{9, 9}};
  InterpolatorsManager::load_xml(doc.reader, "m", keys);
  EXPECT_EQ(keys.positions, (g::PositionKeys{{0, {12.5f, -3}}, {2, {7, 0}}}));
  EXPECT_EQ(keys.angles, (g::ValueKeys{{1, 0.5f}}));
  EXPECT_TRUE(keys.alphas.empty());

  // Key frames replace the old content too, and key_2 ends the list because it has no time.
  g::ValueKeys track{{5, 5}};
  EXPECT_TRUE(g::read_key_frames(track, doc.reader, "m/track"));
  EXPECT_EQ(track, (g::ValueKeys{{0, 1}, {0.5f, 0.25f}}));
  gleam::xml::XmlNodeReader out;
  auto root = std::make_shared<gleam::xml::Node>("root");
  out.nodes().push_back(root);
  g::write_key_frames({{0, 1}, {0.333333343f, -2.5f}}, *root);
  const std::string text = out.to_text();
  EXPECT_NE(text.find(R"(time="0.333333")"), std::string::npos) << text;  // six significant digits
  const size_t body = text.find("<root>");
  XmlDoc written(text.substr(body));
  EXPECT_TRUE(g::read_key_frames(track, written.reader, "root"));
  EXPECT_EQ(track, (g::ValueKeys{{0, 1}, {0.333333f, -2.5f}}));
}

// Version, the key lists (one position key (1, 2) at 0), position (1, 2), angle 0, alpha 0,
// range 0 to 0, time 0.
const char* const golden_manager = "00" "00" "01000000" "00" "00000000" "0000803f" "00000040"
                                   "00000000" "00000000" "0000803f00000040" "00000000" "00000000"
                                   "00" "00000000" "00000000" "00000000";

// The golden string catches a change of field order or width that writer and reader make together,
// which a round trip alone would let pass.
TEST(InterpolatorsManager, StreamFormsRoundTrip) {
  InterpolatorsManager manager;
  manager.set_curves({{{0, {1, 2}}}, {}, {}});
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { io::write_interpolators_manager(out, manager); })),
            golden_manager);

  // Mid-play: the read values are those written, not evaluated again.
  manager.set_curves({{{0, {0, 0}}, {1, {8, 4}}}, {{0, 1}, {1, 2}}, {{0.5f, 1}}});
  manager.update(0.25f);
  const test::Bytes bytes = test::written([&](io::OStream& out) { io::write_interpolators_manager(out, manager); });
  InterpolatorsManager back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { io::read_interpolators_manager(in, back); }));
  EXPECT_EQ(back.position(), manager.position());
  EXPECT_EQ(back.angle(), manager.angle());
  EXPECT_EQ(back.time(), 0.25f);
  EXPECT_EQ(back.position_keys(), manager.position_keys());
  EXPECT_EQ(back.range(), manager.range());
  // Both managers step on to 0.5 and must agree, which needs the keys and the clock restored, not
  // just the evaluated values.
  back.update(0.25f);
  manager.update(0.25f);
  EXPECT_EQ(back.position(), manager.position());

  // The key lists alone; a count behind 0xFFFFFFFE; a count beyond the bytes fails.
  const g::CurveKeys keys{{{0, {1, 2}}}, {{1, 3}}, {}};
  const test::Bytes lists = test::written([&](io::OStream& out) { io::write_interpolators(out, keys); });
  EXPECT_EQ(hex(lists), "00" "01000000" "00" "00000000" "0000803f" "00000040" "01000000" "00" "0000803f" "00004040"
                        "00000000");
  g::CurveKeys lists_back;
  // The marker goes in after the version byte, ahead of the real count of 1; the reader has to
  // pass over it and take the next four bytes as the count.
  const test::Bytes escaped = lists.substr(0, 1) + std::string("\xfe\xff\xff\xff", 4) + lists.substr(1);
  ASSERT_TRUE(test::read_back(escaped, [&](io::IStream& in) { io::read_interpolators(in, lists_back); }));
  EXPECT_EQ(lists_back, keys);
  test::Bytes huge = lists;
  // Byte 4 is the high byte of the little-endian count in bytes 1 to 4, so 1 becomes 0x7F000001.
  huge[4] = '\x7f';
  EXPECT_FALSE(test::read_back(huge, [&](io::IStream& in) { io::read_interpolators(in, lists_back); }));
}

// A transition's saved numbers have two ends: a place, an angle or an alpha that is no number, a key
// or a range past a minute, a clock below zero or past any play comes only from a damaged save,
// and its read fails; the ends themselves read.
TEST(InterpolatorsManager, ADamagedSaveFailsItsRead) {
  InterpolatorsManager manager;
  manager.set_curves({{{0, {10, 20}}, {2, {30, 40}}}, {}, {}});
  manager.update(0.5f);
  const test::Bytes bytes = test::written([&](io::OStream& out) { io::write_interpolators_manager(out, manager); });
  // Version, keys' version, count, then the first key's version, time and place; the manager's own
  // fields close the body.
  const size_t key_time = 7, key_x = 11, key_y = 15, n = bytes.size();
  // Counted from the back, so the number of keys does not matter. A single byte stands between
  // alpha and the range, hence the step from n - 12 to n - 17.
  const size_t time = n - 4, range_end = n - 8, range_start = n - 12, alpha = n - 17, angle = n - 21,
               place_y = n - 25, place_x = n - 29;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    size_t at;
    float value;
    bool ok;
  } cases[] = {
      {"key time at a minute", key_time, 60.0f, true},
      {"key time past it", key_time, 60.5f, false},
      {"key time NaN", key_time, nan, false},
      {"key time below zero", key_time, -1.0f, false},
      {"key place at the scene's end", key_x, 4096.0f, true},
      {"key place past it", key_y, -4097.0f, false},
      {"key place 3e9", key_x, 3e9f, false},
      {"place at the end", place_x, -4096.0f, true},
      {"place NaN", place_y, nan, false},
      {"place inf", place_x, inf, false},
      {"angle large", angle, 1e30f, true},
      {"angle NaN", angle, nan, false},
      {"alpha inf", alpha, -inf, false},
      {"range start past a minute", range_start, 61.0f, false},
      {"range end NaN", range_end, nan, false},
      {"time of a long play", time, 1e9f, true},
      {"time below zero", time, -0.5f, false},
      {"time NaN", time, nan, false},
  };
  // One float of a good save is overwritten per case, so a refusal can be put down to that field
  // alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InterpolatorsManager back;
    EXPECT_EQ(test::read_back(test::with_word(bytes, c.at, test::float_bits(c.value)),
                              [&](io::IStream& in) { io::read_interpolators_manager(in, back); }),
              c.ok);
  }
  InterpolatorsManager back;
  EXPECT_TRUE(test::read_back(bytes, [&](io::IStream& in) { io::read_interpolators_manager(in, back); }));
  EXPECT_EQ(back.position(), manager.position());
}

// A transition's keys in a level document: times within a minute, places within the scene, values
// finite; outside, the document is refused naming the key.
TEST(InterpolatorsManager, ADocumentsKeysHaveTwoEnds) {
  const struct {
    const char* point;
    bool ok;
  } cases[] = {
      {R"(time="60" value="4096;-4096")", true}, {R"(time="60.5" value="0;0")", false},
      {R"(time="-1" value="0;0")", false},      {R"(time="nan" value="0;0")", false},
      {R"(time="1" value="4097;0")", false},    {R"(time="1" value="0;3e9")", false},
      {R"(time="1" value="inf;0")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point);
    XmlDoc doc(std::string("<m><positions><point0 ") + c.point + "/></positions></m>");
    g::CurveKeys keys;
    // The key is compared by its first 19 characters, the length of m/positions/point0/, since the
    // attribute after it may be time or value.
    try {
      InterpolatorsManager::load_xml(doc.reader, "m", keys);
      EXPECT_TRUE(c.ok);
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.ok);
      EXPECT_EQ(e.key().substr(0, 19), "m/positions/point0/");
      EXPECT_EQ(e.file(), doc.reader.path());
    }
  }
  // Two readers are covered here: load_xml refuses the NaN angle, and read_key_frames refuses the
  // time of 61, past the minute.
  XmlDoc values(R"(<m><angles><point0 time="0" value="nan"/></angles><track><key_0 time="61" value="1"/></track></m>)");
  g::CurveKeys keys;
  EXPECT_THROW(InterpolatorsManager::load_xml(values.reader, "m", keys), ValueError);
  g::ValueKeys track;
  EXPECT_THROW(g::read_key_frames(track, values.reader, "m/track"), ValueError);
}

}  // namespace
}  // namespace varok::game::logic
