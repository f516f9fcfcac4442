#include "minigames/pipe_move/PipeLeak.h"

#include "Gui/scene/SpotRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameRandom.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMoveSettings.h"

namespace varok::pipe_move {

namespace {

using game::lib::random_unit;

float random_between(float a, float b) { return a + random_unit() * (b - a); }

// A rate from the settings far beyond any look (or a frame after a long stall) would make a
// frame of millions of drops: past this many in one update the rest owed is let go.
constexpr int kMostDropsAnUpdate = 256;

}  // namespace

PipeLeak::PipeLeak(Point2I start, Point2I end, Point2I direction, PipeMove& owner)
    : m_owner(owner),
      m_start(start),
      m_end(end),
      m_direction(direction),
      m_drops(std::make_unique<game::gui::TimedSpotRenderers>()) {}

PipeLeak::~PipeLeak() = default;

void PipeLeak::emit() {
  const PipeMoveSettings& s = *m_owner.settings();
  auto* image = dynamic_cast<Gleam::MemoryImage*>(m_owner.image(s.leak_image_path).get());
  // In this order: the place along the run, the turn, the speed.
  const float along = random_unit();
  const float angle = random_between(0, 6.2831855f);
  const float speed = random_between(s.leak_spot_speed_interval.x, s.leak_spot_speed_interval.y);
  game::gui::SpotRenderer::Motion motion;
  motion.position = {static_cast<float>(m_start.x) + static_cast<float>(m_end.x - m_start.x) * along,
                     static_cast<float>(m_start.y) + static_cast<float>(m_end.y - m_start.y) * along};
  motion.angle = angle;
  motion.velocity = {static_cast<float>(m_direction.x) * speed, static_cast<float>(m_direction.y) * speed};
  game::gui::SpotRenderer::Animation animation;
  animation.end_time = s.leak_spot_play_time;
  animation.play_time = s.leak_spot_play_time;
  animation.additive = false;
  animation.draw_always = true;
  m_drops->add(m_drops->clock(), std::make_shared<game::gui::SpotRenderer>(image, motion, animation));
}

void PipeLeak::update(float dt) {
  const PipeMoveSettings& s = *m_owner.settings();
  m_accumulator += s.leak_spots_per_sec * dt;
  for (int made = 0; m_accumulator >= 1; ++made) {
    if (made == kMostDropsAnUpdate) {
      m_accumulator = 0;
      break;
    }
    emit();
    m_accumulator -= 1;
  }
  m_drops->update(dt);
}

void PipeLeak::draw(Gleam::Graphics& g) { m_drops->draw(g); }

}  // namespace varok::pipe_move
