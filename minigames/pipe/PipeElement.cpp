/*
 * Carries one piece through a turn: a press lifts it, a turn picture plays for each quarter, and
 * it is lowered to rest again. update moves the state on and draw chooses the picture by it. The
 * picture of rotation r shows the way from r to r + 1, so a clockwise turn adds its last step on
 * coming to rest, while a counterclockwise one subtracts first and plays the picture backwards.
 * Settings, pictures and the reach of the water come from the owning board, which must hold its
 * settings for as long as it updates or draws the piece.
 */
#include "minigames/pipe/PipeElement.h"

#include <algorithm>
#include <cmath>

#include "Core/MiniGamesXml.h"
#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe/PipeConnection.h"
#include "src/varok/gleam/Sound.h"

namespace varok::pipe {

namespace {

constexpr float kPi = 3.1415927f;
constexpr const char* kTurnSound = "data//sound//game//pipe//rotation";
// These values index both m_images and kSuffixes, and places 0 to 3 belong to the turn pictures by
// rotation. resting_picture in the header uses the 4 directly, so the order has to stay the same
// in all three.
enum Picture : size_t { down_picture = 4, up_picture = 5, activation_picture = 6 };
constexpr const char* kSuffixes[7] = {"_0", "_1", "_2", "_3", "_down", "_up", "_activation"};

float angle_of(unsigned rotation) { return -(static_cast<float>(rotation) * kPi * 0.5f); }

// Lifting and lowering take no time without the 3D device.
bool accelerated() { return game::gui::app_3d_enabled(); }

// The step of a phase of `seconds` (0 or less: the whole phase at once).
float phase_step(float dt, float seconds) { return seconds > 0 ? dt / seconds : INFINITY; }

// Whether a scale moving from `from` has reached `to`, from either side: a raised picture no
// larger than the resting one moves the other way, and a step that overshoots must still end the
// phase rather than leave the piece lifting for ever.
bool reached(float value, float from, float to) { return std::isnan(value) || (to - value) * (to - from) <= 0; }

}  // namespace

PipeElement::PipeElement(PipeConnection& owner, math::Point2<int> cell, const PipeElementKind& kind, bool rotatable,
                         unsigned rotation)
    : m_owner(owner), m_cell(cell), m_kind(kind), m_rotatable(rotatable), m_rotation(rotation % 4) {
  const PipeSettings& s = *owner.settings();
  const std::string base = s.cells_images_dir + "/" + kind.id;
  const int w = s.element_size.x;
  const int h = s.element_size.y;
  if (rotatable) {
    for (size_t i = 0; i < 4; ++i) {
      m_images[i] = owner.image(base + kSuffixes[i]);
      auto* frames = dynamic_cast<Gleam::MemoryImage*>(m_images[i].get());
      // The cast also gives null for a picture that did not load, and the spot of that rotation
      // then stays without one.
      if (frames == nullptr) continue;
      // A frame table of more rows than the picture has pixels would be all empty frames, and
      // its size is the data's to choose: refused.
      if (kind.rows_in_animations > static_cast<uint32_t>(std::max(frames->Height(), 1)))
        throw game::gui::MiniGameSettingsError(
            "The turn picture " + base + kSuffixes[i] + " is " + std::to_string(frames->Height()) + " pixels high, fewer than its rows",
            kind.element_path + "/@rows_in_animations", std::to_string(kind.rows_in_animations));
      // A kind without a count shows its turn picture as one frame rather than dividing by 0.
      frames->rows = static_cast<int>(std::max<uint32_t>(kind.rows_in_animations, 1));
      gleam::AnimationSpot& spot = m_turn_spots[i];
      spot.set_image(frames);
      spot.set_play_time(kind.animation_time);
      // Centres the frame on the cell: a frame 80 wide on a cell of 64 starts (80 - 64) / 2 = 8
      // pixels further left.
      spot.set_position({s.board_pos.x + cell.x * w - (frames->CellWidth() - w) / 2,
                         s.board_pos.y + cell.y * h - (frames->CellHeight() - h) / 2});
    }
  }
  m_images[down_picture] = owner.image(base + kSuffixes[down_picture]);
  if (rotatable) {
    m_images[up_picture] = owner.image(base + kSuffixes[up_picture]);
    if (auto* up = dynamic_cast<Gleam::MemoryImage*>(m_images[up_picture].get())) {
      m_lift_spot.set_image(up);
      m_lift_spot.set_loop(true);
      const math::Vector2<float> c = centre();
      m_lift_spot.set_float_position(
          {c.x - static_cast<float>(up->CellWidth()) * 0.5f, c.y - static_cast<float>(up->CellHeight()) * 0.5f});
      m_lift_spot.play();
    }
  }
  m_images[activation_picture] = owner.image(base + kSuffixes[activation_picture]);
  const Gleam::Image* down = m_images[down_picture].get();
  const Gleam::Image* up = m_images[up_picture].get();
  // Without either picture there is no area to keep: the raised picture stays at its own size.
  if (down != nullptr && up != nullptr) {
    const float up_area = static_cast<float>(up->CellWidth() * up->CellHeight());
    const float down_area = static_cast<float>(down->CellWidth() * down->CellHeight());
    // A raised picture of 120 by 120 over a resting one of 96 by 96 has 1.5625 times the area, so
    // the scale is 1 / 1.25 = 0.8. A fixed piece loads no raised picture and keeps 1.
    if (up_area > 0 && down_area > 0) m_rest_scale = 1 / std::sqrt(up_area / down_area);
  }
}

PipeElement::~PipeElement() = default;

math::Vector2<float> PipeElement::centre() const {
  const PipeSettings& s = *m_owner.settings();
  return {static_cast<float>(s.board_pos.x) + (static_cast<float>(m_cell.x) + 0.5f) * static_cast<float>(s.element_size.x),
          static_cast<float>(s.board_pos.y) + (static_cast<float>(m_cell.y) + 0.5f) * static_cast<float>(s.element_size.y)};
}

bool PipeElement::press(int direction) {
  if (!m_rotatable) return false;
  if (m_state == idle) {
    m_direction = direction;
    m_state = lifting;
    // The raised picture starts at the resting picture's area, so the change from one to the other
    // shows no jump in size.
    m_lift_scale = m_rest_scale;
    m_queued = 0;
    m_lift_spot.set_angle(angle_of(m_rotation));
    gleam::play_sound(kTurnSound, false, true);
    // The sound and on_turn come once per lift, not for the quarters queued later. The state is
    // already lifting when on_turn runs.
    if (const PipeSettings* s = m_owner.settings(); s != nullptr && s->on_turn) s->on_turn();
    return true;
  }
  if (m_state == turning) {
    // The other button drops only what is queued, and the quarter being played still runs to its
    // end. With three queued the turn comes to four quarters, a full circle.
    if (direction != m_direction)
      m_queued = 0;
    else if (m_queued < 3)
      ++m_queued;
    return true;
  }
  return false;
}

// Plays the picture of m_rotation, so the caller has to change the rotation first.
void PipeElement::start_turn_spot() {
  gleam::AnimationSpot& spot = m_turn_spots[m_rotation];
  spot.stop();
  spot.set_direction(m_direction == clockwise ? 0 : 1);
  spot.play();
  // A counterclockwise step plays the turn picture backwards, from the end of its pass.
  spot.set_time(m_direction == clockwise ? 0 : spot.play_time());
}

void PipeElement::update(float dt) {
  const PipeSettings& s = *m_owner.settings();
  switch (m_state) {
    case lifting:
      // With a rest scale of 0.8 and a time_up of 0.2, a dt of 0.05 adds 0.2 * 0.25 = 0.05. A rest
      // scale of 1 with no time_up multiplies 0 by infinity, and reached takes the resulting NaN
      // as the end of the phase.
      m_lift_scale += (1 - m_rest_scale) * phase_step(dt, s.time_up);
      if (reached(m_lift_scale, m_rest_scale, 1) || !accelerated()) {
        // From rotation 1 this plays picture 0 backwards, and from 0 it wraps to picture 3. A
        // clockwise turn keeps its rotation here and plays that picture forwards.
        if (m_direction == counterclockwise) m_rotation = static_cast<unsigned>(wrap_side(static_cast<int>(m_rotation) - 1));
        start_turn_spot();
        m_state = turning;
      } else {
        m_lift_spot.set_scale(m_lift_scale);
      }
      break;
    case turning: {
      gleam::AnimationSpot& spot = m_turn_spots[m_rotation];
      spot.update(dt);
      if (!spot.is_playing()) {
        if (m_queued > 0) {
          // Clockwise from 3 with one quarter queued, picture 3 plays, then the rotation becomes 0
          // and picture 0 plays, and lowering ends at 1, two quarters on.
          m_rotation = static_cast<unsigned>(wrap_side(static_cast<int>(m_rotation) + (m_direction == clockwise ? 1 : -1)));
          start_turn_spot();
          --m_queued;
        } else {
          m_state = lowering;
          m_lift_scale = 1;
          // A counterclockwise turn already holds its final rotation, while a clockwise one is
          // still a quarter behind it until lowering ends.
          m_lift_spot.set_angle(m_direction == counterclockwise ? angle_of(m_rotation) : angle_of((m_rotation + 1) % 4));
        }
        // Without the 3D device the nested call finishes the lowering within the same frame, so
        // the raised picture is not drawn in between. If another quarter has begun, it advances
        // that one by no time.
        if (!accelerated()) update(0);
      }
      break;
    }
    case lowering:
      m_lift_scale += (m_rest_scale - 1) * phase_step(dt, s.time_down);
      if (reached(m_lift_scale, 1, m_rest_scale) || !accelerated()) {
        m_state = idle;
        m_queued = 0;
        // Has to come before the question to is_lit below, which floods the board with this
        // piece's new rotation.
        if (m_direction == clockwise) m_rotation = (m_rotation + 1) % 4;
      } else {
        m_lift_spot.set_scale(m_lift_scale);
      }
      break;
    default:
      break;
  }
  if (m_state == idle && m_owner.is_lit(m_cell)) {
    // Other cells fade in: with a time_activation of 0.5, a dt of 0.1 adds 255 * 0.2 = 51. A time
    // of 0 lights them in one step.
    if (m_owner.is_pair_end(m_cell))
      m_activation = 255;
    else
      m_activation = std::min(255.0f, m_activation + 255 * std::min(phase_step(dt, s.time_activation), 1.0f));
  } else {
    // There is no fading out: a piece that moves or loses the flow goes dark at once.
    m_activation = 0;
  }
  if (m_rotatable && m_state == idle && m_owner.element_at_mouse() == this)
    m_owner.set_cursor_request(gleam::mini_game_cursor_hand);
}

void PipeElement::draw(Gleam::Graphics& g) {
  switch (m_state) {
    case idle: {
      const math::Vector2<float> c = centre();
      const auto draw_turned = [&](Gleam::Image* image) {
        g.DrawImageRotated(image, static_cast<int>(c.x) - image->Width() / 2, static_cast<int>(c.y) - image->Height() / 2,
                           angle_of(m_rotation), image->Width() / 2, image->Height() / 2);
      };
      if (Gleam::Image* down = m_images[down_picture].get()) draw_turned(down);
      Gleam::Image* lit = m_images[activation_picture].get();
      if (lit != nullptr && m_activation > 0) {
        // The activation serves as the alpha of the lit picture over the resting one. Colour and
        // tint are put back because the same Graphics goes on to draw the other pieces.
        const Gleam::Color colour = g.GetColor();
        const bool tint = g.GetTintImages();
        g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(m_activation)));
        g.SetTintImages(true);
        draw_turned(lit);
        g.SetColor(colour);
        g.SetTintImages(tint);
      }
      break;
    }
    case turning:
      m_turn_spots[m_rotation].draw(g);
      break;
    default: {
      // The raised picture is drawn at changing scales, so nearest-pixel stretching is switched
      // off for it and then restored.
      const bool nearest = g.GetNearestStretch();
      g.SetNearestStretch(false);
      m_lift_spot.draw(g);
      g.SetNearestStretch(nearest);
      break;
    }
  }
}

}  // namespace varok::pipe
