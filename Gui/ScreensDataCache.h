#pragma once
// Stands in for the preparation of coming screens in the background until it is built: nothing is
// prepared ahead, so there is nothing to cancel, wait for or pump.
namespace varok::game::gui {

class ScreensDataLoader {
 public:
  void join_all() {}
  void pump() {}
};

class ScreensDataCache {
 public:
  void cancel_all() {}
  ScreensDataLoader& loader() { return m_loader; }

 private:
  ScreensDataLoader m_loader;
};

}  // namespace varok::game::gui
