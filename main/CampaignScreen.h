#pragma once
// The chapter map of the campaign: the current chapter's picture and animation, a button with a
// tooltip for every open level, a caption, a back and a diary button. A level button starts its
// level; the map also starts levels by itself when it comes back on top (a saved game to resume,
// the chapter's automatic start level, the developer switches). When no level is open any more it
// leaves.
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "Gui/screens/CampaignOpenLevels.h"
#include "Core/ImagesCache.h"
#include "logic/GamePacketSender.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::gleam {
class ImageTextPushButton;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game {
class CampaignManager;
}

namespace varok::game::core {
class CampaignProgressBase;
}

namespace varok::game::gui {

class CampaignBackgrounds;
class LevelButton;
class ScreenSystem;
struct ChapterBackground;

class CampaignScreen : public BasicScreen {
 public:
  static std::shared_ptr<CampaignScreen> create(ScreenSystem& system, bool resume_level);
  CampaignScreen(ScreenSystem& system, bool resume_level);
  ~CampaignScreen() override;

  void on_activated() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_cancel() override;

  struct ShownButton {
    std::shared_ptr<LevelButton> button;
    StrDup level_id;
    std::string button_id;
  };
  const std::vector<ShownButton>& level_buttons() const { return m_level_buttons; }
  gleam::ImageTextPushButton& back() const { return *m_back; }
  gleam::ImageTextPushButton& diary() const { return *m_diary; }
  const gleam::TextSpot& caption() const { return m_text_choose_level; }
  CampaignManager& campaign_manager() const { return *m_campaign_manager; }
  CampaignBackgrounds& backgrounds() const { return *m_backgrounds; }
  bool refresh_pending() const { return m_refresh_pending; }

  void on_level_button_click(StrDup level_id);
  // The campaign manager's notices: a level ended with levels still open; a dialog reported a text.
  void request_refresh() {
    m_refresh_pending = true;
    m_open_levels.changed();
  }
  void request_first_open_level() { m_start_first_open_level = true; }
  bool can_choose_level();

 private:
  void on_back();
  void on_diary();
  void on_update_backgrounds();
  void refresh_level_buttons();
  void create_level_tooltip(const ShownButton& shown);
  void start_level(StrDup level_id);
  std::string level_button_id(StrDup level_id) const;
  core::CampaignProgressBase* campaign_progress() const;
  ChapterBackground chapter_background() const;
  void draw_brackets(Gleam::Graphics& g);

  logic::GamePacketClient m_packets;
  bool m_resume_level;
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
  std::unique_ptr<gleam::ImageTextPushButton> m_diary;
  gleam::TextSpot m_text_choose_level;
  gleam::TextSpot m_text_choosed_level;
  std::shared_ptr<CampaignBackgrounds> m_backgrounds;
  std::shared_ptr<gleam::a3d::AnimationRender> m_background_a3d;
  std::vector<ShownButton> m_level_buttons;
  CampaignOpenLevels m_open_levels;
  bool m_refresh_pending = true;
  bool m_start_first_open_level = false;
  bool m_level_in_progress = false;
  float m_step;
  lib::ImagesCache m_images;
  // Goes first: it lets go of its screen callbacks and its subscriptions before the map's parts.
  std::unique_ptr<CampaignManager> m_campaign_manager;
};

}  // namespace varok::game::gui
