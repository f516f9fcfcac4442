#include "Gui/play/GhostRenderer.h"

#include <algorithm>

#include "Gui/scene/SkinNumbers.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ImageUtils.h"
#include "Gui/play/Ghost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr const char* kSkinPath = "menu/game/interface/fouls/ghost_big";
constexpr int kBarHidden = 150;

// One per program run: the latest ghost's speed, and where the life bar stands.
float g_base_speed = 0;
int g_bar_offset = kBarHidden;

// The ghost holds the level's clicks until it dies: one hit kills it at most, twenty at least.
gleam::ConfigValueReadOnly<float> click_damage("game/@ghost_click_damage", 0.1001f, Range<float>{0.05f, 1.0f});
// An alpha byte: above 255 no pixel of the ghost could be hit.
gleam::ConfigValueReadOnly<unsigned> alpha_threshold("game/@ghost_alpha_threshold", 100u, Range<unsigned>{0u, 255u});
// Play time runs at least as fast while the ghost lives, never backwards.
gleam::ConfigValueReadOnly<float> time_k("game/@ghost_time_k", 3.0f, Range<float>{1.0f, 100.0f});
// The speed factor after a hit, and the seconds to reach it (never none: the rate divides by them)
// and to hold it.
gleam::ConfigValueReadOnly<float> speed_k_max("game/@ghost_damage__speed_k_max", 2.0f, Range<float>{1.0f, 10.0f});
gleam::ConfigValueReadOnly<float> time_accel("game/@ghost_damage__time_accel", 0.5f, Range<float>{0.01f, 10.0f});
gleam::ConfigValueReadOnly<float> time_speed_k_max("game/@ghost_damage__time_speed_k_max", 1.0f,
                                                   Range<float>{0.0f, 10.0f});

}  // namespace

void GhostSpeed::update(float dt, float k_max, float accel) {
  const float rate = (k_max - 1) / accel;
  if (boost_time > 0) {
    if (factor < k_max) {
      factor = std::min(k_max, factor + dt * rate);
    } else {
      boost_time = std::max(0.0f, boost_time - dt);
    }
  } else if (factor > 1) {
    factor = std::max(1.0f, factor - dt * rate);
  }
}

int ghost_bar_offset_step(int offset, bool alive) {
  const int step = offset / 7;
  if (alive && offset > 1) return offset - step;
  if (offset < kBarHidden) return offset + step + 1;
  return offset;
}

int GhostRenderer::bar_offset() { return g_bar_offset; }
void GhostRenderer::set_bar_offset(int offset) { g_bar_offset = offset; }

GhostRenderer::GhostRenderer(GameDesktop* desktop, std::shared_ptr<Ghost> ghost)
    : PlayFieldRenderer(desktop, 0),
      m_ghost(std::move(ghost)),
      m_speed_k_max(speed_k_max.value()),
      m_time_accel(time_accel.value()),
      m_time_k(time_k.value()),
      m_alpha_threshold(alpha_threshold.value()) {
  m_plane_index = -20000;
  auto picture = std::dynamic_pointer_cast<Gleam::MemoryImage>(m_images.image("data/gui/images/ghost_big"));
  const math::Rect2<int> area = desktop->play_area_rect();
  m_ghost->set_image_in_rect(picture, 0, area.left, area.top, area.right, area.bottom);
  m_ghost->set_wave(true);
  gleam::SkinAccess& skin = gleam::skin_access();
  g_base_speed = required_float_in(skin, kSkinPath, "speed_average", skin_range::speed);
  m_ghost->set_motion(g_base_speed, 0, 0, skin.int_value_in(kSkinPath, "num_points", 2, skin_range::path_points));
  desktop->set_game_clicks_enabled(false);
}

GhostRenderer::~GhostRenderer() {
  // Clicks come back with the last blocker, whatever other ghost or loupe still holds them.
  game_desktop()->set_game_clicks_enabled(true);
}

bool GhostRenderer::is_finished() const { return m_ghost->is_dead(); }

bool GhostRenderer::is_hittable() const { return m_ghost->scale() == 1.0f && m_life > 0; }

void GhostRenderer::update(float dt) {
  m_speed.update(dt, m_speed_k_max, m_time_accel);
  m_ghost->set_speed(g_base_speed * m_speed.factor);
  m_ghost->update(dt);
  // The bar slides by the updates, paused ones too, so that a frame shows where they led however
  // many frames were drawn on the way.
  g_bar_offset = ghost_bar_offset_step(g_bar_offset, m_life > 0);
  if (m_life <= 0) return;
  if (auto* progress = dynamic_cast<core::CampaignProgressBase*>(game_desktop()->campaign_progress())) {
    progress->add_play_time(dt * (m_time_k - 1));
  }
}

void GhostRenderer::on_click(math::Point2<int> pos) {
  if (!is_hittable()) return;
  if (!on_cursor(pos)) {
    game_desktop()->play_sound("data//sound//game//ghost_miss");
    return;
  }
  m_life -= click_damage.value();
  if (m_life <= 0) {
    m_life = 0;
    m_ghost->fade_out();
  } else {
    m_speed.boost_time += time_speed_k_max.value();
  }
  game_desktop()->play_sound(m_life > 0 ? "data//sound//game//ghost_damage" : "data//sound//game//ghost_kill");
  game_desktop()->note_ghost_kick();
}

bool GhostRenderer::on_cursor(math::Point2<int> pos) const {
  const std::shared_ptr<Gleam::MemoryImage>& image = m_ghost->image();
  if (!image) return false;
  const int w = image->CellWidth();
  const int h = image->CellHeight();
  const PathPoint& c = m_ghost->position();
  const int u = pos.x - (static_cast<int>(c.x) - w / 2);
  const int v = pos.y - (static_cast<int>(c.y) - h / 2);
  if (u < 0 || u >= w || v < 0 || v >= h) return false;
  const uint32_t pixel = image->GetBits()[static_cast<size_t>(v) * static_cast<size_t>(image->Width()) +
                                          static_cast<size_t>(u)];
  return (pixel >> 24) >= m_alpha_threshold;
}

void GhostRenderer::draw(Gleam::Graphics& g) {
  m_ghost->draw(g);
  const std::shared_ptr<Gleam::Image> bar = m_images.image("data/gui/images/ghost_life");
  const std::shared_ptr<Gleam::Image> back = m_images.image("data/gui/images/ghost_life_background");
  if (!bar) return;
  const int a = bar->CellWidth();
  const int b = bar->CellHeight();
  const math::Rect2<int> area = game_desktop()->play_area_rect();
  const int x = (area.left + area.right) / 2 - a / 2;
  const int y = area.bottom - 2 * b + g_bar_offset;
  if (back) g.DrawImage(back.get(), x, y);
  g.DrawImage(bar.get(), x, y, Gleam::Rect(0, 0, static_cast<int>(m_life * static_cast<float>(a)), b));
}

}  // namespace varok::game::gui
