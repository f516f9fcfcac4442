#include "Gui/editor/EditorInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Core/ObjsFromImages.h"
#include "Gui/scene/PlaceRenderer.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/DynamicObj.h"
#include "logic/LevelMarking.h"
#include "logic/LogCapture.h"
#include "logic/ObjAction.h"
#include "logic/ObjData.h"
#include "logic/PlacesWithUndo.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

namespace fs = std::filesystem;

logic::Place command_place(int32_t id, const char* obj, float x) {
  logic::Place place(id, logic::Position(0, 0, {x, 100}, id, true));
  place.obj_creation_data().obj_data_name = StrDup(obj);
  return place;
}

// The boxes a test is shown, each answered as the test says.
struct Boxes {
  explicit Boxes(int answer = platform::kIdNo) {
    platform::set_message_box_handler([this, answer](std::string_view text, std::string_view caption, unsigned) {
      shown.push_back(std::string(caption) + ": " + std::string(text));
      return answer;
    });
  }
  ~Boxes() { platform::set_message_box_handler(nullptr); }
  Boxes(const Boxes&) = delete;
  Boxes& operator=(const Boxes&) = delete;
  std::vector<std::string> shown;
};

class EditorCommandsTest : public test::SceneLevelTest {
 protected:
  EditorCommandsTest() {
    skin.sizes["menu/editor-interface"] = {300, 768};
    editor.set_campaign(nullptr);
    editor.build_callbacks();
    editor.callbacks().editor_apply_params = [this] { ++notified; };
  }
  ~EditorCommandsTest() override { EditorInterface::clear_clipboard(); }

  void give(std::vector<logic::Place> places) {
    editor.drop_place_renderers();
    editor.places().assign_places(places);
    editor.build_place_renderers();
    editor.refresh_place_list();
  }
  logic::Position& first(size_t i) { return editor.places().places[i].obj_creation_data().positions[0]; }

  // A play field with the object-data reader, which saving and importing need.
  GameDesktop desk{GameDesktop::Services{&level.game, &level.sender, &images, "objects", nullptr, nullptr, &reader}};
  EditorInterface editor{desk};
  int notified = 0;
};

// The tint from the hue: 0 is red, 1 cyan, -0.5 half red and green; a hue beyond a turn is taken
// round first, and one that is no number tints as 0 does.
TEST(EditorHueTest, TheTintFollowsTheHueOnceRoundPerTwo) {
  struct Case {
    float hue;
    std::array<int32_t, 3> rgb;
  };
  const Case cases[] = {{0.f, {255, 0, 0}},      {1.f, {0, 255, 255}},   {-0.5f, {127, 255, 0}},
                        {-1.f, {0, 255, 255}},   {0.5f, {127, 0, 255}},  {3.f, {0, 255, 255}},
                        {-2.5f, {127, 255, 0}},  {std::numeric_limits<float>::quiet_NaN(), {255, 0, 0}},
                        {std::numeric_limits<float>::infinity(), {255, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(EditorInterface::hue_color(c.hue), c.rgb) << c.hue;
}

// Every writer carries its field into the selected place's position in use; the place and flag
// writers take a snapshot first, the value and quad writers none. Slots 30 and 34 tint the quad
// from the hue.
TEST_F(EditorCommandsTest, EachWriterCarriesItsFieldIntoTheSelectedPlace) {
  give({command_place(1, "a", 10), command_place(2, "b", 20)});
  editor.select_place(1);
  EditorCallbacks& c = editor.callbacks();
  struct Case {
    const char* slot;
    std::function<void(EditorCallbacks&)> set;
    std::function<void()> run;
    std::function<bool(const logic::Place&, const logic::Position&)> written;
    bool snapshot;
  };
  const Case cases[] = {
      {"18", [](EditorCallbacks& p) { p.place_x = 33, p.place_y = 44; }, c.editor_set_pos,
       [](const logic::Place&, const logic::Position& d) { return d.pos == logic::Vector2F{33, 44}; }, true},
      {"19", [](EditorCallbacks& p) { p.params_name = "lamp"; }, c.editor_set_params_name,
       [](const logic::Place&, const logic::Position& d) { return d.light_file_name() == "lamp"; }, true},
      {"20", [](EditorCallbacks& p) { p.params_flag = false; }, c.editor_set_params_flag,
       [](const logic::Place&, const logic::Position& d) { return d.placed == 0; }, true},
      {"21", [](EditorCallbacks& p) { p.place_flag_a = true; }, c.editor_set_place_flag_a,
       [](const logic::Place& pl, const logic::Position&) { return pl.obj_creation_data().light_on; }, true},
      {"22", [](EditorCallbacks& p) { p.place_flag_b = false; }, c.editor_set_place_flag_b,
       [](const logic::Place& pl, const logic::Position&) { return !pl.task_list_contour(); }, true},
      {"23", [](EditorCallbacks& p) { p.obj_everpresent = true; }, c.editor_set_everpresent,
       [](const logic::Place& pl, const logic::Position&) { return pl.obj_everpresent(); }, true},
      {"24", [](EditorCallbacks& p) { p.place_number = 7; }, c.editor_set_place_number,
       [](const logic::Place& pl, const logic::Position&) { return pl.obj_creation_data().prize_index == 7; }, true},
      {"28", [](EditorCallbacks& p) { p.quad_flag_a = true; }, c.editor_set_quad_flag_a,
       [](const logic::Place&, const logic::Position& d) { return d.image.mirror_x; }, true},
      {"29", [](EditorCallbacks& p) { p.quad_flag_b = true; }, c.editor_set_quad_flag_b,
       [](const logic::Place&, const logic::Position& d) { return d.image.mirror_y; }, true},
      {"34", [](EditorCallbacks& p) { p.quad_values[3] = 1; }, c.editor_set_quad_value_3,
       [](const logic::Place&, const logic::Position& d) {
         return d.image.hue() == 1 && d.image.colorize_color(0) == 0 && d.image.colorize_color(1) == 255 &&
                d.image.colorize_color(2) == 255;
       },
       false},
      {"30", [](EditorCallbacks& p) { p.quad_colour_flag = true, p.quad_values[3] = -0.5f; },
       c.editor_set_quad_colour_flag,
       [](const logic::Place&, const logic::Position& d) {
         // The hue stays the quad's (1, from slot 34): slot 30 writes the flag alone.
         return d.image.colorize() && d.image.hue() == 1 && d.image.colorize_color(0) == 0;
       },
       false},
      {"31", [](EditorCallbacks& p) { p.quad_values[0] = 0.25f; }, c.editor_set_quad_value_0,
       [](const logic::Place&, const logic::Position& d) { return d.image.values[0] == 0.25f; }, false},
      {"32", [](EditorCallbacks& p) { p.quad_values[1] = 0.5f; }, c.editor_set_quad_value_1,
       [](const logic::Place&, const logic::Position& d) { return d.image.values[1] == 0.5f; }, false},
      {"33", [](EditorCallbacks& p) { p.quad_values[2] = 0.75f; }, c.editor_set_quad_value_2,
       [](const logic::Place&, const logic::Position& d) { return d.image.values[2] == 0.75f; }, false},
      {"35", [](EditorCallbacks& p) { p.quad_values[4] = -0.5f; }, c.editor_set_quad_value_4,
       [](const logic::Place&, const logic::Position& d) { return d.image.values[4] == -0.5f; }, false},
      {"36", [](EditorCallbacks& p) { p.quad_angle = 0.5f; }, c.editor_set_quad_angle,
       [](const logic::Place&, const logic::Position& d) { return d.image.angle == 0.5f; }, false},
      {"37", [](EditorCallbacks& p) { p.quad_scale = 2; }, c.editor_set_quad_scale,
       [](const logic::Place&, const logic::Position& d) { return d.image.scale == 2; }, false},
      {"38", [](EditorCallbacks& p) { p.third_quad_scale = 3; }, c.editor_set_third_scale,
       [](const logic::Place&, const logic::Position& d) { return d.light.scale == 3; }, false},
      {"39", [](EditorCallbacks& p) { p.second_quad_value = 0.5f; }, c.editor_set_second_value,
       [](const logic::Place&, const logic::Position& d) { return d.shadow.values[4] == 0.5f; }, false},
      {"40", [](EditorCallbacks& p) { p.second_quad_angle = 1; }, c.editor_set_second_angle,
       [](const logic::Place&, const logic::Position& d) { return d.shadow.angle == 1; }, false},
      {"41", [](EditorCallbacks& p) { p.second_quad_scale = 0.5f; }, c.editor_set_second_scale,
       [](const logic::Place&, const logic::Position& d) { return d.shadow.scale == 0.5f; }, false},
  };
  for (const Case& k : cases) {
    const logic::Place other = editor.places().places[0];
    const size_t snapshots = editor.places().snapshots();
    k.set(c);
    k.run();
    const logic::Place& place = editor.places().places[1];
    EXPECT_TRUE(k.written(place, place.obj_creation_data().positions[0])) << "slot " << k.slot;
    EXPECT_EQ(editor.places().snapshots(), snapshots + (k.snapshot ? 1 : 0)) << "slot " << k.slot;
    EXPECT_EQ(editor.places().places[0], other) << "slot " << k.slot << " wrote only the selected place";
  }
  EXPECT_EQ(notified, 1) << "the writers do not tell the dialog (once: the selection)";
}

// Without a selection the place writers still take a snapshot and change nothing, so that undo
// brings back an identical state; the value writers do nothing at all.
TEST_F(EditorCommandsTest, WithoutASelectionAWriterOnlyTakesItsSnapshot) {
  give({command_place(1, "a", 10)});
  EditorCallbacks& c = editor.callbacks();
  const logic::Places before = editor.place_list();
  c.place_x = 500;
  c.editor_set_pos();
  EXPECT_EQ(editor.places().snapshots(), 1u);
  EXPECT_EQ(editor.place_list(), before);
  c.quad_angle = 1;
  c.editor_set_quad_angle();
  EXPECT_EQ(editor.places().snapshots(), 1u);
  editor.undo();
  EXPECT_EQ(editor.place_list(), before) << "an identical state";
  EXPECT_EQ(editor.renderer_count(), 1u);
}

// A quad without extent refuses every angle and scale: the quad stays, and the field shows the
// value it kept.
TEST_F(EditorCommandsTest, ARefusedAngleOrScaleIsReadBackIntoItsField) {
  logic::Place flat = command_place(1, "a", 10);
  logic::Position& d = flat.obj_creation_data().positions[0];
  for (logic::ObjDrawingParams* q : {&d.image, &d.shadow, &d.light}) {
    q->size = {0, 0};
    q->angle = 0.25f;
    q->scale = 1.5f;
  }
  give({flat});
  editor.select_place(0);
  EditorCallbacks& c = editor.callbacks();
  struct Case {
    const char* slot;
    float* field;
    std::function<void()> run;
  };
  const Case cases[] = {{"36", &c.quad_angle, c.editor_set_quad_angle},
                        {"37", &c.quad_scale, c.editor_set_quad_scale},
                        {"38", &c.third_quad_scale, c.editor_set_third_scale},
                        {"40", &c.second_quad_angle, c.editor_set_second_angle},
                        {"41", &c.second_quad_scale, c.editor_set_second_scale}};
  const bool is_angle[] = {true, false, false, true, false};
  size_t i = 0;
  for (const Case& k : cases) {
    *k.field = 2;
    k.run();
    EXPECT_EQ(*k.field, is_angle[i++] ? 0.25f : 1.5f) << "slot " << k.slot;
  }
  EXPECT_EQ(editor.place_list()[0], flat) << "every quad as it was";
}

// Slot 17: a known dynamic object becomes the parent (a position per state), an empty name
// clears the parent, an unknown one empties the field and keeps the parent.
TEST_F(EditorCommandsTest, SetParentTakesAKnownDynamicObjectAndForgetsAnUnknownName) {
  auto chest = std::make_shared<logic::DynamicObj>("chest", 3);
  chest->set_game(&level.game);
  level.game.add_obj(chest);
  give({command_place(1, "a", 10)});
  EditorCallbacks& c = editor.callbacks();
  c.parent_name = "chest";
  c.editor_set_parent();
  EXPECT_EQ(editor.places().snapshots(), 0u) << "no place selected: nothing, not even a snapshot";
  editor.select_place(0);
  c.parent_name = "chest";
  c.editor_set_parent();
  EXPECT_EQ(editor.place_list()[0].parent_id(), "chest");
  EXPECT_EQ(editor.place_list()[0].obj_creation_data().positions.size(), 3u);
  c.parent_name = "no_such_object";
  c.editor_set_parent();
  EXPECT_EQ(c.parent_name, "");
  EXPECT_EQ(editor.place_list()[0].parent_id(), "chest") << "kept";
  c.parent_name = "";
  c.editor_set_parent();
  EXPECT_EQ(editor.place_list()[0].parent_id(), "");
  EXPECT_EQ(editor.place_list()[0].obj_creation_data().positions.size(), 1u);
  EXPECT_EQ(editor.places().snapshots(), 3u);
}

// Slots 50 and 51: a default reaction (no event, no action), and an action of each id in its
// default form, the second call replacing the first; an id outside the table leaves none.
TEST(EditorReactionsTest, AReactionTakesOneDefaultActionAtATime) {
  logic::ObjState state;
  EditorInterface::add_reaction(state);
  ASSERT_EQ(state.reactions.size(), 1u);
  logic::ObjReaction& r = state.reactions[0];
  EXPECT_EQ(r.event.type(), -1);
  EXPECT_FALSE(r.event.has_data());
  EXPECT_EQ(r.action.type(), -1);
  EXPECT_FALSE(r.action.has_data());
  EditorInterface::add_action(r, logic::obj_action_tooltip);
  EditorInterface::add_action(r, logic::obj_action_set_state);
  EXPECT_EQ(r.action.type(), logic::obj_action_set_state);
  const auto set_state = std::dynamic_pointer_cast<logic::ObjActionSetState>(r.action.data());
  ASSERT_NE(set_state, nullptr) << "only the second action";
  EXPECT_EQ(set_state->state_index, -1);
  EXPECT_TRUE(set_state->obj_name.empty());
  EditorInterface::add_action(r, logic::obj_action_tooltip);
  const auto tooltip = std::dynamic_pointer_cast<logic::ObjActionTooltip>(r.action.data());
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->no_position);
  EXPECT_EQ(tooltip->times_num, -1);
  EditorInterface::add_action(r, static_cast<logic::ObjActionId>(9));
  EXPECT_EQ(r.action.type(), 9);
  EXPECT_FALSE(r.action.has_data());
}

// Z and X without a snapshot to go to do nothing, not even tell the dialog; a paste with an empty
// clipboard still adds a step, which Z undoes to an identical state; a paste copies the whole
// quad; Delete leaves nothing selected and the parameter area at its defaults.
TEST_F(EditorCommandsTest, UndoPasteAndDeleteKeepTheirSnapshotsAndSelection) {
  give({command_place(1, "a", 10), command_place(2, "b", 20), command_place(3, "c", 30)});
  editor.undo();
  editor.redo();
  EXPECT_EQ(notified, 0);
  const logic::Places before = editor.place_list();
  editor.select_place(1, false);
  editor.paste_place();
  EXPECT_EQ(editor.places().snapshots(), 1u);
  editor.undo();
  EXPECT_EQ(editor.place_list(), before);
  EXPECT_EQ(editor.selected_place(), nullptr) << "undo selects nothing";
  EXPECT_EQ(notified, 2) << "the selection and the undo";

  first(0).image.angle = 0.5f;
  first(0).image.mirror_x = true;
  editor.select_place(0, false);
  editor.copy_selected_place();
  editor.select_place(2, false);
  editor.paste_place();
  EXPECT_EQ(first(2).image, first(0).image);
  EXPECT_EQ(editor.callbacks().quad_angle, 0.5f) << "the parameter area shows the pasted quad";

  editor.callbacks().place_x = 5;
  editor.delete_selected_place();
  ASSERT_EQ(editor.place_list().size(), 2u);
  EXPECT_EQ(editor.selected_place(), nullptr);
  EXPECT_EQ(editor.callbacks().place_x, 0.f);
  EXPECT_EQ(editor.callbacks().quad_angle, 0.f);
  EXPECT_EQ(editor.callbacks().quad_scale, 1.f);
  EXPECT_TRUE(editor.callbacks().params_flag);
  EXPECT_EQ(editor.callbacks().selected_place_id, -1);
  EXPECT_EQ(editor.callbacks().place_list, (std::vector<std::pair<int32_t, std::string>>{{1, "a"}, {2, "b"}}));
  EXPECT_EQ(editor.renderer_count(), 2u);
  const size_t snapshots = editor.places().snapshots();
  editor.delete_selected_place();
  EXPECT_EQ(editor.places().snapshots(), snapshots + 1) << "a step also with nothing to delete";
  editor.undo();
  editor.undo();
  EXPECT_EQ(editor.place_list().size(), 3u) << "the deleted place back";
  editor.redo();
  editor.redo();
  EXPECT_EQ(editor.place_list().size(), 2u);
}

// E's reset: every place, on every plane, takes the value in one step.
TEST_F(EditorCommandsTest, TheFlagResetReachesEveryPlaceOnEveryPlane) {
  std::vector<logic::Place> places = {command_place(1, "a", 10), command_place(2, "b", 20)};
  places[1].obj_creation_data().positions[0].plane_index = 1;
  for (logic::Place& p : places) p.set_obj_everpresent(true);
  give(places);
  editor.reset_everpresent(false);
  for (const logic::Place& p : editor.place_list()) EXPECT_FALSE(p.obj_everpresent());
  EXPECT_EQ(editor.places().snapshots(), 1u);
  editor.undo();
  for (const logic::Place& p : editor.place_list()) EXPECT_TRUE(p.obj_everpresent());
}

// Slot 9: the objects folder's documents read again, every place's quad fitted to its object's
// picture again (a place whose object has no picture keeps its quad), the lists refilled and the
// dialog told once.
TEST_F(EditorCommandsTest, ReloadFitsEveryQuadToItsPictureAgainAndRefillsTheLists) {
  reader.set_objects_folder(std::string(VAROK_REPOSITORY) + "/data/logic/objects");
  add_object_data("box", 0xffff0000u, 30, 12);
  give({command_place(1, "box", 10), command_place(2, "", 20), command_place(3, "unknown", 30)});
  const logic::ObjDrawingParams unfitted = first(0).image;
  editor.callbacks().obj_list.clear();
  editor.callbacks().shadow_list.clear();
  editor.callbacks().editor_reload_obj_data();
  EXPECT_EQ(first(0).image.size, (logic::Vector2F{30, 12})) << "fitted to the box's picture";
  EXPECT_EQ(first(1).image, unfitted);
  EXPECT_EQ(first(2).image, unfitted);
  EXPECT_FALSE(editor.callbacks().obj_list.empty());
  EXPECT_EQ(editor.callbacks().shadow_list.front(), "<empty>");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(editor.places().snapshots(), 0u) << "no step to undo";
}

// Saving writes the objects, shadows and markup files into the per-user folder, where the level's
// next load finds them; the level's markup takes the editor's places. A file that cannot be
// written is named in the one box the save shows.
TEST_F(EditorCommandsTest, SaveWritesTheLevelsFilesIntoTheUserFolderAndNamesFailuresInOneBox) {
  testing_support::TempFolder user;
  give({command_place(1, "a", 10), command_place(2, "b", 20)});
  first(1).pos = {321, 123};
  editor.set_user_folder(user.path());
  const LevelDataFiles files = logic::LevelMarking::user_copies(
      logic::LevelMarking::level_data_files_in_data(desk.level_info().level_dir), user.path());
  {
    Boxes boxes;
    EXPECT_TRUE(editor.save_level());
    EXPECT_TRUE(boxes.shown.empty());
  }
  for (const std::string& file : {files.level_marking_file_path, files.objs_data_file_path, files.shadows_data_file_path})
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
  EXPECT_EQ(level.game.marking().places(), editor.place_list());

  // The objects and shadows files cannot be written where a folder stands: both are named in
  // one box, and the markup is written all the same.
  fs::remove(files.objs_data_file_path);
  fs::remove(files.shadows_data_file_path);
  fs::create_directories(files.objs_data_file_path);
  fs::create_directories(files.shadows_data_file_path);
  fs::remove(files.level_marking_file_path);
  {
    Boxes boxes;
    EXPECT_FALSE(editor.save_level());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].find(files.objs_data_file_path), std::string::npos) << boxes.shown[0];
    EXPECT_NE(boxes.shown[0].find(files.shadows_data_file_path), std::string::npos) << boxes.shown[0];
    EXPECT_EQ(boxes.shown[0].find(files.level_marking_file_path), std::string::npos) << boxes.shown[0];
  }
  EXPECT_TRUE(fs::is_regular_file(files.level_marking_file_path));
  // Slots 52 and 53 are one operation: the objects file alone.
  {
    Boxes boxes;
    editor.callbacks().editor_save_obj_data();
    editor.callbacks().editor_save_obj_data_2();
    EXPECT_EQ(boxes.shown.size(), 2u);
  }
  fs::remove(files.objs_data_file_path);
  editor.callbacks().editor_save_obj_data_2();
  EXPECT_TRUE(fs::is_regular_file(files.objs_data_file_path));
}

// With editor/@cut_level_path_for_add_objects_images the imports go to the level name's last part
// without its extension; without it, to the whole name.
TEST(EditorImportFolderTest, TheCutPathSwitchKeepsTheLastPartOfTheName) {
  struct Case {
    const char* level;
    bool cut;
    const char* folder;
  };
  const Case cases[] = {{"a/b.c", true, "b"},     {"a/b.c", false, "a/b.c"}, {"garden", true, "garden"},
                        {"pier/pier", true, "pier"}, {"a\\b.c", true, "b"}};
  for (const Case& c : cases) EXPECT_EQ(EditorInterface::import_folder_of(c.level, c.cut), c.folder) << c.level;
}

// Objects from pictures and animations go under the objects images folder in the level's name.
class EditorImportTest : public EditorCommandsTest {
 protected:
  EditorImportTest() : kept_folder(gleam::app_config().get<std::string>("data/@objects_images_folder", "data\\Gui\\Objects")) {
    gleam::app_config().set<std::string>("data/@objects_images_folder", images_folder / "objects");
    editor.set_user_folder(images_folder / "user");
    desk.set_level_info(LevelInfo{core::LevelActionID(), "level3", "level3"});
    give({command_place(1, "a", 10)});
  }
  ~EditorImportTest() override { gleam::app_config().set<std::string>("data/@objects_images_folder", kept_folder); }
  // A file of the test's own with some bytes in it.
  std::string file(const std::string& name) {
    const fs::path path = fs::path(images_folder.path()) / "chosen" / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << name;
    return path.string();
  }
  std::string picture(const std::string& name) {
    const fs::path path = fs::path(images_folder.path()) / "chosen" / name;
    fs::create_directories(path.parent_path());
    fs::copy_file(testing_support::TestDataFolder() + "/objs_from_images/Chair.png", path,
                  fs::copy_options::overwrite_existing);
    return path.string();
  }
  // Where the imports write: the objects folder's path in the pending folder beside the per-user
  // level copy, until the level is saved.
  fs::path copies() const {
    return gleam::user_copy_path(lib::objs_from_images::pending_root(images_folder / "user"), images_folder / "objects");
  }
  std::string kept_folder;
  testing_support::TempFolder images_folder;
};

// Slot 12 takes the ".a3d" file among the chosen ones whatever the case of its extension; of two,
// the last, after one error line. Its files are copied into the animation's folder and the object
// comes with a place.
TEST_F(EditorImportTest, TheAnimationImportTakesTheLastA3dFileAmongTheChosen) {
  struct Case {
    std::vector<const char*> files;
    const char* animation;
    int errors;
  };
  const Case cases[] = {{{"a.png", "b.A3D"}, "b", 0}, {{"a.a3d", "c.a3d"}, "c", 1}, {{"a.png"}, nullptr, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> chosen;
    for (const char* name : c.files) chosen.push_back(file(name));
    const size_t places = editor.place_list().size();
    const size_t snapshots = editor.places().snapshots();
    Boxes boxes(platform::kIdYes);
    logic::test::LogCapture log;
    editor.callbacks().editor_add_animation_3d(chosen);
    EXPECT_EQ(editor.places().snapshots(), snapshots + 1) << c.files.size();
    EXPECT_EQ(log.count("несколько с расширением a3d"), c.errors) << log.text();
    if (c.animation == nullptr) {
      EXPECT_TRUE(log.has("нет ни одного с расширением a3d")) << log.text();
      EXPECT_EQ(editor.place_list().size(), places) << "nothing imported";
      continue;
    }
    ASSERT_EQ(editor.place_list().size(), places + 1) << c.animation;
    const std::string id = std::string("level3/Animations3D/") + c.animation;
    EXPECT_EQ(editor.place_list().back().obj_name().str(), id);
    EXPECT_NE(reader.obj_data(StrDup(id)), nullptr) << "registered";
    for (const std::string& chosen_file : chosen)
      EXPECT_TRUE(fs::is_regular_file(copies() / id / fs::path(chosen_file).filename())) << chosen_file;
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front();
  }
}

// When two of five pictures cannot be written (a folder stands where each goes), each is logged,
// and one question asks whether to add the objects: No adds nothing, Yes adds all five places.
TEST_F(EditorImportTest, TwoOfFiveSavesFailingAskOnce) {
  for (const int answer : {platform::kIdNo, platform::kIdYes}) {
    std::vector<std::string> chosen;
    for (const char* name : {"p1.png", "p2.png", "p3.png", "p4.png", "p5.png"}) chosen.push_back(picture(name));
    fs::remove_all(copies());
    fs::create_directories(copies() / "level3/p2.png");
    fs::create_directories(copies() / "level3/p4.png");
    const size_t places = editor.place_list().size();
    Boxes boxes(answer);
    logic::test::LogCapture log;
    editor.callbacks().editor_add_objects_from_images(chosen);
    EXPECT_EQ(log.count("save_files() выполнилось неуспешно"), 2) << log.text();
    EXPECT_EQ(std::count_if(boxes.shown.begin(), boxes.shown.end(),
                            [](const std::string& box) { return box.find("Добавить объекты?") != std::string::npos; }),
              1);
    EXPECT_EQ(editor.place_list().size(), places + (answer == platform::kIdYes ? 5u : 0u)) << answer;
    EXPECT_EQ(reader.obj_data(StrDup("level3/p1")) != nullptr, answer == platform::kIdYes);
    EXPECT_TRUE(fs::is_regular_file(copies() / "level3/p1.png")) << "the files written stay";
  }
}

// Random commands (add, move, delete, copy and paste, reset, undo, redo) over many seeds: after
// every step the renderers stand for the places one to one and the selection is a place or none;
// undoing every step taken brings back the first state, and redoing them all the last one.
TEST_F(EditorCommandsTest, RandomCommandsKeepTheRenderersTheSelectionAndTheHistoryTrue) {
  level.game.planes() = logic::build_planes({{1024, 768}}, 1024, 768);
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    EditorInterface e(desk);
    e.set_campaign(nullptr);
    e.build_callbacks();
    e.callbacks().editor_apply_params = [] {};
    EditorInterface::clear_clipboard();
    e.places().assign_places({command_place(1, "a", 10)});
    e.build_place_renderers();
    e.refresh_place_list();
    const logic::Places start = e.place_list();
    size_t steps = 0;
    const auto check = [&e, seed](const char* after) {
      ASSERT_EQ(e.renderer_count(), e.place_list().size()) << "seed " << seed << " after " << after;
      for (const logic::Place& place : e.place_list()) {
        const std::shared_ptr<PlaceRenderer> r = e.place_renderer(place);
        ASSERT_NE(r, nullptr) << "seed " << seed << " after " << after;
      }
      if (e.selected_place() != nullptr) ASSERT_LT(e.selected_index(), e.place_list().size());
      ASSERT_EQ(e.callbacks().place_list.size(), e.place_list().size()) << "seed " << seed << " after " << after;
    };
    const int count = std::uniform_int_distribution<int>(5, 40)(rng);
    for (int i = 0; i < count; ++i) {
      const int command = std::uniform_int_distribution<int>(0, 6)(rng);
      const size_t n = e.place_list().size();
      const auto pick = [&rng, n] { return n == 0 ? EditorInterface::no_place : std::uniform_int_distribution<size_t>(0, n)(rng); };
      const char* name = "";
      switch (command) {
        case 0:
          name = "add";
          e.add_place_at({static_cast<float>(rng() % 1000), static_cast<float>(rng() % 700)});
          ++steps;
          break;
        case 1:
          name = "move";
          e.select_place(pick());
          e.callbacks().place_x = static_cast<float>(rng() % 1000);
          e.callbacks().editor_set_pos();
          ++steps;
          break;
        case 2:
          name = "delete";
          e.select_place(pick());
          e.delete_selected_place();
          ++steps;
          break;
        case 3:
          name = "paste";
          e.select_place(pick());
          if (rng() % 2) e.copy_selected_place();
          e.select_place(pick());
          e.paste_place();
          ++steps;
          break;
        case 4:
          name = "reset";
          e.reset_everpresent(rng() % 2 == 0);
          ++steps;
          break;
        case 5:
          name = "undo, redo";
          e.undo();
          check("undo");
          e.redo();
          break;
        default:
          name = "select";
          e.select_place(pick());
          break;
      }
      check(name);
      if (testing::Test::HasFatalFailure()) return;
    }
    const logic::Places last = e.place_list();
    for (size_t i = 0; i < steps; ++i) e.undo();
    EXPECT_FALSE(e.places().can_undo()) << "seed " << seed;
    EXPECT_EQ(e.place_list(), start) << "seed " << seed;
    check("undoing all");
    for (size_t i = 0; i < steps; ++i) e.redo();
    EXPECT_EQ(e.place_list(), last) << "seed " << seed;
    check("redoing all");
    e.drop_place_renderers();
  }
}

}  // namespace
}  // namespace varok::game::gui
