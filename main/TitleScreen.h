#pragma once
// Stands in for the campaign map until it is built: the level list that the main menu's play
// button opens.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/BasicScreen.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Statics.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class ImageTextPushButton;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game::core {
class Session;
}

namespace varok::game {

class CampaignManager;

namespace gui {

class ScreenSystem;

// Where the main menu's play button leads while the campaign map is not part of the program: the title picture with the
// game's name writing itself out, a burning lantern, and a bell whose tooltip shows under a
// resting pointer; Escape asks to quit.
class TitleScreen : public BasicScreen {
 public:
  explicit TitleScreen(ScreenSystem& system);
  ~TitleScreen() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_escape() override;
  // Until the menus of the campaign exist, the title opens the demo levels as campaign levels:
  // Enter or a click the garden, the keys 1 to 7 the seven levels of the campaign in its order.
  void on_enter() override { open_level("garden"); }
  void on_click() override { open_level("garden"); }
  void open_level(const std::string& name);
  // Plays the campaign on as its map will: the first open level, through the campaign manager.
  void play_campaign();
  // Made with the first level opened.
  CampaignManager* manager() const { return m_manager.get(); }
  void open_diary();
  static const std::vector<std::string>& demo_levels();

  gleam::StaticText& caption() const { return *m_caption; }
  gleam::AnimationSpot& lantern() { return m_lantern; }
  gleam::ImagePushButton& bell() const { return *m_bell; }
  // The a3d animation over the title picture; without an animation when its file is missing.
  gleam::a3d::AnimationRender& emblem() const { return *m_emblem; }
  gleam::ImageTextPushButton& sail() const { return *m_sail; }
  gleam::ImageTextPushButton& leave() const { return *m_leave; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_background;
  std::shared_ptr<gleam::a3d::AnimationRender> m_emblem;
  std::unique_ptr<gleam::ImageTextPushButton> m_sail;
  std::unique_ptr<gleam::ImageTextPushButton> m_leave;
  std::unique_ptr<gleam::StaticText> m_caption;
  std::unique_ptr<gleam::StaticText> m_hint;
  std::unique_ptr<gleam::ImagePushButton> m_bell;
  std::unique_ptr<gleam::Control> m_level_keys;
  gleam::AnimationSpot m_lantern;
  float m_step;
  std::unique_ptr<CampaignManager> m_manager;
};

// Makes the title the campaign map the main menu opens.
void install_title_screen();

}  // namespace gui
}  // namespace varok::game
