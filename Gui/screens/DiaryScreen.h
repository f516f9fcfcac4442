#pragma once
// The diary: the records the player has collected, one chapter at a time, laid out as pages of
// whole records that fill the text area, one empty line between two records. A chapter opens on
// its last page; the page buttons turn back and forth, back (or Escape) closes the screen. A record
// taller than the area stands alone on its page, cut to the area.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "src/varok/gleam/quests/DiaryRecord.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class ImageTextPushButton;
class TextSpot;
class TextSpotProp;
}  // namespace varok::gleam

namespace varok::game::core {
class CampaignPlayer;
}

namespace varok::game::gui {

class DiaryScreen : public BasicScreen {
 public:
  using PlayerSource = std::function<std::shared_ptr<core::CampaignPlayer>()>;

  static std::shared_ptr<DiaryScreen> create(gleam::ScreenSystem& system);
  // The records are read from the session's current player.
  explicit DiaryScreen(gleam::ScreenSystem& system);
  // The records are read from the player the function gives (null: none).
  DiaryScreen(gleam::ScreenSystem& system, PlayerSource player);
  ~DiaryScreen() override;

  void open_chapter(int32_t chapter);
  void show_records(int32_t first, int32_t after_last);
  void next_page();
  void previous_page();
  std::vector<gleam::quests::DiaryRecord> diary_records() const;

  void on_cancel() override;
  void on_draw(Gleam::Graphics& g) override;

  int32_t chapter() const { return m_chapter; }
  int32_t first_record() const { return m_first; }
  int32_t after_last_record() const { return m_after_last; }
  gleam::TextSpot& page_text() const;
  gleam::ImageTextPushButton& back_button() const { return *m_back; }
  gleam::ImageTextPushButton& next_button() const { return *m_next; }
  gleam::ImageTextPushButton& previous_button() const { return *m_previous; }
  const std::vector<std::shared_ptr<gleam::ImageTextPushButton>>& chapter_buttons() const { return m_chapters; }

 private:
  bool page_fits() const;
  void update_buttons();

  PlayerSource m_player;
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
  std::unique_ptr<gleam::ImageTextPushButton> m_next;
  std::unique_ptr<gleam::ImageTextPushButton> m_previous;
  std::vector<std::shared_ptr<gleam::ImageTextPushButton>> m_chapters;
  int32_t m_chapter = -1;
  std::unique_ptr<gleam::TextSpotProp> m_page_text;
  int32_t m_first = 0;
  int32_t m_after_last = 0;
};

}  // namespace varok::game::gui
