#pragma once
// The items of a scene list: each is updated with play-time steps, asked whether it is finished
// and drawn in two passes (shadows, then the item) in the order of its plane and level.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::game::logic {
class Obj;
}

namespace varok::game::gui {

class SceneHost;

// Drawing levels of the scene's kinds within a plane; every effect lies above every object.
namespace levels_drawing {
inline constexpr int32_t obj_max = 499'999'999;
inline constexpr int32_t effects = 500'000'000;
inline constexpr int32_t coins = 610'000'000;
inline constexpr int32_t purse = 620'000'000;
inline constexpr int32_t texts = 900'000'000;
inline constexpr int32_t persons = 1'000'000'000;
}  // namespace levels_drawing

class BasicRenderer {
 public:
  explicit BasicRenderer(int32_t level) : m_level(level) {}
  BasicRenderer(const BasicRenderer&) = delete;
  BasicRenderer& operator=(const BasicRenderer&) = delete;
  virtual ~BasicRenderer() = default;

  virtual bool is_finished() const = 0;
  virtual void draw(Gleam::Graphics& g) = 0;
  virtual void draw_shadow(Gleam::Graphics& g) = 0;
  // dt: seconds of play time since the previous call; 0 while the game is paused.
  virtual void update(float dt) = 0;

  int32_t level() const { return m_level; }
  int32_t plane_index() const { return m_plane_index; }

 protected:
  int32_t m_level;
  // -1: the renderer belongs to no plane of the scene.
  int32_t m_plane_index = -1;
};

class BasicGameRenderer : public BasicRenderer {
 public:
  BasicGameRenderer(SceneHost* host, int32_t level) : BasicRenderer(level), m_host(host) {}

  // The field the renderer draws in; null for a renderer made without one (tests, tools).
  SceneHost* scene_host() const { return m_host; }
  // The level object the renderer shows, if any.
  virtual std::weak_ptr<logic::Obj> obj() const { return {}; }
  virtual bool draw_when_paused() const = 0;

 private:
  SceneHost* m_host;
};

class EffectRenderer : public BasicGameRenderer {
 public:
  using BasicGameRenderer::BasicGameRenderer;
};

// One renderer to draw, as sorted: plane and level are copied so that the order holds even if a
// renderer changes them while it is drawn.
struct RendererOrder {
  int32_t plane_index = 0;
  int32_t level = 0;
  BasicRenderer* renderer = nullptr;
};

// Planes highest first, levels lowest first; equal records keep their order.
void sort_renderers(std::vector<RendererOrder>& records);
RendererOrder renderer_order(BasicRenderer& renderer);

math::Rect2<int> rect_from_pos_size(const math::Point2<int>& pos, const math::Point2<int>& size);
math::Vector2<float> unit_vector_of_angle(float angle);

}  // namespace varok::game::gui
