// The main menu's developer aids in the real program, headless on the software path: B opens the
// brush-effect editor, where a stroke painted by hand is replayed with P (golden frames), saved
// with F2 and, after a restart, loaded with F3 and replayed to the same frames; D writes the
// objects list for translators once per press.
#include "Gui/editor/BrushEffectEditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/BrushEffect.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "main/GameScreen.h"
#include "main/TrophyScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Config.h"
#include "support/GameProgram.h"
#include "support/ProgramData.h"
#include "support/RunProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace fs = std::filesystem;

constexpr uint32_t kKeyB = 0x42, kKeyD = 0x44, kKeyP = 0x50;

std::string aids_bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class MenuDeveloperAidsTest : public testing_support::SoftwareGameRun {
 protected:
  void SetUp() override {
    SoftwareGameRun::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(testing_support::EditProgramData(
        program.path(), "config/config.cfg.xml", "<tutor remind_interval=\"60\"/>",
        "<tutor remind_interval=\"60\"/><debug brush_effect_editing=\"true\" cheating=\"true\"/>"));
  }
  // The editor's stroke played from its start, with the area of the stroke at two updates.
  void PlayAndExpectGoldens(varok::game::GameApp& app) {
    Press(app, kKeyP);
    auto* editor = Top<gui::BrushEffectEditor>(app);
    ASSERT_NE(editor, nullptr) << TopName(app);
    ASSERT_EQ(editor->effect().state(), gui::BrushEffect::state_playing);
    Step(app, 2);
    ExpectGolden(Area{"brush_editor_playing_early", 200, 280, 480, 200});
    Step(app, 4);
    ExpectGolden(Area{"brush_editor_playing_late", 200, 280, 480, 200});
  }
};

TEST_F(MenuDeveloperAidsTest, AStrokePaintedByHandIsSavedAndPlaysTheSameAfterARestart) {
  {
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app);
    auto* menu = Top<gui::MainMenuScreen>(app);
    ASSERT_NE(menu, nullptr) << TopName(app);
    varok::gleam::app_config().set<bool>("debug/@brush_effect_editing", false);
    Press(app, kKeyB);
    Step(app, 2);
    EXPECT_EQ(Top<gui::MainMenuScreen>(app), menu) << "the switch is off: " << TopName(app);
    varok::gleam::app_config().set<bool>("debug/@brush_effect_editing", true);
    Press(app, kKeyB);
    Step(app, 2);
    auto* editor = Top<gui::BrushEffectEditor>(app);
    ASSERT_NE(editor, nullptr) << TopName(app);
    // The demo's area of 800 x 600, in the middle of the screen.
    EXPECT_EQ(editor->dimensions(), (varok::math::Point2<int>{800, 600}));
    EXPECT_EQ(editor->control().position(), (varok::math::Point2<int>{112, 84}));

    // A wave across the area: pressed, dragged over eight updates, released.
    MoveTo(app, 240, 380);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (380 << 16) | 240);
    Step(app);
    ASSERT_EQ(editor->effect().state(), gui::BrushEffect::state_painting);
    for (int i = 1; i <= 8; ++i) MoveTo(app, 240 + 50 * i, 380 + (i % 2 == 0 ? -60 : 60));
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, (320 << 16) | 640);
    Step(app);
    EXPECT_EQ(editor->effect().state(), gui::BrushEffect::state_idle);
    ASSERT_EQ(editor->effect().stroke_keys().positions.size(), 10u);
    EXPECT_EQ(editor->effect().stroke_keys().positions.front().position, (varok::math::Vector2<float>{128, 296}));
    ExpectGolden(Area{"brush_editor_painted", 200, 280, 480, 200});

    // The mouse away from the stroke: the outline follows the stroke, not the mouse.
    MoveTo(app, 150, 700);
    PlayAndExpectGoldens(app);
    Press(app, platform::VK_F2);
    ASSERT_TRUE(fs::exists(program / "brush_data.dat"));
    // The file against the stroke as recorded, read by a struct reader of its own.
    std::ofstream list(program / "stroke.txt");
    list << std::setprecision(9) << "picture 800 600\nbrush 40 255 16\n";
    for (const varok::g::PositionKey& key : editor->effect().stroke_keys().positions)
      list << key.time << " " << key.position.x << " " << key.position.y << "\n";
    list.close();
    const testing_support::ProgramRun read = testing_support::RunProgram(
        {"/usr/bin/python3", std::string(VAROK_REPOSITORY) + "/tests/Gui/scene/check_stroke_file.py", program / "stroke.txt",
         program / "brush_data.dat"},
        true);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    Press(app, platform::VK_ESCAPE);
    Step(app, 2);
    EXPECT_EQ(Top<gui::MainMenuScreen>(app), menu) << TopName(app);
    app.Shutdown();
  }
  const std::string saved = aids_bytes_of(program / "brush_data.dat");
  {
    testing_support::ProgramInItsFolder app;
    ToTheMainMenu(app);
    Press(app, kKeyB);
    Step(app, 2);
    auto* editor = Top<gui::BrushEffectEditor>(app);
    ASSERT_NE(editor, nullptr) << TopName(app);
    EXPECT_TRUE(editor->effect().stroke_keys().positions.empty());
    Press(app, platform::VK_F3);
    ASSERT_EQ(editor->effect().stroke_keys().positions.size(), 10u);
    MoveTo(app, 150, 700);
    PlayAndExpectGoldens(app);
    Press(app, platform::VK_F2);
    EXPECT_EQ(aids_bytes_of(program / "brush_data.dat"), saved);
  }
}

// D writes the page and the pictures of the demo's titled objects; a held D does not write them
// again, a new press does.
TEST_F(MenuDeveloperAidsTest, DWritesTheObjectsListOncePerPress) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  ASSERT_NE(Top<gui::MainMenuScreen>(app), nullptr) << TopName(app);
  platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, kKeyD, 1);
  Step(app);
  const fs::path page = program / "items.html";
  ASSERT_TRUE(fs::exists(page));
  const std::string text = aids_bytes_of(page);
  EXPECT_TRUE(text.starts_with("<BODY>\n<meta charset=\"utf-8\">\n")) << text;
  EXPECT_NE(text.find("Language file path: menu/objs/obj/cup<BR>\nTitle: Cup<BR>\nPair title: Two cups<BR>\n"
                      "<img src=\"./ObjsLocalizeImages//cup.jpg\">\n<BR>\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(fs::exists(program / "ObjsLocalizeImages/cup.jpg"));
  // Every titled presentation of the demo, by html.parser, ElementTree and identify.
  const testing_support::ProgramRun checked = testing_support::RunProgram(
      {"/usr/bin/python3", std::string(VAROK_REPOSITORY) + "/tests/main/check_items_html.py", program.path()}, true);
  EXPECT_EQ(checked.exitCode, 0) << checked.output;
  // The key held: the window repeats its press.
  fs::remove(page);
  for (int i = 0; i < 3; ++i) {
    platform::send_message(app.GetMainWindow(), platform::WM_KEYDOWN, kKeyD, 0x40000001u);
    Step(app);
  }
  EXPECT_FALSE(fs::exists(page)) << "a held key writes once";
  platform::send_message(app.GetMainWindow(), platform::WM_KEYUP, kKeyD, 0xC0000001u);
  Press(app, kKeyD);
  ASSERT_TRUE(fs::exists(page));
  EXPECT_EQ(aids_bytes_of(page), text);
}

// The developer's start: a player logged in, the menu begins a fresh campaign and the map the level
// of "debug/@start_level_id", the levels before it played out; its scene comes, and left by the
// head-up display's map button, the map is the player's again: its back button asks for a break.
class DeveloperStartTest : public testing_support::SoftwareGameRun, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SoftwareGameRun::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(testing_support::EditProgramData(program.path(), "config/config.cfg.xml", "<tutor remind_interval=\"60\"/>",
                                                 std::string("<tutor remind_interval=\"60\"/><debug cheating=\"true\" "
                                                             "skip_dialogs=\"true\" start_level_id=\"") +
                                                     GetParam() + "\"/>"));
  }
};

TEST_P(DeveloperStartTest, TheMapStartsTheLevelAndTakesClicksAfterIt) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app);
  auto* game = WaitFor<varok::game::gui::GameScreen>(app, 200);
  ASSERT_NE(game, nullptr) << "the developer's level: " << TopName(app);
  const auto progress = app.game_screen_system()->session_controller()->session()->progress();
  EXPECT_EQ(progress->level_id_curr().str(), GetParam());
  Settle(app, 20);
  ASSERT_NE(game->desktop().interface_(), nullptr);
  ClickControl(app, game->desktop().interface_()->leave_button());
  auto* map = WaitFor<varok::game::gui::CampaignScreen>(app, 100);
  ASSERT_NE(map, nullptr) << TopName(app);
  Settle(app, 20);
  EXPECT_TRUE(map->control().is_enabled()) << "the map takes no click";
  ClickControl(app, map->back());
  auto* ask = WaitFor<varok::game::gui::GameBreakScreen>(app, 20);
  ASSERT_NE(ask, nullptr) << "the map's back button: " << TopName(app);
  // The level played to its end, the menu's trophy room, whose campaign manager the switch sends to
  // the level again, opens as ever: nothing is played out on its behalf.
  PlayThroughProgress(app, {GetParam()});
  Settle(app, 30);
  ClickControl(app, ask->button(varok::game::gui::GameBreakScreen::kExit));
  auto* menu = WaitFor<varok::game::gui::MainMenuScreen>(app, 30);
  ASSERT_NE(menu, nullptr) << TopName(app);
  const std::vector<varok::StrDup> open = progress->open_levels();
  ASSERT_FALSE(open.empty());
  ClickControl(app, menu->trophy_room_button());
  EXPECT_NE(WaitFor<varok::game::gui::TrophyScreen>(app, 30), nullptr) << TopName(app);
  EXPECT_EQ(progress->open_levels(), open) << "levels played out by the trophy room's manager";
}

INSTANTIATE_TEST_SUITE_P(EachFreshCampaign, DeveloperStartTest, testing::Values("0;1", "2;1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param[0] == '0' ? "garden" : "twins");
                         });

}  // namespace
