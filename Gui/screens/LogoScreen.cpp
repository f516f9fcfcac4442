#include "Gui/screens/LogoScreen.h"

#include <memory>
#include <string>

#include "Core/TextConversions.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/LogoFaderScreen.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

// The names are used as they stand; the file system collapses the doubled separators and finds
// the picture's extension.
constexpr const char* kPublisherLogos[] = {"fsdata//splash2", "fsdata//splash1", "data//logo//developer"};
constexpr const char* kOwnLogos[] = {"data//logo//publisher", "data//logo//publisher2", "data//logo//developer"};

class LogoScreen : public gleam::LogoFaderScreen {
 public:
  LogoScreen(gleam::ScreenSystem& system, std::function<void()> callback)
      : gleam::LogoFaderScreen(system), m_callback(std::move(callback)) {
    set_time_step(update_step_seconds());
    on_finished([this] { m_finished = true; });
    m_files = logo_files(publisher_folder());
    if (gleam::app_config().get<bool>("debug/@skip_logo", false)) {
      m_finished = true;
    } else {
      // Only the first picture before the first frame: the program's start waits for what is
      // loaded here. The others follow once it is on screen, long before they fade in.
      while (m_next < kLogoCount && logo_count() == 0) load_next();
    }
    // No pointer over the logos, neither the system's nor the game's; the loading screen shows
    // it again as it closes.
    show_pointer(system, false);
  }
  ~LogoScreen() override { m_callback = nullptr; }

  void on_calculate() override {
    // One picture a step, so that no step stalls; and never an empty sequence while pictures
    // wait, which would end it.
    if (!m_finished && m_drawn && m_next < kLogoCount) load_next();
    while (!m_finished && m_next < kLogoCount && logo_count() == 0) load_next();
    gleam::LogoFaderScreen::on_calculate();
    if (!m_finished || !is_top()) return;
    // The pop runs at the start of the next calculate, before this screen could come here again.
    screen_system().pop();
    if (m_callback) m_callback();
  }

  void on_draw(Gleam::Graphics& g) override {
    gleam::LogoFaderScreen::on_draw(g);
    m_drawn = true;
  }

  bool drawn() const { return m_drawn; }

 private:
  static constexpr int kLogoCount = 3;

  void load_next() {
    const int i = m_next++;
    m_logos[i] = std::dynamic_pointer_cast<Gleam::MemoryImage>(gleam::skin_access().get_image_ptr(m_files[i], true));
    // A picture that is missing shortens the sequence.
    if (m_logos[i]) add_image_logo(m_logos[i]);
  }

  const char* const* m_files = nullptr;
  int m_next = 0;
  std::shared_ptr<Gleam::MemoryImage> m_logos[kLogoCount];
  std::function<void()> m_callback;
  bool m_finished = false;
  bool m_drawn = false;
};

std::unique_ptr<LogoScreen>& logo_screen() {
  static std::unique_ptr<LogoScreen> screen;
  return screen;
}

}  // namespace

const char* const* logo_files(const std::string& publisher) {
  return publisher == "brightwell" ? kPublisherLogos : kOwnLogos;
}

void show_logo_screen(gleam::ScreenSystem& system, std::function<void()> callback) {
  std::unique_ptr<LogoScreen>& screen = logo_screen();
  screen = std::make_unique<LogoScreen>(system, std::move(callback));
  system.push(*screen);
}

void destroy_logo_screen() { logo_screen().reset(); }

const screens::Screen* current_logo_screen() { return logo_screen().get(); }

bool logo_screen_drawn() { return logo_screen() && logo_screen()->drawn(); }

}  // namespace varok::game::gui
