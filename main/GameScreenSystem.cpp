#include "main/GameScreenSystem.h"

#include <algorithm>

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

constexpr const char* kLogosPath = "menu/logos";
constexpr const char* kTitlePath = "menu/title";
constexpr const char* kConfirmPath = "menu/confirm_quit";
constexpr const char* kTooltipPath = "menu/tooltip";
// Seconds per character of the title's caption as it writes itself out.
constexpr float kRevealStep = 0.08f;
// The most logos the sequence reads (logo0 ... logo7).
constexpr int kMaxLogos = 8;

Gleam::Font* font_or_null(gleam::Skin& skin, const std::string& path) {
  try {
    return skin.font_at(path);
  } catch (const std::exception&) {
    return nullptr;  // a missing font leaves the text out, not the screen
  }
}

void draw_centred(Gleam::Graphics& g, Gleam::Font* font, const std::u16string& text, int centre_x, int baseline,
                  const Gleam::Color& colour) {
  if (font == nullptr || text.empty()) return;
  g.SetFont(font);
  g.SetColor(colour);
  g.DrawString(text, centre_x - font->StringWidth(text) / 2, baseline);
}

// The language text "<screen>/@<line>" in the font and colour of the skin's "<screen>/<line>",
// centred on its position.
void draw_line(Gleam::Graphics& g, const std::string& screen, const std::string& line) {
  gleam::Skin& skin = gleam::skin();
  const std::string path = screen + "/" + line;
  const math::Point2<int> at = skin.position(path);
  draw_centred(g, font_or_null(skin, path), skin.text(screen + "/@" + line), at.x, at.y, skin.color(path));
}

}  // namespace

UserOptions::UserOptions(ScreenSystem& /*system*/) {
  gleam::Config& user = gleam::user_config();
  full_screen = user.get<bool>("screen/@full_screen", false);
  acceleration_3d = user.get<bool>("screen/@acceleration_3d", true);
  custom_cursors = user.get<bool>("screen/@custom_cursors", true);
  sound_volume = std::clamp(user.get<int>("sound/@volume", 100), 0, 100);
  music_volume = std::clamp(user.get<int>("music/@volume", 100), 0, 100);
}

LogoScreen::LogoScreen(ScreenSystem& system, std::function<void()> done)
    : gleam::LogoFaderScreen(system), m_done(std::move(done)) {
  on_finished([this] { m_finished = true; });
  gleam::Skin& common = gleam::common_skin();
  for (int i = 0; i < kMaxLogos; ++i) {
    const std::string path = std::string(kLogosPath) + "/logo" + std::to_string(i);
    if (!common.value_exist(path, "path")) break;
    if (std::shared_ptr<Gleam::MemoryImage> image = common.image_at(path, false)) add_image_logo(image);
  }
  set_time_step(common.float_value_or(kLogosPath, "time_step", system.step_seconds()));
}

void LogoScreen::on_calculate() {
  gleam::LogoFaderScreen::on_calculate();
  // Not while a question asked over the logos waits for its answer: the pop would take the
  // question instead. A command still queued would run before the pop and move the top.
  if (!m_finished || m_left || !is_top() || !screen_system().commands_empty()) return;
  m_left = true;
  if (SessionControllerBase* controller = static_cast<ScreenSystem&>(screen_system()).session_controller())
    controller->pop_screen();
  if (m_done) {
    std::function<void()> done = m_done;
    done();
  }
}

void LogoScreen::on_draw(Gleam::Graphics& g) {
  gleam::LogoFaderScreen::on_draw(g);
  m_drawn = true;
}

TitleScreen::TitleScreen(ScreenSystem& system)
    : gleam::BasicScreen(system, kTitlePath), m_step(system.step_seconds()) {
  const std::string path = kTitlePath;
  m_background = gleam::common_skin().image_at(path + "/background", false);
  m_caption = std::make_unique<gleam::StaticText>(control(), path + "/caption");
  m_hint = std::make_unique<gleam::StaticText>(control(), path + "/hint");
  for (gleam::StaticText* text : {m_caption.get(), m_hint.get()}) text->spot().set_align(1);
  m_caption->start_reveal(1, kRevealStep);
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
  m_leave = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/leave");
  m_leave->set_on_click([this] { on_escape(); });
}

TitleScreen::~TitleScreen() = default;

void TitleScreen::on_calculate() {
  gleam::BasicScreen::on_calculate();
  m_lantern.update(m_step);
  m_emblem->add_time(m_step);
  m_caption->update_reveal(m_step);
}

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

std::shared_ptr<ConfirmCloseGameScreen> ConfirmCloseGameScreen::create(ScreenSystem& system) {
  return std::make_shared<ConfirmCloseGameScreen>(system);
}

ConfirmCloseGameScreen::ConfirmCloseGameScreen(ScreenSystem& system) : gleam::BasicScreen(system, kConfirmPath) {}

void ConfirmCloseGameScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = control().dimensions();
  g.SetColor(gleam::skin().color(kConfirmPath));
  g.FillRect(0, 0, size.width, size.height);
  for (const char* line : {"question", "answers"}) draw_line(g, kConfirmPath, line);
}

void ConfirmCloseGameScreen::on_enter() { confirm(); }
void ConfirmCloseGameScreen::on_escape() { cancel(); }

void ConfirmCloseGameScreen::confirm() {
  if (m_answered) return;
  m_answered = true;
  if (m_confirm) m_confirm();
}

void ConfirmCloseGameScreen::cancel() {
  if (m_answered) return;
  m_answered = true;
  if (SessionControllerBase* controller = static_cast<ScreenSystem&>(screen_system()).session_controller())
    controller->pop_screen();
  if (m_cancel) m_cancel();
}

SessionControllerBase::SessionControllerBase(ScreenSystem& system) : m_system(system) {
  // The skins are loaded: the game opens with its logos.
  m_session.game_packet_sender().subscribe(logic::game_action_skins_loaded, [this](const logic::GameAction&) {
    push_screen(std::make_shared<LogoScreen>(m_system, [this] {
      push_screen(std::make_shared<TitleScreen>(m_system));
    }));
  });
}

SessionControllerBase::~SessionControllerBase() {
  m_retired.clear();
  // Top first, so that no screen is uncovered on the way out.
  while (!m_screens.empty()) m_screens.pop_back();
}

void SessionControllerBase::push_screen(std::shared_ptr<gleam::BasicScreen> screen) {
  m_system.push(*screen);
  m_screens.push_back(std::move(screen));
}

void SessionControllerBase::push_modal_screen(std::shared_ptr<gleam::BasicScreen> screen) {
  m_system.push_modal(*screen);
  m_screens.push_back(std::move(screen));
}

void SessionControllerBase::pop_screen() {
  if (m_screens.empty()) return;
  m_system.pop();
  m_retired.push_back(m_screens.back());
  m_screens.pop_back();
}

void SessionControllerBase::on_calculate() {
  std::erase_if(m_retired, [this](const std::shared_ptr<gleam::BasicScreen>& s) { return !m_system.contains(s.get()); });
}

ScreenSystem::ScreenSystem(Gleam::WidgetManager& widgets, Gleam::ResourceManager* resources,
                           core::ProfilesList& profiles, gleam::App& app)
    : gleam::ScreenSystem(widgets), m_app(app), m_profiles(profiles), m_resources(resources),
      m_controller(std::make_unique<SessionControllerBase>(*this)) {}

ScreenSystem::~ScreenSystem() { m_controller.reset(); }

void ScreenSystem::on_calculate() {
  // The cursor follows the pointer and the user's choice of custom cursors every frame.
  const math::Point2<int> pointer = input().position();
  m_cursors.set_cursor_pos(pointer.x, pointer.y);
  m_cursors.create_cursors(gleam::user_config().get<bool>("screen/@custom_cursors", true));
  if (m_controller) m_controller->on_calculate();
}

void ScreenSystem::release_session_controller() { m_controller.reset(); }

float ScreenSystem::step_seconds() const { return static_cast<float>(m_app.update_step_ms()) / 1000.0f; }

}  // namespace varok::game::gui
