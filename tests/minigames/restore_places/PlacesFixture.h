#pragma once
// A restore-places game of the test's own: the mini-games document written from a text, a skin
// that serves a places mask and a font and the tries text, and a3d animations made from short
// descriptions (half a second each unless a test replaces one) in place of files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/restore_places/RestorePlaces.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/a3d/A3dDescription.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::restore_places::test {

// A quad whose alpha runs over half a second, then holds.
inline constexpr const char* kHalfSecond =
    "object\nvertex -4 4 0 0 0 ffffffff\nvertex 4 4 0 1 0 ffffffff\nvertex 4 -4 0 1 1 ffffffff\n"
    "triangle 0 1 2\nalpha_key 0 0\nalpha_key 0.5 1\nloop clamp\n";

// Descriptions by path; a path without one loads nothing.
inline std::map<std::string, std::string>& descriptions() {
  static std::map<std::string, std::string> texts;
  return texts;
}

inline std::shared_ptr<gleam::a3d::Animation> described_animation(const std::string& path, int /*flags*/) {
  auto it = descriptions().find(path);
  if (it == descriptions().end()) return {};
  std::string error;
  std::shared_ptr<gleam::a3d::Animation> made = gleam::a3d::parse_description(it->second, error);
  EXPECT_TRUE(made) << error;
  return made;
}

// The four animations of folder "g" as half-second quads while it lives.
class DescribedAnimations {
 public:
  DescribedAnimations() {
    descriptions() = {{"g/item.a3d", kHalfSecond},
                      {"g/user_mark.a3d", kHalfSecond},
                      {"g/user_mark_success.a3d", kHalfSecond},
                      {"g/user_mark_fail.a3d", kHalfSecond}};
    game::lib::ImagesCache::set_animation_loader(&described_animation);
  }
  ~DescribedAnimations() {
    descriptions().clear();
    game::lib::ImagesCache::set_animation_loader(&gleam::a3d::load_animation);
  }
  DescribedAnimations(const DescribedAnimations&) = delete;
  DescribedAnimations& operator=(const DescribedAnimations&) = delete;
};

// Pictures by file name, the font "f" and the tries text of "p/tries". Read-only once filled, so
// loads on other threads may ask it.
class PlacesSkin : public gleam::SkinAccess {
 public:
  PlacesSkin() { gleam::set_skin_access(this); }
  ~PlacesSkin() override { gleam::set_skin_access(nullptr); }
  PlacesSkin(const PlacesSkin&) = delete;
  PlacesSkin& operator=(const PlacesSkin&) = delete;
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  Gleam::Font* find_font(const std::string& id) override { return id == "f" ? &font : nullptr; }
  std::u16string text(const std::string& key) const override {
    return key == "p/tries" ? u"%success% of %success_need% (%total%)" : std::u16string(key.begin(), key.end());
  }

  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
  testing_support::SpotTestFont font{10};
};

// A picture of the size whose pixels are white where `bright` says so, black elsewhere.
template <typename Bright>
std::shared_ptr<Gleam::MemoryImage> mask_picture(int width, int height, Bright bright) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->GetBits()[y * width + x] = bright(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
  image->MarkBitsChanged();
  return image;
}

// The key "p": three items in the box (100, 50) to (400, 250), a reach of 20, two good rounds.
// Each attribute given replaces the one of its name (an empty value leaves it out).
inline std::string places_element(const std::map<std::string, std::string>& changed = {}) {
  std::map<std::string, std::string> attributes = {
      {"graphics_dir", "g"},   {"background_file_path", "g/background"}, {"lang_xml_path", "p"},
      {"items_num", "3"},      {"iterations_success_need", "2"},         {"permissible_error", "20"},
      {"items_dist_min", "0"}, {"items_positions_mask", ""}};
  for (const auto& [name, value] : changed) attributes[name] = value;
  std::string element = "<p";
  for (const auto& [name, value] : attributes)
    if (!value.empty()) element += " " + name + "=\"" + value + "\"";
  return element +
         "><items_box position=\"100;50\" dimensions=\"300;200\"/>"
         "<tries_text_params font_id=\"f\" color=\"10;20;30\" position=\"5;6\" dimensions=\"300;40\"/></p>";
}

inline gleam::XmlAttributesReader document(const std::string& body) {
  testing_support::TempFolder folder;
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(folder / "mini_games.xml"));
  return reader;
}

// The game over the fixture's skin and animations, with the mouse at `cursor`.
struct PlacesGame {
  explicit PlacesGame(const std::map<std::string, std::string>& changed = {}) : reader(document(places_element(changed))) {}
  void create() {
    settings = std::make_shared<RestorePlacesSettings>();
    settings->read(reader, "p");
    settings->set_callbacks([this] { return cursor; }, {}, {});
    game.create(settings, nullptr);
  }
  void click(math::Vector2<float> at) {
    cursor = {static_cast<int>(at.x), static_cast<int>(at.y)};
    game.select_press();
    game.select_release();
  }
  // Updates of 0.1 s until the state changes or the count runs out.
  void step_until_not(RestorePlaces::State state, int limit = 30) {
    for (int i = 0; i < limit && game.round_state() == state; ++i) game.update(0.1f);
  }

  PlacesSkin skin;
  DescribedAnimations animations;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<RestorePlacesSettings> settings;
  RestorePlaces game;
  math::Point2<int> cursor;
};

}  // namespace varok::restore_places::test
