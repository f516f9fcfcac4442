// What the player has just finished is on disk at once, not only at the program's exit: the real
// program, headless in a child process, is killed (SIGKILL, so nothing of its exit runs) right
// after the pier's closing dialog has brought the map back, and right after the options were
// changed and closed; the program started again on the same folders finds the pier complete and
// the options as they were left.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/LevelCompleteScreen.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScalingGameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "main/ScenarioActionScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {
namespace killed_after_finishing {

namespace fs = std::filesystem;
namespace core = varok::game::core;
namespace gui = varok::game::gui;

// A child's time on the wall clock at most: a loaded machine takes a minute.
constexpr std::chrono::seconds kChildLimit{300};

// The failures of the running test so far: a child counts its own from those it inherited.
int FailedParts() {
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

class KilledAfterFinishingTest : public testing_support::SoftwareGameRun {
 protected:
  // Runs `play` on a program of its own in a child process, which kills itself once `play` got
  // where it was going without a failure. The parent makes its program only after the kill, from
  // what the kill left on disk.
  void PlayAndKill(const std::function<void(testing_support::ProgramInItsFolder&)>& play) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork";
    if (child == 0) {
      // A child left behind by a parent that a time-out killed goes with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int failed_before = FailedParts();
      // Never destroyed: the kill ends it.
      auto* app = new testing_support::ProgramInItsFolder;
      try {
        play(*app);
      } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
      }
      std::fflush(stdout);
      std::fflush(stderr);
      if (FailedParts() == failed_before) ::raise(SIGKILL);
      std::_Exit(1);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + kChildLimit;
    pid_t ended = 0;
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended != child) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child still ran after " << kChildLimit.count() << " s: killed (hung?)";
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child did not get where it was to be killed (its output above): "
        << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit code " + std::to_string(WEXITSTATUS(status)));
  }

  // The program started again past its logos and its loading, to the menu or to a question who
  // plays (the kill came before the player logged in was kept in the user configuration).
  void Restart(testing_support::ProgramInItsFolder& app) {
    app.Init();
    Step(app, 2);
    Click(app, 300, 200);
    auto asks = [&app] {
      return MenuOrQuestionOnTop(app) || Top<gui::SelectPlayerScreen>(app) != nullptr;
    };
    UpdateWhile(app, 400, [&] { return !asks(); });
    ASSERT_TRUE(asks()) << TopName(app);
  }
};

// The pier's last actions are the dialog and the log page after its game: the level is complete
// once the page is read, and the map that comes back is where a player stops.
TEST_F(KilledAfterFinishingTest, ThePierCompletedByItsClosingPageIsCompleteAfterAKillOnTheMap) {
  PlayAndKill([this](testing_support::ProgramInItsFolder& app) {
    ToTheMainMenu(app);
    platform::srand(7);
    PlaySkippingTheStartComics(app);
    gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(app, 20);
    ASSERT_NE(intro, nullptr) << TopName(app);
    Settle(app, 20);
    ClickControl(app, intro->page().skip_button());
    gui::GameScreen* pier = WaitFor<gui::GameScreen>(app, 100);
    ASSERT_NE(pier, nullptr) << TopName(app);
    FindTheTask(app, pier->desktop().game());
    gui::LevelCompleteScreen* complete = WaitFor<gui::LevelCompleteScreen>(app);
    ASSERT_NE(complete, nullptr) << TopName(app);
    ClickControl(app, complete->continue_button());
    gui::ScalingGameScreen* scaling = WaitFor<gui::ScalingGameScreen>(app, 20);
    ASSERT_NE(scaling, nullptr) << TopName(app);
    UpdateWhile(app, 600, [&] { return scaling->state() != gui::ScalingGameScreen::state_complete; });
    Click(app, 500, 400);
    Step(app, 2);
    gui::DialogScreen* after = Top<gui::DialogScreen>(app);
    ASSERT_NE(after, nullptr) << TopName(app);
    Settle(app, 30);
    ClickControl(app, after->page().skip_button());
    // The keeper's log of the first night closes the pier.
    auto* log_page = WaitFor<varok::amber_vale::ScenarioActionScreen>(app, 20);
    ASSERT_NE(log_page, nullptr) << TopName(app);
    Settle(app, 12);
    ClickControl(app, log_page->page().next_button());
    ASSERT_NE(WaitFor<gui::CampaignScreen>(app, 10), nullptr) << TopName(app);
    core::Session* session = app.game_screen_system()->session_controller()->session();
    ASSERT_TRUE(session->progress()->level_info(varok::StrDup("0;0")).complete);
  });
  if (HasFatalFailure()) return;

  testing_support::ProgramInItsFolder app;
  ASSERT_NO_FATAL_FAILURE(Restart(app));
  const core::CampaignBase* campaign = app.game_screen_system()->session_controller()->session()->campaign();
  ASSERT_NE(campaign, nullptr);
  const size_t at = app.profiles().find("Player");
  ASSERT_LT(at, app.profiles().profiles().size()) << "the player is kept";
  const auto player = app.profiles().profiles()[at]->campaign_player();
  const auto progress = player ? player->campaign_progress() : nullptr;
  ASSERT_TRUE(progress && progress->attach(*campaign, nullptr));
  EXPECT_TRUE(progress->level_info(varok::StrDup("0;0")).complete) << "the pier's completion is lost";
}

// The options changed (both volumes, the custom cursors) and closed by OK, or by Escape, which
// keeps them as well; the menu back on top is where the kill comes.
TEST_F(KilledAfterFinishingTest, TheOptionsClosedAreAsTheyWereLeftAfterAKill) {
  for (const bool by_ok : {true, false}) {
    SCOPED_TRACE(by_ok ? "closed by OK" : "closed by Escape");
    fs::remove_all(user.path());
    fs::create_directories(user.path());
    PlayAndKill([this, by_ok](testing_support::ProgramInItsFolder& app) {
      ToTheMainMenu(app);
      Click(app, 512, 372);
      Settle(app, 30);
      auto* options = Top<gui::OptionsScreen>(app);
      ASSERT_NE(options, nullptr) << TopName(app);
      // The demo's options are 80 and 60 with custom cursors: a click at a track's middle gives 50.
      for (varok::gleam::Slidebar* slider : {&options->sound_slider(), &options->music_slider()}) {
        const auto origin = options->control().absolute_position();
        const uint32_t middle =
            static_cast<uint32_t>(((origin.y + slider->y + slider->height / 2) << 16) | (origin.x + slider->x + slider->width / 2));
        for (const uint32_t message : {platform::WM_MOUSEMOVE, platform::WM_LBUTTONDOWN, platform::WM_LBUTTONUP}) {
          platform::send_message(app.GetMainWindow(), message, message == platform::WM_LBUTTONDOWN ? 1 : 0, middle);
          app.HandleQueuedMessage(false);
          Step(app);
        }
      }
      ClickControl(app, options->custom_cursors_box());
      ASSERT_EQ(varok::gleam::user_config().get<int>("sound/@volume", -1), 50);
      ASSERT_EQ(varok::gleam::user_config().get<int>("music/@volume", -1), 50);
      ASSERT_FALSE(varok::gleam::user_config().get<bool>("screen/@custom_cursors", true));
      if (by_ok)
        ClickControl(app, options->ok_button());
      else
        Press(app, platform::VK_ESCAPE);
      Step(app, 4);
      ASSERT_TRUE(MenuOnTop(app)) << TopName(app);
    });
    if (HasFatalFailure()) return;

    testing_support::ProgramInItsFolder app;
    ASSERT_NO_FATAL_FAILURE(Restart(app));
    EXPECT_EQ(varok::gleam::sfx_volume_percent(), 50);
    EXPECT_EQ(varok::gleam::music_volume_percent(), 50);
    EXPECT_FALSE(app.AreCustomCursorsEnabled());
  }
}

}  // namespace killed_after_finishing
}  // namespace
