// The attic's gears (level 2;0, action 1) in the real program, headless, opened from the campaign
// map: the board with the start gear turning and a tray of four; a chain of three gears read from
// the axles' distances (a 10, a 30, a 10), each snapping (17 posted), links the start to the finish
// and solves it (the complete screen, the action done, its frame golden), and no chain of fewer
// does. Let go on the open board a gear glides back to the tray; a gear too big for the axle next
// to the start is refused there; the spare 20 sits on an axle of the chain but meshes with nothing
// and turns nothing; the 30 dropped on the axle the 20 holds glides back to the tray, and so does
// the 20 picked off it and let go at once; the close button leaves the action open. A gear picture
// the skin lacks refuses the game and the action stays open.
#include "minigames/Gears/Gears.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/MiniGameType.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "main/CampaignScreen.h"
#include "main/MiniGameScreen.h"
#include "minigames/Gears/Gear.h"
#include "minigames/Gears/GearTeeth.h"
#include "minigames/Gears/GearsSettings.h"
#include "src/varok/gleam/Sound.h"
#include "support/GameProgram.h"
#include "support/MiniGameRun.h"
#include "support/ProgramData.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::gears::Gear;
using varok::gears::Gears;

constexpr const char* kAttic = "2;0";

class GearsActionsTest : public testing_support::MiniGameRun {
 protected:
  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 17}) listener.subscribe(id, [this, id](varok::game::logic::GameAction&) { ++posted[id]; });
  }
  bool GearsDone() {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(kAttic) && id.action_index == 1) return true;
    return false;
  }
  // The tray's gear of that many teeth, dragged by its hub onto the axle.
  void DragOnto(const Gears& game, unsigned teeth, size_t point) {
    for (const auto& gear : game.gears())
      if (gear->state() == Gear::free_state && game.settings().gear_kinds[gear->kind()].n == teeth) {
        const varok::gears::Vector2F to = game.points()[point].position;
        DragInGame(*app, {static_cast<int>(gear->position().x), static_cast<int>(gear->position().y),
                          static_cast<int>(to.x), static_cast<int>(to.y)});
        return;
      }
    ADD_FAILURE() << "no gear of " << teeth << " teeth in the tray";
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  std::map<int, int> posted;
};

TEST_F(GearsActionsTest, TheAtticsGearsSolvedByAChainOfThree) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* game = dynamic_cast<Gears*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->gears().size(), 6u) << "the two ends and a tray of four";
  ASSERT_EQ(game->points().size(), 5u) << "three free axles between the ends";
  const float start_angle = game->gears()[0]->angle();
  Step(*app, 2);
  EXPECT_NE(game->gears()[0]->angle(), start_angle) << "the start gear turns";
  ExpectGolden(Area{"mini_game_attic_gears", 0, 0, kWidth, kHeight});
  // The turning loop plays while the game lives; every sound of the kind is there to play.
  EXPECT_TRUE(varok::gleam::is_sound_playing(game->rotation_sound()));
  for (const char* sound : {"element_catch_attached", "element_catch_free", "element_release_attaching",
                            "element_release_free", "gears_connected", "gears_rotation"})
    EXPECT_NE(varok::gleam::load_sound(std::string("data//sound//game//gears//") + sound, false),
              varok::gleam::invalid_sound_id)
        << sound;

  // The harness reads each free axle's distance to its laid neighbour and drags the one size that
  // meshes there: three drags, three snaps, and the finish turns.
  EXPECT_EQ(LayGears(*app, *game), 3);
  EXPECT_EQ(posted[17], 3) << "a snap each";
  gui::MiniGameCompleteScreen* complete = WaitFor<gui::MiniGameCompleteScreen>(*app, 60);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_EQ(posted[16], 1);
  ExpectGolden(Area{"mini_game_attic_gears_complete", 0, 0, kWidth, kHeight});
  ClickControl(*app, complete->continue_button());
  Step(*app, 2);
  EXPECT_TRUE(GearsDone());
}

// No gear of the tray meshes with both ends or with the start and an axle beyond its neighbour:
// the demo board cannot be won with fewer than the three gears of its chain.
TEST_F(GearsActionsTest, TheAtticsBoardNeedsEveryGearOfItsChain) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* game = dynamic_cast<Gears*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  const varok::gears::GearsSettings& settings = game->settings();
  const auto& points = game->points();
  // Two axles can be linked by one gear only when a tray size meshes at both distances; the ends'
  // gears and the axles' positions decide it.
  const auto meshes = [&](unsigned a, unsigned b, size_t i, size_t j) {
    const varok::gears::Vector2F d = points[i].position - points[j].position;
    return varok::gears::gears_mesh(settings.base_radius(a), settings.base_radius(b), settings.tooth_h, d.x * d.x + d.y * d.y);
  };
  for (size_t i = 0; i < points.size(); ++i)
    for (size_t j = i + 2; j < points.size(); ++j)
      for (unsigned a = 0; a < settings.gear_kinds.size(); ++a)
        for (unsigned b = 0; b < settings.gear_kinds.size(); ++b)
          EXPECT_FALSE(meshes(a, b, i, j)) << "axles " << i << " and " << j << " are no neighbours";
  // Each axle of the chain takes one size only from its laid neighbour, and the spare fits none.
  const unsigned start = settings.start_gear;
  std::vector<unsigned> fits;
  for (unsigned k = 0; k < settings.gear_kinds.size(); ++k)
    if (meshes(start, k, settings.start_point, 1)) fits.push_back(settings.gear_kinds[k].n);
  EXPECT_EQ(fits, std::vector<unsigned>{10});
  Step(*app, 2);
  EXPECT_FALSE(game->is_finished());
}

// The tray is part of the felt: its gears lie whole on it, clear of the close button, and the tray's
// brass outline runs on the felt too, never over the frame's wood above it where the button sits.
TEST_F(GearsActionsTest, TheTrayAndItsGearsLieOnTheFeltClearOfTheCloseButton) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* game = dynamic_cast<Gears*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  Step(*app, 2);
  constexpr int kFeltLeft = 40, kFeltTop = 72, kFeltRight = 984, kFeltBottom = 728;
  const auto at = screen->close_button().absolute_position();
  const auto size = screen->close_button().dimensions();
  for (const auto& gear : game->gears()) {
    if (gear->state() != Gear::free_state) continue;
    const float r = game->settings().outer_radius(gear->kind());
    const varok::gears::Vector2F c = gear->position();
    EXPECT_TRUE(c.x - r >= kFeltLeft && c.y - r >= kFeltTop && c.x + r <= kFeltRight && c.y + r <= kFeltBottom)
        << "a tray gear at " << c.x << ";" << c.y << " (radius " << r << ") runs off the felt";
    EXPECT_TRUE(c.x + r <= at.x || c.x - r >= at.x + size.width || c.y + r <= at.y || c.y - r >= at.y + size.height)
        << "a tray gear at " << c.x << ";" << c.y << " lies under the close button";
  }
  // The outline's brass, inside the frame's own brass line and above the felt.
  const Gleam::Color brass{140, 100, 56};
  const std::unique_ptr<Gleam::MemoryImage> frame = Frame();
  int over_the_wood = 0;
  for (int y = 28; y < kFeltTop; ++y)
    for (int x = 700; x < 996; ++x)
      if (Gleam::Color::WithFullAlpha(frame->GetPixel(x, y)) == brass) ++over_the_wood;
  EXPECT_EQ(over_the_wood, 0) << "pixels of the tray's outline on the frame above the felt";
}

TEST_F(GearsActionsTest, AGearOfTheWrongSizeTurnsNothingAndCloseLeavesItOpen) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kAttic, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* game = dynamic_cast<Gears*>(screen->mini_game());
  ASSERT_NE(game, nullptr);
  // Let go on the open board, the 30 glides back to its place in the tray.
  const Gear& big = *game->gears().back();
  ASSERT_EQ(game->settings().gear_kinds[big.kind()].n, 30u);
  const varok::gears::Vector2F home = big.position();
  DragInGame(*app, {static_cast<int>(home.x), static_cast<int>(home.y), 320, 600});
  EXPECT_TRUE(big.gliding());
  Settle(*app, 60);
  EXPECT_EQ(big.position(), home);
  EXPECT_EQ(posted[17], 0);
  // Next to the start there is no room for the 30: it glides home.
  DragOnto(*game, 30, 1);
  Settle(*app, 60);
  EXPECT_EQ(game->points()[1].occupant.lock(), nullptr);
  EXPECT_EQ(big.position(), home);
  EXPECT_EQ(posted[17], 0);
  // A 10 there meshes and turns with the start.
  DragOnto(*game, 10, 1);
  Settle(*app, 30);
  ASSERT_EQ(posted[17], 1);
  const Gear& first = *game->points()[1].occupant.lock();
  const float first_angle = first.angle();
  Step(*app, 5);
  EXPECT_NE(first.angle(), first_angle) << "the 10 turns with the start";

  // The spare 20 on the next axle sits there but meshes with nothing.
  const Gear& twenty = *game->gears()[4];
  ASSERT_EQ(game->settings().gear_kinds[twenty.kind()].n, 20u);
  const varok::gears::Vector2F twenty_home = twenty.position();
  DragOnto(*game, 20, 2);
  Settle(*app, 30);
  ASSERT_EQ(posted[17], 2);
  const Gear& middle = *game->points()[2].occupant.lock();
  ASSERT_EQ(&twenty, &middle);
  ASSERT_EQ(middle.state(), Gear::attached);
  const float middle_angle = middle.angle(), finish_angle = game->gears()[1]->angle();
  Step(*app, 5);
  EXPECT_EQ(middle.angle(), middle_angle);
  EXPECT_EQ(game->gears()[1]->angle(), finish_angle);
  EXPECT_EQ(Top<gui::MiniGameCompleteScreen>(*app), nullptr);

  // The 30 dropped on the axle the 20 holds glides back to the tray.
  DragOnto(*game, 30, 2);
  EXPECT_TRUE(big.gliding());
  EXPECT_EQ(game->point_of(big), -1);
  Settle(*app, 60);
  EXPECT_EQ(big.position(), home);
  EXPECT_EQ(game->points()[2].occupant.lock().get(), &middle);
  EXPECT_EQ(posted[17], 2) << "no snap";
  // The 20 picked off its axle and let go while it still rises goes home to the tray too.
  PressAt(*app, {static_cast<int>(middle.position().x), static_cast<int>(middle.position().y), false});
  EXPECT_EQ(middle.state(), Gear::detaching);
  EXPECT_FALSE(middle.held());
  for (int i = 0; i < 300 && (middle.state() != Gear::free_state || middle.gliding()); ++i) Step(*app);
  EXPECT_EQ(middle.state(), Gear::free_state);
  EXPECT_FALSE(middle.gliding());
  EXPECT_EQ(middle.position(), twenty_home);
  EXPECT_EQ(game->points()[2].occupant.lock(), nullptr);

  const int loop = game->rotation_sound();
  EXPECT_TRUE(varok::gleam::is_sound_playing(loop));
  CloseMiniGame(*app);
  Step(*app, 2);
  ASSERT_NE(Top<gui::CampaignScreen>(*app), nullptr) << TopName(*app);
  EXPECT_FALSE(varok::gleam::is_sound_playing(loop)) << "the loop ends with the game";
  EXPECT_FALSE(GearsDone());
  EXPECT_EQ(posted[16], 0);
}

// A gear picture the skin lacks, in the program's own document: the refusal names the kind's key
// and the picture when the screen is to be built; no screen opens and the action stays open.
TEST_F(GearsActionsTest, AGearPictureTheSkinLacksIsRefused) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "logic/levels/mini_games.xml", "image=\"gear30\"",
                                               "image=\"gear35\""));
  Start();
  ExpectRefusedFromTheMap(*app, kAttic, 1, gui::mini_game_gears, "attic_gears",
                          "attic_gears/gears/gear2/@image = \"gear35\"");
  EXPECT_FALSE(GearsDone());
  EXPECT_EQ(posted[16], 0);
}

}  // namespace
