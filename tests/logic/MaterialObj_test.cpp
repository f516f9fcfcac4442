/*
 * Exercises objects placed in a running test game: clicks, state changes, lights, tooltips,
 * compound parts, animations and saving. Each test first fills the shared level data with object
 * records and presentations, then places objects that look those records up by name, and drives
 * them with on_click and game.update. Results are read from the object, from the inventory and
 * cursor of the game, and from game actions sent over the bus, which a test must subscribe to
 * before it triggers them. The last two tests write an object through a base pointer into memory
 * and read it back.
 */
#include "logic/MaterialObj.h"

#include <gtest/gtest.h>

#include <limits>

#include "logic/DynamicObj.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/ObjKinds.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/TooltipInterface.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::logic {
namespace {

ObjReaction reaction(int event, int action, std::shared_ptr<ObjActionData> data) {
  ObjReaction r;
  r.event = ObjEvent(event, nullptr);
  r.action = ObjAction(action, std::move(data));
  return r;
}

// Both names are optional: obj is stored as the target's name and item as the name of the
// inventory object that the change requires.
std::shared_ptr<ObjActionSetState> set_state(int index, const char* obj = "", const char* item = "") {
  auto data = std::make_shared<ObjActionSetState>();
  data->state_index = index;
  data->obj_name = StrDup(obj);
  data->item_required_obj_name = StrDup(item);
  return data;
}

class MaterialObjTest : public ::testing::Test, protected test::LevelFixture {
 protected:
  // A static object data "name" with one state per presentation; presentations are made too.
  std::shared_ptr<StaticObjData> data_with_states(const std::string& name, std::vector<std::string> presentations) {
    auto obj = std::make_shared<StaticObjData>();
    obj->name = StrDup(name);
    for (const std::string& p : presentations) {
      // A presentation that is already there is kept, so objects can share one, and whatever a
      // test has set on it survives a second call with the same name.
      if (!data->presentations.count(StrDup(p))) {
        auto presentation = std::make_shared<PresentationData>();
        presentation->id = StrDup(p);
        data->presentations[StrDup(p)] = presentation;
      }
      obj->states.push_back(ObjState{StrDup(p), {}});
    }
    // The level data and the caller hold the same record, so a test can add reactions through the
    // returned pointer. A record already stored under this name is replaced.
    data->objs[StrDup(name)] = obj;
    return obj;
  }
  // The box from (10, 10) to (50, 50) matters to the tests: the cursor at (20, 20) falls inside
  // it, and its centre is (30, 30).
  std::shared_ptr<MaterialObj> make(const std::string& name, const std::string& tag = "o") {
    return place(name, tag, {10, 10, 50, 50}, 1);
  }
  // Game actions seen on the bus, by id.
  std::vector<int> seen;
  // Only ids are recorded, in the order they arrive, and only for actions sent after this call.
  void watch(int id) {
    sender.subscribe(id, [this](GameAction& a) { seen.push_back(a.id); });
  }
};

TEST_F(MaterialObjTest, StateBeyondTheDataDrawsNothingAndHasNoReactions) {
  data_with_states("lamp", {"lamp_off"});
  auto obj = make("lamp");
  test::LogCapture log;
  // The record has one state, so index 5 lies past its end. Each getter then has to answer with an
  // empty value, and the log names the broken condition.
  obj->set_state_index(5);
  EXPECT_EQ(obj->presentation_curr_name(), StrDup());
  EXPECT_TRUE(obj->state_reactions().empty());
  EXPECT_TRUE(obj->presentation_curr_stats().compound_parts_stats.empty());
  EXPECT_TRUE(log.has("state_index() < m.states_stats.size() || m.states_stats.empty()"));
}

// A taken object is still drawn on its way out of the level: its presentation stays the one it had.
TEST_F(MaterialObjTest, AnObjectThatLeftItsLevelKeepsItsPresentation) {
  data_with_states("cup_data", {"cup"});
  auto obj = make("cup_data");
  ASSERT_EQ(obj->presentation_curr_name(), StrDup("cup"));
  game.remove_obj(obj.get());
  // Removal clears the object's link to the game, so the name expected below has to be found
  // without it.
  ASSERT_EQ(obj->game(), nullptr);
  EXPECT_EQ(obj->presentation_curr_name(), StrDup("cup"));
}

TEST_F(MaterialObjTest, ClickReactionsRunTheWholeListOfTheOldState) {
  auto record = data_with_states("box", {"box_a", "box_b", "box_c"});
  // State 0: a click moves to 1 and then to 2; both reactions of state 0's list run.
  record->states[0].reactions = {reaction(obj_event_click, obj_action_set_state, set_state(1)),
                               reaction(obj_event_click, obj_action_set_state, set_state(2))};
  // State 1 would move back to 0 on state_is_set: it must not run for the first change's event.
  record->states[1].reactions = {reaction(obj_event_state_is_set, obj_action_set_state, set_state(0))};
  auto obj = make("box");
  EXPECT_FALSE(obj->on_click());  // reactions alone do not handle the click
  // set_state(1) fired state_is_set in state 1, whose reaction set state 0; then state 0's second
  // reaction set 2.
  EXPECT_EQ(obj->state_index(), 2u);
}

TEST_F(MaterialObjTest, SetStateSpendsTheRequiredItem) {
  auto record = data_with_states("door", {"door_shut", "door_open"});
  record->states[0].reactions = {reaction(obj_event_click, obj_action_set_state, set_state(1, "", "key"))};
  auto obj = make("door");
  // Without the key the click leaves the state alone. The same reaction succeeds below, once the
  // item is in the inventory.
  obj->on_click();
  EXPECT_EQ(obj->state_index(), 0u);
  game.add_item("key");
  game.add_item("key");
  obj->on_click();
  EXPECT_EQ(obj->state_index(), 1u);
  EXPECT_TRUE(game.has_item("key"));  // one of two spent
}

TEST_F(MaterialObjTest, OverrideAndStateWhicheverChangedLastWins) {
  auto dyn = std::make_shared<DynamicObj>("chest", 2);
  data_with_states("chest_data", {"chest_closed", "chest_open"});
  // The data name is set before the object joins the game; once added, it shows the presentation
  // of state 0.
  dyn->set_obj_data_name(StrDup("chest_data"));
  game.add_obj(dyn);
  EXPECT_EQ(dyn->presentation_curr_name(), StrDup("chest_closed"));
  // The override is just a name: no presentation called chest_shaking is made in this test, and
  // the getter still returns it.
  dyn->set_presentation(StrDup("chest_shaking"));
  EXPECT_EQ(dyn->presentation_curr_name(), StrDup("chest_shaking"));
  // A state change drops the override, so the presentation of state 1 shows.
  dyn->set_state_index(1);
  EXPECT_EQ(dyn->presentation_curr_name(), StrDup("chest_open"));
  // The override names the presentation of state 0 while the state index stays 1, so the expected
  // name can only come from the override.
  dyn->set_presentation(StrDup("chest_closed"));
  EXPECT_EQ(dyn->presentation_curr_name(), StrDup("chest_closed"));
}

TEST_F(MaterialObjTest, LightSourceSwitchesAsItsKeyAndFlagsAllow) {
  data_with_states("lamp", {"lamp"});
  data_with_states("matches", {"matches"});
  auto light = std::make_shared<presentation_data::LightSource>();
  // The presentation shares this pointer, so the changes made to light further down take effect on
  // the lamp already placed.
  data->presentations[StrDup("lamp")]->light_source = light;
  // The light asks for a key, not for an object name: any item whose presentation carries "fire"
  // can serve, and here that is the matches.
  data->presentations[StrDup("matches")]->keys.add("fire");
  watch(game_action_light_source_change);
  auto lamp = make("lamp");

  light->turn_on_obj_key = "fire";
  EXPECT_FALSE(lamp->on_click());
  EXPECT_FALSE(lamp->light_on());
  game.add_item("matches");
  // The cursor type is worked out during update from what lies under the cursor, so the position
  // is set first and the game is stepped before the type is checked.
  game.set_cursor_pos({20, 20});
  game.update(0.01f);
  game.update(0.01f);
  EXPECT_EQ(game.cursor_type(), match);
  EXPECT_TRUE(lamp->on_click());
  EXPECT_TRUE(lamp->light_on());
  // Lighting the lamp uses up the item that supplied the key.
  EXPECT_FALSE(game.has_item("matches"));
  // One action for two clicks: the refused click before the matches were added sent nothing.
  EXPECT_EQ(seen, std::vector<int>{game_action_light_source_change});
  // On and not switchable off: clicks never switch it off.
  EXPECT_FALSE(lamp->on_click());
  EXPECT_TRUE(lamp->light_on());
  light->turn_off_available = true;
  // The cursor type is refreshed by update, so the new flag needs another step before the cursor
  // can offer to switch the light off.
  game.update(0.01f);
  EXPECT_EQ(game.cursor_type(), turn_off);
  EXPECT_TRUE(lamp->on_click());
  EXPECT_FALSE(lamp->light_on());
  light->turn_on_obj_key.clear();
  EXPECT_TRUE(lamp->on_click());  // without a key the first click lights it
  EXPECT_TRUE(lamp->light_on());
}

// Stands in for a tooltip on screen and counts how often the object asks it to close.
class ShownTooltip : public TooltipInterface {
 public:
  void close() override { ++closed; }
  int closed = 0;
};

TEST_F(MaterialObjTest, TooltipShowsByItsCountAndPause) {
  auto record = data_with_states("sign", {"sign"});
  auto tooltip = std::make_shared<ObjActionTooltip>();
  tooltip->lang_xml_path = "tips/sign";
  tooltip->times_num = 2;
  tooltip->dtime = 5;
  record->states[0].reactions = {reaction(obj_event_click, obj_action_tooltip, tooltip)};
  auto shown = std::make_shared<ShownTooltip>();
  // The payload gives the callback through a weak pointer, so the test keeps a strong one here and
  // can later report the tooltip as closed.
  std::shared_ptr<std::function<void()>> closing;
  int showings = 0;
  // The handler acts as the user interface: it hands its tooltip back through the payload, and
  // that is how the object can close it later.
  sender.subscribe(game_action_create_tooltip, [&](GameAction& a) {
    auto payload = a.data<GameActionCreateTooltip>();
    ++showings;
    EXPECT_EQ(payload->text_key, "tips/sign");
    EXPECT_EQ(payload->position_x, 30);  // the centre of the visible box
    EXPECT_EQ(payload->position_y, 30);
    payload->tooltip_intertface = shown;
    closing = payload->on_closed.lock();
  });
  auto obj = make("sign");
  obj->on_click();
  obj->on_click();  // still on screen
  EXPECT_EQ(showings, 1);
  (*closing)();
  // The pause of 5 seconds runs from the closing, not from the showing: after 4 seconds a click is
  // still refused, and after 4 + 1.5 = 5.5 it is accepted.
  game.update(4.0f);
  obj->on_click();  // closed only 4 seconds ago
  EXPECT_EQ(showings, 1);
  game.update(1.5f);
  obj->on_click();
  EXPECT_EQ(showings, 2);
  (*closing)();
  // Ten seconds is well past the pause, so only the limit of 2 showings can refuse the next click.
  game.update(10);
  obj->on_click();  // never a third time
  EXPECT_EQ(showings, 2);
  obj->on_removed();
  // Only the removal calls close(); the earlier closings went through the callback and did not
  // touch this counter.
  EXPECT_EQ(shown->closed, 1);
}

TEST_F(MaterialObjTest, CompoundPartsInOrder) {
  data_with_states("clock", {"clock_face"});
  auto& out = data->presentations[StrDup("clock_face")];
  // The presentation is made compound before the clock is placed, and the clock then has one entry
  // in its part stats for each of the two parts.
  out->out_type = presentation_data::out_compound;
  out->compound_out_data.parts.resize(2);
  out->compound_out_data.install_parts_in_order = true;
  auto clock = make("clock");
  ASSERT_EQ(clock->presentation_curr_stats().compound_parts_stats.size(), 2u);
  // With parts in order, part 1 has to wait for part 0. Once part 0 is done it cannot be set
  // again, and part 1 opens up.
  EXPECT_FALSE(clock->can_set_compound_part(1));
  EXPECT_TRUE(clock->can_set_compound_part(0));
  clock->set_compound_part_done(0);
  EXPECT_FALSE(clock->can_set_compound_part(0));
  EXPECT_TRUE(clock->can_set_compound_part(1));
  test::LogCapture log;
  // An index past the two parts is reported in the log and otherwise ignored.
  clock->set_compound_part_done(7);
  EXPECT_TRUE(log.has("part_index < stats.compound_parts_stats.size()"));
}

// A part's reaction names its compound object, which may be any material object showing a
// compound presentation: its parts were set, but its element completed only for a CompoundObj.
// A skin may keep the parts for the objects the task asks for.
TEST_F(MaterialObjTest, TheLastPartCompletesTheCompoundElementOfAnyObject) {
  data_with_states("clock", {"clock_face"});
  auto& out = data->presentations[StrDup("clock_face")];
  out->out_type = presentation_data::out_compound;
  out->compound_out_data.parts.resize(2);
  std::vector<std::shared_ptr<MaterialObj>> hands;
  for (int part : {0, 1}) {
    auto setter = std::make_shared<ObjActionDataCompoundSetPart>();
    setter->compound_obj_name = StrDup("clock");
    setter->part_index = part;
    // One name serves as the data, the presentation and the tag of each hand. The reactions refer
    // to the clock by name, so the hands can be placed before it exists.
    const std::string name = "hand" + std::to_string(part);
    data_with_states(name, {name})->states[0].reactions = {reaction(obj_event_click, obj_action_compound_set_part, setter)};
    hands.push_back(make(name, name));
  }
  auto clock = make("clock");
  // Guards the point of the test: if the clock were a CompoundObj, completing the element would
  // prove nothing about other objects.
  ASSERT_FALSE(std::dynamic_pointer_cast<CompoundObj>(clock));
  auto element = std::make_shared<TaskElementCompoundComplete>();
  element->presentation_data_id = StrDup("clock_face");
  auto list = std::make_shared<TaskListTitles>();
  list->set_elements({element});
  game.set_task_list(list);

  struct TaskPartsOnly : gleam::SkinAccess {
    bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
      // Only this one setting is forced to true; other lookups get the caller's own fallback.
      return path == "menu/game" && attribute == "allow_compound_set_part_only_for_task_elements" ? true : fallback;
    }
  } skin;
  // The skin is global and points at a local variable, so it has to be reset before the test
  // returns; otherwise later lookups would use a dead object.
  gleam::set_common_skin_access(&skin);
  hands[0]->on_click();  // the element is not shown: the hand serves no element
  EXPECT_FALSE(clock->presentation_curr_stats().compound_parts_stats[0]);
  // An output group of one element, once filled, puts the compound element on show, so the same
  // hand is now allowed to set its part.
  list->set_output_group_size(1);
  list->fill_output_group();
  hands[0]->on_click();
  gleam::set_common_skin_access(nullptr);
  EXPECT_TRUE(clock->presentation_curr_stats().compound_parts_stats[0]);
  // One part of two is in, so the element still counts as left. Only the second hand completes it.
  EXPECT_EQ(list->elements_left(), 1u);
  hands[1]->on_click();
  EXPECT_EQ(list->elements_left(), 0u);
}

TEST_F(MaterialObjTest, CompoundObjectTakesItsPartsInTurn) {
  // The record is built by hand because data_with_states makes plain StaticObjData, and this test
  // needs the object to come out as a CompoundObj.
  auto compound = std::make_shared<CompoundObjData>();
  compound->name = StrDup("telescope");
  compound->compound_presentation = StrDup("telescope_empty");
  // Each part pairs the item that must be put in with the presentation shown after it, and the
  // list order is the order of assembly.
  compound->parts = {{StrDup("lens_a"), StrDup("telescope_a")}, {StrDup("lens_b"), StrDup("telescope_ab")}};
  compound->states.push_back(ObjState{StrDup("telescope_empty"), {}});
  data->objs[StrDup("telescope")] = compound;
  for (const char* p : {"telescope_empty", "telescope_a", "telescope_ab"}) {
    auto presentation = std::make_shared<PresentationData>();
    presentation->id = StrDup(p);
    data->presentations[StrDup(p)] = presentation;
  }
  watch(game_action_compound_obj_changed);
  auto obj = std::dynamic_pointer_cast<CompoundObj>(make("telescope"));
  ASSERT_TRUE(obj);
  // The second part is in the inventory but the first is not, so the click is refused and the
  // object goes on asking for lens_a.
  game.add_item("lens_b");
  EXPECT_FALSE(obj->on_click());
  EXPECT_EQ(obj->compound_part_name(), StrDup("lens_a"));
  game.set_cursor_pos({20, 20});
  game.update(0.01f);
  game.update(0.01f);
  EXPECT_EQ(game.cursor_type(), usual);
  game.add_item("lens_a");
  game.update(0.01f);
  // The wanted part is now in the inventory, so the cursor offers to attach it; before that it
  // stayed usual, even over the object.
  EXPECT_EQ(game.cursor_type(), attach);
  EXPECT_TRUE(obj->on_click());
  EXPECT_EQ(obj->presentation_curr_name(), StrDup("telescope_a"));
  EXPECT_EQ(seen, std::vector<int>{game_action_compound_obj_changed});
  EXPECT_TRUE(obj->on_click());
  EXPECT_EQ(obj->presentation_curr_name(), StrDup("telescope_ab"));
  EXPECT_FALSE(obj->on_click());  // every part in: a plain object's answer
}

TEST_F(MaterialObjTest, AnimatedStepLeavesItsObjectOnceAndWaitsForIt) {
  add_static_data("smoke");
  auto animated = std::make_shared<AnimatedObjData>();
  animated->name = StrDup("stove");
  animated->states.push_back(ObjState{StrDup("stove"), {}});
  // Three steps of one second each; only the middle one leaves a new object behind.
  for (int i = 0; i < 3; ++i) {
    AnimatedObjAnim step;
    step.presentation = StrDup("stove");
    step.animation_file = "stove" + std::to_string(i) + ".a3d";
    step.animation_time = 1;
    if (i == 1) {
      step.obj_new_name = StrDup("smoke");
      step.obj_new_position_delta = {5, -5};
      // While the smoke is in the game, the stove that left it cannot animate.
      step.obj_new_limitation = limitation_disable_parent;
    }
    animated->anims.steps.push_back(step);
  }
  animated->anims.current = 0;
  data->objs[StrDup("stove")] = animated;
  add_static_data("stove");
  // The animated record is stored last, so the stove is made from it whatever add_static_data
  // keeps under that name.
  data->objs[StrDup("stove")] = animated;
  auto above = place("smoke", "above", {300, 300, 320, 320}, 4);
  auto obj = std::dynamic_pointer_cast<AnimatedObj>(place("stove", "stove", {10, 10, 50, 50}, 2));
  ASSERT_TRUE(obj);
  watch(game_action_animation);
  EXPECT_TRUE(obj->on_click());  // step 0
  game.update(1.0f);
  EXPECT_FALSE(obj->playing());
  EXPECT_TRUE(obj->on_click());  // step 1 leaves the smoke
  game.update(1.0f);
  // The three are the object above, the stove and the new smoke, which is appended at the end of
  // the list.
  ASSERT_EQ(game.objs().size(), 3u);
  auto smoke = std::dynamic_pointer_cast<MaterialObj>(game.objs().back());
  // The smoke takes the level just over the stove, 2 + 1 = 3, and its position is the stove's
  // corner plus the step's delta: (10 + 5, 10 - 5).
  EXPECT_EQ(smoke->position().level, 3);
  EXPECT_EQ(smoke->position().pos, (Vector2F{15, 5}));
  EXPECT_EQ(above->position().level, 5);  // what lay above moved up
  EXPECT_FALSE(obj->can_animate());       // step 2 waits until the smoke is gone
  EXPECT_FALSE(obj->on_click());
  game.erase_obj(smoke.get());
  game.update(0.01f);
  // The test's own pointer would keep the smoke alive after the game has erased it, so it is
  // released before the stove is clicked.
  smoke.reset();
  EXPECT_TRUE(obj->on_click());  // step 2
  game.update(1.0f);
  EXPECT_TRUE(obj->on_click());  // step 0 again
  game.update(1.0f);
  EXPECT_TRUE(obj->on_click());  // step 1 again: no second smoke
  game.update(1.0f);
  EXPECT_EQ(game.objs().size(), 2u);
  // Six clicks were made, and the one refused while the smoke was there sent no action.
  EXPECT_EQ(seen.size(), 5u);  // five animations started
}

TEST_F(MaterialObjTest, BodyRoundTripsThroughTheFactory) {
  data_with_states("vase", {"vase"});
  auto obj = make("vase");
  obj->set_shadow(StrDup("vase_shadow"), {3, 4});
  obj->set_light_on(true);
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    io::write_value(out, std::static_pointer_cast<MaterialObj>(obj));
  }
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  std::shared_ptr<MaterialObj> back;
  io::read_value(in, back);
  ASSERT_TRUE(in.ok());
  // The object was written through a MaterialObj pointer, so getting a StaticObj back shows that
  // the saved data tells the reader which type to create.
  ASSERT_TRUE(std::dynamic_pointer_cast<StaticObj>(back));
  EXPECT_EQ(back->obj_data_name(), StrDup("vase"));
  EXPECT_EQ(back->shadow_id(), StrDup("vase_shadow"));
  EXPECT_EQ(back->drawing_params(), obj->drawing_params());
  EXPECT_EQ(back->creation_data(), obj->creation_data());
  EXPECT_TRUE(back->light_on());
  // The link to the game is not part of the saved body: a loaded object belongs to no game until
  // it is added to one.
  EXPECT_EQ(back->game(), nullptr);
}

// The shadow is drawn at the object's place plus its shift: a shift that is no number or past the
// scene's range fails the saved object as damaged.
TEST_F(MaterialObjTest, ADamagedShadowShiftFailsTheRead) {
  data_with_states("vase", {"vase"});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    // The limit of 4096 is inclusive in both directions: -4096 and 4096 pass, while -4097 fails,
    // as do 3e9 and a value that is not a number.
    Vector2F shift;
    bool ok;
  } cases[] = {{{3, 4}, true}, {{-4096, 4096}, true}, {{nan, 0}, false}, {{0, 3e9f}, false}, {{-4097, 0}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shift.x << ";" << c.shift.y);
    auto obj = make("vase");
    obj->set_shadow(StrDup("vase_shadow"), c.shift);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      io::write_value(out, std::static_pointer_cast<MaterialObj>(obj));
    }
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    std::shared_ptr<MaterialObj> back;
    std::string failure;
    // A damaged object can show itself as an exception or as a failed stream, so both are
    // collected before the outcome is judged.
    try {
      io::read_value(in, back);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    EXPECT_EQ(in.ok() && failure.empty(), c.ok) << failure;
    // A bad shift must fail with a message that names it; a stream that merely stopped being ok
    // would not pass.
    EXPECT_EQ(failure.find("shadow shift") != std::string::npos, !c.ok) << failure;
    if (c.ok && back) EXPECT_EQ(back->shadow_shift(), c.shift);
  }
}

}  // namespace
}  // namespace varok::game::logic
