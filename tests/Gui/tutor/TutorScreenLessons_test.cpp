#include "Gui/tutor/TutorScreenLessons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/MiniGameType.h"
#include "Gui/play/TutorTestHost.h"
#include "logic/LogCapture.h"

namespace varok::game::test {
namespace {

constexpr int kGears = 0;
constexpr int kPipeMove = 8;
constexpr int kRadio = 9;

class TutorScreenLessonsTest : public TutorSkinTest {
 protected:
  FakeTutorSession session;
  // Steps the mini-game and the tutor as the screen does, and answers whether a hint came.
  bool Frame(Tutor& tutor, gleam::MiniGameBase& game, float seconds = 0.5f) {
    const size_t before = session.shown.size();
    tutor.update();
    game.update(seconds);
    return session.shown.size() > before;
  }
  void Post(int id) {
    logic::GameAction action(id);
    session.bus.send(action);
  }
};

// The mini-game screen's twenty lessons in their order, the lock's with interval 0.
TEST_F(TutorScreenLessonsTest, TheMiniGameScreenBuildsItsLessonsInOrder) {
  FakeMiniGameScreen host(kGears);
  Tutor tutor(session, host);
  std::vector<int> ids;
  for (const auto& lesson : tutor.lessons()) {
    ids.push_back(lesson->lesson_id());
    EXPECT_EQ(lesson->interval(), lesson->lesson_id() >= 37 && lesson->lesson_id() <= 40 ? 0.0f : 10.0f);
  }
  EXPECT_EQ(ids, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 34, 42, 37, 38, 39, 40}));
}

// Only the lesson of the running kind teaches, with the kind's text; restore_places has none.
TEST_F(TutorScreenLessonsTest, OnlyTheRunningKindsLessonTeaches) {
  for (int type = 0; type < gui::mini_game_types_num; ++type) {
    FakeTutorSession fresh;
    FakeMiniGameScreen host(type);
    fresh.top = &host.screen;
    Tutor tutor(fresh, host);
    tutor.update();
    if (type == gui::mini_game_types_num - 1) {
      EXPECT_TRUE(fresh.shown.empty()) << "restore_places";
      continue;
    }
    ASSERT_EQ(fresh.shown.size(), 1u) << type;
    EXPECT_EQ(fresh.last_text(), "menu/tutor/" + std::string(gui::mini_game_type_name(type)));
    EXPECT_EQ(fresh.player->tutor_record_show_count(static_cast<size_t>(6 + type)), 1) << type;
  }
}

// After a close the lesson comes back: its reminder would allow it after 3 s of play, the tutor's
// interval only after more than 10 s since the hint ended; a held button postpones it. An end of
// another kind leaves it alone; an end of its own kind takes its hint back and marks it taught.
TEST_F(TutorScreenLessonsTest, AMiniGameLessonRemindsUntilItsKindEnds) {
  FakeMiniGameScreen host(kGears);
  session.top = &host.screen;
  Tutor tutor(session, host);
  gleam::MiniGameBase& game = *host.game;
  ASSERT_TRUE(Frame(tutor, game));
  session.close_hint();
  int frames = 0;
  while (!Frame(tutor, game) && frames < 100) ++frames;
  EXPECT_EQ(frames, 21) << "at 10.5 s after the hint, the first frame past the interval";
  session.close_hint();
  for (int i = 0; i < 21; ++i) Frame(tutor, game);
  game.select_press();
  EXPECT_FALSE(Frame(tutor, game)) << "a held button postpones the reminder";
  game.select_release();
  ASSERT_TRUE(Frame(tutor, game));

  FakeMiniGameScreen other(kPipeMove);
  FakeTutorSession other_session;
  Tutor other_tutor(other_session, other);
  logic::GameAction end(16);
  other_session.bus.send(end);
  EXPECT_TRUE(other_tutor.lessons()[0]->enabled()) << "an end in a screen of another kind";

  const auto hint = session.shown.back().front();
  Post(18);
  EXPECT_FALSE(hint->is_visible());
  EXPECT_TRUE(session.player->tutor_record_shown(6 + kGears));
  EXPECT_FALSE(tutor.lessons()[0]->enabled());
}

// The pipe-move test and the radio's sending each teach once, after their event, in their kind's
// screen; the kind's own lesson is taught already.
TEST_F(TutorScreenLessonsTest, ThePipeTestAndTheRadioTeachAfterTheirEvents) {
  struct Case {
    int type;
    const char* text;
  };
  for (const Case& c : {Case{kPipeMove, "menu/tutor/TutorLesson_PipeTest"},
                        Case{kRadio, "menu/tutor/TutorLesson_RadioTransmitting"}}) {
    FakeTutorSession fresh;
    fresh.player->set_tutor_record_shown(static_cast<size_t>(6 + c.type));
    FakeMiniGameScreen host(c.type);
    fresh.top = &host.screen;
    Tutor tutor(fresh, host);
    tutor.update();
    EXPECT_TRUE(fresh.shown.empty()) << c.text;
    if (c.type == kPipeMove) {
      logic::GameAction test(47);
      fresh.bus.send(test);
    } else {
      host.game->set_state(2);
    }
    tutor.update();
    ASSERT_EQ(fresh.shown.size(), 1u) << c.text;
    EXPECT_EQ(fresh.last_text(), c.text);
    fresh.close_hint();
    EXPECT_FALSE(tutor.lessons()[c.type == kPipeMove ? 14 : 15]->enabled()) << c.text;
  }
}

// In the radio's screen a game that is no radio is reported, and its state teaches nothing.
TEST_F(TutorScreenLessonsTest, TheRadioLessonWantsARadio) {
  FakeTutorSession fresh;
  fresh.player->set_tutor_record_shown(static_cast<size_t>(6 + kRadio));
  FakeMiniGameScreen host(kRadio);
  host.game_is_radio = false;
  fresh.top = &host.screen;
  Tutor tutor(fresh, host);
  host.game->set_state(2);
  logic::test::LogCapture log;
  tutor.update();
  EXPECT_TRUE(fresh.shown.empty());
  EXPECT_TRUE(log.has("EXPECT: radio")) << log.text();
}

}  // namespace
}  // namespace varok::game::test
