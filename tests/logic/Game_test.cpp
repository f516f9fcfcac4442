#include "logic/Game.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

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
  game.host().recreate_renderers = [&](Obj&) { ++recreated; };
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

// A level in progress is played, not edited: one saved in the editor's mode does not read back,
// since the level would come back without its editor, its clicks reaching nothing.
TEST(GameTest, ALevelSavedInTheEditorsModeIsRefused) {
  for (const int edit_mode : {0, 1}) {
    LevelFixture fixture;
    fixture.game.set_edit_mode(edit_mode);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      fixture.game.save(out);
    }
    buffer.pubseekpos(0, std::ios_base::in);
    Game restored;
    io::IStream in(&buffer);
    std::string failure;
    try {
      restored.load(in, false);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure.find("level in progress: saved in the editor's mode") != std::string::npos, edit_mode != 0)
        << edit_mode << ": " << failure;
    EXPECT_EQ(restored.edit_mode(), 0);
  }
}

}  // namespace
}  // namespace varok::game::logic::test
