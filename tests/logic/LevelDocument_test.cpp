// The level document read with its markup: variants, windows, planes, prize, and the dynamic
// objects with their binding to the markup's places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/LogCapture.h"
#include "logic/LogicTestSupport.h"
#include "logic/Report.h"
#include "platform/MessageBox.h"
#include "support/TempFolder.h"

namespace varok::game::logic {
namespace {

// Keeps a level document, its markup and the object data for one test. Message boxes are collected
// in boxes instead of being shown. The handler and the object data loader capture the fixture, so
// they must not be called after it is gone.
class LevelDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::use_default_settings();
    game.objs_data_manager() = ObjsDataManager(data);
    for (const char* name : {"apple", "pear", "coin"}) {
      auto obj = std::make_shared<StaticObjData>();
      obj->name = StrDup(name);
      obj->states.push_back(ObjState{StrDup(name), {}});
      data->objs[StrDup(name)] = obj;
    }
    // The host reads a dynamic object's own data: here it only makes an empty record.
    game.host().load_obj_data_file = [this](const std::string&, const std::string& path) {
      // The document path in the name keeps the records of different dynamic objects apart; the
      // returned name is also the record's key in the data.
      const std::string name = "dyn_" + path;
      auto record = std::make_shared<DynamicObjData>();
      record->name = StrDup(name);
      data->objs[record->name] = record;
      return name;
    };
    // The result carries the path it was asked for, so a test can see which element of the
    // document the call was made with.
    game.host().load_dyn_obj_data_file = [](const std::string&, const std::string&, const std::string& path) {
      return "presentation_of_" + path;
    };
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
      return platform::kIdOk;
    });
  }
  // The handler holds this fixture's address; left in place it would write into a destroyed object
  // when a later test shows a box.
  void TearDown() override { platform::set_message_box_handler({}); }

  // Writes lev2.xml and returns its path without the extension, the form load_level takes. A
  // second call overwrites the same file, which is how a test changes a document between loads.
  // Passing empty root attributes leaves out the prize.
  std::string level(const std::string& body, const std::string& root_attributes = " prize=\"5\"") {
    const std::string path = folder / "lev2";
    std::ofstream(path + ".xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<level" << root_attributes
                                 << "><results-default result_default=\"1\" result_default_delta=\"2\"/>"
                                 << body << "</level>\n";
    return path;
  }
  // With the default arguments the markup holds places but no dynamic objects, so a later load has
  // no saved list to compare the document with. On failure the assertion leaves just this helper,
  // not the calling test.
  void write_markup(const std::string& path, const Places& places, const DynObjInfos& current = {},
                    const DynObjInfos& document = {}) {
    LevelMarking m;
    m.places() = places;
    m.dyn_objs() = current;
    m.dyn_objs_document() = document;
    ASSERT_TRUE(m.save_to(path + ".dat"));
  }
  // The id doubles as the drawing level, so places made with rising ids also have rising levels.
  static Place place(int32_t id, const char* name, float x = 10) {
    Place p(id, Position(0, 0, {x, 20}, id, true));
    p.obj_creation_data().obj_data_name = StrDup(name);
    return p;
  }

  testing_support::TempFolder folder;
  std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
  Game game;
  std::vector<std::string> boxes;
};

// Numbered elements are read until one is incomplete: play_params1 without a play_mode ends the
// list at 1 variant although play_params2 is whole, and window0 without dimensions gives 0 windows
// although window1 has them.
TEST_F(LevelDocumentTest, VariantsWindowsAndPlanes) {
  struct Case {
    const char* body;
    size_t variants;
    size_t windows;
  } cases[] = {
      {"<play_params play_mode=\"by_title\"/>", 1, 0},
      {"<play_params0 play_mode=\"by_title\"/><play_params1 play_mode=\"by_keys\"/>", 2, 0},
      {"<play_params0 play_mode=\"by_title\"/><play_params1/><play_params2 play_mode=\"by_keys\"/>", 1, 0},
      {"<play_params play_mode=\"by_image\" image_type=\"icon\"/><window0 position=\"0;0\"/><window1 position=\"0;0\" dimensions=\"5;5\"/>",
       1, 0},
      {"<play_params play_mode=\"by_image\" image_type=\"icon\"/><window0 position=\"0;0\" dimensions=\"5;6\"/><window1 position=\"5;0\" "
       "dimensions=\"5;6\"/>",
       1, 2},
  };
  for (const Case& c : cases) {
    LevelMarking marking;
    marking.load_level(game, level(c.body), true);
    EXPECT_EQ(marking.play_params().size(), c.variants) << c.body;
    EXPECT_EQ(marking.windows().size(), c.windows) << c.body;
  }
}

TEST_F(LevelDocumentTest, DefaultFileNamesAndRequiredValues) {
  // The empty root attributes drop the prize, which is reported and read as 0, while
  // result_default still comes from its own element.
  const std::string path = level("<play_params play_mode=\"by_title\"/><plane0 dimensions=\"2048;768\"/>", "");
  test::LogCapture log;
  LevelMarking marking;
  marking.load_level(game, path, true);
  EXPECT_EQ(LevelMarking::level_data_files(path).level_marking_file_path, path + ".dat");
  EXPECT_EQ(LevelMarking::level_data_files(path).objs_data_file_path, path + "_objs.xml");
  EXPECT_EQ(marking.plane_sizes(), (std::vector<Vector2I>{{2048, 768}}));
  EXPECT_TRUE(log.has("EXPECT: level_reader.exists(\"level/@prize\")"));
  EXPECT_EQ(marking.prize(), 0);
  EXPECT_EQ(marking.result_default(), 1);
  // The playlist named by default does not exist: reported and emptied.
  EXPECT_TRUE(log.has("m_playlist.empty() || p_FileExists(m_playlist.c_str())"));
  EXPECT_EQ(marking.playlist(), "");
  // A missing value can be replaced by a default, but a missing document cannot: the load throws.
  EXPECT_THROW(marking.load_level(game, folder / "missing", true), std::runtime_error);
}

// A file the level editor saved into the per-user folder stands in for the level's own only when
// it reads whole: a truncated copy, an empty one or a folder in its place is reported, and the
// data's own file is named, for play as for editing; a damaged file is kept aside.
TEST_F(LevelDocumentTest, ASavedCopyStandsInOnlyWhenItReadsWhole) {
  namespace fs = std::filesystem;
  const std::string path = level("<play_params play_mode=\"by_title\"/>");
  const LevelDataFiles data = LevelMarking::level_data_files_in_data(path);
  testing_support::TempFolder user;
  const LevelDataFiles copies = LevelMarking::user_copies(data, user.path());
  ASSERT_FALSE(copies.level_marking_file_path.empty());
  // File streams do not create folders, so the copies' parent has to exist before anything is
  // written there.
  fs::create_directories(fs::path(copies.level_marking_file_path).parent_path());
  std::string markup;
  {
    LevelMarking saved;
    saved.places() = {place(0, "apple"), place(1, "pear", 30), place(2, "coin", 50)};
    // A real markup is saved and read back as bytes, so that the truncated case is cut from a file
    // which reads whole.
    ASSERT_TRUE(saved.save_to(copies.level_marking_file_path));
    std::ifstream in(copies.level_marking_file_path, std::ios::binary);
    markup.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string objs = "<objs><obj0 name=\"apple\"/></objs>";
  struct Case {
    const char* what;
    std::optional<std::string> markup;  // none: a folder in its place
    std::optional<std::string> objs;
    bool taken;
    const char* reported;
  };
  // The reported text is expected twice, once for the markup and once for the objects file.
  // Cutting 8 characters from objs takes off the closing objs tag, 7 characters, and the bracket
  // that ends obj0, so the XML breaks off inside an element.
  const Case cases[] = {
      {"whole copies", markup, objs, true, nullptr},
      {"truncated copies", markup.substr(0, markup.size() / 2), objs.substr(0, objs.size() - 8), false,
       "does not read whole"},
      {"empty copies", std::string(), std::string(), false, "does not read whole"},
      {"folders", std::nullopt, std::nullopt, false, "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [file, text] : {std::pair{copies.level_marking_file_path, c.markup},
                                     std::pair{copies.objs_data_file_path, c.objs}}) {
      // The previous case may have left a file or a folder here; remove_all clears either.
      fs::remove_all(file);
      if (text)
        std::ofstream(file, std::ios::binary) << *text;
      else
        fs::create_directories(file);
    }
    // Capture starts after the files are laid out, so the log holds what choosing between them
    // reports, and an empty log means a silent choice.
    test::LogCapture log;
    const LevelDataFiles files = LevelMarking::level_data_files(path, user.path());
    EXPECT_EQ(files.level_marking_file_path, c.taken ? copies.level_marking_file_path : data.level_marking_file_path);
    EXPECT_EQ(files.objs_data_file_path, c.taken ? copies.objs_data_file_path : data.objs_data_file_path);
    EXPECT_EQ(files.shadows_data_file_path, data.shadows_data_file_path) << "no copy: the data's own";
    if (c.reported) {
      EXPECT_EQ(log.count(c.reported), 2) << log.text();
      // A damaged copy is kept aside with what it held, out of the way of the next save.
      if (c.markup) {
        EXPECT_FALSE(fs::exists(copies.level_marking_file_path));
        std::ifstream aside(copies.level_marking_file_path + ".damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), *c.markup);
        // Removed so that the next case has to make its own aside file and cannot pass on this
        // one.
        fs::remove(copies.level_marking_file_path + ".damaged");
      }
      EXPECT_TRUE(log.has(copies.level_marking_file_path + " " + c.reported + ": " + data.level_marking_file_path))
          << log.text();
    } else {
      EXPECT_EQ(log.text(), "");
    }
  }
}

// State 0 is drawn from its own presentation and needs no place, while state 1 stands in the
// pear's place and owns the coin as a child. The markup therefore has to hold a pear and a coin
// for both states to be read and bound.
const char* chest =
    "<play_params play_mode=\"by_title\"/><plane0 dimensions=\"1024;768\"/>"
    "<window0 position=\"0;0\" dimensions=\"512;768\"/><window1 position=\"512;0\" dimensions=\"512;768\"/>"
    "<dyn_obj0 id=\"chest\" locked=\"true\" key_name=\"key\"><mini_game type=\"pick_lock\" id=\"l1\"/>"
    "<state0><presentation file_name=\"c.png\" plane_index=\"0\" position=\"100;200\" level=\"0\"/></state0>"
    "<state1 obj_name=\"pear\"><child obj_name=\"coin\"/></state1>"
    "</dyn_obj0>";

TEST_F(LevelDocumentTest, DynamicObjectsAreReadOnceAndBindTheirChildren) {
  const std::string path = level(chest);
  write_markup(path, {place(0, "apple"), place(1, "pear", 30), place(2, "coin", 50)});
  test::LogCapture log;
  LevelMarking marking;
  marking.load_level(game, path, true);
  // Two windows, yet one description, and no report of a child bound twice.
  ASSERT_EQ(marking.dyn_objs_document().size(), 1u);
  EXPECT_FALSE(log.has(ansi("уже привязан")));
  const DynObjInfo& info = marking.dyn_objs_document()[0];
  EXPECT_EQ(info.id, "chest");
  EXPECT_TRUE(info.locked);
  EXPECT_EQ(info.key_name, "key");
  EXPECT_EQ(info.mini_game_type, "pick_lock");
  ASSERT_EQ(info.states.size(), 2u);
  // -1 marks a state without a place in the markup; state 1 below gets id 1, the pear's.
  EXPECT_EQ(info.states[0].place_id, -1);
  EXPECT_EQ(info.states[0].presentation, StrDup("presentation_of_dyn_obj0/state0/presentation"));
  EXPECT_EQ(info.states[0].drawing_params, Position(0, 0, {100, 200}, 0, true));
  EXPECT_EQ(info.states[1].place_id, 1);
  // The coin belongs to the chest: one position per state, placed only in state 1.
  const Place* coin = marking.find_place_by_obj_name(StrDup("coin"));
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent_id(), "chest");
  ASSERT_EQ(coin->obj_creation_data().positions.size(), 2u);
  EXPECT_FALSE(coin->obj_creation_data().positions[0].placed);
  EXPECT_TRUE(coin->obj_creation_data().positions[1].placed);
  // Binding rewrites the coin's saved position, and the load reports the place it changes.
  EXPECT_TRUE(log.has(ansi("Точке разметки с place_id = 2 будут изменены позиции")));
  // No saved document list to compare with: the document's list serves, with levels arranged.
  EXPECT_EQ(marking.dyn_objs(), marking.dyn_objs_document());
  EXPECT_EQ(boxes.size(), 1u);  // the dynamic objects changed since the markup was saved
}

// The markup stores two lists: the edited objects and the document's objects as they were at
// saving. A load compares the second with the document it has just read; equal lists keep the
// edits, different ones bring the document's objects back.
TEST_F(LevelDocumentTest, SavedEditsSurviveWhileTheDocumentIsUnchanged) {
  const std::string path = level(chest);
  write_markup(path, {place(0, "apple"), place(1, "pear", 30), place(2, "coin", 50)});
  LevelMarking first;
  first.load_level(game, path, true);
  // The editor moves the chest's first state and saves.
  DynObjInfos edited = first.dyn_objs();
  edited[0].states[0].drawing_params.pos = {111, 222};
  // The first load's document list is saved untouched next to the edits; putting the edits there
  // too would make the next comparison fail.
  write_markup(path, first.places(), edited, first.dyn_objs_document());
  // The first load has shown its own box, since its markup held no saved list.
  boxes.clear();
  LevelMarking second;
  second.load_level(game, path, true);
  EXPECT_EQ(second.dyn_objs(), edited);
  EXPECT_TRUE(boxes.empty());
  // A changed document drops the saved edits, with a warning.
  level(std::string(chest).replace(std::string(chest).find("100;200"), 7, "101;200"));
  LevelMarking third;
  third.load_level(game, path, true);
  EXPECT_EQ(third.dyn_objs(), third.dyn_objs_document());
  EXPECT_EQ(third.dyn_objs()[0].states[0].drawing_params.pos, (Vector2F{101, 200}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Warning: DynObjs изменились в xml"), std::string::npos);
}

// The pear has object data but no place in this markup, so reading stops at state 1. State 0
// stays, and the apple named as a child of state 1 gets no parent.
TEST_F(LevelDocumentTest, StateNamingAnObjectWithoutPlaceEndsTheStates) {
  const std::string path = level(
      "<play_params play_mode=\"by_title\"/><dyn_obj0 id=\"box\"><state0 obj_name=\"apple\"/>"
      "<state1 obj_name=\"pear\"><child obj_name=\"apple\"/></state1></dyn_obj0>");
  write_markup(path, {place(0, "apple")});
  test::LogCapture log;
  LevelMarking marking;
  marking.load_level(game, path, true);
  ASSERT_EQ(marking.dyn_objs_document().size(), 1u);
  EXPECT_EQ(marking.dyn_objs_document()[0].states.size(), 1u);
  EXPECT_TRUE(log.has("EXPECT: place_it != m_places.end()"));
  EXPECT_EQ(marking.places()[0].parent_id(), "");  // the later state's children are not bound
}

}  // namespace
}  // namespace varok::game::logic
