// The tutor's veil in the real program, headless on the software path: a mini-game screen of the
// lock-picking kind and the trophy screen, pushed over the campaign map as the menus will, show their
// lessons on the empty screen; OK lets the host run again. Golden pictures of the lessons and of
// a pointing tooltip whose region stays unveiled over the garden.
#include "main/EmptyScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <memory>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Gui/tutor/Tutor.h"
#include "Gui/tutor/TutorLesson.h"
#include "Gui/tutor/VeilPictures.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/CampaignScreen.h"
#include "src/varok/gleam/Statics.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "Core/Session.h"
#include "main/TrophyScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
using varok::math::Point2;

// The kind's number as make_mini_game_screen_data takes it. It is a plain literal, so it must stay
// in step with the program's own numbering of the kinds.
constexpr int kPickLock = 12;

// Each test brings a host screen to the top, steps frames until the veil lies over it, looks at
// the veil's tooltips or pictures, and in most cases presses OK and checks that the host is back.
// ToTheMap has to run first, directly or through ToTheGarden, because it stores the window that
// PressOk sends its mouse messages to.
class EmptyScreenTest : public testing_support::SoftwareGameRun {
 protected:
  // Packs a place as mouse messages carry it, y in the high 16 bits and x in the low: (500, 380)
  // gives 380 * 65536 + 500 = 24904180. Neither may be negative, since a negative x would
  // overwrite the y half.
  static uint32_t At(int x, int y) { return static_cast<uint32_t>((y << 16) | x); }

  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    window = app.GetMainWindow();
    gui::ScreenSystem& screens = *app.game_screen_system();
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value; a wrong screen is reported and the test goes on.
    EXPECT_NE(dynamic_cast<gui::CampaignScreen*>(screens.top_screen()), nullptr);
    return screens;
  }
  // The garden's game screen, opened from the map.
  gui::GameScreen* ToTheGarden(testing_support::ProgramInItsFolder& app) {
    gui::ScreenSystem& screens = ToTheMap(app);
    StartDemoLevel(app, '2');
    Step(app, 2);
    // Null when the level did not open, so callers assert on the result before using it.
    return dynamic_cast<gui::GameScreen*>(screens.top_screen());
  }
  // A picture of one colour throughout, used as a region's mask. The alpha byte is what matters
  // there: 0xFF000000 is a full highlight, 0x80000000 a half one.
  static std::shared_ptr<Gleam::MemoryImage> Filled(int width, int height, uint32_t pixel) {
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(width, height);
    // The pixels lie row after row without padding, so width * height of them cover the picture.
    // The buffer exists only after CreateBlank.
    std::fill_n(image->GetBits(), width * height, pixel);
    return image;
  }
  // Null when another screen is on top, which the tests use to show that the veil is absent as
  // well. The pointer is raw: ask again after anything that may close the veil.
  gui::EmptyScreen* Veil(gui::ScreenSystem& screens) { return dynamic_cast<gui::EmptyScreen*>(screens.top_screen()); }
  // Presses the OK button of the veil's only open tooltip.
  void PressOk(gui::EmptyScreen& veil) {
    for (const auto& tooltip : veil.tooltips()) {
      if (!tooltip->is_enabled()) continue;
      const varok::gleam::ImageTextPushButton& ok = tooltip->ok_button();
      // The absolute position is needed because mouse messages carry places in the window; half
      // the button's size is added to hit its middle.
      const Point2<int> at = ok.absolute_position();
      const int x = at.x + ok.dimensions().width / 2;
      const int y = at.y + ok.dimensions().height / 2;
      platform::send_message(window, platform::WM_MOUSEMOVE, 0, At(x, y));
      platform::send_message(window, platform::WM_LBUTTONDOWN, 1, At(x, y));
      // The three messages go out without a frame between them, so callers step the program before
      // they look at the screen stack.
      platform::send_message(window, platform::WM_LBUTTONUP, 0, At(x, y));
      return;
    }
    ADD_FAILURE() << "no open tooltip";
  }

  Gleam::WindowHandle window{};
};

TEST_F(EmptyScreenTest, ThePickLockScreenTeachesAtOnceAndItsAngleWarningAfterPlayMoved) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  std::shared_ptr<gui::MiniGameScreen> lock =
      gui::make_mini_game_screen(gui::make_mini_game_screen_data(kPickLock, "twins_pick_lock"));
  ASSERT_NE(lock, nullptr);
  screens.session_controller()->push_screen(lock);
  Step(app, 2);
  gui::EmptyScreen* veil = Veil(screens);
  ASSERT_NE(veil, nullptr) << "the lesson of the running kind shows on the first frame, after its one step";
  // The play time equals one step exactly: the mini-game ran a single update before the lesson
  // stopped it. One pause is held, so the one release on OK is enough to set it going.
  EXPECT_FLOAT_EQ(lock->mini_game()->play_time(), screens.step_seconds());
  EXPECT_EQ(lock->mini_game()->pause_count(), 1);
  ASSERT_EQ(veil->tooltips().size(), 1u);
  EXPECT_EQ(veil->tooltips()[0]->text_control().text(),
            u"Catch the key by its shaft and circle the mouse round the keyhole to turn it; move toward the keyhole "
            u"to push it in. Watch the door handle: it drops a notch each time a pin is set, and shakes when the key "
            u"is about to slip.");
  EXPECT_NE(varok::gleam::load_sound("data//sound//game//lesson", false), varok::gleam::invalid_sound_id)
      << "the lesson sound is part of the data";
  Step(app);
  ExpectGolden(Area{"tutor_pick_lock", 0, 0, kWidth, kHeight});

  PressOk(*veil);
  Step(app, 2);
  EXPECT_EQ(dynamic_cast<gui::MiniGameScreen*>(screens.top_screen()), lock.get()) << "the veil has gone";
  EXPECT_EQ(lock->mini_game()->pause_count(), 0) << "the host runs again after OK";
  EXPECT_FALSE(lock->tutor()->hint_exists());
  const float played = lock->mini_game()->play_time();
  EXPECT_GT(played, 0.0f);

  // The post raises the angle warning, and the following steps bring up its veil. The same post is
  // repeated at the end of the test, when the warning has already been taught.
  lock->post(50);
  Step(app, 2);
  veil = Veil(screens);
  ASSERT_NE(veil, nullptr) << "the angle warning teaches once play has moved";
  ASSERT_EQ(veil->tooltips().size(), 1u);
  EXPECT_EQ(veil->tooltips()[0]->text_control().text(), u"Too far! Turn the pick back a little before it snaps.");
  Step(app);
  ExpectGolden(Area{"tutor_pick_lock_angle", 0, 0, kWidth, kHeight});
  PressOk(*veil);
  Step(app, 2);
  EXPECT_EQ(lock->mini_game()->pause_count(), 0);
  std::shared_ptr<varok::game::core::CampaignPlayer> player = screens.session_controller()->session()->campaign_player();
  ASSERT_NE(player, nullptr);
  // Record 37 belongs to the warning and 18 to the kind's lesson. Being displayed and being taught
  // are kept apart: the lesson has a show count of 1 and yet is not marked, while the warning is
  // marked as soon as it is closed.
  EXPECT_TRUE(player->tutor_record_shown(37)) << "closing the warning marks it taught";
  EXPECT_FALSE(player->tutor_record_shown(18)) << "the kind's lesson waits for the mini-game's end";
  EXPECT_EQ(player->tutor_record_show_count(18), 1);
  lock->post(50);
  // One step more than the first warning needed, so a veil that came late would still be caught.
  Step(app, 3);
  EXPECT_EQ(Veil(screens), nullptr) << "a second warning after it was taught shows nothing";
}

TEST_F(EmptyScreenTest, TheTrophyRoomTeachesOncePerPlayer) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& screens = ToTheMap(app);
  gui::SessionControllerBase& controller = *screens.session_controller();
  auto room = gui::TrophyScreen::create_campaign(screens, false);
  controller.push_screen(room);
  Step(app, 2);
  gui::EmptyScreen* veil = Veil(screens);
  ASSERT_NE(veil, nullptr);
  Step(app);
  ExpectGolden(Area{"tutor_trophy_room", 0, 0, kWidth, kHeight});
  PressOk(*veil);
  Step(app, 2);
  EXPECT_EQ(screens.top_screen(), room.get());
  Step(app, 3);
  EXPECT_EQ(Veil(screens), nullptr) << "the trophy clock stays 0: one hint per visit";

  controller.pop_screen();
  Step(app, 2);
  // A new screen object for the same player: what stops the lesson now must be remembered outside
  // the first room. Four steps are given, where two were enough to bring up the veil on the first
  // visit.
  auto again = gui::TrophyScreen::create_campaign(screens, false);
  controller.push_screen(again);
  Step(app, 4);
  EXPECT_EQ(screens.top_screen(), again.get()) << "taught once, never again for this player";
}

// A pointing tooltip over the garden keeps a round region clear of the veil; the play field's
// game stays paused while it shows.
TEST_F(EmptyScreenTest, APointingTooltipLeavesItsRegionUnveiledOverTheGarden) {
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToTheGarden(app);
  ASSERT_NE(game, nullptr);
  gui::ScreenSystem& screens = *app.game_screen_system();
  varok::game::Tutor* tutor = varok::game::play_field_tutor(game->desktop());
  ASSERT_NE(tutor, nullptr) << "a play field in a game screen keeps a tutor";
  EXPECT_FALSE(tutor->lessons().empty());

  auto mask = std::make_shared<Gleam::MemoryImage>();
  mask->CreateBlank(160, 160);
  uint32_t* bits = mask->GetBits();
  // An opaque disc on a clear ground, centred on (80, 80). The comparison is strict, so on the
  // middle row x = 0 stays clear (6400 is not below 6400) and x = 1 is the first opaque pixel
  // (6241).
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) bits[y * 160 + x] = (x - 80) * (x - 80) + (y - 80) * (y - 80) < 80 * 80 ? 0xFF000000u : 0;
  // The region's place is the mask's top left corner, so the disc's centre falls on (420 + 80, 300
  // + 80) = (500, 380), the very point given to the tooltip.
  const gui::RegionWithoutDark region{420, 300, mask};
  auto tooltip = gui::make_tooltip_with_pointer(u"Look here: something lies in the grass.", {500, 380}, region);
  gui::ScreenTutorSession session(*screens.session_controller());
  EXPECT_EQ(session.game_screen_of(game->desktop()), game);
  session.show_hint(*tutor, {tooltip}, 150);
  // The hint is shown directly through the session, so the test pauses the game itself, once; the
  // end of the hint takes that pause back.
  game->desktop().game().pause();
  Step(app, 2);
  ASSERT_NE(Veil(screens), nullptr);
  ExpectGolden(Area{"tutor_pointer_garden", 0, 0, kWidth, kHeight});
  PressOk(*Veil(screens));
  Step(app, 2);
  EXPECT_EQ(screens.top_screen(), game);
  EXPECT_FALSE(game->desktop().game().is_paused()) << "the hint's end resumes the play field once";
}

// The common skin's veil turned to the grey kind, with the fade time when given.
void UseGreyVeil(const std::string& program, const char* time_element) {
  // The text to replace must match the skin file to the letter, its line break and indent
  // included. Callers do this before they create the program, so that it starts with the edited
  // skin. An empty time_element leaves the veil without any fade time.
  testing_support::EditProgramData(
      program, "common_skin.xml",
      "<empty_screen fading_screen_below_type=\"darkening\">\n    <fading_to_black_and_white time=\"1\"/>",
      std::string("<empty_screen fading_screen_below_type=\"fading_to_black_and_white\">") + time_element);
}

// With the grey kind of veil the garden fades to grey over the skin's time, and the region stays
// in colour.
TEST_F(EmptyScreenTest, TheGreyVeilKeepsTheRegionInColour) {
  UseGreyVeil(program.path(), "<fading_to_black_and_white time=\"0.1\"/>");
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToTheGarden(app);
  ASSERT_NE(game, nullptr);
  gui::ScreenSystem& screens = *app.game_screen_system();
  // Opaque all over, so the region is a plain rectangle in full colour: x from 280 to 479 and y
  // from 560 to 679.
  auto mask = Filled(200, 120, 0xFF000000u);
  auto tooltip = gui::make_tooltip_with_pointer(u"The cheese is in colour.", {380, 590}, {280, 560, mask});
  gui::ScreenTutorSession session(*screens.session_controller());
  game->desktop().game().pause();
  session.show_hint(*varok::game::play_field_tutor(game->desktop()), {tooltip}, 150);
  Step(app, 6);
  gui::EmptyScreen* veil = Veil(screens);
  ASSERT_NE(veil, nullptr);
  EXPECT_TRUE(veil->grey());
  ExpectGolden(Area{"tutor_grey_garden", 0, 0, kWidth, kHeight});
}

// A veil lent nothing closes at its first update and ends the hint; without a time the grey is
// complete after one second; a half transparent highlight brings back half of the colour.
TEST_F(EmptyScreenTest, TheVeilClosesFadesAndRestoresByItsControls) {
  UseGreyVeil(program.path(), "");
  testing_support::ProgramInItsFolder app;
  gui::GameScreen* game = ToTheGarden(app);
  ASSERT_NE(game, nullptr);
  gui::ScreenSystem& screens = *app.game_screen_system();
  gui::ScreenTutorSession session(*screens.session_controller());
  game->desktop().game().pause();
  session.show_hint(*varok::game::play_field_tutor(game->desktop()), {}, 150);
  // show_hint only queues the veil's push; the screen stack changes during the next steps, so
  // there is no veil to look for yet.
  EXPECT_TRUE(screens.commands_pending()) << "the veil is on its way";
  Step(app, 2);
  EXPECT_EQ(screens.top_screen(), game) << "nothing lent: the veil closes at once";
  EXPECT_FALSE(game->desktop().game().is_paused()) << "and ends the hint";

  // Alpha 0x80 is 128, about half. Placed at (300, 580), the mask covers x from 300 to 399 and y
  // from 580 to 639.
  auto mask = Filled(100, 60, 0x80000000u);
  auto tooltip = gui::make_tooltip_with_pointer(u"Half in colour.", {380, 590}, {300, 580, mask});
  game->desktop().game().pause();
  session.show_hint(*varok::game::play_field_tutor(game->desktop()), {tooltip}, 150);
  // Taken before the first step, so the time measured below includes the frame in which the veil
  // appears.
  const int64_t shown_at = clock.ms;
  Step(app);
  gui::EmptyScreen* veil = Veil(screens);
  ASSERT_NE(veil, nullptr);
  ASSERT_NE(veil->grey_picture(), nullptr);
  ASSERT_NE(veil->colour_picture(), nullptr);
  const int width = veil->grey_picture()->Width();
  // Two points inside the region, one of them its last corner (399, 639), then one just beyond its
  // right, left and bottom edges. The third value is the mask's alpha at that point.
  for (const auto& [x, y, a] : {std::tuple{310, 590, 128u}, std::tuple{399, 639, 128u}, std::tuple{400, 590, 0u},
                                std::tuple{299, 600, 0u}, std::tuple{350, 640, 0u}}) {
    // Both pictures are indexed with the grey one's width, so they must be equally wide.
    const uint32_t colour = veil->colour_picture()->GetBits()[y * width + x];
    uint32_t grey = 0;
    varok::game::gui::make_grey(&colour, &grey, 1);
    uint32_t expected = 0;
    // Blends each of the four bytes on its own: with a = 128, grey 100 and colour 200 give (127 *
    // 100 + 128 * 200) >> 8 = 149. The weights add up to 255 but the shift divides by 256, so even
    // two equal bytes of 255 come out as 254.
    for (int shift = 0; shift < 32; shift += 8)
      expected |= ((((255 - a) * ((grey >> shift) & 0xFF) + a * ((colour >> shift) & 0xFF)) >> 8) & 0xFF) << shift;
    // Outside the region the grey must be untouched, so it is compared directly; the blend with a
    // = 0 would already lose a little to rounding.
    EXPECT_EQ(veil->grey_picture()->GetBits()[y * width + x], a == 0 ? grey : expected) << x << "," << y;
  }
  // The loop stops stepping once 936 ms have passed. With frames of up to 64 ms its last check
  // comes at 935 + 64 = 999 ms at the latest, still short of the full second.
  while (clock.ms - shown_at < 1000 - 64) {
    Step(app);
    EXPECT_LT(veil->grey_alpha(), 255) << clock.ms - shown_at;
  }
  // These steps carry the clock past the full second.
  Step(app, 3);
  EXPECT_EQ(veil->grey_alpha(), 255) << "grey after one second";
  // A finished fade does not close the veil: its tooltip is still open, as OK was not pressed.
  EXPECT_EQ(Veil(screens), veil);
}

}  // namespace
