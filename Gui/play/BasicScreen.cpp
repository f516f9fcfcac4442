/*
 * Gives the game's screens their music, push transition and popped flag on top of the framework's
 * screen. The constructor reads the playlist from the skin and makes the effect; each activation
 * then asks the application for the playlist, and each push wraps the kept effect in a fresh
 * framework effect. The modal screen adds only a private part of its own.
 */
#include "Gui/play/BasicScreen.h"

#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/PushScreenEffects.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

// The private state behind BasicScreen, defined here so that the header needs only its name. The
// screen owns it for its whole life.
struct BasicScreenMusic {
  BasicScreen* screen = nullptr;
  std::string playlist;
  bool playlist_random = false;
  bool removed = false;
  std::unique_ptr<gleam::PushScreenEffect> push_effect;
};

namespace {

// The framework runs a push effect it owns and drops it when it ends; a game screen keeps its
// effect for every push, so the framework is given this stand-in for it.
class KeptEffect : public gleam::ScreenEffect {
 public:
  KeptEffect(gleam::BasicScreen& screen, gleam::PushScreenEffect& kept) : ScreenEffect(screen), m_kept(kept) {}
  void start() override {
    // The control belongs to this push, so the kept effect gets it anew each time, before its own
    // start runs.
    m_kept.set_control(control());
    m_kept.set_running(true);
    m_kept.start();
  }
  bool update() override { return m_kept.update(); }
  void draw(Gleam::Graphics& g) override { m_kept.draw(g); }
  void finish() override {
    m_kept.set_running(false);
    m_kept.finish();
  }

 private:
  // A plain reference: the screen's effect must outlive the wrapper, and dropping the wrapper
  // leaves it intact for the next push.
  gleam::PushScreenEffect& m_kept;
};

}  // namespace

BasicScreen::BasicScreen(gleam::ScreenSystem& system, const std::string& skin_path)
    : gleam::BasicScreen(system, skin_path), m_music(std::make_unique<BasicScreenMusic>()) {
  m_music->screen = this;
  m_music->push_effect = make_push_screen_effect(*this, skin_path);
  gleam::SkinAccess& common = gleam::common_skin_access();
  m_music->playlist = common.string(skin_path, "playlist", "");
  m_music->playlist_random =
      common.value_exist(skin_path, "playlist_random") && common.bool_value(skin_path, "playlist_random", false);
}

BasicScreen::~BasicScreen() = default;

void BasicScreen::on_activated() {
  gleam::BasicScreen::on_activated();
  // A screen without a playlist makes no request. The application may be absent too, and then
  // nothing is asked of it.
  if (m_music->playlist.empty()) return;
  if (GameAppAccess* app = find_game_app_access()) app->play_music_playlist(m_music->playlist, m_music->playlist_random);
}

void BasicScreen::on_popped() {
  gleam::BasicScreen::on_popped();
  m_music->removed = true;
}

gleam::PushScreenEffect* BasicScreen::push_screen_effect() { return m_music->push_effect.get(); }

std::unique_ptr<gleam::ScreenEffect> BasicScreen::create_push_effect() {
  // Asked through the virtual getter, so a derived screen that overrides push_screen_effect gets
  // its own effect wrapped here.
  gleam::PushScreenEffect* effect = push_screen_effect();
  if (effect == nullptr) return nullptr;
  return std::make_unique<KeptEffect>(*this, *effect);
}

const std::string& BasicScreen::playlist() const { return m_music->playlist; }
bool BasicScreen::playlist_random() const { return m_music->playlist_random; }
bool BasicScreen::removed() const { return m_music->removed; }

void BasicScreen::set_playlist(const std::string& playlist) {
  if (playlist == m_music->playlist) return;
  m_music->playlist = playlist;
  if (GameAppAccess* app = find_game_app_access()) app->play_music_playlist(playlist, m_music->playlist_random);
}

void BasicScreen::set_playlist_random(bool random) { m_music->playlist_random = random; }

struct BasicModalScreen::Private {
  BasicModalScreen* screen = nullptr;
};

BasicModalScreen::BasicModalScreen(gleam::ScreenSystem& system, const std::string& skin_path)
    : BasicScreen(system, skin_path), m_private(std::make_unique<Private>()) {
  m_private->screen = this;
}

BasicModalScreen::~BasicModalScreen() = default;

}  // namespace varok::game::gui
