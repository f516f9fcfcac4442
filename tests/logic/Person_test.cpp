/*
 * Checks the persons who visit a level, from their description to their departure. The first tests
 * read a person's parameters from a level document or from saved bytes and check the limits on its
 * numbers. The later ones run visits in a small level: a person opens a dialog, swaps its own task
 * list in when the dialog closes, watches that task, and puts the level's list back at the end.
 * Dialogs are not shown; the level records the dialog actions and keeps the callback, which a test
 * runs to close the dialog. The persons manager decides when each person comes, by how much of the
 * level's task is done.
 */
#include "logic/Person.h"

#include <gtest/gtest.h>

#include <fstream>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/BonusTaskManager.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/PlayParams.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListGroups.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"
#include "support/TempFolder.h"

namespace varok::game::logic::test {
namespace {

// The expected values fit original * (k + 1) / (persons + 1), rounded down. For 10 objects and 3
// persons that is 10 / 4 = 2, 20 / 4 = 5 and 30 / 4 = 7. An index equal to the number of persons
// gives the whole task, as 9 * 3 / 3 = 9 shows.
TEST(PersonThresholdTest, ShareOfTheTaskByPerson) {
  struct Case {
    uint32_t original;
    size_t persons;
    uint32_t k;
    uint32_t threshold;
  };
  const Case cases[] = {{4, 1, 0, 2}, {10, 3, 0, 2}, {10, 3, 1, 5}, {10, 3, 2, 7}, {0, 2, 1, 0}, {9, 2, 2, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(person_threshold(c.original, c.persons, c.k), c.threshold)
        << c.original << " objects, " << c.persons << " persons, person " << c.k;
  }
}

// A level document with persons, read as the level marking reads it.
class PersonDocument {
 public:
  explicit PersonDocument(const std::string& persons) {
    // Kept without the extension, as load_level takes it. The readers and the file name expected
    // in errors add ".xml" themselves.
    path = folder / "lev";
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written out and closed before the readers open it.
    std::ofstream(path + ".xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<level prize=\"5\">"
                                 << "<results-default result_default=\"1\" result_default_delta=\"2\"/>"
                                 << "<persons>" << persons << "</persons></level>\n";
    // The same file is loaded twice because a person needs both views: attributes looked up by
    // key, and the nodes themselves.
    reader.load(path + ".xml");
    nodes.load(path + ".xml");
  }
  bool read(PersonParams& p, int i) { return p.read(reader, nodes.nodes(), "persons/person_" + std::to_string(i)); }

  testing_support::TempFolder folder;
  std::string path;
  gleam::XmlAttributesReader reader;
  gleam::xml::XmlNodeReader nodes;
};

TEST(PersonParamsTest, TheLevelReadsPersonsUntilOneHasNoTask) {
  use_default_settings();
  PersonDocument doc(
      "<person_0 dialog_before_task_id=\"d0\" dialog_after_task_success_id=\"s0\" dialog_after_task_fail_id=\"f0\">"
      "  <task_list type=\"titles\" output_group=\"2\" title_key=\"person/tk\" obj0=\"obj/a\" obj1=\"obj/b\"/>"
      "</person_0>"
      "<person_1 image_path=\"img/p\" lang_xml_path=\"persons/p1\" tooltip_position=\"10;20\">"
      "  <move_params accel_abs=\"2\" speed_max_abs=\"3\" back_accel_abs=\"4\"/><bonus_task size=\"3\"/>"
      "</person_1>"
      "<person_2 image_path=\"img/q\" lang_xml_path=\"persons/q\" tooltip_position=\"1;2\"/>"
      "<person_3 dialog_before_task_id=\"d3\"><bonus_task size=\"1\"/></person_3>");
  Game game;
  LevelMarking marking;
  marking.load_level(game, doc.path, false);
  // person_2 has neither a task list nor a bonus task, so reading stops there. person_3 would be a
  // valid person but comes after the gap and is not reached.
  ASSERT_EQ(marking.persons().size(), 2u);

  const PersonParams& dialog = marking.persons()[0];
  EXPECT_EQ(dialog.dialog_before_task_id, "d0");
  EXPECT_EQ(dialog.dialog_after_task_success_id, "s0");
  EXPECT_EQ(dialog.dialog_after_task_fail_id, "f0");
  EXPECT_EQ(dialog.bonus_task_size, 0);
  EXPECT_EQ(dialog.title_key, "person/tk");
  auto list = std::dynamic_pointer_cast<TaskListTitles>(dialog.task_list);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);
  EXPECT_EQ(list->output_group_size(), 2u);
  EXPECT_EQ(static_cast<const TaskElementObjByTitle&>(*list->elements()[1]).title_key, "obj/b");

  const PersonParams& image = marking.persons()[1];
  EXPECT_EQ(image.image_path, "img/p");
  EXPECT_EQ(image.lang_xml_path, "persons/p1");
  EXPECT_EQ(image.tooltip_position, (Vector2I{10, 20}));
  EXPECT_EQ(image.move_params, (lib::Mover1DParams{2, 3, 4}));
  EXPECT_EQ(image.bonus_task_size, 3);
  // This person has only a bonus task, so its list stays null. Code that uses the list has to
  // allow for that.
  EXPECT_FALSE(image.task_list);
  EXPECT_TRUE(image.dialog_before_task_id.empty());
}

// A person's place, its bonus task and its list's output group have two ends: at each the document
// reads; past it the person is refused naming the key and the level's file.
TEST(PersonParamsTest, NumbersOutsideTheirEndsAreRefusedByKey) {
  use_default_settings();
  const std::string image = "<person_0 image_path=\"img/p\" lang_xml_path=\"persons/p\" ";
  const std::string moves = "><move_params accel_abs=\"2\" speed_max_abs=\"3\" back_accel_abs=\"4\"/>";
  // Each row puts one number at or past an end. The first row holds values that are still
  // accepted: a place of 4096 and -4096 and a bonus task of 1000. 99999999999 does not fit 32 bits
  // and has to be refused under its key too, not wrapped into range.
  const struct {
    std::string person;
    const char* key;  // empty: read
  } cases[] = {
      {image + "tooltip_position=\"4096;-4096\"" + moves + "<bonus_task size=\"1000\"/></person_0>", ""},
      {image + "tooltip_position=\"4097;0\"" + moves + "<bonus_task size=\"1\"/></person_0>",
       "persons/person_0/@tooltip_position"},
      {image + "tooltip_position=\"0;99999999999\"" + moves + "<bonus_task size=\"1\"/></person_0>",
       "persons/person_0/@tooltip_position"},
      {image + "tooltip_position=\"1;2\"" + moves + "<bonus_task size=\"1001\"/></person_0>",
       "persons/person_0/bonus_task/@size"},
      {image + "tooltip_position=\"1;2\"" + moves + "<bonus_task size=\"-1\"/></person_0>",
       "persons/person_0/bonus_task/@size"},
      {image + "tooltip_position=\"1;2\"><move_params accel_abs=\"0.001\" speed_max_abs=\"3\" "
               "back_accel_abs=\"4\"/><bonus_task size=\"1\"/></person_0>",
       "persons/person_0/move_params/@accel_abs"},
      {image + "tooltip_position=\"1;2\"><move_params accel_abs=\"2\" speed_max_abs=\"1e30\" "
               "back_accel_abs=\"4\"/><bonus_task size=\"1\"/></person_0>",
       "persons/person_0/move_params/@speed_max_abs"},
      {"<person_0 dialog_before_task_id=\"d\"><task_list type=\"titles\" output_group=\"1001\" obj0=\"obj/a\"/>"
       "</person_0>",
       "persons/person_0/task_list/@output_group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.person);
    PersonDocument doc(c.person);
    PersonParams p;
    try {
      EXPECT_TRUE(doc.read(p, 0));
      // Reached only when the read did not throw, so a row that names a key fails here if its
      // number was accepted.
      EXPECT_EQ(std::string(c.key), "");
    } catch (const ValueError& e) {
      // For a row that should read, the expected key is empty, so an unwanted refusal fails here
      // and shows which key caused it.
      EXPECT_EQ(e.key(), c.key);
      EXPECT_EQ(e.file(), doc.path + ".xml");
    }
  }
}

// A person's saved place and bonus task have the same ends: a damaged one fails the read.
TEST(PersonParamsTest, ADamagedBodyFailsItsRead) {
  PersonParams params;
  params.tooltip_position = {1234, -2345};
  params.bonus_task_size = 77;
  const Bytes body = written([&](io::OStream& out) { params.write(out); });
  // 1234 is 0x04D2, stored low byte first as d2 04 00 00, and 77 is 0x4D. The length 4 is given
  // because the texts hold zero bytes. The second coordinate of the place follows the first, hence
  // the + 4 in the table.
  const size_t tooltip_at = body.find(std::string("\xd2\x04\0\0", 4));
  const size_t bonus_at = body.find(std::string("\x4d\0\0\0", 4));
  ASSERT_NE(tooltip_at, std::string::npos);
  ASSERT_NE(bonus_at, std::string::npos);
  const struct {
    const char* what;
    size_t at;
    uint32_t word;
    bool ok;
  } cases[] = {
      {"as saved", bonus_at, 77u, true},
      {"tooltip at the scene's end", tooltip_at + 4, static_cast<uint32_t>(-4096), true},
      {"tooltip past it", tooltip_at, 4097u, false},
      {"tooltip at int's end", tooltip_at + 4, 0x80000000u, false},
      {"bonus task of a whole level", bonus_at, 1000u, true},
      {"bonus task below none", bonus_at, 0xFFFFFFFFu, false},
      {"bonus task past a level", bonus_at, 3000000000u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PersonParams back;
    // The result is compared with the flag in both directions, so a limit that is too tight fails
    // just as one that is too loose.
    EXPECT_EQ(read_back(with_word(body, c.at, c.word), [&](io::IStream& in) { back.read(in); }), c.ok);
  }
}

TEST(PersonParamsTest, MissingKeysAndKindsWithoutPersons) {
  use_default_settings();
  PersonDocument doc(
      "<person_0 image_path=\"img/p\"><bonus_task size=\"1\"/></person_0>"
      "<person_1 dialog_before_task_id=\"d\"><task_list type=\"groups\" output_group=\"1\"/></person_1>"
      "<person_2 dialog_before_task_id=\"d\"><task_list type=\"pairs\" output_group=\"1\"/></person_2>"
      "<person_3 dialog_before_task_id=\"d\"><task_list type=\"titles\" obj0=\"obj/a\"/></person_3>"
      "<person_4 dialog_after_task_success_id=\"s\"><bonus_task size=\"2\"/></person_4>");
  LogCapture log;
  PersonParams p;
  // A missing text path or place is logged but does not refuse the person, who still has a bonus
  // task to give.
  EXPECT_TRUE(doc.read(p, 0));
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: persons/person_0/@lang_xml_path"));
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: persons/person_0/@tooltip_position"));
  // Persons have no pairs, differences or images lists.
  PersonParams pairs;
  // A list kind that persons do not have is an error and throws, unlike a missing attribute, which
  // is logged and leaves a default.
  EXPECT_THROW(doc.read(pairs, 2), Exception);
  PersonParams titles;
  EXPECT_TRUE(doc.read(titles, 3));
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: persons/person_3/task_list/@output_group"));
  // With the attribute missing the person is still read, and the group size is left at 0.
  EXPECT_EQ(titles.task_list->output_group_size(), 0u);
  PersonParams neither;
  // A closing dialog and a bonus task are not enough: without a first dialog or an image the
  // person has no way to appear, and the read gives false.
  EXPECT_FALSE(doc.read(neither, 4));
}

// A groups list is read as the keys generator reads its groups: a title seen again adds its count.
TEST(PersonParamsTest, AGroupsTaskListGetsItsGroupsInOrder) {
  use_default_settings();
  PersonDocument doc(
      "<person_0 dialog_before_task_id=\"d\">"
      "  <task_list type=\"groups\" output_group=\"2\" title_key=\"person/groups\">"
      "    <group title_key=\"t/fruit\" num=\"2\" key0=\"fruit\"/>"
      "    <group title_key=\"t/tool\" num=\"1\" key0=\"tool\" key1=\"metal\"/>"
      "    <group title_key=\"t/fruit\" num=\"3\" key0=\"fruit\"/>"
      "    <group num=\"4\" key0=\"skipped\"/>"
      "  </task_list>"
      "</person_0>"
      "<person_1 dialog_before_task_id=\"d\"><task_list type=\"groups\" output_group=\"1\"/></person_1>");
  PersonParams p;
  ASSERT_TRUE(doc.read(p, 0));
  auto groups = std::dynamic_pointer_cast<TasksListGroups>(p.task_list);
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->output_group_size(), 2u);
  EXPECT_EQ(p.title_key, "person/groups");
  // Four group nodes give two groups. "t/fruit" comes twice and its counts add up to 2 + 3 = 5,
  // and the node without a title is left out along with its count of 4.
  ASSERT_EQ(groups->groups().size(), 2u);
  const TaskGroup& fruit = groups->groups().at("t/fruit");
  EXPECT_EQ(fruit.count, 5u);
  EXPECT_TRUE(fruit.keys.has("fruit"));
  const TaskGroup& tool = groups->groups().at("t/tool");
  EXPECT_EQ(tool.count, 1u);
  EXPECT_TRUE(tool.keys.has("tool") && tool.keys.has("metal"));
  // No groups at all still makes a (finished) list, so the person has a task.
  PersonParams empty;
  ASSERT_TRUE(doc.read(empty, 1));
  ASSERT_TRUE(std::dynamic_pointer_cast<TasksListGroups>(empty.task_list));
  EXPECT_EQ(empty.task_list->size(), 0u);
}

// A level of titled objects o0..o(n-1): the level's list asks for the first `level_elements` of
// them, one shown at a time; a mission and a bonus task manager are in it.
class PersonLevel : public testing::Test {
 protected:
  void build(uint32_t n, uint32_t level_elements) {
    // A fixed seed makes random choices, such as the members of a bonus group, the same on every
    // run.
    platform::srand(3);
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < n; ++i) {
      const std::string name = "o" + std::to_string(i);
      fixture.add_static_data(name);
      // The title is the text "obj/" plus the object's name. take_next relies on this to get from
      // a list element back to its object.
      fixture.data->presentations[StrDup(name)]->title_key = StrDup("obj/" + name);
      objs.push_back(fixture.place(name, name, {float(i) * 10, 0, float(i) * 10 + 10, 10}, 1));
      if (i < level_elements) titles.push_back("obj/" + name);
    }
    // Runs with no time passing, so the objects are settled in the level before the task list and
    // the mission are set.
    fixture.game.update(0);
    level_list = std::make_shared<TaskListTitles>();
    level_list->set_elements(make_obj_by_title_elements(titles));
    level_list->set_output_group_size(1);
    fixture.game.set_task_list(level_list);
    mission = std::make_shared<Mission>();
    // The mission is given its game before the game is given the mission.
    mission->set_game(&fixture.game);
    fixture.game.set_mission(mission);
    fixture.game.add_obj(std::make_shared<BonusTaskManager>());
    // Both dialog actions are noted as "id:dialog". In the expected texts below, 64 is the start
    // of a dialog and 65 its preparation. Only a start carries the callback that close_dialog runs
    // later.
    for (int id : {game_action_start_dialog, game_action_prepare_dialog}) {
      fixture.sender.subscribe(id, [this](GameAction& a) {
        auto d = a.data<GameActionData_StartDialog>();
        events.push_back(std::to_string(a.id) + ":" + (d ? d->dialog_id : std::string("?")));
        if (a.id == game_action_start_dialog && d) open_dialog = d->on_done;
      });
    }
  }
  static std::shared_ptr<TaskListTitles> titles_list(std::vector<std::string> titles) {
    auto list = std::make_shared<TaskListTitles>();
    list->set_elements(make_obj_by_title_elements(titles));
    list->set_output_group_size(1);
    return list;
  }
  void close_dialog() {
    ASSERT_TRUE(open_dialog);
    // The callback is moved out and the member cleared before the call, because closing one dialog
    // can open the next. Clearing it afterwards would throw away the callback that the new dialog
    // has just stored.
    auto done = std::move(open_dialog);
    open_dialog = nullptr;
    done();
  }
  // Takes the first shown object of the running list (the bonus group first) through the veto.
  void take_next() {
    TaskList& list = *fixture.game.task_list();
    // Filled first so that there are shown elements to choose from. With an empty bonus group the
    // code reads the first shown element, so the list must have one left to show.
    list.fill_output_group();
    const auto& cur = list.output_group_1_cur();
    const uint32_t e = !cur.empty() ? *cur.begin() : *list.shown_elements().begin();
    const std::string title = static_cast<const TaskElementObjByTitle&>(
                                  *dynamic_cast<TaskListTitles&>(list).elements().at(e)).title_key;
    for (const auto& obj : objs) {
      // objs keeps its share of objects that were already taken, so the lookup in the game is
      // needed to skip those.
      if ("obj/" + obj->obj_data_name().str() == title && fixture.game.obj_shared_ptr(obj.get())) {
        EXPECT_TRUE(fixture.game.before_take_obj(obj.get()));
        break;
      }
    }
    // The effects of a take, such as a finished task or a closing dialog, are looked for after
    // this update.
    fixture.game.update(0.01f);
  }
  bool in_level(const Obj& obj) { return fixture.game.obj_shared_ptr(&obj) != nullptr; }

  LevelFixture fixture;
  std::vector<std::shared_ptr<MaterialObj>> objs;
  std::shared_ptr<TaskListTitles> level_list;
  std::shared_ptr<Mission> mission;
  std::vector<std::string> events;
  std::function<void()> open_dialog;
};

TEST_F(PersonLevel, ADialogPersonGivesItsTaskAndPutsTheLevelsBack) {
  build(4, 3);
  fixture.game.play_params().set_tasks_list_title_key("level/tk");
  PersonParams params;
  params.dialog_before_task_id = "d0";
  params.dialog_after_task_success_id = "s0";
  // The level's list asks for o0 to o2, so o3 belongs to the person alone and one take completes
  // its task.
  params.task_list = titles_list({"obj/o3"});
  params.title_key = "person/tk";
  auto person = std::make_shared<Person>(params);
  fixture.game.add_obj(person);
  // The first dialog starts as soon as the person is added, without an update. The level keeps its
  // own list until that dialog closes.
  EXPECT_EQ(events, std::vector<std::string>{"64:d0"});
  EXPECT_TRUE(person->dialog_before_started());
  EXPECT_FALSE(person->task_given());
  fixture.game.update(0.01f);
  EXPECT_EQ(fixture.game.task_list(), level_list);

  close_dialog();
  EXPECT_TRUE(person->task_given());
  // Closing the dialog swaps in the person's list and title and holds the mission. The level's
  // list is kept in the person so that it can be put back.
  EXPECT_EQ(fixture.game.task_list(), params.task_list);
  EXPECT_EQ(person->task_list_orig(), level_list);
  EXPECT_TRUE(mission->held());
  EXPECT_EQ(fixture.game.play_params().tasks_list_title_key(), "person/tk");
  fixture.game.update(0.01f);
  // An update with the task still open must not start the closing dialog.
  EXPECT_EQ(events.size(), 1u);

  take_next();
  EXPECT_EQ(events, (std::vector<std::string>{"64:d0", "64:s0"}));
  EXPECT_TRUE(person->dialog_after_started());
  // Until the dialog closes the person's list stays and the mission is held.
  EXPECT_EQ(fixture.game.task_list(), params.task_list);
  fixture.game.update(0.01f);
  EXPECT_EQ(events.size(), 2u);

  close_dialog();
  EXPECT_TRUE(person->finished());
  EXPECT_EQ(fixture.game.task_list(), level_list);
  EXPECT_FALSE(mission->held());
  EXPECT_EQ(fixture.game.play_params().tasks_list_title_key(), "level/tk");
  // Finishing gives the list, the title and the mission back at once, but the person itself is
  // removed from the level by the next update.
  fixture.game.update(0.01f);
  EXPECT_FALSE(in_level(*person));
}

// A bonus-only dialog person: which dialog closes its visit.
struct BonusPersonCase {
  const char* success_id;
  const char* fail_id;
  bool break_the_order;
  const char* last_event;  // the closing dialog, or the first dialog when it leaves without one
  bool failed;
};

class BonusPersonTest : public PersonLevel, public testing::WithParamInterface<BonusPersonCase> {};

// The person has no list of its own, so its task is a bonus group of 3 chosen within the level's
// list of 6. Three takes from the group fulfil it, and one take outside it fails it. The dialog
// that fits the outcome then closes the visit, and if its id is empty the person leaves without
// one.
TEST_P(BonusPersonTest, TheBonusOutcomeChoosesTheDialog) {
  const BonusPersonCase& c = GetParam();
  build(6, 6);
  PersonParams params;
  params.dialog_before_task_id = "d";
  params.dialog_after_task_success_id = c.success_id;
  params.dialog_after_task_fail_id = c.fail_id;
  params.bonus_task_size = 3;
  auto person = std::make_shared<Person>(params);
  fixture.game.add_obj(person);
  close_dialog();
  ASSERT_EQ(level_list->output_group_1_cur().size(), 3u);
  if (c.break_the_order) {
    // A take outside the bonus group (confirmed, say) ends the bonus task.
    level_list->fill_output_group();
    // Calls take_obj directly, past the check that take_next goes through, so that a take outside
    // the group really happens.
    fixture.game.take_obj(objs.at(*level_list->shown_elements().begin()).get());
    fixture.game.update(0.01f);
  } else {
    for (int i = 0; i < 3; ++i) take_next();
  }
  // A person without a fitting dialog has left already.
  if (in_level(*person)) {
    EXPECT_EQ(person->task_failed(), c.failed);
    EXPECT_EQ(person->task_succeeded(), !c.failed);
  } else {
    // The test's own share keeps the object alive after it has left the level, so its outcome can
    // still be asked.
    EXPECT_EQ(person->bonus_task_failed(), c.failed);
  }
  fixture.game.update(0.01f);
  EXPECT_EQ(events.back(), c.last_event);
  // If the last event is still the first dialog, no closing dialog was opened and there is no
  // callback to run.
  if (events.back() != "64:d") close_dialog();
  fixture.game.update(0.01f);
  EXPECT_FALSE(in_level(*person));
}

// The first two rows have both dialogs and end in "s" or "f" by the outcome. The last two lack the
// dialog that their outcome needs, so the last event remains "64:d".
INSTANTIATE_TEST_SUITE_P(Table, BonusPersonTest,
                         testing::Values(BonusPersonCase{"s", "f", false, "64:s", false},
                                         BonusPersonCase{"s", "f", true, "64:f", true},
                                         BonusPersonCase{"", "f", false, "64:d", false},
                                         BonusPersonCase{"s", "", true, "64:d", true}));

// With 10 objects and 3 persons the shares are 2, 5 and 7 takes. The first person's dialogs are
// prepared at take 1, one take ahead, and its dialog starts at 2. The second is due at 5 but
// starts at 6, when the first has left; the third follows the second at 7.
TEST_F(PersonLevel, PersonsComeOneAtATimeAtTheirShareOfTheTask) {
  build(10, 10);
  for (const char* id : {"a", "b", "c"}) {
    PersonParams p;
    p.dialog_before_task_id = std::string("d") + id;
    p.dialog_after_task_success_id = std::string("s") + id;
    fixture.game.marking().persons().push_back(p);
  }
  auto manager = std::make_shared<PersonsManager>();
  fixture.game.add_obj(manager);
  // The count is taken when the manager joins the level. The shares are reckoned from this number,
  // so it must not shrink as objects are taken.
  EXPECT_EQ(manager->task_elements_original(), 10u);
  fixture.game.update(0.01f);
  std::vector<std::string> log;
  // Writes the number of takes in front of each new event and empties the list, so an event is
  // logged once, under the take at which it was seen.
  auto note = [&](int taken) {
    for (const std::string& e : events) log.push_back(std::to_string(taken) + " " + e);
    events.clear();
  };
  for (int taken = 1; taken <= 6; ++taken) {
    take_next();
    note(taken);
  }
  // Each person has no task: its success dialog follows the first, and then it leaves.
  auto talk_through = [&](int taken) {
    close_dialog();
    fixture.game.update(0.01f);
    close_dialog();
    fixture.game.update(0.01f);
    fixture.game.update(0.01f);
    note(taken);
  };
  // The second person was due at 5 but waited for the first to leave.
  talk_through(6);
  take_next();
  note(7);
  talk_through(7);
  EXPECT_EQ(log, (std::vector<std::string>{"1 65:da", "1 65:sa", "2 64:da", "6 64:sa", "6 64:db", "7 64:sb",
                                           "7 64:dc"}));
  // One past the last person, so nobody is left to come.
  EXPECT_EQ(manager->next_person(), 3u);
}

TEST_F(PersonLevel, AnImagePersonSlidesInTalksAndComesBackWhenDone) {
  build(3, 2);
  for (bool completion_text : {true, false}) {
    SCOPED_TRACE(completion_text);
    // The services are shared by all persons and stay set until replaced. The callbacks stand in
    // for image files and texts, and no value means that there is no such image.
    person_services().image_size = [](const std::string& path) -> std::optional<Vector2I> {
      if (path == "img/p") return Vector2I{200, 300};
      return std::nullopt;
    };
    std::vector<std::string> asked;
    // Captures locals of this pass by reference, so the callback must not be called after the pass
    // ends. The next pass sets a new one, and the reset after the loop drops the last.
    person_services().text_exists = [&](const std::string& key) {
      asked.push_back(key);
      return completion_text;
    };
    PersonParams params;
    params.image_path = "img/p";
    params.lang_xml_path = "persons/p";
    params.move_params = {4000, 4000, 4000};
    params.task_list = titles_list({"obj/o2"});
    auto person = std::make_shared<Person>(params);
    fixture.game.add_obj(person);
    // The image is 200 x 300. Hidden, it lies its full width to the left at x = -200; shown, it
    // stands at x = 0. In both cases y is 468, which puts its lower edge at 468 + 300 = 768.
    EXPECT_EQ(person->hidden_pos(), (Vector2I{-200, 468}));
    EXPECT_EQ(person->shown_pos(), (Vector2I{0, 468}));
    EXPECT_EQ(person->show_state(), Person::entering);
    EXPECT_EQ(person->image_pos(), (Vector2F{-200, 468}));
    // The limit of 50 updates, half a second of game time, makes a person that gets stuck fail the
    // check below instead of hanging the test.
    for (int i = 0; i < 50 && person->show_state() == Person::entering; ++i) fixture.game.update(0.01f);
    EXPECT_EQ(person->show_state(), Person::shown);
    EXPECT_EQ(person->image_pos(), (Vector2F{0, 468}));

    // An image person's talk is ended by this direct call and not by the callback of a dialog
    // action. The task is given at once, while the image is still sliding out.
    person->on_dialog_finished();
    EXPECT_TRUE(person->task_given());
    EXPECT_EQ(fixture.game.task_list(), params.task_list);
    for (int i = 0; i < 50 && person->show_state() == Person::leaving; ++i) fixture.game.update(0.01f);
    EXPECT_EQ(person->show_state(), Person::gone);
    EXPECT_TRUE(asked.empty());

    take_next();
    // The key is the person's text path plus "/complete_task". It is asked for once, when the task
    // is done, and the answer decides whether the person comes back to speak.
    EXPECT_EQ(asked, std::vector<std::string>{"persons/p/complete_task"});
    if (completion_text) {
      EXPECT_EQ(person->show_state(), Person::entering);
      for (int i = 0; i < 50 && person->show_state() == Person::entering; ++i) fixture.game.update(0.01f);
      person->on_dialog_finished();
      EXPECT_TRUE(person->finished());
      EXPECT_EQ(fixture.game.task_list(), level_list);
      for (int i = 0; i < 50 && in_level(*person); ++i) fixture.game.update(0.01f);
    } else {
      fixture.game.update(0.01f);
      // Without a closing text the person does not slide in again: the level's list is back and
      // the person is gone after one update.
      EXPECT_EQ(fixture.game.task_list(), level_list);
    }
    EXPECT_FALSE(in_level(*person));
    EXPECT_FALSE(mission->held());
  }
  // Puts the default services back so that no later test calls the lambdas above, whose captured
  // locals no longer exist.
  person_services() = PersonServices{};
}

TEST_F(PersonLevel, APersonSavedDuringItsFirstDialogStartsItsTaskWhenRestored) {
  build(3, 2);
  PersonParams params;
  params.dialog_before_task_id = "d0";
  params.task_list = titles_list({"obj/o2"});
  params.title_key = "person/tk";
  auto person = std::make_shared<Person>(params);
  fixture.game.add_obj(person);
  ASSERT_TRUE(person->dialog_before_started());
  const Bytes body = written([&](io::OStream& out) { person->write(out); });
  // The saved person leaves the level and is destroyed, so the checks below see the effects of the
  // restored one alone.
  fixture.game.remove_obj(person.get());
  person.reset();
  events.clear();

  auto restored = std::make_shared<Person>();
  ASSERT_TRUE(read_back(body, [&](io::IStream& in) { restored->read(in); }));
  EXPECT_EQ(restored->params().dialog_before_task_id, "d0");
  EXPECT_EQ(restored->params().title_key, "person/tk");
  // The restore: on_loaded with the level set, then the object joins the list.
  restored->set_game(&fixture.game);
  restored->on_loaded();
  fixture.game.add_obj(restored);
  // The first dialog had been started when the person was saved, so it is not shown again: the
  // task is given straight away and no dialog action is sent.
  EXPECT_TRUE(restored->task_given());
  auto list = std::dynamic_pointer_cast<TaskListTitles>(fixture.game.task_list());
  ASSERT_TRUE(list);
  // The list is a new one built from the saved bytes, with the one element for o2, and the level's
  // own list is remembered for the end of the visit.
  EXPECT_NE(list, level_list);
  EXPECT_EQ(list->size(), 1u);
  EXPECT_EQ(restored->task_list_orig(), level_list);
  EXPECT_TRUE(mission->held());
  EXPECT_TRUE(events.empty());
  // One listener in all: loading and then joining the level must not subscribe the person twice,
  // and the removed person must not have left its own behind.
  EXPECT_EQ(fixture.sender.listeners_count(game_action_bonus_task_failed), 1u);
}

TEST_F(PersonLevel, TheManagerBodyRoundTripsAndAVersionZeroBodyStopsAfterThePerson) {
  build(4, 4);
  PersonsManager manager;
  manager.set_game(&fixture.game);
  // Called by hand because this manager is a local that is never added to the game. It is the call
  // that takes the count of 4.
  manager.on_added();
  const Bytes body = written([&](io::OStream& out) { manager.write(out); });
  PersonsManager back;
  ASSERT_TRUE(read_back(body, [&](io::IStream& in) { back.read(in); }));
  EXPECT_EQ(back.task_elements_original(), 4u);
  EXPECT_TRUE(back.task_elements_original_inited());
  EXPECT_EQ(back.next_person(), 0u);
  EXPECT_FALSE(back.current_person());

  // The last five bytes are the 4-byte start count and a flag that says whether it was set. A body
  // of version 0 ends before them, and the version is the byte at index 1, so cutting and zeroing
  // gives an old body.
  Bytes old = body.substr(0, body.size() - 5);
  old[1] = 0;
  PersonsManager from_old;
  ASSERT_TRUE(read_back(old, [&](io::IStream& in) { from_old.read(in); }));
  // An old body has no count to offer, so the flag stays false to tell this 0 from a counted one.
  EXPECT_FALSE(from_old.task_elements_original_inited());
  EXPECT_EQ(from_old.task_elements_original(), 0u);
}

// The task's objects when the level began set when each person comes: a count past what a level
// holds comes only from damage and fails the read naming it.
TEST_F(PersonLevel, AStartCountPastALevelFailsTheManagersRead) {
  build(4, 4);
  PersonsManager manager;
  manager.set_game(&fixture.game);
  manager.on_added();
  const Bytes body = written([&](io::OStream& out) { manager.write(out); });
  // 1000 is the last count accepted and 1001 the first refused. The two largest words would be
  // negative as signed numbers and are refused as well.
  const struct {
    uint32_t word;
    bool ok;
  } cases[] = {{0, true}, {1000, true}, {1001, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    PersonsManager back;
    std::string reason;
    bool read = false;
    try {
      // The count starts five bytes before the end, and the flag after it is left as it was.
      // Passing failbit makes a failed read throw, which is how the reason's text reaches the
      // catch below.
      read = read_back(with_word(body, body.size() - 5, c.word), [&](io::IStream& in) { back.read(in); },
                       io::Stream::failbit);
    } catch (const std::exception& e) {
      reason = e.what();
    }
    EXPECT_EQ(read, c.ok) << reason;
    // The reason must name the count exactly when the read is refused, so a failure from some
    // other cause does not pass for this one.
    EXPECT_EQ(reason.find("task elements at the start") != std::string::npos, !c.ok) << reason;
    if (read) EXPECT_EQ(back.task_elements_original(), c.word);
  }
}

}  // namespace
}  // namespace varok::game::logic::test
