#include "Gui/screens/SessionController.h"

#include <algorithm>

#include "Core/Session.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/LoadingScreen.h"
#include "Gui/screens/LogoScreen.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

struct SessionControllerBase_Impl_ {
  SessionControllerBase_Impl_(ScreenSystem& s, core::ProfilesList& p) : system(s), profiles(p) {}
  virtual ~SessionControllerBase_Impl_() = default;

  ScreenSystem& system;
  core::ProfilesList& profiles;
  core::Session* session = nullptr;
  SessionControllerBase::Screens screens;
};

SessionControllerBase::SessionControllerBase(std::unique_ptr<SessionControllerBase_Impl_> impl)
    : m_impl(std::move(impl)) {}

SessionControllerBase::~SessionControllerBase() = default;

void SessionControllerBase::update(int64_t elapsed_us) {
  on_update();
  // A screen held nowhere else is destroyed here, before the screens' own updates of this calculate.
  // Screens that left together go from the top down: one may still need the screen beneath it as
  // it goes (a level's screen tells the map's campaign flow that the level is left).
  Screens gone;
  std::erase_if(m_impl->screens, [&gone](const std::shared_ptr<BasicScreen>& screen) {
    if (!screen->removed()) return false;
    gone.push_back(screen);
    return true;
  });
  while (!gone.empty()) gone.pop_back();
  if (m_impl->session) m_impl->session->on_update(elapsed_us);
}

void SessionControllerBase::push_screen(std::shared_ptr<BasicScreen> screen) {
  if (!screen) return;
  m_impl->screens.push_back(screen);
  m_impl->system.push(*screen);
}

void SessionControllerBase::push_modal_screen(std::shared_ptr<BasicScreen> screen) {
  if (!screen) return;
  m_impl->screens.push_back(screen);
  m_impl->system.push_modal(*screen);
}

void SessionControllerBase::pop_screen() { m_impl->system.pop(); }

ScreenSystem& SessionControllerBase::screen_system() const { return m_impl->system; }
core::Session* SessionControllerBase::session() const { return m_impl->session; }
void SessionControllerBase::set_session(core::Session* session) { m_impl->session = session; }
const SessionControllerBase::Screens& SessionControllerBase::screens() const { return m_impl->screens; }

void SessionControllerBase::release_screens() {
  // Top first, so that no screen is uncovered on the way out.
  while (!m_impl->screens.empty()) m_impl->screens.pop_back();
}

struct SingleSessionController::Impl_ : SessionControllerBase_Impl_ {
  Impl_(ScreenSystem& s, core::ProfilesList& p) : SessionControllerBase_Impl_(s, p), single(p) {}
  ~Impl_() override {
    // The screens may still reach the session while they go.
    screens.clear();
  }
  core::SingleSession single;
};

SingleSessionController::SingleSessionController(ScreenSystem& system, core::ProfilesList& profiles)
    : SessionControllerBase(std::make_unique<Impl_>(system, profiles)) {
  set_session(&static_cast<Impl_&>(impl()).single);
}

SingleSessionController::~SingleSessionController() {
  // The logo screen is the module's, but it calls back into this controller.
  destroy_logo_screen();
}

void SingleSessionController::do_start() {
  show_logo_screen(screen_system(), [this] { show_loading_screen(); });
}

void SingleSessionController::on_update() {
  // The logos, once popped, go in the step after their pop, while the loading screen shows.
  const screens::Screen* logo = current_logo_screen();
  if (logo == nullptr) return;
  for (std::size_t i = 0; i < screen_system().stack_size(); ++i)
    if (screen_system().entry(i) == logo) return;
  if (!screen_system().commands_empty()) return;
  destroy_logo_screen();
}

void SingleSessionController::show_loading_screen() {
  std::shared_ptr<BasicScreen> made = LoadingScreen::create(screen_system(), "menu/loading");
  auto* loading_screen = dynamic_cast<LoadingScreen*>(made.get());
  if (!VAROK_EXPECT(loading_screen)) {
    // Nothing could lead on from it: the menu follows at once.
    show_main_menu();
    return;
  }
  // The loading screen itself applies the user's settings as it finishes.
  loading_screen->set_on_close([this] { show_main_menu(); });
  push_screen(made);
}

void SingleSessionController::show_main_menu() {
  destroy_logo_screen();
  push_screen(MainMenuScreen::create(screen_system()));
}

}  // namespace varok::game::gui
