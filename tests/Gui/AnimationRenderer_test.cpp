#include "Gui/AnimationRenderer.h"

#include <gtest/gtest.h>

#include "Gui/SceneLevelFixture.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/ObjKinds.h"

namespace varok::game::gui {
namespace {

class AnimationRendererTest : public test::SceneLevelTest {
 protected:
  // A strip of four frames over 0.4 s that loops.
  void add_strip(const std::string& name) {
    skin.add("objects/" + name, 20, 10, 4, 0xff00ff00u);
    level.add_static_data(name);
    auto& presentation = level.data->presentations[StrDup(name)];
    presentation->file_name = name;
    presentation->play_time = 0.4f;
    presentation->animation_looped = true;
  }
  void post_animation(const std::string& name, float time) {
    auto data = std::make_shared<logic::GameActionAnimation>();
    data->animation_file = name;
    data->drawing_params = logic::Position(0, 0, {30.f, 30.f}, 5, true);
    data->animation_time = time;
    logic::GameAction action(logic::game_action_animation, data);
    level.sender.send(action);
  }
};

// The host plays the action's presentation once, at the asked speed, and the level's own
// presentation keeps its play time; a presentation the level lacks is reported and its renderer
// goes in the first frame.
TEST_F(AnimationRendererTest, PlaysOnceAtTheAskedSpeed) {
  add_strip("clock");
  post_animation("clock", 0.2f);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  std::weak_ptr<BasicGameRenderer> played = host.scene().renderers()[0];
  int frames = 0;
  while (!played.expired() && frames < 100) {
    frame(0.01f);
    ++frames;
  }
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 23);
  EXPECT_FLOAT_EQ(level.data->presentations[StrDup("clock")]->play_time, 0.4f);

  logic::test::LogCapture log;
  post_animation("missing", 0.2f);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  EXPECT_TRUE(host.scene().renderers()[0]->is_finished());
  EXPECT_TRUE(log.has("m_presentation_data"));
  frame(0.01f);
  EXPECT_TRUE(host.scene().renderers().empty());
}

}  // namespace
}  // namespace varok::game::gui
