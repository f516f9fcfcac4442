#include "main/EmptyScreen.h"

#include <algorithm>

#include "Gui/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "main/GameScreen.h"
#include "Core/Session.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {
constexpr const char* kSkinKey = "menu/empty_screen";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Takes the mask's opaque pixels out of the picture's alpha, in proportion.
void clear_region(Gleam::MemoryImage& picture, const RegionWithoutDark& region) {
  if (!region.mask || region.mask->GetBits() == nullptr) return;
  Gleam::MemoryImage& mask = *region.mask;
  uint32_t* bits = picture.GetBits();
  const uint32_t* mask_bits = mask.GetBits();
  for (int y = std::max(0, -region.y); y < mask.height && region.y + y < picture.height; ++y) {
    for (int x = std::max(0, -region.x); x < mask.width && region.x + x < picture.width; ++x) {
      const uint32_t cover = mask_bits[y * mask.width + x] >> 24;
      uint32_t& pixel = bits[(region.y + y) * picture.width + region.x + x];
      const uint32_t alpha = (pixel >> 24) * (255 - cover) / 255;
      pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
    }
  }
}
}  // namespace

EmptyScreen::EmptyScreen(SessionControllerBase& controller, Tutor& tutor, int veil_alpha)
    : BasicModalScreen(controller.screen_system(), kSkinKey),
      m_controller(controller),
      m_tutor(tutor),
      m_alpha(std::clamp(veil_alpha, 0, 255)) {
  control().set_position({0, 0});
  control().set_dimensions({kWidth, kHeight});
  // The veil is the screen's own: the modal dimmer stays clear.
  set_alpha(0);
  gleam::SkinAccess& skin = gleam::common_skin_access();
  m_grey = skin.string(kSkinKey, "fading_screen_below_type", "") == "fading_to_black_and_white";
  if (m_grey) {
    m_fade_time = skin.float_value_or(std::string(kSkinKey) + "/fading_to_black_and_white", "time", 1.0f);
    if (auto* below = dynamic_cast<gleam::BasicScreen*>(controller.screen_system().top_screen())) {
      m_below = gleam::create_screen_image(*below);
      uint32_t* bits = m_below->GetBits();
      for (size_t i = 0, n = static_cast<size_t>(m_below->width) * static_cast<size_t>(m_below->height); i < n; ++i) {
        const uint32_t p = bits[i];
        const uint32_t grey = (((p >> 16) & 0xFF) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8;
        bits[i] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
      }
    }
  }
  build_veil();
}

EmptyScreen::~EmptyScreen() {
  for (const std::shared_ptr<TutorTooltip>& tooltip : m_tooltips) {
    if (tooltip->parent() == &control()) tooltip->remove_from_parent();
  }
}

void EmptyScreen::fade_below(std::shared_ptr<TutorTooltip> tooltip) {
  control().add_child(*tooltip);
  m_tooltips.push_back(std::move(tooltip));
  build_veil();
}

void EmptyScreen::build_veil() {
  if (m_grey && !m_below) return;
  m_veil = std::make_unique<Gleam::MemoryImage>();
  if (m_grey) {
    m_veil->SetBits(m_below->GetBits(), m_below->width, m_below->height, false);
  } else {
    m_veil->CreateBlank(kWidth, kHeight);
    std::fill_n(m_veil->GetBits(), kWidth * kHeight, static_cast<uint32_t>(m_alpha) << 24);
  }
  for (const std::shared_ptr<TutorTooltip>& tooltip : m_tooltips) clear_region(*m_veil, tooltip->region_without_dark());
  m_veil->MarkBitsChanged();
}

void EmptyScreen::on_calculate() {
  BasicModalScreen::on_calculate();
  m_time += static_cast<ScreenSystem&>(system()).step_seconds();
  if (m_ended) return;
  const bool open = std::any_of(m_tooltips.begin(), m_tooltips.end(),
                                [](const std::shared_ptr<TutorTooltip>& tooltip) { return tooltip->is_enabled(); });
  if (open) return;
  m_ended = true;
  m_controller.pop_screen();
  m_tutor.end_hint();
}

void EmptyScreen::on_draw(Gleam::Graphics& g) {
  if (!m_veil) return;
  if (!m_grey) {
    g.DrawImage(m_veil.get(), 0, 0);
    return;
  }
  const float shown = m_fade_time > 0 ? std::min(1.0f, m_time / m_fade_time) : 1.0f;
  const Gleam::Color previous = g.GetColor();
  const bool tint = g.GetTintImages();
  g.SetTintImages(true);
  g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(shown * 255.0f)));
  g.DrawImage(m_veil.get(), 0, 0);
  g.SetColor(previous);
  g.SetTintImages(tint);
}

logic::GamePacketSender& ScreenTutorSession::game_packet_sender() { return m_controller.session()->game_packet_sender(); }

std::shared_ptr<core::CampaignPlayer> ScreenTutorSession::campaign_player() {
  return m_controller.session()->campaign_player();
}

const screens::Screen* ScreenTutorSession::top_screen() const { return m_controller.screen_system().top_screen(); }

bool ScreenTutorSession::screen_commands_waiting() const { return m_controller.screen_system().commands_pending(); }

const screens::Screen* ScreenTutorSession::game_screen_of(const GameDesktop& desktop) const {
  for (const auto& screen : m_controller.screens()) {
    auto* game = dynamic_cast<GameScreen*>(screen.get());
    if (game != nullptr && &game->desktop() == &desktop) return game;
  }
  return nullptr;
}

void ScreenTutorSession::show_hint(Tutor& tutor, const TutorTooltips& tooltips, int veil_alpha) {
  auto screen = std::make_shared<EmptyScreen>(m_controller, tutor, veil_alpha);
  for (const std::shared_ptr<TutorTooltip>& tooltip : tooltips) screen->fade_below(tooltip);
  m_controller.push_modal_screen(std::move(screen));
}

void fill_screen(gleam::Control& control) {
  if (control.dimensions().width != 0) return;
  control.set_position({0, 0});
  control.set_dimensions({1024, 768});
}

}  // namespace varok::game::gui
