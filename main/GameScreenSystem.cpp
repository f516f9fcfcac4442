/*
 * Leads the player from the logos to a title screen and on into demo levels, and keeps the screens
 * alive meanwhile. Once the session reports the skins loaded, the logos run, and their end pushes
 * the title, whose keys and buttons open levels through the session controller. The underlying
 * screen system is given references to screens, while the controller holds shared pointers to
 * them. A screen that leaves must therefore stay owned until the stack has dropped it, which the
 * controller checks on every update.
 */
#include "main/GameScreenSystem.h"

#include <algorithm>

#include "Gui/BasicScreen.h"
#include "Gui/LogoScreen.h"
#include "main/GameScreen.h"
#include "framework/app/GleamAppBase.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/App.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTitlePath = "menu/title";
constexpr const char* kTooltipPath = "menu/tooltip";
// Takes the number keys of the demo levels over the title.
class LevelKeysControl : public gleam::Control {
 public:
  LevelKeysControl(gleam::Control& parent, std::function<void(int)> on_number)
      : gleam::Control(parent, std::string()), m_on_number(std::move(on_number)) {}
  // Claims just the number keys: the control spans the whole title, so claiming more would take in
  // clicks meant for the buttons.
  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override {
    result.set(number(event) > 0);
  }
  // Needs an event that accept_event has claimed. The title's callback subtracts 1 to get an
  // index, so a 0 must not reach it.
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override {
    m_on_number(number(event));
    result.set(true);
  }

 private:
  // 1 to 8 for the keys '1' to '8' going down; 0 for anything else.
  static int number(const gleam::events::Event& event) {
    const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event);
    // Repeats count as 0, so holding a key down does not ask for the level again.
    if (key == nullptr || key->repeat() || key->key() < '1' || key->key() > '8') return 0;
    return key->key() - '0';
  }
  std::function<void(int)> m_on_number;
};

// Seconds per character of the title's caption as it writes itself out.
constexpr float kRevealStep = 0.08f;

}  // namespace

// Missing entries fall back to the defaults given here. Volumes are clamped, so a stored 130 reads
// as 100 and -5 as 0.
UserOptions::UserOptions(ScreenSystem& /*system*/) {
  gleam::Config& user = gleam::user_config();
  full_screen = user.get<bool>("screen/@full_screen", false);
  acceleration_3d = user.get<bool>("screen/@acceleration_3d", true);
  custom_cursors = user.get<bool>("screen/@custom_cursors", true);
  sound_volume = std::clamp(user.get<int>("sound/@volume", 100), 0, 100);
  music_volume = std::clamp(user.get<int>("music/@volume", 100), 0, 100);
}

TitleScreen::TitleScreen(ScreenSystem& system)
    : gleam::BasicScreen(system, kTitlePath), m_step(system.step_seconds()) {
  const std::string path = kTitlePath;
  m_background = gleam::common_skin().image_at(path + "/background", false);
  m_caption = std::make_unique<gleam::StaticText>(control(), path + "/caption");
  m_hint = std::make_unique<gleam::StaticText>(control(), path + "/hint");
  for (gleam::StaticText* text : {m_caption.get(), m_hint.get()}) text->spot().set_align(1);
  m_caption->start_reveal(1, kRevealStep);
  // A lantern that fails to load is reported and left out; the rest of the title is still built.
  try {
    m_lantern.load_from_skin(path + "/lantern");
    m_lantern.play();
  } catch (const std::exception& e) {
    report_data_fault(std::string("The title's lantern is left out: ") + e.what());
  }
  m_bell = std::make_unique<gleam::ImagePushButton>(control(), path + "/bell");
  m_bell->set_tooltip(gleam::TextTooltip::create(kTooltipPath, u"menu/title/bell"));
  // Over the title picture, which covers the screen's own background.
  m_emblem = gleam::common_skin().animation_render(path + "/emblem");
  const math::Point2<int> at = gleam::common_skin().position(path + "/emblem");
  m_emblem->set_position(static_cast<float>(at.x), static_cast<float>(at.y));
  m_sail = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/sail");
  m_sail->set_on_click([this] { open_level("garden"); });
  m_leave = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/leave");
  m_leave->set_on_click([this] { on_escape(); });
  // Key n picks entry n - 1: '3' opens "pantry".
  m_level_keys = std::make_unique<LevelKeysControl>(control(), [this](int n) {
    open_level(demo_levels()[static_cast<size_t>(n - 1)]);
  });
  m_level_keys->set_position({0, 0});
  m_level_keys->set_dimensions(control().dimensions());
}

// The order is the key mapping, and the list must keep at least eight entries because the keys go
// up to '8'.
const std::vector<std::string>& TitleScreen::demo_levels() {
  static const std::vector<std::string> levels = {"pier", "garden", "pantry", "study", "orchard", "attic", "twins", "cellar"};
  return levels;
}

// Does nothing unless the title is on top and a session controller exists, so a request made under
// another screen is dropped. When no game screen can be made, the title simply stays.
void TitleScreen::open_level(const std::string& name) {
  auto& game = static_cast<ScreenSystem&>(screen_system());
  if (game.top_screen() != this || game.session_controller() == nullptr) return;
  std::shared_ptr<GameScreen> screen = make_game_screen(demo_level_data(game, name));
  if (screen) game.session_controller()->push_screen(screen);
}

TitleScreen::~TitleScreen() = default;

// Each update advances the animations by the fixed step read at construction, not by measured
// time.
void TitleScreen::on_calculate() {
  gleam::BasicScreen::on_calculate();
  m_lantern.update(m_step);
  m_emblem->add_time(m_step);
  m_caption->update_reveal(m_step);
}

// The background goes first, stretched from its full size to the screen; drawn later, it would
// cover the emblem and the lantern.
void TitleScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = gleam::screen_size();
  if (m_background) {
    g.DrawImageStretched(m_background.get(), Gleam::Rect(0, 0, size.width, size.height),
                         Gleam::Rect(0, 0, m_background->width, m_background->height));
  }
  m_emblem->render(g);
  m_lantern.draw(g);
}

void TitleScreen::on_escape() {
  auto& game = static_cast<ScreenSystem&>(screen_system());
  if (game.app().close_request()) game.app().Shutdown();
}

LoadingScreen::LoadingScreen(ScreenSystem& system) : gleam::BasicScreen(system, std::string()) {}

SessionControllerBase::SessionControllerBase(ScreenSystem& system)
    : m_system(system), m_session(system.profiles(), Gleam::GetAppDataFolder()) {
  // The skins are loaded: the game opens with its logos.
  m_session.game_packet_sender().subscribe(logic::game_action_skins_loaded, [this](const logic::GameAction&) {
    show_logo_screen(m_system, [this] {
      // Only notes the end of the logos; the logo screen is destroyed in on_calculate, not inside
      // its own callback.
      m_logos_over = true;
      push_screen(std::make_shared<TitleScreen>(m_system));
    });
  });
}

// Popping from the back fixes the order of release, which the vector's own destructor does not
// promise.
SessionControllerBase::~SessionControllerBase() {
  destroy_logo_screen();
  m_retired.clear();
  // Top first, so that no screen is uncovered on the way out.
  while (!m_screens.empty()) m_screens.pop_back();
}

// The screen must not be null. It is handed to the system before the move, which leaves the
// parameter empty.
void SessionControllerBase::push_screen(std::shared_ptr<gleam::BasicScreen> screen) {
  m_system.push(*screen);
  m_screens.push_back(std::move(screen));
}

void SessionControllerBase::push_modal_screen(std::shared_ptr<gleam::BasicScreen> screen) {
  m_system.push_modal(*screen);
  m_screens.push_back(std::move(screen));
}

// The screen moves to m_retired instead of being freed, since the system may still refer to it
// until the pop has run. With no screens this does nothing.
void SessionControllerBase::pop_screen() {
  if (m_screens.empty()) return;
  m_system.pop();
  m_retired.push_back(m_screens.back());
  m_screens.pop_back();
}

void SessionControllerBase::on_calculate() {
  if (m_logos_over) {
    m_logos_over = false;
    destroy_logo_screen();
  }
  // A game screen pops itself; the controller lets it go once its pop has run.
  std::erase_if(m_screens, [](const std::shared_ptr<gleam::BasicScreen>& s) {
    // The title derives directly from gleam::BasicScreen, so this cast gives null for it and it
    // stays until pop_screen or the destructor.
    const auto* game_screen = dynamic_cast<const BasicScreen*>(s.get());
    return game_screen != nullptr && game_screen->removed();
  });
  std::erase_if(m_retired, [this](const std::shared_ptr<gleam::BasicScreen>& s) { return !m_system.contains(s.get()); });
}

// The controller's constructor calls back into this half-built object for profiles(). That works
// because m_profiles is declared, and so initialized, before m_controller.
ScreenSystem::ScreenSystem(Gleam::WidgetManager& widgets, Gleam::ResourceManager* resources,
                           core::ProfilesList& profiles, gleam::App& app)
    : gleam::ScreenSystem(widgets), m_app(app), m_profiles(profiles), m_resources(resources),
      m_controller(std::make_unique<SessionControllerBase>(*this)) {}

// The reset clears the pointer before deleting the controller, so session_controller() gives null
// while the screens are torn down.
ScreenSystem::~ScreenSystem() { m_controller.reset(); }

void ScreenSystem::on_calculate() {
  // The cursor follows the pointer and the user's choice of custom cursors every frame.
  const math::Point2<int> pointer = input().position();
  m_cursors.set_cursor_pos(pointer.x, pointer.y);
  m_cursors.create_cursors(gleam::user_config().get<bool>("screen/@custom_cursors", true));
  // The controller may already have been released while updates still run.
  if (m_controller) m_controller->on_calculate();
}

void ScreenSystem::release_session_controller() { m_controller.reset(); }

// Converts milliseconds to seconds: a 10 ms tick gives 0.01.
float ScreenSystem::step_seconds() const { return static_cast<float>(m_app.update_step_ms()) / 1000.0f; }

}  // namespace varok::game::gui
