/*
 * Checks that a place survives its binary format, from the bodies older versions wrote to the
 * current one, and that its position follows the state of a parent object. The format tests build
 * bytes through test::written, feed them to read() through test::read_back, and share
 * sample_place() as their data. The tests on PlaceInLevel look parents up by id in a Game and
 * watch the fallbacks through captured log lines and a replaced message box. Small geometry and
 * level helpers are checked at the end.
 */
#include "logic/Place.h"

#include <gtest/gtest.h>

#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/LogCapture.h"
#include "logic/LogicTestSupport.h"
#include "platform/MessageBox.h"

namespace varok::game::logic {
namespace {

Position at(float x, float y, int32_t level, int32_t plane = 0) {
  return Position(0, plane, {x, y}, level, true);
}

// The id, light, prize and both flags differ from the fallbacks listed in ReadsEveryOlderBody (-1,
// false, 0, true, false), so a field that is not read back shows up as a mismatch.
Place sample_place() {
  Place place(17, at(10, 20, 3));
  place.keys().add("red");
  place.keys().add("round");
  ObjCreationData& data = place.obj_creation_data();
  data.obj_data_name = StrDup("apple");
  data.shadow_id = StrDup("apple_shadow");
  data.shadow_shift = {2.5f, -1};
  data.light_on = true;
  data.prize_index = 2;
  place.set_task_list_contour(false);
  place.set_obj_everpresent(true);
  return place;
}

// An old body (versions 0 to 4) written field by field as the older editors wrote it.
test::Bytes old_body(uint8_t version, const Place& place) {
  return test::written([&](io::OStream& out) {
    const ObjCreationData& data = place.obj_creation_data();
    out.write_u8(version);
    out.write_string(data.parent_id);
    write_positions(out, data.positions);
    out.write_string(data.obj_data_name);
    out.write_string(data.shadow_id);
    out.write_f32(data.shadow_shift.x).write_f32(data.shadow_shift.y);
    place.keys().write(out);
    // Later versions append to the end, so the checks are cumulative: a version 2 body stops after
    // the prize index and holds neither the two flags nor the id.
    if (version >= 1) out.write_bool(data.light_on);
    if (version >= 2) out.write_i32(data.prize_index);
    if (version >= 3) out.write_bool(place.task_list_contour()).write_bool(place.obj_everpresent());
    if (version >= 4) out.write_i32(place.id());
  });
}

TEST(Place, WritesVersionFiveAndReadsItBack) {
  const Place place = sample_place();
  const test::Bytes bytes = test::written([&](io::OStream& out) { place.write(out); });
  EXPECT_EQ(bytes[0], 5);
  Place back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back, place);
}

TEST(Place, ReadsEveryOlderBody) {
  const Place place = sample_place();
  // Each row holds the written value for fields its version carries and the fallback for the rest.
  // Version 2 gives light on and prize 2 from the bytes, but id -1, contour true and everpresent
  // false.
  struct Case {
    uint8_t version;
    int32_t id;
    bool light_on;
    int32_t prize;
    bool contour;
    bool everpresent;
  } cases[] = {{0, -1, false, 0, true, false},
               {1, -1, true, 0, true, false},
               {2, -1, true, 2, true, false},
               {3, -1, true, 2, false, true},
               {4, 17, true, 2, false, true}};
  for (const Case& c : cases) {
    Place back;
    ASSERT_TRUE(test::read_back(old_body(c.version, place), [&](io::IStream& in) { back.read(in); }))
        << int(c.version);
    // The cast makes a failure print the version as a number; a bare uint8_t would go to the
    // stream as a character.
    EXPECT_EQ(back.id(), c.id) << int(c.version);
    EXPECT_EQ(back.obj_creation_data().light_on, c.light_on);
    EXPECT_EQ(back.obj_creation_data().prize_index, c.prize);
    EXPECT_EQ(back.task_list_contour(), c.contour);
    EXPECT_EQ(back.obj_everpresent(), c.everpresent);
    EXPECT_EQ(back.obj_name(), StrDup("apple"));
    EXPECT_EQ(back.keys(), place.keys());
    EXPECT_EQ(back.obj_creation_data().positions, place.obj_creation_data().positions);
  }
}

TEST(Place, TruncatedOrFutureBodiesFail) {
  const test::Bytes bytes = test::written([&](io::OStream& out) { sample_place().write(out); });
  // Tries every proper prefix, from no bytes at all to a body lacking just its last byte. The full
  // length is left out because that body is valid.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Place back;
    EXPECT_FALSE(test::read_back(bytes.substr(0, cut), [&](io::IStream& in) { back.read(in); })) << cut;
  }
  test::Bytes future = bytes;
  // Byte 0 is the version, and 6 is one past the version written now. The rest stays intact, so
  // the version alone must cause the refusal.
  future[0] = 6;
  Place back;
  EXPECT_FALSE(test::read_back(future, [&](io::IStream& in) { back.read(in); }));
}

TEST(ObjCreationData, VersionZeroKeepsItsSinglePosition) {
  const Position single = at(4, 5, 6);
  // This version byte belongs to ObjCreationData and counts separately from Place's: its version 0
  // already carries the light flag and prize index, which Place bodies gain at versions 1 and 2.
  const test::Bytes bytes = test::written([&](io::OStream& out) {
    out.write_u8(0);
    out.write_string("pear");
    out.write_string("");
    out.write_f32(1).write_f32(2);
    write(out, single);
    out.write_string("chest");
    out.write_u32(0);  // no positions list: the single one serves
    out.write_bool(true);
    out.write_i32(-1);
  });
  ObjCreationData data;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { data.read(in); }));
  ASSERT_EQ(data.positions.size(), 1u);
  EXPECT_EQ(data.positions[0], single);
  EXPECT_EQ(data.parent_id, "chest");
  EXPECT_EQ(data.prize_index, -1);
  EXPECT_TRUE(data.light_on);
}

TEST(ObjCreationData, InitTakesThePlaceIntoTheWindow) {
  Place place = sample_place();
  place.obj_creation_data().positions.push_back(at(1, 1, 1));
  ObjCreationData data;
  // The name comes from the first argument and the other checked data from the place, while the
  // window index 1 is stamped on every position.
  data.init(StrDup("pear"), place, 1);
  EXPECT_EQ(data.obj_data_name, StrDup("pear"));
  EXPECT_EQ(data.shadow_id, StrDup("apple_shadow"));
  ASSERT_EQ(data.positions.size(), 2u);
  EXPECT_EQ(data.positions[0].window_index, 1);
  EXPECT_EQ(data.positions[1].window_index, 1);
  EXPECT_EQ(data.prize_index, 2);
}

class PlaceInLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    chest = std::make_shared<DynamicObj>("chest", 3);
    game.add_obj(chest);
  }
  // The handler is set through a free function and outlives the test. ParentCheckAsksOncePerCall
  // installs a lambda that refers to its own locals, so it must be dropped before another test
  // could call it.
  void TearDown() override { platform::set_message_box_handler({}); }

  Game game;
  std::shared_ptr<DynamicObj> chest;
};

TEST_F(PlaceInLevel, PositionFollowsTheParentState) {
  Place place(1, *chest, at(0, 0, 0));
  // The chest has 3 states and the place gets one position for each; the assertion also guards the
  // index 2 used next.
  ASSERT_EQ(place.obj_creation_data().positions.size(), 3u);
  place.obj_creation_data().positions[2] = at(7, 8, 9);
  chest->set_dyn_state_index(2);
  EXPECT_EQ(place.position(game), at(7, 8, 9));
  chest->set_dyn_state_index(0);
  EXPECT_EQ(place.position(game), at(0, 0, 0));
}

TEST_F(PlaceInLevel, MissingParentFallsBackToTheFirstPositionAndReports) {
  test::LogCapture log;
  Place place(4, at(1, 2, 3));
  place.obj_creation_data().parent_id = "cupboard";
  // A second, different position proves that the fallback takes the first entry and not the last.
  place.obj_creation_data().positions.push_back(at(5, 5, 5));
  EXPECT_EQ(place.position(game), at(1, 2, 3));
  EXPECT_TRUE(log.has("no DynamicObj with id = cupboard"));
  chest->set_dyn_state_index(2);
  Place short_place(5, at(1, 2, 3));
  short_place.obj_creation_data().parent_id = "chest";  // one position, parent in state 2
  EXPECT_EQ(short_place.position(game), at(1, 2, 3));
  EXPECT_TRUE(log.has("no position for state 2"));
}

TEST_F(PlaceInLevel, ParentCheckAsksOncePerCall) {
  int asked = 0;
  int answer = platform::kIdNo;
  std::string question;
  // The answer is captured by reference, so changing it to kIdYes later takes effect without
  // installing the handler again.
  platform::set_message_box_handler([&](std::string_view text, std::string_view, unsigned) {
    ++asked;
    question = std::string(text);
    return answer;
  });
  Place place(9, at(1, 2, 3));
  place.set_parent(chest.get());
  // Writing the id directly leaves the three positions sized for the chest, while the lookup by id
  // now finds nothing.
  place.obj_creation_data().parent_id = "gone";
  EXPECT_EQ(place.position_with_parent_check(game), at(1, 2, 3));
  EXPECT_EQ(asked, 1);
  EXPECT_NE(question.find("Точке с id = 9 выставлен parent_id = gone"), std::string::npos);
  EXPECT_EQ(place.parent_id(), "gone");
  answer = platform::kIdYes;
  place.position_with_parent_check(game);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(place.parent_id(), "");
  // Answering yes clears the parent id and also cuts the positions from three to one; answering no
  // left the id alone.
  EXPECT_EQ(place.obj_creation_data().positions.size(), 1u);
}

TEST_F(PlaceInLevel, SetParentSizesThePositionsByStates) {
  auto cupboard = std::make_shared<DynamicObj>("cupboard", 4);
  Place place(2, at(3, 4, 5));
  // The cupboard is never added to the game: set_parent works from the pointer, copying the first
  // position into each of the 4 states.
  place.set_parent(cupboard.get());
  EXPECT_EQ(place.parent_id(), "cupboard");
  EXPECT_EQ(place.obj_creation_data().positions, std::vector<Position>(4, at(3, 4, 5)));
  place.set_parent(nullptr);
  EXPECT_EQ(place.obj_creation_data().positions, std::vector<Position>{at(3, 4, 5)});
  Place empty;
  test::LogCapture log;
  // With no position to keep, the call logs the failed condition and still leaves one position
  // behind.
  empty.set_parent(nullptr);
  EXPECT_TRUE(log.has("!m_obj_creation_data.positions.empty()"));
  EXPECT_EQ(empty.obj_creation_data().positions.size(), 1u);
}

TEST(ObjQuad, LongestEdgeAndCenter) {
  ObjQuad square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
  // All edges tie at length 2, and the first index wins. In the tall quad below, edges 1 and 3 tie
  // at length 5, giving 1.
  EXPECT_EQ(square.longest_edge(), 0);
  Vector2F c;
  EXPECT_TRUE(square.center(c));
  EXPECT_EQ(c, (Vector2F{1, 1}));
  ObjQuad tall{{{0, 0}, {1, 0}, {1, 5}, {0, 5}}};
  EXPECT_EQ(tall.longest_edge(), 1);
  ObjQuad flat{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};  // diagonals on one line
  // Without a single crossing point the result is false, yet c is still filled: 1.5 is the average
  // of the x values 0, 1, 2 and 3.
  EXPECT_FALSE(flat.center(c));
  EXPECT_EQ(c, (Vector2F{1.5f, 0}));
}

TEST(Place, RaiseLevelAbove) {
  const int32_t levels[] = {4, 7, 3, 1};
  const int32_t raised[] = {5, 8, 3, 1};
  for (int i = 0; i < 4; ++i) {
    Position p;
    p.level = levels[i];
    // The comparison is strict: with a threshold of 3, level 4 becomes 5 and 7 becomes 8, while 3
    // itself and 1 stay.
    raise_level_above(p, 3);
    EXPECT_EQ(p.level, raised[i]);
  }
}

}  // namespace
}  // namespace varok::game::logic
