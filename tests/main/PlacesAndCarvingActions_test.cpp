// The pantry's restore places (level 1;0, action 2) in the real program, headless on the software
// path, opened from the campaign map with the generator seeded: three apples appear on the cloth
// and fade; each place clicked, the marks turn green, the tries text counts the round, and the
// second good round brings the complete screen and the action done. Clicks far from the apples
// fail a round and a new one places them anew; the close button leaves the action open. The
// twins' carving (level 2;1, action 2): the chisel's button, then each hollow of the old panel
// clicked once on the tablet, where the lower layer shows through the multiplied shadow (held
// against ImageMagick's composite of the same layers); one hollow short it stays open, "Start
// again" gives a fresh tablet, and the close button leaves it open. Settings neither game can be
// played with are refused and the action stays open.
#include "minigames/restore_places/RestorePlaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "minigames/carving/CarvedPointIndex.h"
#include "minigames/carving/Carving.h"
#include "minigames/carving/CarvingSettings.h"
#include "framework/graphics/MemoryImage.h"
#include "Core/LevelActionID.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"
#include "platform/Random.h"
#include "minigames/restore_places/RestorePlacesObj.h"
#include "src/varok/gleam/TextSpot.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/PngFile.h"
#include "support/ProgramData.h"
#include "support/TempFolder.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::restore_places::RestorePlaces;

using varok::carving::Carving;

constexpr const char* kPlacesLevel = "1;0";
constexpr const char* kCarvingLevel = "2;1";
constexpr unsigned kPlacesSeed = 5;

class PlacesAndCarvingActionsTest : public testing_support::MiniGameRun {
 protected:
  void TearDown() override {
    app.reset();
    MiniGameRun::TearDown();
  }
  // The program on the map after the levels given.
  void Start(std::initializer_list<const char*> done = {"0;0"}) {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    ToTheMainMenu(*app);
    PlayThroughProgress(*app, done);
    PlayToTheMap(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    listener.subscribe(16, [this](varok::game::logic::GameAction&) { ++completions; });
  }
  bool Done(const char* level, uint32_t index) {
    const std::vector<core::LevelActionID>& done = session->progress()->done_level_actions();
    return std::find(done.begin(), done.end(), core::LevelActionID(varok::StrDup(level), index)) != done.end();
  }
  RestorePlaces* OpenPlaces() {
    platform::srand(kPlacesSeed);
    gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kPlacesLevel, 2);
    return screen != nullptr ? dynamic_cast<RestorePlaces*>(screen->mini_game()) : nullptr;
  }
  Carving* OpenCarving() {
    gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kCarvingLevel, 2);
    return screen != nullptr ? dynamic_cast<Carving*>(screen->mini_game()) : nullptr;
  }
  void MoveMouse(int x, int y) {
    platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 0, static_cast<uint32_t>((y << 16) | x));
    Step(*app);
  }
  static std::vector<varok::math::Vector2<float>> Places(const RestorePlaces& game) {
    std::vector<varok::math::Vector2<float>> places;
    for (const auto& item : game.items()) places.push_back(item->drawer().position());
    return places;
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  int completions = 0;
};

TEST_F(PlacesAndCarvingActionsTest, ThePantrysPlacesRestored) {
  varok::game::logic::test::LogCapture log;
  Start();
  RestorePlaces* game = OpenPlaces();
  ASSERT_NE(game, nullptr) << TopName(*app);
  ASSERT_EQ(game->items().size(), 3u);
  for (const auto& p : Places(*game)) {
    EXPECT_TRUE(p.x >= 232 && p.x <= 792 && p.y >= 250 && p.y <= 600) << "on the cloth: " << p.x << ";" << p.y;
  }
  // The apples stand in full, upright, between their fade in and out, under the words that say
  // how the game is played.
  Settle(*app, 30);
  EXPECT_EQ(game->round_state(), RestorePlaces::showing_items);
  ExpectGolden(Area{"restore_places_items", 0, 0, kWidth, kHeight});

  PlayRestorePlaces(*app, *game, true, 1);
  EXPECT_EQ(game->tries(), 1u);
  EXPECT_EQ(game->successes(), 1u);
  EXPECT_TRUE(game->tries_text().text().ends_with(u"Rounds won: 1 of 2"));
  EXPECT_EQ(game->round_state(), RestorePlaces::showing_items) << "a new round";
  EXPECT_EQ(completions, 0);

  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(game->successes(), 2u);
  EXPECT_EQ(completions, 1);
  ExpectCompleteWords(*complete, u"Every apple in its place", u"You remembered where each apple stood on the cloth.");
  EXPECT_FALSE(Done(kPlacesLevel, 2));
  ContinueFromComplete(*app, *complete);
  Step(*app, 2);
  EXPECT_TRUE(Done(kPlacesLevel, 2));
  for (const char* fault : {"Not exists", "cannot run", "Could not load", "EXPECT"})
    EXPECT_FALSE(log.has(fault)) << fault << "\n" << log.text();
}

TEST_F(PlacesAndCarvingActionsTest, ThePantrysPlacesMissedStartAgainAndCloseLeavesThemOpen) {
  Start();
  RestorePlaces* game = OpenPlaces();
  ASSERT_NE(game, nullptr) << TopName(*app);
  const auto first = Places(*game);
  PlayRestorePlaces(*app, *game, false, 1);
  EXPECT_EQ(game->tries(), 1u);
  EXPECT_EQ(game->successes(), 0u);
  EXPECT_EQ(game->round_state(), RestorePlaces::showing_items);
  EXPECT_NE(Places(*game), first) << "placed anew";
  EXPECT_TRUE(game->tries_text().text().ends_with(u"Rounds won: 0 of 2"));
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(Done(kPlacesLevel, 2));
  EXPECT_EQ(completions, 0);
}

TEST_F(PlacesAndCarvingActionsTest, TheTwinsCarvingCarved) {
  varok::game::logic::test::LogCapture log;
  Start();
  Carving* game = OpenCarving();
  ASSERT_NE(game, nullptr) << TopName(*app);
  ASSERT_EQ(game->marks(0).size(), 6u);
  ASSERT_EQ(game->buttons().size(), 1u);
  EXPECT_EQ(game->mark_scale().x, 2.0f);
  CarveMarks(*app, *game, 0, 2);
  EXPECT_EQ(game->carved(0).size(), 2u);
  EXPECT_FALSE(game->is_finished());
  // Off the tablet the pointer is the system's again, and the tablet shows whole.
  MoveMouse(20, 700);
  ExpectGolden(Area{"carving_two_hollows", 0, 0, kWidth, kHeight});

  // The tablet on the screen against ImageMagick: the lower layer, the upper over it, the shadow
  // multiplied over both.
  testing_support::TempFolder folder;
  auto save = [&folder](const char* name, Gleam::MemoryImage& image) {
    EXPECT_TRUE(testing_support::WritePng(folder / name, image.Width(), image.Height(), image.GetBits()));
  };
  save("lower.png", *game->layer_lower());
  save("upper.png", *game->layer_upper());
  save("shadow.png", *game->layer_shadow());
  const std::string out = folder / "composite.png";
  const std::string command = "/usr/bin/convert '" + (folder / "lower.png") + "' '" + (folder / "upper.png") +
                              "' -composite '" + (folder / "shadow.png") +
                              "' -compose Multiply -composite -alpha off '" + out + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const testing_support::PngPicture composite = testing_support::ReadPng(out);
  Gleam::MemoryImage screen;
  screen.CreateBlank(kWidth, kHeight);
  screen.ClearAll();
  varok::gleam::capture_screen(screen);
  const varok::math::Rect2<int> tablet = game->tablet();
  ASSERT_EQ(composite.width, tablet.width());
  // Where the carved layer is half open, our blend of it over the lower layer truncates where
  // ImageMagick rounds: one level more there.
  int worst = 0;
  int worst_half_open = 0;
  int darkened = 0;
  for (int y = 0; y < tablet.height(); ++y)
    for (int x = 0; x < tablet.width(); ++x) {
      const size_t at = static_cast<size_t>(y * tablet.width() + x);
      const uint32_t ours = screen.GetBits()[(y + tablet.top) * kWidth + x + tablet.left];
      const uint32_t theirs = composite.pixels[at];
      const uint32_t alpha = game->layer_upper()->GetBits()[at] >> 24;
      if (game->layer_shadow()->GetBits()[at] != 0xFFFFFFFFu) ++darkened;
      int& limit = alpha == 0 || alpha == 255 ? worst : worst_half_open;
      for (int shift : {0, 8, 16})
        limit = std::max(limit, std::abs(static_cast<int>(ours >> shift & 0xFF) - static_cast<int>(theirs >> shift & 0xFF)));
    }
  EXPECT_GT(darkened, 100) << "two stamps' shadows";
  EXPECT_LE(worst, 1);
  EXPECT_LE(worst_half_open, 2);

  // A slip beside the pattern: every hollow carved still leaves one stamp too many.
  PressAt(*app, {tablet.left + 5, tablet.top + 5, false});
  CarveMarks(*app, *game, 2, 6);
  Step(*app, 3);
  EXPECT_EQ(game->carved(0).size(), 7u);
  EXPECT_FALSE(game->is_finished());
  ClickControl(*app, Top<gui::MiniGameScreen>(*app)->test_button());
  EXPECT_EQ(game->carved(0).size(), 0u) << "a fresh tablet";
  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(completions, 1);
  ExpectCompleteWords(*complete, u"The tablet is carved", u"Your tablet shows the old panel's pattern, hollow for hollow.");
  ContinueFromComplete(*app, *complete);
  Step(*app, 2);
  EXPECT_TRUE(Done(kCarvingLevel, 2));
  for (const char* fault : {"Not exists", "cannot run", "Could not load", "EXPECT"})
    EXPECT_FALSE(log.has(fault)) << fault << "\n" << log.text();
}

// Where to stamp is read off the screen, as a player who has never seen the carving reads it: the
// tablet shows a pencil ring where each hollow of the old panel falls, and a stamp in the middle of
// each ring found in the frame (not in the pattern's data) carves it whole.
TEST_F(PlacesAndCarvingActionsTest, TheTwinsCarvingIsWonByStampingInTheRingsTheTabletShows) {
  Start();
  Carving* game = OpenCarving();
  ASSERT_NE(game, nullptr) << TopName(*app);
  MoveMouse(20, 700);
  const auto origin = Top<gui::MiniGameScreen>(*app)->control().absolute_position();
  const varok::math::Rect2<int> tablet = game->tablet();
  const std::unique_ptr<Gleam::MemoryImage> frame = Frame();
  // Pencil is grey; the tablet's wood is warm, its red far above its blue, everywhere else.
  const auto pencil = [&](int x, int y) {
    const uint32_t c = frame->GetBits()[(origin.y + tablet.top + y) * kWidth + origin.x + tablet.left + x];
    return static_cast<int>(c >> 16 & 0xFF) <= static_cast<int>(c & 0xFF) + 30;
  };
  // The rings: 8-connected runs of pencil, each stamped at the middle of its box.
  const int w = tablet.width(), h = tablet.height();
  std::vector<bool> seen(static_cast<size_t>(w) * static_cast<size_t>(h), false);
  std::vector<testing_support::MiniGamePress> stamps;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[static_cast<size_t>(y0 * w + x0)] || !pencil(x0, y0)) continue;
      int left = x0, right = x0, top = y0, bottom = y0;
      std::vector<int> open{y0 * w + x0};
      seen[static_cast<size_t>(y0 * w + x0)] = true;
      while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        const int x = at % w, y = at / w;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[static_cast<size_t>(ny * w + nx)] || !pencil(nx, ny))
              continue;
            seen[static_cast<size_t>(ny * w + nx)] = true;
            open.push_back(ny * w + nx);
          }
      }
      stamps.push_back({tablet.left + (left + right) / 2, tablet.top + (top + bottom) / 2, false});
    }
  ASSERT_EQ(stamps.size(), game->marks(0).size()) << "a ring for each hollow of the pattern";
  ClickControl(*app, *game->buttons()[0]);
  for (const testing_support::MiniGamePress& stamp : stamps) PressAt(*app, stamp);
  auto* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 60);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(completions, 1);
}

TEST_F(PlacesAndCarvingActionsTest, TheTwinsCarvingOneHollowShortStaysOpen) {
  Start();
  Carving* game = OpenCarving();
  ASSERT_NE(game, nullptr) << TopName(*app);
  CarveMarks(*app, *game, 0, 5);
  Settle(*app, 10);
  EXPECT_FALSE(game->is_finished());
  EXPECT_NE(Top<gui::MiniGameScreen>(*app), nullptr) << TopName(*app);
  EXPECT_EQ(completions, 0);
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(Done(kCarvingLevel, 2));
}

// Settings the game cannot be played with, in the program's own document, are reported with their
// key when the screen is to be built; no screen opens and the action stays open.
TEST_F(PlacesAndCarvingActionsTest, SettingsThatCannotBePlayedAreRefused) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml", "items_num=\"3\"",
                                               "items_num=\"0\""));
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml",
                                               "layer_upper_relative_path=\"layer_upper\"",
                                               "layer_upper_relative_path=\"none\""));
  Start();
  const struct {
    const char* level;
    uint32_t action;
    int type;
    const char* key;
    const char* reported;
  } cases[] = {
      {kPlacesLevel, 2, gui::mini_game_restore_places, "pantry_places", "pantry_places/@items_num"},
      {kCarvingLevel, 2, gui::mini_game_carving, "twins_carving", "twins_carving/@layer_upper_relative_path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ExpectRefusedFromTheMap(*app, c.level, c.action, c.type, c.key, c.reported);
    EXPECT_FALSE(Done(c.level, c.action));
  }
}

}  // namespace
