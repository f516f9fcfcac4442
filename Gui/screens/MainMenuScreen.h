#pragma once
// The game's main menu, where the start leads once the common resources are loaded and to which
// the game returns whenever the screens above it are popped. It makes sure a player is logged in
// (a first run asks for a name) and greets the player; its play button leads through the
// game-mode and continue questions to the campaign, a new game by way of the start comics.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/play/GameControls.h"
#include "framework/graphics/Color.h"
#include "src/varok/gleam/ImageSpot.h"
#include "src/varok/gleam/TextSpot.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {
class ImageTextPushButton;
class PropertiesImagePushButton;
class StringSpot;
class TextSpotProp;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game::gui {

class Painter;
class ScreenSystem;

// A logo of the start (the publisher's, the developer's) as the skin places it at `path`: its
// image, place and scale, the scale kept to [0, 16] (clamped and reported). Throws when the skin
// has no image there.
void place_logo(gleam::ImageSpot& logo, const std::string& path);

class MainMenuScreen : public BasicScreen {
 public:
  explicit MainMenuScreen(ScreenSystem& system);
  ~MainMenuScreen() override;
  static std::shared_ptr<BasicScreen> create(ScreenSystem& system);

  void on_activated() override;
  void on_deactivated() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;

  void on_play();
  void on_options();
  void on_results();
  void on_exit();
  void on_logoff();
  void on_trophy_room();
  void on_gallery();
  // Enabled while some gallery has a picture.
  void update_gallery_button();
  void on_publisher();
  void on_key_press(int key);

  void start_game(bool pop_first, int button);
  void on_continue_saved_game(int button);
  void open_campaign();
  void on_new_player(const std::string& name);
  void ensure_player();

  static bool campaign_enabled();
  static bool start_comics_exists();

  gleam::ImageTextPushButton& play_button() const { return *m_play; }
  gleam::ImageTextPushButton& options_button() const { return *m_options; }
  gleam::ImageTextPushButton& results_button() const { return *m_results; }
  gleam::ImageTextPushButton& exit_button() const { return *m_exit; }
  gleam::ImageTextPushButton& logoff_button() const { return *m_logoff; }
  gleam::ImageTextPushButton& trophy_room_button() const { return *m_trophy_room; }
  gleam::ImageTextPushButton& gallery_button() const { return *m_gallery; }
  gleam::PropertiesImagePushButton* publisher_button() const { return m_publisher_button.get(); }
  std::u16string welcome_text() const;
  const std::vector<std::shared_ptr<gleam::StringSpot>>& menu_strings() const { return m_menu_strings; }
  // Null unless the skin places the drawing board.
  Painter* painter() const { return m_painter.get(); }

 private:
  // The campaign's hub: the map, or the trophy room for a skin that turns the map off.
  void push_campaign_map(bool resume);
  void push_trophy_campaign(bool resume);
  void load_menu_strings();
  void update_menu_strings(float dt);
  void draw_menu_strings(Gleam::Graphics& g);
  void new_game();
  void fresh_campaign();
  void developer_start();
  void prepare_version();
  void draw_version(Gleam::Graphics& g);
  void draw_brackets(Gleam::Graphics& g);

  std::shared_ptr<gleam::a3d::AnimationRender> m_background;
  std::unique_ptr<gleam::ImageTextPushButton> m_play;
  std::unique_ptr<gleam::ImageTextPushButton> m_options;
  std::unique_ptr<gleam::ImageTextPushButton> m_results;
  std::unique_ptr<gleam::ImageTextPushButton> m_exit;
  std::unique_ptr<gleam::ImageTextPushButton> m_logoff;
  std::unique_ptr<gleam::ImageTextPushButton> m_trophy_room;
  std::unique_ptr<gleam::ImageTextPushButton> m_gallery;
  std::shared_ptr<gleam::PropertiesImagePushButton> m_publisher_button;
  std::shared_ptr<gleam::TextSpotProp> m_publisher_label;
  // A plain text spot: its look is the skin's alone.
  gleam::TextSpot m_welcome;
  gleam::ImageSpot m_publisher_logo;
  gleam::ImageSpot m_developer_logo;
  InputControl m_key_input;
  lib::ImagesCache m_images;
  std::vector<std::shared_ptr<gleam::StringSpot>> m_menu_strings;
  std::unique_ptr<Painter> m_painter;
  // The version line and the outline switch do not change while the menu lives: read once.
  Gleam::Font* m_version_font = nullptr;
  std::u16string m_version;
  math::Point2<int> m_version_at{};
  Gleam::Color m_version_colour;
  bool m_draw_outlines = false;
};

}  // namespace varok::game::gui
