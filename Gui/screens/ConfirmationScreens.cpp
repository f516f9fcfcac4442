/*
 * Puts the questions on one base, which builds the buttons from the skin key and leads their
 * clicks to the virtual on_forward and on_cancel. Each question overrides these two with its own
 * answer, so a click and a direct call of the method take the same path. The screens only ask: the
 * work that follows an OK is done by the callbacks given to them or by whoever receives the game
 * action.
 */
#include "Gui/screens/ConfirmationScreens.h"

#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/PushScreenEffects.h"
#include "framework/graphics/Image.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

// Made on first use, so logging does not depend on the order in which static objects of different
// files are set up.
LogCategory& screens_log() {
  static LogCategory category("Game.Screens", log_information_bit);
  return category;
}

constexpr const char* kCloseGame = "menu/confirm-close-game";
constexpr const char* kShuffle = "menu/match_lines_need_shuffle";
constexpr const char* kLevelRestart = "menu/ConfirmLevelRestartScreen";
constexpr const char* kRemovePlayer = "menu/confirm-remove-player";
constexpr const char* kRemoveResults = "menu/confirm-remove-results";
constexpr const char* kTakeObj = "menu/ConfirmTakeObjScreen";

// Pops, then calls the callback when there is one: the callback runs with the pop queued.
void pop_then(ModalScreenWithText& screen, const std::function<void()>& callback) {
  screen.system().pop();
  if (callback) callback();
}

}  // namespace

ConfirmationScreen::ConfirmationScreen(gleam::ScreenSystem& system, const std::string& skin_key, bool with_cancel)
    : ModalScreenWithText(system, skin_key) {
  m_ok = std::make_unique<gleam::ImageTextPushButton>(control(), skin_key + "/ok");
  // The call is virtual and runs at click time, so it reaches the derived question's answer
  // although the handler is set in the base constructor.
  m_ok->set_on_click([this] { on_forward(); });
  // Without a cancel button m_cancel stays null, but on_cancel can still be called and must answer
  // the question.
  if (with_cancel) {
    m_cancel = std::make_unique<gleam::ImageTextPushButton>(control(), skin_key + "/cancel");
    m_cancel->set_on_click([this] { on_cancel(); });
  }
  m_push_effect = make_push_screen_effect(*this, skin_key);
}

ConfirmationScreen::~ConfirmationScreen() = default;

// --- Close game ---

std::shared_ptr<ConfirmCloseGameScreen> ConfirmCloseGameScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<ConfirmCloseGameScreen>(system);
}

ConfirmCloseGameScreen::ConfirmCloseGameScreen(gleam::ScreenSystem& system)
    : ConfirmationScreen(system, kCloseGame, true) {}

// The same order as pop_then, written out so that the second log line comes between the pop and
// the callback, and only when there is a callback.
void ConfirmCloseGameScreen::on_forward() {
  (screens_log().begin_line() << "ConfirmCloseGameScreen::on_forward()").end();
  system().pop();
  if (notify()) {
    (screens_log().begin_line() << "ConfirmCloseGameScreen::on_forward() -> m_notify()").end();
    notify()();
  }
}

// Here a cancel is reported too, through a callback apart from the one for OK.
void ConfirmCloseGameScreen::on_cancel() { pop_then(*this, m_on_cancel); }

// --- Match-lines shuffle ---

std::shared_ptr<MatchLinesNeedShuffleScreen> MatchLinesNeedShuffleScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<MatchLinesNeedShuffleScreen>(system);
}

MatchLinesNeedShuffleScreen::MatchLinesNeedShuffleScreen(gleam::ScreenSystem& system)
    : ConfirmationScreen(system, kShuffle, false) {}

void MatchLinesNeedShuffleScreen::on_forward() { pop_then(*this, notify()); }
// There is no cancel button on this question; a cancel that arrives another way closes it without
// calling notify().
void MatchLinesNeedShuffleScreen::on_cancel() { system().pop(); }

// --- Level restart ---

std::shared_ptr<ConfirmLevelRestartScreen> ConfirmLevelRestartScreen::create(gleam::ScreenSystem& system,
                                                                             std::function<void()> restart_level) {
  return std::make_shared<ConfirmLevelRestartScreen>(system, std::move(restart_level));
}

ConfirmLevelRestartScreen::ConfirmLevelRestartScreen(gleam::ScreenSystem& system, std::function<void()> restart_level)
    : ConfirmationScreen(system, kLevelRestart, true), m_restart_level(std::move(restart_level)) {
  set_text(gleam::skin_access().text(std::string(kLevelRestart) + "/@text"));
}

void ConfirmLevelRestartScreen::on_forward() {
  // The base handler runs first, before the callbacks are copied and the pop is requested.
  ConfirmationScreen::on_forward();
  // Copies: the callback may let the screen go.
  const std::function<void()> callback = notify();
  const std::function<void()> restart = m_restart_level;
  pop_then(*this, callback);
  // Runs last, after the pop and the notify callback, and from the local copy: by now the screen
  // and its members may be gone. Either callback may be empty without holding up the other.
  if (restart) restart();
}

void ConfirmLevelRestartScreen::on_cancel() {
  ConfirmationScreen::on_cancel();
  system().pop();
}

// --- Remove player ---

std::shared_ptr<ConfirmRemovePlayerScreen> ConfirmRemovePlayerScreen::create(gleam::ScreenSystem& system,
                                                                             const std::string& name) {
  return std::make_shared<ConfirmRemovePlayerScreen>(system, name);
}

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(gleam::ScreenSystem& system, const std::string& name)
    : ConfirmationScreen(system, kRemovePlayer, true) {
  gleam::SkinAccess& language = gleam::skin_access();
  const std::string path = std::string(kRemovePlayer) + "/name";
  m_name.set_font(language.font_at(path + "/font"));
  m_name.set_color(language.color(path));
  m_name.set_text(to_wide(name));
  // Without a font there is nothing to measure the name with, so its size stays zero.
  const math::Dimensions2 size = m_name.font() != nullptr ? m_name.text_size() : math::Dimensions2{};
  // The name is centred on the background picture when there is one, otherwise on the whole
  // control. A width of 400 and a name 120 wide give x = (400 - 120) / 2 = 140; the skin decides
  // only the y.
  const int width = background() ? background()->width : control().dimensions().width;
  m_name.set_position({(width - size.width) / 2, language.position(path).y});
  m_name.set_dimensions(size);
}

// Removes nobody itself: OK only reports through the callback, and a cancel reports nothing.
void ConfirmRemovePlayerScreen::on_forward() { pop_then(*this, notify()); }
void ConfirmRemovePlayerScreen::on_cancel() { system().pop(); }

// The name line is a plain member drawn by hand; it comes after the base so that it lies on top of
// what the base draws.
void ConfirmRemovePlayerScreen::on_draw(Gleam::Graphics& g) {
  ConfirmationScreen::on_draw(g);
  m_name.draw(g);
}

// --- Remove results ---

std::shared_ptr<ConfirmRemoveResultsScreen> ConfirmRemoveResultsScreen::create(gleam::ScreenSystem& system) {
  return std::make_shared<ConfirmRemoveResultsScreen>(system);
}

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen(gleam::ScreenSystem& system)
    : ConfirmationScreen(system, kRemoveResults, true) {}

// Nothing is cleared here; that is left to the callback, which runs after the pop is requested.
void ConfirmRemoveResultsScreen::on_forward() { pop_then(*this, notify()); }
void ConfirmRemoveResultsScreen::on_cancel() { system().pop(); }

// --- Take object ---

std::shared_ptr<ConfirmTakeObjScreen> ConfirmTakeObjScreen::create(gleam::ScreenSystem& system, int value) {
  return std::make_shared<ConfirmTakeObjScreen>(system, value);
}

// The value takes no part in the question or in the answer sent; it is only kept to be read back
// through value().
ConfirmTakeObjScreen::ConfirmTakeObjScreen(gleam::ScreenSystem& system, int value)
    : ConfirmationScreen(system, kTakeObj, true), m_value(value) {
  set_text(gleam::skin_access().text(std::string(kTakeObj) + "/@text"));
}

// Both answers go through answer(), so a cancel is sent as an explicit false rather than passing
// in silence.
void ConfirmTakeObjScreen::on_forward() {
  ConfirmationScreen::on_forward();
  answer(true);
}

void ConfirmTakeObjScreen::on_cancel() {
  ConfirmationScreen::on_cancel();
  answer(false);
}

void ConfirmTakeObjScreen::answer(bool take) {
  GameAppAccess* app = find_game_app_access();
  // Without the application or its sender nothing is sent, yet the pop below still runs, so the
  // question does not stay on the screen.
  if (logic::GamePacketSender* bus = app != nullptr ? app->game_packet_sender() : nullptr) {
    logic::GameAction action(logic::game_action_confirm_take_answer,
                             std::make_shared<logic::GameActionData_Bool>(take));
    bus->send(action);
  }
  system().pop();
}

}  // namespace varok::game::gui
