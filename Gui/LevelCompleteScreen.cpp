/*
 * Turns a level result into one block of text and shows it on a modal screen whose title comes
 * from the skin. Every way of closing ends in close, which fires the callback at most once.
 */
#include "Gui/LevelCompleteScreen.h"

#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr const char* kScreen = "menu/LevelCompleteScreen";

std::u16string number(int32_t n) { return to_wide(std::to_string(n)); }

}  // namespace

LevelCompleteScreen::LevelCompleteScreen(gleam::ScreenSystem& system, const GameDesktop::LevelResult& result,
                                         std::function<void()> on_close)
    : ModalScreenWithText(system, kScreen), m_on_close(std::move(on_close)) {
  set_title_and_text(kScreen);
  // Comes after the skin's title and text, so that the result stands in the body.
  set_text(body(result));
}

std::u16string LevelCompleteScreen::body(const GameDesktop::LevelResult& result) {
  const gleam::SkinAccess& skin = gleam::skin_access();
  std::u16string text;
  for (const GameDesktop::BonusRow& row : result.bonus_rows) text += row.text + u": " + number(row.value) + u"\n";
  text += skin.text(std::string(kScreen) + "/previous_score") + u": " + number(result.previous_score) + u"\n";
  text += skin.text(std::string(kScreen) + "/score") + u": " + number(result.score) + u"\n";
  // The last line gets no line break, so the text ends without an empty row.
  text += skin.text(std::string(kScreen) + "/rank") + u": " + number(result.rank);
  return text;
}

void LevelCompleteScreen::close() {
  // Once: the callback takes the screen away.
  std::function<void()> on_close = std::move(m_on_close);
  // A moved-from function may still hold a target, so it is cleared explicitly and a second close
  // does nothing.
  m_on_close = nullptr;
  if (on_close) on_close();
}

}  // namespace varok::game::gui
