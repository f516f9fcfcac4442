#pragma once
// Stands in for the level-complete screen until the flow screens are built: a dimmed screen over
// the finished level listing the bonus rows, the score before and after them and the place among
// the level's results. A click, Enter or Escape closes it.
#include <functional>
#include <string>

#include "Gui/GameDesktop.h"
#include "Gui/ModalScreenWithText.h"

namespace varok::game::gui {

class LevelCompleteScreen : public ModalScreenWithText {
 public:
  LevelCompleteScreen(gleam::ScreenSystem& system, const GameDesktop::LevelResult& result,
                      std::function<void()> on_close);

  void on_select() override { close(); }
  void on_forward() override { close(); }
  void on_cancel() override { close(); }

  // The rows as shown: "text: value" each, then the score and the place.
  static std::u16string body(const GameDesktop::LevelResult& result);

 private:
  void close();

  std::function<void()> m_on_close;
};

}  // namespace varok::game::gui
