/*
 * Runs dynamic objects inside a test level and checks how clicks, keys, mini games, timed
 * movement, separate windows and saving act on their state index. The fixture builds a chest from
 * a list of states, and the tests then drive it with on_click or change_state. Changes that take
 * time advance only through game.update, so a test has to step the level before it looks at the
 * result. Listeners added by watch record the actions sent, and the save tests compare or alter
 * the written bytes.
 */
#include "logic/DynamicObj.h"

#include <gtest/gtest.h>

#include "logic/GameAction.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/CursorType.h"
#include "logic/Mission.h"
#include "logic/TaskListTitles.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::logic {
namespace {

// The x position serves as a label: a test reads it back from drawing_params to tell which state
// is being drawn.
DynObjState state_at(float x, bool separate_window = false) {
  DynObjState s;
  s.drawing_params = Position(0, 0, {x, 0}, 1, true);
  s.drawing_params.set_light_file_name("chest");
  s.presentation = StrDup("chest");
  s.separate_window = separate_window;
  return s;
}

class DynamicObjTest : public ::testing::Test, protected test::LevelFixture {
 protected:
  // The fixture's key and mini game fields are read here, so a test must set them before the call.
  // Only a key sets the locked flag; a chest with a mini game is described as unlocked, yet the
  // tests expect it to report locked. The states list must not be empty, because its front gives
  // the starting position.
  std::shared_ptr<DynamicObj> make_chest(bool cyclic, std::vector<DynObjState> states, bool only_if_no_child = false) {
    add_static_data("chest");
    auto record = std::make_shared<DynamicObjData>();
    record->name = StrDup("chest");
    record->states_cyclic = cyclic;
    record->change_state_only_if_no_child = only_if_no_child;
    data->objs[StrDup("chest")] = record;
    shapes["chest"] = std::make_shared<test::RectShape>(RectF{0, 0, 100, 100}, RectF{0, 0, 100, 100});
    DynObjInfo info;
    info.name = StrDup("chest");
    info.id = "chest";
    info.states = std::move(states);
    info.locked = !key.empty();
    info.key_name = key;
    info.mini_game_type = mini_game_type;
    info.mini_game_id = mini_game_id;
    ObjCreationData c;
    c.positions = {info.states.front().drawing_params};
    // create_dyn_obj's own steps, on an object that carries the fixture's shape tag.
    auto made = create_dyn_obj(game, info);
    // The chest leaves the level and enters it again so that add_obj runs with the creation data
    // already set. The local pointer keeps it alive in between.
    game.remove_obj(made.get());
    made->set_creation_data(c);
    game.add_obj(made);
    return made;
  }
  // The listener captures the fixture, so it must not be called after the fixture is gone. Keeping
  // a copy of the last action lets a test call the callbacks in its payload after the dispatch has
  // ended.
  void watch(int id) {
    sender.subscribe(id, [this](GameAction& a) {
      seen.push_back(a.id);
      last = a;
    });
  }
  // The object's body written and read back into a fresh object outside any level.
  std::shared_ptr<DynamicObj> round_trip(const DynamicObj& obj, std::string* bytes = nullptr) {
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      obj.write(out);
    }
    if (bytes) bytes->assign(buffer.data(), buffer.size());
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    auto back = std::make_shared<DynamicObj>();
    back->read(in);
    // A fatal ASSERT needs a function that returns void, so a failed read is only recorded here
    // and the object is still returned.
    EXPECT_TRUE(in.ok());
    return back;
  }

  std::string key;
  std::string mini_game_type;
  std::string mini_game_id;
  std::vector<int> seen;
  GameAction last;
};

// These states have no movement, so each click changes the index at once, without an update. With
// two states the cyclic chest goes 0, 1, 0, 1, while the other stops at 1 and becomes disabled.
// Both end in state 1, which is why x is 20 in either case.
TEST_F(DynamicObjTest, ClicksWalkTheStatesCyclicOrToAFinalOne) {
  struct Case {
    bool cyclic;
    std::vector<uint32_t> states_after_clicks;
    bool enabled_at_end;
  };
  for (const Case& c : {Case{true, {1, 0, 1}, true}, Case{false, {1, 1, 1}, false}}) {
    SCOPED_TRACE(c.cyclic);
    auto chest = make_chest(c.cyclic, {state_at(10), state_at(20)});
    EXPECT_EQ(chest->drawing_params().pos.x, 10);
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.states_after_clicks.size(); ++i) {
      chest->on_click();
      got.push_back(chest->dyn_state_index());
    }
    EXPECT_EQ(got, c.states_after_clicks);
    EXPECT_EQ(chest->enabled(), c.enabled_at_end);
    EXPECT_EQ(chest->drawing_params().pos.x, 20);
    // The next case builds another chest with the same id, so this one has to leave the level
    // first.
    game.remove_obj(chest.get());
  }
}

TEST_F(DynamicObjTest, EditModeCyclesANonCyclicObject) {
  auto chest = make_chest(false, {state_at(10), state_at(20)});
  game.set_edit_mode(1);
  game.add_obj(chest);
  // Two clicks lead from 0 to 1 and back to 0. Outside edit mode the second click would leave this
  // chest at 1.
  chest->on_click();
  chest->on_click();
  EXPECT_EQ(chest->dyn_state_index(), 0u);
}

TEST_F(DynamicObjTest, ADrawerWithAnObjectInsideStaysShutUntilItIsTaken) {
  add_static_data("ring");
  auto chest = make_chest(true, {state_at(10), state_at(20)}, true);
  auto ring = place("ring", "ring", {5, 5, 10, 10}, 2);
  // The list holds one placement of the ring for each state of its parent, here two.
  ring->set_parent(chest, {ring->drawing_params(), ring->drawing_params()});
  EXPECT_FALSE(chest->on_click());
  EXPECT_EQ(chest->dyn_state_index(), 0u);
  game.remove_obj(ring.get());
  // The test's own pointer goes as well, so that it does not keep the ring alive after its removal
  // from the level.
  ring.reset();
  EXPECT_TRUE(chest->on_click());
  EXPECT_EQ(chest->dyn_state_index(), 1u);
}

// Unlocking has two stages. The click uses up a key and sends the unlock action, then the object
// waits, disabled, until the receiver of that action reports that its effect is over. Only after
// that does the state move on.
TEST_F(DynamicObjTest, AKeyUnlocksAndTheStateChangesAfterTheEffect) {
  key = "key";
  watch(game_action_dyn_obj_unlock);
  watch(game_action_dyn_obj_state_changed);
  auto chest = make_chest(true, {state_at(10), state_at(20)});
  EXPECT_FALSE(chest->on_click());
  EXPECT_TRUE(chest->locked());
  // Two keys are given so that the count of 1 left after the click shows that exactly one was
  // spent.
  game.add_item("key");
  game.add_item("key");
  EXPECT_TRUE(chest->on_click());
  EXPECT_FALSE(chest->locked());
  EXPECT_EQ(game.items().items.front().second, 1);
  ASSERT_EQ(seen, std::vector<int>{game_action_dyn_obj_unlock});
  EXPECT_TRUE(chest->unlock_pending());
  EXPECT_FALSE(chest->enabled());
  const auto unlock = last.data<GameActionDynObjUnlock>();
  // Time alone does not finish the unlock: without the effect's report the index stays at 0.
  game.update(0.01f);
  EXPECT_EQ(chest->dyn_state_index(), 0u);
  // The test plays the part of the effect here. The update that follows completes the change and
  // sends the state change action.
  unlock->on_effect_done();
  game.update(0.01f);
  EXPECT_EQ(chest->dyn_state_index(), 1u);
  EXPECT_EQ(seen.back(), game_action_dyn_obj_state_changed);
}

TEST_F(DynamicObjTest, AMiniGameLockAnnouncesOnceRunsPerClickAndOpensWhenWon) {
  mini_game_type = "pick_lock";
  mini_game_id = "lock1";
  watch(game_action_prepare_mini_game);
  watch(game_action_run_mini_game);
  auto chest = make_chest(true, {state_at(10), state_at(20)});
  // The first update announces the mini game, and the second must not repeat it.
  game.update(0.01f);
  game.update(0.01f);
  EXPECT_EQ(seen, std::vector<int>{game_action_prepare_mini_game});
  EXPECT_TRUE(chest->on_click());
  EXPECT_TRUE(chest->on_click());
  // One announcement plus one run action for each of the two clicks makes three.
  EXPECT_EQ(seen.size(), 3u);
  const auto run = last.data<GameActionRunMiniGame>();
  ASSERT_TRUE(run && run->on_complete);
  EXPECT_EQ(run->mini_game_type, "pick_lock");
  // A loss keeps the lock and allows one more announcement, which goes out with the next update.
  run->on_complete(false);
  EXPECT_TRUE(chest->locked());
  game.update(0.01f);
  EXPECT_EQ(seen.back(), game_action_prepare_mini_game);  // announced again after the loss
  // The callback still works from the payload kept in run, although last now holds the newer
  // announcement. A win opens the lock straight away, with no update needed.
  run->on_complete(true);
  EXPECT_FALSE(chest->locked());
}

// Movement keys pair a time with a value, and values between two keys are interpolated linearly.
// The position keys are offsets from the state's own place, which is 0 here.
TEST_F(DynamicObjTest, ATransitionMovesTurnsAndFadesTheFirstQuadThenRests) {
  DynObjState first = state_at(0);
  first.movement.positions = {{0, {0, 0}}, {1, {100, 50}}};
  first.movement.angles = {{0, 0}, {1, 2}};
  first.movement.alphas = {{0, 1}, {1, 0}};
  auto chest = make_chest(true, {first, state_at(300)});
  chest->on_click();
  EXPECT_EQ(chest->phase(), 2);
  EXPECT_FALSE(chest->enabled());
  // Halfway through the one second transition, x is half of 100, y half of 50, the angle half of
  // 2, and alpha has dropped from 1 to 0.5.
  game.update(0.5f);
  EXPECT_FLOAT_EQ(chest->drawing_params().pos.x, 50);
  EXPECT_FLOAT_EQ(chest->drawing_params().pos.y, 25);
  EXPECT_FLOAT_EQ(chest->drawing_params().image.angle, 1);
  EXPECT_FLOAT_EQ(chest->drawing_params().image.alpha, 0.5f);
  // The fade applies to the image only, so the shadow keeps its full alpha.
  EXPECT_FLOAT_EQ(chest->drawing_params().shadow.alpha, 1);
  EXPECT_EQ(chest->dyn_state_index(), 0u);
  // The time reaches 1.1, beyond the last key at 1. The index moves on in the following update,
  // which is why two calls are needed.
  game.update(0.6f);  // past the end: still the last key this frame
  game.update(0.01f);
  EXPECT_EQ(chest->dyn_state_index(), 1u);
  EXPECT_EQ(chest->phase(), 0);
  EXPECT_TRUE(chest->enabled());
  // The resting place is taken from the second state, not from the movement's end at 100.
  EXPECT_EQ(chest->drawing_params().pos.x, 300);
}

// The cursor depends on the state that would come next, not on the current one. In the second case
// one change leads to state 1, whose successor wraps round to state 0, and that state opens a
// window.
TEST_F(DynamicObjTest, CursorShowsMagnifyWhenTheWrappingNextStateOpensAWindow) {
  struct Case {
    std::vector<bool> windows;
    uint32_t clicks;
    int cursor;
  };
  for (const Case& c : {Case{{false, false}, 0, open}, Case{{true, false}, 1, magnify},
                        Case{{false, true}, 0, magnify}}) {
    std::vector<DynObjState> states;
    for (bool w : c.windows) states.push_back(state_at(0, w));
    auto chest = make_chest(true, states);
    // change_state is called directly because a click does not move an object out of a state with
    // a window.
    for (uint32_t i = 0; i < c.clicks; ++i) chest->change_state();
    // The point lies inside the chest's 100 by 100 shape, so the cursor is over the object.
    game.set_cursor_pos({50, 50});
    game.update(0.01f);
    game.update(0.01f);
    EXPECT_EQ(game.cursor_type(), c.cursor);
    game.remove_obj(chest.get());
  }
}

TEST_F(DynamicObjTest, ASeparateWindowOpensWithItsStateAndClosesWhenLeft) {
  auto chest = make_chest(true, {state_at(0), state_at(0, true)});
  chest->on_click();
  EXPECT_EQ(game.dyn_obj_in_separate_window().lock(), chest);
  EXPECT_FALSE(chest->on_click());  // a window state is not changed by a click on the object
  chest->change_state();
  // The level refers to the shown object weakly, and an expired reference means that no window is
  // open. The chest itself is still alive here.
  EXPECT_TRUE(game.dyn_obj_in_separate_window().expired());
  EXPECT_EQ(chest->dyn_state_index(), 0u);
}

// Only one window at a time: opening another moves the shown object on; when its next state opens
// a window again, the level says so and the new object wins all the same.
TEST_F(DynamicObjTest, ASecondWindowMovesTheShownObjectOnToItsNextState) {
  struct Case {
    bool next_opens_a_window;
    bool reported;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    auto chest = make_chest(true, {state_at(0), state_at(0, true), state_at(0, c.next_opens_a_window)});
    auto box = std::make_shared<DynamicObj>("box", 0);
    // The box borrows the chest's data record, which also makes it cyclic.
    box->set_obj_data_name(StrDup("chest"));
    box->set_states({state_at(200), state_at(200, true)});
    game.add_obj(box);
    chest->change_state();
    ASSERT_EQ(game.dyn_obj_in_separate_window().lock(), chest);
    // Capturing starts only now, so messages from building the objects and from the first window
    // are not counted.
    test::LogCapture log;
    // Opening the box's window pushes the chest from state 1 to state 2. If state 2 has a window
    // too, the slot is not free when the box claims it, and that is what gets logged.
    box->change_state();
    EXPECT_EQ(chest->dyn_state_index(), 2u) << c.next_opens_a_window;
    EXPECT_EQ(game.dyn_obj_in_separate_window().lock(), box) << c.next_opens_a_window;
    EXPECT_EQ(log.has("EXPECT: m_dyn_obj_in_separate_window.expired()"), c.reported) << c.next_opens_a_window;
    game.remove_obj(box.get());
    game.remove_obj(chest.get());
    // The local pointer still keeps the box alive, so the weak reference may not have expired by
    // itself. Clearing it by hand lets the next case start with no object shown.
    game.reset_dyn_obj_in_separate_window(game.dyn_obj_in_separate_window().lock().get());
  }
}

// Children are found by their parent's id, dynamic objects by their place in the list.
TEST_F(DynamicObjTest, ChildrenByTheParentsIdAndDynamicObjectsByIndex) {
  add_static_data("ring");
  // This ring has no parent and is placed before the chest. It must not turn up among the
  // children, nor shift the chest from index 0 of the dynamic objects.
  auto loose = place("ring", "loose", {300, 300, 310, 310}, 1);
  auto chest = make_chest(true, {state_at(0), state_at(40)});
  auto box = std::make_shared<DynamicObj>("box", 0);
  box->set_obj_data_name(StrDup("chest"));
  box->set_states({state_at(200)});
  game.add_obj(box);
  auto in_chest = place("ring", "in_chest", {10, 10, 20, 20}, 2);
  auto in_box = place("ring", "in_box", {210, 10, 220, 20}, 2);
  // Placing this ring after the one in the box shows that the search picks by parent and keeps the
  // order of placement.
  auto in_chest_too = place("ring", "in_chest_too", {30, 10, 40, 20}, 2);
  in_chest->set_parent(chest, {in_chest->drawing_params(), in_chest->drawing_params()});
  in_box->set_parent(box, {in_box->drawing_params()});
  in_chest_too->set_parent(chest, {in_chest_too->drawing_params(), in_chest_too->drawing_params()});

  EXPECT_EQ(game.objs_by_name("chest"), (std::vector<std::shared_ptr<MaterialObj>>{in_chest, in_chest_too}));
  EXPECT_EQ(game.objs_by_name("box"), (std::vector<std::shared_ptr<MaterialObj>>{in_box}));
  EXPECT_TRUE(game.objs_by_name("nothing").empty());
  EXPECT_EQ(game.dyn_obj_by_index(0).lock(), chest);
  EXPECT_EQ(game.dyn_obj_by_index(1).lock(), box);
  EXPECT_TRUE(game.dyn_obj_by_index(2).expired());
  // A parent that is gone has no children.
  game.remove_obj(box.get());
  // in_box still exists, but with its parent destroyed there is no id left to match it by.
  box.reset();
  EXPECT_TRUE(game.objs_by_name("box").empty());
  EXPECT_NE(loose, nullptr);
}

// A child restored from a level in progress sits in the restored parent, not in one found again
// by its id (two parents may share one).
TEST_F(DynamicObjTest, AChildComesBackInsideItsRestoredParent) {
  add_static_data("ring");
  auto chest = make_chest(true, {state_at(0), state_at(40)});
  // Both parents carry the id "chest", and the ring goes into the second one. A lookup by id could
  // pick the first and would then fail the parent check below.
  auto twin = std::make_shared<DynamicObj>("chest", 0);
  twin->set_obj_data_name(StrDup("chest"));
  twin->set_states({state_at(200), state_at(240)});
  game.add_obj(twin);
  auto ring = place("ring", "ring", {210, 10, 220, 20}, 2);
  ring->set_parent(twin, {ring->drawing_params(), ring->drawing_params()});
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    game.save(out);
  }
  const std::string bytes(buffer.data(), buffer.size());
  buffer.pubseekpos(0, std::ios_base::in);
  Game restored;
  {
    io::IStream in(&buffer);
    restored.load(in, false);
    ASSERT_TRUE(in.ok());
  }
  // Loading keeps the saved order: chest, twin, ring. The indices below rely on it.
  ASSERT_EQ(restored.objs().size(), 3u);
  auto twin_back = std::dynamic_pointer_cast<DynamicObj>(restored.objs()[1]);
  auto ring_back = std::dynamic_pointer_cast<MaterialObj>(restored.objs()[2]);
  ASSERT_TRUE(twin_back && ring_back);
  EXPECT_EQ(ring_back->parent().lock(), twin_back);
  // Saved again, the record is the same.
  io::MemBuf again;
  {
    io::OStream out(&again);
    restored.save(out);
  }
  EXPECT_EQ(std::string(again.data(), again.size()), bytes);
}

// Equal bytes alone would not reveal a field that both writes leave out, so some fields are also
// compared one by one.
TEST_F(DynamicObjTest, BodyRoundTripsByteForByte) {
  mini_game_type = "radio";
  mini_game_id = "r1";
  DynObjState first = state_at(0);
  first.movement.positions = {{0, {0, 0}}, {1, {10, 0}}};
  auto chest = make_chest(true, {first, state_at(40, true)});
  std::string bytes;
  auto back = round_trip(*chest, &bytes);
  std::string again;
  round_trip(*back, &again);
  EXPECT_EQ(bytes, again);
  EXPECT_EQ(back->id(), "chest");
  EXPECT_EQ(back->states(), chest->states());
  EXPECT_EQ(back->mini_game_id(), "r1");
  EXPECT_TRUE(back->locked());
}

TEST_F(DynamicObjTest, AMidTransitionBodyRoundTripsAndAnOlderPlayerFormIsRefused) {
  DynObjState first = state_at(0);
  first.movement.positions = {{0, {0, 0}}, {1, {10, 0}}, {2, {10, 10}}};
  auto chest = make_chest(true, {first, state_at(40)});
  chest->on_click();
  // At 0.7 the movement is inside its first segment, between the keys at 0 and 1, so time and
  // position both hold values that a freshly started transition would not have.
  game.update(0.7f);
  std::string bytes;
  auto back = round_trip(*chest, &bytes);
  EXPECT_EQ(back->transition().time(), chest->transition().time());
  EXPECT_EQ(back->transition().position(), chest->transition().position());
  EXPECT_EQ(back->transition().position_keys(), first.movement);

  // The version byte follows the material object's body; version 0 held the player as plain
  // straight-line lists.
  io::MemBuf prefix;
  {
    io::OStream out(&prefix);
    // The qualified call writes just the base class part, whose size is the offset of the version
    // byte that follows it in the full body.
    chest->MaterialObj::write(out);
  }
  ASSERT_EQ(bytes[prefix.size()], 1);
  bytes[prefix.size()] = 0;
  io::MemBuf damaged;
  damaged.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  damaged.pubseekpos(0, std::ios_base::in);
  io::IStream in(&damaged);
  // With exceptions turned off, a failed read shows in ok() instead of being thrown.
  in.set_exceptions(0);
  DynamicObj refused;
  refused.read(in);
  EXPECT_FALSE(in.ok());
}

TEST_F(DynamicObjTest, AnUnlockInterruptedByASaveFinishesAtTheFirstUpdate) {
  key = "key";
  auto chest = make_chest(true, {state_at(0), state_at(40)});
  game.add_item("key");
  chest->on_click();
  ASSERT_TRUE(chest->unlock_pending());
  // Writing happens while the unlock effect is still awaited, and nobody would report its end to
  // the restored object. It therefore comes back enabled with a start pending in place of the
  // unlock, and its first update in a level makes the change.
  auto back = round_trip(*chest);
  EXPECT_TRUE(back->enabled());
  EXPECT_TRUE(back->start_pending());
  EXPECT_FALSE(back->unlock_pending());
  game.remove_obj(chest.get());
  game.add_obj(back);
  game.update(0.01f);
  EXPECT_EQ(back->dyn_state_index(), 1u);
}

TEST_F(DynamicObjTest, AStateIndexBeyondTheStatesFailsTheRead) {
  auto chest = make_chest(true, {state_at(0), state_at(1)});
  chest->set_dyn_state_index(1);
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    chest->write(out);
  }
  // The state index sits right after the change block's version byte and phase, at a place the
  // test finds by writing a known index.
  std::string bytes(buffer.data(), buffer.size());
  // The length is given explicitly because the literal contains zero bytes, which would otherwise
  // end the string after its first character.
  const std::string needle = std::string("\x01\x00\x00\x00\x01", 5);  // index 1, enable 1
  // Searching from the end finds the change block even if the same five bytes also occur earlier
  // in the body.
  const size_t at = bytes.rfind(needle);
  ASSERT_NE(at, std::string::npos);
  // Overwriting the lowest byte turns index 1 into 7, while the chest has only two states.
  bytes[at] = 7;
  io::MemBuf damaged;
  damaged.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  damaged.pubseekpos(0, std::ios_base::in);
  io::IStream in(&damaged);
  in.set_exceptions(0);
  DynamicObj back;
  back.read(in);
  EXPECT_FALSE(in.ok());
}

// Finished tasks alone do not complete the mission while a necessary action remains. The order is:
// an update enables the action's object, a click changes its state and clears the action, and the
// next mission update completes.
TEST_F(DynamicObjTest, TheNecessaryActionHoldsTheLevelUntilItsObjectChanges) {
  watch(game_action_dyn_obj_enabled);
  watch(game_action_mission_complete);
  auto chest = make_chest(false, {state_at(10), state_at(20)});
  chest->set_enable(false);  // as the level start leaves the action's object
  EXPECT_TRUE(seen.empty());
  auto mission = std::make_shared<Mission>();
  mission->set_game(&game);
  auto list = std::make_shared<TaskListTitles>();
  list->set_necessary_action("menu/open_chest", "chest");
  game.set_task_list(list);
  EXPECT_FALSE(chest->on_click());  // disabled: nothing changes
  EXPECT_EQ(chest->dyn_state_index(), 0u);
  game.update(0.01f);  // the list is done: the object is enabled
  EXPECT_TRUE(chest->enabled());
  EXPECT_EQ(seen, std::vector<int>{game_action_dyn_obj_enabled});
  mission->update();
  EXPECT_EQ(mission->status(), Mission::in_progress);
  EXPECT_TRUE(chest->on_click());
  EXPECT_FALSE(list->has_necessary_action());
  mission->update();
  EXPECT_EQ(mission->status(), Mission::completed);
  EXPECT_EQ(seen.size(), 2u);  // enabled once, completed once
}

TEST_F(DynamicObjTest, TheNecessaryActionsObjectStaysDisabledWhileItChanges) {
  DynObjState first = state_at(0);
  first.movement.positions = {{0, {0, 0}}, {1, {10, 0}}};
  auto chest = make_chest(true, {first, state_at(40)});
  auto list = std::make_shared<TaskListTitles>();
  list->set_necessary_action("menu/open_chest", "chest");
  // With this list the level enables the chest during updates, as the previous test shows. A
  // running transition has to win over that.
  game.set_task_list(list);
  ASSERT_TRUE(chest->on_click());
  game.update(0.1f);
  EXPECT_EQ(chest->phase(), 2);
  EXPECT_FALSE(chest->enabled());
  EXPECT_FALSE(chest->on_click());  // a click in the middle of the change does not restart it
  // A restarted transition would show time 0 here.
  EXPECT_FLOAT_EQ(chest->transition().time(), 0.1f);
}

}  // namespace
}  // namespace varok::game::logic
