#pragma once
// Rain over the scene from a rain presentation: its picture is not drawn but says where drops
// land, each pixel as often as its alpha. Drops fall along slanted lines to their landing points
// and splash there; rainy and dry periods alternate, and while it rains a darkening of the scene
// fades in, follows its curve and fades out when the rain stops.
#include <list>
#include <map>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Core/QuadBatch.h"
#include "Gui/scene/Lighting.h"
#include "Gui/scene/ObjLightSourceDrawer.h"
#include "logic/ObjsDataManager.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

// A random float in [a, b] and the 30-bit draw that weights are picked with.
float rand_float(float a, float b);
uint32_t rand_32();
inline constexpr uint32_t rand_32_max() { return 32767u * 32768u; }

class RainDrawer {
 public:
  struct Drop {
    enum State { falling = 0, landing = 1 };
    int state = falling;
    math::Vector2<float> start;
    math::Vector2<float> direction;
    float travelled = 0;
    float fall_length = 0;
    float speed = 0;
    float angle = 0;
    math::Point2<int> landing_point;
    gleam::AnimationSpot landing_animation;
    math::Vector2<float> position() const { return {start.x + direction.x * travelled, start.y + direction.y * travelled}; }
  };
  enum DarkeningState { darking_not_exists = 0, darking_increasing = 1, darking_animation = 2, darking_decreasing = 3 };
  static const char* darkening_state_name(int state);

  // The pictures are looked up under the objects images folder.
  RainDrawer(std::shared_ptr<Gleam::MemoryImage> landing_mask, const math::Vector2<float>& position,
             logic::PresentationDataPtr presentation_data, std::string objects_images_folder);

  void update(float dt);
  void draw(Gleam::Graphics& g);
  void create_darkening();
  void drop_darkening();
  const std::shared_ptr<lighting::Darkening>& darkening() const { return m_darkening; }

  bool raining() const { return m_raining; }
  float switch_timer() const { return m_switch_timer; }
  int darkening_state() const { return m_darkening_state; }
  const std::list<std::shared_ptr<Drop>>& drops() const { return m_drops; }
  const std::map<uint32_t, math::Point2<int>>& landing_points() const { return m_landing_points; }
  // The landing point of a weight below the largest key.
  math::Point2<int> landing_point_of(uint32_t weight) const;
  const QuadBatch& batch() const { return m_batch; }

 private:
  void set_raining(bool raining);
  void darkening_step(float dt);
  void spawn_drop();
  std::shared_ptr<Gleam::MemoryImage> picture(const std::string& key_value);

  std::shared_ptr<Gleam::MemoryImage> m_landing_mask;
  math::Vector2<float> m_origin;
  logic::PresentationDataPtr m_presentation_data;
  std::string m_images_folder;
  lib::ImagesCache m_resources;
  std::shared_ptr<Gleam::MemoryImage> m_drop_image;
  std::shared_ptr<Gleam::MemoryImage> m_landing_image;
  std::list<std::shared_ptr<Drop>> m_drops;
  std::map<uint32_t, math::Point2<int>> m_landing_points;
  float m_accumulator = 0;
  QuadBatch m_batch;
  float m_switch_timer = 0;
  bool m_raining = true;
  std::shared_ptr<lighting::Darkening> m_darkening;
  int m_darkening_state = darking_not_exists;
  IntensityCurve m_curve;
  float m_curve_start = 0;
  float m_curve_end = 1;
  float m_darkening_time = 0;
};

}  // namespace varok::game::gui
