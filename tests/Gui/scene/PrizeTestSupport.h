/*
 * Runs coins and purses through a real GameDesktop and lets a test read what came of them. The
 * constructor fills the skin and replaces the coin arrival effects with recorders; the test adds
 * renderers, plays time with frames(), and then looks at score(), renderers_of(), pop_ups and
 * explosions. The recorders point into the fixture, so its destructor has to take them out again.
 */
#pragma once
// What the prize tests share: a scene host over a level made in code, whose current player is a
// real campaign progress, with the coin, spark and purse pictures and skin values of the tests and
// the pointer placed. It has no head-up display: coins laid by themselves fly to (0, 0).
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgress.h"
#include "Core/ImagesCache.h"
#include "Core/ObjsDataReader.h"
#include "Gui/play/CoinRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "platform/Random.h"

namespace varok::game::gui::test {

class PrizeTest : public PictureSkinTest {
 protected:
  // The members are already built when this body runs, the GameDesktop included, so these skin
  // values and pictures reach only what reads them afterwards.
  PrizeTest() {
    set_values();
    skin.add("data/gui/images/coin", 8, 8, 2, 0xffffd700u);
    skin.add("data/gui/images/purse", 16, 16, 4, 0xff8b4513u);
    skin.add("data/gui/images/spark", 4, 4, 1, 0xffffffffu);
    reader.set_objects_images_folder("objects");
    images.set_reader(&reader);
    progress->start_level(StrDup("garden"));
    host.set_cursor_pos({100, 400});
    target.CreateBlank(1024, 768);
    // Notes the value of an arrived coin and returns no text renderer, so no pop-up text comes
    // from here.
    set_coin_arrival_effects({[this](GameDesktop&, int32_t value, math::Point2<int>) -> std::shared_ptr<TextRenderer> {
                                pop_ups.push_back(value);
                                return nullptr;
                              },
                              [this](GameDesktop&, const std::string&, math::Vector2<float>) { ++explosions; }});
  }
  ~PrizeTest() override { set_coin_arrival_effects({}); }

  void set_values() {
    auto& v = skin.values;
    const std::string coin = "menu/game/CoinRenderer/@";
    v[coin + "speed"] = "100";
    v[coin + "acceleration"] = "0";
    v[coin + "coin_num_rows"] = "1";
    v[coin + "animation_time"] = "0.5";
    const std::string stars = "menu/game/CoinRenderer/stars/@";
    v[stars + "stars_per_sec"] = "10";
    v[stars + "speed_abs"] = "40";
    v[stars + "accel"] = "0";
    v[stars + "play_time"] = "100";
    v[stars + "fname"] = "data/gui/images/spark";
    v[stars + "num_rows"] = "1";
    const std::string purse = "menu/game/PurseRenderer/@";
    v[purse + "enable"] = "true";
    v[purse + "coins_all"] = "5";
    v[purse + "unfilling_speed"] = "0.5";
    v[purse + "image_from_cursor_shift"] = "10;-20";
    v[purse + "purse_num_rows"] = "1";
  }

  int32_t score() const { return progress->score(logic::location_game); }
  // Play time through the scene host, as the play field draws its frames.
  void frames(int count, float dt = 0.01f) {
    // The level's time advances first, then the scene steps, then it is drawn. At the default dt,
    // 100 frames play one second.
    for (int i = 0; i < count; ++i) {
      level.game.update(dt);
      host.step_scene();
      Gleam::Graphics g(&target);
      host.draw_scene(g);
    }
  }
  std::shared_ptr<CoinsDrawerRenderer> add_drawer() {
    auto drawer = make_coins_drawer(host);
    host.add_renderer(drawer);
    return drawer;
  }
  template <class T>
  std::vector<std::shared_ptr<T>> renderers_of() const {
    // A snapshot in scene order: the shared pointers keep the renderers alive even after the scene
    // drops them.
    std::vector<std::shared_ptr<T>> found;
    for (const auto& r : host.scene().renderers())
      if (auto t = std::dynamic_pointer_cast<T>(r)) found.push_back(t);
    return found;
  }

  logic::test::LevelFixture level;
  core::ObjsDataReader reader;
  lib::ImagesCache images;
  std::shared_ptr<core::CampaignGraphProgress> progress = std::make_shared<core::CampaignGraphProgress>();
  // Holds pointers to the level, images and progress declared above. Members are destroyed in
  // reverse order, so the host goes before what it points to; keep it below them.
  std::unique_ptr<GameDesktop> host_holder = std::make_unique<GameDesktop>(
      GameDesktop::Services{&level.game, &level.sender, &images, "objects", progress.get()});
  GameDesktop& host = *host_holder;
  Gleam::MemoryImage target;
  std::vector<int32_t> pop_ups;
  int explosions = 0;
};

}  // namespace varok::game::gui::test
