// The level markup editor in the real program, headless on the software path: with
// debug/@cheating the editor's demo level (outside the campaign) opens, F4 shows the editor and
// its dialog panel with the level's lists filled, + and - change the plane, F7 moves the panel to
// the right edge, F5 back, and F4 again returns to play with nothing selected. Golden pictures of
// the panel over the scene in edit mode, at the left and at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/MaskData.h"
#include "Core/ObjsDataReader.h"
#include "Core/ObjsFromImages.h"
#include "Core/Session.h"
#include "Gui/editor/EditorInterface.h"
#include "Gui/editor/EditorLibrary.h"
#include "Gui/editor/EditorPanel.h"
#include "Gui/editor/FileListPanel.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/editor/MoveablePoint.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/editor/PlayFieldEditorTools.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/widgets/WidgetManager.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/LogCapture.h"
#include "logic/Mission.h"
#include "logic/ObjAction.h"
#include "logic/ObjData.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/EditRowList.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/PngFile.h"
#include "support/SoftwareGameRun.h"
#include "support/TempFolder.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
namespace lib = varok::game::lib;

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

  // The panel's button of a slot clicked.
  void ClickSlot(varok::game::GameApp& app, gui::GameDesktop& desktop, size_t slot) {
    gui::EditorPanel* panel = gui::editor_tools(desktop)->editor_panel();
    ASSERT_NE(panel, nullptr);
    const auto r = panel->button_rect(slot);
    ASSERT_LT(r.left, r.right) << "no button for slot " << slot;
    const auto origin = panel->absolute_position();
    Click(app, origin.x + (r.left + r.right) / 2, origin.y + (r.top + r.bottom) / 2);
  }

  // Where a line of one of the panel's lists shows in the window, as it is scrolled now; none
  // when it is scrolled out of the list.
  static std::optional<varok::math::Point2<int>> ListLineAt(gui::EditorPanel& panel, size_t list, int line) {
    const varok::gleam::ListBox* box = panel.list_box(list);
    if (box == nullptr) return std::nullopt;
    const int height = box->LineHeight();
    const int top = 4 + static_cast<int>(std::lround((line - box->scrollPosition) * height));
    if (top < 4 || top + height > box->height - 4) return std::nullopt;
    const auto origin = panel.absolute_position();
    return varok::math::Point2<int>{origin.x + box->x + 20, origin.y + box->y + top + height / 2};
  }

  // A line of one of the panel's lists clicked as a designer does: the list scrolled with its
  // bar's arrows until the line shows, then the line pressed.
  void ClickListLine(varok::game::GameApp& app, gui::GameDesktop& desktop, size_t list, int line) {
    gui::EditorPanel* panel = gui::editor_tools(desktop)->editor_panel();
    ASSERT_NE(panel, nullptr);
    varok::gleam::ListBox* box = panel->list_box(list);
    ASSERT_NE(box, nullptr);
    const auto origin = panel->absolute_position();
    for (int i = 0; i < 200 && !ListLineAt(*panel, list, line) && box->scroll_bar() != nullptr; ++i) {
      const Gleam::Rect bar = box->scroll_bar()->GetRect();
      const int y = line >= box->scrollPosition ? bar.y + bar.height - 5 : bar.y + 5;
      Click(app, origin.x + box->x + bar.x + bar.width / 2, origin.y + box->y + y);
    }
    const auto at = ListLineAt(*panel, list, line);
    ASSERT_TRUE(at) << "line " << line << " of list " << list << " scrolled into view";
    Click(app, at->x, at->y);
  }

  // The wheel turned one notch (up: positive) with the pointer at the point.
  void Wheel(varok::game::GameApp& app, int x, int y, int notches) {
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEWHEEL, static_cast<uintptr_t>((notches * 120) << 16),
                           static_cast<intptr_t>((y << 16) | x));
    Step(app);
  }

  // The key and the character the window sends with it, as typing them does (Backspace 8,
  // Return 13, Escape 27, a space, a digit, a lower-case letter); none for a key that types none.
  static char16_t TypedCharacter(uint32_t key) {
    switch (key) {
      case platform::VK_BACK: return 0x08;
      case platform::VK_RETURN: return u'\r';
      case platform::VK_ESCAPE: return 0x1B;
      case platform::VK_SPACE: return u' ';
      default: break;
    }
    if (key >= '0' && key <= '9') return static_cast<char16_t>(key);
    if (key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 'a');
    return 0;
  }
  static uint32_t KeyOfCharacter(char16_t c) {
    if (c >= u'0' && c <= u'9') return c;
    if (c >= u'a' && c <= u'z') return c - u'a' + 'A';
    if (c >= u'A' && c <= u'Z') return c;
    if (c == u' ') return platform::VK_SPACE;
    if (c == u'.') return platform::VK_OEM_PERIOD;
    if (c == u'-' || c == u'_') return platform::VK_OEM_MINUS;
    return 0;
  }
  // Down, its character, up: queued, for the next step.
  static void SendKey(Gleam::WindowHandle window, uint32_t key, char16_t typed) {
    if (key != 0) platform::send_message(window, platform::WM_KEYDOWN, key, 0);
    if (typed != 0) platform::send_message(window, platform::WM_CHAR, typed, 0);
    if (key != 0) platform::send_message(window, platform::WM_KEYUP, key, 0xC0000000u);
  }
  // A key pressed as the window sends it, a step after.
  void Key(varok::game::GameApp& app, uint32_t key) {
    SendKey(app.GetMainWindow(), key, TypedCharacter(key));
    Step(app);
  }
  // The text typed key by key as the window sends it.
  void TypeKeys(varok::game::GameApp& app, const std::u16string& text) {
    for (char16_t c : text) SendKey(app.GetMainWindow(), KeyOfCharacter(c), c);
    app.HandleQueuedMessage(false);
    Step(app);
  }

  // As a designer fills a field: its row scrolled into view with the rows' scroll bar, the field
  // clicked, its text erased with Backspace, the new text typed and Return pressed, every key as
  // the window sends it.
  void TypeInField(varok::game::GameApp& app, gui::GameDesktop& desktop, gui::EditorPanel::Field field,
                   const std::u16string& text) {
    gui::EditorPanel* panel = gui::editor_tools(desktop)->editor_panel();
    ASSERT_NE(panel, nullptr);
    varok::gleam::EditRowList& rows = panel->rows();
    const int row = panel->row_of(field);
    const auto origin = panel->absolute_position();
    for (int i = 0; i < 40 && rows.field_of(row) == nullptr; ++i) {
      const Gleam::Rect bar = rows.scroll_bar()->GetRect();
      const int y = row >= rows.first_row() ? bar.y + bar.height - 6 : bar.y + 6;
      Click(app, origin.x + rows.x + bar.x + bar.width / 2, origin.y + rows.y + y);
    }
    const varok::gleam::EditBox* box = rows.field_of(row);
    ASSERT_NE(box, nullptr) << "field " << field << " scrolled into view";
    Click(app, origin.x + rows.x + box->x + box->width - 4, origin.y + rows.y + box->y + box->height / 2);
    const Gleam::WindowHandle window = app.GetMainWindow();
    SendKey(window, platform::VK_END, 0);
    for (size_t i = 0; i < box->text().size(); ++i) SendKey(window, platform::VK_BACK, TypedCharacter(platform::VK_BACK));
    app.HandleQueuedMessage(false);
    Step(app);
    ASSERT_EQ(box->text(), u"") << "every Backspace took a character, field " << field;
    TypeKeys(app, text);
    Key(app, platform::VK_RETURN);
  }

  // An imported picture of the editor's demo level, waiting for the level's save and saved.
  static std::string PendingImport(const std::string& name) {
    return varok::gleam::user_copy_path(lib::objs_from_images::pending_root(Gleam::GetAppDataFolder()),
                                        "data\\Gui\\Objects/editor/" + name);
  }
  static std::string ImportCopy(const std::string& name) {
    return varok::gleam::user_copy_path(Gleam::GetAppDataFolder(), "data\\Gui\\Objects/editor/" + name);
  }

  // The chair pair imported through the panel's import button.
  void ImportChair(varok::game::GameApp& app, gui::GameDesktop& desktop) {
    const std::string pictures = testing_support::TestDataFolder() + "/objs_from_images/";
    platform::set_file_chooser_handler([&](std::string_view, const std::vector<std::string>&) {
      return std::optional<std::vector<std::string>>({pictures + "Chair.png", pictures + "Chair_shadow.png"});
    });
    ClickSlot(app, desktop, 11);
    platform::set_file_chooser_handler(nullptr);
  }

  // The editor's demo level opened and edit mode entered with F4.
  gui::GameScreen& OpenEditorLevelInEditMode(testing_support::ProgramInItsFolder& app) {
    gui::GameScreen& screen = OpenEditorLevel(app);
    Press(app, platform::VK_F4);
    Step(app);
    return screen;
  }

  // Past the logos with debug/@cheating, the pier (the campaign's first level, which saves a
  // level in progress and has a head-up display) on top, seeded.
  gui::GameDesktop& OpenCampaignLevel(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    varok::gleam::app_config().set<bool>("debug/@cheating", true);
    platform::srand(7);
    StartDemoLevel(app, '1');
    Step(app, 3);
    auto* screen = dynamic_cast<gui::GameScreen*>(app.game_screen_system()->top_screen());
    if (screen == nullptr) throw std::runtime_error("no game screen");
    return screen->desktop();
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
    UpdateWhile(app, 40, [&] { return !(screen->started() && screens.top_screen() == screen.get()); });
    EXPECT_TRUE(screen->started());
    Step(app, 2);
    return *screen;
  }
};

TEST_F(LevelEditorTest, F4ShowsTheEditorAndItsListsAndF4AgainGoesBackToPlay) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface* editor = gui::editor_tools(desktop)->editor();
  ASSERT_NE(editor, nullptr) << "made with debug/@cheating";
  EXPECT_FALSE(editor->is_visible());
  EXPECT_EQ(desktop.game().edit_mode(), 0);

  Press(app, platform::VK_F4);
  Step(app);
  ASSERT_EQ(desktop.game().edit_mode(), 1);
  EXPECT_TRUE(editor->is_visible());
  EXPECT_TRUE(gui::editor_tools(desktop)->editor_library().shown());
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
  ClickListLine(app, desktop, 8, 1);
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
  UpdateWhile(app, 20, [&] { return !(desktop.is_enabled() && app.game_screen_system()->top_screen() == &screen); });
  EXPECT_TRUE(desktop.is_enabled());
  EXPECT_EQ(desktop.game().edit_mode(), 1) << "still editing";
  EXPECT_EQ(desktop.level_info().level_name, "editor");
  EXPECT_EQ(desktop.game().marking().places().size(), 6u);
  EXPECT_EQ(c.place_list.size(), 6u);

  editor->set_selected_index(1);
  Press(app, platform::VK_F4);
  EXPECT_EQ(desktop.game().edit_mode(), 0);
  EXPECT_FALSE(editor->is_visible());
  EXPECT_FALSE(gui::editor_tools(desktop)->editor_library().shown());
  EXPECT_EQ(editor->selected_place(), nullptr);
  EXPECT_EQ(editor->renderer_count(), 0u);
}

// The panel's lists are list boxes a designer drives: a press on a line of the object list
// chooses that object (and names it in the object-data field), the wheel over the list scrolls it
// five lines, its bar's arrow one, Down and Up step the choice; a press in the level list chooses
// a level. The editor's keys work on after a list took the keyboard, a place picked in the scene
// is chosen and shown in the place list, and a hidden panel's list keeps no keyboard.
TEST_F(LevelEditorTest, ThePanelsListsArePressedScrolledWithTheWheelAndSteppedWithKeys) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  const gui::EditorCallbacks& c = editor.callbacks();
  gui::EditorPanel& panel = *gui::editor_tools(desktop)->editor_panel();
  constexpr size_t kLevels = 0, kObjects = 1, kPlaces = 8;
  varok::gleam::ListBox& objects = *panel.list_box(kObjects);
  ASSERT_EQ(objects.line_count(), static_cast<int>(c.obj_list.size()));
  ASSERT_GT(c.obj_list.size(), 20u);
  EXPECT_EQ(objects.line_text(2), varok::to_wide(c.obj_list[2].first + " / " + c.obj_list[2].second));
  ASSERT_NE(objects.scroll_bar(), nullptr) << "more lines than fit";

  ClickListLine(app, desktop, kObjects, 2);
  EXPECT_EQ(c.obj_index, 2);
  EXPECT_EQ(objects.selected_index(), 2);
  EXPECT_EQ(panel.rows().row(panel.row_of(gui::EditorPanel::field_data_name)).text, varok::to_wide(c.obj_list[2].second));
  const auto line2 = ListLineAt(panel, kObjects, 2);
  ASSERT_TRUE(line2);
  Wheel(app, line2->x, line2->y, -1);
  EXPECT_EQ(objects.scrollPosition, 5.0) << "the wheel scrolls the list pressed";
  EXPECT_EQ(c.obj_index, 2) << "scrolling chooses nothing";
  ClickListLine(app, desktop, kObjects, 7);
  EXPECT_EQ(c.obj_index, 7);
  Press(app, platform::VK_DOWN);
  Press(app, platform::VK_DOWN);
  EXPECT_EQ(c.obj_index, 9);
  Press(app, platform::VK_UP);
  EXPECT_EQ(c.obj_index, 8);
  EXPECT_EQ(objects.selected_index(), 8);
  Wheel(app, line2->x, line2->y, 1);
  Wheel(app, line2->x, line2->y, 1);
  EXPECT_EQ(objects.scrollPosition, 0.0);
  // Down past what shows scrolls the choice into view.
  for (int i = 0; i < 12; ++i) Press(app, platform::VK_DOWN);
  EXPECT_EQ(c.obj_index, 20);
  EXPECT_TRUE(ListLineAt(panel, kObjects, 20));
  // Its bar's arrow scrolls one line.
  const double before = objects.scrollPosition;
  const Gleam::Rect bar = objects.scroll_bar()->GetRect();
  const auto origin = panel.absolute_position();
  Click(app, origin.x + objects.x + bar.x + bar.width / 2, origin.y + objects.y + bar.y + bar.height - 5);
  EXPECT_EQ(objects.scrollPosition, before + 1);
  EXPECT_EQ(c.obj_index, 20);

  ClickListLine(app, desktop, kLevels, 1);
  EXPECT_EQ(c.level_index, 1);
  EXPECT_EQ(c.obj_index, 20) << "each list its own choice";
  // The list has the keyboard, not a text field: the editor's keys go on working.
  Press(app, platform::VK_OEM_PLUS);
  EXPECT_EQ(editor.plane_index(), 1u);
  Press(app, platform::VK_OEM_MINUS);
  EXPECT_EQ(editor.plane_index(), 0u);

  // A place picked in the scene is the place list's choice.
  editor.select_place(3);
  Step(app);
  EXPECT_EQ(panel.list_box(kPlaces)->selected_index(), 3);
  ClickListLine(app, desktop, kPlaces, 1);
  EXPECT_EQ(c.selected_place_id, 1);

  // Hidden with F6, the panel's lists keep no keyboard: Down reaches no list.
  Press(app, platform::VK_F6);
  Press(app, platform::VK_DOWN);
  EXPECT_EQ(c.selected_place_id, 1);
  Press(app, platform::VK_F7);
  ExpectGolden(Area{"level_editor_lists", kWidth - 340, 240, 340, 400});
}

// In edit mode clicks on the scene add places (over the chest, with it as parent and a position
// per state), a press on a place drags it, the panel's texture-mode button shows the selected
// place's quad handles (a golden picture), a corner dragged along an edge bends the quad, and the
// cup dragged over the teapot is raised above it and lowered under it.
TEST_F(LevelEditorTest, ClicksAddPlacesDragOneAndTextureModeShowsItsHandles) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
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
  ClickSlot(app, screen.desktop(), 2);  // the panel's "set_mode_1"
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
  ClickSlot(app, screen.desktop(), 5);
  editor.select_place(1);
  Drag(app, 421, 481, 511, 461);
  Step(app);
  const auto level_of = [&editor](size_t i) { return editor.place_list()[i].obj_creation_data().positions[0].level; };
  EXPECT_EQ(editor.place_list()[1].obj_creation_data().positions[0].pos, (varok::game::logic::Vector2F{510, 460}));
  ASSERT_LT(level_of(1), level_of(2));
  ClickSlot(app, screen.desktop(), 25);
  EXPECT_GT(level_of(1), level_of(2)) << "the cup over the teapot";
  ClickSlot(app, screen.desktop(), 26);
  EXPECT_LT(level_of(1), level_of(2)) << "and under it again";
}

// Mask-from-picture mode: a click on the cup makes the free place stand for a mask over the cup's
// picture; mask-paint mode: the left button held still stamps the brush once, and over a move of
// 10 pixels paints the stroke. The overlay (a golden picture): the place dots, the selection
// frame, "Places: 6", the mask's name, "Plane: 1 of 2" and the brush's footprint at the mouse.
// With debug/@cheating the painted mask is in the user's copy of the masks file once the program
// has ended, and the data's masks file is left alone.
TEST_F(LevelEditorTest, AMaskMadeFromThePictureIsPaintedWithTheBrushAndKept) {
  auto program = std::make_unique<testing_support::ProgramInItsFolder>();
  testing_support::ProgramInItsFolder& app = *program;
  gui::GameScreen& screen = OpenEditorLevel(app);
  // Read at the start in the program, from its configuration file.
  varok::gleam::app_config().sync_values();
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
  Press(app, platform::VK_F4);
  Step(app);
  gui::EditorCallbacks& c = editor.callbacks();
  editor.select_place(5);  // the free place
  ClickSlot(app, screen.desktop(), 4);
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

  // The brush size typed into the panel's field; a size past the largest brush and a text that
  // is no number are refused and leave it.
  gui::EditorPanel& panel = *gui::editor_tools(screen.desktop())->editor_panel();
  TypeInField(app, screen.desktop(), gui::EditorPanel::field_brush_size, u"9");
  EXPECT_EQ(c.brush_size, 9.f);
  for (const std::u16string refused : {u"513", u"nine"}) {
    TypeInField(app, screen.desktop(), gui::EditorPanel::field_brush_size, refused);
    EXPECT_EQ(c.brush_size, 9.f) << varok::to_narrow(refused);
    EXPECT_TRUE(panel.rows().row(panel.row_of(gui::EditorPanel::field_brush_size)).marked);
    // The keyboard stays in the refused field until the designer clicks beside it.
    EXPECT_TRUE(varok::gleam::text_entry_focused());
  }
  TypeInField(app, screen.desktop(), gui::EditorPanel::field_brush_size, u"9");
  EXPECT_FALSE(varok::gleam::text_entry_focused()) << "a value taken gives the keyboard back";
  ClickSlot(app, screen.desktop(), 3);
  ASSERT_EQ(editor.edit_mode(), gui::EditorInterface::mode_mask_paint);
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
  const std::string user_masks = reader->masks_user_file();
  EXPECT_NE(user_masks.find(user.path()), std::string::npos) << "kept in the per-user folder: " << user_masks;
  const std::string data_masks = reader->masks_file();
  const bool data_masks_were = std::filesystem::exists(data_masks);
  mask.reset();
  program.reset();
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  varok::gleam::app_config().sync_values();
  EXPECT_EQ(std::filesystem::exists(data_masks), data_masks_were) << "nothing written into the data";
  varok::game::core::ObjsDataReader kept;
  kept.set_masks_user_file(user_masks);
  kept.read_masks();
  const varok::game::core::MaskDataPtr saved = kept.mask_data(mask_name);
  ASSERT_NE(saved, nullptr) << "kept in " << kept.masks_file();
  EXPECT_EQ(std::count_if(saved->mask().begin(), saved->mask().end(), [](uint8_t v) { return v != 0; }), stroke);
}

// The panel's fields as a designer uses them: the cup chosen in the place list and selected with
// the panel's button, then a value typed into every field of the place, its picture, light and
// shadow, each with Return, reaches the place. Values of the wrong kind or outside their field's
// range are refused: the place keeps its value, no undo step is taken and the row is marked.
TEST_F(LevelEditorTest, ValuesTypedIntoThePanelsFieldsReachTheSelectedPlace) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  ClickListLine(app, desktop, 8, 1);  // "1 cup"
  ClickSlot(app, desktop, 13);        // select_place_by_id
  ASSERT_EQ(editor.selected_index(), 1u);
  using P = gui::EditorPanel;
  const auto place = [&editor]() -> const varok::game::logic::Place& { return editor.place_list()[1]; };
  const auto pos = [&place]() -> const varok::game::logic::Position& { return place().obj_creation_data().positions[0]; };
  struct Case {
    P::Field field;
    std::u16string text;
    std::function<bool()> holds;
  };
  const std::vector<Case> taken = {
      {P::field_x, u"432.5", [&] { return pos().pos.x == 432.5f; }},
      {P::field_y, u"-12", [&] { return pos().pos.y == -12.f && pos().pos.x == 432.5f; }},
      {P::field_name, u"lamp_flame", [&] { return pos().light_file_name() == "lamp_flame"; }},
      {P::field_shown, u"0", [&] { return pos().placed == 0; }},
      {P::field_flag_a, u"1", [&] { return place().obj_creation_data().light_on; }},
      {P::field_flag_b, u"1", [&] { return place().task_list_contour(); }},
      {P::field_everpresent, u"1", [&] { return place().obj_everpresent(); }},
      {P::field_number, u"7", [&] { return place().obj_creation_data().prize_index == 7; }},
      {P::field_quad_flag_a, u"1", [&] { return pos().image.mirror_x; }},
      {P::field_quad_flag_b, u"1", [&] { return pos().image.mirror_y; }},
      {P::field_tint, u"1", [&] { return pos().image.colorize(); }},
      {P::field_brightness, u"0.5", [&] { return pos().image.values[0] == 0.5f; }},
      {P::field_contrast, u"-0.25", [&] { return pos().image.values[1] == -0.25f; }},
      {P::field_saturation, u"2", [&] { return pos().image.values[2] == 2.f; }},
      {P::field_hue, u"1", [&] { return pos().image.values[3] == 1.f && pos().image.colorize_color(1) == 255; }},
      {P::field_alpha, u"-0.5", [&] { return pos().image.values[4] == -0.5f; }},
      {P::field_angle, u"0.5", [&] { return pos().image.angle == 0.5f; }},
      {P::field_scale, u"2", [&] { return pos().image.scale == 2.f; }},
      {P::field_third_scale, u"1.5", [&] { return pos().light.scale == 1.5f; }},
      {P::field_second_alpha, u"0.25", [&] { return pos().shadow.values[4] == 0.25f; }},
      {P::field_second_angle, u"0.25", [&] { return pos().shadow.angle == 0.25f; }},
      {P::field_second_scale, u"0.5", [&] { return pos().shadow.scale == 0.5f; }},
      {P::field_parent, u"editor_chest", [&] { return place().parent_id() == "editor_chest"; }},
  };
  P& panel = *gui::editor_tools(desktop)->editor_panel();
  for (const Case& c : taken) {
    TypeInField(app, desktop, c.field, c.text);
    EXPECT_TRUE(c.holds()) << P::field_tag(c.field) << " " << varok::to_narrow(c.text) << " field " << c.field;
    EXPECT_FALSE(panel.rows().row(panel.row_of(c.field)).marked) << c.field;
  }
  const varok::game::logic::Place before = place();
  const size_t snapshots = editor.places().snapshots();
  const std::vector<Case> refused = {
      {P::field_x, u"5000", {}},      {P::field_y, u"twelve", {}},   {P::field_number, u"1.5", {}},
      {P::field_flag_a, u"2", {}},    {P::field_scale, u"0", {}},    {P::field_angle, u"7", {}},
      {P::field_parent, u"nobody", {}}, {P::field_hue, u"", {}},
  };
  for (const Case& c : refused) {
    TypeInField(app, desktop, c.field, c.text);
    EXPECT_TRUE(panel.rows().row(panel.row_of(c.field)).marked) << c.field << " " << varok::to_narrow(c.text);
  }
  EXPECT_EQ(place(), before) << "nothing refused reaches the place";
  EXPECT_EQ(editor.places().snapshots(), snapshots + 1) << "only the unknown parent's writer steps";
  // A value taken in another field shows every field's own value again, unmarked.
  TypeInField(app, desktop, P::field_x, u"432.5");
  for (const Case& c : refused) EXPECT_FALSE(panel.rows().row(panel.row_of(c.field)).marked) << c.field;
  EXPECT_EQ(panel.rows().row(panel.row_of(P::field_number)).text, u"7");
}

// The fields that are no place's: the dynamic object and its state that the drawing-order
// buttons move, and the object data with its state, reaction and action that the last buttons
// grow; each takes only what exists, and the line under the fields tells what was done.
TEST_F(LevelEditorTest, TheToolFieldsNameTheDynamicStateAndTheObjectDataTheButtonsWorkOn) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  const gui::EditorCallbacks& c = editor.callbacks();
  using P = gui::EditorPanel;
  P& panel = *gui::editor_tools(desktop)->editor_panel();
  TypeInField(app, desktop, P::field_dyn_object, u"editor_chest");
  EXPECT_EQ(c.dyn_obj_name, "editor_chest");
  TypeInField(app, desktop, P::field_dyn_state, u"2");
  EXPECT_EQ(c.dyn_state_index, 2);
  TypeInField(app, desktop, P::field_dyn_state, u"3");
  EXPECT_EQ(c.dyn_state_index, 2) << "the chest has three states";
  TypeInField(app, desktop, P::field_dyn_object, u"nothing");
  EXPECT_EQ(c.dyn_obj_name, "editor_chest");

  const std::string cup(editor.place_list()[1].obj_name().str());
  const std::shared_ptr<varok::game::logic::ObjData> data = c.editor_obj_data(cup);
  ASSERT_NE(data, nullptr) << cup;
  const size_t states = data->states.size();
  TypeInField(app, desktop, P::field_data_name, varok::to_wide(cup));
  ClickSlot(app, desktop, 45);
  EXPECT_EQ(panel.status(), "object data \"" + cup + "\": " + std::to_string(states) + " states");
  ClickSlot(app, desktop, 49);
  ASSERT_EQ(data->states.size(), states + 1);
  TypeInField(app, desktop, P::field_data_state, varok::to_wide(std::to_string(states)));
  ClickSlot(app, desktop, 50);
  ClickSlot(app, desktop, 50);
  ASSERT_EQ(data->states.back().reactions.size(), 2u);
  TypeInField(app, desktop, P::field_data_reaction, u"1");
  TypeInField(app, desktop, P::field_data_action, u"tooltip");
  ClickSlot(app, desktop, 51);
  EXPECT_EQ(data->states.back().reactions[1].action.type(), varok::game::logic::obj_action_tooltip);
  EXPECT_EQ(data->states.back().reactions[0].action.type(), -1) << "the other reaction keeps no action";
  TypeInField(app, desktop, P::field_data_reaction, u"5");
  ClickSlot(app, desktop, 51);
  EXPECT_NE(panel.status().find("has no reaction 5"), std::string::npos) << panel.status();
  TypeInField(app, desktop, P::field_data_name, u"no_such_object");
  ClickSlot(app, desktop, 49);
  EXPECT_EQ(panel.status(), "no object data \"no_such_object\"");
}

// F6 hides the editor's control and its panel together, F7 brings both back at the right edge.
// Presses on the panel are the panel's alone: in places mode they add and grab no place, in
// move mode they drag no place, and none of them is an undo step. A right press on the scene
// applies the selected place again.
TEST_F(LevelEditorTest, F6HidesControlAndPanelAndPressesOnThePanelReachNothingBehindIt) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  gui::EditorPanel& panel = *gui::editor_tools(desktop)->editor_panel();
  ASSERT_TRUE(panel.is_visible());
  const size_t places = editor.place_list().size();
  const size_t snapshots = editor.places().snapshots();
  // The status line, the empty place beside the last list and a button that only reads a list.
  Click(app, 100, panel.list_rect(0).top - 8);
  Click(app, 300, panel.list_rect(8).bottom - 4);
  ClickSlot(app, desktop, 46);
  EXPECT_EQ(editor.place_list().size(), places);
  EXPECT_EQ(editor.places().snapshots(), snapshots) << "no empty undo steps";

  ClickSlot(app, desktop, 5);  // move mode
  editor.select_place(1);
  const varok::game::logic::Vector2F cup = editor.place_list()[1].obj_creation_data().positions[0].pos;
  Drag(app, 100, panel.list_rect(0).top - 8, 200, panel.list_rect(0).top - 8);
  EXPECT_EQ(editor.place_list()[1].obj_creation_data().positions[0].pos, cup) << "no drag from the panel";
  EXPECT_EQ(editor.handle(), nullptr);

  Press(app, platform::VK_F6);
  EXPECT_FALSE(editor.is_visible());
  EXPECT_FALSE(panel.is_visible()) << "the panel goes with the control";
  // Where the panel stood is the scene now: a press there in places mode adds a place.
  ClickSlot(app, desktop, 1);  // nothing: the panel is hidden
  EXPECT_EQ(editor.edit_mode(), gui::EditorInterface::mode_move);
  Press(app, platform::VK_F7);
  EXPECT_TRUE(editor.is_visible());
  EXPECT_TRUE(panel.is_visible());
  EXPECT_EQ(panel.absolute_position().x, kWidth - static_cast<int>(editor.dimensions().width));

  // A right press on the scene applies the selected place again: the fields show it as it is.
  editor.select_place(1);
  editor.places().places[1].obj_creation_data().positions[0].pos = {333, 444};
  const Gleam::WindowHandle window = app.GetMainWindow();
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, (300 << 16) | 500);
  Step(app);
  platform::send_message(window, platform::WM_RBUTTONDOWN, 2, (300 << 16) | 500);
  platform::send_message(window, platform::WM_RBUTTONUP, 0, (300 << 16) | 500);
  Step(app);
  EXPECT_EQ(editor.callbacks().place_x, 333.f);
  EXPECT_EQ(editor.callbacks().place_y, 444.f);
}

// With cheating on, in play C completes the mission at once and X fails it; in edit mode they
// copy and redo as before.
TEST_F(LevelEditorTest, InPlayCCompletesTheMissionAndXFailsIt) {
  for (const uint32_t key : {static_cast<uint32_t>('C'), static_cast<uint32_t>('X')}) {
    testing_support::ProgramInItsFolder app;
    gui::GameScreen& screen = OpenEditorLevel(app);
    varok::game::logic::Game& game = screen.desktop().game();
    ASSERT_NE(game.mission(), nullptr);
    ASSERT_EQ(game.edit_mode(), 0);
    Press(app, key);
    EXPECT_EQ(game.mission()->status(), key == 'C' ? varok::game::logic::Mission::completed
                                                   : varok::game::logic::Mission::failed)
        << static_cast<char>(key);
  }
}

// F4 out of edit mode with places changed since the last save asks first: Cancel stays in edit
// mode with the change, No leaves and the next entry shows the level's places, Yes saves.
TEST_F(LevelEditorTest, LeavingTheEditorWithUnsavedPlacesAsksFirst) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  const size_t places = editor.place_list().size();
  struct Case {
    int answer;
    int mode_after;
    size_t places_on_return;
  };
  for (const Case& c : {Case{platform::kIdCancel, 1, places + 1}, Case{platform::kIdNo, 0, places},
                        Case{platform::kIdYes, 0, places + 1}}) {
    Click(app, 500, 250);
    ASSERT_EQ(editor.place_list().size(), places + 1);
    std::vector<std::string> asked;
    platform::set_message_box_handler([&asked, &c](std::string_view text, std::string_view caption, unsigned type) {
      if (caption == "Error") return platform::kIdOk;
      EXPECT_EQ(type & 0xF, platform::kMbYesNoCancel);
      asked.push_back(std::string(text));
      return c.answer;
    });
    Press(app, platform::VK_F4);
    EXPECT_EQ(asked.size(), 1u) << c.answer;
    EXPECT_EQ(desktop.game().edit_mode(), c.mode_after) << c.answer;
    ASSERT_NE(desktop.objs_data_reader(), nullptr);
    EXPECT_EQ(desktop.objs_data_reader()->in_edit_mode(), c.mode_after == 1) << "the reader follows; " << c.answer;
    if (c.mode_after == 0) {
      // Nothing unsaved now: F4 and back asks nothing.
      Press(app, platform::VK_F4);
      EXPECT_EQ(editor.place_list().size(), c.places_on_return) << c.answer;
    } else {
      // The press that added the place took a step of its own before the drag it could start.
      for (int i = 0; i < 3 && editor.place_list().size() > places; ++i) Press(app, 'Z');
    }
    platform::set_message_box_handler(nullptr);
    if (c.answer == platform::kIdYes) break;
    ASSERT_EQ(editor.place_list().size(), places);
  }
  EXPECT_EQ(desktop.game().marking().places().size(), places + 1) << "saved into the level's markup";
}

// Only a real change makes F4 ask: a press that only picks a saved place leaves without a box, a
// drag that moves it asks.
TEST_F(LevelEditorTest, APressThatOnlyPicksAPlaceLeavesWithoutAsking) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  std::vector<std::string> asked;
  platform::set_message_box_handler([&asked](std::string_view text, std::string_view caption, unsigned) {
    if (caption == "Error") return platform::kIdOk;
    asked.push_back(std::string(text));
    return platform::kIdYes;
  });
  Click(app, 500, 250);
  const size_t places = editor.place_list().size();
  Press(app, platform::VK_F4);
  ASSERT_EQ(asked.size(), 1u) << "the added place is saved";
  struct Case {
    bool drag;
    size_t boxes;
  };
  for (const Case& c : {Case{false, 0}, Case{true, 1}, Case{false, 0}}) {
    asked.clear();
    Press(app, platform::VK_F4);
    ASSERT_EQ(desktop.game().edit_mode(), 1);
    if (c.drag)
      Drag(app, 500, 250, 530, 270);
    else
      Click(app, 500, 250);
    ASSERT_NE(editor.selected_place(), nullptr) << c.drag;
    EXPECT_EQ(editor.place_list().size(), places) << "the press picked the place, added none";
    Press(app, platform::VK_F4);
    EXPECT_EQ(asked.size(), c.boxes) << c.drag;
    EXPECT_EQ(desktop.game().edit_mode(), 0) << c.drag;
    if (c.drag) {
      // Saved where it was dropped: the next press picks it there.
      Press(app, platform::VK_F4);
      Drag(app, 530, 270, 500, 250);
      Press(app, platform::VK_F4);
    }
  }
  platform::set_message_box_handler(nullptr);
}

// A markup file of the data that does not read ends the level's start with a box naming the
// file; the program goes on, back where it was before the level.
TEST_F(LevelEditorTest, ADamagedMarkupFileOfTheDataIsNamedAndTheProgramGoesOn) {
  const std::string markup = "data/logic/levels/editor/editor.dat";
  std::string bytes;
  {
    std::ifstream in(markup, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(bytes.size(), 40u);
  std::ofstream(markup, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  std::vector<std::string> boxes;
  platform::set_message_box_handler([&boxes](std::string_view text, std::string_view caption, unsigned) {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    return platform::kIdOk;
  });
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  Step(app, 4);
  platform::set_message_box_handler(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Error: The level cannot be started:", 0), 0u) << boxes[0];
  EXPECT_NE(boxes[0].find("editor.dat"), std::string::npos) << boxes[0];
  EXPECT_NE(app.game_screen_system()->top_screen(), &screen) << "the level's screen is left";
  Step(app, 2);
}

// Presses, drags with the button held, Delete, Z and X in random order over the window: a place
// grabbed by a press and then deleted, or taken away by an undo, while the button is still down
// drags nothing afterwards. After every step the held handle's place is one of the places, the
// renderers and the dialog's place list stand for the places one to one, and undoing everything
// brings back the level's places.
TEST_F(LevelEditorTest, PressesDragsDeleteUndoAndRedoInAnyOrderNeverDragAGonePlace) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
  const gui::EditorCallbacks& c = editor.callbacks();
  const varok::game::logic::Places start = editor.place_list();
  const Gleam::WindowHandle window = app.GetMainWindow();
  const auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    bool held = false;
    int x = 600, y = 300;
    for (int i = 0; i < 30; ++i) {
      const int action = std::uniform_int_distribution<int>(0, 5)(rng);
      const size_t before = editor.place_list().size();
      const char* name = "";
      switch (action) {
        case 0:
          name = "press";
          if (held) platform::send_message(window, platform::WM_LBUTTONUP, 0, at(x, y));
          x = std::uniform_int_distribution<int>(380, 1000)(rng);
          y = std::uniform_int_distribution<int>(40, 700)(rng);
          platform::send_message(window, platform::WM_MOUSEMOVE, 0, at(x, y));
          Step(app);
          platform::send_message(window, platform::WM_LBUTTONDOWN, 1, at(x, y));
          held = true;
          break;
        case 1:
          name = "drag";
          x = std::clamp(x + std::uniform_int_distribution<int>(-40, 40)(rng), 380, 1000);
          y = std::clamp(y + std::uniform_int_distribution<int>(-40, 40)(rng), 40, 700);
          platform::send_message(window, platform::WM_MOUSEMOVE, held ? 1 : 0, at(x, y));
          break;
        case 2:
          name = "release";
          platform::send_message(window, platform::WM_LBUTTONUP, 0, at(x, y));
          held = false;
          break;
        case 3:
          name = "Delete";
          platform::send_message(window, platform::WM_KEYDOWN, platform::VK_DELETE, 0);
          platform::send_message(window, platform::WM_KEYUP, platform::VK_DELETE, 0xC0000000u);
          break;
        case 4:
          name = "Z";
          platform::send_message(window, platform::WM_KEYDOWN, 'Z', 0);
          platform::send_message(window, platform::WM_KEYUP, 'Z', 0xC0000000u);
          break;
        default:
          name = "X";
          platform::send_message(window, platform::WM_KEYDOWN, 'X', 0);
          platform::send_message(window, platform::WM_KEYUP, 'X', 0xC0000000u);
          break;
      }
      Step(app);
      const varok::game::logic::Places& places = editor.place_list();
      if (action >= 3 && places.size() != before)
        EXPECT_EQ(editor.handle(), nullptr) << "seed " << seed << " step " << i << " " << name;
      if (const auto& handle = editor.handle()) {
        const bool among = std::any_of(places.begin(), places.end(),
                                       [&handle](const varok::game::logic::Place& p) { return &p == &handle->place(); });
        ASSERT_TRUE(among) << "seed " << seed << " step " << i << " " << name;
      }
      ASSERT_EQ(editor.renderer_count(), places.size()) << "seed " << seed << " step " << i << " " << name;
      ASSERT_EQ(c.place_list.size(), places.size()) << "seed " << seed << " step " << i << " " << name;
      if (editor.selected_place() != nullptr) ASSERT_LT(editor.selected_index(), places.size());
    }
    if (held) platform::send_message(window, platform::WM_LBUTTONUP, 0, at(x, y));
    Step(app);
  }
  for (int i = 0; i < 1000 && editor.places().can_undo(); ++i) Press(app, 'Z');
  EXPECT_EQ(editor.place_list(), start);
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
    gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
    Click(app, 500, 250);
    Drag(app, 500, 250, 560, 300);
    places = editor.place_list().size();
    ASSERT_EQ(places, 7u);
    moved = editor.place_list().back().obj_creation_data().positions[0].pos;
    EXPECT_EQ(moved, (varok::game::logic::Vector2F{560, 300}));
    ClickSlot(app, screen.desktop(), 10);
    const varok::game::LevelDataFiles files = varok::game::logic::LevelMarking::level_data_files(screen.desktop().level_info().level_dir);
    EXPECT_NE(files.level_marking_file_path.find(user.path()), std::string::npos)
        << "saved into the per-user folder: " << files.level_marking_file_path;
    EXPECT_NE(files.objs_data_file_path.find(user.path()), std::string::npos) << files.objs_data_file_path;
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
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
    gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
    const size_t before = editor.place_list().size();
    int lists = 0;
    platform::set_file_chooser_handler([&](std::string_view, const std::vector<std::string>& extensions) {
      ++lists;
      EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".png"), extensions.end());
      return std::optional<std::vector<std::string>>({pictures + "Chair.png", pictures + "Chair_shadow.png"});
    });
    ClickSlot(app, screen.desktop(), 11);
    platform::set_file_chooser_handler(nullptr);
    EXPECT_EQ(lists, 1);
    places = editor.place_list().size();
    ASSERT_EQ(places, before + 1);
    const varok::game::logic::Place& chair = editor.place_list().back();
    EXPECT_EQ(chair.obj_name().str(), "editor/Chair");
    EXPECT_EQ(chair.obj_creation_data().shadow_id.str(), "../editor/Chair_shadow");
    at = chair.obj_creation_data().positions[0].pos;
    // Pending beside the level's per-user copy until the level is saved, and drawn from there;
    // the data folder gets nothing.
    for (const char* name : {"Chair.png", "Chair_shadow.png"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(PendingImport(name))) << name;
      EXPECT_FALSE(std::filesystem::exists(ImportCopy(name))) << name;
      EXPECT_EQ(core::object_picture_path("data\\Gui\\Objects", std::string("editor/") + name), PendingImport(name));
      EXPECT_FALSE(std::filesystem::exists(std::string("data/gui/objects/editor/") + name));
    }
    // Drawn as it will be once saved and opened again.
    Press(app, platform::VK_F6);
    Step(app);
    ExpectGolden(Area{"level_editor_imported_chair", 400, 300, 260, 240});
    Press(app, platform::VK_F5);
    Step(app);

    Press(app, 'Z');
    EXPECT_EQ(editor.place_list().size(), before) << "the import taken back";
    Press(app, 'X');
    ASSERT_EQ(editor.place_list().size(), places) << "and brought again";
    EXPECT_EQ(editor.place_list().back().obj_creation_data().positions[0].pos, at);
    ClickSlot(app, screen.desktop(), 10);
    // The save moves them into the per-user copy of the objects images folder.
    for (const char* name : {"Chair.png", "Chair_shadow.png"}) {
      EXPECT_TRUE(std::filesystem::is_regular_file(ImportCopy(name))) << name;
      EXPECT_FALSE(std::filesystem::exists(PendingImport(name))) << name;
    }
  }
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
  Press(app, platform::VK_F4);
  Step(app, 3);
  ASSERT_EQ(editor.place_list().size(), places);
  const varok::game::logic::Place& chair = editor.place_list().back();
  EXPECT_EQ(chair.obj_name().str(), "editor/Chair");
  EXPECT_EQ(chair.obj_creation_data().positions[0].pos, at);
  Press(app, platform::VK_F6);
  Step(app);
  // The picture shown is the per-user copy's: the data's objects folder has none.
  EXPECT_FALSE(std::filesystem::exists("data/gui/objects/editor"));
  ExpectGolden(Area{"level_editor_imported_chair", 400, 300, 260, 240});
}

// An import that is not saved leaves nothing: left with F4 and "Don't save", taken back and the
// level saved, or the program ended without a save. Nothing reaches the data folder.
TEST_F(LevelEditorTest, AnImportNotSavedWithItsLevelLeavesNothing) {
  enum Ending { kDontSave, kUndoThenSave, kQuit };
  for (const Ending ending : {kDontSave, kUndoThenSave, kQuit}) {
    {
      testing_support::ProgramInItsFolder app;
      gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
      gui::GameDesktop& desktop = screen.desktop();
      gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
      const size_t before = editor.place_list().size();
      ImportChair(app, desktop);
      ASSERT_EQ(editor.place_list().size(), before + 1) << ending;
      ASSERT_TRUE(std::filesystem::is_regular_file(PendingImport("Chair.png"))) << ending;
      platform::set_message_box_handler([](std::string_view, std::string_view caption, unsigned) {
        return caption == "Level editor" ? platform::kIdNo : platform::kIdOk;
      });
      if (ending == kDontSave) {
        Press(app, platform::VK_F4);
        EXPECT_EQ(desktop.game().edit_mode(), 0);
      } else if (ending == kUndoThenSave) {
        Press(app, 'Z');
        ASSERT_EQ(editor.place_list().size(), before);
        ClickSlot(app, desktop, 10);
      }
      platform::set_message_box_handler(nullptr);
      if (ending != kQuit) {
        for (const char* name : {"Chair.png", "Chair_shadow.png"})
          EXPECT_FALSE(std::filesystem::exists(PendingImport(name))) << name << " " << ending;
      }
    }
    for (const char* name : {"Chair.png", "Chair_shadow.png"}) {
      EXPECT_FALSE(std::filesystem::exists(PendingImport(name))) << name << " " << ending;
      EXPECT_FALSE(std::filesystem::exists(ImportCopy(name))) << name << " " << ending;
    }
    EXPECT_FALSE(std::filesystem::exists("data/gui/objects/editor")) << ending;
  }
}

// The records an import brought are saved only with a place that shows them: the chair pair or
// the ghost animation taken back with Z before the save, or dropped by leaving with "Don't save"
// before a later save, the objects and shadows files keep none that names a picture the save did
// not keep; the objects file written alone (slot 52) before the level is saved leaves them out.
// Opened again in a new run, the level shows no error and its objects list has neither.
TEST_F(LevelEditorTest, AnImportTakenBackLeavesNoRecordInTheSavedLevel) {
  const std::string pictures = testing_support::TestDataFolder() + "/objs_from_images/";
  struct Import {
    size_t slot;
    std::vector<std::string> files;
    const char* name;
  };
  const Import imports[] = {{11, {pictures + "Chair.png", pictures + "Chair_shadow.png"}, "Chair"},
                            {12, {pictures + "Ghost.a3d", pictures + "ghost.png"}, "Ghost"}};
  enum Ending { kUndoThenSave, kDontSaveThenSaveLater, kObjectsAloneThenDontSave };
  const auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const Import& import : imports) {
    for (const Ending ending : {kUndoThenSave, kDontSaveThenSaveLater, kObjectsAloneThenDontSave}) {
      SCOPED_TRACE(std::string(import.name) + " " + std::to_string(ending));
      varok::game::LevelDataFiles saved;
      {
        testing_support::ProgramInItsFolder app;
        gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
        gui::GameDesktop& desktop = screen.desktop();
        gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
        const size_t before = editor.place_list().size();
        platform::set_file_chooser_handler([&](std::string_view, const std::vector<std::string>&) {
          return std::optional<std::vector<std::string>>(import.files);
        });
        ClickSlot(app, desktop, import.slot);
        platform::set_file_chooser_handler(nullptr);
        ASSERT_EQ(editor.place_list().size(), before + 1) << ending;
        ASSERT_TRUE(std::filesystem::exists(PendingImport(""))) << ending;
        if (ending == kUndoThenSave) {
          Press(app, 'Z');
          ASSERT_EQ(editor.place_list().size(), before) << ending;
        } else {
          if (ending == kObjectsAloneThenDontSave) {
            ClickSlot(app, desktop, 52);
            const std::string objects =
                varok::game::logic::LevelMarking::level_data_files(desktop.level_info().level_dir).objs_data_file_path;
            ASSERT_NE(objects.find(user.path()), std::string::npos) << objects;
            const std::string text = read(objects);
            EXPECT_NE(text.find("<root"), std::string::npos) << text;
            EXPECT_EQ(text.find(import.name), std::string::npos) << text;
          }
          platform::set_message_box_handler([](std::string_view, std::string_view caption, unsigned) {
            return caption == "Level editor" ? platform::kIdNo : platform::kIdOk;
          });
          Press(app, platform::VK_F4);
          platform::set_message_box_handler(nullptr);
          ASSERT_EQ(desktop.game().edit_mode(), 0);
          Press(app, platform::VK_F4);
          Step(app);
          ASSERT_EQ(desktop.game().edit_mode(), 1);
          ASSERT_EQ(editor.place_list().size(), before) << ending;
          // The level's own objects offered in the panel went with the places.
          Step(app);
          for (const auto& [group, name] : editor.callbacks().static_obj_list)
            EXPECT_EQ(name.find(import.name), std::string::npos) << name;
        }
        ClickSlot(app, desktop, 10);
        EXPECT_FALSE(editor.has_unsaved_changes()) << ending;
        if (ending == kUndoThenSave) {
          // The save left the import out: a redo cannot bring back a place naming it.
          Press(app, 'X');
          EXPECT_EQ(editor.place_list().size(), before);
          EXPECT_FALSE(editor.has_unsaved_changes());
        }
        saved = varok::game::logic::LevelMarking::level_data_files(desktop.level_info().level_dir);
      }
      for (const std::string& path : {saved.objs_data_file_path, saved.shadows_data_file_path}) {
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << path << " " << ending;
        ASSERT_NE(path.find(user.path()), std::string::npos) << path << " " << ending;
        const std::string text = read(path);
        EXPECT_EQ(text.find(import.name), std::string::npos) << path << " " << ending << "\n" << text;
      }
      EXPECT_FALSE(std::filesystem::exists(PendingImport(""))) << ending;
      EXPECT_FALSE(std::filesystem::exists(ImportCopy(""))) << ending;
      EXPECT_FALSE(std::filesystem::exists("data/gui/objects/editor")) << ending;

      std::vector<std::string> boxes;
      platform::set_message_box_handler([&boxes](std::string_view text, std::string_view caption, unsigned) {
        boxes.push_back(std::string(caption) + ": " + std::string(text));
        return platform::kIdOk;
      });
      {
        testing_support::ProgramInItsFolder app;
        gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
        Step(app, 3);
        const gui::EditorCallbacks& c = gui::editor_tools(screen.desktop())->editor()->callbacks();
        for (const auto& [group, name] : c.obj_list) EXPECT_EQ(name.find(import.name), std::string::npos) << name;
        core::ObjsDataReader* reader = screen.desktop().objs_data_reader();
        ASSERT_NE(reader, nullptr);
        for (const auto& record : reader->level_objs_data())
          EXPECT_EQ(std::string(record->name.str()).find(import.name), std::string::npos) << ending;
      }
      platform::set_message_box_handler(nullptr);
      EXPECT_TRUE(boxes.empty()) << ending << ": " << (boxes.empty() ? std::string() : boxes.front());
      // The next case starts from the data's level again.
      for (const std::string& path : {saved.objs_data_file_path, saved.shadows_data_file_path, saved.level_marking_file_path})
        if (path.find(user.path()) != std::string::npos) std::filesystem::remove(path);
    }
  }
}

// What a stopped run left pending is settled when the editor next opens the level: a picture the
// saved places name moves in (the save got as far as the markup), any other is dropped.
TEST_F(LevelEditorTest, PendingImportsAStoppedRunLeftAreSettledOnTheNextEntry) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  ImportChair(app, desktop);
  ClickSlot(app, desktop, 10);
  ASSERT_TRUE(std::filesystem::is_regular_file(ImportCopy("Chair.png")));
  Press(app, platform::VK_F4);
  ASSERT_EQ(desktop.game().edit_mode(), 0);
  // As a run stopped after writing the markup, or while an import waited, leaves them.
  const auto write = [](const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write(PendingImport("Chair.png"), "the chair the saved level names");
  write(PendingImport("Left.png"), "an import never saved");
  // Play never shows what waits.
  EXPECT_EQ(core::object_picture_path("data\\Gui\\Objects", "editor/Chair.png"), ImportCopy("Chair.png"));
  Press(app, platform::VK_F4);
  Step(app);
  EXPECT_EQ(desktop.game().edit_mode(), 1);
  EXPECT_FALSE(std::filesystem::exists(PendingImport("Left.png")));
  EXPECT_FALSE(std::filesystem::exists(ImportCopy("Left.png")));
  EXPECT_FALSE(std::filesystem::exists(PendingImport("Chair.png")));
  std::ifstream in(ImportCopy("Chair.png"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "the chair the saved level names");
  EXPECT_FALSE(std::filesystem::exists("data/gui/objects/editor"));
}

// Key E asks first: No changes nothing and takes no step; Yes clears the flag on every place.
TEST_F(LevelEditorTest, KeyEAsksBeforeClearingTheFlagOfEveryPlace) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::EditorInterface& editor = *gui::editor_tools(screen.desktop())->editor();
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

// A reload takes the level's places afresh and forgets the steps before it: a place added and
// dropped with F4 and "Don't save" does not come back with Z on the next entry, and the places of
// the level left do not come into the level opened from the panel's list. Opening another level
// with unsaved places asks first, as F4 does: Cancel stays, No drops them and opens it.
TEST_F(LevelEditorTest, UndoNeverCrossesAReloadAndOpeningALevelAsksForUnsavedPlaces) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  const gui::EditorCallbacks& c = editor.callbacks();
  const size_t places = editor.place_list().size();
  std::vector<std::string> asked;
  int answer = platform::kIdNo;
  platform::set_message_box_handler([&](std::string_view text, std::string_view caption, unsigned) {
    if (caption != "Level editor") return platform::kIdOk;
    asked.push_back(std::string(text));
    return answer;
  });
  Click(app, 500, 250);
  ASSERT_EQ(editor.place_list().size(), places + 1);
  Key(app, platform::VK_F4);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_EQ(desktop.game().edit_mode(), 0);
  Key(app, platform::VK_F4);
  ASSERT_EQ(editor.place_list().size(), places);
  Key(app, 'Z');
  EXPECT_EQ(editor.place_list().size(), places) << "the dropped place stays dropped";
  EXPECT_FALSE(editor.places().can_undo());

  const auto garden = std::find_if(c.level_names.begin(), c.level_names.end(),
                                   [](const std::string& name) { return name.find("garden") != std::string::npos; });
  ASSERT_NE(garden, c.level_names.end());
  ClickListLine(app, desktop, 0, static_cast<int>(garden - c.level_names.begin()));
  Click(app, 500, 250);
  ASSERT_EQ(editor.place_list().size(), places + 1);
  asked.clear();
  answer = platform::kIdCancel;
  ClickSlot(app, desktop, 0);
  ASSERT_EQ(asked.size(), 1u) << "unsaved places: asked first";
  EXPECT_NE(asked[0].find("opening"), std::string::npos) << asked[0];
  EXPECT_EQ(desktop.level_info().level_name, "editor") << "Cancel stays";
  EXPECT_EQ(editor.place_list().size(), places + 1);
  answer = platform::kIdNo;
  ClickSlot(app, desktop, 0);
  Step(app, 2);
  UpdateWhile(app, 40, [&] { return !(desktop.is_enabled() && app.game_screen_system()->top_screen() == &screen); });
  platform::set_message_box_handler(nullptr);
  ASSERT_NE(desktop.level_info().level_name, "editor");
  ASSERT_EQ(desktop.game().edit_mode(), 1);
  const varok::game::logic::Places opened = editor.place_list();
  EXPECT_FALSE(editor.has_unsaved_changes());
  Key(app, 'Z');
  EXPECT_EQ(editor.place_list(), opened) << "no step of the level left comes into this one";
  EXPECT_FALSE(editor.has_unsaved_changes());
}

// F5 in play shows the panel while the editor holds none of the level's places (edit mode fills
// them, leaving it with "Don't save" leaves the dropped ones): its buttons and fields that work on
// the places or save them do nothing, and the level's saved copy is never written from there.
TEST_F(LevelEditorTest, OutOfEditModeThePanelOffersNothingThatWorksOnThePlaces) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevel(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  const varok::game::LevelDataFiles copies = varok::game::logic::LevelMarking::user_copies(
      varok::game::logic::LevelMarking::level_data_files_in_data(desktop.level_info().level_dir),
      Gleam::GetAppDataFolder());
  ASSERT_NE(copies.level_marking_file_path.find(user.path()), std::string::npos) << copies.level_marking_file_path;
  platform::set_message_box_handler([](std::string_view, std::string_view caption, unsigned) {
    return caption == "Level editor" ? platform::kIdNo : platform::kIdOk;
  });
  for (const bool edited_before : {false, true}) {
    if (edited_before) {
      Key(app, platform::VK_F4);
      Click(app, 500, 250);
      Key(app, platform::VK_F4);  // "Don't save"
      ASSERT_EQ(desktop.game().edit_mode(), 0);
    }
    Key(app, platform::VK_F5);
    gui::EditorPanel& panel = *gui::editor_tools(desktop)->editor_panel();
    ASSERT_TRUE(panel.is_visible()) << edited_before;
    ClickSlot(app, desktop, 10);
    EXPECT_FALSE(std::filesystem::exists(copies.level_marking_file_path)) << edited_before;
    EXPECT_NE(panel.status().find("F4 first"), std::string::npos) << panel.status();
    const size_t places = editor.place_list().size();
    ClickSlot(app, desktop, 27);  // delete_place
    TypeInField(app, desktop, gui::EditorPanel::field_x, u"12");
    EXPECT_TRUE(panel.rows().row(panel.row_of(gui::EditorPanel::field_x)).marked) << edited_before;
    EXPECT_EQ(editor.place_list().size(), places);
    EXPECT_EQ(desktop.game().marking().places().size(), 6u) << "the level's places as they were";
    Key(app, platform::VK_F6);
  }
  platform::set_message_box_handler(nullptr);
  // In edit mode the same button saves.
  Key(app, platform::VK_F4);
  EXPECT_EQ(gui::editor_tools(desktop)->editor_panel()->status().find("F4 first"), std::string::npos);
  ClickSlot(app, desktop, 10);
  EXPECT_TRUE(std::filesystem::is_regular_file(copies.level_marking_file_path));
}

// A scale that would carry the picture's corners past what the markup's reader takes (100 on a
// place showing a 1024 x 768 background) is refused by its field, as one the quad cannot take;
// and a markup that does not read back (a quad pushed that far by other means) is not written:
// the box names it and the saved copy stays as it was.
TEST_F(LevelEditorTest, AScaleTheReaderWouldRefuseIsRefusedAndAMarkupThatDoesNotReadBackIsNotWritten) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
  using P = gui::EditorPanel;
  P& panel = *gui::editor_tools(desktop)->editor_panel();
  ClickListLine(app, desktop, 8, 0);  // "0 garden_background"
  ClickSlot(app, desktop, 13);
  ASSERT_EQ(editor.selected_index(), 0u);
  const auto pos = [&editor]() -> const varok::game::logic::Position& {
    return editor.place_list()[0].obj_creation_data().positions[0];
  };
  const gui::EditorCallbacks& c = editor.callbacks();
  ASSERT_EQ(pos().image.size, (varok::game::logic::Vector2F{1024, 768}));
  const varok::game::logic::Position before = pos();
  TypeInField(app, desktop, P::field_scale, u"100");
  EXPECT_TRUE(panel.rows().row(panel.row_of(P::field_scale)).marked);
  EXPECT_EQ(pos(), before);
  EXPECT_EQ(c.quad_scale, 1.f) << "the field shows the scale the quad kept";
  TypeInField(app, desktop, P::field_scale, u"10");
  EXPECT_EQ(pos().image.scale, 10.f) << "a scale the reader takes is taken";
  EXPECT_TRUE(varok::game::logic::plausible(pos().image));

  ClickSlot(app, desktop, 10);
  const varok::game::LevelDataFiles copies =
      varok::game::logic::LevelMarking::level_data_files(desktop.level_info().level_dir);
  ASSERT_NE(copies.level_marking_file_path.find(user.path()), std::string::npos);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string saved = bytes(copies.level_marking_file_path);
  // What no field lets through now: a corner far past the scenes.
  editor.places().places[0].obj_creation_data().positions[0].image.corners[2].x = 20000;
  std::vector<std::string> boxes;
  platform::set_message_box_handler([&boxes](std::string_view text, std::string_view, unsigned) {
    boxes.push_back(std::string(text));
    return platform::kIdOk;
  });
  ClickSlot(app, desktop, 10);
  platform::set_message_box_handler(nullptr);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(copies.level_marking_file_path), std::string::npos) << boxes[0];
  EXPECT_EQ(bytes(copies.level_marking_file_path), saved) << "the saved copy keeps what it held";
}

// While a field of the panel has the keyboard, the keys typed are the field's: Space does not
// pause the level, Escape opens no break menu, the arrows scroll no scene, and every Backspace the
// window sends (a key down and the character 8) takes one character. A value taken gives the keys
// back to the play field.
TEST_F(LevelEditorTest, KeysTypedIntoAPanelFieldStayInTheField) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  using P = gui::EditorPanel;
  P& panel = *gui::editor_tools(desktop)->editor_panel();
  varok::gleam::EditRowList& rows = panel.rows();
  const int row = panel.row_of(P::field_data_name);
  TypeInField(app, desktop, P::field_data_name, u"ab");
  const varok::gleam::EditBox* box = rows.field_of(row);
  ASSERT_NE(box, nullptr);
  const auto origin = panel.absolute_position();
  Click(app, origin.x + rows.x + box->x + box->width - 4, origin.y + rows.y + box->y + box->height / 2);
  ASSERT_TRUE(varok::gleam::text_entry_focused());
  TypeKeys(app, u"c d");
  Key(app, platform::VK_ESCAPE);
  EXPECT_EQ(app.game_screen_system()->top_screen(), &screen) << "no pause, no break menu";
  EXPECT_FALSE(desktop.is_paused());
  // Held, as the scene scrolls while an arrow is down.
  const Gleam::WindowHandle window = app.GetMainWindow();
  for (const uint32_t key : {platform::VK_LEFT, platform::VK_RIGHT}) {
    platform::send_message(window, platform::WM_KEYDOWN, key, 0);
    Step(app);
    EXPECT_EQ(desktop.scroll_keys(), (std::pair<bool, bool>{false, false})) << "no scrolling, key " << key;
    platform::send_message(window, platform::WM_KEYUP, key, 0xC0000000u);
    Step(app);
  }
  EXPECT_EQ(box->text(), u"abc d");
  for (int i = 0; i < 3; ++i) Key(app, platform::VK_BACK);
  EXPECT_EQ(box->text(), u"ab") << "each Backspace one character";
  Key(app, platform::VK_RETURN);
  EXPECT_FALSE(varok::gleam::text_entry_focused());
  Key(app, platform::VK_SPACE);
  EXPECT_NE(app.game_screen_system()->top_screen(), &screen) << "Space pauses the level again";
}

// The designer's hand while the program waits in the file list: time passes as the program looks
// at the clock there (its loop, paced by that clock, would else wait for a millisecond that never
// comes), and a few updates after each of their moves the next one reaches the window. Once they
// are done a list still open is cancelled with Escape, so that a list that takes no answer fails
// the test instead of holding it.
class HandAtTheFileList final : public platform::Clock {
 public:
  using Move = std::function<void()>;
  HandAtTheFileList(testing_support::ManualClock& time, Gleam::WindowHandle window, std::function<bool()> list_open,
                    std::vector<Move> moves)
      : m_time(time), m_window(window), m_list_open(std::move(list_open)), m_moves(std::move(moves)),
        m_main(std::this_thread::get_id()) {
    platform::set_clock(this);
  }
  ~HandAtTheFileList() override { platform::set_clock(&m_time); }

  uint32_t tick_count_ms() override {
    pass(1);
    return m_time.tick_count_ms();
  }
  int64_t performance_counter() override { return m_time.performance_counter(); }
  int64_t performance_frequency() override { return m_time.performance_frequency(); }
  void sleep_ms(uint32_t n) override {
    m_time.ms += n;
    pass(0);
  }
  size_t moves_made() const { return m_next; }

 private:
  void pass(uint32_t ms) {
    if (std::this_thread::get_id() != m_main || m_moving || !m_list_open()) return;
    m_time.ms += ms;
    if (m_time.ms < m_due) return;
    m_due = m_time.ms + 100;
    m_moving = true;
    if (m_next < m_moves.size()) {
      m_moves[m_next++]();
    } else {
      platform::send_message(m_window, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0);
    }
    m_moving = false;
  }

  testing_support::ManualClock& m_time;
  Gleam::WindowHandle m_window;
  std::function<bool()> m_list_open;
  std::vector<Move> m_moves;
  std::thread::id m_main;
  size_t m_next = 0;
  uint32_t m_due = 0;
  bool m_moving = false;
};

// The import button opens the program's own file list, over the editor's panel, and while it
// waits it alone takes the mouse: the panel's next_plane and import buttons under it do nothing
// (no second list, no second import). Two pictures chosen and OK pressed import them once, and
// the OK press adds no place on the scene under it; the play field has its keys again (Z takes
// the import back).
TEST_F(LevelEditorTest, TheFileListStandsOverThePanelAndAloneTakesTheMouseUntilAnswered) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenEditorLevelInEditMode(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::PlayFieldEditorTools& tools = *gui::editor_tools(desktop);
  gui::EditorInterface& editor = *tools.editor();
  gui::EditorPanel& panel = *tools.editor_panel();
  gui::FileListPanel& list = *tools.file_list();
  ASSERT_EQ(editor.edit_mode(), gui::EditorInterface::mode_places) << "a press on the scene would add a place";
  const std::string pictures = testing_support::TestDataFolder() + "/objs_from_images";
  list.set_folder(pictures);
  const size_t places = editor.place_list().size();
  const Gleam::WindowHandle window = app.GetMainWindow();
  const auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
  const auto press = [window, at](int x, int y, bool release = true) {
    platform::send_message(window, platform::WM_MOUSEMOVE, 0, at(x, y));
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, at(x, y));
    if (release) platform::send_message(window, platform::WM_LBUTTONUP, 0, at(x, y));
  };
  const auto panel_button = [&panel](size_t slot) {
    const auto r = panel.button_rect(slot);
    return varok::math::Point2<int>{panel.absolute_position().x + (r.left + r.right) / 2,
                                    panel.absolute_position().y + (r.top + r.bottom) / 2};
  };
  const auto entry = [&list](const std::string& name) {
    const auto& entries = list.entries();
    const auto found = std::find(entries.begin(), entries.end(), name);
    EXPECT_NE(found, entries.end()) << name;
    const auto r = list.entry_rect(static_cast<int>(found - entries.begin()));
    return varok::math::Point2<int>{list.absolute_position().x + r.left + 20, list.absolute_position().y + (r.top + r.bottom) / 2};
  };
  bool over_the_panel = false;
  varok::math::Point2<int> ok{};
  std::vector<HandAtTheFileList::Move> moves = {
      [&] {
        // Where the list and the panel overlap, the list is what the mouse meets.
        Gleam::WidgetManager& widgets = *desktop.impl().manager;
        const int x = list.absolute_position().x + 10;
        const int y = list.absolute_position().y + 10;
        ASSERT_LT(x, panel.absolute_position().x + static_cast<int>(panel.dimensions().width));
        for (const Gleam::WidgetContainer* w = widgets.GetWidgetAt(x, y); w != nullptr; w = w->parent)
          over_the_panel = over_the_panel || w == &list.impl();
      },
      [&] { press(panel_button(7).x, panel_button(7).y); },
      [&] { press(panel_button(11).x, panel_button(11).y); },
      [&] { press(entry("Chair.png").x, entry("Chair.png").y); },
      [&] { press(entry("Chair_shadow.png").x, entry("Chair_shadow.png").y); },
      [&] {
        const auto r = list.ok_rect();
        ok = {list.absolute_position().x + (r.left + r.right) / 2, list.absolute_position().y + (r.top + r.bottom) / 2};
        press(ok.x, ok.y, false);
      },
  };
  {
    HandAtTheFileList hand(clock, window, [&list] { return list.is_visible(); }, std::move(moves));
    ClickSlot(app, desktop, 11);
    EXPECT_EQ(hand.moves_made(), 6u) << "the list took its answer from the designer";
  }
  platform::send_message(window, platform::WM_LBUTTONUP, 0, at(ok.x, ok.y));
  Step(app, 2);
  EXPECT_TRUE(over_the_panel);
  EXPECT_FALSE(list.is_visible());
  EXPECT_EQ(editor.plane_index(), 0u) << "the panel's button under the list did nothing";
  ASSERT_EQ(editor.place_list().size(), places + 1) << "one import, and no place under the OK button";
  EXPECT_EQ(editor.place_list().back().obj_name().str(), "editor/Chair");
  EXPECT_TRUE(desktop.impl().manager->modalLayers.empty());
  EXPECT_FALSE(varok::gleam::text_entry_focused());
  Key(app, 'Z');
  EXPECT_EQ(editor.place_list().size(), places) << "the play field's keys are back";
}

// A per-user masks file that reads only in part is kept aside and the designer told where, as a
// damaged markup copy is; the data's masks are read in its place, and the masks painted since are
// kept in a new copy when the program ends, run after run.
TEST_F(LevelEditorTest, ADamagedUserMasksFileIsKeptAsideAndTheMasksPaintedSinceAreKept) {
  std::string user_masks;
  {
    testing_support::ProgramInItsFolder app;
    gui::GameScreen& screen = OpenEditorLevel(app);
    ASSERT_NE(screen.desktop().objs_data_reader(), nullptr);
    user_masks = screen.desktop().objs_data_reader()->masks_user_file();
  }
  ASSERT_NE(user_masks.find(user.path()), std::string::npos) << user_masks;
  std::filesystem::create_directories(std::filesystem::path(user_masks).parent_path());
  const std::string damaged = "VRK1 a masks file cut short";
  std::ofstream(user_masks, std::ios::binary) << damaged;
  std::vector<std::string> boxes;
  platform::set_message_box_handler([&boxes](std::string_view text, std::string_view caption, unsigned) {
    boxes.push_back(std::string(caption) + ": " + std::string(text));
    return platform::kIdOk;
  });
  std::string mask_name;
  {
    auto program = std::make_unique<testing_support::ProgramInItsFolder>();
    testing_support::ProgramInItsFolder& app = *program;
    gui::GameScreen& screen = OpenEditorLevel(app);
    varok::gleam::app_config().sync_values();
    gui::GameDesktop& desktop = screen.desktop();
    gui::EditorInterface& editor = *gui::editor_tools(desktop)->editor();
    Key(app, platform::VK_F4);
    Step(app, 2);
    const auto told = std::find_if(boxes.begin(), boxes.end(),
                                   [](const std::string& box) { return box.rfind("Damaged files: ", 0) == 0; });
    ASSERT_NE(told, boxes.end()) << "the designer is told";
    EXPECT_NE(told->find(user_masks + ".damaged"), std::string::npos) << *told;
    editor.select_place(5);  // the free place
    ClickSlot(app, desktop, 4);
    Click(app, 420, 480);  // on the cup
    mask_name = std::string(editor.place_list()[5].obj_name().str());
    ASSERT_EQ(mask_name.rfind("mask_", 0), 0u) << mask_name;
    ClickSlot(app, desktop, 3);
    Drag(app, 430, 490, 440, 490);
    program.reset();
  }
  platform::set_message_box_handler(nullptr);
  varok::gleam::app_config().set<bool>("debug/@cheating", false);
  varok::gleam::app_config().sync_values();
  std::ifstream aside(user_masks + ".damaged", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), damaged)
      << "the damaged copy lies aside as it was";
  varok::game::core::ObjsDataReader kept;
  kept.set_masks_user_file(user_masks);
  kept.read_masks();
  EXPECT_FALSE(kept.masks_damaged());
  const varok::game::core::MaskDataPtr saved = kept.mask_data(mask_name);
  ASSERT_NE(saved, nullptr) << "the painted mask is kept in " << user_masks;
  EXPECT_GT(std::count_if(saved->mask().begin(), saved->mask().end(), [](uint8_t v) { return v != 0; }), 0);
}

// F2 saves the level in progress in play only: in edit mode the level holds the editor's view of
// its objects, which the next start would set aside as damaged.
TEST_F(LevelEditorTest, F2InEditModeSavesNoLevelInProgress) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenCampaignLevel(app);
  ASSERT_NE(gui::editor_tools(desktop)->editor(), nullptr);
  const std::string save = gui::session()->saved_game_path(desktop.level_info().level_action_id.level_id.str());
  ASSERT_FALSE(save.empty());
  std::filesystem::remove(save);
  Key(app, platform::VK_F4);
  ASSERT_EQ(desktop.game().edit_mode(), 1);
  Key(app, platform::VK_F2);
  EXPECT_FALSE(std::filesystem::exists(save)) << "no save in edit mode";
  Key(app, platform::VK_F4);
  ASSERT_EQ(desktop.game().edit_mode(), 0);
  Key(app, platform::VK_F2);
  EXPECT_TRUE(std::filesystem::exists(save)) << "in play F2 saves";
}

// Leaving edit mode makes the level's objects and its task list afresh: the head-up display's task
// panel drops the elements of the list edit mode replaced at once, and the new list's join it from
// the first update (fading in), instead of the old names standing there until they are found
// done.
TEST_F(LevelEditorTest, LeavingEditModeEmptiesTheTaskPanelOfTheListItReplaced) {
  testing_support::ProgramInItsFolder app;
  gui::GameDesktop& desktop = OpenCampaignLevel(app);
  gui::Interface* hud = desktop.interface_();
  ASSERT_NE(hud, nullptr);
  Step(app, 30);
  const size_t shown = hud->task_element_count();
  ASSERT_GT(shown, 0u);
  for (size_t k = 0; k < shown; ++k) ASSERT_EQ(hud->task_element_alpha(k), 255) << k;
  const std::shared_ptr<varok::game::logic::TaskList> before = desktop.game().task_list();
  Key(app, platform::VK_F4);
  ASSERT_EQ(desktop.game().edit_mode(), 1);
  Key(app, platform::VK_F4);
  ASSERT_EQ(desktop.game().edit_mode(), 0);
  ASSERT_NE(desktop.game().task_list(), before) << "a new task list";
  ASSERT_EQ(hud->task_element_count(), shown);
  for (size_t k = 0; k < shown; ++k) EXPECT_LT(hud->task_element_alpha(k), 255) << "element " << k << " joins anew";
  Step(app, 20);
  for (size_t k = 0; k < shown; ++k) EXPECT_EQ(hud->task_element_alpha(k), 255) << k;
}

}  // namespace
