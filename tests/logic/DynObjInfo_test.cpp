/*
 * Writes dynamic object descriptions to bytes and reads them back to pin down their stored form.
 * The tests start from sample_info, and the round trip compares whole values. The other two edit
 * or shorten the bytes by offset, so they rely on the layout: a state opens with its version, a
 * list with its count.
 */
#include "logic/DynObjInfo.h"

#include <gtest/gtest.h>

#include "logic/LogicTestSupport.h"

namespace varok::game::logic {
namespace {

DynObjInfo sample_info() {
  DynObjInfo info;
  info.name = StrDup("chest_dyn");
  info.id = "chest";
  info.locked = true;
  info.key_name = "key_gold";
  info.mini_game_type = "pick_lock";
  info.mini_game_id = "lock1";
  DynObjState closed;
  closed.presentation = StrDup("chest_closed");
  closed.drawing_params = Position(0, 1, {120.5f, 300}, 4, true);
  closed.drawing_params.image.set_image_params({{30, 40}, {0, 0}});
  closed.movement.positions = {{0, {0, 0}}, {0.5f, {10, -4}}};
  closed.movement.alphas = {{0, 1}, {1, 0.25f}};
  DynObjState open;
  open.place_id = 7;
  open.presentation = StrDup("chest_open");
  open.separate_window = true;
  info.states = {closed, open};
  return info;
}

TEST(DynObjInfo, RoundTripsEveryField) {
  // The default-constructed second entry checks that unset fields survive the trip and that
  // reading stays aligned after a filled entry.
  const DynObjInfos infos{sample_info(), DynObjInfo{}};
  const test::Bytes bytes = test::written([&](io::OStream& out) { write_dyn_obj_infos(out, infos); });
  DynObjInfos back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { read_dyn_obj_infos(in, back); }));
  EXPECT_EQ(back, infos);
}

TEST(DynObjInfo, StateOfVersionZeroHasNoPlace) {
  DynObjState state = sample_info().states[0];
  // A place other than -1 is written, so the -1 expected below cannot have come from the bytes.
  state.place_id = 12;
  test::Bytes bytes = test::written([&](io::OStream& out) { state.write(out); });
  ASSERT_EQ(bytes[0], 1);
  bytes[0] = 0;
  bytes.resize(bytes.size() - 4);  // version 0 ends before the place id
  DynObjState back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.place_id, -1);
  EXPECT_EQ(back.presentation, state.presentation);
  EXPECT_EQ(back.movement, state.movement);
}

TEST(DynObjInfo, DamagedBodiesFailWithoutCrashing) {
  const DynObjInfos infos{sample_info()};
  const test::Bytes bytes = test::written([&](io::OStream& out) { write_dyn_obj_infos(out, infos); });
  // The loop stops short of the full size, since the whole record is the one prefix that reads
  // well.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    DynObjInfos back;
    EXPECT_FALSE(test::read_back(bytes.substr(0, cut), [&](io::IStream& in) { read_dyn_obj_infos(in, back); }));
  }
  test::Bytes huge = bytes;
  huge[0] = '\xfd';  // a count far beyond the bytes left is refused before allocating
  huge[3] = '\x7f';
  DynObjInfos back;
  EXPECT_FALSE(test::read_back(huge, [&](io::IStream& in) { read_dyn_obj_infos(in, back); }));
  test::Bytes future = bytes;
  // The count takes bytes 0 to 3, so byte 4 opens the first description.
  future[4] = 9;  // a description version this reader does not know
  EXPECT_FALSE(test::read_back(future, [&](io::IStream& in) { read_dyn_obj_infos(in, back); }));
}

}  // namespace
}  // namespace varok::game::logic
