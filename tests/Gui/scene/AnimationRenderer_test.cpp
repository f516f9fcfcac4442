#include "Gui/scene/AnimationRenderer.h"

#include <gtest/gtest.h>

#include "Gui/scene/SceneLevelFixture.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/ObjKinds.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {
namespace {

class AnimationRendererTest : public test::SceneLevelTest {
 protected:
  // A strip of four frames over 0.4 s.
  void add_strip(const std::string& name, bool looped) {
    skin.add("objects/" + name, 20, 10, 4, 0xff00ff00u);
    level.add_static_data(name);
    auto& presentation = level.data->presentations[StrDup(name)];
    presentation->file_name = name;
    presentation->play_time = 0.4f;
    presentation->animation_looped = looped;
  }
  void post_animation(const std::string& name, float time) {
    auto data = std::make_shared<logic::GameActionAnimation>();
    data->animation_file = name;
    data->drawing_params = logic::Position(0, 0, {30.f, 30.f}, 5, true);
    data->animation_time = time;
    logic::GameAction action(logic::game_action_animation, data);
    level.sender.send(action);
  }
  // Frames of 10 ms until the renderer goes, at most `limit`.
  int frames_until_gone(const std::weak_ptr<BasicGameRenderer>& played, int limit) {
    int frames = 0;
    while (!played.expired() && frames < limit) {
      frame(0.01f);
      ++frames;
    }
    return frames;
  }
};

// The host plays the action's presentation at the asked speed: once when it does not loop, on and
// on when it loops without pause; the level's own presentation keeps its play time.
TEST_F(AnimationRendererTest, PlaysAtTheAskedSpeedOnceOrOnAndOn) {
  add_strip("clock", false);
  add_strip("wheel", true);
  post_animation("clock", 0.2f);
  post_animation("wheel", 0.2f);
  ASSERT_EQ(host.scene().renderers().size(), 2u);
  std::weak_ptr<BasicGameRenderer> clock = host.scene().renderers()[0];
  std::weak_ptr<BasicGameRenderer> wheel = host.scene().renderers()[1];
  const int frames = frames_until_gone(clock, 100);
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 23);
  EXPECT_FLOAT_EQ(level.data->presentations[StrDup("clock")]->play_time, 0.4f);
  frames_until_gone(wheel, 300);
  ASSERT_FALSE(wheel.expired()) << "a strip that loops without pause ended";
  EXPECT_FALSE(wheel.lock()->is_finished());
}

TEST_F(AnimationRendererTest, AMissingPresentationIsReportedAndGoesInTheFirstFrame) {
  logic::test::LogCapture log;
  post_animation("missing", 0.2f);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  EXPECT_TRUE(host.scene().renderers()[0]->is_finished());
  EXPECT_TRUE(log.has("m_presentation_data"));
  frame(0.01f);
  EXPECT_TRUE(host.scene().renderers().empty());
}

// A compound played by the action starts with none of its parts shown: its base alone is drawn.
TEST_F(AnimationRendererTest, ACompoundShowsNoneOfItsParts) {
  gleam::app_config().set<std::string>("data/@objects_images_folder", "objects");
  skin.add("objects/chest", 20, 10, 1, 0xff0000ffu);
  skin.add("objects/lid", 8, 8, 1, 0xffff0000u);
  level.add_static_data("chest");
  auto& data = *level.data->presentations[StrDup("chest")];
  data.file_name = "chest";
  data.out_type = logic::presentation_data::out_compound;
  data.compound_out_data.parts = {{"lid", {0.f, 0.f}}};
  AnimationRenderer renderer(&host, "chest", logic::Position(0, 0, {30.f, 30.f}, 5, true), 0.2f);
  renderer.update(0.01f);
  {
    Gleam::Graphics g(&target);
    renderer.draw(g);
  }
  // The base's blue, not the part's red.
  EXPECT_LE((pixel(33, 33) >> 16) & 0xffu, 2u) << std::hex << pixel(33, 33);
  EXPECT_GE(pixel(33, 33) & 0xffu, 0xfdu) << std::hex << pixel(33, 33);
  gleam::app_config().set<std::string>("data/@objects_images_folder", "data\\Gui\\Objects");
}

}  // namespace
}  // namespace varok::game::gui
