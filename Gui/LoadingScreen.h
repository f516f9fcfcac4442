#pragma once
// Stands in for the loading screen until it is built: with nothing to load, it leaves the stack
// as soon as it is shown and calls its close callback once, so the next screen stands in the
// same calculate.
#include <functional>
#include <memory>
#include <string>

#include "Gui/BasicScreen.h"

namespace varok::game::gui {

class ScreenSystem;

class LoadingScreen : public BasicScreen {
 public:
  LoadingScreen(ScreenSystem& system, const std::string& skin_path);
  static std::shared_ptr<BasicScreen> create(ScreenSystem& system, const std::string& skin_path);

  void set_on_close(std::function<void()> on_close) { m_on_close = std::move(on_close); }
  void on_activated() override;

 private:
  std::function<void()> m_on_close;
  bool m_finished = false;
};

}  // namespace varok::game::gui
