#pragma once
// The sparkles of the scene: one animated star that flies with a velocity and an acceleration,
// turns, scales and dies after its life, and the timed list that starts each star at its own time
// and draws the live ones as one quad batch.
#include <limits>
#include <list>
#include <memory>
#include <utility>

#include "Core/QuadBatch.h"
#include "Gui/scene/BasicRenderer.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

class SpotRenderer : public BasicRenderer {
 public:
  struct Motion {
    math::Vector2<float> position;
    float angle = 0;  // radians
    math::Vector2<float> velocity;
    math::Vector2<float> acceleration;
  };
  struct Animation {
    float start_time = 0;
    float end_time = 0;
    // One cycle of the frames.
    float play_time = 0;
    bool additive = true;
    bool loop = false;
    // Drawn also when the application does not draw through the 3D device.
    bool draw_always = false;
  };

  SpotRenderer(Gleam::MemoryImage* image, const Motion& motion, const Animation& animation,
               int32_t level = levels_drawing::effects);

  bool is_finished() const override { return m_life_left <= 0; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;

  void move_by(const math::Vector2<float>& offset);
  void set_scale(float scale) { m_spot.set_scale(scale); }
  bool is_drawable() const;

  const gleam::AnimationSpot& spot() const { return m_spot; }
  const math::Vector2<float>& position() const { return m_position; }
  const math::Vector2<float>& velocity() const { return m_velocity; }
  float life_left() const { return m_life_left; }

 private:
  void place_spot();

  gleam::AnimationSpot m_spot;
  math::Vector2<float> m_position;
  math::Vector2<float> m_half_size;
  math::Vector2<float> m_velocity;
  math::Vector2<float> m_acceleration;
  float m_life_left = 0;
  bool m_draw_always = false;
};

// Every star of the game is made this way: one animation cycle over its whole life, additive.
std::shared_ptr<SpotRenderer> make_star(Gleam::MemoryImage* image, const math::Vector2<float>& position, float angle,
                                        const math::Vector2<float>& velocity, const math::Vector2<float>& acceleration,
                                        float life);

class TimedSpotRenderers {
 public:
  // Start time on the list's clock, in seconds.
  using Entry = std::pair<float, std::shared_ptr<SpotRenderer>>;
  using Entries = std::list<Entry>;

  explicit TimedSpotRenderers(Entries entries = {}) : m_entries(std::move(entries)) {}

  void update(float dt);
  void draw(Gleam::Graphics& g);
  bool empty() const { return m_entries.empty(); }
  void add(float start_time, std::shared_ptr<SpotRenderer> spot) { m_entries.emplace_back(start_time, std::move(spot)); }
  float clock() const { return m_clock; }
  bool started(const Entry& entry) const { return entry.first <= m_clock; }

  Entries::iterator begin() { return m_entries.begin(); }
  Entries::iterator end() { return m_entries.end(); }
  Entries::const_iterator begin() const { return m_entries.begin(); }
  Entries::const_iterator end() const { return m_entries.end(); }
  const QuadBatch& batch() const { return m_batch; }

 private:
  Entries m_entries;
  float m_clock = 0;
  QuadBatch m_batch;
};

}  // namespace varok::game::gui
