/*
 * Shows two score lists, the overall best results and the records of one level, as rows of text
 * spots laid out from the skin. Both screens own a ResultsTable and drive it in the same order:
 * clear, begin with the column names, then add_row for each usable entry; drawing only replays the
 * spots made then. The rows come from the current core::Session, and without one the tables stay
 * empty. The best results are read again on activation and can be cleared through a confirmation
 * screen, while the level records are read in the constructor.
 */
#include "Gui/BestResultsScreen.h"

#include "Core/PlayResult.h"
#include "Core/Profile.h"
#include "Core/ResultsManager.h"
#include "Core/Session.h"
#include "Gui/ConfirmationScreens.h"
#include "Gui/PushScreenEffects.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

constexpr const char* kBest = "menu/best-results";
constexpr const char* kRecords = "menu/LevelRecordsScreen";
constexpr uint32_t kRows = 10;

}  // namespace

// --- ResultsTable ---

void ResultsTable::begin(const std::vector<std::string>& columns) {
  // Takes each column's start and its step per row from the skin. Cells made earlier stay in
  // m_spots, so a refill has to call clear first.
  gleam::SkinAccess& skin = gleam::skin_access();
  m_columns.clear();
  for (const std::string& name : columns) {
    const std::string path = m_skin_path + name;
    // A column without an offset gets "0;0", which puts its cells of all rows in the same place.
    const logic::Vector2I step = logic::string_to_vector2i(skin.string(path, "offset", "0;0"), true);
    m_columns.push_back({name, skin.position(path), {step.x, step.y}});
  }
}

// The pointer leads into m_columns and holds only until begin rebuilds them. Null means that begin
// was not given this name.
ResultsTable::Column* ResultsTable::column(const std::string& name) {
  for (Column& c : m_columns)
    if (c.name == name) return &c;
  return nullptr;
}

std::shared_ptr<gleam::StringSpot> ResultsTable::add_spot() {
  return m_spots.emplace_back(std::make_shared<gleam::StringSpot>());
}

// A cell for a column that begin did not list is dropped without a report.
void ResultsTable::add_cell(const std::string& name, const std::u16string& text) {
  const Column* at = column(name);
  if (at == nullptr) return;
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string path = m_skin_path + name;
  std::shared_ptr<gleam::StringSpot> cell = add_spot();
  cell->set_font(skin.font_at(path + "/font"));
  cell->set_color(skin.color(path));
  cell->set_text(text);
  cell->set_position(at->at);
  // Measured last, since the size follows from the font and the text set above.
  cell->set_dimensions(cell->text_size());
}

void ResultsTable::add_row(const std::u16string& name, int32_t score) {
  add_cell("/name", name);
  add_cell("/score", to_wide(std::to_string(score)));
  // Every column moves on, also those that got no cell, so the next row lines up. With a start of
  // 40;100 and an offset of 0;20 the third row stands at 40;140.
  for (Column& c : m_columns) c.at = {c.at.x + c.step.x, c.at.y + c.step.y};
}

void ResultsTable::draw(Gleam::Graphics& g) {
  for (const std::shared_ptr<gleam::StringSpot>& cell : m_spots) cell->draw(g);
}

// --- BestResultsScreen ---

std::shared_ptr<BestResultsScreen> BestResultsScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<BestResultsScreen>(system);
}

BestResultsScreen::BestResultsScreen(gleam::ScreenSystem& system)
    : BasicScreen(system, kBest),
      m_cancel(std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kBest) + "/cancel")),
      m_clear(std::make_unique<gleam::ImageTextPushButton>(control(), std::string(kBest) + "/clear")),
      m_table(kBest),
      m_push_effect(make_push_screen_effect(*this, kBest)) {
  // The screen owns its buttons, so their handlers can hold a bare this.
  m_cancel->set_on_click([this] { on_cancel(); });
  m_clear->set_on_click([this] { on_clear(); });
  // Has to come after m_clear is made, because the fill sets its enabled state.
  fill_table();
}

BestResultsScreen::~BestResultsScreen() = default;

void BestResultsScreen::fill_table() {
  core::Session* current = session();
  const std::vector<core::ResultEntry> entries =
      current != nullptr ? current->result_entry(static_cast<int32_t>(kRows)) : std::vector<core::ResultEntry>();
  m_table.clear();
  // Enabled again by a fill that finds rows, after a clear refilled the defaults.
  m_clear->set_enabled(!entries.empty());
  if (entries.empty()) return;
  // The stage and time columns keep their places in step with the rows, though no cell shows
  // in them.
  m_table.begin({"/name", "/game-stage", "/score", "/time"});
  for (const core::ResultEntry& entry : entries) {
    const auto* score = dynamic_cast<const core::GameScoreResult*>(entry.result.get());
    if (score == nullptr) {
      // No row is added for such an entry, so the rows after it close up and leave no gap.
      expect_failed("result");
      continue;
    }
    m_table.add_row(to_wide(entry.name), score->score());
  }
}

void BestResultsScreen::on_activated() {
  BasicScreen::on_activated();
  // Brings in what changed since the constructor's fill, such as the defaults set by a confirmed
  // clear.
  fill_table();
}

void BestResultsScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  m_table.draw(g);
}

void BestResultsScreen::on_cancel() { system().pop(); }

void BestResultsScreen::on_clear() {
  SessionControllerBase* controller = session_controller();
  if (controller == nullptr) return;
  std::shared_ptr<ConfirmRemoveResultsScreen> confirm = ConfirmRemoveResultsScreen::create(system());
  // Nothing is cleared until the confirmation calls back. The callback holds a bare this, so the
  // screen has to exist for as long as it can be called.
  confirm->set_notify(std::function<void()>([this] { on_clear_confirmed(); }));
  controller->push_modal_screen(confirm);
}

void BestResultsScreen::on_clear_confirmed() {
  core::Session* current = session();
  if (current == nullptr) return;
  // Changes the session's results only. The table keeps its old rows until the next fill_table,
  // which on_activated runs.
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
  // Ok closes the screen just as a cancel would, since there is nothing to apply.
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
    // Records of another kind are passed over silently, whereas the best results report them.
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
