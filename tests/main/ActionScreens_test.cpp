// The level actions' screens in the real program with the demo data, headless on the software
// path: the scenario page files its diary record and closes, also for an id that names no
// dialog; the start comics (a new game's intro) with a fragment in flight; the lighthouse
// cut-scene under its first caption, closing by itself once its captions and its animation are
// over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/DialogsXml.h"
#include "Core/Session.h"
#include "Gui/screens/AnimationA3D_Screen.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/GameApp.h"
#include "main/ScenarioActionScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/TextSpot.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class ActionScreensTest : public testing_support::SoftwareGameRun {
 protected:
  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    return *app.game_screen_system();
  }
  static std::size_t DiaryEntries(gui::ScreenSystem& screens) {
    return screens.session_controller()->session()->campaign_player()->campaign_progress()->diary_records(0).size();
  }

  int closed = 0;
};

// The letter's page shows its words beside the picture; next files the letter in the diary and
// closes. An id naming no dialog shows the picture alone, and next goes on without a record.
TEST_F(ActionScreensTest, TheScenarioPageFilesItsDiaryRecordAndCloses) {
  struct Case {
    const char* id;
    bool words;
    std::size_t diary_added;
    const char* golden;
  };
  const Case cases[] = {
      {"garden_letter", true, 1, "scenario_letter"},
      {"no_such_dialog", false, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    closed = 0;
    testing_support::ProgramInItsFolder app;
    gui::ScreenSystem& screens = ToTheMap(app);
    const std::size_t diary_before = DiaryEntries(screens);
    auto screen = std::make_shared<varok::amber_vale::ScenarioActionScreen>(
        screens, varok::game::core::load_dialogs_xml(c.id), "data/gui/scenario/letter");
    screen->set_on_close([this] { ++closed; });
    screens.session_controller()->push_modal_screen(screen);
    Settle(app, 12);  // past the fade
    EXPECT_NE(screen->page().image().image(), nullptr) << "the picture shows";
    EXPECT_EQ(screen->page().text().spot()->text().empty(), !c.words);
    if (c.golden != nullptr) ExpectGolden(Area{c.golden, 0, 0, kWidth, kHeight});
    ClickControl(app, screen->page().next_button());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(screen->removed());
    EXPECT_EQ(DiaryEntries(screens), diary_before + c.diary_added);
  }
}

TEST_F(ActionScreensTest, TheIntroComicsFliesAFragmentToItsPlace) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  ASSERT_TRUE(gui::ComicsScreen::has_fragments("menu/comics/start"));
  auto comics = gui::ComicsScreen::create(screens, "data/gui/comics/start", "menu/comics/start", [this] { ++closed; });
  ASSERT_EQ(comics->fragments().size(), 3u);
  screens.session_controller()->push_screen(comics);
  Settle(app, 20);
  ExpectGolden(Area{"comics_intro_reading", 0, 0, kWidth, kHeight});
  ClickControl(app, comics->next_button());  // the first picture's second text
  ClickControl(app, comics->next_button());  // its flight starts
  ASSERT_EQ(comics->mode(), gui::ComicsScreen::placing_mode);
  Step(app, 8);
  ExpectGolden(Area{"comics_intro_flight", 0, 0, kWidth, kHeight});
  // Every later next goes on: the flights, the other pictures' texts, the whole page, the close.
  for (int i = 0; i < 12 && closed == 0; ++i) {
    if (comics->mode() == gui::ComicsScreen::done && i < 11) {
      ExpectGolden(Area{"comics_intro_page", 0, 0, kWidth, kHeight});
    }
    ClickControl(app, comics->next_button());
  }
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(comics->removed());
}

// Every line of a comics page is read where no picture of the page lands: a picture that flies to
// its place over the line would cover the line it came with.
TEST_F(ActionScreensTest, NoComicsPictureLandsOnItsLines) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  for (const char* page : {"start", "study"}) {
    SCOPED_TRACE(page);
    auto comics = gui::ComicsScreen::create(screens, std::string("data/gui/comics/") + page,
                                            std::string("menu/comics/") + page, [this] { ++closed; });
    screens.session_controller()->push_screen(comics);
    Settle(app, 20);
    const varok::math::Point2<int> at = comics->text().absolute_position();
    const varok::math::Dimensions2 size = comics->text().dimensions();
    ASSERT_GT(size.height, 0);
    const varok::math::Rect2<int> line{at, size};
    for (size_t i = 0; i < comics->fragments().size(); ++i) {
      const Gleam::Rect& place = comics->fragments()[i].rect;
      const varok::math::Rect2<int> picture{place.x, place.y, place.x + place.width, place.y + place.height};
      EXPECT_FALSE((varok::math::Rect2<int>::intersects(picture, line)))
          << "picture " << i << " lands at " << place.y << " - " << place.y + place.height << " over the lines at "
          << line.top << " - " << line.bottom;
    }
    for (int i = 0; i < 20 && !comics->removed(); ++i) ClickControl(app, comics->next_button());
  }
}

TEST_F(ActionScreensTest, TheLighthouseCutSceneShowsItsCaptionsAndEndsByItself) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  auto scene = gui::AnimationA3D_Screen::create(screens, "lighthouse", [this] { ++closed; });
  ASSERT_NE(scene->animation().animation(), nullptr) << "the demo's cut-scene loads";
  ASSERT_EQ(scene->text_fragments().size(), 2u);
  screens.session_controller()->push_screen(scene);
  Settle(app, 40);
  EXPECT_EQ(scene->current_fragment(), 0u);
  ExpectGolden(Area{"cut_scene_caption", 0, 0, kWidth, kHeight});
  int updates = 40;
  while (closed == 0 && updates < 400) {
    Step(app);
    ++updates;
  }
  EXPECT_EQ(closed, 1);
  // Six seconds of animation at 32 ms an update, the captions' five seconds before them.
  EXPECT_NEAR(updates, 6.0 / 0.032, 3);
}

}  // namespace
