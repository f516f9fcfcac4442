#pragma once
// A picture fading in by its alpha at a steady speed, drawn tinted white with that alpha:
// the glowing contour of a brush take and an appearing part of a compound object.
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

class AppearanceByAlpha {
 public:
  struct Params {
    float alpha_dst = 255.f;
    float alpha_speed = 255.f;
  };
  // "alpha_dst" and "alpha_speed" of the common skin's element; false unless both are there (the
  // defaults stay for the missing ones).
  static bool read_params(const std::string& path, Params& params);

  AppearanceByAlpha(std::shared_ptr<Gleam::MemoryImage> image, float alpha, const Params& params);

  // The alpha grows by the speed, up to 255.
  void update(float dt);
  void draw(Gleam::Graphics& g, math::Point2<int> position) const;
  void draw_subpixel(Gleam::Graphics& g, math::Vector2<float> position) const;
  bool is_finished() const { return m_alpha >= m_params.alpha_dst; }

  float alpha() const { return m_alpha; }
  const std::shared_ptr<Gleam::MemoryImage>& image() const { return m_image; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_image;
  float m_alpha;
  Params m_params;
};

}  // namespace varok::game::gui
