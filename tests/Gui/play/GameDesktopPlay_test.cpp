#include "Gui/play/GameDesktopReactions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/scene/DifferencesMirror.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/CursorManager.h"
#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/ObjData.h"
#include "logic/PlayMode.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/ScopedConfigValue.h"

namespace varok::game::gui {
namespace {

class HiddenCursorHost : public CursorHost {
 public:
  int framework_cursor() const override { return 0; }
  void set_framework_cursor(int) override {}
  std::shared_ptr<Gleam::Image> image(const std::string&) override { return nullptr; }
  std::optional<math::Point2<int>> offset(const std::string&) override { return std::nullopt; }
  void show_system_cursor(bool) override {}
  bool cursor_pos_marked() const override { return false; }
};

class CountingGhost : public ClickGhost {
 public:
  bool is_alive() const override { return true; }
  void on_click(math::Point2<int>) override { ++clicks; }
  int clicks = 0;
};

class FoulsSkin : public gleam::SkinAccess {
 public:
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return path == "menu/game/fouls" && attribute == "type" ? type : fallback;
  }
  std::string type;
};

// A play field over a level fixture whose game posts through the play field, as a game screen's
// creator makes it; every action the bus sees is counted and every sound is kept.
struct Play {
  Play() : host(GameDesktop::Services{&level.game, &level.sender, &images, "objects"}) {
    level.game.host().send = [this](logic::GameAction& action) { host.on_game_action(action); };
    host.set_sound_player([this](const std::string& path) { sounds.push_back(path); });
    for (int id = 0; id < logic::game_actions_count; ++id) {
      level.sender.subscribe(id, [this, id](logic::GameAction&) { ++seen[id]; });
    }
    host.set_cursor_pos({5, 5});
  }
  bool key(int code, bool ctrl = false) {
    input.set_key(17, ctrl);
    gleam::KeyPressEvent event(input, code, false);
    gleam::ProcessResult result;
    host.process_event(result, event);
    return result.get();
  }
  bool click() {
    gleam::SelectPressEvent event(input);
    gleam::ProcessResult result;
    host.process_event(result, event);
    return result.get();
  }
  // The counts outlive the level, which may post while it goes.
  std::map<int, int> seen;
  std::vector<std::string> sounds;
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  GameDesktop host;
  gleam::Input input;
};

// Esc breaks only with a break callback and then is consumed; Space pauses but is never consumed;
// the arrows set the scroll keys; the developer's text save needs debug/@cheating and Ctrl.
TEST(GameDesktopPlayTest, Keys) {
  struct Case {
    int key;
    bool callbacks, cheating, ctrl;
    bool processed;
    int breaks, pauses, boxes;
    bool left, right;
  };
  const Case cases[] = {
      {27, true, false, false, true, 1, 0, 0, false, false},  {27, false, false, false, false, 0, 0, 0, false, false},
      {32, true, false, false, false, 0, 1, 0, false, false}, {32, false, false, false, false, 0, 0, 0, false, false},
      {37, true, false, false, false, 0, 0, 0, true, false},  {39, true, false, false, false, 0, 0, 0, false, true},
      {83, true, true, true, false, 0, 0, 1, false, false},   {83, true, false, true, false, 0, 0, 0, false, false},
      {83, true, true, false, false, 0, 0, 0, false, false},  {113, true, false, false, false, 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    Play play;
    testing_support::ScopedConfigValue cheat("debug/@cheating", c.cheating ? "1" : "0");
    int breaks = 0;
    int pauses = 0;
    int boxes = 0;
    platform::set_message_box_handler([&boxes](std::string_view, std::string_view, unsigned) {
      ++boxes;
      return platform::kIdOk;
    });
    if (c.callbacks) {
      play.host.set_on_break([&breaks] { ++breaks; });
      play.host.set_on_pause([&pauses] { ++pauses; });
    }
    EXPECT_EQ(play.key(c.key, c.ctrl), c.processed) << c.key;
    EXPECT_EQ(breaks, c.breaks) << c.key;
    EXPECT_EQ(pauses, c.pauses) << c.key;
    EXPECT_EQ(boxes, c.boxes) << c.key << " cheating " << c.cheating;
    EXPECT_EQ(play.host.scroll_keys(), std::make_pair(c.left, c.right)) << c.key;
    gleam::KeyReleaseEvent release(play.input, c.key);
    gleam::ProcessResult result;
    play.host.process_event(result, release);
    EXPECT_EQ(play.host.scroll_keys(), std::make_pair(false, false)) << "release " << c.key;
    platform::set_message_box_handler(nullptr);
  }
}

// A click on bare ground: ghosts first, then action 24, then the level (which counts a bad
// click), each stage stopped by what the case sets up.
TEST(GameDesktopPlayTest, ClickPath) {
  struct Case {
    const char* name;
    bool paused, claim, hidden_cursor, hud_takes, input_off;
    int ghost_clicks, on_click, bad_clicks;
  };
  const Case cases[] = {
      {"plain", false, false, false, false, false, 1, 1, 1},  {"paused", true, false, false, false, false, 0, 0, 0},
      {"claimed", false, true, false, false, false, 1, 1, 0}, {"hidden cursor", false, false, true, false, false, 1, 0, 0},
      {"hud", false, false, false, true, false, 1, 1, 0},     {"input off", false, false, false, false, true, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Play play;
    auto ghost = std::make_shared<CountingGhost>();
    play.host.add_ghost(ghost);
    HiddenCursorHost cursor_host;
    CursorManager cursors(cursor_host);
    if (c.hidden_cursor) cursors.hide_system_cursor();
    play.host.set_cursor_manager(&cursors);
    if (c.paused) play.host.pause();
    if (c.claim) {
      play.level.sender.subscribe(logic::game_action_on_click, [](logic::GameAction& a) {
        a.data<logic::GameActionData_OnClick>()->pass_to_game = false;
      });
    }
    if (c.hud_takes) play.host.set_hud(HudHooks{[](math::Point2<int> p) { return p.x < 10; }, nullptr});
    if (c.input_off) play.host.set_game_input(false);
    EXPECT_EQ(play.click(), !c.paused) << c.name;
    EXPECT_EQ(ghost->clicks, c.ghost_clicks) << c.name;
    EXPECT_EQ(play.seen[logic::game_action_on_click], c.on_click) << c.name;
    EXPECT_EQ(play.seen[logic::game_action_bad_click], c.bad_clicks) << c.name;
    play.host.set_cursor_manager(nullptr);
  }
}

// Ids without a reaction only reach the bus; the ones with a sound play it once after the bus.
TEST(GameDesktopPlayTest, ReactionsAfterTheBus) {
  struct Case {
    int id;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {{6, {}},
                        {24, {}},
                        {60, {}},
                        {66, {}},
                        {1, {"data//sound//game//light_source_changed"}},
                        {13, {"data//sound//game//compound_obj_changed"}}};
  for (const Case& c : cases) {
    Play play;
    play.host.post_game_action(c.id);
    EXPECT_EQ(play.seen[c.id], 1) << c.id;
    EXPECT_EQ(play.sounds, c.sounds) << c.id;
  }
}

// A bad click counts; it empties the meter on a foul unless the fouls are ghosts.
TEST(GameDesktopPlayTest, BadClickFlagsFollowTheFoulsType) {
  for (const char* type : {"", "blots", "ghosts"}) {
    FoulsSkin skin;
    skin.type = type;
    gleam::set_common_skin_access(&skin);
    Play play;
    auto data = std::make_shared<logic::GameActionData_BadClick>();
    data->add_to_meter = false;
    logic::GameAction action(logic::game_action_bad_click, data);
    play.host.on_game_action(action);
    gleam::set_common_skin_access(nullptr);
    EXPECT_TRUE(data->add_to_meter) << type;
    EXPECT_EQ(data->reset_meter_on_foul, std::string(type) != "ghosts") << type;
    EXPECT_EQ(play.sounds, std::vector<std::string>{"data//sound//game//bad_click"});
  }
}

// The state sound names the state just left: from state 0 of three it is "_2"; no name, no sound.
TEST(GameDesktopPlayTest, StateSoundOfTheStateLeft) {
  struct Case {
    int current, count, left;
  };
  for (const Case& c : {Case{0, 3, 2}, Case{1, 3, 0}, Case{2, 3, 1}, Case{0, 1, 0}, Case{0, 0, -1}, Case{4, 3, 0}}) {
    EXPECT_EQ(left_state_index(c.current, c.count), c.left) << c.current << " of " << c.count;
  }
  for (const std::string name : {"chest", ""}) {
    Play play;
    auto record = std::make_shared<logic::DynamicObjData>();
    record->name = StrDup("chest");
    record->change_state_sound = name;
    auto chest = std::make_shared<logic::DynamicObj>("chest", 3);
    play.level.data->objs[StrDup("chest")] = record;
    chest->set_game(&play.level.game);
    chest->set_obj_data_name(StrDup("chest"));
    auto data = std::make_shared<logic::GameActionData_DynObj>();
    data->obj = chest;
    logic::GameAction action(logic::game_action_dyn_obj_state_changed, data);
    play.host.on_game_action(action);
    const std::vector<std::string> expected =
        name.empty() ? std::vector<std::string>{} : std::vector<std::string>{"data//sound//game//chest_2"};
    EXPECT_EQ(play.sounds, expected) << name;
  }
}

// Equal bounds give that value; otherwise low up to but not including high; a group the wrong way
// round gives low.
TEST(GameDesktopPlayTest, ScoreGroupPrizes) {
  EXPECT_EQ(score_prize(0, 0), 0);
  EXPECT_EQ(score_prize(50, 50), 50);
  EXPECT_EQ(score_prize(80, 20), 80);
  platform::srand(3);
  for (int i = 0; i < 500; ++i) {
    const int low = static_cast<int>(platform::rand() % 100);
    const int high = low + 1 + static_cast<int>(platform::rand() % 50);
    const int prize = score_prize(low, high);
    EXPECT_TRUE(low <= prize && prize < high) << low << " " << high << " " << prize;
  }
}

// The tip centres the objects' extent on the screen; objects without a shape give no extent, and
// no extent no scroll.
TEST(GameDesktopPlayTest, TipScrollTargets) {
  EXPECT_EQ(tip_scroll_distance({logic::RectF{0, 0, 1024, 10}}, 1024), 0.0f);
  EXPECT_EQ(tip_scroll_distance({logic::RectF{100, 0, 300, 10}, logic::RectF{700, 0, 900, 10}}, 1024), -12.0f);
  EXPECT_EQ(tip_scroll_distance({}, 1024), std::nullopt);
  Play play;
  play.host.show_tip({std::make_shared<logic::DynamicObj>("shapeless", 1)});
  EXPECT_FALSE(play.host.auto_scroll()) << "nothing to scroll to";
  EXPECT_FALSE(std::isnan(play.host.auto_scroll_distance()));
  EXPECT_EQ(play.sounds, std::vector<std::string>{"data//sound//game//tip"});
}

// The screens the game's screens would open for the level, as calls written down; the openers
// answer `opens`.
struct ScreensLog {
  GameDesktop::LevelScreens screens() {
    GameDesktop::LevelScreens s;
    s.prepare_mini_game = [this](int type, const std::string& key) {
      calls.push_back("prepare mini-game " + std::to_string(type) + " " + key);
    };
    s.open_mini_game = [this](int type, const std::string& key, std::function<void(bool)> on_end,
                              std::function<void()> on_removed) {
      calls.push_back("open mini-game " + std::to_string(type) + " " + key);
      end = std::move(on_end);
      removed = std::move(on_removed);
      return opens;
    };
    s.prepare_dialog = [this](const std::string& id) { calls.push_back("prepare dialog " + id); };
    s.open_dialog = [this](const std::string& id, std::function<void()> on_notify) {
      calls.push_back("open dialog " + id);
      notify = std::move(on_notify);
      return opens;
    };
    return s;
  }
  bool opens = true;
  std::vector<std::string> calls;
  std::function<void(bool)> end;
  std::function<void()> removed;
  std::function<void()> notify;
};

// Actions 4 and 65 prepare the mini-game's and the dialog's screens, 64 opens the dialog without
// pausing the level; a kind that is none, or a screen the game's screens cannot give, is reported.
TEST(GameDesktopPlayTest, MiniGamesAndDialogsGoToTheGameScreens) {
  EXPECT_EQ(mini_game_type("gears"), 0);
  EXPECT_EQ(mini_game_type("restore_places"), 14);
  EXPECT_EQ(mini_game_type("chess"), -1);
  struct Case {
    int id;
    const char* name;  // the mini-game kind or the dialog id
    bool screens, opens;
    const char* call;    // "" for none
    const char* report;  // "" for none
  };
  const Case cases[] = {
      {4, "radio", true, true, "prepare mini-game 9 radio_key", ""},
      {4, "chess", true, true, "", "EXPECT: Not exists string = chess"},
      {5, "chess", true, true, "", "EXPECT: Not exists string = chess"},
      {5, "radio", false, true, "", "EXPECT: screen"},
      {65, "keeper_intro", true, true, "prepare dialog keeper_intro", ""},
      {64, "keeper_intro", true, true, "open dialog keeper_intro", ""},
      {64, "keeper_intro", true, false, "open dialog keeper_intro", "EXPECT: screen"},
      {64, "keeper_intro", false, true, "", "EXPECT: screen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.name + (c.screens ? "" : " without screens"));
    Play play;
    ScreensLog screens;
    screens.opens = c.opens;
    if (c.screens) play.host.set_level_screens(screens.screens());
    logic::test::LogCapture log;
    int done = 0;
    std::shared_ptr<logic::GameActionData> data;
    if (c.id == 4 || c.id == 5) {
      auto run = std::make_shared<logic::GameActionRunMiniGame>();
      run->mini_game_type = c.name;
      run->mini_game_id = std::string(c.name) + "_key";
      data = run;
    } else {
      auto dialog = std::make_shared<logic::GameActionData_StartDialog>();
      dialog->dialog_id = c.name;
      dialog->on_done = [&done] { ++done; };
      data = dialog;
    }
    logic::GameAction action(c.id, data);
    play.host.on_game_action(action);
    EXPECT_EQ(screens.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    EXPECT_EQ(log.count("EXPECT:"), *c.report ? 1 : 0) << log.text();
    if (*c.report) EXPECT_TRUE(log.has(c.report)) << log.text();
    EXPECT_FALSE(play.host.is_paused());
    if (screens.notify) {
      EXPECT_EQ(done, 0) << "the one who asked moves on when the dialog has gone";
      screens.notify();
      EXPECT_EQ(done, 1);
    }
  }
}

// Bonus-task results need the head-up display: without one they are reported and nothing shows;
// with one a text rises from the bonus panel's centre with its sound.
TEST(GameDesktopPlayTest, BonusTaskResultsShowOverTheHud) {
  struct Case {
    int id;
    bool hud;
    const char* sound;
  };
  for (const Case& c : {Case{28, false, nullptr}, Case{29, false, nullptr}, Case{28, true, "data/sound/game/BonusTask/success"},
                        Case{29, true, "data/sound/game/BonusTask/fail"}}) {
    Play play;
    logic::test::LogCapture log;
    if (c.hud) play.host.set_hud(HudHooks{[](math::Point2<int>) { return false; }, [] { return math::Rect2<int>{100, 10, 301, 51}; }});
    const size_t renderers = play.host.renderers().size();
    std::shared_ptr<logic::GameActionData> data;
    if (c.id == 28) data = std::make_shared<logic::GameActionData_BonusTaskComplete>();
    logic::GameAction action(c.id, data);
    play.host.on_game_action(action);
    EXPECT_EQ(log.has("EXPECT: game_interface"), !c.hud) << c.id;
    EXPECT_EQ(play.host.renderers().size(), renderers + (c.hud ? 1 : 0)) << c.id;
    EXPECT_EQ(play.sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.id;
  }
}

// The take question is the game screen's to open.
TEST(GameDesktopPlayTest, TheTakeQuestionIsAskedOfTheScreen) {
  Play play;
  int asked = 0;
  play.host.set_on_confirm_take([&asked] { ++asked; });
  play.host.post_game_action(logic::game_action_confirm_take);
  EXPECT_EQ(asked, 1);
}

// Windows side by side: each mirrors into the other; the shared edge belongs to the first; a level
// of another number of windows has no mirror.
TEST(GameDesktopPlayTest, DifferencesMirror) {
  const std::vector<logic::LevelWindow> two = {{{0, 0}, {512, 768}}, {{512, 0}, {512, 768}}};
  struct Case {
    logic::Vector2F p;
    std::optional<logic::Vector2F> mirrored;
  };
  const Case cases[] = {{{100, 200}, logic::Vector2F{612, 200}},
                        {{612, 200}, logic::Vector2F{100, 200}},
                        {{512, 200}, logic::Vector2F{1024, 200}},
                        {{100, 800}, std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<logic::Vector2F> got = DifferencesMirror::mirror(two, c.p);
    ASSERT_EQ(got.has_value(), c.mirrored.has_value()) << c.p.x;
    if (got) EXPECT_EQ(*got, *c.mirrored) << c.p.x;
  }
  EXPECT_EQ(DifferencesMirror::mirror({two[0]}, {100, 200}), std::nullopt);
  EXPECT_EQ(DifferencesMirror::mirror({two[0], two[1], two[0]}, {100, 200}), std::nullopt);
  Play play;
  play.level.game.windows() = two;
  play.host.set_cursor_pos({100, 200});
  EXPECT_FALSE(play.host.differences_mirror().is_active()) << "not the differences mode";
  play.level.game.set_play_mode(logic::search_differences);
  EXPECT_TRUE(play.host.differences_mirror().is_active());
  EXPECT_EQ(play.host.differences_mirror().mirrored_position(), (logic::Vector2F{612, 200}));
}

// An unknown presentation is reported and sized 128 x 128 about its centre.
TEST(GameDesktopPlayTest, UnknownPresentationHasTheDefaultImageSize) {
  Play play;
  logic::test::LogCapture log;
  const logic::ObjDrawingImageParams params = play.host.obj_image_size(StrDup("nothing"));
  EXPECT_EQ(params, (logic::ObjDrawingImageParams{{128, 128}, {0.5f, 0.5f}}));
  EXPECT_TRUE(log.has("presentation_exists(presentation_name)"));
}

// Fills a square at the corner with its colour; stands for the object given, if any.
class FillRenderer : public BasicGameRenderer {
 public:
  FillRenderer(GameDesktop* host, int32_t level, int size, uint32_t argb, bool when_paused,
               std::shared_ptr<logic::Obj> obj)
      : BasicGameRenderer(host, level), m_size(size), m_argb(argb), m_when_paused(when_paused), m_obj(std::move(obj)) {
    m_plane_index = 0;
  }
  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics& g) override {
    g.SetColor(Gleam::Color(m_argb));
    g.FillRect(0, 0, m_size, m_size);
  }
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override { updates.push_back(dt); }
  bool draw_when_paused() const override { return m_when_paused; }
  std::weak_ptr<logic::Obj> obj() const override { return m_obj; }
  std::vector<float> updates;

 private:
  int m_size;
  uint32_t m_argb;
  bool m_when_paused;
  std::shared_ptr<logic::Obj> m_obj;
};

// The play field's frames in scene order: a renderer hidden by the pause comes back unchanged; a
// separate window's object draws over the veil that darkens what lies under it.
TEST(GameDesktopPlayTest, SceneOrderThroughThePlayField) {
  struct Case {
    const char* what;
    bool paused, separate, top_when_paused;
    uint32_t pixel;  // what the frame shows
  };
  const Case cases[] = {
      {"the top renderer shows", false, false, false, 0xFF0000FFu},
      {"paused, the top one is hidden", true, false, false, 0xFFFF0000u},
      {"paused, a renderer that draws when paused shows", true, false, true, 0xFF0000FFu},
      {"the separate window's object over the veil", false, true, false, 0xFF0000FFu},
  };
  for (const Case& c : cases) {
    Play play;
    auto sep = std::make_shared<logic::DynamicObj>("sep", 1);
    auto below = std::make_shared<FillRenderer>(&play.host, 1, 4, 0xFFFF0000u, true, nullptr);
    auto top = std::make_shared<FillRenderer>(&play.host, 2, 2, 0xFF0000FFu, c.top_when_paused,
                                              c.separate ? sep : nullptr);
    play.host.add_renderer(below);
    play.host.add_renderer(top);
    play.host.set_dimensions({4, 4});
    if (c.paused) play.host.pause();
    Gleam::MemoryImage target;
    target.CreateBlank(4, 4);
    Gleam::Graphics g(&target);
    play.level.game.update(0.1f);
    if (c.separate) play.level.game.set_dyn_obj_in_separate_window(sep);
    play.host.step_scene();
    play.host.draw_scene(g);
    EXPECT_EQ(target.GetBits()[0] | 0xFF000000u, c.pixel) << c.what;
    if (c.separate) {
      const uint32_t under = target.GetBits()[2] | 0xFF000000u;
      EXPECT_TRUE(under != 0xFFFF0000u && under != 0xFF000000u) << "the veil darkens what lies under it: " << std::hex << under;
    }
    if (c.paused) {
      play.host.resume();
      play.level.game.update(0.1f);
      play.host.step_scene();
      play.host.draw_scene(g);
      EXPECT_EQ(target.GetBits()[0] | 0xFF000000u, 0xFF0000FFu) << c.what << ": back on resume";
      EXPECT_EQ(top->updates.front(), 0.0f) << "no time passed while paused";
    }
  }
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// With the game's screens a known kind opens its mini-game: the play field pauses until the
// mini-game has gone, and the object's callback hears whether it was won.
TEST(GameDesktopPlayTest, AMiniGameOpensThroughTheGameScreensAndTheLockHearsTheEnd) {
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens ? "opened" : "no screen");
    Play play;
    logic::test::LogCapture log;
    ScreensLog screens;
    screens.opens = opens;
    play.host.set_level_screens(screens.screens());
    std::vector<bool> heard;
    auto run = std::make_shared<logic::GameActionRunMiniGame>();
    run->mini_game_type = "pipe_move";
    run->mini_game_id = "cellar_pipes";
    run->on_complete = [&](bool won) { heard.push_back(won); };
    logic::GameAction action(5, run);
    play.host.on_game_action(action);
    EXPECT_EQ(screens.calls, std::vector<std::string>{"open mini-game 8 cellar_pipes"});
    EXPECT_EQ(play.host.is_paused(), opens);
    EXPECT_EQ(log.has("EXPECT: screen"), !opens) << log.text();
    if (!opens) continue;
    screens.end(true);
    EXPECT_EQ(heard, std::vector<bool>{true});
    screens.removed();
    EXPECT_FALSE(play.host.is_paused());
  }
}

}  // namespace
}  // namespace varok::game::gui
