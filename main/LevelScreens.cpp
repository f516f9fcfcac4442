/*
 * Fills the set of callbacks through which a level prepares and opens its mini-games and dialogs.
 * The prepare calls put a request in the screen-data cache and note it in a list that the four
 * callbacks share; the open calls take a screen out of the cache, wire its callbacks and push it
 * modally. When the last copy of the callbacks goes, the list goes with it and cancels the
 * requests it still notes.
 */
#include "main/LevelScreens.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "main/DialogScreen.h"
#include "main/MiniGameScreen.h"
#include "main/ScreenData.h"

namespace varok::game::gui {

namespace {

// The level's requests still waiting in the cache.
class Prepared {
 public:
  Prepared() = default;
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  // The cache is looked up anew here, as it may be gone by the time the level's callbacks are
  // released; without one there is nothing to cancel.
  ~Prepared() {
    if (ScreensDataCache* cache = screens_data_cache())
      for (const std::shared_ptr<ScreenDataBasic>& data : m_requested) cache->cancel(data);
  }

  void request(std::shared_ptr<ScreenDataBasic> data) {
    ScreensDataCache* cache = screens_data_cache();
    if (cache == nullptr || !data) return;
    cache->request(data);
    m_requested.push_back(std::move(data));
  }

  std::shared_ptr<BasicScreen> take(const std::shared_ptr<ScreenDataBasic>& data) {
    ScreensDataCache* cache = screens_data_cache();
    if (cache == nullptr) return nullptr;
    std::shared_ptr<BasicScreen> screen = cache->take_screen(data);
    // Drops every noted request that the cache let go, not just this one, so that the destructor
    // cancels only what was still held at the last take or requested since.
    std::erase_if(m_requested, [cache](const std::shared_ptr<ScreenDataBasic>& held) { return !cache->holds(held); });
    return screen;
  }

 private:
  std::vector<std::shared_ptr<ScreenDataBasic>> m_requested;
};

std::shared_ptr<DialogScreenData> dialog_data(ScreenSystem& system, const std::string& id) {
  return std::make_shared<DialogScreenData>(system, string_from_default(), id);
}

}  // namespace

GameDesktop::LevelScreens level_screens(ScreenSystem& system) {
  auto prepared = std::make_shared<Prepared>();
  GameDesktop::LevelScreens screens;
  screens.prepare_mini_game = [prepared](int type, const std::string& key) {
    prepared->request(make_mini_game_screen_data(type, key));
  };
  screens.open_mini_game = [prepared, &system](int type, const std::string& key, std::function<void(bool)> on_end,
                                               std::function<void()> on_removed) {
    // Asked before the take: without a controller the answer is false and the prepared data stays
    // in the cache.
    SessionControllerBase* controller = system.session_controller().get();
    if (controller == nullptr) return false;
    auto screen = std::dynamic_pointer_cast<MiniGameScreen>(prepared->take(make_mini_game_screen_data(type, key)));
    if (!screen) return false;
    // One end callback serves both ways out, true for a completed game and false for a closed one,
    // so it is copied into each; on_removed has one user and is moved.
    screen->set_on_complete([on_end] { on_end(true); });
    screen->set_on_close([on_end] { on_end(false); });
    screen->set_on_removed(std::move(on_removed));
    controller->push_modal_screen(screen);
    return true;
  };
  screens.prepare_dialog = [prepared, &system](const std::string& id) { prepared->request(dialog_data(system, id)); };
  screens.open_dialog = [prepared, &system](const std::string& id, std::function<void()> notify) {
    SessionControllerBase* controller = system.session_controller().get();
    if (controller == nullptr) return false;
    auto screen = std::dynamic_pointer_cast<DialogScreen>(prepared->take(dialog_data(system, id)));
    if (!screen) return false;
    // The level stays in sight above the dialog's panel, as a level behind a campaign's dialog.
    screen->set_over_backdrop(true);
    screen->set_notify(std::move(notify));
    controller->push_modal_screen(screen);
    return true;
  };
  return screens;
}

}  // namespace varok::game::gui
