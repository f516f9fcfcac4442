// The task-list panel in the real program, headless on the software path: the pantry (by keys),
// the study (by image) and the attic (pairs) opened by their developer keys show their
// panels; in the garden a taken entry leaves the way the common skin's first readable kind says
// (a fade, the brush with its sounds, the pen's cross) while the entries below glide up.
#include <gtest/gtest.h>
#include "framework/graphics/MemoryImage.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListInterface.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/TaskList.h"
#include "main/GameScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "support/GameProgram.h"
#include "support/LevelObjects.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class TaskListPanelsTest : public testing_support::SoftwareGameRun {
 protected:
  // The level of the developer key ('1' the pier ... '8' the cellar), a few updates in.
  gui::GameScreen* Open(testing_support::ProgramInItsFolder& app, char key) {
    PastTheLogos(app);
    platform::srand(5);
    StartDemoLevel(app, key);
    Step(app, 3);
    return dynamic_cast<gui::GameScreen*>(app.game_screen_system()->top_screen());
  }
  // Replaces a text of the program copy's common skin.
  void EditSkin(const std::string& from, const std::string& to) {
    const std::filesystem::path skin = std::filesystem::path(program / "data") / "common_skin.xml";
    std::stringstream text;
    text << std::ifstream(skin).rdbuf();
    std::string s = text.str();
    const size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
    std::ofstream(skin, std::ios::trunc) << s;
  }
};

struct PanelCase {
  char key;  // the level's developer key
  const char* golden;
};

class TaskListPanelsOfLevelTest : public TaskListPanelsTest, public testing::WithParamInterface<PanelCase> {};

// Each mode's panel with every entry faded in.
TEST_P(TaskListPanelsOfLevelTest, ShowsItsPanel) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, GetParam().key);
  ASSERT_NE(game, nullptr);
  Settle(app, 80);
  ASSERT_NE(game->desktop().interface_(), nullptr);
  const gui::TaskListInterface* panel = game->desktop().interface_()->task_list();
  ASSERT_NE(panel, nullptr);
  EXPECT_GT(panel->elements_count(), 0u);
  for (const auto& element : panel->elements()) EXPECT_TRUE(element.content.image) << element.index;
  ExpectGolden(Area{GetParam().golden, 0, 560, kWidth, 208});
}

INSTANTIATE_TEST_SUITE_P(EachMode, TaskListPanelsOfLevelTest,
                         testing::Values(PanelCase{'3', "panel_pantry_keys"}, PanelCase{'4', "panel_study_images"},
                                         PanelCase{'6', "panel_attic_pairs"}),
                         [](const testing::TestParamInfo<PanelCase>& info) { return std::string(info.param.golden); });

// The pantry asks for cutlery by its keys: the teapot standing on the top shelf is china, so a
// click on it takes nothing off the list, while the cutlery the list counts is spoons and forks.
TEST_F(TaskListPanelsTest, ThePantrysTeapotIsNoCutlery) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '3');
  ASSERT_NE(game, nullptr);
  Settle(app, 80);
  logic::Game& level = game->desktop().game();
  const std::shared_ptr<logic::TaskList> list = level.task_list();
  ASSERT_NE(list, nullptr);
  std::shared_ptr<logic::MaterialObj> teapot;
  int cutlery = 0;
  for (const auto& o : level.objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    if (!obj) continue;
    const std::string name = obj->obj_data_name().str();
    if (name == "teapot") teapot = obj;
    if (list->is_obj_in_task(*obj) && name != "apple" && name != "pear") {
      EXPECT_TRUE(name == "spoon" || name == "fork") << name << " counted as cutlery";
      ++cutlery;
    }
  }
  ASSERT_TRUE(teapot) << "the teapot stands on the top shelf";
  EXPECT_EQ(cutlery, 3);
  const std::optional<varok::math::Point2<int>> at = testing_support::VisiblePoint(*teapot);
  ASSERT_TRUE(at);
  const uint32_t left = list->elements_left();
  Click(app, at->x, at->y);
  Step(app, 10);
  EXPECT_EQ(list->elements_left(), left) << "the teapot taken off the list";
}

// The pier's list shows pictures: the pointer resting on an entry shows nothing in the box beside
// the list (its entries are pictures already), and the lesson that points at that box says that
// it serves lists of words.
TEST_F(TaskListPanelsTest, APictureListShowsNoHintPictureAndItsLessonSaysSo) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '1');
  ASSERT_NE(game, nullptr);
  Settle(app, 80);
  const gui::TaskListInterface* panel = game->desktop().interface_()->task_list();
  ASSERT_NE(panel, nullptr);
  ASSERT_GT(panel->elements_count(), 0u);
  const gui::TaskElementInterface& entry = panel->elements().front();
  MoveTo(app, static_cast<int>(entry.position().x) + 8, static_cast<int>(entry.position().y) + 8);
  Settle(app, 60);
  EXPECT_FALSE(panel->hint_image().shown_picture()) << "a picture beside the pier's list";
  const std::string lesson = varok::to_narrow(varok::gleam::skin_access().text("menu/tutor/TutorLesson_TaskElementHintImage"));
  EXPECT_NE(lesson.find("in words"), std::string::npos) << lesson;
}

struct TakenCase {
  const char* golden;
  std::string from, to;  // the change to the common skin
  int steps;             // from the take to the golden frame
};

class TaskListPanelsTakenTest : public TaskListPanelsTest, public testing::WithParamInterface<TakenCase> {};

// The garden's apple taken: its entry leaves as the skin says while the entry below it glides up
// to close the gap.
TEST_P(TaskListPanelsTakenTest, EntryLeavesAndTheOthersGlideUp) {
  if (!GetParam().from.empty()) EditSkin(GetParam().from, GetParam().to);
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = Open(app, '2');
  ASSERT_NE(game, nullptr);
  gui::GameDesktop& desktop = game->desktop();
  Settle(app, 80);
  std::shared_ptr<logic::MaterialObj> apple;
  for (const auto& o : desktop.game().objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    if (obj && obj->obj_data_name().str() == "apple") apple = obj;
  }
  ASSERT_TRUE(apple);
  const gui::TaskListInterface* panel = desktop.interface_() ? desktop.interface_()->task_list() : nullptr;
  ASSERT_NE(panel, nullptr);
  const size_t entries = panel->elements_count();
  desktop.game().take_obj(apple.get());
  apple.reset();
  Step(app, GetParam().steps);
  ExpectGolden(Area{GetParam().golden, 0, 560, kWidth, 208});
  UpdateWhile(app, 300, [&] { return !panel->stable(); });
  EXPECT_TRUE(panel->stable());
  EXPECT_EQ(panel->elements_count(), entries - 1);
}

const std::string kBrush = "<DisappearanceByBrushParams ";
INSTANTIATE_TEST_SUITE_P(
    EachKind, TaskListPanelsTakenTest,
    testing::Values(TakenCase{"panel_taken_brush", "", "", 12},
                    TakenCase{"panel_taken_fade", kBrush,
                              "<DisappearanceByAlphaParams alpha_dst=\"0\" alpha_speed=\"400\"/>" + kBrush, 12},
                    TakenCase{"panel_taken_cross", kBrush, "<NoBrush ", 30}),
    [](const testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.golden); });

// The brush's sounds, as the panel names them, are found and load.
TEST_F(TaskListPanelsTest, TheBrushSoundsLoad) {
  testing_support::ProgramInItsFolder app;
  ASSERT_NE(Open(app, '2'), nullptr);
  for (const char* sound : {"data/sound/game/TasksList/DisappearanceByBrush/image_appear",
                            "data/sound/game/TasksList/DisappearanceByBrush/brush"}) {
    EXPECT_NE(varok::gleam::load_sound(sound, false), varok::gleam::invalid_sound_id) << sound;
  }
}

}  // namespace
