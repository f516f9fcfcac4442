#include "Gui/AppearanceByAlpha.h"

#include <algorithm>
#include <cstdlib>

#include "Core/ImageUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

float number_or(gleam::SkinAccess& skin, const std::string& node, const char* attribute, float fallback) {
  const std::string text = skin.string(node, attribute, std::string());
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  return end == text.c_str() ? fallback : value;
}

bool read_fade(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params, float unreadable_dst) {
  if (!skin.value_exist(node, "alpha_dst") || !skin.value_exist(node, "alpha_speed")) return false;
  params.alpha_dst = number_or(skin, node, "alpha_dst", unreadable_dst);
  params.alpha_speed = number_or(skin, node, "alpha_speed", 255);
  return true;
}

}  // namespace

bool AppearanceByAlpha::read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params) {
  return read_fade(skin, node, params, 255);
}

void AppearanceByAlpha::update(float dt) { m_alpha = std::min(255.0f, m_alpha + m_params.alpha_speed * dt); }

void AppearanceByAlpha::draw(Gleam::Graphics& g, math::Point2<int> position) {
  if (!m_picture) return;
  lib::draw_whole_image(g, m_picture.get(), position, static_cast<int>(m_alpha));
}

bool DisappearanceByAlpha::read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params) {
  return read_fade(skin, node, params, 0);
}

void DisappearanceByAlpha::update(float dt) { m_alpha = std::max(0.0f, m_alpha - m_params.alpha_speed * dt); }

void DisappearanceByAlpha::draw(Gleam::Graphics& g, math::Point2<int> position) {
  if (!m_picture || g.destImage == nullptr) return;
  g.destImage->DrawImage(m_picture.get(), position.x, position.y,
                         Gleam::Rect(0, 0, m_picture->Width(), m_picture->Height()),
                         Gleam::Color(255, 255, 255, static_cast<int>(m_alpha)), 0);
}

}  // namespace varok::game::gui
