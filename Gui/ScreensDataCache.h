#pragma once
// Stands in for the preparation of coming screens in the background until it is built: nothing is
// prepared ahead, so there is nothing to cancel, wait for or pump.
#include <memory>

namespace varok::game::gui {

class BasicScreen;
class ScreenDataBasic;

class ScreensDataLoader {
 public:
  void join_all() {}
  void pump() {}
};

class ScreensDataCache {
 public:
  void cancel_all() {}
  // Nothing is prepared ahead yet: the data loads when its screen is taken.
  void request(const std::shared_ptr<ScreenDataBasic>& /*data*/) {}
  // Loads the data on the calling (main) thread and builds its screen: the dialog screen for
  // dialog data, the game screen for game data; null, noted, when none can be made. The game's
  // screens build it, so only the program links it.
  std::shared_ptr<BasicScreen> take_screen(const std::shared_ptr<ScreenDataBasic>& data);
  ScreensDataLoader& loader() { return m_loader; }

 private:
  ScreensDataLoader m_loader;
};

}  // namespace varok::game::gui
