#pragma once
// One roller of the combination lock: a drum seen from the front. Its body plays its turning
// frames, and its symbols, rendered from the lock's font into pictures, are laid on a cylinder of
// the settings' radius in horizontal strips between the body and the shadow and reflex pictures. A
// press turns it by one symbol: the front symbol slides down over the cylinder and the next comes in
// from above; a press while it turns starts nothing.
#include <memory>
#include <vector>

#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Font;
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::combination_lock {

class CombinationLock;

// x wrapped into [low, high) (high above low); a value that is not finite gives low.
float wrap_to_interval(float x, float low, float high);
// x wrapped into [low, high); an empty interval gives low.
int wrap_int_to_interval(int x, int low, int high);

// One horizontal strip of a symbol on the cylinder: where it lands and which rows of the symbol's
// picture it shows (u and v from 0 to 1).
struct CylinderStrip {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
  float u0 = 0;
  float v0 = 0;
  float u1 = 1;
  float v1 = 1;
  // Of no width or height: left as computed.
  bool empty = false;
};

// The strips of a symbol picture of width x height whose top edge lies at `angle` (0 at the top of
// the cylinder, growing downwards over the front) on a cylinder of `radius` centred in `rect`, cut
// into `rows` strips (at most the settings' bound, none for 0 or less). A strip that reaches out of
// the rectangle is cut at its edge with its picture rows cut in proportion.
std::vector<CylinderStrip> cylinder_strips(float width, float height, float angle, float radius,
                                           const math::Rect2<int>& rect, int rows);

class CombinationLockRoller {
 public:
  enum State : int { idle = 0, turning = 1 };

  // Roller `index` of the lock's settings: the body, shadow and reflex through the lock's store
  // (a missing one is reported and left out), a symbol picture per character of its text.
  CombinationLockRoller(CombinationLock& lock, size_t index);
  ~CombinationLockRoller();
  CombinationLockRoller(const CombinationLockRoller&) = delete;
  CombinationLockRoller& operator=(const CombinationLockRoller&) = delete;

  // Starts a turn unless one runs, then tells the settings' on_event either way.
  void press();
  void update(float dt);
  void draw(Gleam::Graphics& g);

  // The body's first frame at its place; empty without a body picture.
  math::Rect2<int> roller_rect() const;
  bool is_idle() const { return m_state == idle; }
  int state() const { return m_state; }
  // -1 without symbols.
  int symbol_index() const { return m_symbol_index; }
  float angle() const { return m_angle; }
  size_t symbol_count() const { return m_symbol_images.size(); }
  const Gleam::MemoryImage* symbol_image(size_t index) const;
  // The angle between two symbols: that of the settings' pitch as a chord.
  float symbol_step_angle() const;
  // The angle that centres the front symbol on the cylinder's front.
  float rest_angle() const;
  const gleam::AnimationSpot& body() const { return m_roller_drawer; }

  // The symbol's picture: the one-character text in the font, white on transparent, as large as
  // the text.
  static std::shared_ptr<Gleam::MemoryImage> render_symbol_image(Gleam::Font* font, char16_t symbol);

 private:
  void draw_symbol_on_roller(Gleam::Graphics& g, Gleam::MemoryImage& symbol, float angle) const;

  CombinationLock& m_lock;
  int m_state = idle;
  std::vector<std::shared_ptr<Gleam::MemoryImage>> m_symbol_images;
  gleam::AnimationSpot m_roller_drawer;
  gleam::AnimationSpot m_shadow_drawer;
  gleam::AnimationSpot m_reflex_drawer;
  int m_symbol_index = -1;
  float m_angle = 0;
  float m_roller_radius = 0;
};

}  // namespace varok::combination_lock
