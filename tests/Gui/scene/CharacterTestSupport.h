#pragma once
// What the tests of the scene's characters share: a play field over a level made in code whose
// current player is a real campaign progress, the fairy's and the big ghost's pictures and skin
// values, and every sound the play field plays kept in order.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgress.h"
#include "Core/ImagesCache.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/SceneTestSupport.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelFixture.h"
#include "platform/Random.h"

namespace varok::game::gui::test {

// The same colour within blending's rounding.
inline bool near_colour(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((pixel >> shift) & 0xff) - static_cast<int>((rgb >> shift) & 0xff)) > 2) return false;
  return true;
}

class CharacterTest : public PictureSkinTest {
 protected:
  CharacterTest() {
    auto& v = skin.values;
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"speed_average", "200"}, {"num_points", "4"},
                                      {"speed_after_click", "400"}, {"animation_num_rows", "2"},
                                      {"animation_time", "0.5"}})
      v[std::string("menu/game/fairy/@") + name] = value;
    v["menu/game/interface/fouls/ghost_big/@speed_average"] = "100";
    v["menu/game/interface/fouls/ghost_big/@num_points"] = "4";
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"segment_height", "4"}, {"wave_speed", "1"},
                                      {"wave_amplitude_max", "3"}, {"wave_stretching", "0.1"}})
      v[std::string("menu/game/interface/fouls/ghost_big/wave/@") + name] = value;
    skin.add("data/gui/images/fairy_hint", 30, 60, 1, 0xffffe0a0u);
    skin.add("data/gui/images/fairy_hint_light", 80, 80, 1, 0x80404020u);
    skin.add("data/gui/images/ghost_big", 100, 100, 1, 0xffe0e0ffu);
    skin.add("data/gui/images/ghost_life", 200, 10, 1, 0xffff2020u);
    skin.add("data/gui/images/ghost_life_background", 200, 10, 1, 0xff202020u);
    progress->start_level(StrDup("garden"));
    host.set_sound_player([this](const std::string& path) { sounds.push_back(path); });
    target.CreateBlank(1024, 768);
  }

  // Play time through the play field's frames, as the program draws them.
  void frames(int count, float dt = 0.01f) {
    for (int i = 0; i < count; ++i) {
      level.game.update(dt);
      host.step_scene();
      Gleam::Graphics g(&target);
      host.draw_scene(g);
    }
  }
  // A primary click on the play field at the point.
  void click(math::Point2<int> at) {
    host.set_cursor_pos(at);
    host.on_select_press();
  }
  size_t count(const std::string& sound) const {
    size_t n = 0;
    for (const std::string& s : sounds) n += s == sound;
    return n;
  }

  logic::test::LevelFixture level;
  lib::ImagesCache images;
  std::shared_ptr<core::CampaignGraphProgress> progress = std::make_shared<core::CampaignGraphProgress>();
  std::unique_ptr<GameDesktop> host_holder = std::make_unique<GameDesktop>(
      GameDesktop::Services{&level.game, &level.sender, &images, "objects", progress.get()});
  GameDesktop& host = *host_holder;
  Gleam::MemoryImage target;
  std::vector<std::string> sounds;
};

}  // namespace varok::game::gui::test
