/*
 * Checks how level markup is written, read back, repaired and renumbered. The helpers build small
 * markings in code; the stream tests send them through write_markup into memory bytes and through
 * read_markup into a fresh LevelMarking, so nothing can leak from the source object into the
 * result. Reading puts dynamic objects into the saved lists, while writing takes them from the
 * live ones, so a full round trip has to copy one to the other. The level tests work on places and
 * states directly and set the plane sizes before they ask for a renumbering.
 */
#include "logic/LevelMarking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "logic/LogCapture.h"
#include "logic/LogicTestSupport.h"
#include "logic/Report.h"
#include "platform/FileSystem.h"
#include "src/varok/FStream.h"
#include "support/TempFolder.h"

namespace varok::game::logic {
namespace {

Position at(float x, float y, int32_t level, int32_t plane = 0) {
  return Position(0, plane, {x, y}, level, true);
}

Place place(int32_t id, const char* name, Position position) {
  Place p(id, position);
  p.obj_creation_data().obj_data_name = StrDup(name);
  return p;
}

// Both states share their drawing parameters, because open starts as a copy of closed and then
// changes only its presentation and place id. A field set on closed after that copy would not
// reach open.
DynObjInfo chest_info() {
  DynObjInfo info;
  info.id = "chest";
  info.name = StrDup("chest_dyn");
  DynObjState closed;
  closed.presentation = StrDup("chest_closed");
  closed.drawing_params = at(100, 100, 0);
  DynObjState open = closed;
  open.presentation = StrDup("chest_open");
  open.place_id = 1;
  info.states = {closed, open};
  return info;
}

LevelMarking sample_marking() {
  LevelMarking marking;
  marking.places() = {place(0, "apple", at(10, 10, 1)), place(1, "pear", at(20, 20, 2))};
  marking.dyn_objs() = {chest_info()};
  marking.dyn_objs_document() = {chest_info()};
  marking.set_place_id_counter(2);
  return marking;
}

TEST(LevelMarking, MarkupRoundTripsByteForByte) {
  const LevelMarking marking = sample_marking();
  const test::Bytes bytes = test::written([&](io::OStream& out) { marking.write_markup(out); });
  // The first byte is the format version, 4 for what write_markup produces; the tests below put 2
  // and 5 in the same spot.
  EXPECT_EQ(bytes[0], 4);
  LevelMarking back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read_markup(in); }));
  EXPECT_EQ(back.places(), marking.places());
  EXPECT_EQ(back.saved_dyn_objs(), marking.dyn_objs());
  EXPECT_EQ(back.saved_dyn_objs_document(), marking.dyn_objs_document());
  EXPECT_EQ(back.place_id_counter(), 2);
  // write_markup takes its dynamic objects from the live lists, so what was read is copied there
  // before the bytes are compared.
  back.dyn_objs() = back.saved_dyn_objs();
  back.dyn_objs_document() = back.saved_dyn_objs_document();
  EXPECT_EQ(test::written([&](io::OStream& out) { back.write_markup(out); }), bytes);
}

TEST(LevelMarking, VersionTwoSkipsItsNumberListsAndHasNoSavedLists) {
  const LevelMarking marking = sample_marking();
  const test::Bytes bytes = test::written([&](io::OStream& out) {
    out.write_u8(2);
    out.write_u32(static_cast<uint32_t>(marking.places().size()));
    for (const Place& p : marking.places()) p.write(out);
    // The first number list that the reader must step over: a count of 2, then 5 and 6.
    out.write_u32(2).write_i32(5).write_i32(6);
    // 0xFFFFFFFE in the count's place says that the real count follows as a word of its own: here
    // 1, then the single number 7. A reader that took the marker for a count would run past the
    // end of the bytes.
    out.write_u32(0xFFFFFFFE).write_u32(1).write_i32(7);  // the long count form
  });
  LevelMarking back;
  back.set_place_id_counter(9);
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read_markup(in); }));
  EXPECT_EQ(back.places(), marking.places());
  EXPECT_TRUE(back.saved_dyn_objs().empty());
  EXPECT_TRUE(back.saved_dyn_objs_document().empty());
  EXPECT_EQ(back.place_id_counter(), 9);  // version 2 has no counter: it stays as it was
}

TEST(LevelMarking, DuplicateIdsGetIdsPastEveryIdInUse) {
  LevelMarking marking;
  // The counter lags behind the ids: handing out its value would clash with id 3.
  marking.places() = {place(3, "a", at(0, 0, 0)), place(1, "b", at(0, 0, 1)), place(3, "c", at(0, 0, 2)),
                      place(1, "d", at(0, 0, 3))};
  marking.set_place_id_counter(2);
  const test::Bytes bytes = test::written([&](io::OStream& out) { marking.write_markup(out); });
  test::LogCapture log;
  LevelMarking back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read_markup(in); }));
  ASSERT_EQ(back.places().size(), 4u);
  EXPECT_EQ(back.places()[0].id(), 3);
  EXPECT_EQ(back.places()[1].id(), 1);
  // The first holder of an id keeps it and a later one moves: the highest id is 3, so the second 3
  // becomes 4, the second 1 becomes 5, and the counter ends at 6.
  EXPECT_EQ(back.places()[2].id(), 4);
  EXPECT_EQ(back.places()[3].id(), 5);
  EXPECT_EQ(back.place_id_counter(), 6);
  // Two ids were changed, yet the log gets one line for the whole read.
  EXPECT_EQ(log.count(ansi("Есть точки разметки с одинаковым ID. ID скорректированы")), 1);
  EXPECT_EQ(back.next_id(), 6);
  EXPECT_EQ(back.next_id(), 7);
}

TEST(LevelMarking, DamagedMarkupFailsWithoutCrashing) {
  const test::Bytes bytes = test::written([&](io::OStream& out) { sample_marking().write_markup(out); });
  // The cuts start at zero bytes and stay below the full size, so complete markup, which would
  // read well, is never handed over here.
  for (size_t cut = 0; cut < bytes.size(); cut += 2) {
    LevelMarking back;
    EXPECT_FALSE(test::read_back(bytes.substr(0, cut), [&](io::IStream& in) { back.read_markup(in); }));
  }
  test::Bytes future = bytes;
  // One past the version that is written: an unknown version is refused even though the other
  // bytes are intact.
  future[0] = 5;
  LevelMarking back;
  EXPECT_FALSE(test::read_back(future, [&](io::IStream& in) { back.read_markup(in); }));
}

TEST(LevelMarking, SaveReplacesTheFileWholeAndReportsFailure) {
  testing_support::TempFolder folder;
  const std::string path = (folder / "lev.dat");
  const LevelMarking marking = sample_marking();
  ASSERT_TRUE(marking.save_to(path));
  {
    io::IFStream in(path);
    LevelMarking back;
    back.read_markup(in);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(back.places(), marking.places());
  }
  const std::string before = *platform::read_whole_file(path);
  test::LogCapture log;
  // A folder where the file should be: the write fails, is reported, and nothing is lost.
  const std::string blocked = folder / "blocked.dat";
  std::filesystem::create_directory(blocked);
  EXPECT_FALSE(marking.save_to(blocked));
  // The parent folders do not exist, and save_to returns false instead of creating them.
  EXPECT_FALSE(marking.save_to(folder / "missing/sub/lev.dat"));
  EXPECT_TRUE(log.has("Could not save the level markup"));
  EXPECT_EQ(*platform::read_whole_file(path), before);
}

TEST(LevelMarking, ArrangesStatesBelowTheFreePlaces) {
  LevelMarking marking;
  marking.places() = {place(0, "a", at(0, 0, 1)), place(1, "b", at(0, 0, 4)), place(2, "c", at(0, 0, 0, 1))};
  DynObjInfo info;
  info.id = "d";
  // The levels are out of order on purpose: states are ranked by level, not by their index in the
  // list.
  for (int32_t level : {5, 2, 9}) {
    DynObjState state;
    state.drawing_params = at(0, 0, level);
    info.states.push_back(state);
  }
  marking.dyn_objs() = {info};
  // Plane sizes come from the document; two planes here.
  LevelMarkingTestAccess::set_plane_sizes(marking, {{1024, 768}, {1024, 768}});
  // The state levels 2, 5 and 9 become 0, 1 and 2. The places of that plane then move up together,
  // 1 to 3 and 4 to 6: the lower one lands just over the top state, and the gap of 3 between them
  // stays.
  marking.arrange_levels();
  const auto& states = marking.dyn_objs()[0].states;
  EXPECT_EQ(states[0].drawing_params.level, 1);
  EXPECT_EQ(states[1].drawing_params.level, 0);
  EXPECT_EQ(states[2].drawing_params.level, 2);
  EXPECT_EQ(marking.places()[0].obj_creation_data().positions[0].level, 3);
  EXPECT_EQ(marking.places()[1].obj_creation_data().positions[0].level, 6);
  EXPECT_EQ(marking.places()[2].obj_creation_data().positions[0].level, 0);  // other plane
}

TEST(LevelMarking, ClashingLevelsAreRenumberedAndReported) {
  LevelMarking marking;
  marking.places() = {place(0, "a", at(0, 0, 3)), place(1, "b", at(0, 0, 3)), place(2, "c", at(0, 0, 1))};
  LevelMarkingTestAccess::set_plane_sizes(marking, {{1024, 768}});
  test::LogCapture log;
  // True means that levels were changed. They become ranks from 0: c had 1 and gets 0, while a and
  // b both had 3 and get 1 and 2 in list order.
  EXPECT_TRUE(marking.check_levels());
  EXPECT_TRUE(log.has(ansi("Есть позиции у объектов одной плоскости с одинаковым уровнем")));
  EXPECT_TRUE(log.has(ansi("Уровни позиций скорректированы. Проверьте и сохраните разметку")));
  EXPECT_EQ(marking.places()[0].obj_creation_data().positions[0].level, 1);
  EXPECT_EQ(marking.places()[1].obj_creation_data().positions[0].level, 2);
  EXPECT_EQ(marking.places()[2].obj_creation_data().positions[0].level, 0);
  // The levels are distinct now, so a second pass has nothing to change.
  EXPECT_FALSE(marking.check_levels());
}

}  // namespace
}  // namespace varok::game::logic
