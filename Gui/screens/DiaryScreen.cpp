/*
 * Lays the diary's records out as pages by trial: a range of records goes into the text spot, the
 * text is measured, and the range grows by one record until it no longer fits. The page on show is
 * the range from m_first up to, but not including, m_after_last; show_records sets it, and both
 * page turns and the state of the buttons follow from it. open_chapter empties the range first, so
 * that paging starts at record 0. The records are not kept but fetched from the player source
 * whenever they are needed.
 */
#include "Gui/screens/DiaryScreen.h"

#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/screens/ModalScreenWithText.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/TextSpotProp.h"

namespace varok::game::gui {

namespace {

constexpr const char* kDiary = "menu/DiaryScreen";

std::string key(const std::string& suffix) { return kDiary + suffix; }

}  // namespace

std::shared_ptr<DiaryScreen> DiaryScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<DiaryScreen>(system);
}

// The lambda asks for the player at every read, so the screen follows a change of player while it
// is open.
DiaryScreen::DiaryScreen(gleam::ScreenSystem& system) : DiaryScreen(system, [] { return campaign_player(); }) {}

DiaryScreen::DiaryScreen(gleam::ScreenSystem& system, PlayerSource player)
    : BasicScreen(system, kDiary), m_player(std::move(player)) {
  m_back = std::make_unique<gleam::ImageTextPushButton>(control(), key("/back"));
  m_next = std::make_unique<gleam::ImageTextPushButton>(control(), key("/next_page"));
  m_previous = std::make_unique<gleam::ImageTextPushButton>(control(), key("/prev_page"));
  // The skin's area and look are read before the page registers its own properties under the
  // same path, which would otherwise answer with their defaults.
  const std::string text_path = key("/page_text");
  gleam::SkinAccess& skin = gleam::skin_access();
  const math::Point2<int> at = skin.position(text_path);
  const math::Dimensions2 size = skin.dimensions(text_path);
  Gleam::Font* font = skin.font_at(text_path + "/font");
  const Gleam::Color colour = skin.color(text_path);
  m_page_text = std::make_unique<gleam::TextSpotProp>(control(), text_path, std::string(), gleam::lang_property_manager_id,
                                                      gleam::lang_property_manager_id, skin_font_loader());
  gleam::TextSpot& page = *m_page_text->spot();
  page.set_position(at);
  page.set_dimensions(size);
  if (font != nullptr) page.set_font(font);
  page.set_color(colour);
  m_back->set_on_click([this] { on_cancel(); });
  m_next->set_on_click([this] { next_page(); });
  m_previous->set_on_click([this] { previous_page(); });
  // Chapters count from 0 without gaps: with buttons 0, 1 and 3 in the skin, only 0 and 1 are
  // made.
  for (int32_t n = 0;; ++n) {
    const std::string path = key("/chapter_" + std::to_string(n) + "_button");
    if (!skin.value_exist(path, "position")) break;
    auto button = std::make_shared<gleam::ImageTextPushButton>(control(), path);
    button->set_on_click([this, n] { open_chapter(n); });
    m_chapters.push_back(std::move(button));
  }
  if (m_chapters.empty()) {
    expect_failed("нет chapters_buttons");
    return;
  }
  open_chapter(0);
}

DiaryScreen::~DiaryScreen() = default;

gleam::TextSpot& DiaryScreen::page_text() const { return *m_page_text->spot(); }

std::vector<gleam::quests::DiaryRecord> DiaryScreen::diary_records() const {
  std::shared_ptr<core::CampaignPlayer> player = m_player ? m_player() : nullptr;
  if (!player || !player->campaign_progress()) {
    expect_failed("player()");
    return {};
  }
  return player->campaign_progress()->diary_records(m_chapter);
}

// The range is half-open: show_records(2, 4) shows records 2 and 3. A range outside the records is
// reported and leaves both the text and the stored range as they were.
void DiaryScreen::show_records(int32_t first, int32_t after_last) {
  const std::vector<gleam::quests::DiaryRecord> records = diary_records();
  if (first < 0 || after_last > static_cast<int32_t>(records.size())) {
    expect_failed("record_begin >= 0 && record_end <= (int)diary_records().size()");
    return;
  }
  std::u16string text;
  for (int32_t i = first; i < after_last; ++i) {
    if (i > first) text += u"\n\n";
    text += gleam::skin_access().text(records[static_cast<size_t>(i)].lang_xml_path);
  }
  page_text().set_text(text);
  m_first = first;
  m_after_last = after_last;
}

// Measures the text set last, so the answer holds only for the range show_records has just laid
// out.
bool DiaryScreen::page_fits() const { return page_text().text_extent().height <= page_text().dimensions().height; }

// Starts where the page on show ends. From 3, with 6 records, it tries 3 to 4, 3 to 5 and 3 to 6;
// if the last is too tall, 3 to 5 is laid out again. With no record left the loop does not run and
// the page stays.
void DiaryScreen::next_page() {
  const int32_t count = static_cast<int32_t>(diary_records().size());
  const int32_t s = m_after_last;
  for (int32_t e = s; e < count;) {
    ++e;
    show_records(s, e);
    if (page_fits()) continue;
    // A record that does not fit even alone keeps the page to itself, or no page would ever
    // move past it.
    if (e - 1 > s) show_records(s, e - 1);
    break;
  }
  update_buttons();
}

// Packs records upwards from the start of the page, so its breaks can differ from the forward
// ones. With heights 60, 30, 30, 30, 60 in an area of 100, gaps aside, forward gives 0 to 2, 2 to
// 4, 4 to 5, but back from the last page gives 1 to 4.
void DiaryScreen::previous_page() {
  const int32_t e = m_first;
  for (int32_t s = e; s > 0;) {
    --s;
    show_records(s, e);
    if (page_fits()) continue;
    if (s + 1 < e) show_records(s + 1, e);
    break;
  }
  update_buttons();
}

void DiaryScreen::update_buttons() {
  m_next->set_enabled(m_after_last < static_cast<int32_t>(diary_records().size()));
  m_previous->set_enabled(m_first > 0);
}

void DiaryScreen::open_chapter(int32_t chapter) {
  m_chapter = chapter;
  m_first = 0;
  m_after_last = 0;
  next_page();
  while (m_after_last != static_cast<int32_t>(diary_records().size())) next_page();
}

void DiaryScreen::on_cancel() {
  // A second click while a command is still waiting, or with another screen on top, must not pop
  // anything more.
  if (screen_system().commands_empty() && screen_system().top_screen() == this) screen_system().pop();
}

void DiaryScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  const gleam::TextSpot& page = page_text();
  // The clip is set between PushState and PopState so that it does not cut what is drawn
  // afterwards.
  g.PushState();
  g.ClipRect(page.position().x, page.position().y, page.dimensions().width, page.dimensions().height);
  m_page_text->spot()->draw(g);
  g.PopState();
}

}  // namespace varok::game::gui
