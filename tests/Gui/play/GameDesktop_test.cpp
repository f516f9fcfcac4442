#include "Gui/play/GameDesktop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgress.h"
#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Gui/scene/PlaceEditorView.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/play/TooltipRenderer.h"
#include "Gui/play/HudTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/Mission.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/Plane.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "support/ScopedConfigValue.h"

namespace varok::game::gui {
namespace {

class DtRecorder : public BasicGameRenderer {
 public:
  DtRecorder(GameDesktop* host, bool when_paused) : BasicGameRenderer(host, 0), m_when_paused(when_paused) {}
  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics&) override { ++draws; }
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override { dts.push_back(dt); }
  bool draw_when_paused() const override { return m_when_paused; }
  void set_plane_index(int32_t plane) { m_plane_index = plane; }
  std::vector<float> dts;
  int draws = 0;

 private:
  bool m_when_paused;
};

// A config value for the test's length.
class GameDesktopConfigValue {
 public:
  GameDesktopConfigValue(std::string key, const std::string& value, std::string old) : m_key(std::move(key)), m_old(std::move(old)) {
    gleam::app_config().set<std::string>(m_key, value);
    gleam::app_config().sync_values();
  }
  ~GameDesktopConfigValue() {
    gleam::app_config().set<std::string>(m_key, m_old);
    gleam::app_config().sync_values();
  }

 private:
  std::string m_key;
  std::string m_old;
};

// A play field on a root control, as a game screen builds it, for the level record given.
struct Field {
  explicit Field(std::shared_ptr<const LevelInfo> info) {
    sender.subscribe(logic::game_action_level_action_starts, [this](logic::GameAction&) { ++starts; });
    GameDesktop::Setup setup;
    setup.level_info = std::move(info);
    setup.bus = &sender;
    setup.step_seconds = 0.01f;
    desktop = std::make_unique<GameDesktop>(root, std::move(setup));
  }
  // A campaign level's play field builds its head-up display from the skin.
  test::HudSkin skin;
  gleam::Control root;
  logic::GamePacketSender sender;
  int starts = 0;
  std::unique_ptr<GameDesktop> desktop;
};

// A play field over a level the test builds, with a cup placed on it.
struct CupScene {
  CupScene() {
    level.add_static_data("cup");
    cup = level.place("cup", "cup", {0, 0, 20, 20}, 1);
  }
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  std::shared_ptr<logic::MaterialObj> cup;
};

std::shared_ptr<const LevelInfo> campaign_level() {
  return std::make_shared<LevelInfo>(LevelInfo{core::LevelActionID(StrDup("garden"), 0), "garden", "data/garden"});
}

// Renderers get the play time the level advanced at each step; while the host pauses the level
// they get 0, and effects that do not draw while paused stay on the list undrawn. Drawing moves
// nothing: frames drawn again and again between steps give the renderers no time.
TEST(GameDesktopTest, PlayTimeStepsAndPause) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
  auto effect = std::make_shared<DtRecorder>(&host, false);
  auto coin = std::make_shared<DtRecorder>(&host, true);
  host.add_renderer(effect);
  host.add_renderer(coin);
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  level.game.update(0.25f);
  host.step_scene();
  host.draw_scene(g);
  host.pause();
  level.game.update(0.25f);
  host.step_scene();
  host.draw_scene(g);
  host.resume();
  level.game.update(0.5f);
  host.step_scene();
  for (int again = 0; again < 3; ++again) host.draw_scene(g);
  EXPECT_EQ(effect->dts, (std::vector<float>{0.25f, 0.f, 0.5f}));
  EXPECT_EQ(effect->draws, 4);
  EXPECT_EQ(coin->draws, 5);
  EXPECT_FLOAT_EQ(host.current_time(), 0.75f);
  EXPECT_EQ(host.scene().renderers().size(), 2u);
}

// An object's request for a tooltip puts one on the list and hands the poster its close request.
TEST(GameDesktopTest, ATooltipRequestAddsATooltipRenderer) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
  logic::test::LogCapture log;  // no skin: the fades' parameters are missing
  auto request = std::make_shared<logic::GameActionCreateTooltip>();
  request->skin_path = "tip";
  logic::GameAction posted(logic::game_action_create_tooltip, request);
  level.sender.send(posted);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<TooltipRenderer>(host.scene().renderers()[0]));
  EXPECT_FALSE(request->tooltip_intertface.expired());
  EXPECT_TRUE(log.has("EXPECT: loaded0 && loaded1"));
}

TEST(GameDesktopTest, CursorAlphaIsClampedAndAFoulOfZeroKeepsItWhole) {
  struct Case {
    float meter, error_for_foul;
    int alpha;
  };
  const Case cases[] = {{0, 5, 255}, {5, 5, 0}, {2.5f, 5, 127}, {10, 5, 0}, {-5, 5, 255}, {1, 0, 255}, {0, 0, 255}, {3, -1, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(cursor_alpha(c.meter, c.error_for_foul), c.alpha) << c.meter << " / " << c.error_for_foul;
  }
}

// Only a campaign level (one with a level-action id) posts action 66; a missing level record is
// reported before anything reads it, and the play field is then a scene with no level.
TEST(GameDesktopTest, LevelActionIdDecidesTheCampaignLevel) {
  struct Case {
    std::shared_ptr<const LevelInfo> info;
    bool playing;
    int starts;
    bool reported;
  };
  const Case cases[] = {{campaign_level(), true, 1, false},
                        {std::make_shared<LevelInfo>(LevelInfo{{}, "scene", "data/scene"}), false, 0, false},
                        {nullptr, false, 0, true}};
  for (const Case& c : cases) {
    logic::test::LogCapture log;
    Field field(c.info);
    EXPECT_EQ(field.desktop->is_playing_level(), c.playing);
    EXPECT_EQ(field.desktop->can_save_level(), c.playing);
    EXPECT_EQ(field.starts, c.starts);
    EXPECT_EQ(log.has("EXPECT: data.level_info"), c.reported);
  }
}

// The level's callbacks lead into the play field: its actions reach the bus, the pointer is the
// play field's, a new object gets its renderer and then its shape from it, an object without one
// is a hard error rather than a renderer made in passing, and a changed object gets a new renderer.
TEST(GameDesktopTest, CreatorGivesTheLevelThePlayFieldsCallbacks) {
  CupScene scene;
  GameDesktop& desktop = scene.host;
  const std::shared_ptr<logic::MaterialObj>& cup = scene.cup;
  SimpleGameCreator creator(desktop);
  EXPECT_EQ(creator.campaign_data(), nullptr) << "no player, no campaign";
  const logic::GameHost host = creator.host();
  int heard = 0;
  scene.level.sender.subscribe(logic::game_action_level_started, [&heard](logic::GameAction&) { ++heard; });
  logic::GameAction started(logic::game_action_level_started, nullptr);
  host.send(started);
  EXPECT_EQ(heard, 1);
  desktop.set_cursor_pos({12, 34});
  EXPECT_EQ(host.cursor_pos().x, 12.0f);
  EXPECT_EQ(host.cursor_pos().y, 34.0f);

  EXPECT_THROW(host.obj_shape(*cup), std::runtime_error);
  EXPECT_TRUE(desktop.renderers().empty()) << "the shape makes no renderer";
  host.obj_added(cup);
  const std::shared_ptr<ObjRenderer> first = desktop.renderer_of(*cup);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(host.obj_shape(*cup), nullptr);
  ASSERT_TRUE(host.recreate_renderers);
  host.recreate_renderers(*cup);
  ASSERT_EQ(desktop.renderers().size(), 1u);
  EXPECT_NE(desktop.renderer_of(*cup), first) << "a new renderer in place of the old";
  EXPECT_NE(desktop.renderer_of(*cup), nullptr);
}

// The play field's object-data documents: one that does not read hands the reader nothing.
TEST(GameDesktopTest, ADocumentThatDoesNotReadGivesTheObjectDataReaderNothing) {
  test::HudSkin skin;
  gleam::Control root;
  core::ObjsDataReader reader;
  GameDesktop::Setup setup;
  setup.level_info = campaign_level();
  setup.reader = &reader;
  GameDesktop desktop(root, std::move(setup));
  SimpleGameCreator creator(desktop);
  EXPECT_EQ(creator.level_path(), "data/garden");
  const logic::GameHost host = creator.host();
  ASSERT_TRUE(host.load_obj_data_file && host.load_dyn_obj_data_file);
  logic::test::LogCapture log;
  EXPECT_EQ(host.load_obj_data_file("no/such/document.xml", "obj0"), "");
  EXPECT_EQ(host.load_dyn_obj_data_file("chest", "no/such/document.xml", "presentation0"), "");
  EXPECT_FALSE(log.has("EXPECT: !presentation_name.empty()")) << log.text();
}

// Game action 32 asks for the bus: its listeners run first, and then the play field answers
// with its own, whatever a listener wrote.
TEST(GameDesktopTest, TheBusIsGivenAfterTheListenersOfItsRequest) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop desktop(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
  logic::GamePacketSender other;
  logic::GamePacketSender* seen = &other;
  level.sender.subscribe(logic::game_action_get_sender, [&](logic::GameAction& action) {
    auto request = action.data<logic::GameActionData_GamePacketSender>();
    seen = request->game_packet_sender;
    request->game_packet_sender = &other;
  });
  auto request = std::make_shared<logic::GameActionData_GamePacketSender>();
  logic::GameAction asked(logic::game_action_get_sender, request);
  desktop.on_game_action(asked);
  EXPECT_EQ(seen, nullptr) << "the listeners see the request unanswered";
  EXPECT_EQ(request->game_packet_sender, &level.sender);
}

// The level advances by the fixed step times debug/@game_time_k, and not while paused.
TEST(GameDesktopTest, PlayTimeFollowsTheStepAndTheTimeFactor) {
  struct Case {
    const char* k;
    bool paused;
    float time;
  };
  const Case cases[] = {{"1", false, 0.05f}, {"2", false, 0.10f}, {"2", true, 0.0f}};
  for (const Case& c : cases) {
    GameDesktopConfigValue k("debug/@game_time_k", c.k, "1");
    Field field(campaign_level());
    field.desktop->game().set_running(true);
    if (c.paused) field.desktop->pause();
    for (int i = 0; i < 5; ++i) field.desktop->update();
    EXPECT_NEAR(field.desktop->play_time(), c.time, 1e-5) << c.k;
  }
}

// Both arrow keys scroll left and then right in the same step; a paused level forgets the keys.
TEST(GameDesktopTest, ArrowKeysScrollTheView) {
  struct Case {
    bool left, right, paused;
    float moved;
  };
  const Case cases[] = {{true, false, false, 1.0f}, {false, true, false, -1.0f}, {true, true, false, 0.0f}, {true, false, true, 0.0f}};
  for (const Case& c : cases) {
    Field field(campaign_level());
    logic::Game& game = field.desktop->game();
    game.set_running(true);
    game.planes().push_back(std::make_shared<logic::Plane>(logic::Vector2F{-500, 0}, logic::Vector2F{2048, 768}));
    if (c.paused) field.desktop->pause();
    field.desktop->set_scroll_keys(c.left, c.right);
    field.desktop->update();
    // camera speed 100 pixels a second over a 0.01 s step
    EXPECT_NEAR(game.planes()[0]->offset().x - (-500.0f), c.moved, 1e-4) << c.left << c.right << c.paused;
  }
}

// A scrolling zone keeps to its ends: one of 2^31 pixels (once an overflow at the play area's right
// edge) is half the play area's usual width, and a cursor at the area's left edge scrolls left.
TEST(GameDesktopTest, AScrollingZoneWiderThanTheWindowKeepsToItsEnd) {
  logic::test::LogCapture log;
  testing_support::ScopedConfigValue zone("game/@scrolling_zone_width", "2147483648");
  CupScene scene;
  logic::Game& game = scene.level.game;
  game.set_running(true);
  game.planes().push_back(std::make_shared<logic::Plane>(logic::Vector2F{-500, 0}, logic::Vector2F{2048, 768}));
  const math::Rect2<int> area = scene.host.play_area_rect();
  ASSERT_GT(area.width(), 2);
  scene.host.set_cursor_pos({area.left + 1, area.top + 1});
  scene.host.update();
  EXPECT_GT(game.planes()[0]->offset().x, -500.0f) << "the view scrolls left";
  EXPECT_TRUE(log.has("game/@scrolling_zone_width")) << log.text();
}

TEST(GameDesktopTest, RendererLookupsAndTheHardErrorOfAnObjectWithout) {
  CupScene scene;
  GameDesktop& host = scene.host;
  const std::shared_ptr<logic::MaterialObj>& obj = scene.cup;
  EXPECT_EQ(host.renderer_of(*obj), nullptr);
  EXPECT_THROW(host.obj_shape_function(*obj), std::runtime_error);
  host.create_obj_renderers();
  ASSERT_NE(host.renderer_of(*obj), nullptr);
  EXPECT_EQ(host.renderers().size(), 1u);
  EXPECT_EQ(host.loading_list().size(), 1u);
  host.create_obj_renderers();
  EXPECT_EQ(host.renderers().size(), 1u) << "one renderer per object";
}

// The renderer of an object is the first one on the scene that shows it, however it was added;
// one that left the scene is not found.
TEST(GameDesktopTest, TheRendererOfAnObjectIsTheFirstOnTheSceneThatShowsIt) {
  CupScene scene;
  GameDesktop& host = scene.host;
  const std::shared_ptr<logic::MaterialObj>& cup = scene.cup;
  auto added = std::make_shared<ObjRenderer>(&host, cup);
  host.add_renderer(added);
  EXPECT_EQ(host.renderer_of(*cup), added);
  host.add_renderer(std::make_shared<ObjRenderer>(&host, cup));
  EXPECT_EQ(host.renderer_of(*cup), added) << "the first in the order of adding";
  host.create_obj_renderers();
  EXPECT_EQ(host.renderers().size(), 2u) << "an object shown already gets no other";
  host.scene().remove_if([&added](const BasicGameRenderer& r) { return &r == added.get(); });
  EXPECT_NE(host.renderer_of(*cup), added) << "held elsewhere, off the scene";
}

// In edit mode only the level editor hides planes, those below its first shown one (as unsigned
// numbers, so that renderers of no plane always show); without it the level shows whole.
TEST(GameDesktopTest, EditModeHidesOnlyThePlanesTheEditorLeavesOut) {
  struct Editor : PlaceEditorView {
    bool option_flag() const override { return false; }
    const logic::Place* selected_place() const override { return nullptr; }
    uint32_t first_shown_plane() const override { return 1; }
  };
  struct Case {
    int edit_mode;
    bool editor;
    std::vector<int> drawn;
  };
  const Case cases[] = {{0, true, {1, 1, 1}}, {1, false, {1, 1, 1}}, {1, true, {0, 1, 1}}};
  for (const Case& c : cases) {
    logic::test::LevelFixture level;
    lib::ImagesCache images;
    GameDesktop host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
    Editor editor;
    if (c.editor) host.set_editor(&editor);
    level.game.set_edit_mode(c.edit_mode);
    std::vector<std::shared_ptr<DtRecorder>> planes;
    for (int plane : {0, 2, -1}) {
      planes.push_back(std::make_shared<DtRecorder>(&host, true));
      planes.back()->set_plane_index(plane);
      host.add_renderer(planes.back());
    }
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    Gleam::Graphics g(&target);
    host.draw_scene(g);
    std::vector<int> drawn;
    for (const auto& r : planes) drawn.push_back(r->draws);
    EXPECT_EQ(drawn, c.drawn) << c.edit_mode << c.editor;
  }
}


}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// No fairy while the tip is fully charged; otherwise one comes due 10 to 15 seconds of play after
// the timer was scheduled, over many seeds.
TEST(FairiesManagerTest, ScheduledBetweenTheIntervalsOnlyWhileTheTipCharges) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    platform::srand(seed);
    logic::test::LevelFixture level;
    FairiesManager fairies(true);
    for (int i = 0; i < 2000; ++i) {
      level.game.update(0.01f);
      fairies.update(level.game);
    }
    ASSERT_EQ(fairies.due_count(), 0) << "the tip is full";
    level.game.add_tip_charge(-0.5f);
    fairies.update(level.game);
    const float scheduled_at = level.game.play_time();
    const float due = fairies.next_time() - scheduled_at;
    EXPECT_GE(due, 10.0f);
    EXPECT_LE(due, 15.0f);
    while (fairies.due_count() == 0 && level.game.play_time() < scheduled_at + 16) {
      level.game.update(0.01f);
      fairies.update(level.game);
    }
    EXPECT_EQ(fairies.due_count(), 1) << seed;
    EXPECT_GE(level.game.play_time() - scheduled_at, 10.0f);
  }
  FairiesManager off(false);
  logic::test::LevelFixture level;
  level.game.add_tip_charge(-0.5f);
  off.update(level.game);
  EXPECT_EQ(off.next_time(), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// The campaign's play time grows only while a campaign level's mission runs.
TEST(GameDesktopTest, PlayTimeCountsOnlyWhileACampaignLevelRuns) {
  struct Case {
    bool campaign;
    bool running;
    float counted;
  };
  const Case cases[] = {{true, true, 0.05f}, {true, false, 0.0f}, {false, true, 0.0f}};
  test::HudSkin skin;
  for (const Case& c : cases) {
    gleam::Control root;
    GameDesktop::Setup setup;
    setup.level_info = c.campaign ? campaign_level() : std::make_shared<LevelInfo>(LevelInfo{{}, "scene", "data/scene"});
    setup.player = std::make_shared<core::CampaignPlayer>();
    setup.player->set_campaign_progress(std::make_shared<core::CampaignGraphProgress>());
    GameDesktop desktop(root, setup);
    desktop.game().set_running(true);
    auto mission = std::make_shared<logic::Mission>();
    if (!c.running) mission->fail();
    desktop.game().set_mission(mission);
    desktop.set_on_mission_failed([] {});
    for (int i = 0; i < 5; ++i) desktop.update();
    EXPECT_NEAR(setup.player->campaign_progress()->play_time(), c.counted, 1e-5) << c.campaign << c.running;
  }
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// A 100 x 40 hint with its own width beside the cursor in a 1024 x 768 window: above and to the
// right of it; flipped left or down at the left and top edges; clamped at the right and bottom.
TEST(PlaceTooltipTest, AboveTheCursorMirroredAtTheEdges) {
  struct Case {
    math::Point2<int> at;
    bool lr_in, tb_in;
    math::Point2<int> pos;
    bool lr, tb;
  };
  const Case cases[] = {
      {{500, 300}, false, false, {500, 260}, false, false},
      {{1000, 300}, false, false, {924, 260}, false, false},  // clamped at the right
      {{500, 800}, false, false, {500, 728}, false, false},  // clamped at the bottom
      {{500, 20}, false, false, {500, 20}, false, true},    // flipped below
      {{-10, 300}, false, false, {-110, 260}, true, false},  // flipped left
      {{-10, 20}, false, false, {-110, 20}, true, true},
      {{500, 300}, true, false, {400, 260}, true, false},  // a mirrored frame stays mirrored
      {{500, 300}, false, true, {500, 300}, false, true},
      {{500, 300}, true, true, {400, 300}, true, true},
  };
  for (const Case& c : cases) {
    const TooltipPlace p = place_tooltip(c.at, 100, {100, 40}, {1024, 768}, c.lr_in, c.tb_in);
    EXPECT_EQ(p.pos.x, c.pos.x) << c.at.x << "," << c.at.y;
    EXPECT_EQ(p.pos.y, c.pos.y) << c.at.x << "," << c.at.y;
    EXPECT_EQ(p.mirrored_left_right, c.lr) << c.at.x << "," << c.at.y;
    EXPECT_EQ(p.mirrored_top_bottom, c.tb) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// At 100 pixels a second and 0.01 s a step, the scroll moves one pixel a step; a remainder of
// exactly one step is scrolled that way and the scroll ends in the step after.
TEST(GameDesktopTest, AutoScrollEnds) {
  struct Case {
    float distance;
    int steps_to_end;
    float moved;
  };
  const Case cases[] = {{2.5f, 3, 2.5f}, {-2.5f, 3, -2.5f}, {1.0f, 2, 1.0f}, {0.5f, 1, 0.5f}};
  for (const Case& c : cases) {
    Field field(campaign_level());
    logic::Game& game = field.desktop->game();
    game.set_running(true);
    game.planes().push_back(std::make_shared<logic::Plane>(logic::Vector2F{-500, 0}, logic::Vector2F{2048, 768}));
    field.desktop->start_auto_scroll(c.distance);
    field.desktop->set_scroll_keys(true, false);  // not read while the scroll runs
    int steps = 0;
    while (field.desktop->auto_scroll() && steps < 10) {
      field.desktop->set_scroll_keys(true, false);
      field.desktop->update();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps_to_end) << c.distance;
    EXPECT_NEAR(-500.0f - game.planes()[0]->offset().x, c.moved, 1e-4) << c.distance;
  }
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

TEST(CandleHintTest, HintsOverTheCandlestick) {
  const logic::CandleSetNames names{"candle", "candlestick", "match", "stick_empty", "stick_lit"};
  struct Case {
    const char* presentation;
    bool light_on;
    std::vector<std::string> held;
    const char* key;
  };
  const Case cases[] = {
      {"stick_empty", false, {}, "menu/tips/need_candle"},
      {"stick_empty", false, {"candle"}, ""},
      {"stick_lit", false, {}, "menu/tips/need_match"},
      {"stick_lit", false, {"match"}, ""},
      {"stick_lit", true, {}, ""},
      {"cup", false, {}, ""},
      {"", false, {}, ""},
  };
  for (const Case& c : cases) {
    auto has = [&c](const std::string& item) { return std::find(c.held.begin(), c.held.end(), item) != c.held.end(); };
    EXPECT_EQ(candle_hint_key(names, c.presentation, c.light_on, has), c.key) << c.presentation;
  }
  // Without a candle set (no match found) no hint shows.
  EXPECT_EQ(candle_hint_key(logic::CandleSetNames{}, "cup", false, [](const std::string&) { return false; }), "");
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// Every blocker switches clicks off and on once; they come back, with the game input, only when
// the last one goes, and a blocker that lets go twice does not open them for the next.
TEST(GameDesktopTest, GameClicksComeBackWhenTheLastBlockerGoes) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
  struct Step {
    bool enable;
    bool enabled_after;
  };
  const Step steps[] = {{false, false}, {false, false}, {true, false}, {true, true}, {true, true}, {false, false}};
  EXPECT_TRUE(host.game_clicks_enabled());
  for (const Step& step : steps) {
    host.set_game_clicks_enabled(step.enable);
    EXPECT_EQ(host.game_clicks_enabled(), step.enabled_after);
    EXPECT_EQ(host.game_input(), step.enabled_after);
  }
}

// Drawing the scene into another context advances nothing.
TEST(GameDesktopTest, SceneDrawnIntoAnotherContextStandsStill) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"});
  auto renderer = std::make_shared<DtRecorder>(&host, true);
  host.add_renderer(renderer);
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  host.draw_scene_into(g);
  EXPECT_TRUE(renderer->dts.empty());
  EXPECT_EQ(renderer->draws, 1);
}

}  // namespace
}  // namespace varok::game::gui
