#include "Gui/screens/BestResultsScreen.h"

#include <algorithm>
#include <limits>

#include "Core/CampaignProgressBase.h"
#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/PushScreenEffects.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Font.h"
#include "logic/CampaignProgressData.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kBest = "menu/best-results";
constexpr const char* kRecords = "menu/LevelRecordsScreen";
constexpr uint32_t kRows = 10;
// The campaign's end: its own layout of the table, heading, ending and own line, and its words.
constexpr const char* kEnding = "menu/best-results/ending";

// Skin-placed words: position, size, colour and font of the path.
void place_text(gleam::TextSpot& spot, const std::string& path, const std::u16string& text) {
  gleam::SkinAccess& skin = gleam::skin_access();
  spot.set_font(skin.font_at(path + "/font"));
  spot.set_color(skin.color(path));
  spot.set_word_break(true);
  spot.set_align(skin.int_value_or(path, "align", 0));
  spot.set_position(skin.position(path));
  spot.set_dimensions(skin.dimensions(path));
  spot.set_text(text);
}

}  // namespace

// --- ResultsTable ---

void ResultsTable::begin(const std::vector<std::string>& columns, math::Point2<int> shift) {
  gleam::SkinAccess& skin = gleam::skin_access();
  m_columns.clear();
  for (const std::string& name : columns) {
    const std::string path = m_skin_path + name;
    const math::Point2<int> step = skin.int_pair_in(path, "offset", {0, 0}, bounds::place);
    const math::Point2<int> at = skin.position(path);
    m_columns.push_back({name, {at.x + shift.x, at.y + shift.y}, {step.x, step.y}});
  }
}

ResultsTable::Column* ResultsTable::column(const std::string& name) {
  for (Column& c : m_columns)
    if (c.name == name) return &c;
  return nullptr;
}

std::shared_ptr<gleam::StringSpot> ResultsTable::add_spot() {
  return m_spots.emplace_back(std::make_shared<gleam::StringSpot>());
}

void ResultsTable::add_cell(const std::string& name, const std::u16string& text, bool marked) {
  const Column* at = column(name);
  if (at == nullptr) return;
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string path = m_skin_path + name;
  std::shared_ptr<gleam::StringSpot> cell = add_spot();
  cell->set_font(skin.font_at(path + "/font"));
  cell->set_color(skin.color(marked ? m_skin_path + "/own" : path));
  cell->set_text(text);
  cell->set_position(at->at);
  cell->set_dimensions(cell->text_size());
}

void ResultsTable::add_row(const std::u16string& name, int32_t score, bool marked) {
  add_cell("/name", name, marked);
  add_cell("/score", to_wide(std::to_string(score)), marked);
  for (Column& c : m_columns) c.at = {c.at.x + c.step.x, c.at.y + c.step.y};
}

void ResultsTable::draw(Gleam::Graphics& g) {
  for (const std::shared_ptr<gleam::StringSpot>& cell : m_spots) cell->draw(g);
}

// --- BestResultsScreen ---

std::shared_ptr<BestResultsScreen> BestResultsScreen::create(gleam::ScreenSystem& system, bool campaign_end) {
  return std::make_shared<BestResultsScreen>(system, campaign_end);
}

BestResultsScreen::BestResultsScreen(gleam::ScreenSystem& system, bool campaign_end)
    : BasicScreen(system, kBest),
      m_campaign_end(campaign_end),
      m_cancel(std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kBest) + "/cancel")),
      m_clear(std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kBest) + "/clear")),
      m_table(campaign_end ? kEnding : kBest),
      m_push_effect(make_push_screen_effect(*this, kBest)) {
  m_cancel->set_on_click([this] { on_cancel(); });
  m_clear->set_on_click([this] { on_clear(); });
  if (m_campaign_end) {
    set_up_ending();
  } else if (gleam::skin_access().value_exist(std::string(kBest) + "/heading", "position")) {
    // The board says what it holds, in the band above the rows.
    place_text(m_heading, std::string(kBest) + "/heading", gleam::skin_access().text(std::string(kBest) + "/@title"));
  }
  fill_table();
}

void BestResultsScreen::set_up_ending() {
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string path = kEnding;
  // Nobody clears the board while the story ends on it; back stands alone, where the skin says.
  m_clear->set_visible(false);
  if (skin.value_exist(path + "/cancel", "position")) m_cancel->set_position(skin.position(path + "/cancel"));
  place_text(m_heading, path + "/heading", skin.text(path + "/@title"));
  place_text(m_ending, path + "/text", skin.text(path + "/@text"));
  place_text(m_own, path + "/own_line", std::u16string());
}

BestResultsScreen::~BestResultsScreen() = default;

namespace {

// A block of words as high as its lines, never lower than the skin made it; how much it grew.
int grow_to_lines(gleam::TextSpot& spot, const std::string& path) {
  const math::Dimensions2 box = gleam::skin_access().dimensions(path);
  const int lines = spot.text().empty() ? 0 : spot.text_extent().height;
  const int grown = std::max(0, lines - box.height);
  spot.set_dimensions({box.width, box.height + grown});
  return grown;
}

}  // namespace

math::Point2<int> BestResultsScreen::lay_out_ending() {
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string path = kEnding;
  // The words come from the language's texts, whose lengths no skin can know.
  const int ending_grew = grow_to_lines(m_ending, path + "/text");
  const math::Point2<int> own_at = skin.position(path + "/own_line");
  m_own.set_position({own_at.x, own_at.y + ending_grew});
  const int own_grew = grow_to_lines(m_own, path + "/own_line");
  return {0, ending_grew + own_grew};
}

int32_t BestResultsScreen::ending_rows_that_fit(int table_top) const {
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string name = std::string(kEnding) + "/name";
  const int step = skin.int_pair_in(name, "offset", {0, 0}, bounds::place).y;
  Gleam::Font* font = skin.font_at(name + "/font");
  const int row_height = font != nullptr ? font->GetHeight() : 0;
  const int room = m_cancel->position().y - table_top - row_height;
  if (room < 0) return 0;
  if (step <= 0) return static_cast<int32_t>(kRows);
  return std::min(static_cast<int32_t>(kRows), room / step + 1);
}

void BestResultsScreen::fill_table() {
  core::Session* current = session();
  gleam::SkinAccess& skin = gleam::skin_access();
  // At the campaign's end the table is shorter, under the ending; the player's own row is found
  // in the whole table, so that a score below the shown rows still gets its place.
  // The ending's table is the menu's, shortened: never longer.
  int32_t shown =
      m_campaign_end
          ? skin.int_value_in(kEnding, "rows", static_cast<int>(kRows), varok::Range<int>{0, static_cast<int>(kRows)})
          : static_cast<int32_t>(kRows);
  const int32_t read = m_campaign_end ? std::numeric_limits<int32_t>::max() : shown;
  const std::vector<core::ResultEntry> entries =
      current != nullptr ? current->result_entry(read) : std::vector<core::ResultEntry>();
  m_table.clear();
  m_marked_row = 0;
  // Enabled again by a fill that finds rows, after a clear refilled the defaults.
  m_clear->set_enabled(!entries.empty());
  // The player's own: the best row of their name at the score the campaign ended with.
  std::string own_name;
  int32_t own_score = 0;
  int own_place = 0;
  if (m_campaign_end && current != nullptr && current->profile() != nullptr && current->progress() != nullptr) {
    own_name = current->profile()->name();
    own_score = current->progress()->score(logic::location_game);
    int place = 0;
    for (const core::ResultEntry& entry : entries) {
      const auto* score = dynamic_cast<const core::GameScoreResult*>(entry.result.get());
      if (score == nullptr) continue;
      ++place;
      if (entry.name == own_name && score->score() == own_score) {
        own_place = place;
        break;
      }
    }
  }
  math::Point2<int> table_shift{};
  // The player's own row, by its place in the table (0: after the rest), when it is shown.
  bool own_row = m_campaign_end && !own_name.empty();
  if (m_campaign_end) {
    const std::string key = std::string(kEnding) + (own_place > 0 ? "/@own" : "/@own_unranked");
    std::u16string line = skin.text(key);
    gleam::Skin::substitute({{u"%score%", to_wide(std::to_string(own_score))}, {u"%place%", to_wide(std::to_string(own_place))}},
                            line);
    m_own.set_text(own_name.empty() ? std::u16string() : line);
    table_shift = lay_out_ending();
    // The rows that fit above the buttons, the player's own among them when it follows the rest.
    const int32_t fit = ending_rows_that_fit(skin.position(std::string(kEnding) + "/name").y + table_shift.y);
    const bool own_row_after = own_row && (own_place == 0 || own_place > std::min(shown, fit));
    shown = std::max(0, std::min(shown, own_row_after ? fit - 1 : fit));
    // Words that leave no room for a row leave the score to the own line.
    own_row = own_row && fit > 0;
  }
  const int marked_place = own_row ? own_place : 0;
  // The stage and time columns keep their places in step with the rows, though no cell shows
  // in them.
  m_table.begin({"/name", "/game-stage", "/score", "/time"}, table_shift);
  int row = 0;
  int added = 0;
  for (const core::ResultEntry& entry : entries) {
    const auto* score = dynamic_cast<const core::GameScoreResult*>(entry.result.get());
    if (score == nullptr) {
      expect_failed("result");
      continue;
    }
    ++row;
    if (row > shown && row != marked_place) continue;
    m_table.add_row(to_wide(entry.name), score->score(), row == marked_place);
    ++added;
    if (row == marked_place) m_marked_row = added;
    if (row >= shown && (marked_place == 0 || marked_place <= row)) break;
  }
  // A score the table no longer keeps still shows as the player's own last line, without a place.
  if (own_row && own_place == 0) {
    m_table.add_row(to_wide(own_name), own_score, true);
    m_marked_row = added + 1;
  }
}

void BestResultsScreen::on_activated() {
  BasicScreen::on_activated();
  fill_table();
}

void BestResultsScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  m_heading.draw(g);
  if (m_campaign_end) {
    m_ending.draw(g);
    m_own.draw(g);
  }
  m_table.draw(g);
}

void BestResultsScreen::on_cancel() { system().pop(); }

void BestResultsScreen::on_clear() {
  SessionControllerBase* controller = session_controller();
  if (controller == nullptr) return;
  std::shared_ptr<ConfirmRemoveResultsScreen> confirm = ConfirmRemoveResultsScreen::create(system());
  confirm->set_notify(std::function<void()>([this] { on_clear_confirmed(); }));
  controller->push_modal_screen(confirm);
}

void BestResultsScreen::on_clear_confirmed() {
  core::Session* current = session();
  if (current == nullptr) return;
  current->results_cleared_check();
  current->fill_default_best_results();
}

// --- LevelRecordsScreen ---

std::shared_ptr<LevelRecordsScreen> LevelRecordsScreen::create(gleam::ScreenSystem& system, StrDup level_id) {
  return std::make_shared<LevelRecordsScreen>(system, level_id);
}

LevelRecordsScreen::LevelRecordsScreen(gleam::ScreenSystem& system, StrDup level_id)
    : BasicScreen(system, kRecords),
      m_ok(std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kRecords) + "/ok")),
      m_level_id(level_id),
      m_table(kRecords),
      m_push_effect(make_push_screen_effect(*this, kRecords)) {
  m_ok->set_on_click([this] { on_cancel(); });
  fill_table();
}

LevelRecordsScreen::~LevelRecordsScreen() = default;

void LevelRecordsScreen::fill_table() {
  m_table.clear();
  core::Session* current = session();
  if (current == nullptr) return;
  const core::ResultsManager::Records records = current->results_manager().records_list(m_level_id, kRows);
  if (records.empty()) return;
  m_table.begin({"/name", "/score"});
  for (const std::shared_ptr<core::LevelResultBase>& record : records) {
    const auto* score = dynamic_cast<const core::ScoreLevelResult*>(record.get());
    if (score == nullptr) continue;
    m_table.add_row(to_wide(record->player_name().str()), score->score());
  }
}

void LevelRecordsScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  m_table.draw(g);
}

void LevelRecordsScreen::on_cancel() { system().pop(); }

}  // namespace varok::game::gui
