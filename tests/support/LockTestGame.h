#pragma once
// A combination lock of the test's own: a document written to a temporary folder, a skin that
// answers the language texts, a font that paints each character as a filled box, and pictures
// made in memory (the body's frames 40 x 60 each, the shadow and reflex 40 x 60, a background, a
// one-frame completion picture). The cursor is where the test puts it; on_event is counted.
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::combination_lock::test {

inline constexpr int kBodyW = 40;
inline constexpr int kBodyH = 60;

class LockSkin : public gleam::SkinAccess {
 public:
  LockSkin() {
    font.paint = true;
    gleam::set_skin_access(this);
  }
  ~LockSkin() override { gleam::set_skin_access(nullptr); }
  LockSkin(const LockSkin&) = delete;
  LockSkin& operator=(const LockSkin&) = delete;

  std::u16string text(const std::string& key) const override {
    auto it = texts.find(key);
    return it != texts.end() ? it->second : std::u16string(key.begin(), key.end());
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
  Gleam::Font* find_font(const std::string& id) override { return id == "digits" ? &font : nullptr; }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    if (missing.count(file) != 0) return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    const bool body = file == "lock/body";
    image->CreateBlank(file == "lock/background" ? 200 : kBodyW, body ? kBodyH * body_frames : kBodyH);
    image->ClearAll();
    if (file == "lock/background") image->FillRect({0, 0, 200, 60}, Gleam::Color(20, 40, 60), 0);
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }

  std::map<std::string, std::u16string> texts{{"lock", u"12"}, {"lock/rollers/roller0", u"0123"},
                                              {"lock/rollers/roller1", u"0123"}};
  std::map<std::string, bool> missing;
  int body_frames = 4;
  testing_support::SpotTestFont font{10};
};

// Two rollers at (0, 0) and (50, 0) unless the test gives other roller elements or attributes.
inline std::string LockDocument(
    const std::string& rollers_attributes = "",
    const std::string& rollers = "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
    const std::string& complete = "image_path=\"lock/open\" play_time=\"0.5\" position=\"5;5\"") {
  return "<mini_games><lock graphics_dir=\"lock\" background=\"lock/background\" lang_xml_path=\"lock\">"
         "<rollers image_fname=\"lock/body\" image_num_rows=\"4\" font_id=\"digits\" rotation_time=\"0.25\" "
         "radius=\"30\" symbol_ly_for_init_pos=\"14\" symbol_drawing_num_rows=\"8\" " +
         rollers_attributes + ">" + rollers + "</rollers><complete_animation " + complete +
         "/></lock></mini_games>";
}

struct LockGame {
  explicit LockGame(const std::string& document = LockDocument()) : rasteriser(Gleam::GetTriangleRasteriser()) {
    Gleam::InstallTriangleRasteriser();
    std::ofstream(folder / "mini_games.xml") << document;
    reader.load(folder / "mini_games.xml");
  }
  ~LockGame() { Gleam::SetTriangleRasteriser(rasteriser); }
  LockGame(const LockGame&) = delete;
  LockGame& operator=(const LockGame&) = delete;

  // Reads the settings and creates the game; the settings' error escapes.
  void create() {
    settings = std::make_shared<CombinationLockSettings>(reader, "lock", [this] { return cursor; });
    settings->on_event = [this] { ++events; };
    game.create(settings, nullptr);
  }
  CombinationLockRoller& roller(size_t i) { return *game.rollers()[i]; }
  void click(int x, int y) {
    cursor = {x, y};
    game.select_press();
    game.select_release();
  }
  void click_roller(size_t i) {
    const math::Rect2<int> r = roller(i).roller_rect();
    click(r.left + r.width() / 2, r.top + r.height() / 2);
  }
  void step(int count = 1, float dt = 1.0f / 32) {
    for (int i = 0; i < count; ++i) game.update(dt);
  }
  // Until every roller rests; false when one never does.
  bool settle(int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      bool resting = true;
      for (const auto& r : game.rollers()) resting = resting && r->is_idle();
      if (resting) return true;
      step();
    }
    return false;
  }

  testing_support::TempFolder folder;
  LockSkin skin;
  Gleam::TriangleRasteriserEntry rasteriser;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<CombinationLockSettings> settings;
  CombinationLock game;
  math::Point2<int> cursor{-1, -1};
  int events = 0;
};

}  // namespace varok::combination_lock::test
