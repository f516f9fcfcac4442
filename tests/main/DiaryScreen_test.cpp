// The diary in the real program, headless on the software path: after the demo's first scenario
// pages have filed their records, the campaign map's diary button opens it on the harbour chapter.
#include "Gui/screens/DiaryScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "Core/DialogsXml.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/GameApp.h"
#include "main/ScenarioActionScreen.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/TextSpot.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

// The fixture adds nothing to the shared run; it only gives the diary's test a suite name of its
// own.
class DiaryRunTest : public testing_support::SoftwareGameRun {};

TEST_F(DiaryRunTest, TheDiaryShowsTheRecordsOfTheFirstScenarioPages) {
  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);
  gui::ScreenSystem& screens = *app.game_screen_system();
  for (const auto& [id, picture] : {std::pair{"first_night_log", "data/gui/scenario/log"},
                                    std::pair{"garden_letter", "data/gui/scenario/letter"}}) {
    // Each page is pushed modally and gets a single click on next, after which the map has to be
    // on top again: MapOnTop below looks for the diary's button there.
    auto page = std::make_shared<varok::amber_vale::ScenarioActionScreen>(
        screens, varok::game::core::load_dialogs_xml(id), picture);
    screens.session_controller()->push_modal_screen(page);
    Settle(app, 12);
    ClickControl(app, page->page().next_button());
  }
  ClickControl(app, MapOnTop(app).diary());
  Settle(app, 20);
  auto* diary = dynamic_cast<gui::DiaryScreen*>(screens.top_screen());
  ASSERT_NE(diary, nullptr);
  EXPECT_EQ(diary->chapter(), 0);
  EXPECT_EQ(diary->first_record(), 0);
  // The end index is one past the last record shown: the two pages walked above filed records 0
  // and 1, so it is 2. Both fit on the opening spread, which leaves neither paging button anywhere
  // to go.
  EXPECT_EQ(diary->after_last_record(), 2);
  EXPECT_FALSE(diary->next_button().is_enabled());
  EXPECT_FALSE(diary->previous_button().is_enabled());
  ExpectGolden(Area{"diary_first_records", 0, 0, kWidth, kHeight});
  // Buttons and chapters both count from 0, so button 1 opens chapter 1.
  ClickControl(app, *diary->chapter_buttons()[1]);
  EXPECT_EQ(diary->chapter(), 1);
  ClickControl(app, diary->back_button());
  // The pointer is only compared, never followed: it is a raw one and does not keep the screen
  // alive after it has left the stack.
  EXPECT_EQ(screens.top_screen() == diary, false);
}

}  // namespace
