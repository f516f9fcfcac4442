#pragma once
// Lines of coloured text that rise and fade out over three seconds of play: the pop-up score of
// prizes and coins, and the play field's bonus-task failure text.
#include <string>
#include <vector>

#include "Gui/scene/BasicRenderer.h"
#include "src/varok/math/Rect.h"
#include "logic/GamePacketSender.h"

namespace Gleam {
class Font;
}

namespace varok::game::gui {

class TextRenderer : public BasicGameRenderer {
 public:
  static constexpr float life_time = 3.0f;
  // Pixels per second; every text rises alike.
  static constexpr float rise_speed = 15.0f;

  // x: the lines' centre; y: the last line's baseline. The colour's alpha is not used: the text
  // starts opaque and fades.
  TextRenderer(SceneHost* desktop, std::vector<std::u16string> lines, const math::Vector2<float>& position,
               Gleam::Font* font, int red, int green, int blue, int alpha);

  bool is_finished() const override { return m_life <= 0; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // False keeps the level from ending while the text lives.
  void set_lets_level_end(bool value) { m_lets_level_end = value; }

  const std::vector<std::u16string>& lines() const { return m_lines; }
  const math::Vector2<float>& position() const { return m_position; }
  // The rectangle the lines cover where they stand now.
  math::Rect2<int> bounds() const;
  float alpha() const { return m_alpha; }

 private:
  logic::GamePacketClient m_client;
  bool m_lets_level_end = true;
  std::vector<std::u16string> m_lines;
  math::Vector2<float> m_position;
  float m_life = life_time;
  int m_red, m_green, m_blue;
  Gleam::Font* m_font;
  float m_alpha = 255.0f;
  float m_alpha_speed = -85.0f;
};

}  // namespace varok::game::gui
