// The demo's trophy room in the real program, headless on the software path: the shop sliding in,
// a purchase asked, confirmed and fading in while the purse line drops, a free trophy on entry, the
// preview of a trophy of an owned group under the pointer, the room as it is only looked at (its
// frame is also checked against ImageMagick's composite), and a copy of the data with the map
// turned off, whose campaign runs from the room.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/TrophyBuyScreen.h"
#include "Gui/tutor/Tutor.h"
#include "main/GameApp.h"
#include "main/TrophyBuyInterface.h"
#include "main/TrophyScreen.h"
#include "platform/D3D8.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "support/GameProgram.h"
#include "support/ScopedEnv.h"
#include "support/TrophyRoomRun.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/utils.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using Room = gui::TrophyScreen;
using Shop = gui::TrophyScreen::BuyInterface;

class TrophyRoomDemoTest : public testing_support::TrophyRoomRun {
 protected:
  void Boot(varok::game::GameApp& app) {
    ToTheMenuWithPlayer(app);
    player->set_tutor_record_shown(varok::game::tutor_lesson_id::trophy_room);
  }
  std::shared_ptr<Room> Push(varok::game::GameApp& app, std::shared_ptr<Room> room) {
    screens->session_controller()->push_screen(room);
    Step(app, 2);
    return room;
  }
};

// With the purse of the first levels the shop comes in from the side; a click on the ship asks,
// OK buys it: it fades in among stars at its place and the purse line drops by its price.
TEST_F(TrophyRoomDemoTest, TheShopSlidesInAndATrophyIsBought) {
  testing_support::ProgramInItsFolder app;
  Boot(app);
  Purse(300);
  std::shared_ptr<Room> room = Push(app, Room::create_campaign(*screens, false));
  Shop& shop = room->buy_interface();
  EXPECT_TRUE(Owns({-1, 1, 0})) << "the storm lantern is free";
  EXPECT_EQ(PurseNow(), 300);
  shop.toggle();
  UpdateWhile(app, 200, [&] { return shop.state() != Shop::hidden; });
  ASSERT_EQ(shop.state(), Shop::hidden);
  shop.toggle();
  Settle(app, 20);
  ASSERT_EQ(shop.state(), Shop::appearing);
  ExpectGolden(Area{"trophy_room_shop_sliding", 0, 0, kWidth, kHeight});
  UpdateWhile(app, 200, [&] { return shop.state() != Shop::shown; });
  ASSERT_EQ(shop.state(), Shop::shown);
  Step(app);
  ExpectGolden(Area{"trophy_room_shop", 0, 0, kWidth, kHeight});

  Click(app, 110, 150);
  auto* ask = dynamic_cast<gui::TrophyBuyScreen*>(screens->top_screen());
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->trophy().fname, "ship_sloop");
  Settle(app, 20);
  ExpectGolden(Area{"trophy_room_buy_question", 0, 0, kWidth, kHeight});
  Press(app, platform::VK_RETURN);
  Step(app, 2);
  EXPECT_EQ(screens->top_screen(), room.get());
  EXPECT_TRUE(Owns({-1, 0, 0}));
  EXPECT_EQ(PurseNow(), 200);
  auto* fading = dynamic_cast<gui::TrophyAppearRenderer*>(room->renderers().back().get());
  ASSERT_NE(fading, nullptr);
  EXPECT_GT(fading->alpha(), 0.f);
  EXPECT_LT(fading->alpha(), 255.f);
  ExpectGolden(Area{"trophy_room_bought_fading", 0, 0, kWidth, kHeight});
  EXPECT_EQ(shop.slot(0).current_item(), 1u) << "the slot moves on to the ship in a bottle";
}

// On the 3D device the bought sloop's stars shine along its outline: the band just around its
// picture, which the picture itself never covers, brightens.
TEST_F(TrophyRoomDemoTest, TheBoughtTrophysStarsShineOnTheDevice) {
  const testing_support::ScopedEnv device = OnTheDevice();
  testing_support::ProgramInItsFolder app;
  Boot(app);
  ASSERT_TRUE(app.Is3DAccelerated());
  Purse(300);
  std::shared_ptr<Room> room = Push(app, Room::create_campaign(*screens, false));
  Step(app, 2);
  const core::Trophy sloop = room->buy_interface().slot(0).trophies[0];
  const auto capture = [] {
    auto screen = std::make_unique<Gleam::MemoryImage>();
    screen->CreateBlank(kWidth, kHeight);
    varok::gleam::capture_screen(*screen);
    return screen;
  };
  // Pixels within 12 of the picture's 160 x 200 box but outside it, brighter in every channel.
  const auto brightened = [&](Gleam::MemoryImage& before, Gleam::MemoryImage& after) {
    int count = 0;
    for (int y = sloop.y - 12; y < sloop.y + 212; ++y)
      for (int x = sloop.x - 12; x < sloop.x + 172; ++x) {
        if (x >= sloop.x && x < sloop.x + 160 && y >= sloop.y && y < sloop.y + 200) continue;
        const uint32_t a = before.GetBits()[y * kWidth + x], b = after.GetBits()[y * kWidth + x];
        count += testing_support::BrighterInEveryChannel(a, b, 20);
      }
    return count;
  };
  const auto before = capture();
  room->on_trophy_bought(sloop, true);
  int shining = 0;
  for (int step = 0; step < 30 && shining < 20; ++step) {
    Step(app);
    shining = brightened(*before, *capture());
  }
  EXPECT_GE(shining, 20) << "no stars on the device";
  EXPECT_EQ(PurseNow(), 200);
}

// The room's sounds: none for the free lantern on entry, one per hover of a trophy on sale, the
// shop's two as it goes and comes, and the bought trophy's; each is a sound of the demo.
TEST_F(TrophyRoomDemoTest, SoundsOfTheRoom) {
  testing_support::ProgramInItsFolder app;
  Boot(app);
  Purse(300);
  std::shared_ptr<Room> room = Room::create_campaign(*screens, false);
  std::vector<std::string> played;
  room->set_sound_player([&](const std::string& path) { played.push_back(path); });
  Push(app, room);
  EXPECT_TRUE(Owns({-1, 1, 0}));
  EXPECT_TRUE(played.empty()) << "the free lantern comes silently";
  const std::string base = "data/sound/game/TrophyScreen/";
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> heard;
  };
  const std::vector<Row> rows = {
      {"pointer on the sloop for three frames", [&] { MoveTo(app, 110, 150); Step(app, 2); }, {"trophy_by_cursor"}},
      {"pointer on the wall", [&] { MoveTo(app, 600, 600); Step(app); }, {}},
      {"pointer back on the sloop", [&] { MoveTo(app, 110, 150); Step(app); }, {"trophy_by_cursor"}},
      {"the shop goes", [&] { room->buy_interface().toggle(); Step(app); }, {"BuyInterface_start_disappear"}},
      {"the shop comes", [&] { room->buy_interface().toggle(); Step(app); }, {"BuyInterface_start_appear"}},
      {"the sloop bought", [&] { room->on_trophy_bought(room->buy_interface().slot(0).trophies[0], true); },
       {"trophy_appear_effect"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    played.clear();
    row.act();
    std::vector<std::string> expected;
    for (const std::string& name : row.heard) expected.push_back(base + name);
    EXPECT_EQ(played, expected);
    for (const std::string& path : played)
      EXPECT_NE(varok::gleam::load_sound(path, false), varok::gleam::invalid_sound_id) << path;
  }
}

// The pointer over the brass lamp, of the group of the lantern owned, shows the brass lamp in the
// lantern's place while it stays there.
TEST_F(TrophyRoomDemoTest, HoveringATrophyOfAnOwnedGroupPreviewsIt) {
  testing_support::ProgramInItsFolder app;
  Boot(app);
  std::shared_ptr<Room> room = Push(app, Room::create_campaign(*screens, false));
  ASSERT_EQ(room->buy_interface().slot(1).current_item(), 1u);
  const Area lamp{"trophy_room_lantern", 236, 320, 200, 260};
  ExpectGolden(lamp);
  MoveTo(app, 110, 330);
  ExpectGolden(Area{"trophy_room_brass_preview", lamp.x, lamp.y, lamp.width, lamp.height});
  MoveTo(app, 600, 600);
  ExpectGolden(Area{"trophy_room_lantern", lamp.x, lamp.y, lamp.width, lamp.height});
}

// Only looked at, with the demo's shop in the menu's room switched off: the owned trophies by
// depth, the brass lamp standing in for the lantern bought before it, the rope, back, and the
// shop's toggle disabled.
TEST_F(TrophyRoomDemoTest, TheViewModeShowsTheOwnedTrophiesByDepth) {
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "common_skin.xml", " shop_in_view_mode=\"true\"", ""));
  testing_support::ProgramInItsFolder app;
  Boot(app);
  for (const core::TrophyKey& key : std::vector<core::TrophyKey>{
           {-1, 1, 0}, {-1, 0, 0}, {-1, 0, 1}, {-1, 1, 1}, {-1, 1, 2}, {-1, 2, 0}, {-1, 2, 1}})
    player->add_trophy_key(key);
  Purse(1000);
  std::shared_ptr<Room> room = Push(app, Room::create_view(*screens, false));
  Click(app, 110, 150);
  EXPECT_EQ(screens->top_screen(), room.get()) << "nothing is sold here";
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, 0);
  Step(app, 2);
  EXPECT_EQ(room->renderers().size(), 6u) << "the lantern gave way to the brass lamp";
  ExpectGolden(Area{"trophy_room_view", 0, 0, kWidth, kHeight});
}

// The demo's campaign runs from the map: the room that the menu's Trophy room button opens sells
// for the purse the scenes filled. Its tab brings the shop in, a click on the sloop asks, OK buys
// it: the purse drops by its price and the sloop stands in the room, seen again on a later visit.
TEST_F(TrophyRoomDemoTest, TheMenusTrophyRoomSellsForThePurse) {
  testing_support::ProgramInItsFolder app;
  Boot(app);
  Purse(300);
  auto* menu = dynamic_cast<gui::MainMenuScreen*>(screens->top_screen());
  ASSERT_NE(menu, nullptr);
  ClickControl(app, menu->trophy_room_button());
  Step(app, 2);
  auto* room = dynamic_cast<Room*>(screens->top_screen());
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->mode(), Room::view_mode);
  EXPECT_TRUE(room->shop_open());
  ASSERT_TRUE(room->toggle_button().is_visible());
  ASSERT_TRUE(room->toggle_button().is_enabled()) << "the shop's tab does something";
  Shop& shop = room->buy_interface();
  if (shop.state() != Shop::shown) {
    ClickControl(app, room->toggle_button());
    UpdateWhile(app, 200, [&] { return shop.state() != Shop::shown; });
  }
  ASSERT_EQ(shop.state(), Shop::shown);
  Step(app);
  Click(app, 110, 150);
  auto* ask = dynamic_cast<gui::TrophyBuyScreen*>(screens->top_screen());
  ASSERT_NE(ask, nullptr) << "a click on the sloop asks";
  EXPECT_EQ(ask->trophy().fname, "ship_sloop");
  Settle(app, 20);
  Press(app, platform::VK_RETURN);
  Step(app, 2);
  EXPECT_EQ(screens->top_screen(), room);
  EXPECT_TRUE(Owns({-1, 0, 0}));
  EXPECT_EQ(PurseNow(), 200);
  ClickControl(app, room->back_button());
  Step(app, 4);
  ASSERT_EQ(screens->top_screen(), menu);
  ClickControl(app, menu->trophy_room_button());
  Step(app, 2);
  room = dynamic_cast<Room*>(screens->top_screen());
  ASSERT_NE(room, nullptr);
  bool sloop = false;
  for (const core::Trophy& t : room->buy_interface().owned_trophies()) sloop = sloop || t.fname == "ship_sloop";
  EXPECT_TRUE(sloop) << "the bought sloop stands in the room";
}

// A copy of the data with the map off: Play opens the room, whose play starts the next level; the
// room shows done before the last level and leaves for the best results when all are done.
TEST_F(TrophyRoomDemoTest, WithTheMapOffTheCampaignRunsFromTheRoom) {
  testing_support::ProgramInItsFolder app;
  ASSERT_TRUE(testing_support::EditProgramData(program.path(), "common_skin.xml", "<campaign>", "<campaign enable=\"false\">"));
  Boot(app);
  Click(app, 512, 320);  // Play
  Step(app, 4);
  ReadTheStartComics(app);
  auto* room = dynamic_cast<Room*>(screens->top_screen());
  ASSERT_NE(room, nullptr) << "Play opens the room in place of the map";
  EXPECT_EQ(room->mode(), Room::campaign_mode);
  EXPECT_TRUE(room->play_button().is_visible());
  ClickControl(app, room->play_button());
  Step(app, 4);
  EXPECT_NE(screens->top_screen(), room) << "play starts the first level";
  core::CampaignProgressBase& progress = *player->campaign_progress();
  EXPECT_EQ(progress.level_id_curr(), varok::StrDup("0;0"));
  for (int i = 0; i < 10 && screens->top_screen() != room; ++i) {
    screens->session_controller()->pop_screen();
    Step(app, 2);
  }
  ASSERT_EQ(screens->top_screen(), room) << "back in the room";

  // All levels but the last done: done stands in for play.
  const std::vector<varok::StrDup> levels = screens->session_controller()->session()->campaign()->all_levels();
  for (size_t i = 0; i + 1 < levels.size(); ++i) progress.level_info(levels[i]).complete = true;
  room->on_activated();
  EXPECT_TRUE(room->done_button().is_visible());
  EXPECT_FALSE(room->play_button().is_visible());

  // Nothing left open: the room leaves for the best results.
  for (const varok::StrDup& level : levels) progress.level_info(level).complete = true;
  ASSERT_TRUE(progress.open_levels().empty());
  Step(app, 4);
  EXPECT_NE(dynamic_cast<gui::BestResultsScreen*>(screens->top_screen()), nullptr);
}

}  // namespace
