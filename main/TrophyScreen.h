#pragma once
// The trophy room: the current chapter's trophies that the player owns, each at its place and
// depth over a painted room. In view mode the player only looks, unless the common skin's
// "shop_in_view_mode" opens the shop there too (a campaign played from the map has no other place
// to spend its purse); in campaign mode the room is the campaign's hub when the map is off: a
// sliding shop sells trophies for the purse the levels filled, play starts the next level, the
// menu button opens the game break, and the finished campaign leads to the best results.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/Trophy.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/screens/CampaignOpenLevels.h"
#include "Gui/tutor/Tutor.h"
#include "framework/graphics/Color.h"
#include "logic/GamePacketSender.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {
class ImageTextPushButton;
}

namespace varok::game {
class CampaignManager;
}

namespace varok::game::core {
class CampaignPlayer;
class CampaignProgressBase;
}  // namespace varok::game::core

namespace varok::game::gui {

class BasicRenderer;
class ScreenSystem;

class TrophyScreen : public BasicScreen, public TutorTrophyHost {
 public:
  class BuyInterface;

  static constexpr int32_t view_mode = 0;
  static constexpr int32_t campaign_mode = 1;

  static std::shared_ptr<TrophyScreen> create_view(ScreenSystem& system, bool resume);
  static std::shared_ptr<TrophyScreen> create_campaign(ScreenSystem& system, bool resume);
  TrophyScreen(ScreenSystem& system, int32_t mode, bool resume);
  ~TrophyScreen() override;

  void activate() override;
  void deactivate() override;
  void on_activated() override;
  void on_calculate() override;
  void on_cancel() override;
  void on_select() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_mouse_move(int x, int y) override;

  // The current player; null, reported, without one.
  std::shared_ptr<core::CampaignPlayer> player() const;
  // Pays for the trophy and makes it owned; a purse below the price changes nothing. Animated,
  // the trophy fades in among stars with its sound; otherwise it simply stands there.
  void on_trophy_bought(const core::Trophy& trophy, bool animate);
  void on_play();
  // The break menu: go on, options, or back to the main menu.
  void on_menu();

  const screens::Screen& host_screen() const override { return *this; }
  gleam::Control& host_control() const override { return control(); }

  // The room's and its shop's sounds go through this; the game's sound effects unless replaced.
  void set_sound_player(std::function<void(const std::string&)> player) { m_sound = std::move(player); }
  void play_sound(const std::string& path) const;

  int32_t mode() const { return m_mode; }
  // Whether the shop sells here: always in campaign mode, in view mode by the common skin's switch.
  bool shop_open() const { return m_shop; }
  gleam::ImageTextPushButton& play_button() const { return *m_play; }
  gleam::ImageTextPushButton& done_button() const { return *m_done; }
  gleam::ImageTextPushButton& menu_button() const { return *m_menu; }
  gleam::ImageTextPushButton& back_button() const { return *m_back; }
  gleam::ImageTextPushButton& toggle_button() const { return *m_toggle; }
  BuyInterface& buy_interface() const { return *m_buy_interface; }
  const std::vector<std::shared_ptr<BasicRenderer>>& renderers() const { return m_renderers; }
  const std::vector<std::shared_ptr<gleam::ImageTextPushButton>>& level_buttons() const { return m_level_buttons; }
  math::Point2<int> mouse_position() const { return m_mouse; }
  // Null without a session controller.
  Tutor* tutor() const { return m_tutor.get(); }
  CampaignManager* campaign_manager() const { return m_campaign_manager.get(); }

 private:
  core::CampaignProgressBase* progress() const;
  void make_level_buttons();
  void start_level(const std::string& level_id);
  void append_standing_trophy(const core::Trophy& trophy);
  void draw_renderers(Gleam::Graphics& g, std::optional<core::Trophy> candidate);
  void draw_purse(Gleam::Graphics& g);

  int32_t m_mode;
  bool m_shop = false;
  std::unique_ptr<gleam::ImageTextPushButton> m_play;
  std::unique_ptr<gleam::ImageTextPushButton> m_done;
  std::unique_ptr<gleam::ImageTextPushButton> m_menu;
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
  std::unique_ptr<gleam::ImageTextPushButton> m_toggle;
  lib::ImagesCache m_images;
  std::unique_ptr<BuyInterface> m_buy_interface;
  math::Point2<int> m_mouse{-1, -1};
  std::vector<std::shared_ptr<BasicRenderer>> m_renderers;
  std::unique_ptr<TutorSession> m_tutor_session;
  std::unique_ptr<Tutor> m_tutor;
  std::unique_ptr<CampaignManager> m_campaign_manager;
  bool m_resume;
  bool m_hover_sound_played = false;
  std::vector<std::shared_ptr<gleam::ImageTextPushButton>> m_level_buttons;
  logic::GamePacketClient m_packets;
  std::shared_ptr<Gleam::Image> m_background;
  std::function<void(const std::string&)> m_sound;
  // Asked every frame while the room is on top; it changes only while the levels run above it.
  CampaignOpenLevels m_open_levels;
  // What the skins say of the purse line and the view mode's overlay, drawn every frame: read
  // once. No font: no purse line.
  std::u16string m_purse_text;
  Gleam::Font* m_purse_font = nullptr;
  math::Point2<int> m_purse_at{};
  Gleam::Color m_purse_colour;
  std::string m_overlay_picture;
  math::Point2<int> m_overlay_at{};
};

// Lets the main menu open the room in both modes.
void install_trophy_room();

}  // namespace varok::game::gui
