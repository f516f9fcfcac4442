/*
 * Moves one cell through rest, lifting, turning and settling, and draws it to suit. turn leaves
 * rest and sets up the whole movement; update then steps the current phase, and draw picks the
 * picture from the state. m_progress is the raised picture's scale while lifting and settling, and
 * m_motion gives its angle while turning. The owner's settings are read throughout, so they must
 * be present whenever a cell is built, turned, updated or located.
 */
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"

#include <cmath>
#include <string>

#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle_rotation/PuzzleRotation.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Sound.h"

namespace varok::puzzle_rotation {

namespace {

constexpr float kPi = 3.1415927f;
constexpr const char* kTurnSound = "data//sound//game//game//rotation";

// Not wrapped to one full turn: rotation 4 gives minus two pi rather than 0, which keeps a turn
// from 3 to 4 a quarter long.
float angle_of(int rotation) { return -(static_cast<float>(rotation) * kPi * 0.5f); }

// Lifting and settling take no time without the 3D device.
bool accelerated() { return game::gui::app_3d_enabled(); }

// The step of a phase of `seconds` (0 or less: the whole phase at once).
float phase_step(float dt, float seconds) { return seconds > 0 ? dt / seconds : INFINITY; }

// Whether a scale moving from `from` has reached `to`, from either side: a raised picture no
// larger than the resting one moves the other way, and a step that overshoots must still end the
// phase rather than leave the cell lifting for ever.
bool reached(float value, float from, float to) { return std::isnan(value) || (to - value) * (to - from) <= 0; }

void draw_turned(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> centre, float angle) {
  const int half_w = image->CellWidth() / 2;
  const int half_h = image->CellHeight() / 2;
  g.DrawImageRotated(image, static_cast<int>(centre.x) - half_w, static_cast<int>(centre.y) - half_h, angle, half_w,
                     half_h);
}

}  // namespace

PuzzleRotationElement::PuzzleRotationElement(PuzzleRotation& owner, math::Point2<int> cell, int rotation)
    : m_owner(owner), m_cell(cell), m_rotation(rotation) {
  const std::string base = owner.settings()->graphics_dir + "/Elements/" + std::to_string(cell.x) + "_" +
                           std::to_string(cell.y);
  m_image_down = owner.image(base + "_down");
  m_image_down_active = owner.image(base + "_down_active");
  m_image_up = owner.image(base + "_up");
  VAROK_EXPECT(m_image_down);
  VAROK_EXPECT(m_image_down_active);
  VAROK_EXPECT(m_image_up);
  if (!VAROK_EXPECT(m_image_up)) return;
  if (auto* up = dynamic_cast<Gleam::MemoryImage*>(m_image_up.get())) {
    m_spot.set_image(up);
    m_spot.set_loop(true);
    const math::Vector2<float> c = centre();
    m_spot.set_position({static_cast<int>(c.x - static_cast<float>(up->CellWidth()) / 2),
                         static_cast<int>(c.y - static_cast<float>(up->CellHeight()) / 2)});
    m_spot.set_time(0);
    m_spot.play();
  }
  // Without the resting picture there is no area to keep: the raised picture stays at its size.
  if (m_image_down) {
    const float up_area = static_cast<float>(m_image_up->CellWidth() * m_image_up->CellHeight());
    const float down_area = static_cast<float>(m_image_down->CellWidth() * m_image_down->CellHeight());
    // The scale at which the raised picture covers the resting one's area: 100 by 100 over 80 by
    // 80 gives 1 / sqrt(10000 / 6400) = 0.8. Pictures without area are left out, as they would
    // lead to a division by 0.
    if (up_area > 0 && down_area > 0) m_rest_scale = 1 / std::sqrt(up_area / down_area);
  }
}

PuzzleRotationElement::~PuzzleRotationElement() = default;

math::Vector2<float> PuzzleRotationElement::centre() const {
  const PuzzleRotationSettings& s = *m_owner.settings();
  return {static_cast<float>(s.board_pos.x) + (static_cast<float>(m_cell.x) + 0.5f) * static_cast<float>(s.cell_size.x),
          static_cast<float>(s.board_pos.y) + (static_cast<float>(m_cell.y) + 0.5f) * static_cast<float>(s.cell_size.y)};
}

bool PuzzleRotationElement::turn(int direction) {
  if (m_state == idle) {
    // Set from rest alone, since update takes the end angle and the new rotation from step() while
    // the cell moves.
    m_direction = direction;
    m_state = lifting;
    m_progress = m_rest_scale;
    m_spot.set_angle(angle_of(m_rotation));
    m_motion.start(angle_of(m_rotation), angle_of(m_rotation + step()), m_owner.settings()->rotation);
    gleam::play_sound(kTurnSound, false, true);
    return true;
  }
  return m_state == turning;
}

void PuzzleRotationElement::update(float dt) {
  const PuzzleRotationSettings& s = *m_owner.settings();
  switch (m_state) {
    case lifting:
      // With a rest scale of 0.8, a time_up of 0.2 and a dt of 0.05, the scale grows by 0.05 in an
      // update. A rest scale of 1 with no lifting time makes this 0 times infinity, a NaN that
      // reached takes as the end.
      m_progress += (1 - m_rest_scale) * phase_step(dt, s.time_up);
      if (reached(m_progress, m_rest_scale, 1) || !accelerated())
        m_state = turning;
      else
        m_spot.set_scale(m_progress);
      break;
    case turning:
      m_motion.update(dt);
      if (m_motion.finished()) {
        m_state = settling;
        m_progress = 1;
        m_spot.set_angle(angle_of(m_rotation + step()));
      }
      break;
    case settling:
      m_progress += (m_rest_scale - 1) * phase_step(dt, s.time_down);
      if (reached(m_progress, 1, m_rest_scale) || !accelerated()) {
        m_state = idle;
        // Brings the result back into 0 to 3, because is_finished looks for exactly 0: 3 forward
        // gives 4 and then 0, while 0 backward gives -1 and then 3.
        m_rotation = ((m_rotation + step()) % 4 + 4) % 4;
      } else {
        m_spot.set_scale(m_progress);
      }
      break;
    default:
      break;
  }
  // Comes after the switch, so a cell that settles in this update asks for the hand at once.
  if (m_state == idle && m_owner.element_at_cursor() == this) m_owner.set_cursor_request(gleam::mini_game_cursor_hand);
}

void PuzzleRotationElement::draw(Gleam::Graphics& g) {
  switch (m_state) {
    case idle: {
      Gleam::Image* image = m_owner.element_at_cursor() == this ? m_image_down_active.get() : m_image_down.get();
      if (image != nullptr) draw_turned(g, image, centre(), angle_of(m_rotation));
      break;
    }
    case turning:
      // The raised picture is at its full size here, so it is turned directly; lifting and
      // settling go through the spot, which carries the scale.
      if (m_image_up) draw_turned(g, m_image_up.get(), centre(), m_motion.value());
      break;
    default: {
      // The stretch mode belongs to the shared graphics object, so the caller's choice is put back
      // after the scaled picture is drawn.
      const bool nearest = g.GetNearestStretch();
      g.SetNearestStretch(false);
      m_spot.draw(g);
      g.SetNearestStretch(nearest);
      break;
    }
  }
}

}  // namespace varok::puzzle_rotation
