/*
 * Keeps an image with an alpha that update() raises over time and the draw calls apply. The speed
 * and the alpha that counts as finished come from Params, which read_params() can fill from the
 * common skin.
 */
#include "Gui/AppearanceByAlpha.h"

#include <algorithm>

#include "Core/ImageUtils.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

bool AppearanceByAlpha::read_params(const std::string& path, Params& params) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const bool both = skin.value_exist(path, "alpha_dst") && skin.value_exist(path, "alpha_speed");
  params.alpha_dst = skin.float_value_or(path, "alpha_dst", 255.f);
  params.alpha_speed = skin.float_value_or(path, "alpha_speed", 255.f);
  return both;
}

AppearanceByAlpha::AppearanceByAlpha(std::shared_ptr<Gleam::MemoryImage> image, float alpha, const Params& params)
    : m_image(std::move(image)), m_alpha(alpha), m_params(params) {}

// From 0 at speed 255, half a second gives 127.5, drawn as 127. The cap is 255 and not alpha_dst,
// so the alpha goes on rising after is_finished() turns true.
void AppearanceByAlpha::update(float dt) { m_alpha = std::min(255.f, m_alpha + m_params.alpha_speed * dt); }

void AppearanceByAlpha::draw(Gleam::Graphics& g, math::Point2<int> position) const {
  if (m_image) lib::draw_whole_image(g, m_image.get(), position, static_cast<int>(m_alpha));
}

void AppearanceByAlpha::draw_subpixel(Gleam::Graphics& g, math::Vector2<float> position) const {
  if (m_image) lib::draw_whole_image_subpixel(g, m_image.get(), position, static_cast<int>(m_alpha));
}

}  // namespace varok::game::gui
