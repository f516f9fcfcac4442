#include "logic/Game.h"

#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "LogCapture.h"

namespace varok::game::logic::test {
namespace {

// The play screen's picture size and anchor for a presentation; a level without the callback
// reports and answers the default ones.
TEST(GameTest, ImageParamsComeFromTheHost) {
  LevelFixture fixture;
  Game& game = fixture.game;
  {
    LogCapture log;
    EXPECT_EQ(game.image_params(StrDup("vase")), (ObjDrawingImageParams{{128, 128}, {0.5f, 0.5f}}));
    EXPECT_TRUE(log.has("EXPECT: m_image_params_func"));
  }
  const ObjDrawingImageParams quad{{40, 30}, {0.25f, 1}};
  StrDup asked;
  int recreated = 0;
  game.host().image_params = [&](StrDup presentation) {
    asked = presentation;
    return quad;
  };
  game.host().recreate_renderers = [&] { ++recreated; };
  EXPECT_EQ(game.image_params(StrDup("vase")), quad);
  EXPECT_EQ(asked, StrDup("vase"));
  // Reset empties only the callbacks that reach the play field's object list and the bus.
  game.reset();
  EXPECT_FALSE(game.host().send);
  EXPECT_EQ(game.image_params(StrDup("lamp")), quad);
  ASSERT_TRUE(game.host().recreate_renderers);
  EXPECT_EQ(recreated, 0);
}

// The play field's horizontal scroll moves the planes, each by its share.
TEST(GameTest, TheCameraScrollsThePlanes) {
  LevelFixture fixture;
  Game& game = fixture.game;
  game.planes() = build_planes({{2048, 768}, {1536, 768}, {1024, 768}}, 1024, 768);
  game.set_camera_pos(100);
  EXPECT_EQ(game.planes()[0]->offset().x, -612);
  EXPECT_EQ(game.planes()[1]->offset().x, -306);
  EXPECT_EQ(game.planes()[2]->offset().x, 0);
  game.set_camera_pos(-1000);
  EXPECT_EQ(game.planes()[0]->offset().x, 0);
}

}  // namespace
}  // namespace varok::game::logic::test
