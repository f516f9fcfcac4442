// What the player has just finished is on disk at once, not only at the program's exit: the real
// program, headless in a child process, is killed (SIGKILL, so nothing of its exit runs) right
// after the pier's closing dialog has brought the map back; the program started again on the same
// folders finds the pier complete.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/LevelCompleteScreen.h"
#include "Gui/PlayerScreens.h"
#include "Gui/ScalingGameScreen.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "main/CampaignScreen.h"
#include "main/DialogScreen.h"
#include "main/GameScreen.h"
#include "platform/Random.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {
namespace killed_after_finishing {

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
    for (int i = 0; i < 400 && !asks(); ++i) Step(app);
    ASSERT_TRUE(asks()) << TopName(app);
  }
};

// The pier's last action is the dialog after its game: the level is complete once that dialog is
// read, and the map that comes back is where a player stops.
TEST_F(KilledAfterFinishingTest, ThePierCompletedByItsClosingDialogIsCompleteAfterAKillOnTheMap) {
  PlayAndKill([this](testing_support::ProgramInItsFolder& app) {
    ToTheMainMenu(app);
    platform::srand(7);
    PlaySkippingTheStartComics(app);
    gui::DialogScreen* intro = WaitFor<gui::DialogScreen>(app, 20);
    ASSERT_NE(intro, nullptr) << TopName(app);
    Step(app, 20);
    ClickControl(app, intro->page().skip_button());
    gui::GameScreen* pier = WaitFor<gui::GameScreen>(app, 100);
    ASSERT_NE(pier, nullptr) << TopName(app);
    FindTheTask(app, pier->desktop().game());
    gui::LevelCompleteScreen* complete = WaitFor<gui::LevelCompleteScreen>(app);
    ASSERT_NE(complete, nullptr) << TopName(app);
    ClickControl(app, complete->continue_button());
    gui::ScalingGameScreen* scaling = WaitFor<gui::ScalingGameScreen>(app, 20);
    ASSERT_NE(scaling, nullptr) << TopName(app);
    for (int i = 0; i < 600 && scaling->state() != gui::ScalingGameScreen::state_complete; ++i) Step(app);
    Click(app, 500, 400);
    Step(app, 2);
    gui::DialogScreen* after = Top<gui::DialogScreen>(app);
    ASSERT_NE(after, nullptr) << TopName(app);
    Step(app, 30);
    ClickControl(app, after->page().skip_button());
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

}  // namespace killed_after_finishing
}  // namespace
