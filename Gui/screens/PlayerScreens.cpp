/*
 * Runs the dialogs for naming, choosing and removing players, for continuing a saved game and for
 * picking a game mode. The player list works on the session's profiles directly: its rows follow
 * their order, and a chosen row is used as the profile index. The name dialog hands its result to
 * a callback, with an empty name meaning cancel, and does not close itself. The last two dialogs
 * only pass a button's code to their callback.
 */
#include "Gui/screens/PlayerScreens.h"

#include <string_view>

#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/ConfirmationScreens.h"
#include "Gui/play/PushScreenEffects.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Image.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

// Pixels of a new player's name: room for a few letters at least (a width of none would let no
// name be typed, and no player made), the window's width at most.
gleam::ConfigValueReadOnly<int> name_max_width("new_player_screen/@name_max_width", 100, Range<int>{16, 1024});

constexpr const char* kNewPlayer = "menu/new-player";
constexpr const char* kSelectPlayer = "menu/select-player";
constexpr const char* kContinueSavedGame = "menu/continue-saved-game";
constexpr const char* kSelectGameMode = "menu/select-gamemode";

std::unique_ptr<gleam::ImageTextPushButton> make_button(gleam::Control& parent, const std::string& path,
                                                        std::function<void()> on_click) {
  auto button = std::make_unique<gleam::ImageTextPushButton>(parent, path);
  button->set_on_click(std::move(on_click));
  return button;
}

// Logs out first when the player about to go is the one logged in, so that nobody plays on as a
// player the profiles file no longer holds.
void remove_player_at(core::Session& session, size_t index) {
  // The index is checked against the list as it is now. The login test compares profile pointers,
  // not names, and the list is saved only after the removal.
  core::ProfilesList& profiles = session.profiles();
  if (index >= profiles.profiles().size()) return;
  if (profiles.profiles()[index] == session.profile()) session.logout();
  profiles.remove_at(index);
  profiles.save();
}

}  // namespace

// Strips blanks, tabs and no-break spaces from both ends and leaves inner ones. In "  Ann " the
// first kept index is 2 and the last 4, so 4 - 2 + 1 = 3 characters remain; a name of blanks only
// gives an empty string.
std::u16string trimmed_player_name(const std::u16string& name) {
  constexpr std::u16string_view blanks = u" \t\u00A0";
  const size_t first = name.find_first_not_of(blanks);
  if (first == std::u16string::npos) return {};
  return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

bool new_player_name_acceptable(const std::u16string& name, const core::ProfilesList& profiles) {
  // A name of spaces only would greet nobody; "Ann " would be a second Ann in every list.
  const std::u16string trimmed = trimmed_player_name(name);
  if (trimmed.empty()) return false;
  // find() answers the list's size for a name that is not there, so equality means the name is
  // free.
  return profiles.find(to_narrow(trimmed)) == profiles.profiles().size();
}

// --- New player ---

NewPlayerScreen::NewPlayerScreen(gleam::ScreenSystem& system, bool cancel_allowed)
    : BasicModalScreen(system, dialog_base_path(kNewPlayer)), m_cancel_allowed(cancel_allowed) {
  const std::string key = kNewPlayer;
  m_edit = std::make_unique<gleam::EditBox>(control().impl(), key + "/edit");
  m_ok = make_button(control(), key + "/ok", [this] { on_forward(); });
  m_cancel = make_button(control(), key + "/cancel", [this] { on_cancel(); });
  m_push_effect = make_push_screen_effect(*this, key);
  // Each edit runs check_name(), which is what enables the OK button.
  m_edit->set_on_change([this] { check_name(); });
  m_edit->set_max_text_width(name_max_width.value());
  const int width = control().dimensions().width;
  if (!cancel_allowed) {
    // OK stands alone without Cancel, so it is centred: a button 200 wide on a screen 800 wide
    // goes to x 300. Its height on the screen stays as the skin has it.
    m_ok->set_position({(width - m_ok->dimensions().width) / 2, m_ok->position().y});
    m_cancel->hide();
  }
  // The name check runs only on a change, so the button has to start out disabled.
  m_ok->disable();
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string text = key + "/text";
  m_prompt.set_font(skin.font_at(text + "/font"));
  m_prompt.set_color(skin.color(text));
  m_prompt.set_text(skin.text(text));
  // A roomy area first, then the fit to the text; the centring below reads the fitted width, so it
  // has to come last.
  m_prompt.set_dimensions({1024, 768});
  m_prompt.fit_to_text();
  m_prompt.set_position({(width - m_prompt.dimensions().width) / 2, skin.int_value_in(text, "position_y", 0, bounds::place)});
}

NewPlayerScreen::~NewPlayerScreen() = default;

std::shared_ptr<NewPlayerScreen> NewPlayerScreen::create(gleam::ScreenSystem& system, bool cancel_allowed) {
  return std::make_shared<NewPlayerScreen>(system, cancel_allowed);
}

void NewPlayerScreen::on_activated() {
  BasicModalScreen::on_activated();
  m_edit->focus();
  // A screen pushed over another joins the widget manager after its activation: the box takes
  // the focus again in the first calculate.
  m_focus_pending = true;
}

void NewPlayerScreen::on_calculate() {
  BasicModalScreen::on_calculate();
  if (!m_focus_pending) return;
  // Cleared at once, so the focus is taken back a single time and not at every calculate.
  m_focus_pending = false;
  m_edit->focus();
}

// Without a session there is no list to compare with, and no name is accepted.
void NewPlayerScreen::check_name() {
  core::Session* current = session();
  const bool acceptable = current != nullptr && new_player_name_acceptable(m_edit->text(), current->profiles());
  m_ok->set_enabled(acceptable);
}

void NewPlayerScreen::on_forward() {
  // Enter reaches the screen whatever the button says; a refused name goes nowhere.
  if (!m_ok->is_enabled()) return;
  // Hands on the same trimmed form that the check approved, so "Ann " is passed as "Ann".
  if (m_on_name) m_on_name(to_narrow(trimmed_player_name(m_edit->text())));
}

// An empty name is the sign for cancel, which cannot be mistaken for a real one because empty
// names are refused. Where cancelling is not allowed, nothing happens and the dialog stays.
void NewPlayerScreen::on_cancel() {
  if (m_cancel_allowed && m_on_name) m_on_name(std::string());
}

void NewPlayerScreen::on_draw(Gleam::Graphics& g) {
  BasicModalScreen::on_draw(g);
  m_prompt.draw(g);
}

// --- Select player ---

SelectPlayerScreen::SelectPlayerScreen(gleam::ScreenSystem& system)
    : BasicModalScreen(system, dialog_base_path(kSelectPlayer)) {
  const std::string key = kSelectPlayer;
  m_ok = make_button(control(), key + "/ok", [this] { on_forward(); });
  m_new_player = make_button(control(), key + "/new-player", [this] { on_new_player(); });
  m_remove_player = make_button(control(), key + "/remove-player", [this] { on_remove_player(); });
  m_list = std::make_unique<gleam::ListBox>(control().impl(), key + "/list-box");
  m_list->set_on_double_click([this](int index) { choose(index); });
  m_push_effect = make_push_screen_effect(*this, key);
  fill_list();
}

SelectPlayerScreen::~SelectPlayerScreen() = default;

std::shared_ptr<SelectPlayerScreen> SelectPlayerScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<SelectPlayerScreen>(system);
}

// Adds one row per profile in the profiles' order; choose() and the removal rely on row and
// profile index being equal. Clearing first keeps repeated calls from doubling the rows.
void SelectPlayerScreen::fill_list() {
  m_list->clear();
  core::Session* current = session();
  if (current == nullptr) return;
  const core::ProfilesList& profiles = current->profiles();
  for (const std::shared_ptr<core::Profile>& profile : profiles.profiles()) m_list->add_line(to_wide(profile->name()));
  // The last player logged in is preselected; if that name is no longer listed, the first row is,
  // and an empty list gets no selection.
  const size_t last = profiles.find(current->last_logged_player());
  if (last < profiles.profiles().size() && static_cast<int>(last) < m_list->line_count())
    m_list->set_selected_index(static_cast<int>(last));
  else if (m_list->line_count() > 0)
    m_list->set_selected_index(0);
}

// Filled again at each activation, so the rows match the profiles as they are then and not as they
// were at construction.
void SelectPlayerScreen::on_activated() {
  BasicModalScreen::on_activated();
  fill_list();
}

void SelectPlayerScreen::on_calculate() {
  BasicModalScreen::on_calculate();
  // A negative index means no row is selected; there is then nobody to log in or remove, and both
  // buttons go off.
  const bool chosen = m_list->selected_index() >= 0;
  m_ok->set_enabled(chosen);
  m_remove_player->set_enabled(chosen);
}

void SelectPlayerScreen::on_cancel() { system().pop(); }

void SelectPlayerScreen::on_forward() { choose(m_list->selected_index()); }

// Shared by the OK button and a double click. The index is checked against the profiles
// themselves, not the rows, before it is used.
void SelectPlayerScreen::choose(int index) {
  core::Session* current = session();
  if (index < 0 || current == nullptr) return;
  const core::ProfilesList::Profiles& profiles = current->profiles().profiles();
  if (static_cast<size_t>(index) >= profiles.size()) return;
  // After the pop only locals and the session are used, nothing of this screen. The old player is
  // logged out before the new one comes in.
  system().pop();
  current->logout();
  current->log_in(profiles[static_cast<size_t>(index)]);
}

void SelectPlayerScreen::on_new_player() {
  SessionControllerBase* controller = session_controller();
  if (controller == nullptr) return;
  // Cancelling is allowed here, since this list is still underneath to go back to.
  std::shared_ptr<NewPlayerScreen> screen = NewPlayerScreen::create(system(), true);
  screen->set_on_name([this](const std::string& name) { on_name(name); });
  controller->push_modal_screen(screen);
}

// The first pop closes the name dialog. An empty name, from its Cancel, stops there with the
// player list showing; a real name goes on to log in and closes the list too.
void SelectPlayerScreen::on_name(const std::string& name) {
  system().pop();
  core::Session* current = session();
  if (name.empty() || current == nullptr) return;
  core::ProfilesList& profiles = current->profiles();
  profiles.add_unique(std::make_shared<core::Profile>(name));
  // Looked up again after adding, so the profile logged in is the one the list holds, whichever
  // object that is.
  const size_t found = profiles.find(name);
  if (found < profiles.profiles().size()) current->log_in(profiles.profiles()[found]);
  system().pop();
}

void SelectPlayerScreen::on_remove_player() {
  SessionControllerBase* controller = session_controller();
  const int index = m_list->selected_index();
  if (controller == nullptr || index < 0) return;
  std::shared_ptr<ConfirmRemovePlayerScreen> confirm =
      ConfirmRemovePlayerScreen::create(system(), to_narrow(m_list->line_text(index)));
  // The selected row is read anew when the answer arrives and checked again, as the index above
  // served only to show the name.
  confirm->set_notify([this] {
    if (core::Session* current = session(); current != nullptr && m_list->selected_index() >= 0)
      remove_player_at(*current, static_cast<size_t>(m_list->selected_index()));
  });
  controller->push_modal_screen(confirm);
}

// --- Continue saved game ---

ContinueSavedGameScreen::ContinueSavedGameScreen(gleam::ScreenSystem& system)
    : ModalScreenWithText(system, kContinueSavedGame) {
  const std::string key = kContinueSavedGame;
  gleam::SkinAccess& skin = gleam::skin_access();
  // Only font and colour are set here; on_draw() draws both texts whatever they hold by then.
  m_score.set_font(skin.font_at(key + "/score/font"));
  m_score.set_color(skin.color(key + "/score"));
  m_game_stage.set_font(skin.font_at(key + "/game-stage/font"));
  m_game_stage.set_color(skin.color(key + "/game-stage"));
  // The codes the callback gets: 1 loads the saved game, 2 starts a new one, 0 cancels.
  m_load = make_button(control(), key + "/load-saved-game", [this] { answer(1); });
  m_start_new = make_button(control(), key + "/start-new-game", [this] { answer(2); });
  m_cancel = make_button(control(), key + "/cancel", [this] { answer(0); });
  m_push_effect = make_push_screen_effect(*this, key);
}

ContinueSavedGameScreen::~ContinueSavedGameScreen() = default;

std::shared_ptr<ContinueSavedGameScreen> ContinueSavedGameScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<ContinueSavedGameScreen>(system);
}

// Only reports the code and does not pop the screen; with no callback set, a button does nothing.
void ContinueSavedGameScreen::answer(int32_t code) {
  if (notify_code()) notify_code()(code);
}

// Gives the same code as the Cancel button, so the callback need not tell them apart.
void ContinueSavedGameScreen::on_cancel() { answer(0); }

void ContinueSavedGameScreen::on_draw(Gleam::Graphics& g) {
  // The base draws first, so that the score and stage lie over what it draws.
  ModalScreenWithText::on_draw(g);
  m_score.draw(g);
  m_game_stage.draw(g);
}

// --- Select game mode ---

SelectGameModeScreen::SelectGameModeScreen(gleam::ScreenSystem& system) : ModalScreenWithText(system, kSelectGameMode) {
  const std::string key = kSelectGameMode;
  // Codes differ from the saved-game dialog: 0 is the campaign, 1 the single game and 2 the way
  // back, so here 0 is a choice and not a cancel.
  m_campaign = make_button(control(), key + "/campaign", [this] { answer(0); });
  m_single = make_button(control(), key + "/single", [this] { answer(1); });
  m_back = make_button(control(), key + "/back", [this] { answer(2); });
}

SelectGameModeScreen::~SelectGameModeScreen() = default;

std::shared_ptr<SelectGameModeScreen> SelectGameModeScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<SelectGameModeScreen>(system);
}

// Passes the code on and leaves the screen on the stack; without a callback the click has no
// effect.
void SelectGameModeScreen::answer(int32_t code) {
  if (notify_code()) notify_code()(code);
}

}  // namespace varok::game::gui
