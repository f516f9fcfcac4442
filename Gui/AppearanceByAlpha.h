#pragma once
// Stands in for the task list's element effects until they are built: a picture fading in or
// out at a speed until it reaches its target alpha (0 to 255).
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class SkinAccess;
}

namespace varok::game::gui {

struct AlphaFadeParams {
  float alpha_dst = 255;
  float alpha_speed = 255;  // per second
};

class AppearanceByAlpha {
 public:
  AppearanceByAlpha(std::shared_ptr<Gleam::MemoryImage> picture, float alpha, const AlphaFadeParams& params)
      : m_picture(std::move(picture)), m_alpha(alpha), m_params(params) {}
  // False, with nothing read, unless both "alpha_dst" and "alpha_speed" exist at the node.
  static bool read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params);

  void update(float dt);
  // The whole picture tinted white with the alpha.
  void draw(Gleam::Graphics& g, math::Point2<int> position);
  bool is_finished() const { return m_params.alpha_dst <= m_alpha; }
  float alpha() const { return m_alpha; }
  const AlphaFadeParams& params() const { return m_params; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_picture;
  float m_alpha;
  AlphaFadeParams m_params;
};

class DisappearanceByAlpha {
 public:
  DisappearanceByAlpha(std::shared_ptr<Gleam::MemoryImage> picture, float alpha, const AlphaFadeParams& params)
      : m_picture(std::move(picture)), m_alpha(alpha), m_params(params) {}
  // As the appearance's, but an unreadable "alpha_dst" gives 0.
  static bool read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params);

  void update(float dt);
  // Straight onto the destination picture: the context's translation and clip do not apply.
  void draw(Gleam::Graphics& g, math::Point2<int> position);
  bool is_finished() const { return m_alpha <= m_params.alpha_dst; }
  float alpha() const { return m_alpha; }

 private:
  std::shared_ptr<Gleam::MemoryImage> m_picture;
  float m_alpha;
  AlphaFadeParams m_params;
};

}  // namespace varok::game::gui
