// The screens a level opens over itself, in the real program headless on the software path: the
// study's keeper talks after the first find, her dialog over the level; its end gives her task
// (the cat), whose find brings her thanks, and the study's own task comes back. Her dialogs are
// prepared ahead; a dialog the level prepared and never opened is let go with the level.
#include "main/LevelScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/TaskList.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/ScreenData.h"
#include "src/varok/gleam/quests/Quest.h"
#include "support/GameProgram.h"
#include "support/LevelObjects.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class LevelScreensTest : public testing_support::SoftwareGameRun {
 protected:
  void ClickObject(varok::game::GameApp& app, const logic::MaterialObj& obj) {
    const std::optional<varok::math::Point2<int>> at = testing_support::VisiblePoint(obj);
    ASSERT_TRUE(at) << obj.obj_data_name().str();
    Click(app, at->x, at->y);
  }
  static std::string QueuedDialogs(varok::game::GameApp& app) {
    std::string ids;
    for (const auto& data : app.screens_data_cache()->queued())
      if (const auto* dialog = dynamic_cast<const gui::DialogScreenData*>(data.get())) ids += dialog->dialog_id + " ";
    return ids;
  }
  // The dialog of that id on top, read to its end as a player reads it; the level on top again.
  // A find's coins land before a dialog opens over the scene.
  void TalkThrough(varok::game::GameApp& app, gui::GameScreen& level, const std::string& id) {
    auto* dialog = WaitFor<gui::DialogScreen>(app, 400);
    ASSERT_NE(dialog, nullptr) << TopName(app);
    ASSERT_NE(dialog->sub_quest(), nullptr);
    EXPECT_EQ(dialog->sub_quest()->name(), id);
    Settle(app, 20);  // its push effect runs its course first
    const gui::DialogScreen::DialogPage& page = dialog->page();
    for (int i = 0; i < 10 && (page.item_buttons().empty() || !page.item_buttons().front()->is_visible()); ++i)
      ClickControl(app, dialog->page().next_button());
    ASSERT_FALSE(page.item_buttons().empty());
    ClickControl(app, *page.item_buttons().front());
    Settle(app, 10);
    EXPECT_EQ(Top<gui::GameScreen>(app), &level) << TopName(app);
  }
};

TEST_F(LevelScreensTest, TheStudysKeeperTalksAfterTheFirstFindAndAsksForTheCat) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenLevelByKey(app, '4', 7);
  logic::Game& level = screen.desktop().game();
  Step(app, 4);
  const std::shared_ptr<logic::TaskList> study_task = level.task_list();
  ASSERT_NE(study_task, nullptr);
  EXPECT_EQ(QueuedDialogs(app), "study_cat study_cat_found ") << "the keeper's dialogs are prepared ahead";
  std::shared_ptr<logic::MaterialObj> sought;
  for (const auto& obj : level.objs()) {
    auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
    if (material && study_task->is_obj_in_task(*material) && testing_support::VisiblePoint(*material)) {
      sought = material;
      break;
    }
  }
  ASSERT_NE(sought, nullptr);
  ClickObject(app, *sought);
  auto* dialog = WaitFor<gui::DialogScreen>(app, 400);
  ASSERT_NE(dialog, nullptr) << "the keeper's dialog opens over the study: " << TopName(app);
  EXPECT_EQ(QueuedDialogs(app), "study_cat_found ") << "the prepared dialog was taken";
  Settle(app, 20);
  ExpectGolden(Area{"level_dialog_study_cat", 0, 300, 1024, 468});

  TalkThrough(app, screen, "study_cat");
  ASSERT_NE(level.task_list(), study_task) << "the keeper's task follows her dialog";
  EXPECT_EQ(level.task_list()->elements_left(), 1u);
  const std::shared_ptr<logic::MaterialObj> cat = testing_support::NamedObject(level, "cat");
  ASSERT_NE(cat, nullptr);
  // The panel lets the study's entries go before it shows the keeper's.
  UpdateWhile(app, 600, [&] { return !level.task_list()->is_obj_in_task(*cat); });
  ASSERT_TRUE(level.task_list()->is_obj_in_task(*cat));
  ClickObject(app, *cat);
  TalkThrough(app, screen, "study_cat_found");
  EXPECT_EQ(level.task_list(), study_task) << "the study's own task is back";
}

// What the level prepared and never opened does not stay held in the cache once the play field's
// screens go.
TEST_F(LevelScreensTest, APreparedDialogGoesWithTheLevel) {
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);
  gui::ScreenSystem& system = *app.game_screen_system();
  gui::ScreensDataCache& cache = *app.screens_data_cache();
  const size_t before = cache.queued().size();
  {
    const gui::GameDesktop::LevelScreens screens = gui::level_screens(system);
    screens.prepare_dialog("study_cat_found");
    ASSERT_EQ(cache.queued().size(), before + 1);
    EXPECT_EQ(cache.queued().back()->type, gui::screen_data_dialog);
  }
  EXPECT_EQ(cache.queued().size(), before);
}

}  // namespace
