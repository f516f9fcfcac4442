// The trophy room and its sliding shop in the real program, headless on the software path, over a
// small room of its own written into the program's copy of the data: three slots of the shared
// list (and, when asked, a list of chapter 0's own), plain coloured pictures, and buttons in the
// menu's style. The tests drive the shop's update with steps of their own where speeds matter.
#include "main/TrophyScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/scene/EffectRenderers.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/TrophyBuyScreen.h"
#include "Gui/tutor/Tutor.h"
#include "logic/LogCapture.h"
#include "main/GameApp.h"
#include "main/TrophyBuyInterface.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "support/GameProgram.h"
#include "support/PngFile.h"
#include "support/TrophyRoomRun.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using Room = gui::TrophyScreen;
using Shop = gui::TrophyScreen::BuyInterface;
using varok::game::logic::test::LogCapture;

struct RoomSkin {
  bool chapter_list = false;  // chapter 0 gets a background and a list of its own
  std::string buy_interface = R"(position_hide_x="-160")";
  std::string room = "";
  std::string play = R"(type="menu" text_path="@play" position="432; 690")";
  bool panel_picture = true;
};

// Slot 0: two ship models of one group; slot 1: three lamps; slot 2: a free painting, then two.
constexpr const char* kItems = R"(
      <slot0 pos="10; 100" size="120; 100">
        <trophy0 fname="ship_a" price="10" pos="400; 200" depth="5" group="ship"/>
        <trophy1 fname="ship_b" price="20" pos="400; 200" depth="5" group="ship"/>
      </slot0>
      <slot1 pos="10; 220" size="120; 100">
        <trophy0 fname="lamp_a" price="5" pos="600; 300" depth="2"/>
        <trophy1 fname="lamp_b" price="6" pos="660; 300" depth="9"/>
        <trophy2 fname="lamp_c" price="7" pos="720; 300" depth="3"/>
        <trophy3 fname="lamp_d" price="8" pos="780; 300" depth="4"/>
      </slot1>
      <slot2 pos="10; 340" size="120; 100">
        <trophy0 fname="paint_a" price="0" pos="300; 420" depth="1" group="paint"/>
        <trophy1 fname="paint_b" price="30" pos="300; 420" depth="1" group="paint"/>
      </slot2>)";

class TrophyRoomTest : public testing_support::TrophyRoomRun {
 protected:
  // The file's own trophy-room element, if any, gives way to the test's.
  void PutIntoMenu(const std::string& file, const std::string& element) {
    const std::filesystem::path at = std::filesystem::path(program.path()) / "data" / file;
    std::string xml = std::regex_replace(testing_support::ReadText(at), std::regex("<trophy-room[\\s\\S]*?</trophy-room>"), "");
    const size_t end = xml.rfind("</menu>");
    ASSERT_NE(end, std::string::npos) << file;
    xml.insert(end, element + "\n");
    testing_support::WriteText(at, xml);
  }
  void PutResources(const std::string& group) {
    const std::filesystem::path at = std::filesystem::path(program.path()) / "data/resources.xml";
    std::string xml = std::regex_replace(testing_support::ReadText(at), std::regex("<Resources id=\"menu/trophy-room\">[\\s\\S]*?</Resources>"), "");
    xml.insert(xml.rfind("</ResourceManifest>"), group + "\n");
    testing_support::WriteText(at, xml);
  }
  void Picture(const std::string& name, int width, int height, uint32_t colour) {
    const std::filesystem::path at = std::filesystem::path(program.path()) / "data/gui/trophy" / (name + ".png");
    std::filesystem::create_directories(at.parent_path());
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), colour);
    ASSERT_TRUE(testing_support::WritePng(at.string(), width, height, pixels.data()));
  }

  void WriteRoom(const RoomSkin& skin) {
    const std::string chapter = skin.chapter_list ? std::string(R"(<chapter0 background="data/gui/trophy/room0"><items_sell>)") +
                                                        kItems + "</items_sell></chapter0>"
                                                  : "";
    PutIntoMenu("common_skin.xml", R"(<trophy-room )" + skin.room + R"(>
    <BuyInterface )" + skin.buy_interface + R"(>
      <Slot text_position_center="60; 85">
        <title position_center="60; 12" color="250; 240; 200" id="menu/trophy-room/money"/>
        <price color="255; 220; 90"/>
        <items_scrolling enable="true"/>
      </Slot>
    </BuyInterface>
    <items_sell>)" + kItems + R"(
    </items_sell>)" + chapter + R"(
  </trophy-room>)");
    PutIntoMenu("skin_en.xml", R"(<trophy-room position="0; 0" dimensions="1024; 768">
    <play )" + skin.play + R"(/>
    <done type="menu" text_path="@play" position="432; 690"/>
    <menu type="menu" text_path="@back" position="432; 630"/>
    <back type="menu" text_path="@back" position="432; 690"/>
    <show_buy_interface type="diary" text_path="@back" position="170; 20"/>
    <money position="800; 20" color="255; 255; 255"/>
    <BuyInterface><Slot><items_scrolling>
      <left type="diary" text_path="@back" position="0; 70"/>
      <right type="diary" text_path="@back" position="90; 70"/>
    </items_scrolling></Slot></BuyInterface>
  </trophy-room>)");
    PutIntoMenu("en.xml", R"(<trophy-room><money>Purse: %value%</money>
    <BuyInterface><price><font>menu/trophy-room/money</font></price></BuyInterface>
    <items_sell><slot1><title>Lamps</title></slot1></items_sell></trophy-room>)");
    PutResources(R"(<Resources id="menu/trophy-room">
    <SetDefaults path="data/fonts" idprefix=""/>
    <Font id="menu/trophy-room/money" path="text.txt"/>
  </Resources>)");
    if (skin.panel_picture)
      Picture("buy_interface", 140, 500, 0xFF204060u);
    else
      std::filesystem::remove(std::filesystem::path(program.path()) / "data/gui/trophy/buy_interface.png");
    Picture("slot_background", 110, 90, 0xFF406080u);
    Picture("room0", 1024, 768, 0xFF302010u);
    const std::vector<std::pair<std::string, uint32_t>> trophies = {
        {"ship_a", 0xFFFF0000u}, {"ship_b", 0xFF00FF00u}, {"lamp_a", 0xFF0000FFu}, {"lamp_b", 0xFFFFFF00u},
        {"lamp_c", 0xFFFF00FFu}, {"lamp_d", 0xFF00FFFFu}, {"paint_a", 0xFF808080u}, {"paint_b", 0xFFFFFFFFu}};
    for (const auto& [name, colour] : trophies) {
      Picture(name, 40, 40, colour);
      Picture("icons/" + name, 30, 30, colour);
    }
  }

  // The program at the main menu over the room's skin.
  void Boot(varok::game::GameApp& app, const RoomSkin& skin) {
    WriteRoom(skin);
    ToTheMenuWithPlayer(app);
  }
  // A fresh room over the menu (the last one leaves), for a player in a new campaign who owns
  // `owned` and holds `purse`, with the room's lesson taught.
  std::shared_ptr<Room> Reopen(varok::game::GameApp& app, int32_t mode, const std::vector<core::TrophyKey>& owned = {},
                               int32_t purse = 0) {
    if (room_open) {
      screens->session_controller()->pop_screen();
      Step(app, 2);
    }
    player->new_campaign(*screens->session_controller()->session()->campaign());
    player->set_tutor_record_shown(varok::game::tutor_lesson_id::trophy_room);
    for (const core::TrophyKey& key : owned) player->add_trophy_key(key);
    const std::vector<varok::StrDup> levels = screens->session_controller()->session()->campaign()->all_levels();
    for (size_t i = 0; i < complete_levels && i < levels.size(); ++i)
      player->campaign_progress()->level_info(levels[i]).complete = true;
    Purse(purse);
    std::shared_ptr<Room> room = mode == Room::view_mode ? Room::create_view(*screens, false)
                                                         : Room::create_campaign(*screens, false);
    screens->session_controller()->push_screen(room);
    Step(app, 2);
    room_open = true;
    return room;
  }
  std::shared_ptr<Room> Open(varok::game::GameApp& app, const RoomSkin& skin, int32_t mode,
                             const std::vector<core::TrophyKey>& owned = {}, int32_t purse = 0) {
    Boot(app, skin);
    return Reopen(app, mode, owned, purse);
  }
  static std::vector<float> Tops(const Shop& shop) {
    std::vector<float> tops;
    for (const auto& slot : shop.slots()) tops.push_back(slot->rect.top);
    return tops;
  }

  bool room_open = false;
  // Levels marked complete, in campaign order, in the next room's fresh campaign.
  size_t complete_levels = 0;
};

// Sold-out slots give their place to the slots below at once when the room opens.
TEST_F(TrophyRoomTest, SlotsOfWhatIsOwnedCloseUpAtLoad) {
  struct Row {
    std::vector<core::TrophyKey> owned;
    std::vector<float> tops;
    std::vector<uint32_t> items;
  };
  const uint32_t sold = Shop::Slot::sold_out;
  const std::vector<Row> rows = {
      {{}, {100, 220, 340}, {0, 0, 1}},
      {{{-1, 0, 0}, {-1, 0, 1}}, {100, 100, 220}, {sold, 0, 1}},
      {{{-1, 1, 0}, {-1, 1, 1}, {-1, 1, 2}, {-1, 1, 3}, {-1, 0, 1}}, {100, 220, 220}, {0, sold, 1}},
  };
  testing_support::ProgramInItsFolder app;
  Boot(app, RoomSkin{});
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    std::shared_ptr<Room> room = Reopen(app, Room::campaign_mode, rows[i].owned);
    EXPECT_EQ(Tops(room->buy_interface()), rows[i].tops);
    std::vector<uint32_t> items;
    for (const auto& slot : room->buy_interface().slots()) items.push_back(slot->current_item());
    EXPECT_EQ(items, rows[i].items) << "the free painting is owned on entry";
  }
}

// Buying the last ship slides the lamps and the paintings up by one slot, no faster than 100
// pixels a second, their arrows with them.
TEST_F(TrophyRoomTest, SlotsBelowASoldOutSlotSlideUpWithTheirArrows) {
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode, {{-1, 0, 0}}, 100);
  Shop& shop = room->buy_interface();
  const Shop::Slot& lamps = shop.slot(1);
  const int arrow_y = lamps.left_button->position().y;
  room->on_trophy_bought(shop.slot(0).trophies[1], true);
  EXPECT_EQ(PurseNow(), 80);
  float last = lamps.rect.top;
  int steps = 0;
  bool arrows_slid = false;
  for (; steps < 400 && Tops(shop) != std::vector<float>{100, 100, 220}; ++steps) {
    shop.update(0.05f);
    EXPECT_LE(last - lamps.rect.top, 100 * 0.05f + 0.01f) << "step " << steps;
    EXPECT_GE(last, lamps.rect.top);
    arrows_slid = arrows_slid || lamps.left_slide.is_moving();
    last = lamps.rect.top;
  }
  EXPECT_EQ(Tops(shop), (std::vector<float>{100, 100, 220}));
  EXPECT_GE(steps, 24) << "120 pixels take at least 1.2 seconds";
  EXPECT_TRUE(arrows_slid);
  for (int i = 0; i < 100; ++i) shop.update(0.05f);
  EXPECT_EQ(lamps.left_button->position().y, arrow_y - 120);
  EXPECT_EQ(lamps.rect.left, 10);
}

// A slot with nothing left draws nothing, hides its arrows and takes no clicks.
TEST_F(TrophyRoomTest, ASoldOutSlotIsGoneForClicksArrowsAndPictures) {
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode,
                                    {{-1, 1, 0}, {-1, 1, 1}, {-1, 1, 2}, {-1, 1, 3}}, 100);
  Shop& shop = room->buy_interface();
  Shop::Slot& lamps = shop.slot(1);
  EXPECT_TRUE(lamps.is_sold_out());
  EXPECT_FALSE(lamps.left_button->is_visible());
  EXPECT_FALSE(lamps.right_button->is_visible());
  struct Probe {
    int x, y;
    const char* fname;  // empty: nothing there
  };
  // The paintings' slot now stands where the lamps stood; the old place of the paintings is empty.
  for (const Probe& p : {Probe{70, 150, "ship_a"}, Probe{70, 270, "paint_b"}, Probe{70, 390, ""}, Probe{70, 210, ""}}) {
    const std::optional<core::Trophy> at = shop.trophy_at({p.x, p.y});
    EXPECT_EQ(at ? at->fname : std::string(), p.fname) << p.y;
  }
  Click(app, 70, 390);
  EXPECT_EQ(screens->top_screen(), room.get()) << "a click below the last slot asks nothing";
  Click(app, 70, 270);
  auto* ask = dynamic_cast<gui::TrophyBuyScreen*>(screens->top_screen());
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->trophy().fname, "paint_b");
}

// The arrows skip what is owned in both directions and stop at the last item on sale.
TEST_F(TrophyRoomTest, ScrollingSkipsOwnedItems) {
  struct Row {
    std::vector<int> owned;  // lamps owned
    int scroll;              // -1 left, +1 right, repeated `times`
    int times;
    uint32_t item;
    bool left, right;
  };
  const std::vector<Row> rows = {
      {{}, 1, 1, 1, true, true},     {{1}, 1, 1, 2, true, true},   {{1, 2}, 1, 1, 3, true, false},
      {{}, 1, 5, 3, true, false},    {{0}, -1, 1, 1, false, true}, {{1, 2}, 1, 2, 3, true, false},
      {{2, 3}, 1, 3, 1, true, false},
  };
  testing_support::ProgramInItsFolder app;
  Boot(app, RoomSkin{});
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    std::vector<core::TrophyKey> owned;
    for (int lamp : row.owned) owned.push_back({-1, 1, lamp});
    std::shared_ptr<Room> room = Reopen(app, Room::campaign_mode, owned);
    Shop& shop = room->buy_interface();
    Shop::Slot& lamps = shop.slot(1);
    for (int t = 0; t < row.times; ++t) row.scroll < 0 ? lamps.scroll_left() : lamps.scroll_right();
    lamps.update_scroll_buttons();
    EXPECT_EQ(lamps.current_item(), row.item);
    EXPECT_EQ(lamps.left_button->is_enabled(), row.left);
    EXPECT_EQ(lamps.right_button->is_enabled(), row.right);
  }
}

// After a purchase the slot offers the next item not owned, else the nearest before it.
TEST_F(TrophyRoomTest, APurchaseMovesTheSlotOn) {
  struct Row {
    std::vector<int> owned;
    int shown;  // scrolled to before buying it
    uint32_t next;
  };
  const std::vector<Row> rows = {
      {{}, 0, 1}, {{}, 2, 3}, {{}, 3, 2}, {{2}, 3, 1}, {{0, 1, 2}, 3, Shop::Slot::sold_out},
  };
  testing_support::ProgramInItsFolder app;
  Boot(app, RoomSkin{});
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<core::TrophyKey> owned;
    for (int lamp : rows[i].owned) owned.push_back({-1, 1, lamp});
    std::shared_ptr<Room> room = Reopen(app, Room::campaign_mode, owned, 100);
    Shop::Slot& lamps = room->buy_interface().slot(1);
    while (lamps.current_item() != static_cast<uint32_t>(rows[i].shown)) lamps.scroll_right();
    room->on_trophy_bought(lamps.trophies[static_cast<size_t>(rows[i].shown)], true);
    EXPECT_TRUE(Owns({-1, 1, rows[i].shown}));
    EXPECT_EQ(lamps.current_item(), rows[i].next);
  }
}

// The toggle turns a moving panel back from where it is; without "hideable" it is off for good.
TEST_F(TrophyRoomTest, TheToggleReversesAMovingPanel) {
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode);
  Shop& shop = room->buy_interface();
  ASSERT_EQ(shop.state(), Shop::shown);
  EXPECT_TRUE(room->toggle_button().is_visible());
  shop.toggle();
  EXPECT_EQ(shop.state(), Shop::disappearing);
  EXPECT_FALSE(room->toggle_button().is_visible());
  for (int i = 0; i < 10; ++i) shop.update(0.1f);
  const float reached = shop.position().x;
  EXPECT_LT(reached, 0.f);
  EXPECT_GT(reached, -160.f);
  shop.toggle();
  EXPECT_EQ(shop.state(), Shop::appearing);
  shop.update(0.01f);
  EXPECT_NEAR(shop.position().x, reached, 1.f) << "it turns back from where it was";
  for (int i = 0; i < 100 && shop.state() != Shop::shown; ++i) shop.update(0.1f);
  EXPECT_EQ(shop.state(), Shop::shown);
  EXPECT_EQ(shop.position().x, 0.f);
  shop.toggle();
  for (int i = 0; i < 100 && shop.state() != Shop::hidden; ++i) shop.update(0.1f);
  EXPECT_EQ(shop.state(), Shop::hidden);
  EXPECT_EQ(shop.position().x, -160.f);
  EXPECT_TRUE(room->toggle_button().is_visible());
  EXPECT_EQ(room->toggle_button().position().x, 170 - 160) << "the toggle rides on the panel";
}

TEST_F(TrophyRoomTest, ANotHideablePanelStaysShown) {
  testing_support::ProgramInItsFolder app;
  RoomSkin skin;
  skin.buy_interface = R"(hideable="false")";
  std::shared_ptr<Room> room = Open(app, skin, Room::campaign_mode);
  EXPECT_FALSE(room->toggle_button().is_enabled());
  EXPECT_FALSE(room->toggle_button().is_visible());
  EXPECT_EQ(room->buy_interface().state(), Shop::shown);
}

// A chapter without a list of its own sells the shared list, whose keys carry chapter -1; a
// chapter with a background has its own list under its own index.
class TrophyRoomListTest : public TrophyRoomTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(TrophyRoomListTest, KeysCarryTheListsChapter) {
  const int32_t chapter = GetParam();
  testing_support::ProgramInItsFolder app;
  RoomSkin skin;
  skin.chapter_list = chapter == 0;
  std::shared_ptr<Room> room = Open(app, skin, Room::campaign_mode, {}, 100);
  EXPECT_EQ(room->buy_interface().loaded_chapter(), chapter);
  EXPECT_TRUE(Owns({chapter, 2, 0})) << "the free painting under the list's chapter";
  EXPECT_FALSE(Owns({chapter == 0 ? -1 : 0, 2, 0}));
  for (const core::Trophy& t : room->buy_interface().all_trophies()) EXPECT_EQ(t.key.a, chapter) << t.fname;
}

INSTANTIATE_TEST_SUITE_P(SharedAndOwn, TrophyRoomListTest, ::testing::Values(-1, 0));

// A shop the player hid keeps its toggle when the next chapter brings its own list of trophies, so
// that it can be shown again.
TEST_F(TrophyRoomTest, AHiddenShopKeepsItsToggleAcrossAChapterChange) {
  testing_support::ProgramInItsFolder app;
  RoomSkin skin;
  skin.chapter_list = true;
  std::shared_ptr<Room> room = Open(app, skin, Room::campaign_mode);
  Shop& shop = room->buy_interface();
  ASSERT_EQ(shop.loaded_chapter(), 0);
  shop.toggle();
  for (int i = 0; i < 100 && shop.state() != Shop::hidden; ++i) shop.update(0.1f);
  ASSERT_EQ(shop.state(), Shop::hidden);
  ASSERT_TRUE(room->toggle_button().is_visible());
  // Chapter 0 won while the break menu stands over the room.
  const core::CampaignBase& campaign = *screens->session_controller()->session()->campaign();
  for (const varok::StrDup id : campaign.all_levels())
    if (campaign.chapter_of_level(id) == 0) player->campaign_progress()->level_info(id).complete = true;
  room->on_menu();
  Step(app, 2);
  ASSERT_NE(screens->top_screen(), room.get());
  screens->session_controller()->pop_screen();
  Step(app, 2);
  ASSERT_EQ(screens->top_screen(), room.get());
  EXPECT_EQ(shop.loaded_chapter(), Shop::shared_list) << "the next chapter's list";
  EXPECT_EQ(shop.state(), Shop::hidden);
  EXPECT_TRUE(room->toggle_button().is_visible());
  EXPECT_TRUE(room->toggle_button().is_enabled());
  ClickControl(app, room->toggle_button());
  EXPECT_NE(shop.state(), Shop::hidden) << "the toggle brings the shop back";
}

// After the last level the room still shows the trophies of the chapter the campaign ended in.
TEST_F(TrophyRoomTest, AFinishedCampaignKeepsItsLastRoom) {
  testing_support::ProgramInItsFolder app;
  Boot(app, RoomSkin{});
  complete_levels = screens->session_controller()->session()->campaign()->all_levels().size();
  std::shared_ptr<Room> room = Reopen(app, Room::view_mode, {{-1, 0, 0}}, 100);
  ASSERT_EQ(player->campaign_progress()->chapter_curr(), nullptr);
  EXPECT_EQ(room->buy_interface().loaded_chapter(), Shop::shared_list);
  EXPECT_EQ(room->buy_interface().slots().size(), 3u);
  std::vector<std::string> shown;
  for (const core::Trophy& t : room->buy_interface().owned_trophies()) shown.push_back(t.fname);
  EXPECT_EQ(shown, (std::vector<std::string>{"ship_a", "paint_a"})) << "the free painting is given too";
  EXPECT_EQ(room->renderers().size(), 2u);
}

// A purse below the price leaves everything as it was; the price exactly buys.
TEST_F(TrophyRoomTest, APurchaseNeedsThePrice) {
  struct Row {
    int32_t purse;
    bool bought;
  };
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode);
  const core::Trophy ship = room->buy_interface().slot(0).trophies[1];  // 20
  for (const Row& row : {Row{0, false}, Row{19, false}, Row{20, true}}) {
    SCOPED_TRACE(row.purse);
    Purse(row.purse);
    const size_t renderers = room->renderers().size();
    const size_t keys = player->trophies().size();
    room->on_trophy_bought(ship, true);
    EXPECT_EQ(Owns(ship.key), row.bought);
    EXPECT_EQ(PurseNow(), row.bought ? 0 : row.purse);
    EXPECT_EQ(player->trophies().size(), keys + (row.bought ? 1 : 0));
    EXPECT_EQ(room->renderers().size(), renderers + (row.bought ? 1 : 0));
  }
  auto* appearing = dynamic_cast<gui::TrophyAppearRenderer*>(room->renderers().back().get());
  ASSERT_NE(appearing, nullptr);
  EXPECT_EQ(appearing->alpha(), 0.f) << "a bought trophy fades in";
  EXPECT_EQ(appearing->level(), 5);
}

// A free trophy is the player's as soon as the room opens: no purse spent, no fading in.
TEST_F(TrophyRoomTest, AFreeTrophyIsOwnedOnEntry) {
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode, {}, 7);
  EXPECT_TRUE(Owns({-1, 2, 0}));
  EXPECT_EQ(PurseNow(), 7);
  ASSERT_EQ(room->renderers().size(), 1u);
  auto* standing = dynamic_cast<gui::TrophyAppearRenderer*>(room->renderers()[0].get());
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(standing->alpha(), 255.f);
  EXPECT_EQ(room->buy_interface().slot(2).current_item(), 1u);
}

// With the done option, done stands in for play exactly when one level is left.
TEST_F(TrophyRoomTest, DoneReplacesPlayBeforeTheLastLevel) {
  struct Row {
    size_t incomplete;
    bool done;
  };
  testing_support::ProgramInItsFolder app;
  RoomSkin skin;
  skin.room = R"(show_button_done_before_last_level="true")";
  Boot(app, skin);
  const std::vector<varok::StrDup> levels = screens->session_controller()->session()->campaign()->all_levels();
  for (const Row& row : {Row{3, false}, Row{2, false}, Row{1, true}, Row{levels.size(), false}}) {
    SCOPED_TRACE(row.incomplete);
    complete_levels = levels.size() - row.incomplete;
    std::shared_ptr<Room> room = Reopen(app, Room::campaign_mode);
    EXPECT_EQ(room->done_button().is_visible(), row.done);
    EXPECT_EQ(room->play_button().is_visible(), !row.done);
  }
}

// In view mode the room only shows: no shop, no purchase, the toggle shown disabled.
TEST_F(TrophyRoomTest, TheViewModeOnlyShows) {
  testing_support::ProgramInItsFolder app;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::view_mode, {{-1, 0, 0}}, 100);
  EXPECT_EQ(room->buy_interface().state(), Shop::hidden);
  EXPECT_TRUE(room->toggle_button().is_visible());
  EXPECT_FALSE(room->toggle_button().is_enabled());
  EXPECT_TRUE(room->back_button().is_visible());
  EXPECT_FALSE(room->play_button().is_visible());
  // Where the ship's slot stands while the shop is shown.
  Click(app, 70, 150);
  EXPECT_EQ(screens->top_screen(), room.get());
  EXPECT_EQ(PurseNow(), 100);
  ASSERT_EQ(room->renderers().size(), 2u) << "the owned ship and the free painting";
}

// Keys of a profile that name no slot or no item are reported and left out.
TEST_F(TrophyRoomTest, KeysWithoutTheirTrophyAreSkipped) {
  testing_support::ProgramInItsFolder app;
  LogCapture log;
  std::shared_ptr<Room> room = Open(app, RoomSkin{}, Room::campaign_mode, {{-1, 7, 0}, {-1, 0, 9}, {-1, 0, 0}, {4, 0, 0}});
  std::vector<std::string> shown;
  for (const core::Trophy& t : room->buy_interface().owned_trophies()) shown.push_back(t.fname);
  EXPECT_EQ(shown, (std::vector<std::string>{"ship_a", "paint_a"}));
  EXPECT_GE(log.count("EXPECT: slot_index < m_slots.size() && item_index < slot(slot_index).trophies.size()"), 2);
  EXPECT_EQ(room->renderers().size(), 2u);
}

// Without its picture the shop never shows, and says why.
TEST_F(TrophyRoomTest, AMissingPanelPictureKeepsTheShopHidden) {
  testing_support::ProgramInItsFolder app;
  LogCapture log;
  RoomSkin skin;
  skin.panel_picture = false;
  std::shared_ptr<Room> room = Open(app, skin, Room::campaign_mode, {}, 100);
  EXPECT_TRUE(log.has("EXPECT: image"));
  EXPECT_EQ(room->buy_interface().state(), Shop::hidden);
  EXPECT_FALSE(room->toggle_button().is_visible());
  EXPECT_FALSE(room->buy_interface().trophy_at({70, 150}).has_value());
  Click(app, 70, 150);
  EXPECT_EQ(screens->top_screen(), room.get());
}

// The developer's buttons, one per level with a game, stand in columns from the top of the screen,
// x 200 onwards, as many to a column as buttons of the play button's height fit the screen; a play
// button without a picture has no size, and the buttons all stand at the top.
struct LevelButtonsLayout {
  const char* play;
  std::vector<std::pair<int, int>> places;
};

class TrophyRoomLevelButtonsTest : public TrophyRoomTest, public ::testing::WithParamInterface<LevelButtonsLayout> {};

TEST_P(TrophyRoomLevelButtonsTest, StandInColumnsOfThePlayButtonsHeight) {
  testing_support::ProgramInItsFolder app;
  RoomSkin skin;
  skin.play = GetParam().play;
  Boot(app, skin);
  varok::gleam::app_config().set<bool>("debug/@buttons_for_all_levels", true);
  std::shared_ptr<Room> room = Reopen(app, Room::campaign_mode);
  varok::gleam::app_config().set<bool>("debug/@buttons_for_all_levels", false);
  std::vector<std::pair<int, int>> places;
  for (const auto& button : room->level_buttons()) {
    places.emplace_back(button->position().x, button->position().y);
    EXPECT_LE(button->position().y + button->dimensions().height, 768) << "on the screen";
  }
  EXPECT_EQ(places, GetParam().places);
  ASSERT_FALSE(room->level_buttons().empty());
  EXPECT_EQ(room->level_buttons()[0]->text(), u"pier") << "named after the game's file";
}

INSTANTIATE_TEST_SUITE_P(
    ByPlayButton, TrophyRoomLevelButtonsTest,
    ::testing::Values(
        // The menu style's 160 x 40: one column.
        LevelButtonsLayout{R"(type="menu" text_path="@play" position="432; 690")",
                           {{200, 0},
                            {200, 40},
                            {200, 80},
                            {200, 120},
                            {200, 160},
                            {200, 200},
                            {200, 240},
                            {200, 280},
                            {200, 320}}},
        // 150 x 200: three to a column.
        LevelButtonsLayout{R"(dimensions="150; 200" position="432; 500")",
                           {{200, 0},
                            {200, 200},
                            {200, 400},
                            {350, 0},
                            {350, 200},
                            {350, 400},
                            {500, 0},
                            {500, 200},
                            {500, 400}}},
        LevelButtonsLayout{R"(position="432; 690")",
                           {{200, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 0}, {200, 0}}}));

// The developer's start level runs once per run of the program, and only while cheating. Once per
// run is once per process: the check runs in a process of its own, so that neither an earlier test
// nor a repeated run of this one has used the start already.
using TrophyRoomDeathTest = TrophyRoomTest;

TEST_F(TrophyRoomDeathTest, TheDeveloperStartLevelRunsOncePerRun) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          testing_support::ProgramInItsFolder app;
          Boot(app, RoomSkin{});
          varok::gleam::Config& config = varok::gleam::app_config();
          config.set<std::string>("debug/@start_level_id", "0;0");
          std::shared_ptr<Room> plain = Reopen(app, Room::campaign_mode);
          EXPECT_EQ(screens->top_screen(), plain.get()) << "not without cheating";
          // The rooms stand over one another, so that the menu's own developer start stays out
          // of it.
          config.set<bool>("debug/@cheating", true);
          core::CampaignProgressBase& progress = *player->campaign_progress();
          for (int visit = 0; visit < 2; ++visit) {
            SCOPED_TRACE(visit);
            std::shared_ptr<Room> room = Room::create_campaign(*screens, false);
            screens->session_controller()->push_screen(room);
            Step(app, 3);
            EXPECT_EQ(screens->top_screen() != room.get(), visit == 0);
            EXPECT_EQ(progress.level_id_curr(), visit == 0 ? varok::StrDup("0;0") : varok::StrDup());
            for (int i = 0; i < 10 && screens->top_screen() != room.get(); ++i) {
              screens->session_controller()->pop_screen();
              Step(app, 2);
            }
            // The started level left behind, so that a second start would show as a current level.
            if (!progress.level_id_curr().empty()) progress.finish_level(progress.level_id_curr());
          }
        }
        // The child's failures are printed on its standard output; its exit code carries them.
        std::fflush(stdout);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
