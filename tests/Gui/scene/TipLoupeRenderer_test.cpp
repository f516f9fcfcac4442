#include "Gui/scene/TipLoupeRenderer.h"

#include <gtest/gtest.h>

#include <utility>

#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/CursorManager.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/DataFolder.h"
#include "support/ScopedAnimationLoader.h"

namespace varok::game::gui {
namespace {

// A cursor host that only remembers whether the system cursor shows.
class CursorSpy : public CursorHost {
 public:
  int framework_cursor() const override { return 0; }
  void set_framework_cursor(int) override {}
  std::shared_ptr<Gleam::Image> image(const std::string&) override { return nullptr; }
  std::optional<math::Point2<int>> offset(const std::string&) override { return std::nullopt; }
  void show_system_cursor(bool show) override { shown = show; }
  bool cursor_pos_marked() const override { return false; }
  bool shown = true;
};

class TipLoupeTest : public test::SceneLevelTest {
 protected:
  TipLoupeTest() {
    skin.values["menu/game/tip/loupe/@increasing_fragment_size"] = "40;30";
    skin.values["menu/game/tip/tip_data_0/@type"] = "loupe";
    host.set_cursor_manager(&cursors);
    add_object_data("box", 0xffff0000u);
    box = place("box", 40, 40);
    frame(0.01f);
  }
  // The play field outlives the fixture's cursor manager.
  ~TipLoupeTest() override { host.set_cursor_manager(nullptr); }
  std::shared_ptr<TipLoupeRenderer> loupe() {
    for (const auto& r : host.scene().renderers()) {
      if (auto found = std::dynamic_pointer_cast<TipLoupeRenderer>(r)) return found;
    }
    return nullptr;
  }

  // The demo's loupe, from the repository's data folder.
  testing_support::ScopedAnimationLoader loader{+[](const std::string&, int) {
    return gleam::a3d::load_animation(testing_support::RepositoryData() + "/gui/game/tip/loupe/animation.a3d", 1);
  }};
  CursorSpy spy;
  CursorManager cursors{spy};
  std::shared_ptr<logic::MaterialObj> box;
};

// The glass holds the scene centred on the object; while the loupe plays no click reaches the
// level and the cursor is hidden; both come back when it ends.
TEST_F(TipLoupeTest, BlocksClicksAndCursorWhileItPlays) {
  host.renderer_of(*box)->give_tip();
  std::shared_ptr<TipLoupeRenderer> playing = loupe();
  ASSERT_TRUE(playing);
  ASSERT_TRUE(playing->glass_picture());
  const uint32_t* glass = playing->glass_picture()->GetBits();
  EXPECT_GE((glass[15 * 40 + 20] >> 16) & 0xffu, 0xf0u);  // the object's red middle
  EXPECT_EQ(glass[0] >> 24, 0u);                 // the empty scene beside it
  EXPECT_FALSE(host.game_clicks_enabled());
  EXPECT_FALSE(spy.shown);
  std::weak_ptr<TipLoupeRenderer> weak = playing;
  playing.reset();
  // The glass grows, holds and shrinks away within two seconds.
  int frames = 0;
  for (; frames < 2000 && !weak.expired(); ++frames) frame(0.01f);
  EXPECT_TRUE(weak.expired());
  EXPECT_NEAR(frames, 200, 3);
  EXPECT_TRUE(host.game_clicks_enabled());
  EXPECT_TRUE(spy.shown);
}

// Leaving the level while the loupe plays gives clicks and cursor back; a second blocker keeps
// clicks off until it goes too.
TEST_F(TipLoupeTest, LeavingTheLevelDuringTheLoupeGivesEverythingBack) {
  host.set_game_clicks_enabled(false);  // a ghost
  host.renderer_of(*box)->give_tip();
  ASSERT_TRUE(loupe());
  host.scene().clear();
  EXPECT_TRUE(spy.shown);
  EXPECT_FALSE(host.game_clicks_enabled());
  host.set_game_clicks_enabled(true);
  EXPECT_TRUE(host.game_clicks_enabled());
}

// Two loupes at once each show their own object in their glass: the glass is a texture of the
// loupe's animation, so each loupe plays an animation of its own.
TEST_F(TipLoupeTest, TwoLoupesEachShowTheirOwnObject) {
  add_object_data("ball", 0xff0000ffu);
  auto ball = place("ball", 120, 120);
  frame(0.01f);
  host.renderer_of(*box)->give_tip();
  std::shared_ptr<TipLoupeRenderer> first = loupe();
  ASSERT_TRUE(first);
  host.renderer_of(*ball)->give_tip();
  std::shared_ptr<TipLoupeRenderer> second;
  for (const auto& r : host.scene().renderers()) {
    auto found = std::dynamic_pointer_cast<TipLoupeRenderer>(r);
    if (found && found != first) second = found;
  }
  ASSERT_TRUE(second);
  for (const auto& [loupe, colour] : {std::pair{first, 0xffff0000u}, std::pair{second, 0xff0000ffu}}) {
    ASSERT_TRUE(loupe->glass_picture());
    const uint32_t middle = loupe->glass_picture()->GetBits()[15 * 40 + 20];
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(static_cast<int>((middle >> shift) & 0xffu), static_cast<int>((colour >> shift) & 0xffu), 2);
    int glasses = 0;
    for (const gleam::a3d::Object& object : loupe->animation().animation()->objects()) {
      if (object.material.texture_name() != TipLoupeRenderer::texture_name) continue;
      EXPECT_EQ(object.material.texture(), loupe->glass_picture());
      ++glasses;
    }
    EXPECT_GT(glasses, 0);
  }
}

// A loupe for a renderer that is gone reports, changes nothing and finishes at once.
TEST_F(TipLoupeTest, LoupeWithoutItsObjectChangesNothing) {
  logic::test::LogCapture log;
  TipLoupeRenderer orphan(&host, std::weak_ptr<ObjRenderer>());
  EXPECT_TRUE(orphan.is_finished());
  EXPECT_TRUE(log.has("!m_obj_renderer.expired()"));
  EXPECT_TRUE(host.game_clicks_enabled());
  EXPECT_TRUE(spy.shown);
}

}  // namespace
}  // namespace varok::game::gui
