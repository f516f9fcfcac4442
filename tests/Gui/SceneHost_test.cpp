#include "Gui/SceneHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"

namespace varok::game::gui {
namespace {

class DtRecorder : public BasicGameRenderer {
 public:
  DtRecorder(SceneHost* host, bool when_paused) : BasicGameRenderer(host, 0), m_when_paused(when_paused) {}
  bool is_finished() const override { return false; }
  void draw(Gleam::Graphics&) override { ++draws; }
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override { dts.push_back(dt); }
  bool draw_when_paused() const override { return m_when_paused; }
  std::vector<float> dts;
  int draws = 0;

 private:
  bool m_when_paused;
};

// Renderers get the play time the level advanced; while the host pauses the level they get 0,
// and effects that do not draw while paused stay on the list undrawn.
TEST(SceneHostTest, PlayTimeStepsAndPause) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  SceneHost host(SceneHost::Services{&level.game, &level.sender, &images, "objects"});
  auto effect = std::make_shared<DtRecorder>(&host, false);
  auto coin = std::make_shared<DtRecorder>(&host, true);
  host.add_renderer(effect);
  host.add_renderer(coin);
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  level.game.update(0.25f);
  host.draw_scene(g);
  host.pause();
  level.game.update(0.25f);
  host.draw_scene(g);
  host.resume();
  level.game.update(0.5f);
  host.draw_scene(g);
  EXPECT_EQ(effect->dts, (std::vector<float>{0.25f, 0.f, 0.5f}));
  EXPECT_EQ(effect->draws, 2);
  EXPECT_EQ(coin->draws, 3);
  EXPECT_FLOAT_EQ(host.current_time(), 0.75f);
  EXPECT_EQ(host.scene().renderers().size(), 2u);
}

}  // namespace
}  // namespace varok::game::gui

namespace varok::game::gui {
namespace {

// Every blocker switches clicks off and on once; they come back only when the last one goes, and
// a blocker that lets go twice does not open them for the next.
TEST(SceneHostTest, GameClicksComeBackWhenTheLastBlockerGoes) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  SceneHost host(SceneHost::Services{&level.game, &level.sender, &images, "objects"});
  struct Step {
    bool enable;
    bool enabled_after;
  };
  const Step steps[] = {{false, false}, {false, false}, {true, false}, {true, true}, {true, true}, {false, false}};
  EXPECT_TRUE(host.game_clicks_enabled());
  for (const Step& step : steps) {
    host.set_game_clicks_enabled(step.enable);
    EXPECT_EQ(host.game_clicks_enabled(), step.enabled_after);
  }
}

// Drawing the scene into another context advances nothing.
TEST(SceneHostTest, SceneDrawnIntoAnotherContextStandsStill) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  SceneHost host(SceneHost::Services{&level.game, &level.sender, &images, "objects"});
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
