/*
 * Moves one pipe piece between lying loose, gliding to a fit, sitting in place and gliding out
 * again, and draws it with its shadow and welding sparks. The catch and release calls flag or
 * start a change; update() carries it through frame by frame, then advances the weld, the colour,
 * the glides and the mouse following. m_image_state says where the piece is in that round, while
 * m_attached becomes true only when a weld is finished or the piece is made fixed, so a piece can
 * sit in place unwelded. Mouse, settings, links and the other pieces are reached through the host.
 */
#include "minigames/pipe_move/PipeMoveElement.h"

#include <cmath>
#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AnimationSpot.h"

namespace varok::pipe_move {

namespace {

constexpr const char* kCatchSound = "data//sound//game//PipeMove//element_catch";
constexpr const char* kStartAttachingSound = "data//sound//game//PipeMove//element_start_attaching";
constexpr const char* kAttachedSound = "data//sound//game//PipeMove//element_attached";
constexpr const char* kStartWeldingSound = "data//sound//game//PipeMove//element_start_welding";
constexpr const char* kStartDetachingSound = "data//sound//game//PipeMove//element_start_detaching";
constexpr const char* kDetachedSound = "data//sound//game//PipeMove//element_detached";

constexpr int kCursorHand = 1;
constexpr int kCursorDrag = 2;

Vector2F to_float(Point2I p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// One channel a step toward its target, the sum truncated toward zero.
int32_t channel_toward(int32_t value, int32_t target, float step) {
  // With a step of 8.16, 100 on its way to 200 becomes 108, while 200 on its way to 100 becomes
  // 191; a gap no wider than the step lands exactly on the target.
  const float difference = static_cast<float>(target - value);
  if (std::fabs(difference) <= step) return target;
  return static_cast<int32_t>(static_cast<float>(value) + (difference > 0 ? step : -step));
}

void start_spot(gleam::AnimationSpot& spot, Gleam::MemoryImage* image) {
  spot.set_image(image);
  spot.set_play_time(1.0f);
  spot.set_hide_on_stop(false);
  spot.play();
}

}  // namespace

// A spark that runs along one connection while its piece is welded. It keeps side and index rather
// than a pointer, so the connection is looked up afresh on each update.
class PipeMoveElement::AttachingEffect {
 public:
  AttachingEffect(PipeMoveElement& owner, int side, int index) : m_owner(owner), m_side(side), m_index(index) {
    const PipeMoveSettings& s = owner.settings();
    // Held while the spark lives, not only while the game's store keeps it: the store is made anew
    // with the game.
    m_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(owner.m_host.image(s.attaching_animation_image_path));
    m_spot.set_image(m_image.get());
    m_spot.set_play_time(s.attaching_animation_play_time);
    m_spot.set_loop(true);
    m_spot.set_hide_on_stop(false);
  }

  void update(float dt) {
    if (!m_spot.is_playing()) m_spot.play();
    const std::vector<ElementSide>& sides = m_owner.m_sides;
    if (m_side >= 0 && static_cast<size_t>(m_side) < sides.size() && m_index >= 0 &&
        static_cast<size_t>(m_index) < sides[static_cast<size_t>(m_side)].connections.size()) {
      const ElementConnection& c = sides[static_cast<size_t>(m_side)].connections[static_cast<size_t>(m_index)];
      // The welding progress, 0 to 1, is the way along the connection: from (10, 0) to (30, 0) at
      // 0.25 the spark is at x = 15, plus the piece's position.
      const Vector2F p = m_owner.m_position + to_float(c.start) + to_float(c.end - c.start) * m_owner.m_welding_progress;
      const math::Point2<int> frame = m_spot.frame_size();
      // Half the frame is taken off so that the middle of the picture, not its corner, lies on the
      // point.
      m_spot.set_float_position(p - Vector2F{static_cast<float>(frame.x) * 0.5f, static_cast<float>(frame.y) * 0.5f});
    }
    m_spot.update(dt);
  }

  void draw(Gleam::Graphics& g) {
    m_spot.draw(g);
    m_owner.m_host.spark_drawn();
  }

 private:
  // The piece holds its sparks in m_welding_effects, so this reference stays good as long as
  // nothing else keeps a spark beyond its piece.
  PipeMoveElement& m_owner;
  int m_side;
  int m_index;
  // Declared before m_spot and so destroyed after it, as the spot was given only the raw pointer.
  std::shared_ptr<Gleam::MemoryImage> m_image;
  gleam::AnimationSpot m_spot;
};

// The host must already answer for its settings and its begin and end pieces, since the
// constructor asks for them.
PipeMoveElement::PipeMoveElement(PipeMoveElementHost& host, std::shared_ptr<Gleam::MemoryImage> image,
                                 std::shared_ptr<Gleam::MemoryImage> shadow, Point2I start, int order)
    : m_host(host), m_image(std::move(image)), m_shadow_image(std::move(shadow)), m_order(order) {
  const int w = m_image ? m_image->Width() : 0;
  const int h = m_image ? m_image->Height() : 0;
  // Top, left, bottom, right, told apart by their outward normals. A connection's side number is
  // its index here, so the order must not change while marks or links are in use.
  m_sides = {
      {{0, 0}, {w - 1, 0}, {0, -1}, {}},
      {{0, 0}, {0, h - 1}, {-1, 0}, {}},
      {{0, h - 1}, {w - 1, h - 1}, {0, 1}, {}},
      {{w - 1, 0}, {w - 1, h - 1}, {1, 0}, {}},
  };
  m_position = to_float(start);
  m_shadow_position = to_float(start + settings().up_shadow_shift);
  // The glides and followers write through pointers into this object, so a piece has to stay at
  // one address.
  m_element_shift.target = &m_position;
  m_shadow_shift.target = &m_shadow_position;
  m_element_follower.target = &m_position;
  m_shadow_follower.target = &m_shadow_position;
  m_spot = std::make_unique<gleam::AnimationSpot>();
  m_shadow_spot = std::make_unique<gleam::AnimationSpot>();
  start_spot(*m_spot, m_image.get());
  start_spot(*m_shadow_spot, m_shadow_image.get());
  m_color = target_color();
}

PipeMoveElement::~PipeMoveElement() = default;

const PipeMoveSettings& PipeMoveElement::settings() const { return m_host.settings(); }

// The mark goes to the side with the same normal, unlinked at first. Connections are found by
// their index in the side, so they are only appended.
void PipeMoveElement::add_connection(const ConnectionMark& mark) {
  for (ElementSide& side : m_sides)
    if (side.normal == mark.normal) {
      side.connections.push_back({mark.start, mark.end, mark.color, {}});
      return;
    }
  expect_failed("success");
}

// Puts the piece in place at once, without glide, weld or sound. m_attached has to be set before
// the colour is taken, because target_color() gives unwelded pieces the plain colour.
void PipeMoveElement::make_fixed(Point2I position) {
  m_order = 0;
  m_attached = true;
  m_fixed = true;
  m_image_state = image_state_attached;
  m_position = to_float(position);
  m_shadow_position = to_float(position + settings().down_shadow_shift);
  m_color = target_color();
}

// Rounds coordinates from zero up to the nearest pixel: 12.4 gives 12 and 12.5 gives 13. Hit
// testing and drawing at rest share this, so the mouse meets the piece where it is seen.
Point2I PipeMoveElement::screen_position() const {
  return {static_cast<int>(m_position.x + 0.5f), static_cast<int>(m_position.y + 0.5f)};
}

Point2I PipeMoveElement::shadow_screen_position() const {
  return {static_cast<int>(m_shadow_position.x + 0.5f), static_cast<int>(m_shadow_position.y + 0.5f)};
}

// Blends by the progress of the piece's own glide. With an up scale of 1.2, a piece half way into
// place has (1 - 1.2) * 0.5 + 1.2 = 1.1; on the way out the same blend runs from 1 up to 1.2.
float PipeMoveElement::current_scale() const {
  const float up = settings().up_scale;
  const float t = m_element_shift.last;
  switch (m_image_state) {
    case image_state_not_attached: return m_catched ? up : 1;
    case image_state_attaching: return (1 - up) * t + up;
    case image_state_detaching: return (up - 1) * t + 1;
    default: return 1;
  }
}

// Chosen by which of the two fixed pieces the links reach. Until both exist, and for a piece not
// yet welded, it is the unattached colour.
Gleam::Color PipeMoveElement::target_color() const {
  const PipeMoveSettings& s = settings();
  const PipeMoveElement* begin = m_host.begin_element();
  const PipeMoveElement* end = m_host.end_element();
  if (!m_attached || begin == nullptr || end == nullptr) return s.not_attached_color;
  const bool to_begin = m_host.connected(*this, *begin);
  const bool to_end = m_host.connected(*this, *end);
  if (to_begin && to_end) return s.connected_with_begin_and_end_color;
  if (to_begin) return s.connected_with_begin_color;
  if (to_end) return s.connected_with_end_color;
  return s.not_attached_color;
}

// Tests the unscaled picture, with the bounds checked before the pixel is read. Rows follow one
// another: in a picture 50 wide, (3, 2) is pixel 103. The top byte is the alpha.
bool PipeMoveElement::is_under(Point2I point) const {
  if (!m_image) return false;
  const Point2I p = point - screen_position();
  if (p.x < 0 || p.y < 0 || p.x >= m_image->Width() || p.y >= m_image->Height()) return false;
  const uint32_t pixel = m_image->GetBits()[static_cast<size_t>(p.y) * static_cast<size_t>(m_image->Width()) +
                                            static_cast<size_t>(p.x)];
  return (pixel >> 24) >= 10;
}

void PipeMoveElement::set_order(int order) {
  m_order = order;
  m_host.check_draw_order();
}

// Only the first pair counts. A piece put in place takes its partner's order, and keeps its own
// when there is no pair or the partner is gone.
int PipeMoveElement::order_of_partner(const AttachResult& r) const {
  if (r.pairs.empty()) return m_order;
  const std::shared_ptr<PipeMoveElement> other = r.pairs.front().second.element.lock();
  return other ? other->m_order : m_order;
}

// The last mouse position is taken anew each time, so following starts from where the cursor is
// now and the piece does not jump.
void PipeMoveElement::set_following(bool on) {
  const Point2I mouse = m_host.mouse_position();
  for (MouseFollower* f : {&m_element_follower, &m_shadow_follower}) {
    f->active = on;
    f->last = mouse;
  }
}

// Adds only the mouse's movement since the last call, so piece and shadow keep their distance from
// each other and from the cursor.
void PipeMoveElement::follow() {
  for (MouseFollower* f : {&m_element_follower, &m_shadow_follower}) {
    if (!f->active) continue;
    const Point2I m = m_host.mouse_position();
    *f->target += to_float(m - f->last);
    f->last = m;
  }
}

void PipeMoveElement::on_catch() {
  if (m_attached) {
    // A welded piece waits where it is until it is pulled out far enough.
    if (m_host.busy() || m_fixed) return;
    m_catched = true;
    set_order(m_host.max_order() + 1);
    // Following stays off here: update() measures the pull from this point and starts the
    // detaching once it reaches the detach radius.
    m_catch_point = m_host.mouse_position();
    return;
  }
  // A piece that is gliding, or in place but not yet welded, cannot be caught.
  if (m_image_state != image_state_not_attached) return;
  if (m_catched) {
    expect_failed("!m_catched");
    return;
  }
  m_catched = true;
  set_order(m_host.max_order() + 1);
  set_following(true);
  m_host.play_sound(kCatchSound);
}

// In place, the weld starts at once; during the glide in, it is put off until the glide ends. A
// welded piece caught but not pulled out far enough also starts a weld here, which gives it back
// its partner's order. A glide out simply runs on without the mouse.
void PipeMoveElement::on_release() {
  if (!m_catched) return;
  if (m_image_state == image_state_attached)
    start_welding(m_attach_result);
  else if (m_image_state == image_state_attaching)
    m_weld_pending = true;
  m_catched = false;
  set_following(false);
}

// The mover runs from 0 to 1 and is scaled by the displacement; `last` is the share already added
// to the target.
void PipeMoveElement::ShiftMover::start(Vector2F displacement, const game::lib::Mover1DParams& params) {
  last = 0;
  direction = displacement;
  mover.start(0, 1, params);
  running = true;
}

void PipeMoveElement::ShiftMover::update(float dt) {
  if (!running) return;
  if (mover.finished()) {
    running = false;
    return;
  }
  // Only the growth is added, so other changes to the target, such as following the mouse, are
  // kept. With a displacement of (40, 0), going from 0.25 to 0.6 adds 14 to x.
  mover.update(dt);
  *target += direction * (mover.value() - last);
  last = mover.value();
  if (mover.finished()) running = false;
}

void PipeMoveElement::start_attaching(const AttachResult& r) {
  m_attach_result = r;
  if (m_attached) expect_failed("m_attached == false");
  m_attached = false;
  m_image_state = image_state_attaching;
  const PipeMoveSettings& s = settings();
  const Vector2F to = r.position - m_position;
  m_element_shift.start(to, s.shift_mover_params);
  // The shadow also has to close in from the raised to the lowered shift. With shifts of (10, 10)
  // and (3, 3) it travels (-7, -7) further than the piece.
  m_shadow_shift.start(to + to_float(s.down_shadow_shift - s.up_shadow_shift), s.shift_mover_params);
  set_order(order_of_partner(r));
  m_host.play_sound(kStartAttachingSound);
  // The mouse must not push the piece aside during the glide, though it may still be held.
  set_following(false);
  m_host.post_event();
}

// Sets the exact position, dropping whatever rounding the summed glide steps left. It does not
// weld: a held piece rests here with m_attached still false.
void PipeMoveElement::on_attached(const AttachResult& r) {
  m_image_state = image_state_attached;
  set_order(order_of_partner(r));
  m_position = r.position;
  m_shadow_position = m_position + to_float(settings().down_shadow_shift);
  m_host.play_sound(kAttachedSound);
}

// The result needs at least one pair, because update() counts the weld only while there are
// sparks. m_attached and the links wait for finish_welding(). Callers may pass m_attach_result
// itself, so r must not be changed before it has been read.
void PipeMoveElement::start_welding(const AttachResult& r) {
  m_attach_result = r;
  m_image_state = image_state_attached;
  set_order(order_of_partner(r));
  m_position = r.position;
  m_shadow_position = m_position + to_float(settings().down_shadow_shift);
  m_welding_progress = 0;
  m_host.play_sound(kStartWeldingSound);
  start_sparks(r);
  m_host.weld_fitting_elements();
}

// The first of each pair is this piece's own connection, the second the partner's, so the sparks
// run along this piece.
void PipeMoveElement::start_sparks(const AttachResult& r) {
  m_welding_effects.clear();
  for (const auto& pair : r.pairs)
    m_welding_effects.push_back(std::make_shared<AttachingEffect>(*this, pair.first.side, pair.first.index));
}

// The links are made last, when the piece is already marked as welded and lies at its exact
// position.
void PipeMoveElement::finish_welding(const AttachResult& r) {
  m_attach_result = r;
  m_attached = true;
  on_attached(r);
  m_host.link_pairs(*this, r.pairs);
}

// Counts as unwelded at once, but its links stay until on_detached(). Clearing the sparks also
// breaks off a weld under way.
void PipeMoveElement::start_detaching(bool follow_mouse) {
  m_attached = false;
  m_image_state = image_state_detaching;
  const PipeMoveSettings& s = settings();
  // How far the cursor has gone since the catch; the glide makes this up while the followers add
  // any further movement.
  const Point2I d = follow_mouse ? m_host.mouse_position() - m_catch_point : Point2I{};
  // The piece, not the shadow, takes the change of shift. With (3, 3) lowered and (10, 10) raised
  // it goes (-7, -7) beyond the cursor's way, which leaves the shadow (10, 10) from it.
  m_element_shift.start(to_float(d + s.down_shadow_shift - s.up_shadow_shift), s.shift_mover_params);
  m_shadow_shift.start(to_float(d), s.shift_mover_params);
  m_welding_effects.clear();
  if (follow_mouse) set_following(true);
  m_host.play_sound(kStartDetachingSound);
  m_host.post_event();
}

// The shadow is left alone, so the caller must already have brought it to the raised shift:
// start_detaching() by its glide, fall_off() directly.
void PipeMoveElement::on_detached(Vector2F position) {
  m_attached = false;
  m_image_state = image_state_not_attached;
  set_order(m_host.max_order() + 1);
  m_position = position;
  m_host.play_sound(kDetachedSound);
  m_welding_effects.clear();
  // Comes last, so that the host finds the piece already loose when it cuts the links.
  m_host.unlink_element(*this);
}

// Without a glide the shadow is moved here in one step, counted from where it lies; this fits when
// the given position is the piece's present one.
void PipeMoveElement::fall_off(Vector2F position) {
  m_shadow_position += to_float(settings().up_shadow_shift - settings().down_shadow_shift);
  on_detached(position);
}

void PipeMoveElement::update_color(float dt) {
  // A full swing of 255 takes the colour change time: at 0.5 and a dt of 0.02 each channel moves
  // by 10.2.
  const float step = dt * 255 / settings().color_change_time;
  const Gleam::Color target = target_color();
  m_color.alpha = channel_toward(m_color.alpha, target.alpha, step);
  m_color.red = channel_toward(m_color.red, target.red, step);
  m_color.green = channel_toward(m_color.green, target.green, step);
  m_color.blue = channel_toward(m_color.blue, target.blue, step);
}

void PipeMoveElement::update(float dt) {
  const PipeMoveSettings& s = settings();
  // The glides are advanced further down, after the states, so the end of a glide is acted on in
  // the next update.
  const auto glides_done = [this] { return m_element_shift.finished() && m_shadow_shift.finished(); };
  switch (m_image_state) {
    case image_state_not_attached:
      if (m_catched) {
        m_attach_result.pairs.clear();
        const std::vector<AttachResult> found = m_host.attach_positions_if_idle(*this, s.attach_radius);
        if (!found.empty()) {
          m_attach_result = found.front();
          start_attaching(m_attach_result);
        }
      }
      break;
    case image_state_attached:
      if (m_weld_pending) {
        m_weld_pending = false;
        start_welding(m_attach_result);
      }
      if (m_catched) {
        const Point2I d = m_host.mouse_position() - m_catch_point;
        // Squares in 64 bits need no root and do not overflow. At a radius of 30, a pull of (18,
        // 24) gives 324 + 576 = 900 and just detaches.
        if (static_cast<long long>(d.x) * d.x + static_cast<long long>(d.y) * d.y >=
            static_cast<long long>(s.detach_radius) * s.detach_radius)
          start_detaching(true);
      }
      break;
    case image_state_attaching:
      if (glides_done()) {
        m_position = m_attach_result.position;
        // The pull is measured from where the cursor is when the piece arrives, so the way it went
        // during the glide does not count toward detaching.
        m_catch_point = m_host.mouse_position();
        if (m_weld_pending) {
          m_weld_pending = false;
          start_welding(m_attach_result);
        } else {
          on_attached(m_attach_result);
        }
      }
      break;
    case image_state_detaching:
      // Comes to rest on whole pixels.
      if (glides_done()) on_detached(to_float(screen_position()));
      break;
    default:
      break;
  }
  if (!m_welding_effects.empty()) {
    // With an attaching time of 2 and a dt of 0.02 the weld takes about 100 updates. The sparks
    // are cleared before finishing, so each weld finishes once.
    m_welding_progress += dt / s.attaching_time;
    if (m_welding_progress >= 1) {
      m_welding_effects.clear();
      finish_welding(m_attach_result);
    } else {
      for (const auto& spark : m_welding_effects) spark->update(dt);
    }
  }
  update_color(dt);
  m_element_shift.update(dt);
  m_shadow_shift.update(dt);
  // Runs after the states, so a glide into place started in this update has already switched
  // following off.
  follow();

  if (m_host.testing()) return;
  if (m_catched) {
    m_host.set_cursor_request(kCursorDrag);
    return;
  }
  if (m_fixed) return;
  // Uses the host's answers from the start of the frame, so changes made by pieces during this
  // frame do not affect the hand cursor.
  if ((m_image_state == image_state_not_attached || m_image_state == image_state_attached) &&
      !m_host.busy_as_frame_began() && m_host.under_mouse_as_frame_began() == this)
    m_host.set_cursor_request(kCursorHand);
}

// While gliding the piece is drawn at its fractional position for smooth motion, otherwise at the
// rounded one. The stretch mode is put back afterwards for whatever is drawn next.
void PipeMoveElement::draw(Gleam::Graphics& g, bool show_connections) {
  ProfileBlock profile("PipeMoveElement::draw()");
  {
    ProfileBlock scope("image draw");
    // Scaled pieces are filtered: nearest pixels would make a held piece shimmer as it moves.
    const bool nearest = g.GetNearestStretch();
    g.SetNearestStretch(false);
    m_spot->set_scale(current_scale());
    m_spot->set_color(m_color);
    if (m_image_state == image_state_attaching || m_image_state == image_state_detaching)
      m_spot->set_float_position(m_position);
    else
      m_spot->set_position(screen_position());
    m_spot->draw(g);
    g.SetNearestStretch(nearest);
  }
  if (show_connections) {
    ProfileBlock scope("debug_out");
    const Point2I at = screen_position();
    for (const ElementSide& side : m_sides)
      for (const ElementConnection& c : side.connections) {
        // A link whose partner has been destroyed counts as open too: open connections are red,
        // linked ones yellow.
        const bool open = c.link.element.expired();
        g.SetColor(open ? Gleam::Color(255, 0, 0) : Gleam::Color(255, 255, 0));
        g.DrawLine(at.x + c.start.x, at.y + c.start.y, at.x + c.end.x, at.y + c.end.y);
      }
  }
}

// Uses the piece's scale and the same choice between fractional and rounded position, so that the
// two stay together.
void PipeMoveElement::draw_shadow(Gleam::Graphics& g) {
  ProfileBlock profile("PipeMoveElement::draw_shadow()");
  m_shadow_spot->set_scale(current_scale());
  if (m_image_state == image_state_attaching || m_image_state == image_state_detaching)
    m_shadow_spot->set_float_position(m_shadow_position);
  else
    m_shadow_spot->set_position(shadow_screen_position());
  m_shadow_spot->draw(g);
}

// Kept apart from draw() so that sparks can go above all pieces in place, not just their own.
void PipeMoveElement::draw_welding_effects(Gleam::Graphics& g) {
  for (const auto& spark : m_welding_effects) spark->draw(g);
}

}  // namespace varok::pipe_move
