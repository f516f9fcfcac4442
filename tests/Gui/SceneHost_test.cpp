#include "Gui/SceneHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "Gui/TooltipRenderer.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"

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

// An object's request for a tooltip puts one on the list and hands the poster its close request.
TEST(SceneHostTest, ATooltipRequestAddsATooltipRenderer) {
  logic::test::LevelFixture level;
  lib::ImagesCache images;
  SceneHost host(SceneHost::Services{&level.game, &level.sender, &images, "objects"});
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

}  // namespace
}  // namespace varok::game::gui
