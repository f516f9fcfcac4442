/*
 * Sets up a playable lock and gives tests short commands for playing it. PickLockDocument builds
 * the XML, PickLockGame loads it on construction, and create() then turns it into settings and a
 * running game, which leaves room to change the skin first or to catch a refusal. A gesture starts
 * with press(), which catches the key and records the grip; turn_to() and push_to() then move the
 * cursor in small steps and update the game after each. The skin and the triangle rasteriser are
 * global, so the fixture puts them in place and undoes that when it is destroyed.
 */
#pragma once
// A pick lock of the test's own: a document written to a temporary folder, a skin that answers the
// hint texts and a font, and pictures made in memory (a key 20 x 100, opaque, its shaft's colour
// by row; a door handle of 12 frames of 30 x 10). The keyhole is at (200, 200) and the key starts
// pointing up at depth 20; two iterations: 4.2 by 15, then 5.0 by 10. The cursor is where the test
// puts it; sounds and the events of the settings are recorded.
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::pick_lock::test {

inline constexpr int kKeyW = 20;
inline constexpr int kKeyH = 100;
inline constexpr int kHandleFrames = 12;
// Three quarters of a turn, 3 * pi / 2. Screen y grows downwards, so a sine of -1 puts the cursor
// above the keyhole.
inline constexpr float kUp = 4.712389f;

class PickLockSkin : public gleam::SkinAccess {
 public:
  PickLockSkin() { gleam::set_skin_access(this); }
  ~PickLockSkin() override { gleam::set_skin_access(nullptr); }
  // The global skin access holds this object's address, so a copy would clear the registration
  // when it is destroyed.
  PickLockSkin(const PickLockSkin&) = delete;
  PickLockSkin& operator=(const PickLockSkin&) = delete;

  std::u16string text(const std::string& key) const override { return std::u16string(key.begin(), key.end()); }
  Gleam::Font* find_font(const std::string& id) override { return id == "hint" ? &font : nullptr; }
  // Other names, a background among them, get null. The pictures are made anew on each request, so
  // a changed handle_frames shows in the next one asked for.
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    if (file != "pl/key" && file != "pl/door_handle" && file != "pl/action_rotation_hint" &&
        file != "pl/action_pushing_hint")
      return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    if (file == "pl/key") {
      image->CreateBlank(kKeyW, kKeyH);
      // The third colour component is twice the row, from 0 to 198 for rows 0 to 99, so a drawn
      // pixel tells which row of the key it came from.
      for (int y = 0; y < kKeyH; ++y)
        image->FillRect({0, y, kKeyW, 1}, Gleam::Color(200, 150, y * 2), 0);
    } else if (file == "pl/door_handle") {
      // The height follows the frame count, so each frame stays 10 high: 120 for 12 frames, 110
      // for 11.
      image->CreateBlank(30, 10 * handle_frames);
      image->ClearAll();
      image->rows = handle_frames;
      image->columns = 1;
    } else {
      image->CreateBlank(8, 8);
      image->ClearAll();
    }
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }

  int handle_frames = kHandleFrames;
  testing_support::SpotTestFont font{10};
};

// Extra attributes replace defaults of the same name. A default is left out when the extra text
// holds a space, the name and an equals sign, so each override has to start with a space, as in "
// depth_1=\"69\"". Without it both copies would be written, and an element may not carry the same
// attribute twice.
inline std::string PickLockDocument(const std::string& lock_attributes = "", const std::string& bands = "",
                                    const std::string& plane = "normal=\"0;0;1\"",
                                    const std::string& light = "axis=\"0;0;1\"") {
  const std::string motion = "accel_abs=\"400\" speed_max_abs=\"80\" back_accel_abs=\"400\"";
  std::string lock_defaults[][2] = {{"keyhole_pos", "200;200"},       {"key_angle_initial", "4.712389"},
                                    {"key_depth_initial", "20"},      {"key_angle_interval", "3.3;6.1"},
                                    {"key_catch_dist", "10"},         {"background_1_pos", "0;0"}};
  std::string attributes = "graphics_dir=\"pl\" lang_xml_path=\"menu/pl\" ";
  for (const auto& d : lock_defaults)
    if (lock_attributes.find(" " + d[0] + "=") == std::string::npos) attributes += d[0] + "=\"" + d[1] + "\" ";
  std::string band_defaults[][2] = {{"angle_valid_threshold", "0.05"}, {"angle_warning_threshold", "0.1"},
                                    {"angle_foul_threshold", "0.2"},   {"depth_valid_threshold", "3"},
                                    {"depth_warning_threshold", "6"},  {"depth_foul_threshold", "12"},
                                    {"angle_xoy_0", "4.2"},            {"depth_0", "15"},
                                    {"angle_xoy_1", "5.0"},            {"depth_1", "10"}};
  std::string band_attributes;
  for (const auto& d : band_defaults)
    if (bands.find(" " + d[0] + "=") == std::string::npos) band_attributes += d[0] + "=\"" + d[1] + "\" ";
  return "<mini_games><lock " + attributes + lock_attributes + "><key><foul_angle_return_params " + motion +
         "/><foul_depth_return_params accel_abs=\"4000\" speed_max_abs=\"400\" back_accel_abs=\"4000\"/></key>"
         "<door_handle position=\"300;100\" success_click_frames=\"2\" warning_click_frames=\"3\">"
         "<warning_click_movement_0 " + motion + "/><warning_click_movement_1 " + motion +
         "/><success_click_movement " + motion + "/><foul_movement_params " + motion +
         "/></door_handle><action_hint><image position=\"10;10\"/><text font_id=\"hint\" color=\"255;255;255\" "
         "position=\"10;50\" dimensions=\"200;40\"/></action_hint><pick_lock_plane><plane " + plane +
         "/><light_source " + light + "/><eye dist_to_screen=\"1000\"/></pick_lock_plane><PickIterations " +
         band_attributes + bands + "/></lock></mini_games>";
}

struct PickLockGame {
  // The rasteriser in use is saved in the initialiser list, before the body installs another, so
  // the destructor can put the earlier one back.
  explicit PickLockGame(const std::string& document = PickLockDocument())
      : rasteriser(Gleam::GetTriangleRasteriser()) {
    Gleam::InstallTriangleRasteriser();
    std::ofstream(folder / "mini_games.xml") << document;
    reader.load(folder / "mini_games.xml");
  }
  ~PickLockGame() { Gleam::SetTriangleRasteriser(rasteriser); }
  PickLockGame(const PickLockGame&) = delete;
  PickLockGame& operator=(const PickLockGame&) = delete;

  // Reads the settings and creates the game; the settings' error escapes.
  void create() {
    // The callbacks capture this, which is why the fixture cannot be copied. The cursor is read at
    // each call, so moving it between steps is enough to steer the key.
    settings = std::make_shared<PickLockSettings>(
        reader, "lock", [this] { return cursor; }, [this](int a) { actions.push_back(a); },
        [this](int a) { warnings.push_back(a); }, [this] { ++success_clicks; }, [this] { ++fouls; });
    settings->on_event = [this] { ++events; };
    // Keeps the part after the last slash. With no slash, npos + 1 wraps to 0 and the whole path
    // is kept.
    game.set_sound_player([this](const std::string& path) { sounds.push_back(path.substr(path.rfind('/') + 1)); });
    game.create(settings, nullptr);
  }
  // Dereferences what the game returns, so create() has to have succeeded first; the same holds
  // for handle().
  PickLockKey& key() { return *game.key(); }
  PickLockDoorHandle& handle() { return *game.door_handle(); }
  void step(int count = 1, float dt = 0.02f) {
    for (int i = 0; i < count; ++i) game.update(dt);
  }
  // The cursor at that angle and distance from the keyhole, rounded to a pixel.
  void at(float angle, float radius) {
    cursor = {static_cast<int>(std::lround(200 + radius * std::cos(angle))),
              static_cast<int>(std::lround(200 + radius * std::sin(angle)))};
  }
  // Caught on its axis, half way out.
  void grab() {
    // The shaft sticks out by its length less its depth. At depth 20 that is 80, so the cursor
    // goes 40 from the keyhole, to (200, 160) when the key points up.
    at(key().angle(), (kKeyH - key().depth()) * 0.5f);
    game.select_press();
  }
  // Moves the held key there in `moves` frames, at the radius that holds the depth.
  void turn_to(float angle, int moves = 6) {
    // Needs press() first, since grip is 0 until then and the radius would come out negative. The
    // start angle is read once, so the steps are equal parts of the shorter way round and the last
    // lands on the angle asked for, up to pixel rounding.
    const float radius = radius_for(key().depth());
    const float from = key().angle();
    const float turn = shortest_turn(from, angle);
    for (int i = 1; i <= moves; ++i) {
      at(from + turn * static_cast<float>(i) / static_cast<float>(moves), radius);
      step();
    }
  }
  void push_to(float depth, int moves = 4) {
    const float from = key().depth();
    const float angle = key().angle();
    // Depth grows as the cursor nears the keyhole. From depth 20 to 35 with a grip of 60, the four
    // radii are 36.25, 32.5, 28.75 and 25.
    for (int i = 1; i <= moves; ++i) {
      at(angle, radius_for(from + (depth - from) * static_cast<float>(i) / static_cast<float>(moves)));
      step();
    }
  }
  // The cursor's distance that gives the held key a depth.
  float radius_for(float depth) const { return grip - depth; }
  void press() {
    grab();
    // Holds the squared distance until the root is taken below. It is measured from the rounded
    // cursor, not from the radius grab() asked for, so that radius_for() of the present depth
    // gives the cursor's real distance. Caught at 40 with depth 20, the grip is 60.
    grip = (200 - static_cast<float>(cursor.x)) * (200 - static_cast<float>(cursor.x)) +
           (200 - static_cast<float>(cursor.y)) * (200 - static_cast<float>(cursor.y));
    grip = std::sqrt(grip) + game.key()->depth();
  }
  // Until the handle rests; false when it never does.
  bool settle(int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      // Both parts have to be still, as the key may be on its way back while the handle rests. The
      // test comes before the step, so a lock already at rest gives true without an update; the
      // default limit is 400 steps of 0.02, or 8 seconds of game time.
      if (handle().state() == PickLockDoorHandle::at_rest && key().state() != PickLockKey::returning) return true;
      step();
    }
    return false;
  }
  int heard(const std::string& sound) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == sound;
    return n;
  }

  // Members are destroyed in reverse order: the game goes before the skin, and the folder last.
  testing_support::TempFolder folder;
  PickLockSkin skin;
  Gleam::TriangleRasteriserEntry rasteriser;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<PickLockSettings> settings;
  PickLock game;
  // Starts about 424 pixels from the keyhole, well beyond the 100 long key, until a test moves it.
  math::Point2<int> cursor{-100, -100};
  float grip = 0;
  std::vector<int> actions;
  std::vector<int> warnings;
  std::vector<std::string> sounds;
  int success_clicks = 0;
  int fouls = 0;
  int events = 0;
};

}  // namespace varok::pick_lock::test
