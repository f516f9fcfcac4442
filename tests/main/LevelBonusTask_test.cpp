// The head-up display's bonus task and hint picture in the real program, headless on the software
// path: the orchard's bonus card slides in with its numbered lines once its bonus group is drawn,
// strikes a line through when its object is taken and slides out when the group is done; a
// pointer resting on an entry of the task list shows that object's picture above the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/DemoLevel.h"
#include "Gui/play/BonusTaskInterface.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListInterface.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsMap.h"
#include "logic/TaskElement.h"
#include "logic/TaskList.h"
#include "logic/TaskListTitles.h"
#include "main/GameScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace logic = varok::game::logic;

class LevelBonusTaskTest : public testing_support::SoftwareGameRun {
 protected:
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::GameScreen& OpenOrchard(testing_support::ProgramInItsFolder& app) {
    gui::GameScreen& screen = OpenLevelByKey(app, '5', 5);
    window = app.GetMainWindow();
    return screen;
  }
  static std::string Title(logic::Game& game, uint32_t index) {
    auto& list = dynamic_cast<logic::TaskListTitles&>(*game.task_list());
    return static_cast<logic::TaskElementObjByTitle&>(*list.elements()[index]).title_key;
  }
  // A click on a visible pixel of an object of the title, through the play field.
  void Take(testing_support::ProgramInItsFolder& app, gui::GameDesktop& desktop, const std::string& title) {
    logic::Game& game = desktop.game();
    for (const auto& o : game.objs()) {
      auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
      if (!obj || !obj->shape() ||
          logic::title_key_of_presentation(game.objs_data_manager(), obj->presentation_curr_name()) != title)
        continue;
      const logic::RectF r = obj->shape()->box();
      for (float y = r.top; y < r.bottom; y += 2)
        for (float x = r.left; x < r.right; x += 2)
          if (game.objs_map().find_obj(game, {x, y}).lock() == obj) {
            desktop.set_cursor_pos({static_cast<int>(x), static_cast<int>(y)});
            Step(app);
            desktop.on_select_press();
            Step(app);
            return;
          }
    }
    ADD_FAILURE() << "no visible object of " << title;
  }

  Gleam::WindowHandle window{};
};

TEST_F(LevelBonusTaskTest, TheOrchardsBonusCardSlidesInStrikesItsLinesAndSlidesOut) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenOrchard(app);
  gui::GameDesktop& desktop = screen.desktop();
  gui::Interface& hud = *desktop.interface_();
  ASSERT_NE(hud.bonus_task(), nullptr) << "the demo skin has the bonus card";
  gui::BonusTaskInterface& card = *hud.bonus_task();
  Settle(app, 30);
  // Finds from the shown group until the bonus group is drawn.
  for (int n = 0; n < 60 && desktop.game().task_list()->output_group_1_cur().empty(); ++n) {
    // The panel tops the shown group up once its entries have left.
    const logic::TaskList::Group shown = desktop.game().task_list()->shown_elements();
    if (!shown.empty()) Take(app, desktop, Title(desktop.game(), *shown.begin()));
    Settle(app, 10);
  }
  const logic::TaskList::Group bonus = desktop.game().task_list()->output_group_1_cur();
  ASSERT_EQ(bonus.size(), 2u) << "the orchard's bonus group";
  Settle(app, 12);
  EXPECT_EQ(card.state(), gui::BonusTaskInterface::appearing);
  ExpectGolden(Area{"bonus_orchard_sliding_in", 0, 130, 300, 260});
  UpdateWhile(app, 200, [&] { return card.state() != gui::BonusTaskInterface::shown; });
  ASSERT_TRUE(hud.bonus_task_shown());
  ASSERT_EQ(card.lines().size(), 3u);
  EXPECT_EQ(card.lines()[1].text.substr(0, 3), u"1. ");
  EXPECT_EQ(card.lines()[2].text.substr(0, 3), u"2. ");
  ExpectGolden(Area{"bonus_orchard_shown", 0, 130, 300, 260});
  Take(app, desktop, Title(desktop.game(), *bonus.begin()));
  Settle(app, 12);
  EXPECT_TRUE(card.lines()[1].crossed);
  EXPECT_FALSE(card.lines()[2].crossed);
  ExpectGolden(Area{"bonus_orchard_struck", 0, 130, 300, 260});
  Take(app, desktop, Title(desktop.game(), *std::next(bonus.begin())));
  UpdateWhile(app, 200, [&] { return card.state() != gui::BonusTaskInterface::disappearing; });
  ASSERT_EQ(card.state(), gui::BonusTaskInterface::disappearing) << "the group is done";
  Step(app, 8);
  ExpectGolden(Area{"bonus_orchard_sliding_out", 0, 130, 300, 260});
  UpdateWhile(app, 200, [&] { return card.state() != gui::BonusTaskInterface::hidden; });
  EXPECT_EQ(card.state(), gui::BonusTaskInterface::hidden);
}

TEST_F(LevelBonusTaskTest, APointerRestingOnAnEntryShowsItsObjectAboveThePanel) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen& screen = OpenOrchard(app);
  gui::TaskListInterface& panel = *screen.desktop().interface_()->task_list();
  Settle(app, 40);
  ASSERT_FALSE(panel.elements().empty());
  const gui::TaskElementInterface& first = panel.elements().front();
  const int x = static_cast<int>(first.x) + 20;
  const int y = static_cast<int>(first.y) + 10;
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y));
  Step(app, 6);
  EXPECT_EQ(panel.hint_image().hint_index(), first.index);
  ASSERT_TRUE(panel.hint_image().fade_in()) << "fading in";
  ExpectGolden(Area{"hint_orchard_fading_in", 0, 400, 360, 368});
}

}  // namespace
