/*
 * Draws centred lines of text that rise while their alpha falls, until their life runs out.
 * Position, life and alpha advance together in update, and both draw and bounds work from the same
 * anchor, the last line's baseline. While it exists, the text can also veto the end of the level
 * through its packet subscription.
 */
#include "Gui/scene/TextRenderer.h"

#include <algorithm>

#include "Gui/scene/SceneHost.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace varok::game::gui {

namespace {

constexpr math::Vector2<float> kTextVelocity{0, -TextRenderer::rise_speed};

}  // namespace

TextRenderer::TextRenderer(SceneHost* desktop, std::vector<std::u16string> lines,
                           const math::Vector2<float>& position, Gleam::Font* font, int red, int green, int blue,
                           int /*alpha*/)
    : BasicGameRenderer(desktop, levels_drawing::texts),
      m_lines(std::move(lines)),
      m_position(position),
      m_red(red),
      m_green(green),
      m_blue(blue),
      m_font(font) {
  m_client.set_sender(desktop->game_packet_sender());
  // The handler only ever turns the answer to false and otherwise leaves it alone, so a false set
  // by another subscriber stands.
  m_client.subscribe(logic::game_action_effects_finished, [this](logic::GameAction& action) {
    auto answer = action.data<logic::GameActionData_Bool>();
    if (answer && !m_lets_level_end) answer->value = false;
  });
}

void TextRenderer::update(float dt) {
  m_life -= dt;
  // 85 per second over 3 seconds takes away exactly the starting 255, so a change to life_time
  // needs a matching change of the alpha speed.
  m_alpha += m_alpha_speed * dt;
  m_position = m_position + kTextVelocity * dt;
}

void TextRenderer::draw(Gleam::Graphics& g) {
  if (m_font == nullptr) return;
  g.SetDrawMode(0);
  g.SetFont(m_font);
  g.SetColor(Gleam::Color(m_red, m_green, m_blue, static_cast<int>(m_alpha)));
  float y = m_position.y;
  // Goes from the last line upward, because the anchor is the last baseline.
  for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
    const float x = m_position.x - static_cast<float>(m_font->StringWidth(*line)) * 0.5f;
    g.DrawString(*line, static_cast<int>(x), static_cast<int>(y));
    y -= static_cast<float>(m_font->GetHeight());
  }
}

math::Rect2<int> TextRenderer::bounds() const {
  // The empty check also guards size() - 1 below, which would wrap around on an unsigned zero.
  if (m_font == nullptr || m_lines.empty()) return {};
  int width = 0;
  for (const std::u16string& line : m_lines) width = std::max(width, m_font->StringWidth(line));
  // With height 20, ascent 15, two lines and baseline 100, the top is 100 - 15 - 20 = 65 and the
  // bottom 105: two full heights.
  const int height = m_font->GetHeight();
  const int x = static_cast<int>(m_position.x) - width / 2;
  const int baseline = static_cast<int>(m_position.y);
  // The last line's descent lies under its baseline; each line above adds a height.
  return {x, baseline - m_font->GetAscent() - height * static_cast<int>(m_lines.size() - 1), x + width,
          baseline + (height - m_font->GetAscent())};
}

}  // namespace varok::game::gui
