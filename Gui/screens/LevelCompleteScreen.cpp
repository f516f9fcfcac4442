/*
 * Runs the two modal screens that end a level. On the level-complete screen the setters just store
 * the scores, place and bonuses; each draw calls lines(), which lays the texts out afresh from the
 * skin, and then adds the rank line if the place earned one. The records and restart buttons both
 * pass through may_open() before they push another screen by way of the session controller. The
 * mission-failed screen hands its button's code to the notify callback and leaves the rest to it.
 */
#include "Gui/screens/LevelCompleteScreen.h"

#include "Gui/screens/BestResultsScreen.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/PushScreenEffects.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

constexpr const char* kScreen = "menu/LevelCompleteScreen";
constexpr const char* kFailed = "menu/mission-failed";
// The best places, and only they, get a rank line.
constexpr int32_t kRankedPlaces = 10;

// Builds a skin path below the screen's own: at("/result") is "menu/LevelCompleteScreen/result".
std::string at(const char* suffix) { return std::string(kScreen) + suffix; }
std::u16string number(int32_t n) { return to_wide(std::to_string(n)); }

}  // namespace

math::Point2<int> vector2i_scaled(math::Point2<int> v, int factor) { return {v.x * factor, v.y * factor}; }

LevelCompleteScreen::LevelCompleteScreen(gleam::ScreenSystem& system, StrDup level_id, std::function<void()> on_continue)
    : ModalScreenWithText(system, kScreen),
      m_level_id(level_id),
      m_continue(control(), at("/continue")),
      m_restart(control(), at("/restart")),
      m_records(control(), at("/records")),
      m_push_effect(make_push_screen_effect(*this, kScreen)) {
  set_title_and_text(kScreen);
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string rank = at("/result/top_rank");
  m_rank.set_word_break(false);
  m_rank.set_position(skin.position(rank));
  m_rank.set_dimensions(skin.dimensions(rank));
  m_rank.set_color(skin.color(rank));
  m_rank.set_font(skin.font_at(rank + "/font"));
  m_rank.set_align(1);
  m_continue.set_on_click(std::move(on_continue));
  // Stays hidden until set_restart_target() supplies the desktop that a restart needs.
  m_restart.hide();
  m_records.set_on_click([this] { on_records(); });
}

LevelCompleteScreen::~LevelCompleteScreen() = default;

bool LevelCompleteScreen::enable_flag() { return gleam::common_skin_access().bool_value(kScreen, "enable", true); }

// The desktop is kept as a plain pointer and not owned, so it must outlive this screen and a
// confirmation opened from it.
void LevelCompleteScreen::set_restart_target(GameDesktop* desktop) {
  m_restart_target = desktop;
  m_restart.set_on_click([this] { on_restart(); });
  m_restart.set_visible(true);
}

void LevelCompleteScreen::set_result(int32_t total_score, int32_t place) {
  m_has_result = true;
  m_total_score = total_score;
  m_place = place;
  // Place 3 takes its text from "/result/top_rank/place3". A place of 0 or 11 leaves the old text
  // in the spot, but rank_shown() then keeps it from being drawn.
  if (rank_shown()) m_rank.set_text(gleam::skin_access().text(at("/result/top_rank/place") + std::to_string(place)));
}

bool LevelCompleteScreen::rank_shown() const { return m_has_result && m_place >= 1 && m_place <= kRankedPlaces; }

// A press is dropped while a screen command still waits or another screen lies on top, so a quick
// second press does not stack a second screen. The controller is checked here because the callers
// use it without a test of their own.
bool LevelCompleteScreen::may_open() const {
  return system().commands_empty() && system().top_screen() == this && session_controller() != nullptr;
}

void LevelCompleteScreen::on_records() {
  if (!may_open()) return;
  session_controller()->push_modal_screen(LevelRecordsScreen::create(system(), m_level_id));
}

void LevelCompleteScreen::on_restart() {
  if (!may_open() || m_restart_target == nullptr) return;
  // The callbacks below capture the desktop and the screen system rather than this screen, so they
  // do not depend on it when they run.
  GameDesktop* desktop = m_restart_target;
  std::shared_ptr<ConfirmLevelRestartScreen> confirm =
      ConfirmLevelRestartScreen::create(system(), [desktop] { desktop->restart_level(); });
  gleam::ScreenSystem& screens = system();
  // The confirmation pops itself first; then this screen goes.
  confirm->set_notify(std::function<void()>([&screens] { screens.pop(); }));
  session_controller()->push_modal_screen(confirm);
}

std::vector<LevelCompleteScreen::Line> LevelCompleteScreen::lines() const {
  gleam::SkinAccess& skin = gleam::skin_access();
  std::vector<Line> out;
  const std::string level = at("/level_score");
  // The value shares its caption's font path. A path put here must end in "/font", because
  // on_draw() cuts those five characters off to find the colour's path.
  out.push_back({skin.text(level), skin.position(level), level + "/font"});
  out.push_back({number(m_level_score), skin.position(level + "/value"), level + "/font"});
  const std::string title = at("/table_bonuses/title");
  out.push_back({skin.text(title), skin.position(title), title + "/font"});
  const std::string table = at("/table_bonuses");
  const math::Dimensions2 step = skin.dimensions(table + "/strings_interval");
  const math::Point2<int> caption_at = skin.position(table + "/column0");
  const math::Point2<int> value_at = skin.position(table + "/column1");
  for (size_t i = 0; i < m_bonuses.size(); ++i) {
    // Row i lies i steps from the first: with a step of 0 by 30, the third row (i = 2) is 60 lower
    // in both columns.
    const math::Point2<int> offset = vector2i_scaled({step.width, step.height}, static_cast<int>(i));
    out.push_back({m_bonuses[i].text, {caption_at.x + offset.x, caption_at.y + offset.y}, table + "/font"});
    out.push_back({number(m_bonuses[i].value), {value_at.x + offset.x, value_at.y + offset.y}, table + "/font"});
  }
  // The total is left out until set_result() has been called, so a missing result does not show as
  // a 0.
  if (m_has_result) {
    const std::string total = at("/result/total_level_score");
    out.push_back({skin.text(total), skin.position(at("/result")), total + "/font"});
    out.push_back({number(m_total_score), skin.position(at("/result/value")), total + "/font"});
  }
  return out;
}

void LevelCompleteScreen::on_draw(Gleam::Graphics& g) {
  ModalScreenWithText::on_draw(g);
  gleam::SkinAccess& skin = gleam::skin_access();
  for (const Line& line : lines()) {
    Gleam::Font* font = skin.font_at(line.font_path);
    if (font == nullptr) continue;
    // The screen sets no colour of its own: each line takes its path's.
    g.SetColor(skin.color(line.font_path.substr(0, line.font_path.size() - 5)));
    g.SetFont(font);
    // A line's position is its top, while the text is drawn from its baseline, hence the ascent: a
    // top of 100 and an ascent of 20 give 120.
    g.DrawString(line.text, line.at.x, line.at.y + font->GetAscent());
  }
  if (rank_shown()) m_rank.draw(g);
}

// --- Mission failed ---

std::shared_ptr<MissionFailedScreen> MissionFailedScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<MissionFailedScreen>(system);
}

MissionFailedScreen::MissionFailedScreen(gleam::ScreenSystem& system)
    : ModalScreenWithText(system, kFailed), m_restart(control(), std::string(kFailed) + "/restart") {
  set_title_and_text(kFailed);
  m_restart.set_on_click([this] {
    // The callback is looked up at the press, so it may be set after construction; without one the
    // press does nothing.
    if (notify_code()) notify_code()(restart);
  });
}

MissionFailedScreen::~MissionFailedScreen() = default;

}  // namespace varok::game::gui
