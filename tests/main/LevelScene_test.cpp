// A demo level's scene on the real program's screen stack, headless on the software path: the
// level is loaded through the level logic with a fixed seed, a loading screen shows while the
// worker prepares the object renderers' pictures, and the play field then draws the level (its
// background, a lit candle whose flame changes state, objects with their shadows; the pier's
// planes). Golden pictures of the garden when it starts and when the candle's flame grows tall,
// and of the pier's window over its two planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/DemoLevel.h"
#include "Core/ImagesCache.h"
#include "Gui/play/CoinRenderer.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjLightSourceDrawer.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/RainDrawer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SetCompoundPartRenderer.h"
#include "Gui/scene/TextRenderer.h"
#include "Gui/play/TooltipRenderer.h"
#include "logic/TooltipInterface.h"
#include "src/varok/gleam/SkinAccess.h"
#include "framework/graphics/Graphics.h"
#include "support/CampaignLevels.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "Core/Session.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/ObjAction.h"
#include "main/LevelLoadingScreen.h"
#include "platform/D3D8.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "support/GameProgram.h"
#include "support/ScopedEnv.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace game = varok::game;

// The level's objects get their hit shapes from their renderers.
class SceneCreator : public game::test::DemoCreator {
 public:
  SceneCreator(game::core::ObjsDataReader& reader, game::logic::GamePacketSender& sender, game::logic::Game& level,
               game::gui::GameDesktop& host, std::string level_path)
      : DemoCreator(reader, sender, level, nullptr, std::move(level_path)), m_host(host) {}
  game::logic::GameHost host() override {
    game::logic::GameHost h = DemoCreator::host();
    h.obj_shape = [this](game::logic::MaterialObj& obj) { return m_host.obj_shape(obj); };
    return h;
  }

 private:
  game::gui::GameDesktop& m_host;
};

// Stands where the play screen will: a loading bar while the worker runs, then the level.
class LevelSceneScreen : public game::gui::BasicScreen {
 public:
  LevelSceneScreen(varok::gleam::ScreenSystem& system, const std::string& level, unsigned seed,
                   game::logic::CampaignProgressData* campaign_data = nullptr)
      : BasicScreen(system, "menu/level_scene"), campaign(campaign_data) {
    // No skin entry gives the stand-in its size: it covers the screen.
    control().set_position({0, 0});
    control().set_dimensions({1024, 768});
    reader.reread(false);
    images.set_reader(&reader);
    platform::srand(seed);
    creator = std::make_unique<SceneCreator>(reader, sender, game_level, host, "data/logic/levels/" + level + "/" + level);
    game_level.init(*creator);
    host.create_obj_renderers();
    game_level.pause();  // until every picture is prepared
    loading = std::make_unique<game::gui::LevelLoadingWorker>(host.loading_list(), [this] {
      host.clear_loading_list();
      game_level.resume();
      started = true;
    });
    loading->start();
  }

  void on_calculate() override {
    BasicScreen::on_calculate();
    if (!started) {
      // The worker is polled only once the loading bar has been drawn: on a busy machine it
      // can finish before the first frame, and the suite checks that the bar is shown.
      if (loading_frames > 0) loading->update();
      // The level's first frame shows the scene as its renderers begin, as the game screen's
      // update leaves it when the level starts.
      if (started) host.step_scene();
      return;
    }
    game_level.update(0.01f);
    host.step_scene();
  }

  void on_draw(Gleam::Graphics& g) override {
    if (!started) {
      ++loading_frames;
      g.SetColor(Gleam::Color(20, 20, 30));
      g.FillRect(0, 0, 1024, 768);
      const size_t total = loading->total() == 0 ? 1 : loading->total();
      g.SetColor(Gleam::Color(220, 180, 90));
      g.FillRect(312, 380, static_cast<int>(400 * loading->done() / total), 8);
      return;
    }
    // The play field's ground: what no object covers stays black.
    g.SetColor(Gleam::Color(0, 0, 0));
    g.FillRect(0, 0, 1024, 768);
    host.draw_scene(g);
  }

  game::core::ObjsDataReader reader;
  game::lib::ImagesCache images;
  game::logic::GamePacketSender sender;
  game::logic::Game game_level;
  game::logic::CampaignProgressData* campaign;
  game::gui::GameDesktop host{
      game::gui::GameDesktop::Services{&game_level, &sender, &images, reader.objects_images_folder(), campaign}};
  std::unique_ptr<SceneCreator> creator;
  std::unique_ptr<game::gui::LevelLoadingWorker> loading;
  bool started = false;
  int loading_frames = 0;
};

class LevelSceneTest : public testing_support::SoftwareGameRun {
 protected:
  // The program past its logos with the level's screen on top, once its pictures are prepared.
  // With `player`, prizes pay into the session's current player.
  LevelSceneScreen& Start(testing_support::ProgramInItsFolder& app, const std::string& level, bool player = false) {
    app.Init();
    if (player) {
      // Logged in as the main menu logs in a first run's player.
      game::core::Session& session = *app.game_screen_system()->session_controller()->session();
      auto profile = std::make_shared<game::core::Profile>("Player");
      session.profiles().add_unique(profile);
      session.log_in(profile);
    }
    game::core::Session* session = app.game_screen_system()->session_controller()->session();
    game::core::CampaignProgressBase* campaign = player ? session->progress() : nullptr;
    // The campaign level whose game action plays the level, started as the map's manager starts it.
    if (campaign) campaign->start_level(game::gui::campaign_game_action(*session->campaign(), level).level_id);
    const Gleam::WindowHandle window = app.GetMainWindow();
    Step(app, 2);
    platform::send_message(window, platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);  // past the logos
    Settle(app, 4);
    auto screen = std::make_shared<LevelSceneScreen>(*app.game_screen_system(), level, 7, campaign);
    LevelSceneScreen& s = *screen;
    app.game_screen_system()->session_controller()->push_screen(screen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!s.started && std::chrono::steady_clock::now() < deadline) {
      Step(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(s.started) << "the loading worker never finished";
    EXPECT_GT(s.loading_frames, 0) << "the loading screen was never shown";
    return s;
  }
  // The level's object of that data name.
  static std::shared_ptr<game::logic::MaterialObj> Find(LevelSceneScreen& s, const std::string& name) {
    for (const auto& o : s.game_level.objs()) {
      auto obj = std::dynamic_pointer_cast<game::logic::MaterialObj>(o);
      if (obj && obj->obj_data_name().str() == name) return obj;
    }
    return nullptr;
  }
  static std::unique_ptr<Gleam::MemoryImage> Capture() {
    auto screen = std::make_unique<Gleam::MemoryImage>();
    screen->CreateBlank(kWidth, kHeight);
    varok::gleam::capture_screen(*screen);
    return screen;
  }
  // Pixels of `area`, but for those of `skip`, brighter in every channel by 20 or more than before:
  // what additive stars and sparks leave, which pictures drawn over the scene rarely do.
  static int Brightened(Gleam::MemoryImage& before, Gleam::MemoryImage& after,
                        const varok::math::Rect2<int>& area, const varok::math::Rect2<int>& skip = {}) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
        const uint32_t a = before.GetBits()[y * kWidth + x], b = after.GetBits()[y * kWidth + x];
        count += testing_support::BrighterInEveryChannel(a, b, 20);
      }
    }
    return count;
  }
  uint32_t ScreenPixel(int x, int y) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    varok::gleam::capture_screen(screen);
    return screen.GetBits()[static_cast<size_t>(y * kWidth + x)];
  }
};

TEST_F(LevelSceneTest, GardenShowsItsBackgroundAndALitCandle) {
  testing_support::ProgramInItsFolder app;
  game::logic::test::LogCapture log;
  LevelSceneScreen& s = Start(app, "garden");
  ASSERT_TRUE(s.started);
  // Every object has its renderer, and the worker prepared their pictures.
  std::shared_ptr<game::gui::ObjRenderer> candle;
  int renderers = 0;
  for (const auto& o : s.game_level.objs()) {
    auto obj = std::dynamic_pointer_cast<game::logic::MaterialObj>(o);
    if (!obj) continue;
    auto renderer = s.host.renderer_of(*obj);
    ASSERT_TRUE(renderer);
    ++renderers;
    if (obj->obj_data_name().str() == "lit_candle") candle = renderer;
  }
  EXPECT_GE(renderers, 6);
  ASSERT_TRUE(candle) << "the garden's candle";
  EXPECT_FALSE(candle->drawer().presentations.empty());
  Settle(app, 10);
  EXPECT_EQ(game::gui::obj_renderer_light_state(*candle), 0);
  EXPECT_GT(game::gui::obj_renderer_light_intensity(*candle), 0.5f);
  // The background fills the frame: sky above the hedge, lawn below it.
  EXPECT_EQ(ScreenPixel(500, 100) & 0xFFFFFFu, 0x7AA2EBu) << std::hex << ScreenPixel(500, 100);
  EXPECT_EQ(ScreenPixel(100, 600) & 0xFFFFFFu, 0x609646u) << std::hex << ScreenPixel(100, 600);
  ExpectGolden(Area{"garden_scene", 0, 0, kWidth, kHeight});
  // The flame changes to its tall state after two or three cycles of a second.
  bool tall = false;
  for (int i = 0; i < 500 && !tall; ++i) {
    Step(app);
    tall = game::gui::obj_renderer_light_state(*candle) == 1;
  }
  EXPECT_TRUE(tall) << candle->light_source().fire_drawer().completed_cycles << " cycles";
  ExpectGolden(Area{"garden_candle_tall", 830, 290, 100, 120});
  // Both flames are pictures, never taken for a3d animations.
  EXPECT_FALSE(log.has("a3d animation")) << log.text();
}

// A taken cup fades among its stars as the demo skin switches on: half way through, its
// picture shows at half alpha over the lawn and its shadow at a fraction of its own.
TEST_F(LevelSceneTest, GardenTakenCupFades) {
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "garden");
  ASSERT_TRUE(s.started);
  Settle(app, 10);
  std::shared_ptr<game::logic::MaterialObj> cup;
  for (const auto& o : s.game_level.objs()) {
    auto obj = std::dynamic_pointer_cast<game::logic::MaterialObj>(o);
    if (obj && obj->obj_data_name().str() == "cup") cup = obj;
  }
  ASSERT_TRUE(cup) << "the garden's cup";
  const auto renderer = s.host.renderer_of(*cup);
  ASSERT_TRUE(renderer);
  const game::logic::Vector2F at = game::gui::obj_draw_position(renderer->drawer());
  s.game_level.take_obj(cup.get());
  cup.reset();
  Settle(app, 50);
  const int x = std::max(0, static_cast<int>(at.x) - 20);
  const int y = std::max(0, static_cast<int>(at.y) - 20);
  ExpectGolden(Area{"garden_cup_taken_half", x, y, std::min(160, kWidth - x), std::min(140, kHeight - y)});
}

TEST_F(LevelSceneTest, PierShowsItsPlanes) {
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "pier");
  ASSERT_TRUE(s.started);
  Settle(app, 4);
  EXPECT_FALSE(s.host.scene().renderers().empty());
  // Objects stand on both planes.
  bool planes[2] = {false, false};
  for (const auto& renderer : s.host.scene().renderers()) {
    if (renderer->plane_index() == 0 || renderer->plane_index() == 1) planes[renderer->plane_index()] = true;
  }
  EXPECT_TRUE(planes[0] && planes[1]);
  ExpectGolden(Area{"pier_scene", 0, 0, kWidth, kHeight});
}

// Rain falls over the pier as it starts: drops spawn, each falls down its slanted line (never up)
// until it splashes, and every drop on its way is a quad of the frame's batch.
TEST_F(LevelSceneTest, PierRainsDropsThatFallDown) {
  testing_support::ProgramInItsFolder app;
  game::logic::test::LogCapture log;
  LevelSceneScreen& s = Start(app, "pier");
  ASSERT_TRUE(s.started);
  const std::shared_ptr<game::logic::MaterialObj> rain = Find(s, "rain");
  ASSERT_TRUE(rain) << "the pier places its rain";
  const std::shared_ptr<game::gui::ObjRenderer> renderer = s.host.renderer_of(*rain);
  ASSERT_TRUE(renderer);
  Settle(app, 40);
  const game::gui::RainDrawer* drawer = renderer->rain();
  ASSERT_NE(drawer, nullptr) << "the rain presentation has its drawer";
  EXPECT_TRUE(drawer->raining());
  EXPECT_FALSE(drawer->landing_points().empty()) << "the landing places are found in its picture";
  std::map<const game::gui::RainDrawer::Drop*, varok::math::Vector2<float>> falling;
  for (const auto& drop : drawer->drops())
    if (drop->state == game::gui::RainDrawer::Drop::falling) falling.emplace(drop.get(), drop->position());
  ASSERT_GT(falling.size(), 20u) << drawer->drops().size() << " drops";
  size_t drawn = 0;
  for (const game::gui::QuadBatch::PacketInfo& packet : drawer->batch().packets()) drawn += packet.items;
  EXPECT_EQ(drawn, drawer->drops().size()) << "every drop drawn";
  Step(app);
  int moved = 0;
  for (const auto& drop : drawer->drops()) {
    const auto before = falling.find(drop.get());
    if (before == falling.end() || drop->state != game::gui::RainDrawer::Drop::falling) continue;
    EXPECT_GT(drop->position().y, before->second.y + 1.0f) << "down the screen";
    EXPECT_LT(std::abs(drop->position().x - before->second.x), drop->position().y - before->second.y)
        << "more down than aside";
    ++moved;
  }
  EXPECT_GT(moved, 10);
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

// A pop-up score rising over the garden and an object's tooltip (game action 58) that fades in,
// stays, and fades out after a click on it, at chosen updates.
TEST_F(LevelSceneTest, GardenShowsAPopUpScoreAndAnObjectTooltip) {
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "garden");
  ASSERT_TRUE(s.started);
  Settle(app, 4);
  Gleam::Font* font = varok::gleam::skin_access().find_font("FONT_TEXT");
  ASSERT_NE(font, nullptr);
  s.host.add_renderer(std::make_shared<game::gui::TextRenderer>(
      &s.host, std::vector<std::u16string>{u"+250", u"Well found!"}, varok::math::Vector2<float>{400, 330}, font, 255,
      220, 90, 255));
  auto request = std::make_shared<game::logic::GameActionCreateTooltip>();
  request->skin_path = "menu/game/objs/tooltip";
  request->text_key = "menu/game/objs/teapot_tooltip";
  request->position_x = 640;
  request->position_y = 520;
  int closed = 0;
  auto on_closed = std::make_shared<std::function<void()>>([&closed] { ++closed; });
  request->on_closed = on_closed;
  game::logic::GameAction posted(game::logic::game_action_create_tooltip, request);
  s.sender.send(posted);
  ASSERT_FALSE(request->tooltip_intertface.expired()) << "the host made the tooltip";
  std::shared_ptr<game::gui::TooltipRenderer> tooltip;
  for (const auto& renderer : s.host.scene().renderers())
    if (auto t = std::dynamic_pointer_cast<game::gui::TooltipRenderer>(renderer)) tooltip = t;
  ASSERT_TRUE(tooltip);
  const varok::math::Point2<int> at = tooltip->position();
  const int w = tooltip->picture()->Width(), h = tooltip->picture()->Height();
  EXPECT_EQ(at, (varok::math::Point2<int>{640 + 20 - w, 520 - h}));
  // Each step is 10 ms of play: a quarter of a second in, the tooltip is half faded in.
  Settle(app, 25);
  ExpectGolden(Area{"garden_popup_start", 280, 220, 480, 320});
  // A second on: the score has risen 15 pixels at alpha 170; the tooltip shows whole.
  Settle(app, 75);
  ExpectGolden(Area{"garden_popup_risen", 280, 220, 480, 320});
  // A click on the tooltip, as the play field hands it on: half a second later it is half gone.
  s.host.set_cursor_pos({at.x + w / 2, at.y + h / 2});
  game::logic::GameAction click(game::logic::game_action_on_click,
                                std::make_shared<game::logic::GameActionData_OnClick>());
  s.sender.send(click);
  EXPECT_EQ(tooltip->life(), 0);
  Settle(app, 50);
  ExpectGolden(Area{"garden_tooltip_closing", 280, 220, 480, 320});
  tooltip.reset();
  Settle(app, 60);
  EXPECT_EQ(closed, 1) << "the poster heard the end";
  EXPECT_EQ(game::gui::TooltipRenderer::living_count(), 0);
}

// A prize of 100 at a chosen pointer position in the garden as the player meets it: the purse, the
// coins flying to the head-up display's coin area (the score's box) and the score they pay. On the
// software path the coins' sparks are not drawn. Golden frames at chosen updates.
TEST_F(LevelSceneTest, GardenPrizeFliesIntoTheScoreBox) {
  testing_support::ProgramInItsFolder app;
  game::gui::GameScreen& screen = OpenLevelByKey(app, '2', 11);
  game::gui::GameDesktop& desktop = screen.desktop();
  game::core::CampaignProgressBase* progress = app.game_screen_system()->session_controller()->session()->progress();
  ASSERT_TRUE(progress) << "the session's current player";
  ASSERT_TRUE(desktop.interface_()) << "the head-up display";
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, (520 << 16) | 300);
  Step(app);
  const int32_t before = progress->score(game::logic::location_game);
  platform::srand(11);
  desktop.take_score_prize(100);
  Settle(app, 3);
  ExpectGolden(Area{"garden_prize_purse", 240, 420, 120, 120});
  Settle(app, 12);
  ExpectGolden(Area{"garden_prize_coins", 0, 0, kWidth, kHeight});
  // The first coin home pays its share with a pop-up and a burst of stars in the score's box.
  UpdateWhile(app, 200, [&] { return progress->score(game::logic::location_game) == before; });
  EXPECT_GT(progress->score(game::logic::location_game), before);
  Step(app, 2);
  ExpectGolden(Area{"garden_prize_coin_home", 540, 600, 260, 168});
  UpdateWhile(app, 400, [&] { return !desktop.effects_finished(); });
  EXPECT_TRUE(desktop.effects_finished());
  EXPECT_EQ(progress->score(game::logic::location_game), before + 100);
  EXPECT_EQ(progress->score(game::logic::location_level), 100) << "the coins pay into the garden's own score too";
}

// The cup set into the teapot as a compound part flies there turning and fades. Golden frames at
// chosen updates.
TEST_F(LevelSceneTest, GardenSetPartFliesIntoItsObject) {
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "garden", true);
  ASSERT_TRUE(s.started);
  std::shared_ptr<game::logic::MaterialObj> cup = Find(s, "cup"), teapot = Find(s, "teapot");
  ASSERT_TRUE(cup && teapot);
  auto payload = std::make_shared<game::logic::GameActionData_SetCompoundPart>();
  payload->obj_compound = teapot;
  payload->obj_part = cup;
  payload->action_data = std::make_shared<game::logic::ObjActionDataCompoundSetPart>();
  payload->action_data->part_index = 0;
  payload->action_data->pos_shift_dst = game::logic::Vector2F{0, -40};
  payload->action_data->need_appear_compound_part_and_disappear_obj = true;
  game::logic::GameAction action(game::logic::game_action_set_compound_part, payload);
  s.sender.send(action);
  EXPECT_FALSE(s.host.effects_finished());
  Settle(app, 12);
  ExpectGolden(Area{"garden_part_flying", 0, 0, kWidth, kHeight});
  for (int i = 0; i < 400 && !s.host.effects_finished(); ++i) {
    Step(app);
    bool fading = false;
    for (const auto& r : s.host.scene().renderers())
      if (auto flight = std::dynamic_pointer_cast<game::gui::SetCompoundPartRenderer>(r)) fading = flight->fading();
    if (fading) break;
  }
  Step(app, 2);
  ExpectGolden(Area{"garden_part_appearing", 0, 0, kWidth, kHeight});
  UpdateWhile(app, 400, [&] { return !s.host.effects_finished(); });
  EXPECT_TRUE(s.host.effects_finished());
}

// The sparks behind the coins on the 3D device: additive, they brighten every channel of the
// scene where they fly, which neither the coins nor the purse do.
TEST_F(LevelSceneTest, CoinSparksShowOnTheDevice) {
  const testing_support::ScopedEnv device = OnTheDevice();
  testing_support::ProgramInItsFolder app;
  game::gui::GameScreen& screen = OpenLevelByKey(app, '2', 11);
  ASSERT_TRUE(app.Is3DAccelerated());
  game::gui::GameDesktop& desktop = screen.desktop();
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, (200 << 16) | 300);
  Step(app, 2);
  const auto before = Capture();
  platform::srand(11);
  desktop.take_score_prize(100);
  int brightened = 0;
  for (int step = 0; step < 30 && brightened < 20; ++step) {
    Step(app);
    // Below the purse and its pop-up, above the head-up display and left of the candle, whose
    // flame changes by itself.
    brightened = Brightened(*before, *Capture(), {240, 260, 800, 560});
  }
  EXPECT_GE(brightened, 20) << "no sparks on the device";
  const auto drawer = desktop.coins_drawer().lock();
  ASSERT_TRUE(drawer) << "the coins are still flying";
  EXPECT_GT(drawer->sparks_count(), 0u);
}

// The orchard's mosaic shows only the tiles set into it. The cup, set in as the first tile by the
// object action the level data uses, flies there turning while the tile's bed stays empty; on
// arrival the tile fades in and the cup fades out over it; the level waits for both.
TEST_F(LevelSceneTest, OrchardTileFliesIntoTheMosaicAndAppears) {
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "orchard");
  ASSERT_TRUE(s.started);
  const auto mosaic = Find(s, "mosaic");
  const auto cup = Find(s, "cup");
  ASSERT_TRUE(mosaic && cup);
  Step(app, 2);
  const Area around{"", 400, 60, 240, 300};
  ExpectGolden(Area{"orchard_mosaic_empty", around.x, around.y, around.width, around.height});
  auto part = std::make_shared<game::logic::ObjActionDataCompoundSetPart>();
  part->compound_obj_name = varok::StrDup("mosaic");
  part->part_index = 0;
  part->need_appear_compound_part_and_disappear_obj = true;
  cup->run_action(game::logic::ObjAction(game::logic::obj_action_compound_set_part, part));
  EXPECT_TRUE(mosaic->presentation_curr_stats().compound_parts_stats.at(0));
  EXPECT_FALSE(s.host.effects_finished());
  // Held weakly: the level waits for the flight while it lives.
  std::weak_ptr<game::gui::SetCompoundPartRenderer> flight;
  for (const auto& r : s.host.scene().renderers())
    if (auto f = std::dynamic_pointer_cast<game::gui::SetCompoundPartRenderer>(r)) flight = f;
  ASSERT_FALSE(flight.expired());
  auto flown = [&](float share) {
    const auto f = flight.lock();
    return !f || f->mover().value() >= share * (f->target() - f->start()).length();
  };
  UpdateWhile(app, 400, [&] { return !flown(0.5f); });
  ExpectGolden(Area{"orchard_tile_flying", around.x, around.y, around.width, around.height});
  auto fading = [&] {
    const auto f = flight.lock();
    return !f || f->fading();
  };
  UpdateWhile(app, 400, [&] { return !fading(); });
  Settle(app, 12);
  ExpectGolden(Area{"orchard_tile_appearing", around.x, around.y, around.width, around.height});
  UpdateWhile(app, 400, [&] { return !s.host.effects_finished(); });
  EXPECT_TRUE(s.host.effects_finished());
  Step(app, 2);
  ExpectGolden(Area{"orchard_tile_set", around.x, around.y, around.width, around.height});
}

// On the 3D device a tile appearing in the mosaic brings its stars along its outline: they
// brighten the sky around the tile, where nothing else changes.
TEST_F(LevelSceneTest, AMosaicTileAppearsWithStarsOnTheDevice) {
  const testing_support::ScopedEnv device = OnTheDevice();
  testing_support::ProgramInItsFolder app;
  LevelSceneScreen& s = Start(app, "orchard");
  ASSERT_TRUE(s.started);
  ASSERT_TRUE(app.Is3DAccelerated());
  const auto mosaic = Find(s, "mosaic");
  ASSERT_TRUE(mosaic);
  const auto renderer = s.host.renderer_of(*mosaic);
  ASSERT_TRUE(renderer);
  const auto presentation = renderer->drawer().m_presentation_last;
  ASSERT_TRUE(presentation && presentation->parts.size() == 3u);
  Step(app, 2);
  const auto before = Capture();
  mosaic->set_compound_part_done(1);
  presentation->parts[1].appear(s.host, mosaic->drawing_params());
  // The tile lies at 32;0 from the mosaic's corner: count only what lies around it.
  const varok::math::Rect2<int> tile{472, 90, 504, 122};
  int brightened = 0;
  for (int step = 0; step < 40 && brightened < 20; ++step) {
    Step(app);
    brightened =
        Brightened(*before, *Capture(), {tile.left - 24, tile.top - 24, tile.right + 24, tile.bottom + 24}, tile);
  }
  EXPECT_GE(brightened, 20) << "no stars on the device";
  UpdateWhile(app, 300, [&] { return !presentation->parts[1].is_normal(); });
  EXPECT_TRUE(presentation->parts[1].is_normal()) << "the tile ends its appearance";
}

}  // namespace
