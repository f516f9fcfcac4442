#include "Gui/tutor/Tutor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "Gui/tutor/TutorLesson.h"
#include "Gui/play/TutorTestHost.h"

namespace varok::game::test {
namespace {

constexpr int kPickLock = 12;
constexpr int kRestorePlaces = 14;

class TutorTest : public TutorSkinTest {
 protected:
  FakeTutorSession session;
};

// The first frame after construction: the time since the last hint is infinite, so the lesson
// of the running kind teaches at play time 0; the host is paused once, the veil has the default
// alpha and the lesson sound plays.
TEST_F(TutorTest, TheFirstFrameTeachesAtPlayTimeZero) {
  FakeMiniGameScreen host(kPickLock);
  session.top = &host.screen;
  Tutor tutor(session, host);
  tutor.update();
  ASSERT_EQ(session.shown.size(), 1u);
  EXPECT_EQ(session.last_text(), "menu/tutor/pick_lock");
  EXPECT_TRUE(tutor.hint_exists());
  EXPECT_EQ(tutor.time_since_last_hint(), 0.0f);
  EXPECT_EQ(host.game->pause_count(), 1);
  EXPECT_EQ(session.veil_alpha, 150);
  EXPECT_EQ(session.sounds, std::vector<std::string>{"data//sound//game//lesson"});
  EXPECT_EQ(session.player->tutor_record_show_count(6 + kPickLock), 1);
  session.close_hint();
  EXPECT_FALSE(tutor.hint_exists());
  EXPECT_EQ(host.game->pause_count(), 0);
}

// No lesson is asked while the tutorial is switched off, while another screen (a pause screen,
// a dialog, the veil) is on top, or while screen commands wait.
TEST_F(TutorTest, NothingTeachesWhileTheHostCannotBeTaught) {
  struct Case {
    const char* name;
    std::function<void(FakeTutorSession&, const screens::Screen&)> setup;
  };
  screens::ScreenSystem other_stack;
  screens::Screen pause_screen(other_stack);
  const Case cases[] = {
      {"tutor disabled",
       [](FakeTutorSession& s, const screens::Screen& host) {
         s.top = &host;
         gleam::app_config().set<bool>("debug/@tutor_disable", true);
       }},
      {"a pause screen on top", [&pause_screen](FakeTutorSession& s, const screens::Screen&) { s.top = &pause_screen; }},
      {"screen commands waiting",
       [](FakeTutorSession& s, const screens::Screen& host) {
         s.top = &host;
         s.waiting = true;
       }},
  };
  for (const Case& c : cases) {
    FakeTutorSession fresh;
    FakeMiniGameScreen host(kPickLock);
    c.setup(fresh, host.screen);
    Tutor tutor(fresh, host);
    tutor.update();
    EXPECT_TRUE(fresh.shown.empty()) << c.name;
    EXPECT_EQ(host.game->pause_count(), 0) << c.name;
    gleam::app_config().set<bool>("debug/@tutor_disable", false);
  }
}

// The lock's lessons have interval 0: one cannot teach while the play time stands where the last
// hint ended (an interval equal to the time since the hint does not pass), and the earlier of two
// due lessons wins; the later comes once play has moved.
TEST_F(TutorTest, AnIntervalEqualToTheTimeSinceTheHintDoesNotTeachAndTheEarlierLessonWins) {
  FakeMiniGameScreen host(kRestorePlaces);
  session.top = &host.screen;
  Tutor tutor(session, host);
  logic::GameAction angle(50);
  logic::GameAction depth(51);
  session.bus.send(depth);
  session.bus.send(angle);
  tutor.update();
  ASSERT_EQ(session.shown.size(), 1u) << "restore_places has no lesson of its own";
  EXPECT_EQ(session.last_text(), "menu/Tutor/TutorLesson_PickLock_warning_angle");
  session.close_hint();
  tutor.update();
  EXPECT_EQ(session.shown.size(), 1u) << "play has not moved since the hint";
  host.game->update(0.01f);
  tutor.update();
  ASSERT_EQ(session.shown.size(), 2u);
  EXPECT_EQ(session.last_text(), "menu/Tutor/TutorLesson_PickLock_warning_depth");
}

// A tooltip linked to the tutor pauses the host once more; the count is back where it was once
// the hint has ended.
TEST_F(TutorTest, ALinkedTooltipKeepsThePauseBalance) {
  FakeMiniGameScreen host(kPickLock);
  session.top = &host.screen;
  host.game->pause();
  Tutor tutor(session, host);
  tutor.update();
  ASSERT_EQ(session.shown.size(), 1u);
  auto linked = std::make_shared<gui::TutorTooltip>(gui::TutorTooltip::plain_path);
  linked->set_tutor(tutor);
  EXPECT_EQ(host.game->pause_count(), 3);
  linked->on_ok();
  session.close_hint();
  EXPECT_EQ(host.game->pause_count(), 1);
}

// The trophy screen's clock stays 0: after its hint the time since the last hint is 0, so the
// lesson shows once per visit; a new visit of the same player shows nothing, a new player's does.
TEST_F(TutorTest, TheTrophyRoomTeachesOncePerVisitAndPlayer) {
  FakeTrophyScreen host;
  session.top = &host.screen;
  {
    Tutor tutor(session, host);
    tutor.update();
    ASSERT_EQ(session.shown.size(), 1u);
    EXPECT_EQ(session.last_text(), "menu/tutor/TutorLesson_TrophyRoom");
    session.close_hint();
    EXPECT_EQ(tutor.now(), 0.0f);
    EXPECT_EQ(tutor.time_since_last_hint(), 0.0f);
    tutor.update();
    EXPECT_EQ(session.shown.size(), 1u);
  }
  EXPECT_TRUE(session.player->tutor_record_shown(tutor_lesson_id::trophy_room));
  Tutor again(session, host);
  again.update();
  EXPECT_EQ(session.shown.size(), 1u);
  session.player = std::make_shared<core::CampaignPlayer>();
  Tutor new_player(session, host);
  new_player.update();
  EXPECT_EQ(session.shown.size(), 2u);
}

// Random frames, events, held buttons and closes over many seeds: the host is paused exactly
// while a hint shows, a hint only comes while none shows, and a lesson taught is never shown
// again.
TEST_F(TutorTest, RandomPlayKeepsThePauseBalanceAndTeachesTaughtLessonsNoMore) {
  const int actions[] = {16, 17, 18, 19, 20, 21, 22, 47, 50, 51, 52, 53};
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 random(seed);
    FakeTutorSession fresh;
    FakeMiniGameScreen host(static_cast<int>(random() % 15));
    fresh.top = &host.screen;
    Tutor tutor(fresh, host);
    std::vector<int32_t> counts_when_taught(64, -1);
    for (int step = 0; step < 200; ++step) {
      const size_t shown_before = fresh.shown.size();
      const bool hint_before = tutor.hint_exists();
      switch (random() % 6) {
        case 0:
        case 1:
          tutor.update();
          host.game->update(static_cast<float>(random() % 4) * 1.5f);
          break;
        case 2: {
          logic::GameAction action(actions[random() % std::size(actions)]);
          fresh.bus.send(action);
          break;
        }
        case 3:
          if (!fresh.shown.empty()) {
            for (const auto& tooltip : fresh.shown.back())
              if (tooltip->is_enabled()) tooltip->on_ok();
          }
          break;
        case 4:
          if (random() % 2 == 0) host.game->select_press();
          else host.game->select_release();
          break;
        default:
          host.game->set_state(static_cast<int>(random() % 3));
      }
      // What the veil does once none of its tooltips is enabled.
      if (tutor.hint_exists() && !fresh.shown.empty() &&
          std::none_of(fresh.shown.back().begin(), fresh.shown.back().end(),
                       [](const auto& tooltip) { return tooltip->is_enabled(); })) {
        tutor.end_hint();
      }
      if (fresh.shown.size() > shown_before) EXPECT_FALSE(hint_before) << seed;
      EXPECT_EQ(host.game->pause_count(), tutor.hint_exists() ? 1 : 0) << seed << " step " << step;
      for (size_t id = 0; id < counts_when_taught.size(); ++id) {
        const int32_t count = fresh.player->tutor_record_show_count(id);
        if (counts_when_taught[id] >= 0) EXPECT_EQ(count, counts_when_taught[id]) << seed << " lesson " << id;
        if (fresh.player->tutor_record_shown(id) && counts_when_taught[id] < 0) counts_when_taught[id] = count;
      }
    }
  }
}

}  // namespace
}  // namespace varok::game::test
