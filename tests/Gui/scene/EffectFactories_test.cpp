#include "Gui/scene/EffectFactories.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <utility>

#include "Gui/scene/ObjDisappearanceRenderers.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "Gui/scene/TextRenderer.h"
#include "logic/LogCapture.h"
#include "support/ScopedConfigValue.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

class EffectFactoriesTest : public test::SceneLevelTest {};

// A closed outline of a square of side n measures 4 (n - 1) - 1 (the step back to its start is
// not counted): stars about 5 px apart on 999 px (at most 200) and 1 px apart on 99 (at least
// 1 px apart); a contour shorter than the step gets one star, at its start.
TEST_F(EffectFactoriesTest, StarsAlongTheOutlineKeepTheirStep) {
  struct Case {
    int side;
    float interval;
    size_t stars;
    float second_distance;
  };
  const Case cases[] = {
      {251, 1.f, 200, 4.995f},
      {26, 1.f, 99, 1.f},
      {3, 10.f, 1, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    auto image = skin.add("square", c.side, c.side);
    const std::vector<OutlinePoint> points =
        sample_outline(*image, 0.f, lib::whole_image_area({c.side, c.side}), {100.f, 50.f}, c.interval, 200.f);
    ASSERT_EQ(points.size(), c.stars);
    EXPECT_FLOAT_EQ(points[0].distance, 0.f);
    EXPECT_GE(points[0].position.x, 100.f);
    EXPECT_GE(points[0].position.y, 50.f);
    if (c.stars > 1) EXPECT_NEAR(points[1].distance, c.second_distance, 1e-4f);
  }
  EXPECT_FLOAT_EQ(outline_step(1000.f, 1.f, 200.f), 5.f);
  EXPECT_FLOAT_EQ(outline_step(100.f, 1.f, 200.f), 1.f);
}

TEST_F(EffectFactoriesTest, CountsAndTexts) {
  EXPECT_EQ(inside_stars_count(0.01f, 100, 50), 50);
  EXPECT_EQ(inside_stars_count(0.f, 100, 50), 0);
  EXPECT_EQ(pop_up_score_text(25), u"+25!");
}

// A common skin whose colours are read from "path/@color" as "r; g; b".
class ColourSkin : public test::PictureSkin {
 public:
  Gleam::Color color(const std::string& path) override {
    int r = 0, g = 0, b = 0;
    const std::string text = string(path, "color", "0; 0; 0");
    std::sscanf(text.c_str(), "%d; %d; %d", &r, &g, &b);
    return Gleam::Color(r, g, b, 255);
  }
};

// The pop-up's font and colour come from the common skin, not the language skin's; a missing
// colour is reported. The text rises on the play field's scene.
TEST_F(EffectFactoriesTest, PopUpScoreTakesItsLooksFromTheCommonSkin) {
  ColourSkin common;
  testing_support::SpotTestFont common_font, language_font;
  common.fonts["pop_up_score"] = &common_font;
  skin.fonts["pop_up_score"] = &language_font;
  skin.fonts["FONT_TEXT"] = &language_font;
  skin.values["menu/game/text_colors/pop_up_score/@color"] = "1; 2; 3";
  gleam::set_common_skin_access(&common);
  {
    logic::test::LogCapture log;
    pop_up_score(host, 25, {60.f, 80.f});
    EXPECT_TRUE(log.has("common_skin().value_exist(\"menu/game/text_colors/pop_up_score\", \"color\")"));
  }
  host.scene().clear();
  common.values["menu/game/text_colors/pop_up_score/@color"] = "10; 200; 30";
  std::shared_ptr<TextRenderer> text = pop_up_score(host, 25, {60.f, 80.f});
  gleam::set_common_skin_access(&skin);
  ASSERT_TRUE(text);
  ASSERT_EQ(host.scene().renderers().size(), 1u);
  EXPECT_EQ(host.scene().renderers()[0], text);
  text->update(1.f);
  EXPECT_LT(text->position().y, 80.f);
  EXPECT_FLOAT_EQ(text->position().x, 60.f);
  {
    Gleam::Graphics g(&target);
    text->draw(g);
  }
  EXPECT_TRUE(language_font.drawn.empty());
  ASSERT_EQ(common_font.drawn.size(), 1u);
  EXPECT_EQ(common_font.drawn[0].text, u"+25!");
  const Gleam::Color colour = common_font.drawn[0].colour;
  EXPECT_EQ((std::array<int, 3>{colour.red, colour.green, colour.blue}), (std::array<int, 3>{10, 200, 30}));
}

// A scene host that is not the play field: it lends the fixture's play field everything but the
// head-up display's score, which the test places. The scene's effects need no more of their field.
class ScoreHost : public SceneHost {
 public:
  explicit ScoreHost(GameDesktop& field) : m_field(field) {}
  logic::Game& game() const override { return m_field.game(); }
  logic::GamePacketSender* game_packet_sender() const override { return m_field.game_packet_sender(); }
  lib::ImagesCache& resources() const override { return m_field.resources(); }
  const std::string& objects_images_folder() const override { return m_field.objects_images_folder(); }
  Lighting& lighting() override { return m_field.lighting(); }
  float current_time() const override { return m_field.current_time(); }
  bool is_named_level() const override { return m_field.is_named_level(); }
  void add_renderer(std::shared_ptr<BasicGameRenderer> renderer) override { m_field.add_renderer(std::move(renderer)); }
  std::shared_ptr<ObjRenderer> renderer_of(const logic::Obj& obj) const override { return m_field.renderer_of(obj); }
  void draw_scene_into(Gleam::Graphics& g, int mode = 0) override { m_field.draw_scene_into(g, mode); }
  math::Point2<int> cursor_pos() const override { return m_field.cursor_pos(); }
  logic::Vector2F cursor_pos_f() const override { return m_field.cursor_pos_f(); }
  bool game_input() const override { return m_field.game_input(); }
  void set_game_clicks_enabled(bool enabled) override { m_field.set_game_clicks_enabled(enabled); }
  CursorManager* cursor_manager() const override { return m_field.cursor_manager(); }
  void pause() override { m_field.pause(); }
  void resume() override { m_field.resume(); }
  gleam::Control& control() override { return m_field; }
  std::optional<math::Rect2<int>> hud_score_rect() const override { return score; }

  std::optional<math::Rect2<int>> score;

 private:
  GameDesktop& m_field;
};

// A pop-up whose rise would cross the score rises beside it: before it, or after it where the
// screen's left edge leaves no room; one clear of the score, or without a head-up display, rises
// where it was made. "+25!" is 40 px wide about the point and rises 46 px from its 12 px line.
TEST_F(EffectFactoriesTest, PopUpScoreRisesBesideItsHostsScore) {
  ColourSkin common;
  testing_support::SpotTestFont font;
  common.fonts["pop_up_score"] = &font;
  common.values["menu/game/text_colors/pop_up_score/@color"] = "10; 200; 30";
  gleam::set_common_skin_access(&common);
  const struct {
    const char* name;
    std::optional<math::Rect2<int>> score;
    float x;
  } cases[] = {
      {"no head-up display", std::nullopt, 60.f},
      {"score in the way", math::Rect2<int>{50, 40, 90, 60}, 24.f},
      {"score in the way at the left edge", math::Rect2<int>{0, 40, 90, 60}, 116.f},
      {"score beside the rise", math::Rect2<int>{150, 40, 190, 60}, 60.f},
      {"score above the rise", math::Rect2<int>{50, 0, 90, 20}, 60.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.scene().clear();
    ScoreHost scene_host(host);
    scene_host.score = c.score;
    std::shared_ptr<TextRenderer> text = pop_up_score(scene_host, 25, {60.f, 80.f});
    ASSERT_TRUE(text);
    ASSERT_EQ(host.scene().renderers().size(), 1u) << "the pop-up joins its host's scene";
    EXPECT_EQ(host.scene().renderers()[0], text);
    EXPECT_EQ(text->scene_host(), &scene_host);
    EXPECT_FLOAT_EQ(text->position().x, c.x);
    EXPECT_FLOAT_EQ(text->position().y, 80.f);
    // Over its whole life the text never covers the score.
    for (int step = 0; step < 30 && c.score; ++step) {
      EXPECT_FALSE((math::Rect2<int>::intersects(text->bounds(), *c.score))) << "step " << step;
      text->update(0.1f);
    }
  }
  gleam::set_common_skin_access(&skin);
}

// The take effect puts a star on every pixel step of the object's outline; a picture without
// visible pixels gives none and the effect still runs and ends.
TEST_F(EffectFactoriesTest, TakeEffectStarsFollowTheObjectsOutline) {
  add_object_data("box", 0xffff0000u);
  add_object_data("ghost", 0x10ffffffu);
  auto box = place("box", 40, 40);
  auto ghost = place("ghost", 100, 40);
  frame(0.01f);
  auto taken = effect_take_obj(host, *host.renderer_of(*box));
  EXPECT_EQ(stars_count(taken->stars()), 55u);  // 2 x 19 + 2 x 9 - 1
  EXPECT_EQ(taken->level(), effect_levels::take_obj);
  auto empty = effect_take_obj(host, *host.renderer_of(*ghost));
  EXPECT_TRUE(empty->stars().empty());
  for (int i = 0; i < 101; ++i) empty->update(0.01f);
  EXPECT_TRUE(empty->is_finished());
}

// 50 inside stars on a strip of 100 x 50 frames (its cell, not the whole strip) besides its
// outline's, inside the frame; the callback runs when they go.
TEST_F(EffectFactoriesTest, OpenEffectBurstsInsideAndAlongTheOutline) {
  auto image = skin.add("chest", 100, 200);
  image->rows = 4;
  int done = 0;
  {
    auto open = effect_open_obj(host, *image, {10.f, 10.f}, logic::Position{}, [&] { ++done; });
    for (const TimedSpotRenderers::Entry& star : open->spots()) {
      if (star.second->velocity() != math::Vector2<float>{}) continue;
      EXPECT_LE(star.second->position().y, 60.f) << "an inside star below the first frame";
    }
    // 595 px of outline at most 200 stars, and 50 inside.
    EXPECT_EQ(stars_count(open->spots()), 200u + 50u);
    EXPECT_EQ(open->level(), effect_levels::open_obj);
    for (int i = 0; i < 200 && !open->is_finished(); ++i) open->update(0.01f);
    EXPECT_TRUE(open->is_finished());
  }
  EXPECT_EQ(done, 1);
}

// The configuration's star counts keep to their ends: an outline's stars a hundredth of a pixel
// apart with four billion wanted, and a star on every pixel inside, give at most max_effect_stars
// of each kind (a configuration asking that once made millions, and a minute's frame).
TEST_F(EffectFactoriesTest, StarCountsKeepToTheirEndsWhateverTheConfigurationAsks) {
  using testing_support::ScopedConfigValue;
  logic::test::LogCapture log;
  ScopedConfigValue take_interval("effect_take_obj/@stars_interval", "0.01");
  ScopedConfigValue take_max("effect_take_obj/@stars_num_max", "4294967295");
  ScopedConfigValue open_interval("effect_open_obj/@stars_interval", "0.01");
  ScopedConfigValue open_max("effect_open_obj/@stars_num_max", "4294967295");
  ScopedConfigValue inside_rate("effect_open_obj/@stars_inside_rate", "1");
  auto image = skin.add("chest", 200, 200);
  auto open = effect_open_obj(host, *image, {10.f, 10.f}, logic::Position{}, [] {});
  size_t moving = 0, inside = 0;
  for (const TimedSpotRenderers::Entry& star : open->spots())
    ++(star.second->velocity() != math::Vector2<float>{} ? moving : inside);
  EXPECT_GT(moving, 500u);
  EXPECT_LE(moving, max_effect_stars);
  EXPECT_EQ(inside, max_effect_stars);
  EXPECT_TRUE(log.has("effect_open_obj/@stars_interval")) << log.text();
  add_object_data("box", 0xffff0000u);
  auto box = place("box", 40, 40);
  frame(0.01f);
  auto taken = effect_take_obj(host, *host.renderer_of(*box));
  EXPECT_EQ(stars_count(taken->stars()), 55u) << "a star a pixel apart, as the interval's low end asks";
}

TEST_F(EffectFactoriesTest, ContourStarsNeedTheirSkinValues) {
  auto image = skin.add("part", 10, 10);
  logic::test::LogCapture log;
  auto none = effect_contour_stars(host, *image, lib::whole_image_area({10, 10}), 0.f, {}, "menu/stars");
  EXPECT_TRUE(none->spots().empty());
  EXPECT_TRUE(log.has("!star_image_path.empty()"));
  skin.values["menu/stars/@star_image_path"] = "star";
  auto missing = effect_contour_stars(host, *image, lib::whole_image_area({10, 10}), 0.f, {}, "menu/stars");
  EXPECT_TRUE(missing->spots().empty());
  skin.add("star", 4, 4);
  auto stars = effect_contour_stars(host, *image, lib::whole_image_area({10, 10}), 0.f, {}, "menu/stars");
  EXPECT_EQ(stars_count(stars->spots()), 35u);
  EXPECT_EQ(stars->level(), effect_levels::contour_stars);
}

}  // namespace
}  // namespace varok::game::gui
