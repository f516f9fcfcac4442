// The attic's combination lock (level 2;0, action 2) in the real program, headless on the
// software path, opened from the campaign map and played with the mouse (past the tutor's lesson
// of its kind): roller 0 clicked once and roller 1 twice, each symbol turning in from above; the
// screen's check button opens it, the completion animation plays, then the complete screen and the
// action done. One roller off, the check opens nothing and resets nothing, and the close button
// leaves the action open. The study's associations (level 1;1, action 3): question 0 paired with
// answer 1 and question 1 with answer 0, the answers gliding beside them; the check wins it. One
// pair swapped, the check does not; the close button leaves the action open.
#include "minigames/combination_lock/CombinationLock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Core/UniversalDrawer.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "minigames/associations/AssociationElement.h"
#include "minigames/associations/Associations.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/ProgramData.h"

namespace {

// The text of an element of the program's language texts as iconv decodes the file from
// windows-1251: the characters between "<name>" and "</name>" (empty when missing).
std::u16string IconvText(const std::string& file, const std::string& name) {
  const std::string command = "iconv -f WINDOWS-1251 -t UTF-16LE '" + file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::u16string all;
  char16_t unit = 0;
  while (std::fread(&unit, sizeof unit, 1, pipe) == 1) all.push_back(unit);
  ::pclose(pipe);
  const std::u16string open = u"<" + std::u16string(name.begin(), name.end()) + u">";
  const std::u16string close = u"</" + std::u16string(name.begin(), name.end()) + u">";
  const size_t from = all.find(open);
  const size_t to = from == std::u16string::npos ? from : all.find(close, from);
  if (to == std::u16string::npos) return {};
  return all.substr(from + open.size(), to - from - open.size());
}

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::combination_lock::CombinationLock;
using varok::combination_lock::CombinationLockRoller;

constexpr const char* kAttic = "2;0";
constexpr const char* kStudy = "1;1";

class LockAndAssociationsActionsTest : public testing_support::MiniGameRun {
 protected:
  // The padlock's plaque with its rollers and shackle.
  static constexpr Area kLockTurning{"lock_turning", 262, 110, 500, 540};
  // The parchment with the task above it, an answer gliding.
  static constexpr Area kWordsGliding{"words_gliding", 110, 90, 804, 600};

  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 21, 22}) listener.subscribe(id, [this, id](varok::game::logic::GameAction&) { ++posted[id]; });
  }
  gui::MiniGameScreen* Open(const char* level, uint32_t action) {
    gui::MiniGameScreen* screen = OpenMiniGameAction(*app, level, action);
    if (screen != nullptr) posted.clear();
    return screen;
  }
  bool ActionDone(const char* level, int32_t action) {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(level) && static_cast<int32_t>(id.action_index) == action) return true;
    return false;
  }
  void ClickRoller(CombinationLockRoller& roller) {
    const varok::math::Rect2<int> r = roller.roller_rect();
    PressAt(*app, {r.left + r.width() / 2, r.top + r.height() / 2, false});
  }
  void Settle(CombinationLockRoller& roller) {
    for (int i = 0; i < 60 && !roller.is_idle(); ++i) Step(*app);
    EXPECT_TRUE(roller.is_idle());
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  std::map<int, int> posted;
};

TEST_F(LockAndAssociationsActionsTest, TheAtticsLockOpensToItsCode) {
  varok::game::logic::test::LogCapture log;
  Start();
  gui::MiniGameScreen* screen = Open(kAttic, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  EXPECT_EQ(screen->skin_path(), "menu/LockScreen");
  auto* lock = dynamic_cast<CombinationLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  ASSERT_EQ(lock->rollers().size(), 2u);
  CombinationLockRoller& first = *lock->rollers()[0];
  CombinationLockRoller& second = *lock->rollers()[1];
  EXPECT_EQ(first.symbol_count(), 4u);
  EXPECT_GT(first.symbol_image(0)->height, 20) << "the symbols rendered from the FreeType font";
  // The board gives the clue to its code: one lamp, two tides.
  const std::string clue = varok::to_narrow(lock->clue());
  EXPECT_NE(clue.find("One lamp"), std::string::npos) << clue;
  EXPECT_NE(clue.find("two tides"), std::string::npos) << clue;
  EXPECT_FALSE(lock->wrong_shown());

  ClickRoller(first);
  EXPECT_EQ(posted[21], 1) << "each click counts as activity";
  Settle(first);
  ClickRoller(second);
  Settle(second);
  ClickRoller(second);
  // Half way through the turn: the 2 slides in from above over the 1.
  Step(*app, 3);
  EXPECT_FALSE(second.is_idle());
  ExpectGolden(kLockTurning);
  Settle(second);
  EXPECT_EQ(first.symbol_index(), 1);
  EXPECT_EQ(second.symbol_index(), 2);
  EXPECT_EQ(posted[21], 3);
  EXPECT_EQ(posted[16], 0);

  ClickControl(*app, screen->test_button());
  EXPECT_TRUE(lock->opened());
  EXPECT_TRUE(lock->complete_drawer().is_playing()) << "the shackle rises";
  EXPECT_FALSE(lock->is_finished());
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 60);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_GE(lock->open_time(), 0.6f) << "the completion played first";
  EXPECT_EQ(posted[16], 1);
  EXPECT_EQ(complete->title().text(), u"It gives way");
  EXPECT_FALSE(lock->wrong_shown());
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  EXPECT_TRUE(ActionDone(kAttic, 2));
  for (const char* fault : {"Not exists", "No normal.font", "cannot run", "Could not load", "EXPECT"})
    EXPECT_FALSE(log.has(fault)) << fault << "\n" << log.text();
}

TEST_F(LockAndAssociationsActionsTest, TheLockOneRollerOffStaysShutAndCloseLeavesItOpen) {
  Start();
  gui::MiniGameScreen* screen = Open(kAttic, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<CombinationLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  TurnLockTo(*app, *lock, u"13");
  ClickControl(*app, screen->test_button());
  Step(*app, 30);
  EXPECT_FALSE(lock->opened());
  // A wrong code gets its word on the board, for three seconds.
  EXPECT_TRUE(lock->wrong_shown());
  ExpectGolden(Area{"lock_wrong_code", 0, 0, kWidth, kHeight});
  for (int i = 0; i < 400 && lock->wrong_shown(); ++i) Step(*app);
  EXPECT_FALSE(lock->wrong_shown());
  EXPECT_GE(lock->play_time(), 3.0f);
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  EXPECT_EQ(lock->rollers()[0]->symbol_index(), 1) << "nothing resets";
  EXPECT_EQ(lock->rollers()[1]->symbol_index(), 3);
  EXPECT_EQ(posted[16], 0);
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kAttic, 2));
  EXPECT_EQ(session->progress()->level_action_curr_index(varok::StrDup(kAttic)), 2);
}

// Settings the games cannot be won with, in the program's own document, are reported with their
// key when the screen is to be built; no screen opens and the action stays open.
TEST_F(LockAndAssociationsActionsTest, SettingsThatCannotBeWonAreRefused) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "data/gui/MiniGames/lock/roller\"", "data/gui/MiniGames/lock/none\""));
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml", "question_1=\"0\"",
                                               "question_1=\"2\""));
  Start();
  const struct {
    const char* level;
    uint32_t action;
    int type;
    const char* key;
    const char* reported;
  } cases[] = {
      {kAttic, 2, gui::mini_game_combination_lock, "attic_lock", "attic_lock/rollers/@image_fname"},
      {kStudy, 3, gui::mini_game_associations, "study_associations", "study_associations/answers_right/@question_1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ExpectRefusedFromTheMap(*app, c.level, c.action, c.type, c.key, c.reported);
    EXPECT_FALSE(ActionDone(c.level, static_cast<int32_t>(c.action)));
  }
}

TEST_F(LockAndAssociationsActionsTest, TheStudysNamesArePairedWithTheirLines) {
  varok::game::logic::test::LogCapture log;
  Start();
  gui::MiniGameScreen* screen = Open(kStudy, 3);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  EXPECT_EQ(screen->skin_path(), "menu/AssociationsScreen");
  auto* words = dynamic_cast<varok::associations::Associations*>(screen->mini_game());
  ASSERT_NE(words, nullptr);
  ASSERT_EQ(words->questions().size(), 2u);
  ASSERT_EQ(words->answers().size(), 2u);
  // The texts as the program decoded them are those iconv reads from windows-1251.
  const std::string texts = program.path() + "/data/en.xml";
  ASSERT_NE(words->task_text(), nullptr);
  EXPECT_EQ(words->task_text()->text(), IconvText(texts, "task_text"));
  EXPECT_EQ(words->questions()[1]->caption(0).text(), IconvText(texts, "question_1"));
  EXPECT_EQ(words->answers()[1]->caption(2).text(), IconvText(texts, "answer_1"));
  auto click = [this](const varok::associations::AssociationElement& e) {
    PressAt(*app, {e.position().x + 4, e.position().y + 4, false});
  };
  click(*words->questions()[0]);
  click(*words->answers()[1]);
  EXPECT_EQ(posted[21], 1) << "the answer's move counts as activity";
  Step(*app, 5);
  EXPECT_TRUE(words->answers()[1]->moving());
  ExpectGolden(kWordsGliding);
  PairAnswers(*app, *words, {1, 0});
  EXPECT_EQ(words->answers()[1]->linked_question(), 0);
  EXPECT_EQ(words->answers()[0]->linked_question(), 1);
  EXPECT_EQ(posted[16], 0);
  ClickControl(*app, screen->test_button());
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 1);
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  EXPECT_TRUE(ActionDone(kStudy, 3));
  for (const char* fault : {"Not exists", "No normal.font", "cannot run", "Could not load", "EXPECT"})
    EXPECT_FALSE(log.has(fault)) << fault << "\n" << log.text();
}

// A word takes a click anywhere on its box, not only on its letters.
TEST_F(LockAndAssociationsActionsTest, AWordTakesAClickOnItsWholeBox) {
  Start();
  gui::MiniGameScreen* screen = Open(kStudy, 3);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* words = dynamic_cast<varok::associations::Associations*>(screen->mini_game());
  ASSERT_NE(words, nullptr);
  ASSERT_FALSE(words->questions().empty());
  const varok::associations::AssociationElement& question = *words->questions()[0];
  const varok::math::Dimensions2 letters = question.caption(0).dimensions();
  const varok::math::Rect2<int> box = question.rect();
  ASSERT_GT(box.width(), letters.width + 8) << "the board's box is wider than the word";
  // Beyond the word's end, inside its box.
  PressAt(*app, {question.position().x + letters.width + (box.width() - letters.width) / 2,
                 question.position().y + letters.height / 2, false});
  Step(*app, 2);
  EXPECT_EQ(words->selected_question(), &question) << "a click beside the letters chose the word";
}

TEST_F(LockAndAssociationsActionsTest, OnePairSwappedIsNotWonAndCloseLeavesItOpen) {
  Start();
  gui::MiniGameScreen* screen = Open(kStudy, 3);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* words = dynamic_cast<varok::associations::Associations*>(screen->mini_game());
  ASSERT_NE(words, nullptr);
  PairAnswers(*app, *words, {0, 1});
  ClickControl(*app, screen->test_button());
  Step(*app, 10);
  EXPECT_FALSE(words->is_finished());
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen);
  EXPECT_EQ(words->answers()[0]->linked_question(), 0) << "nothing resets";
  EXPECT_EQ(posted[16], 0);
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kStudy, 3));
}

}  // namespace
