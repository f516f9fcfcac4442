// The study's radio (level 1;1, action 2) in the real program, headless on the software path,
// opened from the campaign map and played with the mouse: the six buttons shown by the radio's
// state, the wave tuned by the buttons to the target read from the game, the match effect, the
// transmitting lesson once, and "SOS" sent with the key, the sent text growing, to the complete
// screen and the action done. A long signal in the middle of a letter clears only that letter, and
// the close button leaves the action open. The loft's board (level 2;2, action 2): each line
// pressed on its end 0 and traced along its band to its end 1 lights its lamp, and a second after
// the last the game is complete; a stroke that leaves the band puts its line back, and the close
// button leaves the action open. Settings that cannot be played give no screen and leave each
// action open.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGamesXml.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/CampaignScreen.h"
#include "main/EmptyScreen.h"
#include "main/MiniGameScreen.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioControls.h"
#include "minigames/radio/RadioSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/ProgramData.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::radio::Radio;
using varok::radio::RadioControls;

constexpr const char* kRadioStudy = "1;1";
constexpr const char* kBoardLoft = "2;2";
using varok::board_recovery::BoardRecovery;
using varok::board_recovery::BoardRecoveryLine;

class RadioAndBoardActionsTest : public testing_support::MiniGameRun {
 protected:
  // The radio's cabinet: the waves, the card with the alphabet, the key.
  static constexpr Area kRadioSending{"radio_sending", 176, 84, 672, 664};
  // The slate with its lines and lamps.
  static constexpr Area kBoardHalfTraced{"board_half_traced", 221, 40, 640, 600};

  void TearDown() override {
    app.reset();
    gui::forget_mini_games_xml();
    varok::gleam::app_config().set<float>("tutor/@teach_time_interval_min", 10.0f);
    varok::gleam::app_config().sync_values();
    MiniGameRun::TearDown();
  }
  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    // The lesson that transmitting brings may follow the kind's first lesson after half a second
    // of play, not ten: the tuning takes fewer.
    varok::gleam::app_config().set<float>("tutor/@teach_time_interval_min", 0.5f);
    varok::gleam::app_config().sync_values();
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 21, 22}) listener.subscribe(id, [this, id](varok::game::logic::GameAction&) { ++posted[id]; });
  }
  bool ActionDone(const char* level, int32_t action) {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(level) && static_cast<int32_t>(id.action_index) == action) return true;
    return false;
  }
  // Which of the six buttons show, in the order of RadioControls::Button.
  static std::string Shown(const RadioControls& controls) {
    std::string shown;
    for (size_t b = 0; b < 6; ++b)
      shown += controls.button(static_cast<RadioControls::Button>(b)).is_visible() ? '1' : '0';
    return shown;
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  std::map<int, int> posted;
};

// A click steps the wave and counts as activity; tuned to the target the buttons give way to the
// key; the transmitting lesson shows once; "SOS" goes letter by letter to the complete screen.
TEST_F(RadioAndBoardActionsTest, TheStudysRadioTunedAndSOSSent) {
  varok::game::logic::test::LogCapture log;
  Start();
  platform::srand(5);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kRadioStudy, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* radio = dynamic_cast<Radio*>(screen->mini_game());
  ASSERT_NE(radio, nullptr);
  RadioControls* controls = screen->radio_controls();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(Shown(*controls), "111100") << "the tuning buttons; the submit and the key hidden";
  EXPECT_EQ(testing_support::RadioCode(*radio, radio->settings()->message), "...---...");

  posted.clear();
  const float user_length = radio->user_wave().length;
  ClickControl(*app, controls->button(RadioControls::inc_length));
  EXPECT_EQ(radio->user_wave().length, user_length + radio->settings()->changing_length.step_abs) << "one step per click";
  EXPECT_EQ(posted[21], 1);
  ASSERT_TRUE(TuneRadio(*app, *screen, *radio));
  EXPECT_EQ(posted[22], 1) << "the match";
  EXPECT_EQ(Shown(*controls), "000001") << "the key alone";
  auto* lesson = Top<gui::EmptyScreen>(*app);
  ASSERT_NE(lesson, nullptr) << TopName(*app);
  ASSERT_FALSE(lesson->tooltips().empty());
  EXPECT_EQ(lesson->tooltips()[0]->text_control().text(),
            u"Now send the message letter by letter with the key, as the table below shows each letter.");
  PastTheLesson(*app);
  ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen);

  SendOnRadio(*app, *screen, "...");
  EXPECT_EQ(radio->message_sent(), u"S");
  SendOnRadio(*app, *screen, "--");
  EXPECT_EQ(radio->dots_and_dashes_curr(), "--");
  Step(*app, 2);
  ExpectGolden(kRadioSending);
  SendOnRadio(*app, *screen, "-");
  EXPECT_EQ(radio->message_sent(), u"SO");
  EXPECT_EQ(Top<gui::MiniGameScreen>(*app), screen) << "the lesson teaches once";
  EXPECT_FALSE(ActionDone(kRadioStudy, 2));
  SendOnRadio(*app, *screen, "...");
  EXPECT_EQ(radio->message_sent(), u"SOS");
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 10);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 1);
  ContinueFromComplete(*app, *complete);
  Step(*app, 2);
  EXPECT_TRUE(ActionDone(kRadioStudy, 2));
  for (const char* fault : {"EXPECT", "cannot run", "Could not load"}) EXPECT_FALSE(log.has(fault)) << fault;
}

// Tuned and transmitting, a long signal after two dots of the first S clears them; the S sent,
// a dot after two dashes clears only the O's signals; the close button leaves the action open.
TEST_F(RadioAndBoardActionsTest, TheStudysRadioWithABrokenLetterClosedStaysOpen) {
  Start();
  platform::srand(9);
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kRadioStudy, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* radio = dynamic_cast<Radio*>(screen->mini_game());
  ASSERT_NE(radio, nullptr);
  ASSERT_TRUE(TuneRadio(*app, *screen, *radio));
  PastTheLesson(*app);
  SendOnRadio(*app, *screen, "..-");
  EXPECT_EQ(radio->message_sent(), u"");
  EXPECT_EQ(radio->dots_and_dashes_curr(), "");
  SendOnRadio(*app, *screen, "...--.");
  EXPECT_EQ(radio->message_sent(), u"S");
  EXPECT_EQ(radio->dots_and_dashes_curr(), "");
  EXPECT_EQ(radio->state(), Radio::state_transmitting);
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kRadioStudy, 2));
  EXPECT_EQ(posted[16], 0);
}

// Line 0 traced from end 0 to end 1: it completes (action 22), its lamp lights and its chalk is
// back; line 1 the same; a second later the complete screen, and its continue marks the action done.
TEST_F(RadioAndBoardActionsTest, TheLoftsBoardTracedLineByLine) {
  varok::game::logic::test::LogCapture log;
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kBoardLoft, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* board = dynamic_cast<BoardRecovery*>(screen->mini_game());
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->lines().size(), 2u);
  posted.clear();
  TraceBoardLine(*app, *screen, *board->lines()[0]);
  EXPECT_EQ(board->lines()[0]->state(), BoardRecoveryLine::state_complete);
  EXPECT_EQ(board->lines()[1]->state(), BoardRecoveryLine::state_waiting);
  EXPECT_EQ(posted[22], 1);
  EXPECT_GT(posted[21], 10) << "each update of the attempt";
  ExpectGolden(kBoardHalfTraced);
  TraceBoardLine(*app, *screen, *board->lines()[1]);
  EXPECT_EQ(board->lines()[1]->state(), BoardRecoveryLine::state_complete);
  EXPECT_EQ(posted[22], 2);
  EXPECT_EQ(posted[16], 0) << "a second later";
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 40);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_GT(board->time_complete(), 1.0f);
  EXPECT_EQ(posted[16], 1);
  ExpectCompleteWords(*complete, u"The slate is traced", u"Both faded chalk lines stand out bright again, from end to end.");
  ContinueFromComplete(*app, *complete);
  Step(*app, 2);
  EXPECT_TRUE(ActionDone(kBoardLoft, 2));
  for (const char* fault : {"EXPECT", "cannot run", "Could not load"}) EXPECT_FALSE(log.has(fault)) << fault;
}

// Half way along line 0 the cursor leaves the band: the line waits again; the close button then
// leaves the action open.
TEST_F(RadioAndBoardActionsTest, TheLoftsBoardWithAStrokeOffTheBandClosedStaysOpen) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kBoardLoft, 2);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* board = dynamic_cast<BoardRecovery*>(screen->mini_game());
  ASSERT_NE(board, nullptr);
  const BoardRecoveryLine& line = *board->lines()[0];
  TraceBoardLine(*app, *screen, line, 10);
  EXPECT_EQ(line.state(), BoardRecoveryLine::state_process);
  const auto origin = screen->control().absolute_position();
  const varok::math::Point2<int> off = testing_support::BoardLineWay(line)[10];
  platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 1,
                         static_cast<uint32_t>(((origin.y + off.y + 12) << 16) | (origin.x + off.x)));
  Step(*app);
  EXPECT_EQ(line.state(), BoardRecoveryLine::state_waiting);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, 0);
  Step(*app);
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(kBoardLoft, 2));
  EXPECT_EQ(posted[16], 0);
}

// Settings that cannot be played, a wave without its length and a brush of no size, give no
// screen: the refusal names the key, the map stays, and the action stays open.
TEST_F(RadioAndBoardActionsTest, SettingsThatCannotBePlayedLeaveTheActionOpen) {
  const struct {
    const char* level;
    const char* from;
    const char* to;
    const char* reported;
  } cases[] = {
      {kRadioStudy, "<wave_dst_params length=\"200\"", "<wave_dst_params", "study_radio/wave_dst_params/@length"},
      {kBoardLoft, "brush_size=\"16\"", "brush_size=\"0\"", "loft_board/@brush_size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml", c.from, c.to));
    gui::forget_mini_games_xml();
    varok::game::logic::test::LogCapture log;
    Start();
    EXPECT_EQ(OpenMiniGameAction(*app, c.level, 2), nullptr);
    ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
    EXPECT_TRUE(log.has(c.reported)) << log.text();
    EXPECT_FALSE(ActionDone(c.level, 2));
    listener.disconnect_all();
    app.reset();
  }
}

}  // namespace
