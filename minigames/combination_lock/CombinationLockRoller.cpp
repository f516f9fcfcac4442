/*
 * Turns and draws one roller of the lock, showing flat symbol pictures as if wrapped round a
 * cylinder. The constructor renders each symbol to its own picture and rests on the first; press
 * starts a turn, update advances the angle over the play time and then settles on the next symbol,
 * and draw lays the symbols between the body and its shadow and reflex. The index names the symbol
 * in front and the angle says where its top edge lies on the cylinder, so both must change
 * together. cylinder_strips does the projection and the cutting at the roller's edge.
 */
#include "minigames/combination_lock/CombinationLockRoller.h"

#include <algorithm>
#include <cmath>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "minigames/combination_lock/CombinationLock.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::combination_lock {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The store's picture as the drawers take it; null when it is missing or no memory image.
Gleam::MemoryImage* memory_image(const std::shared_ptr<Gleam::Image>& image) {
  return dynamic_cast<Gleam::MemoryImage*>(image.get());
}

// The drawer is given a plain pointer, and the lock's store keeps the picture alive; a drawer must
// not be used after the store is cleared.
void set_up_drawer(gleam::AnimationSpot& drawer, Gleam::MemoryImage& image, const CombinationLockSettings& s,
                   math::Point2<int> position) {
  drawer.set_image(&image);
  drawer.set_play_time(s.rotation_time);
  drawer.set_loop(false);
  drawer.set_position(position);
  // Without this the roller would vanish at the end of its turn instead of staying on its last
  // frame.
  drawer.set_hide_on_stop(false);
  // Resting on its first frame.
  drawer.play();
  drawer.pause();
}

}  // namespace

float wrap_to_interval(float x, float low, float high) {
  const float span = high - low;
  if (!std::isfinite(x) || !(span > 0)) return low;
  float wrapped = std::fmod(x - low, span);
  if (wrapped < 0) wrapped += span;
  // fmod of a value just below a multiple can round up to the span itself.
  if (wrapped >= span) wrapped = 0;
  return low + wrapped;
}

// The upper bound is excluded: in 0 to 5, 5 gives 0 and -1 gives 4. The work is done in long long
// because high - low or x - low can overflow an int. An empty interval gives low.
int wrap_int_to_interval(int x, int low, int high) {
  const long long span = static_cast<long long>(high) - low;
  if (span <= 0) return low;
  long long wrapped = (static_cast<long long>(x) - low) % span;
  if (wrapped < 0) wrapped += span;
  return static_cast<int>(low + wrapped);
}

// Angle 0 is the top of the cylinder, half of pi its front and pi its bottom. A picture covers
// height / radius radians from the given angle, and each strip's edges are projected by the
// cosine. With radius 50, height 50, two rows and angle 1.071, the edges fall at about 24 above
// the centre, on it, and 24 below, so the symbol looks slightly flattened.
std::vector<CylinderStrip> cylinder_strips(float width, float height, float angle, float radius,
                                           const math::Rect2<int>& rect, int rows) {
  // This cap is also what keeps the fixed triangle array in draw_symbol_on_roller large enough.
  const int n = std::min(rows, CombinationLockSettings::max_symbol_rows);
  std::vector<CylinderStrip> strips;
  // The negated test refuses a NaN radius as well as 0 and below, before the division by it.
  if (n <= 0 || !(radius > 0)) return strips;
  strips.reserve(static_cast<size_t>(n));
  const float cx = static_cast<float>(rect.left + rect.right) * 0.5f;
  const float cy = static_cast<float>(rect.top + rect.bottom) * 0.5f;
  const float da = (height / radius) / static_cast<float>(n);
  const auto left_edge = static_cast<float>(rect.left);
  const auto top_edge = static_cast<float>(rect.top);
  const auto right_edge = static_cast<float>(rect.right);
  const auto bottom_edge = static_cast<float>(rect.bottom);
  for (int k = 0; k < n; ++k) {
    CylinderStrip s;
    s.u0 = 0;
    s.u1 = 1;
    s.v0 = static_cast<float>(k) * (1.0f / static_cast<float>(n));
    s.v1 = s.v0 + 1.0f / static_cast<float>(n);
    s.left = cx - width * 0.5f;
    s.right = cx + width * 0.5f;
    const float a = angle + static_cast<float>(k) * da;
    s.top = cy - radius * std::cos(a);
    s.bottom = cy - radius * std::cos(a + da);
    // Past the bottom or before the top the projection runs backwards, so a strip on the far side
    // has its bottom above its top and counts as empty. It stays in the list, uncut.
    s.empty = !(s.right - s.left > 0 && s.bottom - s.top > 0);
    const bool inside = s.left >= left_edge && s.right < right_edge && s.top >= top_edge && s.bottom < bottom_edge;
    if (!s.empty && !inside) {
      // Cut at the rim, the picture's rows in proportion, so that the symbol seems to pass behind it.
      const float kx = (s.u1 - s.u0) / (s.right - s.left);
      // Neither division can be by 0, since empty strips do not come here.
      const float ky = (s.v1 - s.v0) / (s.bottom - s.top);
      const float left = std::max(s.left, left_edge);
      const float top = std::max(s.top, top_edge);
      float right = std::min(s.right, right_edge);
      float bottom = std::min(s.bottom, bottom_edge);
      // A strip wholly outside shrinks to no size instead of turning inside out: with the edge at
      // 100 and a strip from 80 to 90, top and bottom both become 100.
      right = std::max(right, left);
      bottom = std::max(bottom, top);
      // The old texture corner is kept because the four lines below overwrite it while still
      // measuring from it; the strip's old left and top are replaced only after them for the same
      // reason.
      const float u0 = s.u0;
      const float v0 = s.v0;
      s.u0 = u0 + (left - s.left) * kx;
      s.u1 = u0 + (right - s.left) * kx;
      s.v0 = v0 + (top - s.top) * ky;
      s.v1 = v0 + (bottom - s.top) * ky;
      s.left = left;
      s.top = top;
      s.right = right;
      s.bottom = bottom;
    }
    strips.push_back(s);
  }
  return strips;
}

// The lock must already hold its settings, and the index must be one of their roller positions.
CombinationLockRoller::CombinationLockRoller(CombinationLock& lock, size_t index) : m_lock(lock) {
  const CombinationLockSettings& s = *lock.settings();
  const math::Point2<int> position = s.roller_positions[index];
  if (Gleam::MemoryImage* body = memory_image(lock.image(s.image_fname))) {
    // The frames lie one under another; the settings refuse a count below 1.
    body->rows = s.image_num_rows;
    set_up_drawer(m_roller_drawer, *body, s, position);
  } else {
    // The roller is still built, but without a body its rectangle is empty, and the lock's create
    // throws on that. A missing shadow or reflex is only reported.
    expect_failed("image");
  }
  if (Gleam::MemoryImage* shadow = memory_image(lock.image(s.shadow_path())))
    set_up_drawer(m_shadow_drawer, *shadow, s, position);
  else
    expect_failed(("Не загрузилась: " + s.shadow_path()).c_str());
  if (Gleam::MemoryImage* reflex = memory_image(lock.image(s.reflex_path()))) {
    set_up_drawer(m_reflex_drawer, *reflex, s, position);
    m_reflex_drawer.set_additive(true);
  } else {
    expect_failed(("Не загрузилась: " + s.reflex_path()).c_str());
  }

  Gleam::Font* font = game::gui::require_font(s.font_id, s.key + "/rollers/@font_id");
  const std::u16string chars = lock.roller_chars(index);
  if (chars.empty()) expect_failed("!str.empty()");
  for (char16_t c : chars) m_symbol_images.push_back(render_symbol_image(font, c));

  m_roller_radius = s.radius;
  // -1 marks a roller without symbols; draw and update skip their symbol work for it, and
  // code_opens rejects it.
  m_symbol_index = m_symbol_images.empty() ? -1 : 0;
  // Needs both the radius and the index set above.
  if (m_symbol_index >= 0) m_angle = rest_angle();
  m_state = idle;
}

CombinationLockRoller::~CombinationLockRoller() = default;

// The picture is made exactly as large as the text, so its height can serve as the symbol's length
// along the cylinder. It is cleared before the text is drawn.
std::shared_ptr<Gleam::MemoryImage> CombinationLockRoller::render_symbol_image(Gleam::Font* font, char16_t symbol) {
  gleam::StringSpot spot;
  spot.set_position({0, 0});
  spot.set_font(font);
  spot.set_text(std::u16string(1, symbol));
  spot.set_color(Gleam::Color(255, 255, 255));
  const math::Dimensions2 size = spot.text_size();
  spot.set_dimensions(size);
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(size.width, size.height);
  image->ClearAll();
  Gleam::Graphics g(image.get());
  spot.draw(g);
  return image;
}

// A press during a turn neither restarts nor queues another, yet on_event is called for it too.
// The body's drawer decides for all three, which start together and share one play time.
void CombinationLockRoller::press() {
  if (!m_roller_drawer.is_playing()) {
    m_roller_drawer.play();
    m_shadow_drawer.play();
    m_reflex_drawer.play();
    m_state = turning;
  }
  const CombinationLockSettings* s = m_lock.settings();
  if (s != nullptr && s->on_event) s->on_event();
}

void CombinationLockRoller::update(float dt) {
  if (m_state != turning) return;
  m_roller_drawer.update(dt);
  m_shadow_drawer.update(dt);
  m_reflex_drawer.update(dt);
  // The settings refuse a turn time of 0.
  m_angle = wrap_to_interval(m_angle + dt * symbol_step_angle() / m_roller_drawer.play_time(), 0, kTwoPi);
  // The body's drawer ends the turn, not the angle. The index moves first, with 9 of ten symbols
  // wrapping to 0, and the angle is then set from the new symbol's own height, which also removes
  // the error gathered over the frames.
  if (!m_roller_drawer.is_playing()) {
    m_state = idle;
    if (m_symbol_index >= 0) {
      m_symbol_index = wrap_int_to_interval(m_symbol_index + 1, 0, static_cast<int>(m_symbol_images.size()));
      m_angle = rest_angle();
    }
  }
}

// During a turn the growing angle carries the current symbol downwards while the next one follows
// from above, one step behind. The shadow and reflex come last so that they shade the symbols as
// well as the body.
void CombinationLockRoller::draw(Gleam::Graphics& g) {
  m_roller_drawer.draw(g);
  if (m_symbol_index >= 0) {
    draw_symbol_on_roller(g, *m_symbol_images[static_cast<size_t>(m_symbol_index)], m_angle);
    if (m_state == turning) {
      const int next = wrap_int_to_interval(m_symbol_index + 1, 0, static_cast<int>(m_symbol_images.size()));
      draw_symbol_on_roller(g, *m_symbol_images[static_cast<size_t>(next)], m_angle - symbol_step_angle());
    }
  }
  m_shadow_drawer.draw(g);
  m_reflex_drawer.draw(g);
}

// Clicks, the layout checks and the clipping of symbols all use this rectangle, so they agree on
// where the roller is.
math::Rect2<int> CombinationLockRoller::roller_rect() const {
  if (!m_roller_drawer.animation_data()) {
    expect_failed("m_roller_drawer.animation_data()");
    return {};
  }
  const math::Point2<int> size = m_roller_drawer.frame_size();
  const math::Point2<int> at = m_roller_drawer.position();
  return {at.x, at.y, at.x + size.x, at.y + size.y};
}

const Gleam::MemoryImage* CombinationLockRoller::symbol_image(size_t index) const {
  return index < m_symbol_images.size() ? m_symbol_images[index].get() : nullptr;
}

// The setting is the straight distance between neighbouring symbols, a chord of the cylinder, and
// this is the angle it spans. With a distance of 50 and a radius of 50, asin(0.5) doubled gives
// about 1.047, a sixth of a turn.
float CombinationLockRoller::symbol_step_angle() const {
  const float ly = m_lock.settings()->symbol_ly_for_init_pos;
  if (!(ly <= 2 * m_roller_radius)) expect_failed("ly <= 2*m_roller_radius");
  // The settings keep the chord within the diameter; the clamp keeps a rounding from leaving asin's
  // domain.
  return 2 * std::asin(std::min(1.0f, ly * 0.5f / m_roller_radius));
}

// Puts the symbol's middle at the front by stepping back half its arc: height 50 on radius 50
// gives 1.571 - 0.5 = 1.071. The index must not be -1 here.
float CombinationLockRoller::rest_angle() const {
  const auto h = static_cast<float>(m_symbol_images[static_cast<size_t>(m_symbol_index)]->height);
  return kPi * 0.5f - (h / m_roller_radius) * 0.5f;
}

void CombinationLockRoller::draw_symbol_on_roller(Gleam::Graphics& g, Gleam::MemoryImage& symbol, float angle) const {
  const math::Rect2<int> r = roller_rect();
  const std::vector<CylinderStrip> strips =
      cylinder_strips(static_cast<float>(symbol.width), static_cast<float>(symbol.height), angle, m_roller_radius, r,
                      m_lock.settings()->symbol_drawing_num_rows);
  if (strips.empty()) return;
  const bool debug_out = gleam::app_config().get<bool>("debug/@debug_out", false);
  Gleam::TriangleVertex triangles[2 * CombinationLockSettings::max_symbol_rows][3];
  for (size_t k = 0; k < strips.size(); ++k) {
    const CylinderStrip& s = strips[k];
    const Gleam::TriangleVertex top_left{s.left, s.top, s.u0, s.v0, 0};
    const Gleam::TriangleVertex top_right{s.right, s.top, s.u1, s.v0, 0};
    const Gleam::TriangleVertex bottom_left{s.left, s.bottom, s.u0, s.v1, 0};
    const Gleam::TriangleVertex bottom_right{s.right, s.bottom, s.u1, s.v1, 0};
    // Each strip is a rectangle cut along the diagonal from top right to bottom left; strip k
    // fills triangles 2k and 2k + 1.
    Gleam::TriangleVertex(&first)[3] = triangles[2 * k];
    first[0] = top_left;
    first[1] = top_right;
    first[2] = bottom_left;
    Gleam::TriangleVertex(&second)[3] = triangles[2 * k + 1];
    second[0] = top_right;
    second[1] = bottom_left;
    second[2] = bottom_right;
    // The debug setting outlines each strip, with another colour for the empty ones.
    if (debug_out) {
      g.SetColor(s.empty ? Gleam::Color(255, 100, 0, 100) : Gleam::Color(255, 0, 0, 100));
      g.DrawRect(static_cast<int>(s.left), static_cast<int>(s.top), static_cast<int>(s.right - s.left),
                 static_cast<int>(s.bottom - s.top));
    }
  }
  // The clip is set on a copy, so that it does not carry over to what is drawn through g
  // afterwards.
  Gleam::Graphics clipped(g);
  clipped.ClipRect(r.left, r.top, r.width(), r.height());
  clipped.DrawTexturedTriangles(&symbol, triangles, static_cast<int>(2 * strips.size()));
  if (debug_out) {
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawRect(r.left, r.top, r.width(), r.height());
  }
}

}  // namespace varok::combination_lock
