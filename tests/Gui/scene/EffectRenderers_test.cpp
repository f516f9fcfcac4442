/*
 * Runs the scene's star effects and the trophy appearance step by step, without a window, and
 * checks how they move, when they end and what they leave behind. Each effect is built on a play
 * field or a packet sender from the fixture, takes its looks from a skin table filled beforehand,
 * and is then driven by update calls of fixed length. Several effects do their last work on
 * destruction, so those tests put the effect in an inner block and look at the result after it.
 */
#include "Gui/scene/EffectRenderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/Plane.h"
#include "platform/Random.h"
#include "Gui/scene/SceneTestSupport.h"
#include "Gui/scene/DemoSkinValues.h"
#include "support/DataFolder.h"
#include "support/PngFile.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// The skin has to be filled before an explosion is built, since its picture, row count and stars
// are settled by then.
class EffectRenderersTest : public test::PictureSkinTest {
 protected:
  EffectRenderersTest() { star = skin.add("stars/spark.png", 8, 8, 2); }

  // The skin of an explosion of four stars of 0.5 s.
  void explosion_skin(const std::string& path, const std::string& rows, const std::string& speed,
                      const std::string& accel) {
    // The name goes without its extension: the picture itself is registered as stars/spark.png.
    skin.values[path + "/@star_fname"] = "stars/spark";
    skin.values[path + "/@num_rows"] = rows;
    skin.values[path + "/@play_time"] = "0.5";
    skin.values[path + "/@stars_num"] = "4";
    skin.values[path + "/@star_speed_interval"] = "10;20";
    // A single number stands for both ends of the interval, so here every star slows by 5 px/s
    // each second.
    skin.values[path + "/@star_accel_interval"] = "-5";
    skin.values[path + "/@scaling_speed"] = speed;
    skin.values[path + "/@scaling_accel"] = accel;
  }
  bool level_may_end() { return test::level_may_end(level.sender); }

  logic::test::LevelFixture level;
  lib::ImagesCache images;
  // Declared after the level and the images because it keeps pointers to them; members are
  // destroyed in reverse order, so the play field goes first.
  GameDesktop host{GameDesktop::Services{&level.game, &level.sender, &images, "objects"}};
  std::shared_ptr<Gleam::MemoryImage> star;
};

// The stars grow by the scale speed, which grows by the scale acceleration; a scale below 1 is
// held at 1.
TEST_F(EffectRenderersTest, ExplosionScale) {
  struct Case {
    const char* name;
    const char* speed;
    const char* accel;
    float scale_after;  // four steps of 0.1 s
  };
  // The scale speed is raised before the scale in each step. With an acceleration of 10 the speeds
  // are 1, 2, 3 and 4, so four steps of 0.1 s add 0.1 + 0.2 + 0.3 + 0.4 and the scale ends at 2;
  // the other order would give 1.6.
  const Case cases[] = {
      {"still", "0", "0", 1.0f},
      {"shrinking is held at 1", "0", "-3", 1.0f},
      {"growing", "1", "0", 1.4f},
      {"speeding up", "0", "10", 1.0f + 0.1f * (0.1f + 0.2f + 0.3f + 0.4f) * 10.0f / 1.0f},
  };
  for (const Case& c : cases) {
    explosion_skin("menu/game/explosion", "1", c.speed, c.accel);
    // A fixed seed makes the random directions and speeds the same on each run.
    platform::srand(3);
    ExplosionRenderer explosion(&host, {50, 60}, "menu/game/explosion", levels_drawing::effects, nullptr);
    for (int i = 0; i < 4; ++i) explosion.update(0.1f);
    EXPECT_NEAR(explosion.star_scale(), c.scale_after, 1e-4) << c.name;
    int stars = 0;
    for (const auto& entry : explosion.spots()) {
      EXPECT_NEAR(entry.second->spot().scale(), c.scale_after, 1e-4) << c.name;
      const float speed = std::hypot(entry.second->velocity().x, entry.second->velocity().y);
      // The slowest start of 10 loses 5 x 0.4 = 2 in the four steps, so no star may be slower than
      // 8.
      EXPECT_GE(speed, 10.0f - 5.0f * 0.4f - 1e-3f) << c.name;
      EXPECT_LE(speed, 20.0f) << c.name;
      ++stars;
    }
    EXPECT_EQ(stars, 4) << c.name;
    // Brings the age from 0.4 s to 0.6 s, past the stars' 0.5 s.
    explosion.update(0.2f);
    EXPECT_TRUE(explosion.is_finished()) << "the stars live 0.5 s";
  }
}

// While an explosion lives the level may not end; its callback runs once as it goes.
TEST_F(EffectRenderersTest, AnExplosionHoldsTheLevelAndCallsBackAtItsEnd) {
  explosion_skin("boom", "1", "0", "0");
  int done = 0;
  {
    ExplosionRenderer explosion(&host, {0, 0}, "boom", levels_drawing::effects, [&done] { ++done; });
    EXPECT_FALSE(level_may_end());
    EXPECT_EQ(done, 0);
  }
  // No update was made, so it is the destructor that ran the callback and released the level.
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(level_may_end());
}

// A star strip of no rows is reported and then counts as one row, so its cell height is whole.
TEST_F(EffectRenderersTest, NoRowsCountAsOneAfterTheReport) {
  explosion_skin("boom", "0", "0", "0");
  LogCapture log;
  ExplosionRenderer explosion(&host, {0, 0}, "boom", levels_drawing::effects, nullptr);
  EXPECT_TRUE(log.has("EXPECT: num_rows > 0"));
  // The explosion writes its row count into the skin's shared picture, which is why the change
  // shows through the fixture's pointer.
  EXPECT_EQ(star->rows, 1);
  EXPECT_EQ(star->CellHeight(), 8);
  EXPECT_FALSE(explosion.is_finished());
}

// The demo star is a strip of square frames, one per row: the explosion's row count makes its cells.
TEST_F(EffectRenderersTest, TheDemoStarIsAStripOfEightRows) {
  const testing_support::PngPicture png = testing_support::ReadPng(testing_support::RepositoryData() + "/gui/effects/stars/star.png");
  ASSERT_EQ(png.width, 24);
  auto demo = std::make_shared<Gleam::MemoryImage>();
  demo->CreateBlank(png.width, png.height);
  std::copy(png.pixels.begin(), png.pixels.end(), demo->GetBits());
  skin.pictures["stars/demo.png"] = demo;
  explosion_skin("boom", "8", "0", "0");
  // Has to follow explosion_skin, which sets the name to the small test star.
  skin.values["boom/@star_fname"] = "stars/demo";
  ExplosionRenderer explosion(&host, {0, 0}, "boom", levels_drawing::effects, nullptr);
  EXPECT_EQ(demo->CellWidth(), 24);
  EXPECT_EQ(demo->CellHeight(), 24);
  EXPECT_FALSE(explosion.is_finished());
}

// The demo's coin burst with its numbers changed as a damaged skin would have them: the burst
// ends within the minute, its stars are counted in hundreds at most, and their speeds are numbers.
TEST_F(EffectRenderersTest, TheDemoBurstIsBoundedWhateverItsSkinSays) {
  // The demo skin supplies values and leaves pictures to the test's skin, so the star must be
  // there under the path the demo names.
  skin.add("data/gui/effects/stars/star.png", 24, 192);
  struct Case {
    const char* attribute;
    const char* value;
    size_t stars;        // at most
    float lasts;         // seconds at most
  };
  // The numbers are upper bounds: a burst asked to last 1e30 s is cut to a minute, and 300000
  // stars to 256. A play time that is not a number still makes stars, but they are gone after the
  // first step.
  const Case cases[] = {
      {"play_time", "0.6", 12, 0.6f},      {"play_time", "1e30", 12, 60.0f}, {"play_time", "nan", 12, 0.0f},
      {"stars_num", "300000", 256, 0.6f},  {"stars_num", "-5", 0, 0.0f},
      {"star_speed_interval", "nan;1e30", 12, 0.6f},
  };
  const std::string path = "menu/game/CoinRenderer/explosion";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " = " + c.value);
    // The edit's path starts below the root element, while the renderer's path includes "menu".
    test::DemoSkinValues demo(skin, {{std::string("game/CoinRenderer/explosion/@") + c.attribute, c.value}});
    // Built after the demo skin and before the explosion: the explosion then reads the changed
    // values, and the former skin is back before the demo is destroyed.
    test::ScopedCommonSkin installed(demo);
    ExplosionRenderer explosion(&host, {500, 300}, path, levels_drawing::effects, nullptr);
    size_t stars = 0;
    for (const auto& entry : explosion.spots()) {
      const float speed = std::hypot(entry.second->velocity().x, entry.second->velocity().y);
      EXPECT_TRUE(std::isfinite(speed));
      EXPECT_LE(speed, 4096.0f * 1.001f);
      ++stars;
    }
    EXPECT_LE(stars, c.stars);
    if (c.stars == 0) EXPECT_EQ(stars, 0u);
    else EXPECT_GT(stars, 0u);
    float lived = 0;
    // The limit lies just above the one minute allowed, so an endless burst fails the test without
    // hanging it.
    while (!explosion.is_finished() && lived < 61.0f) {
      explosion.update(0.1f);
      lived += 0.1f;
    }
    EXPECT_TRUE(explosion.is_finished());
    // The slack covers one step of 0.1 s begun just before the end, plus rounding in the sum.
    EXPECT_LE(lived, c.lasts + 0.15f);
  }
}

// A missing picture is reported, and with no stars to wait for the explosion is finished from the
// start.
TEST_F(EffectRenderersTest, AnExplosionWithoutItsPictureMakesNoStars) {
  explosion_skin("boom", "1", "0", "0");
  skin.values["boom/@star_fname"] = "stars/none";
  LogCapture log;
  ExplosionRenderer explosion(&host, {0, 0}, "boom", levels_drawing::effects, nullptr);
  EXPECT_TRUE(log.has("EXPECT: star_image"));
  EXPECT_TRUE(explosion.is_finished());
}

// The software path draws no star, yet the effect ends after its longest star.
TEST_F(EffectRenderersTest, ASimpleEffectEndsAfterItsLongestStar) {
  // An entry is a delay in seconds and its star. The first lives from 0 to 0.5 s; the second
  // starts in the frame that reaches 0.5 s, already ages 0.25 s in it and dies in the third.
  TimedSpotRenderers::Entries entries;
  entries.emplace_back(0.0f, make_star(star.get(), {5, 5}, 0, {}, {}, 0.5f));
  entries.emplace_back(0.5f, make_star(star.get(), {5, 5}, 0, {}, {}, 0.5f));
  EffectRendererSimple effect(&host, entries, levels_drawing::effects);
  EXPECT_EQ(effect.plane_index(), -1);
  EXPECT_FALSE(effect.draw_when_paused());
  Gleam::MemoryImage target;
  target.CreateBlank(16, 16);
  Gleam::Graphics g(&target);
  int frames = 0;
  while (!effect.is_finished() && frames < 100) {
    effect.update(0.25f);
    effect.draw(g);
    ++frames;
  }
  EXPECT_EQ(frames, 3) << "the second star starts as the first dies and gets that frame's step";
  for (int i = 0; i < 16 * 16; ++i) ASSERT_EQ(target.GetBits()[i], 0u);
}

// The opening object's stars move exactly as far as its drawing position between two frames.
TEST_F(EffectRenderersTest, OpenObjStarsFollowTheirPlane) {
  logic::Position params(0, 1, {300, 200}, 10, true);
  auto spark = make_star(star.get(), {310, 190}, 0, {}, {}, 5.0f);
  int done = 0;
  {
    OpenObjRenderer effect(&host, {{0.0f, spark}}, {310, 190}, params, [&done] { ++done; }, 530'000'000);
    effect.update(0.1f);
    EXPECT_FLOAT_EQ(spark->position().x, 310.0f);
    // The star moves by the change in offset: 310 - 25 = 285 and 190 + 7 = 197. The update after
    // it, with the offset unchanged, must leave the star there, which fails if the whole offset is
    // added again each frame.
    level.game.planes()[1]->set_offset({-25, 7});
    effect.update(0.1f);
    EXPECT_FLOAT_EQ(spark->position().x, 285.0f);
    EXPECT_FLOAT_EQ(spark->position().y, 197.0f);
    effect.update(0.1f);
    EXPECT_FLOAT_EQ(spark->position().x, 285.0f);
  }
  EXPECT_EQ(done, 1);
}

// A tip's stars follow their object's drawing position and end with its renderer.
TEST_F(EffectRenderersTest, TipStarsFollowTheirObjectRenderer) {
  level.game.host().obj_shape = [this](logic::MaterialObj& obj) { return host.obj_shape(obj); };
  level.add_static_data("cup");
  auto cup = level.place("cup", "cup", {100, 100, 120, 110}, 1, 0);
  // The cup has to be placed first, as renderer_of finds a renderer only once this call has made
  // it.
  host.create_obj_renderers();
  std::shared_ptr<ObjRenderer> renderer = host.renderer_of(*cup);
  ASSERT_TRUE(renderer);
  auto spark = make_star(star.get(), {105, 95}, 0, {}, {}, 5.0f);
  TipStarsByContourRenderer tip(&host, {{0.0f, spark}}, renderer, 510'000'000);
  // Nothing has moved yet, so the first update must leave the star where it was made.
  tip.update(0.1f);
  EXPECT_FLOAT_EQ(spark->position().x, 105.0f);
  level.game.planes()[0]->set_offset({12, -4});
  tip.update(0.1f);
  EXPECT_FLOAT_EQ(spark->position().x, 117.0f);
  EXPECT_FLOAT_EQ(spark->position().y, 91.0f);
  EXPECT_FALSE(tip.is_finished());
  // The object's renderer is shared by the scene, the loading list and the local pointer. It goes
  // when all three let go, which also shows that the tip does not keep it alive; the star itself
  // still has most of its 5 s left.
  host.scene().clear();
  host.clear_loading_list();
  renderer.reset();
  EXPECT_TRUE(tip.is_finished()) << "its object renderer is gone";
}

// A newer step of the same trophy ends the older appearance; another trophy or the same step
// does not, and a shown trophy skips its picture for one frame.
TEST_F(EffectRenderersTest, ANewerTrophyEndsTheOlder) {
  auto picture = std::make_shared<Gleam::MemoryImage>();
  picture->CreateBlank(4, 4);
  TrophyActionParams first;
  first.chapter = 1;
  first.group = "collector";
  // Building an appearance posts its trophy through the sender, and that post is what the ones
  // already living react to.
  TrophyAppearRenderer older(&level.sender, first, {}, picture, {2, 2}, 5, 0);
  EXPECT_FALSE(older.is_finished()) << "its own post does not end it";
  TrophyActionParams other = first;
  other.group = "explorer";
  TrophyAppearRenderer unrelated(&level.sender, other, {}, picture, {2, 2}, 5, 0);
  TrophyAppearRenderer same(&level.sender, first, {}, picture, {2, 2}, 5, 0);
  EXPECT_FALSE(older.is_finished());
  TrophyActionParams second = first;
  second.chapter = 2;
  // Same group but another chapter, so this post ends both the first appearance and its duplicate.
  TrophyAppearRenderer newer(&level.sender, second, {}, picture, {2, 2}, 5, 0);
  EXPECT_TRUE(older.is_finished());
  EXPECT_TRUE(same.is_finished());
  EXPECT_FALSE(unrelated.is_finished());
  EXPECT_FALSE(newer.is_finished());

  TrophyActionParams loose;
  TrophyAppearRenderer lone(&level.sender, loose, {}, picture, {2, 2}, 5, 0);
  // The two differ in slot but have an empty group, and that alone must not make them steps of one
  // trophy.
  loose.slot = 3;
  TrophyAppearRenderer beside(&level.sender, loose, {}, picture, {2, 2}, 5, 0);
  EXPECT_FALSE(lone.is_finished()) << "trophies without a group never replace each other";

  newer.update(0.5f);
  EXPECT_FLOAT_EQ(newer.alpha(), 127.5f);
  // The time now stands at 1.25 s, past the fade, so the alpha must be held at 255.
  newer.update(0.75f);
  EXPECT_FLOAT_EQ(newer.alpha(), 255.0f) << "a fade-in of one second";
  // The renderers share this picture, so filling it after they were built still shows in their
  // drawing.
  for (int i = 0; i < 16; ++i) picture->GetBits()[i] = 0xFF00FF00u;
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  // The 4 x 4 picture centred or placed at {2, 2} must cover pixel 2;2 and leave 6;6 empty; had
  // this shift applied, it would be the other way round.
  g.Translate(3, 3);
  auto shown = std::make_shared<GameActionData_Trophy>();
  shown->params = second;
  logic::GameAction show(logic::game_action_show_trophy, shown);
  // Carries the same trophy as the newer appearance, which makes its next draw leave the picture
  // out; the draw after that shows it again.
  level.sender.send(show);
  newer.draw(g);
  EXPECT_EQ(target.GetBits()[2 * 8 + 2], 0u) << "skipped once";
  newer.draw(g);
  EXPECT_GT((target.GetBits()[2 * 8 + 2] >> 8) & 0xFF, 250u) << "the context's translation does not apply";
  EXPECT_EQ(target.GetBits()[6 * 8 + 6], 0u);
}

}  // namespace
}  // namespace varok::game::gui
