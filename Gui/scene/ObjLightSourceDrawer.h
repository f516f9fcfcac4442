#pragma once
// The light of a light-source object (a candle, a lamp): which of its animation states shows,
// how many cycles each state lasts, the light's intensity along the state's curve, and the flame
// animation drawn at the object's fire point below or above the object.
#include <map>
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class AnimationSpot;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game::logic {
class Game;
}  // namespace varok::game::logic

namespace varok::game::lib {
class ImagesCache;
}

namespace varok::game::gui {

class ObjInterface;

// Time to value; the light's intensity and the rain's darkening follow such curves.
using IntensityCurve = std::map<float, float>;

// 0 for an empty curve, the end keys' values outside it, linear between keys inside.
float curve_value(const IntensityCurve& curve, float x);

// Where the light's pictures come from: the play field's store and the objects images folder
// that a3d animations are looked up in.
struct LightResources {
  lib::ImagesCache* images = nullptr;
  std::string objects_images_folder;
  // The level whose planes place the debug lines; none writes them at the plane's own point.
  const logic::Game* game = nullptr;
};

class ObjFireDrawer {
 public:
  ObjFireDrawer();
  ~ObjFireDrawer();
  ObjFireDrawer(const ObjFireDrawer&) = delete;
  ObjFireDrawer& operator=(const ObjFireDrawer&) = delete;

  void update(const LightResources& resources, const ObjInterface& obj, int state_index, float dt);
  void draw(Gleam::Graphics& g) const;
  // Forgets the loaded animation; the next update loads the state's one again.
  void drop();
  float animation_time() const;

  // A frame strip, or a placed a3d animation: one of them at most.
  std::shared_ptr<gleam::AnimationSpot> spot;
  std::shared_ptr<gleam::a3d::AnimationRender> m_animation_a3d_drawer;
  int completed_cycles = 0;
  int state_index = -1;
  std::string file_name;

 private:
  void place_spot(const ObjInterface& obj, math::Vector2<float> junction, float dt);
  void place_a3d(const ObjInterface& obj, math::Vector2<float> junction, float dt);

  // The spot draws from a plain pointer: the picture is kept here.
  std::shared_ptr<Gleam::MemoryImage> m_image;
};

class ObjLightSourceDrawer {
 public:
  explicit ObjLightSourceDrawer(LightResources resources) : m_resources(std::move(resources)) {}

  void update(const ObjInterface& obj, float dt);
  void draw_below(Gleam::Graphics& g, const ObjInterface& obj) const;
  void draw_above(Gleam::Graphics& g, const ObjInterface& obj) const;
  float intensity() const { return m_intensity; }
  float animation_time() const { return m_fire.animation_time(); }
  int state_index() const { return m_state_index; }
  const ObjFireDrawer& fire_drawer() const { return m_fire; }

 private:
  void choose_state(const ObjInterface& obj);
  void set_state(const ObjInterface& obj, int state);
  void compute_target(const ObjInterface& obj);
  void draw_in_order(Gleam::Graphics& g, const ObjInterface& obj, int order) const;

  LightResources m_resources;
  ObjFireDrawer m_fire;
  int m_state_index = -1;
  int m_target_cycles = 0;
  float m_intensity = 0;
  IntensityCurve m_curve;
};

}  // namespace varok::game::gui
