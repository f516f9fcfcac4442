/*
 * Lays a veil over the screen that is on top when it is built. The constructor prepares either one
 * dark picture or a colour and grey pair, add_control() alters it under the highlights, and
 * on_draw() puts it over the screen below. on_select() only closes the tooltips; on_calculate()
 * then finds nothing enabled and pops the veil, and on_popped() repeats the press.
 * ScreenTutorSession answers a tutor from the session controller and pushes the veil.
 */
#include "main/EmptyScreen.h"

#include <algorithm>

#include "Gui/play/GameDesktop.h"
#include "Gui/tutor/VeilPictures.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "main/GameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/gui/App.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {
constexpr const char* kEmptyScreenSkin = "menu/empty_screen";
}  // namespace

EmptyScreen::EmptyScreen(SessionControllerBase& controller, Tutor& tutor, int veil_alpha)
    : BasicModalScreen(controller.screen_system(), kEmptyScreenSkin),
      m_controller(controller),
      m_tutor(tutor),
      m_alpha(std::clamp(veil_alpha, 0, 255)) {
  fill_screen(control());
  // The veil is the screen's own: the modal dimmer stays clear.
  set_alpha(0);
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (skin.string(kEmptyScreenSkin, "fading_screen_below_type", "") == "fading_to_black_and_white") {
    m_mode = fading_to_grey;
    m_fade_time = skin.float_value_in(std::string(kEmptyScreenSkin) + "/fading_to_black_and_white", "time", 1.0f,
                                      bounds::effect_seconds);
  }
  // The veil must be built before it is pushed: the top screen is taken here as the one below, and
  // after the push that would be the veil itself.
  auto* below = dynamic_cast<gleam::BasicScreen*>(controller.screen_system().top_screen());
  if (below == nullptr) expect_failed("screen");
  else m_below_position = below->control().position();
  if (m_mode == darkening) {
    const math::Dimensions2 size = control().dimensions();
    m_overlay = std::make_unique<Gleam::MemoryImage>();
    m_overlay->CreateBlank(static_cast<int>(size.width), static_cast<int>(size.height));
    // Black with the alpha in the top byte: 128 gives 0x80000000. The clamp in the constructor
    // keeps the value within that byte.
    std::fill_n(m_overlay->GetBits(), static_cast<size_t>(size.width) * size.height, static_cast<uint32_t>(m_alpha) << 24);
    m_overlay->MarkBitsChanged();
  } else if (below != nullptr) {
    m_colour = gleam::create_screen_image(*below);
    m_grey = std::make_unique<Gleam::MemoryImage>();
    m_grey->CreateBlank(m_colour->width, m_colour->height);
    make_grey(m_colour->GetBits(), m_grey->GetBits(),
              static_cast<size_t>(m_colour->width) * static_cast<size_t>(m_colour->height));
    m_grey->MarkBitsChanged();
  }
}

EmptyScreen::~EmptyScreen() {
  // Lent controls are shared and may outlive the veil, so they must not keep it as their parent.
  // Those that have already left or moved elsewhere are passed over.
  for (const std::shared_ptr<gleam::Control>& lent : m_controls) {
    if (lent->parent() == &control()) lent->remove_from_parent();
  }
}

void EmptyScreen::add_control(std::shared_ptr<gleam::Control> lent, const RegionWithoutDark& highlight) {
  control().add_child(*lent);
  m_controls.push_back(std::move(lent));
  if (!highlight.mask || highlight.mask->GetBits() == nullptr) return;
  if (m_overlay) thin_overlay(*m_overlay, highlight.x, highlight.y, *highlight.mask);
  else if (m_grey && m_colour) restore_colour(*m_grey, *m_colour, highlight.x, highlight.y, *highlight.mask);
}

void EmptyScreen::fade_below(std::shared_ptr<TutorTooltip> tooltip) {
  m_tooltips.push_back(tooltip);
  // Read before the move below, which leaves the pointer empty.
  const RegionWithoutDark region = tooltip->region_without_dark();
  add_control(std::move(tooltip), region);
}

// Half of a 1 second fade, 500 ms, gives 127.5, cut to 127. A time of zero counts as complete at
// once and avoids the division.
int EmptyScreen::grey_alpha() const {
  if (m_fade_time <= 0) return 255;
  const double alpha = static_cast<double>(m_faded_ms) * 255.0 / (static_cast<double>(m_fade_time) * 1000.0);
  return static_cast<int>(std::min(255.0, alpha));
}

void EmptyScreen::on_calculate() {
  BasicModalScreen::on_calculate();
  // With no lent controls the test holds at once, so a veil pushed empty closes on its first step.
  // m_ended keeps later steps from popping another screen or ending the hint twice.
  if (!m_ended && std::none_of(m_controls.begin(), m_controls.end(),
                               [](const std::shared_ptr<gleam::Control>& lent) { return lent->is_enabled(); })) {
    m_ended = true;
    m_controller.pop_screen();
    m_tutor.end_hint();
  }
  if (m_mode == fading_to_grey && grey_alpha() < 255) {
    m_faded_ms += static_cast<ScreenSystem&>(system()).update_step_ms();
  }
}

void EmptyScreen::on_select() {
  // The first press is kept; later ones are ignored while it waits or once the veil is leaving.
  if (m_ended || m_pass_on) return;
  const auto* screen_control = dynamic_cast<const gleam::ScreenControl*>(&control());
  if (screen_control == nullptr) return;
  m_pass_on = screen_control->last_press();
  // Copies: closing a tooltip takes it out of the screen's control.
  const TutorTooltips open = m_tooltips;
  for (const std::shared_ptr<TutorTooltip>& tooltip : open)
    if (tooltip->is_enabled()) tooltip->on_ok();
}

void EmptyScreen::on_popped() {
  BasicModalScreen::on_popped();
  if (!m_pass_on) return;
  const Gleam::WindowHandle window = m_controller.screen_system().app().GetMainWindow();
  // Mouse messages carry y in the high 16 bits and x in the low 16: (300, 200) becomes 0x00C8012C.
  const auto at = static_cast<uint32_t>((m_pass_on->y << 16) | (m_pass_on->x & 0xFFFF));
  // The press and its release arrive after the pop, with the screen below on top again; the move
  // first, as the screen below saw none while veiled.
  platform::send_message(window, platform::WM_MOUSEMOVE, 0, at);
  platform::send_message(window, platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, at);
  platform::send_message(window, platform::WM_LBUTTONUP, 0, at);
  m_pass_on.reset();
}

void EmptyScreen::on_draw(Gleam::Graphics& g) {
  // Drawing is relative to the veil's own corner, so its position is subtracted to lay the picture
  // exactly over the screen below.
  const math::Point2<int> at{m_below_position.x - control().position().x, m_below_position.y - control().position().y};
  if (m_mode == darkening) {
    if (m_overlay) g.DrawImage(m_overlay.get(), at.x, at.y);
    return;
  }
  if (!m_grey || !m_colour) return;
  // The colour picture goes first and the grey over it with rising alpha. White as the tint leaves
  // the grey's shades alone, so only the alpha acts; the previous colour and tint are put back for
  // whatever draws next.
  g.DrawImage(m_colour.get(), at.x, at.y);
  const Gleam::Color previous = g.GetColor();
  const bool tint = g.GetTintImages();
  g.SetTintImages(true);
  g.SetColor(Gleam::Color(255, 255, 255, grey_alpha()));
  g.DrawImage(m_grey.get(), at.x, at.y);
  g.SetColor(previous);
  g.SetTintImages(tint);
}

logic::GamePacketSender& ScreenTutorSession::game_packet_sender() { return m_controller.session()->game_packet_sender(); }

std::shared_ptr<core::CampaignPlayer> ScreenTutorSession::campaign_player() {
  return m_controller.session()->campaign_player();
}

const screens::Screen* ScreenTutorSession::top_screen() const { return m_controller.screen_system().top_screen(); }

bool ScreenTutorSession::screen_commands_waiting() const { return m_controller.screen_system().commands_pending(); }

bool ScreenTutorSession::select_held() const { return m_controller.screen_system().select_held(); }

// Goes through all the controller's screens, not just the top one, so a game screen under others
// is found too. The desktop is matched by address.
const screens::Screen* ScreenTutorSession::game_screen_of(const GameDesktop& desktop) const {
  for (const auto& screen : m_controller.screens()) {
    auto* game = dynamic_cast<GameScreen*>(screen.get());
    if (game != nullptr && &game->desktop() == &desktop) return game;
  }
  return nullptr;
}

void ScreenTutorSession::show_hint(Tutor& tutor, const TutorTooltips& tooltips, int veil_alpha) {
  auto screen = std::make_shared<EmptyScreen>(m_controller, tutor, veil_alpha);
  // The tooltips are lent before the push, so that the veil's first step finds them enabled.
  for (const std::shared_ptr<TutorTooltip>& tooltip : tooltips) screen->fade_below(tooltip);
  m_controller.push_modal_screen(std::move(screen));
}

void fill_screen(gleam::Control& control) {
  // A width of 0 stands for a control the skin has not placed; one with a width keeps its place
  // and size.
  if (control.dimensions().width != 0) return;
  control.set_position({0, 0});
  control.set_dimensions({1024, 768});
}

}  // namespace varok::game::gui
