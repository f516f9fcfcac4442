// The level markup editor in the real program, headless on the software path: with
// debug/@cheating the editor's demo level (outside the campaign) opens, F4 shows the editor and
// its dialog panel with the level's lists filled, + and - change the plane, F7 moves the panel to
// the right edge, F5 back, and F4 again returns to play with nothing selected. Golden pictures of
// the panel over the scene in edit mode, at the left and at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/MaskData.h"
#include "Core/ObjsDataReader.h"
#include "Gui/EditorInterface.h"
#include "Gui/EditorLibrary.h"
#include "Gui/GameDesktop.h"
#include "Gui/MoveablePoint.h"
#include "Gui/ObjImageUtils.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/LogCapture.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/PngFile.h"
#include "support/SoftwareGameRun.h"
#include "support/TempFolder.h"

namespace {

namespace gui = varok::game::gui;
using math_point = varok::math::Point2<int>;

class LevelEditorTest : public testing_support::SoftwareGameRun {
 protected:
  ~LevelEditorTest() override { varok::gleam::app_config().set<bool>("debug/@cheating", false); }

  // The left button pressed at one point, the mouse moved to another with it held and let go
  // there, a step after each.
  void Drag(varok::game::GameApp& app, int x0, int y0, int x1, int y1) {
    const Gleam::WindowHandle window = app.GetMainWindow();
    MoveTo(app, x0, y0);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, static_cast<uint32_t>((y0 << 16) | x0));
    Step(app);
    platform::send_message(window, platform::WM_MOUSEMOVE, 1, static_cast<uint32_t>((y1 << 16) | x1));
    Step(app);
    platform::send_message(window, platform::WM_LBUTTONUP, 0, static_cast<uint32_t>((y1 << 16) | x1));
    Step(app);
  }

  // The editor's demo level opened and edit mode entered with F4.
  gui::GameScreen& OpenEditorLevelInEditMode(testing_support::ProgramInItsFolder& app) {
    gui::GameScreen& screen = OpenEditorLevel(app);
    Press(app, platform::VK_F4);
    Step(app);
    return screen;
  }

  // Past the logos, the editor's demo level on top with its pictures prepared.
  gui::GameScreen& OpenEditorLevel(testing_support::ProgramInItsFolder& app) {
    app.Init();
    varok::gleam::app_config().set<bool>("debug/@fast_level_loading", true);
    varok::gleam::app_config().set<bool>("debug/@cheating", true);
    Step(app, 2);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, (300 << 16) | 200);
    Step(app, 4);
    gui::ScreenSystem& screens = *app.game_screen_system();
    std::shared_ptr<gui::GameScreen> screen = gui::make_game_screen(gui::demo_level_data(screens, "editor"));
    if (!screen) throw std::runtime_error("no game screen");
    screens.session_controller()->push_screen(screen);
    for (int i = 0; i < 40 && !(screen->started() && screens.top_screen() == screen.get()); ++i) Step(app);
    EXPECT_TRUE(screen->started());
    Step(app, 2);
    return *screen;
  }
};

TEST_F(LevelEditorTest, F4ShowsTheEditorAndItsListsAndF4AgainGoesBackToPlay) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface* editor = desktop.editor();
  ASSERT_NE(editor, nullptr) << "made with debug/@cheating";
  EXPECT_FALSE(editor->is_visible());
  EXPECT_EQ(desktop.game().edit_mode(), 0);

  Press(app, platform::VK_F4);
  Step(app);
  ASSERT_EQ(desktop.game().edit_mode(), 1);
  EXPECT_TRUE(editor->is_visible());
  EXPECT_TRUE(desktop.editor_library().shown());
  const gui::EditorCallbacks& c = editor->callbacks();
  EXPECT_EQ(c.place_list.size(), 6u);
  EXPECT_EQ(c.dyn_obj_list, (std::vector<std::pair<std::string, int32_t>>{{"editor_chest", 3}}));
  ASSERT_FALSE(c.obj_list.empty());
  EXPECT_EQ(c.obj_list.front(), (std::pair<std::string, std::string>{"<empty>", "<empty>"}));
  EXPECT_TRUE(std::is_sorted(c.shadow_list.begin() + 1, c.shadow_list.end()));
  EXPECT_EQ(c.shadow_list.front(), "<empty>");
  EXPECT_NE(std::find(c.light_list.begin(), c.light_list.end(), "lamp_flame"), c.light_list.end());
  // The campaign's levels, then the backdrops of the dialogs; the shown level is none of them.
  ASSERT_GE(c.level_names.size(), 2u);
  EXPECT_EQ(c.level_names.front(), "pier/pier");
  EXPECT_EQ(c.level_names.back(), "/dialogs/quay");
  EXPECT_EQ(c.level_index, -1);
  ExpectGolden(Area{"level_editor_left", 0, 0, kWidth, kHeight});
  // A click on the panel's place list, on its second line ("1 cup"), chooses that place's id.
  Click(app, 40, 426);
  EXPECT_EQ(c.selected_place_id, 1);
  EXPECT_EQ(c.level_index, -1) << "nothing else chosen";

  Press(app, platform::VK_OEM_PLUS);
  EXPECT_EQ(editor->plane_index(), 1u);
  Press(app, platform::VK_OEM_PLUS);
  EXPECT_EQ(editor->plane_index(), 1u) << "two planes";
  Press(app, platform::VK_OEM_MINUS);
  Press(app, platform::VK_OEM_MINUS);
  EXPECT_EQ(editor->plane_index(), 0u);

  Press(app, platform::VK_F7);
  Step(app);
  EXPECT_EQ(editor->position().x, kWidth - static_cast<int>(editor->dimensions().width));
  EXPECT_EQ(editor->position().y, 0);
  // The panel's left edge over the scene.
  ExpectGolden(Area{"level_editor_right", kWidth - 360, 0, 40, 240});
  Press(app, platform::VK_F5);
  EXPECT_EQ(editor->position().x, 0);

  // A damaged level document in the list is listed; opening it is reported, and the level shown
  // before comes back.
  testing_support::TempFolder levels;
  std::filesystem::create_directories(levels / "dialogs");
  std::ofstream(levels / "dialogs/broken.xml") << "<level><window0";
  varok::gleam::app_config().set<std::string>("levels/@dir", levels.path());
  editor->list_dialogs();
  varok::gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
  ASSERT_EQ(c.level_names.back(), "/dialogs/broken");
  editor->callbacks().level_index = static_cast<int32_t>(c.level_names.size() - 1);
  {
    varok::game::logic::test::LogCapture log;
    editor->callbacks().editor_open_level();
    EXPECT_TRUE(log.has("cannot be opened")) << log.text();
  }
  // The level starts again behind its loading screen.
  Step(app, 2);
  for (int i = 0; i < 20 && !(desktop.is_enabled() && app.game_screen_system()->top_screen() == &screen); ++i) Step(app);
  EXPECT_TRUE(desktop.is_enabled());
  EXPECT_EQ(desktop.game().edit_mode(), 1) << "still editing";
  EXPECT_EQ(desktop.level_info().level_name, "editor");
  EXPECT_EQ(desktop.game().marking().places().size(), 6u);
  EXPECT_EQ(c.place_list.size(), 6u);

  editor->set_selected_index(1);
  Press(app, platform::VK_F4);
  EXPECT_EQ(desktop.game().edit_mode(), 0);
  EXPECT_FALSE(editor->is_visible());
  EXPECT_FALSE(desktop.editor_library().shown());
  EXPECT_EQ(editor->selected_place(), nullptr);
  EXPECT_EQ(editor->renderer_count(), 0u);
}

// In edit mode clicks on the scene add places (over the chest, with it as parent and a position
// per state), a press on a place drags it, the panel's texture-mode button shows the selected
// place's quad handles (a golden picture), a corner dragged along an edge bends the quad, and the
// cup dragged over the teapot is raised above it and lowered under it.
TEST_F(LevelEditorTest, ClicksAddPlacesDragOneAndTextureModeShowsItsHandles) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *screen.desktop().editor();
  const gui::EditorCallbacks& c = editor.callbacks();
  Click(app, 500, 250);
  Click(app, 620, 250);
  ASSERT_EQ(editor.place_list().size(), 8u);
  EXPECT_EQ(c.place_list.size(), 8u);
  EXPECT_EQ(c.selected_place_id, editor.place_list()[7].id());
  EXPECT_EQ(editor.place_list()[6].obj_creation_data().positions[0].pos, (varok::game::logic::Vector2F{500, 250}));

  const Gleam::WindowHandle window = app.GetMainWindow();
  const auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
  Drag(app, 621, 251, 651, 281);
  EXPECT_EQ(editor.place_list()[7].obj_creation_data().positions[0].pos, (varok::game::logic::Vector2F{650, 280}));
  EXPECT_EQ(c.place_x, 650.f);

  Click(app, 760, 570);  // the chest
  ASSERT_EQ(editor.place_list().size(), 9u);
  const varok::game::logic::Place& on_chest = editor.place_list()[8];
  EXPECT_EQ(on_chest.parent_id(), "editor_chest");
  EXPECT_EQ(on_chest.obj_creation_data().positions.size(), 3u);

  editor.select_place(7);
  Click(app, 260, 481);  // the panel's "set_mode_1"
  EXPECT_EQ(editor.edit_mode(), gui::EditorInterface::mode_texture);
  EXPECT_EQ(editor.place_list().size(), 9u) << "a press on the panel adds nothing";
  Step(app);
  ExpectGolden(Area{"level_editor_texture_handles", 570, 200, 160, 160});

  // A press on corner 2 and a move along its edge to corner 3 bends the quad there.
  const varok::game::logic::Position& d = editor.place_list()[7].obj_creation_data().positions[0];
  const varok::game::logic::ObjDrawingParams before = d.image;
  const varok::game::logic::Vector2F s = gui::obj_plane_position(screen.desktop().game(), d);
  const int x = static_cast<int>(s.x + before.corners[2].x), y = static_cast<int>(s.y + before.corners[2].y);
  MoveTo(app, x, y);
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, at(x, y));
  Step(app);
  ASSERT_NE(dynamic_cast<const gui::MoveablePoint_TextureCorner*>(editor.handle().get()), nullptr);
  platform::send_message(window, platform::WM_MOUSEMOVE, 1, at(x - 1, y));
  Step(app);
  platform::send_message(window, platform::WM_MOUSEMOVE, 1, at(x - 8, y + 3));
  Step(app);
  platform::send_message(window, platform::WM_LBUTTONUP, 0, at(x - 8, y + 3));
  Step(app);
  EXPECT_EQ(editor.handle(), nullptr);
  EXPECT_NE(d.image.corners[2], before.corners[2]) << "bent";
  EXPECT_EQ(d.image.corners[2].y, before.corners[2].y) << "along the edge the first move chose";
  EXPECT_EQ(d.image.corners[0], before.corners[0]);

  // In move mode the cup is dragged over the teapot, raised above it and lowered under it again.
  c.editor_set_mode_4();
  editor.select_place(1);
  Drag(app, 421, 481, 511, 461);
  Step(app);
  const auto level_of = [&editor](size_t i) { return editor.place_list()[i].obj_creation_data().positions[0].level; };
  EXPECT_EQ(editor.place_list()[1].obj_creation_data().positions[0].pos, (varok::game::logic::Vector2F{510, 460}));
  ASSERT_LT(level_of(1), level_of(2));
  editor.callbacks().editor_raise_place();
  EXPECT_GT(level_of(1), level_of(2)) << "the cup over the teapot";
  Step(app);
  editor.callbacks().editor_lower_place();
  EXPECT_LT(level_of(1), level_of(2)) << "and under it again";
}

// Mask-from-picture mode: a click on the cup makes the free place stand for a mask over the cup's
// picture; mask-paint mode: the left button held still stamps the brush once, and over a move of
// 10 pixels paints the stroke. The overlay (a golden picture): the place dots, the selection
// frame, "Places: 6", the mask's name, "Plane: 1 of 2" and the brush's footprint at the mouse.
// With debug/@cheating the painted mask is in the masks file once the program has ended.
TEST_F(LevelEditorTest, AMaskMadeFromThePictureIsPaintedWithTheBrushAndKept) {
  auto program = std::make_unique<testing_support::ProgramInItsFolder>();
  testing_support::ProgramInItsFolder& app = *program;
  gui::GameScreen& screen = OpenEditorLevel(app);
  // Read at the start in the program, from its configuration file.
  varok::gleam::app_config().sync_values();
  gui::EditorInterface& editor = *screen.desktop().editor();
  Press(app, platform::VK_F4);
  Step(app);
  gui::EditorCallbacks& c = editor.callbacks();
  editor.select_place(5);  // the free place
  c.editor_set_mode_3();
  Click(app, 420, 480);  // on the cup
  const std::string mask_name(editor.place_list()[5].obj_name().str());
  EXPECT_EQ(mask_name.rfind("mask_", 0), 0u) << mask_name;
  varok::game::core::ObjsDataReader* reader = screen.desktop().objs_data_reader();
  ASSERT_NE(reader, nullptr);
  varok::game::core::MaskDataPtr mask = reader->mask_data(mask_name);
  ASSERT_NE(mask, nullptr);
  EXPECT_NE(mask->picture(), nullptr);
  EXPECT_EQ(mask->picture_pos(), (varok::game::logic::Vector2F{420, 480})) << "where the cup is drawn";
  const auto painted = [&mask] {
    return std::count_if(mask->mask().begin(), mask->mask().end(), [](uint8_t v) { return v != 0; });
  };
  EXPECT_EQ(painted(), 0);

  c.brush_size = 9;
  c.editor_set_mode_2();
  const Gleam::WindowHandle window = app.GetMainWindow();
  const auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
  MoveTo(app, 430, 490);
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, at(430, 490));
  Step(app);
  const auto one_stamp = painted();
  EXPECT_GT(one_stamp, 0) << "a still mouse stamps once";
  platform::send_message(window, platform::WM_MOUSEMOVE, 1, at(440, 490));
  Step(app);
  EXPECT_EQ(painted(), one_stamp + 10 * 9) << "ten more columns of a brush nine high";
  platform::send_message(window, platform::WM_LBUTTONUP, 0, at(440, 490));
  MoveTo(app, 660, 330);  // the brush's footprint follows the mouse
  const auto stroke = painted();
  Step(app);
  EXPECT_EQ(painted(), stroke) << "the button let go";
  ExpectGolden(Area{"level_editor_mask_stroke", 340, 280, 360, 480});

  // The picture's memory goes before the program's graphics.
  mask.reset();
  program.reset();
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  varok::gleam::app_config().sync_values();
  varok::game::core::ObjsDataReader kept;
  kept.read_masks();
  const varok::game::core::MaskDataPtr saved = kept.mask_data(mask_name);
  ASSERT_NE(saved, nullptr) << "kept in " << kept.masks_file();
  EXPECT_EQ(std::count_if(saved->mask().begin(), saved->mask().end(), [](uint8_t v) { return v != 0; }), stroke);
}

// The panel's button of a slot, as the panel at the left edge lays them out: three columns of
// 108 pixels with 4 between them, a row of 12 pixels each, the first row at y = 481.
math_point SlotButton(size_t slot) {
  return {4 + static_cast<int>(slot % 3) * 112 + 54, 481 + static_cast<int>(slot / 3) * 12};
}

// A place added and dragged is saved with the panel's save button; the level left with the
// program and opened again in a new run reads the saved markup from the per-user folder: the
// place stands where it was dragged (a golden picture of the overlay round it).
TEST_F(LevelEditorTest, APlaceAddedMovedAndSavedIsThereWhenTheLevelOpensAgain) {
  varok::game::logic::Vector2F moved;
  size_t places = 0;
  {
    testing_support::ProgramInItsFolder app;
    gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
    gui::EditorInterface& editor = *screen.desktop().editor();
    Click(app, 500, 250);
    Drag(app, 500, 250, 560, 300);
    places = editor.place_list().size();
    ASSERT_EQ(places, 7u);
    moved = editor.place_list().back().obj_creation_data().positions[0].pos;
    EXPECT_EQ(moved, (varok::game::logic::Vector2F{560, 300}));
    const math_point save = SlotButton(10);
    Click(app, save.x, save.y);
    const varok::game::LevelDataFiles files = varok::game::logic::LevelMarking::level_data_files(screen.desktop().level_info().level_dir);
    EXPECT_NE(files.level_marking_file_path.find(user.path()), std::string::npos)
        << "saved into the per-user folder: " << files.level_marking_file_path;
    EXPECT_NE(files.objs_data_file_path.find(user.path()), std::string::npos) << files.objs_data_file_path;
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *screen.desktop().editor();
  ASSERT_EQ(editor.place_list().size(), places);
  EXPECT_EQ(editor.place_list().back().obj_creation_data().positions[0].pos, moved);
  editor.select_place(places - 1);
  Step(app);
  ExpectGolden(Area{"level_editor_saved_place", 500, 240, 120, 120});
}

// The panel's import button opens the file list; the chosen Chair.png with Chair_shadow.png come
// in as one object with its shadow, placed where the chair lay on its 1024 x 768 canvas. Z takes
// the import back and X brings it again; saved, and opened again in a new run, the chair and its
// shadow stand at that spot (a golden picture of the scene in edit mode).
TEST_F(LevelEditorTest, TheChairPairImportedSavedAndOpenedAgainStandsWhereItLayOnItsCanvas) {
  const std::string pictures = testing_support::TestDataFolder() + "/objs_from_images/";
  varok::game::logic::Vector2F at;
  size_t places = 0;
  {
    testing_support::ProgramInItsFolder app;
    gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
    gui::EditorInterface& editor = *screen.desktop().editor();
    const size_t before = editor.place_list().size();
    int lists = 0;
    platform::set_file_chooser_handler([&](std::string_view, const std::vector<std::string>& extensions) {
      ++lists;
      EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".png"), extensions.end());
      return std::optional<std::vector<std::string>>({pictures + "Chair.png", pictures + "Chair_shadow.png"});
    });
    const math_point import = SlotButton(11);
    Click(app, import.x, import.y);
    platform::set_file_chooser_handler(nullptr);
    EXPECT_EQ(lists, 1);
    places = editor.place_list().size();
    ASSERT_EQ(places, before + 1);
    const varok::game::logic::Place& chair = editor.place_list().back();
    EXPECT_EQ(chair.obj_name().str(), "editor/Chair");
    EXPECT_EQ(chair.obj_creation_data().shadow_id.str(), "../editor/Chair_shadow");
    at = chair.obj_creation_data().positions[0].pos;
    EXPECT_TRUE(std::filesystem::is_regular_file("data/gui/objects/editor/Chair.png"))
        << "under the objects images folder, found case-insensitively";

    Press(app, 'Z');
    EXPECT_EQ(editor.place_list().size(), before) << "the import taken back";
    Press(app, 'X');
    ASSERT_EQ(editor.place_list().size(), places) << "and brought again";
    EXPECT_EQ(editor.place_list().back().obj_creation_data().positions[0].pos, at);
    const math_point save = SlotButton(10);
    Click(app, save.x, save.y);
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  gui::EditorInterface& editor = *screen.desktop().editor();
  Press(app, platform::VK_F4);
  Step(app, 3);
  ASSERT_EQ(editor.place_list().size(), places);
  const varok::game::logic::Place& chair = editor.place_list().back();
  EXPECT_EQ(chair.obj_name().str(), "editor/Chair");
  EXPECT_EQ(chair.obj_creation_data().positions[0].pos, at);
  Press(app, platform::VK_F6);
  Step(app);
  ExpectGolden(Area{"level_editor_imported_chair", 400, 300, 260, 240});
}

// Key E asks first: No changes nothing and takes no step; Yes clears the flag on every place.
TEST_F(LevelEditorTest, KeyEAsksBeforeClearingTheFlagOfEveryPlace) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *screen.desktop().editor();
  for (varok::game::logic::Place& place : editor.places().places) place.set_obj_everpresent(true);
  struct Case {
    int answer;
    bool flag_after;
  };
  for (const Case& c : {Case{platform::kIdNo, true}, Case{platform::kIdYes, false}}) {
    std::vector<std::string> asked;
    platform::set_message_box_handler([&asked, &c](std::string_view text, std::string_view caption, unsigned type) {
      EXPECT_EQ(type, platform::kMbYesNo | platform::kMbIconQuestion);
      asked.push_back(std::string(caption) + ": " + std::string(text));
      return c.answer;
    });
    const size_t snapshots = editor.places().snapshots();
    Press(app, 'E');
    platform::set_message_box_handler(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Подтверждение: Обнулить всем точкам obj_everpresent ?");
    EXPECT_EQ(editor.places().snapshots(), snapshots + (c.flag_after ? 0u : 1u));
    for (const varok::game::logic::Place& place : editor.place_list())
      EXPECT_EQ(place.obj_everpresent(), c.flag_after) << c.answer;
  }
}

}  // namespace
